#include "turn/status.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/aftermove.hpp"
#include "turn/effects.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace rg {

namespace {

constexpr int DIR_NONE = 4;

// The colour words in their fixed order: the index (from 1) is what slot A holds.
struct ColourWord {
    const char* word;
    PaletteColour cell;
};
constexpr std::array<ColourWord, 15> COLOUR_WORDS{{
    {"red", {2, 2}},
    {"orange", {2, 3}},
    {"yellow", {2, 4}},
    {"lime", {5, 3}},
    {"green", {5, 2}},
    {"cyan", {1, 4}},
    {"blue", {3, 2}},
    {"purple", {3, 1}},
    {"pink", {4, 1}},
    {"rosy", {4, 2}},
    {"black", {0, 4}},
    {"grey", {0, 1}},
    {"silver", {0, 2}},
    {"white", {0, 3}},
    {"brown", {6, 1}},
}};
constexpr PaletteColour BLACK{0, 4};

// The level's facings and their view rotations, by facing 0..3.
constexpr std::array<const char*, 4> FACING_WORDS{"right", "up", "left", "down"};
constexpr std::array<int, 4> FACING_ROTATIONS{90, 180, 270, 0};

int cellx(const ObjectRecord& u) {
    return static_cast<int>(u.values[XPOS]);
}
int celly(const ObjectRecord& u) {
    return static_cast<int>(u.values[YPOS]);
}
int gameid(const ObjectRecord& u) {
    return static_cast<int>(u.values[ID]);
}

bool playing() {
    return g_load.generaldata && g_load.generaldata->values[MODE] == 0;
}

bool mentionslevel() {
    return g_features.featureindex.count("level") != 0;
}

// The holding LEVEL IS AUTO rules; 0 while no rule mentions the level.
void countauto(bool anylevel) {
    if (!g_load.generaldata5) return;
    g_load.generaldata5->values[AUTO_ON] = 0;
    if (anylevel)
        g_load.generaldata5->values[AUTO_ON] =
            hasfeature_count("level", "is", "auto", SUBJECT_LEVEL);
}

// The ids of every unit, in registration order.
void allunits(std::vector<ObjectId>& out) {
    out.reserve(g_units.units.size());
    for (const ObjectRecord* r : g_units.units)
        out.push_back(r->fixed);
}

// How many of the rules hold for the unit on its cell.
int holding(const std::vector<FeaturePair>& rules, const ObjectRecord& unit) {
    int n = 0;
    for (const FeaturePair& p : rules)
        if (p.conds && testcond(*p.conds, unit.fixed, cellx(unit), celly(unit))) ++n;
    return n;
}

// Whether any rule uses a word: rules are indexed under their effects, so a property with no
// index entry holds for nothing and the passes need not ask each unit.
bool inuse(const char* word) {
    return g_features.featureindex.count(word) != 0;
}

// The words the status pass asks about, looked up once for each settled store: a new unit's
// own pass runs once per unit made, a conversion's thousands of times a turn.
struct StatusWords {
    bool turning = false; // RIGHT, UP, LEFT, DOWN, TURN or DETURN
    bool back = false, floats = false, broken = false;
    bool levelauto = false; // rules mention the level and AUTO
};

StatusWords lookupstatuswords() {
    StatusWords w;
    w.turning = inuse("right") || inuse("up") || inuse("left") || inuse("down") || inuse("turn") ||
                inuse("deturn");
    w.back = inuse("back");
    w.floats = inuse("float");
    w.broken = inuse("broken");
    w.levelauto = mentionslevel() && inuse("auto");
    return w;
}

// A table of the words some rule uses, kept while the store stays as it is. A word filed in
// the index from outside the store's own calls still counts: the table is also made again
// when the number of words filed changes.
template <typename Words, Words (*lookup)()> Words keptwords() {
    static Words kept;
    static std::optional<std::pair<unsigned, size_t>> keptfor;
    if (!g_features.settled) return lookup();
    const std::pair<unsigned, size_t> now{g_features.generation, g_features.featureindex.size()};
    if (keptfor != now) {
        kept = lookup();
        keptfor = now;
    }
    return kept;
}

StatusWords statuswords() {
    return keptwords<StatusWords, lookupstatuswords>();
}

// The facing from RIGHT, UP, LEFT and DOWN: the most rules win; a tie goes to the first tied
// direction met turning clockwise from the current facing, the current facing last.
void facingrules(ObjectRecord& unit, const std::string& name) {
    std::array<int, 4> counts{};
    int most = 0;
    for (int d = 0; d < 4; ++d) {
        counts[static_cast<size_t>(d)] = hasfeature_count(
            name, "is", FACING_WORDS[static_cast<size_t>(d)], unit.fixed, cellx(unit), celly(unit));
        most = std::max(most, counts[static_cast<size_t>(d)]);
    }
    if (most == 0) return;
    int tied = 0, only = 0;
    for (int d = 0; d < 4; ++d)
        if (counts[static_cast<size_t>(d)] == most) {
            ++tied;
            only = d;
        }
    const int dir = static_cast<int>(unit.values[DIR]);
    int facing = only;
    if (tied > 1) {
        if (dir < 0 || dir > 3) return; // facing none keeps it on a tie
        for (int step = 1; step <= 4; ++step) {
            const int d = ((dir - step) % 4 + 4) % 4; // clockwise: right, down, left, up
            if (counts[static_cast<size_t>(d)] == most) {
                facing = d;
                break;
            }
        }
    }
    updatedir(unit.fixed, facing);
}

// TURN turns clockwise and DETURN counter-clockwise, the two cancelling out; facing none
// turns as if it faced right.
void turnrules(ObjectRecord& unit, const std::string& name) {
    const int turns = holding(findfeature(name, "is", "turn"), unit);
    const int deturns = holding(findfeature(name, "is", "deturn"), unit);
    if (turns == deturns) return;
    int dir = static_cast<int>(unit.values[DIR]);
    if (dir < 0 || dir > 3) dir = 0;
    const int net = deturns - turns; // counter-clockwise steps
    updatedir(unit.fixed, ((dir + net) % 4 + 4) % 4);
}

// BACK starts by remembering how deep the undo history was; it stops by forgetting it, with
// the old depth in the undo line so undo resumes the rewind where it was. Either change keeps
// the turn, so undo can take it back.
void backmarkers(ObjectRecord& unit, const std::string& name, bool anyback) {
    const bool back =
        anyback && hasfeature(name, "is", "back", unit.fixed, cellx(unit), celly(unit));
    if (back && unit.unit.back_init == 0) {
        addundo(UndoBackset{unit.strings[UNITNAME], gameid(unit), 0});
        unit.unit.back_init = static_cast<int>(g_undo.undobuffer.size()) + 1;
        g_undo.updateundo = true;
    } else if (!back && unit.unit.back_init != 0) {
        addundo(UndoBackset{unit.strings[UNITNAME], gameid(unit), unit.unit.back_init});
        unit.unit.back_init = 0;
        g_undo.updateundo = true;
    }
}

bool endinggoing() {
    return g_load.generaldata2 && g_load.generaldata2->values[ENDINGGOING] != 0;
}

// FLOAT: ground units float while the rule holds; a unit on layer 2 (flying off as DONE) keeps
// it. The change is applied at once and its undo line is written by the queued "dofloat".
void setfloat(ObjectRecord& unit, bool undoing, bool play, bool anyfloat) {
    const double before = unit.values[FLOAT];
    const bool floats =
        anyfloat && hasfeature(getname(unit), "is", "float", unit.fixed, cellx(unit), celly(unit));
    double after = before;
    if (play) {
        if (after < 2) after = 0;
        if (floats) after = 1;
    }
    unit.values[FLOAT] = after;
    if (undoing || !play || after == before || endinggoing()) return;
    Action a;
    a.kind = "dofloat";
    a.floatbefore = before;
    a.floatafter = after;
    a.gameid = gameid(unit);
    a.objectid = unit.fixed;
    a.name = unit.strings[UNITNAME];
    addaction(unit.fixed, std::move(a));
    // The turn is worth keeping even when nothing else changed (a float under OFTEN).
    g_undo.updateundo = true;
}

// ---- Colour pass ------------------------------------------------------------------------------

// The level's background: one colour shows it (black at full strength, others dimmed), none
// shows black, several are left to the blink timer.
void levelcolours(bool& hidden) {
    hidden = false;
    if (!mentionslevel()) {
        backcolour(BLACK, false);
        return;
    }
    hidden = hasfeature("level", "is", "hide", SUBJECT_LEVEL);
    std::vector<PaletteColour>& colours = g_effects.leveldata.colours;
    colours.clear();
    for (const ColourWord& c : COLOUR_WORDS)
        if (hasfeature("level", "is", c.word, SUBJECT_LEVEL)) colours.push_back(c.cell);
    if (colours.empty())
        backcolour(BLACK, false);
    else if (colours.size() == 1)
        backcolour(colours.front(), !(colours.front() == BLACK));
}

void showcolour(ObjectRecord& unit, PaletteColour c) {
    unit.unit.colour = c;
    host_setcolour(unit.fixed, c.col, c.row);
}

// Which of the colour pass's words any rule uses: a rule is always indexed under its effect,
// so a word without an index entry holds for no unit, and the pass need not ask.
struct WordsInUse {
    bool phantom = false, hide = false;
    bool anycolour = false;
    std::array<bool, COLOUR_WORDS.size()> colour{};
};

WordsInUse lookupwordsinuse() {
    auto used = [](const char* w) { return g_features.featureindex.count(w) != 0; };
    WordsInUse u;
    u.phantom = used("phantom");
    u.hide = used("hide");
    for (size_t i = 0; i < COLOUR_WORDS.size(); ++i) {
        u.colour[i] = used(COLOUR_WORDS[i].word);
        u.anycolour = u.anycolour || u.colour[i];
    }
    return u;
}

WordsInUse wordsinuse() {
    return keptwords<WordsInUse, lookupwordsinuse>();
}

// Whether unitcolours would leave the unit as it is because no rule asks about PHANTOM or a
// colour: no phantom mark to clear, no colour list to empty, no colour index in A to reset.
// It reads only the record's line of marks, so the pass need not read the class name too.
bool colourssettled(const ObjectRecord& unit, const WordsInUse& inuse) {
    if (inuse.phantom || inuse.anycolour) return false;
    const double a = unit.values[A];
    return !unit.flags[PHANTOM] && unit.unit.colours.empty() && !(a > 0 && a == std::floor(a));
}

void unitcolours(ObjectRecord& unit, const WordsInUse& inuse) {
    const std::string& name = unit.strings[UNITNAME];
    // The cell is read only when a rule is asked about: the pass goes over every unit.
    const bool asks = inuse.phantom || inuse.anycolour;
    const int x = asks ? cellx(unit) : 0, y = asks ? celly(unit) : 0;
    const bool phantom = inuse.phantom && hasfeature(name, "is", "phantom", unit.fixed, x, y);
    if (unit.flags[PHANTOM] != phantom) unit.flags[PHANTOM] = phantom;
    std::vector<PaletteColour>& colours = unit.unit.colours;
    colours.clear();
    int first = 0;
    for (size_t i = 0; inuse.anycolour && i < COLOUR_WORDS.size(); ++i)
        if (inuse.colour[i] && hasfeature(name, "is", COLOUR_WORDS[i].word, unit.fixed, x, y)) {
            colours.push_back(COLOUR_WORDS[i].cell);
            if (first == 0) first = static_cast<int>(i) + 1;
        }
    if (colours.size() == 1) {
        showcolour(unit, colours.front());
        unit.values[A] = first;
    } else if (colours.empty()) {
        // A fractional A is not a colour index (the editor's layer may sit there): left alone.
        const double a = unit.values[A];
        if (a > 0 && a == std::floor(a)) {
            const bool text = unit.strings[UNITTYPE] == "text";
            setcolour(unit.fixed, text && unit.unit.active ? "active" : "colour");
            unit.values[A] = 0;
        }
    } else {
        unit.values[A] = first;
        // Text shows its place in the cycle at once; other units wait for the blink timer.
        if (unit.strings[UNITTYPE] == "text") {
            const size_t n = colours.size();
            const size_t at = static_cast<size_t>(
                ((unit.unit.currcolour % static_cast<int>(n)) + static_cast<int>(n)) %
                static_cast<int>(n));
            showcolour(unit, colours[at]);
        }
    }
}

// ---- Player check ----------------------------------------------------------------------------

struct Found {
    bool player = false;
    bool player3d = false;
};

void findplayerrule(const FeaturePair& rule, bool is3d, Found& found) {
    if (!rule.conds) return;
    const CondList& conds = *rule.conds;
    if (rule.name == "level") {
        if (testcond(conds, SUBJECT_LEVEL)) found.player = true;
        return;
    }
    if (rule.name == "empty") {
        if (!findempty(conds, true).empty()) found.player = true;
        return;
    }
    KeptIds kept;
    std::vector<ObjectId>& units = kept.list();
    // Only whether a unit holds and which holds first are wanted. Without conditions the search
    // stops at the first, which only reads the records; conditions are still judged on every
    // unit, as judging one may draw (OFTEN, SELDOM).
    findall(units, rule.name, conds, false, conds.empty());
    if (units.empty()) return;
    found.player = true;
    if (!is3d) return;
    found.player3d = true;
    ObjectRecord* sd = g_load.spritedata;
    if (sd && (sd->values[CAMTARGET] == 0 || sd->values[CAMTARGET] == 0.5))
        if (const ObjectRecord* first = getobject(units.front()))
            sd->values[CAMTARGET] = first->values[ID];
}

// BROKEN for one unit. The question is asked of the unit as if whole: a broken unit fails
// every condition.
void brokenunit(ObjectRecord& unit, bool anybroken) {
    const int was = unit.unit.broken;
    unit.unit.broken = 0;
    const bool broken = anybroken && hasfeature(unit.strings[UNITNAME], "is", "broken", unit.fixed,
                                                cellx(unit), celly(unit));
    unit.unit.broken = was;
    if (broken == (was != 0)) return;
    unit.unit.broken = broken ? 1 : 0;
    addundo(UndoBroken{unit.unit.broken, gameid(unit), unit.strings[UNITNAME]});
    g_undo.updateundo = true;
}

// BROKEN for the given units, or for all of them when there are none given.
void brokenpass(const std::vector<ObjectId>* ids) {
    const bool anybroken = statuswords().broken;
    // Without a BROKEN rule only a unit still marked broken has anything to change, and the
    // pass writes undo lines only: the registry stays as it is while it is walked.
    if (!anybroken && !ids) {
        for (ObjectRecord* unit : g_units.units)
            if (unit->unit.broken != 0) brokenunit(*unit, false);
        return;
    }
    KeptIds kept;
    if (!ids) allunits(kept.list());
    for (ObjectId id : ids ? *ids : kept.list()) {
        ObjectRecord* unit = getobject(id);
        if (!unit) continue;
        if (!anybroken && unit->unit.broken == 0) continue;
        brokenunit(*unit, anybroken);
    }
}

// The pass over every unit in play while no unit turns and no rule uses BROKEN, BACK or FLOAT:
// nothing is asked of the rules, so one walk settles the float layers and notes whether any
// unit still carries a BROKEN mark or a BACK marker; only then are those walked again. The
// undo lines and queued actions come in the order of the full pass: the marks' lines (BROKEN
// first, then BACK) are written at once, the float changes only queued. `also` runs on each
// unit in the same walk, after its float layer is settled.
template <typename Also> void plainstatus(Also&& also) {
    // The marks are gathered by or-ing them, without a branch: nearly every unit has none.
    int broken = 0, back = 0;
    // Float changes are only queued: the registry stays as it is while it is walked.
    g_units.units.eachof([&](ObjectRecord* unit) {
        // Ground and DONE layers stay as they are without a FLOAT rule.
        const double layer = unit->values[FLOAT];
        if (layer != 0 && !(layer >= 2)) setfloat(*unit, false, true, false);
        // Read after the float change, which writes neither mark.
        broken |= unit->unit.broken;
        back |= unit->unit.back_init;
        also(*unit);
    });
    if (broken != 0)
        for (ObjectRecord* unit : g_units.units)
            if (unit->unit.broken != 0) brokenunit(*unit, false);
    if (back != 0)
        for (ObjectRecord* unit : g_units.units)
            if (unit->unit.back_init != 0) backmarkers(*unit, unit->strings[UNITNAME], false);
}

// What the colour pass writes on every unit whatever the rules: the end of its `new` mark, its
// visibility and, with `clearmarks`, the turn's marks. Only what changes is written.
void colourmarks(ObjectRecord& unit, bool hidden, bool clearmarks) {
    if (unit.unit.isnew) unit.unit.isnew = false;
    if (unit.visible == hidden) unit.visible = !hidden;
    if (clearmarks) clearturnmarks(unit);
}

// The colour pass's colour words and PHANTOM for one unit; level units keep theirs.
void colourunit(ObjectRecord& unit, const WordsInUse& inuse) {
    if (colourssettled(unit, inuse)) return;
    if (std::string_view(unit.className) == "level") return;
    unitcolours(unit, inuse);
}

// HIDE, after every unit's colours, unless the whole level is hidden already.
void hideunits(bool hidden, const WordsInUse& inuse) {
    if (hidden || !inuse.hide) return;
    for (ObjectRecord* unit : g_units.units)
        if (hasfeature(unit->strings[UNITNAME], "is", "hide", unit->fixed, cellx(*unit),
                       celly(*unit)))
            unit->visible = false;
}

} // namespace

void brokenblock(const std::optional<std::vector<ObjectId>>& ids) {
    brokenpass(ids ? &*ids : nullptr);
}

void statusblock(const std::vector<ObjectId>& ids, bool undoing, bool noturn) {
    // Each word is looked up once for the whole pass, not once per unit.
    const StatusWords words = statuswords();
    countauto(words.levelauto);
    const bool play = playing();
    const bool turning = !noturn && words.turning;
    const bool anyback = words.back;
    const bool anyfloat = words.floats;
    if (ids.empty() && !undoing && play && !turning && !words.broken && !anyback && !anyfloat) {
        plainstatus([](ObjectRecord&) {});
        return;
    }
    // The passes below write undo lines and queue actions only: while no unit turns, the
    // registry stays as it is and is walked as it stands.
    const bool walk = ids.empty() && !turning;
    // A new unit's own pass (one id) reads the ids as given; a pass over every unit takes a
    // copy of the registry only where units may turn or BACK markers change.
    KeptIds kept;
    if (ids.empty() && (!walk || (!undoing && play && anyback))) allunits(kept.list());
    const std::vector<ObjectId>& list = ids.empty() ? kept.list() : ids;
    if (!undoing) brokenpass(ids.empty() ? nullptr : &list);
    if (!undoing && walk && play && !anyback) {
        for (ObjectRecord* unit : g_units.units)
            if (unit->unit.back_init != 0) backmarkers(*unit, getname(*unit), false);
    } else if (!undoing && (turning || play))
        for (ObjectId id : list) {
            ObjectRecord* unit = getobject(id);
            if (!unit) continue;
            // Without a BACK rule only a unit still marked by one has a marker to clear.
            const bool back = play && (anyback || unit->unit.back_init != 0);
            if (!turning && !back) continue;
            const std::string name = getname(*unit);
            if (turning && !issleep(id, cellx(*unit), celly(*unit))) {
                facingrules(*unit, name);
                turnrules(*unit, name);
            }
            if (back) backmarkers(*unit, name, anyback);
        }
    if (walk)
        for (ObjectRecord* unit : g_units.units)
            setfloat(*unit, undoing, play, anyfloat);
    else
        for (ObjectId id : list)
            if (ObjectRecord* unit = getobject(id)) setfloat(*unit, undoing, play, anyfloat);
}

void unitstatus(ObjectRecord& unit, bool undoing) {
    // The steps of statusblock for a list of one, with nothing to copy or look up again.
    const StatusWords words = statuswords();
    countauto(words.levelauto);
    const bool play = playing();
    if (!undoing && (words.broken || unit.unit.broken != 0)) brokenunit(unit, words.broken);
    const bool back = !undoing && play && (words.back || unit.unit.back_init != 0);
    ObjectRecord* settled = &unit;
    if (!undoing && (words.turning || back)) {
        const std::string name = getname(unit);
        if (words.turning && !issleep(unit.fixed, cellx(unit), celly(unit))) {
            facingrules(unit, name);
            turnrules(unit, name);
        }
        if (back) backmarkers(unit, name, words.back);
        // The rules asked may have taken the unit away.
        settled = getobject(unit.fixed);
    }
    if (!settled) return;
    // Without a FLOAT rule a unit on the ground (a new unit nearly always) stays there:
    // setfloat would write the same 0 and queue nothing.
    const double layer = settled->values[FLOAT];
    if (!words.floats && layer == 0 && !std::signbit(layer)) return;
    setfloat(*settled, undoing, play, words.floats);
}

void clearturnmarks(ObjectRecord& unit) {
    if (unit.flags[CONVERTED]) unit.flags[CONVERTED] = false;
    if (unit.values[MOVED] != 0) unit.values[MOVED] = 0;
}

void effectblock(bool clearmarks) {
    bool hidden = false;
    levelcolours(hidden);
    const WordsInUse inuse = wordsinuse();
    // Marks are written only where they change: most records are left clean. Colouring asks
    // the rules and tells the host; it makes and removes no unit while the registry is walked.
    g_units.units.eachof([&](ObjectRecord* unit) {
        colourmarks(*unit, hidden, clearmarks);
        colourunit(*unit, inuse);
    });
    hideunits(hidden, inuse);
}

void endturnstatus(bool clearmarks) {
    const StatusWords words = statuswords();
    const WordsInUse inuse = wordsinuse();
    // The two passes share one walk only where that changes nothing they do: the status pass
    // asks no rule (plainstatus), nothing but its float changes is queued for doupdate, and
    // no rule uses a colour word, PHANTOM or HIDE, so the colour pass asks none either and
    // nothing is hidden. Then the colour pass's marks are written on nothing that the float
    // changes, the BROKEN and BACK lines or the background read, and only a unit with
    // colours still to clear is walked again, in the colour pass's own place.
    const bool plain = playing() && !words.turning && !words.broken && !words.back &&
                       !words.floats && g_update.updatelist.empty();
    if (!plain || inuse.phantom || inuse.anycolour || inuse.hide) {
        statusblock();
        doupdate(); // the status pass queues its float changes; they write their undo lines here
        effectblock(clearmarks);
        return;
    }
    countauto(words.levelauto);
    bool unsettled = false;
    plainstatus([&](ObjectRecord& unit) {
        colourmarks(unit, false, clearmarks);
        unsettled = unsettled || !colourssettled(unit, inuse);
    });
    doupdate();
    bool hidden = false;
    levelcolours(hidden); // the background; without HIDE nothing is hidden
    if (unsettled) g_units.units.eachof([&](ObjectRecord* unit) { colourunit(*unit, inuse); });
}

void startblock(bool light) {
    diceblock();
    if (!light) {
        countauto(mentionslevel());
        g_rules.destroylevel_check = false;
        g_rules.destroylevel_style = "";
    }
    if (!light && mentionslevel()) {
        host_levelrotation(0);
        g_movement.maprotation = 0;
        auto it = g_features.featureindex.find("level");
        // The last holding facing rule wins; the level start writes no undo line.
        for (const RulePtr& r : it->second) {
            if (r->triple[0] != "level" || r->triple[1] != "is") continue;
            for (int d = 0; d < 4; ++d)
                if (r->triple[2] == FACING_WORDS[static_cast<size_t>(d)] &&
                    testcond(r->conds, SUBJECT_LEVEL)) {
                    g_movement.maprotation = FACING_ROTATIONS[static_cast<size_t>(d)];
                    g_movement.mapdir = d;
                    host_levelrotation(g_movement.maprotation);
                }
        }
    }
    for (ObjectRecord* unit : g_units.units) {
        const std::string name = getname(*unit);
        const int x = cellx(*unit), y = celly(*unit);
        if (hasfeature(name, "is", "float", unit->fixed, x, y)) unit->values[FLOAT] = 1;
        if (unit->values[TILING] == 2 && hasfeature(name, "is", "sleep", unit->fixed, x, y)) {
            unit->values[VISUALDIR] = -1;
            unit->direction = (static_cast<int>(unit->values[DIR]) * 8 - 1 + 32) % 32;
        }
    }
    moveblock(true);
    effectblock();
}

void visionblock() {
    const bool any3d = !findallfeature("", "is", "3d", true).ids.empty();
    visionmode(any3d ? 1 : 0, 0, true);
}

void findplayer(int undoing) {
    Found found;
    KeptList<FeaturePair> kept;
    std::vector<FeaturePair>& rules = kept.list();
    findfeature(rules, "", "is", "you");
    for (const FeaturePair& r : rules)
        findplayerrule(r, false, found);
    findfeature(rules, "", "is", "you2");
    for (const FeaturePair& r : rules)
        findplayerrule(r, false, found);
    findfeature(rules, "", "is", "3d");
    for (const FeaturePair& r : rules)
        if (r.name != "empty") findplayerrule(r, true, found);

    if (found.player && !found.player3d) visionmode(0, 0, undoing == 2);
    ObjectRecord* gd2 = g_load.generaldata2;
    if (found.player) {
        host_musicstate(0);
        if (gd2) gd2->values[NOPLAYER] = 0;
        return;
    }
    if (gd2 && gd2->values[NOPLAYER] == 0) dolog("no_you", "event");
    host_musicstate(1);
    if (gd2) gd2->values[NOPLAYER] = 1;
}

void diceblock() {
    clearcondstatus();
    // An entry per condition list that draws, ready for its first draw.
    for (const char* word : {"often", "seldom"}) {
        auto it = g_features.condfeatureindex.find(word);
        if (it == g_features.condfeatureindex.end()) continue;
        for (const RulePtr& r : it->second)
            g_conditions.condstatus[&r->conds];
    }
}

} // namespace rg
