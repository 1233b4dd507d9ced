/*
 * Plays the level itself and the empty cells as objects at the end of a turn. Empty cells come
 * first, their properties paired with each other and with the level's, then the LEVEL rules run
 * one by one in index order. Each step answers with a Flow: End stops the pass, so the image rule
 * and the unit limit are left out as well, while SkipRules only leaves the remaining LEVEL rules.
 * ALL IS DONE is a half of its own that can run apart from the rest. The steps share the still,
 * asleep and safe answers read at the start of the pass, and they write undo lines and removals
 * through g_undo and g_units.
 */
#include "turn/levelblock.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "rules/conditions.hpp"
#include "rules/groupmembers.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/blocks.hpp"
#include "turn/movement.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace rg {

// Holds the rule list between passes. A pass moves the list out and gives it back empty, so it
// keeps its storage but no rules.
LevelBlockState g_levelblock;

namespace {

// A step's answer: go on, end the whole pass, or skip the remaining level rules.
enum class Flow { Go, End, SkipRules };

// Limits how many LEVEL IS TELE rules act in one pass. The count lives in LevelPass, so it starts
// at 0 again with the next pass.
constexpr int MAX_TELES = 3;

// What the steps of one pass share. The three flags are read once, before the empty cells, and are
// not read again: a step that changes the level's facing or removes units leaves them as they
// were.
struct LevelPass {
    std::vector<RulePtr> rules; // featureindex["level"], in index order
    bool still = false, asleep = false, safe = false;
    int teles = 0;
};

// condsof hands out a reference, so a rule without conditions needs an empty list that outlives
// the call.
const CondList NOCONDS;

const CondList& condsof(const FeaturePair& f) {
    return f.conds ? *f.conds : NOCONDS;
}

int cellx(const ObjectRecord& u) {
    return static_cast<int>(u.values[XPOS]);
}
int celly(const ObjectRecord& u) {
    return static_cast<int>(u.values[YPOS]);
}

bool baseworld() {
    const ObjectRecord* gd = g_load.generaldata;
    return gd && gd->strings[WORLD] == gd->strings[BASEWORLD];
}

bool ineditor() {
    return g_load.editor && g_load.editor->values[INEDITOR] != 0;
}

void shake(int strength) {
    if (g_load.generaldata) g_load.generaldata->values[SHAKE] = strength;
}

// The damped count is cut to a whole number: 5 particles at a damping of 0.5 become 2.
void burst(const std::string& kind, int x, int y, double count, int col, int row) {
    host_particles(kind, x, y, static_cast<int>(count), col, row, 1, true);
}

// The empty subject stands for any X, which comes back as the pair's name. Conditions are not
// tested here; callers do that through unitsof, counts or testcond.
std::vector<FeaturePair> rulesfor(const std::string& effect) {
    return findfeature("", "is", effect);
}

// Asks whether such a rule is found without naming a cell. The LEVEL steps pair it with
// emptyonlayer, while emptycell tests conditions for each cell itself.
bool emptyrule(const std::string& effect) {
    return !findfeature("empty", "is", effect).empty();
}

bool levelis(const std::string& effect) {
    return hasfeature("level", "is", effect, 1);
}

// YOU, then YOU2, then 3D.
std::vector<FeaturePair> playerrules() {
    // A subject that has two of these words comes up twice, so steps that act on the result must
    // bear seeing the same unit again.
    std::vector<FeaturePair> out;
    for (const char* p : {"you", "you2", "3d"}) {
        const auto found = rulesfor(p);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

// The units of a rule X IS P whose conditions hold; for "empty" none.
std::vector<ObjectId> unitsof(const FeaturePair& f) {
    // Empty cells have no object id, so the steps treat them apart, through emptyrule and
    // emptyonlayer.
    if (f.name == "empty") return {};
    return findall(f.name, condsof(f));
}

// A unit whose FLOAT is 2 never counts as on the level's layer; floating_level is not even asked.
// An id without an object gives false too.
bool onlayer(ObjectId id) {
    const ObjectRecord* u = getobject(id);
    return u && u->values[FLOAT] != 2 && floating_level(id);
}

// In these calls id 1 is the level and id 2 an empty cell. No cell is given here, so one answer
// serves for all empty cells; emptycell asks again with coordinates.
bool emptyonlayer() {
    return floating_level(2);
}

// A rule X IS P counts for the level: X is the level and its conditions hold for it, or a
// unit of X stands on the level's layer.
bool counts(const FeaturePair& f) {
    // The level needs no layer test against itself. An "empty" rule always gives false here, since
    // unitsof returns no units for it.
    if (f.name == "level") return testcond(condsof(f), 1);
    const auto units = unitsof(f);
    return std::any_of(units.begin(), units.end(), onlayer);
}

// A removal is a change of the turn that undo must be able to take back.
void remove(ObjectId id) {
    // Several rules can mark the same unit in one pass. The second removal stops here, before it
    // touches the undo flag.
    if (g_units.deleted.count(id) || !getobject(id)) return;
    g_undo.updateundo = true;
    delete_(id);
}

// A unit the level takes away: the effect counted, its particles, the removal sound.
void takeunit(ObjectId id, const std::string& effect, const std::string& kind, double count,
              std::optional<PaletteColour> colour, int sound, int shakeby) {
    // Position and colour are read before the removal, while the object is still there. The effect
    // is counted once for each unit, so the damping can differ from one unit to the next.
    const ObjectRecord* u = getobject(id);
    if (!u) return;
    const EffectDamping d = checkeffecthistory(effect);
    const PaletteColour c = colour.value_or(getcolour(id));
    burst(kind, cellx(*u), celly(*u), count * d.mult, c.col, c.row);
    if (shakeby) shake(shakeby);
    setsoundname("removal", sound, d.suffix);
    remove(id);
}

// Callers must still return Flow::End themselves; this only makes the sound and destroys the
// level.
void destroyed(const std::string& effect, int sound) {
    const EffectDamping d = checkeffecthistory(effect);
    setsoundname("removal", sound, d.suffix);
    destroylevel();
}

// The credit and its undo line belong together: without the line, undo would leave the bonus
// counted.
void creditbonus() {
    host_bonus(1);
    g_undo.updateundo = true;
    addundo(UndoBonus{1});
}

// An END outside the base world ends the pack (or the editor's level).
bool reportend() {
    // True means the ending was reported. In the base world it is false and nothing is reported,
    // so callers carry on with the pass. The credits are left out in the editor.
    if (baseworld()) return false;
    host_end_single();
    host_win();
    if (!ineditor()) host_credits(1);
    return true;
}

// ---- Empty cells as objects -----------------------------------------------------------------

struct CellState {
    // Made anew for each cell and filled rule by rule. A string slot names the word still awaited,
    // or is empty when neither half of its pair has come. The can flags remember the cell's own
    // half for pairing with the level, and the remaining flags are outcomes that stay set once
    // reached.
    std::string key, hot, defeat, win, bonus, end;
    bool canmelt = false, candefeat = false, canwin = false, canbonus = false, canend = false;
    bool unlock = false, melt = false, defeat_ = false, victory = false, bonus_ = false,
         ending = false;
    bool boom = false;
};

// An empty slot waits for the word that completes the pair; the completing word fills it.
void pair(std::string& slot, const char* waitfor, const char* word, bool& outcome) {
    // The order of the two words does not matter. OPEN first sets the slot to "shut", and a later
    // SHUT matches it and unlocks. A second OPEN finds "shut", which is not its own word, and
    // changes nothing.
    if (slot.empty())
        slot = waitfor;
    else if (slot == word)
        outcome = true;
}

void pairrule(CellState& c, const std::string& e) {
    if (e == "open") pair(c.key, "shut", "open", c.unlock);
    if (e == "shut") pair(c.key, "open", "shut", c.unlock);
    if (e == "melt") {
        pair(c.hot, "hot", "melt", c.melt);
        c.canmelt = true;
    }
    if (e == "hot") pair(c.hot, "melt", "hot", c.melt);
    if (e == "defeat") pair(c.defeat, "you", "defeat", c.defeat_);
    // YOU2 and 3D hand in "you" as their word, so a slot that DEFEAT, WIN, BONUS or END left
    // waiting for "you" is completed by any of the three.
    if (e == "you" || e == "you2" || e == "3d") {
        pair(c.defeat, "defeat", "you", c.defeat_);
        pair(c.win, "win", "you", c.victory);
        pair(c.bonus, "bonus", "you", c.bonus_);
        pair(c.end, "end", "you", c.ending);
        c.candefeat = c.canwin = true;
    }
    if (e == "win") pair(c.win, "you", "win", c.victory);
    if (e == "bonus") {
        pair(c.bonus, "you", "bonus", c.bonus_);
        c.canbonus = true;
    }
    if (e == "end") {
        pair(c.end, "you", "end", c.ending);
        c.canend = true;
    }
    if (e == "boom") c.boom = true;
}

bool levelplayer() {
    return levelis("you") || levelis("you2") || levelis("3d");
}

void pairwithlevel(CellState& c) {
    // The slot names the missing partner, so "shut" means that the cell is OPEN, and a SHUT level
    // supplies the other half.
    if ((c.key == "shut" && levelis("shut")) || (c.key == "open" && levelis("open")))
        c.unlock = true;
    if (c.canmelt && levelis("hot")) c.melt = true;
    if (c.candefeat && levelis("defeat")) c.defeat_ = true;
    if (c.canwin && levelis("win")) c.victory = true;
    if (c.canbonus && levelplayer()) c.bonus_ = true;
    if (c.canend && levelplayer()) c.ending = true;
}

// Gathers the results of the whole grid. Removals wait until the last cell is judged, so an
// earlier cell's removal cannot change how a later one is judged. If a cell ends the pass, the
// removals gathered so far are not carried out.
struct EmptyPass {
    std::vector<ObjectId> units;
    std::vector<std::pair<int, int>> cells, winning, ending;
    bool bonusgiven = false, done = false;
};

void boomcell(EmptyPass& ep, int x, int y, bool cellsafe) {
    // The number of BOOM rules that hold for the cell sets the reach: one rule covers only the
    // cell itself, three give r = 2 and a square of 5 by 5. The longer side of the room caps it,
    // which keeps the loops bounded however many rules there are.
    const int n = hasfeature_count("empty", "is", "boom", 2, x, y);
    const int r = std::min(n - 1, std::max(g_load.roomsizex, g_load.roomsizey));
    for (int dx = -std::max(r, 0); dx <= std::max(r, 0); ++dx)
        for (int dy = -std::max(r, 0); dy <= std::max(r, 0); ++dy) {
            const int cx = x + dx, cy = y + dy;
            if (!inbounds(cx, cy, 1)) continue;
            for (ObjectId o : findallhere(cx, cy)) {
                if (!floating(o, 2, 0, 0, cx, cy) || issafe(o)) continue;
                // Blasts of neighbouring cells overlap. A unit already listed gets no second entry
                // and no second burst of smoke.
                if (std::find(ep.units.begin(), ep.units.end(), o) != ep.units.end()) continue;
                ep.units.push_back(o);
                burst("smoke", cx, cy, 4, 0, 2);
            }
        }
    const EffectDamping d = checkeffecthistory("boom");
    burst("smoke", x, y, 2 * d.mult, 0, 3);
    setsoundname("removal", 1);
    if (!cellsafe) ep.cells.push_back({x, y});
}

// One in four: the small bursts of a removed cell are sparse on purpose.
void sparse(const std::string& kind, int x, int y, int col, int row) {
    if (plainrandom(1, 4) == 1) burst(kind, x, y, 1, col, row);
}

// Judges one empty cell in two stages: the rules first fill the CellState, then the outcomes are
// applied in a fixed order. End is returned when the cell eats the level, wins, or reports an
// ending.
Flow emptycell(EmptyPass& ep, const std::vector<RulePtr>& rules, bool levelsafe, int x, int y) {
    CellState c;
    const bool layer = floating_level(2, x, y);
    for (const RulePtr& r : rules) {
        const std::string& verb = r->triple[1];
        const std::string& effect = r->triple[2];
        if (verb == "is") {
            if (!testcond(r->conds, 2, x, y)) continue;
            pairrule(c, effect);
            if (effect == "done") ep.done = true;
            // Runs after every IS rule that holds, since each may add a half that the level
            // completes. A cell off the level's layer pairs only with itself.
            if (layer) pairwithlevel(c);
            if (c.victory) ep.winning.push_back({x, y});
            if (c.ending) ep.ending.push_back({x, y});
        } else if (verb == "eat" && effect == "level") {
            if (levelsafe || !layer || !testcond(r->conds, 2, x, y)) continue;
            destroyed("eat", 1);
            return Flow::End;
        }
    }
    const bool cellsafe = issafe(2, x, y);
    if (c.boom) boomcell(ep, x, y, cellsafe);
    bool alive = true;
    if (!cellsafe) {
        // Sounds and lists the removal and clears alive. The tests below check alive first, so a
        // cell that is both unlocked and melted gets only the unlock effect.
        auto gone = [&](int sound, const char* kind, int col, int row) {
            setsoundname("turn", sound);
            sparse(kind, x, y, col, row);
            alive = false;
            ep.cells.push_back({x, y});
        };
        if (c.unlock && alive) gone(7, "unlock", 2, 4);
        if (c.melt && alive) gone(9, "smoke", 0, 1);
        if (c.defeat_ && alive) gone(1, "destroy", 0, 3);
        // The bonus counts even when another pair has already removed the cell, but it is credited
        // once for the whole grid, however many cells earn it.
        if (c.bonus_) {
            if (alive) gone(2, "win", 4, 2);
            if (!ep.bonusgiven) {
                ep.bonusgiven = true;
                host_playsound("bonus");
                creditbonus();
            }
        }
    }
    // Only a cell that is still alive wins at once. A removed one stays in the winning list and
    // gets its chance after the removals.
    if (c.victory && alive) {
        host_win();
        return Flow::End;
    }
    if (c.ending && alive && reportend()) return Flow::End;
    return Flow::Go;
}

bool vacant(int x, int y) {
    return findallhere(x, y).empty();
}

Flow emptystep(bool levelsafe) {
    std::vector<RulePtr> rules;
    if (auto it = g_features.featureindex.find("empty"); it != g_features.featureindex.end())
        for (const RulePtr& r : it->second)
            if (r->triple[0] == "empty" && (r->triple[1] == "is" || r->triple[1] == "eat"))
                rules.push_back(r);
    if (rules.empty()) return Flow::Go;
    // The occupied cells are noted once before the grid is walked, which spares a search of the
    // units for each cell.
    std::set<int> occupied;
    for (const ObjectRecord* u : g_units.units)
        occupied.insert(tileid(cellx(*u), celly(*u)));
    EmptyPass ep;
    // The outermost ring of the room is left out: with a width of 20, x runs from 1 to 18.
    for (int x = 1; x <= g_load.roomsizex - 2; ++x)
        for (int y = 1; y <= g_load.roomsizey - 2; ++y) {
            if (occupied.count(tileid(x, y))) continue;
            if (emptycell(ep, rules, levelsafe, x, y) == Flow::End) return Flow::End;
        }
    if (ep.done) host_playsound("done" + std::to_string(plainrandom(1, 4)));
    // Units set the undo flag through remove, but cells go straight to delete_, so the flag is set
    // here for both.
    if (!ep.units.empty() || !ep.cells.empty()) g_undo.updateundo = true;
    for (ObjectId o : ep.units)
        remove(o);
    // BOOM and a pair such as OPEN with SHUT can list the same cell twice. The mark at 200 plus
    // the tile number keeps it from being deleted again.
    for (const auto& [x, y] : ep.cells)
        if (!g_units.deleted.count(200 + tileid(x, y))) delete_(2, x, y);
    // Cells in this list were removed during the grid walk, since a living winner would have ended
    // the pass. They win now only if nothing stands on them after the removals.
    for (const auto& [x, y] : ep.winning)
        if (vacant(x, y)) {
            host_win();
            return Flow::End;
        }
    for (const auto& [x, y] : ep.ending)
        if (vacant(x, y) && reportend()) return Flow::End;
    return Flow::Go;
}

// ---- LEVEL EAT and X EAT LEVEL --------------------------------------------------------------

Flow leveleats(const LevelPass& lp, const Rule& r) {
    const std::string& what = r.triple[2];
    if (!testcond(r.conds, 1) || what == "all") return Flow::Go;
    if (what == "empty") {
        for (int tid : findempty()) {
            // Tile numbers run along the rows: in a room 20 wide, tile 43 is x = 3, y = 2, and its
            // deletion mark is 243.
            const int w = g_load.roomsizex;
            const int x = tid % w, y = tid / w;
            shake(4);
            const EffectDamping d = checkeffecthistory("eat");
            burst("eat", x, y, 5 * d.mult, 0, 3);
            setsoundname("removal", 1, d.suffix);
            g_undo.updateundo = true;
            if (!g_units.deleted.count(200 + tid)) delete_(2, x, y);
        }
        return Flow::Go;
    }
    std::vector<std::string> names = {what};
    if (what.rfind("group", 0) == 0) names = findgroup(what);
    // Units are gathered first and taken afterwards, because a removal may change the lists being
    // walked. A unit reached through several names of a group is listed once.
    std::vector<ObjectId> eaten;
    for (const std::string& name : names) {
        auto list = g_units.unitlists.find(name);
        if (list == g_units.unitlists.end()) continue;
        if (name == "level") {
            if (!list->second.empty() && !lp.safe) {
                destroyed("eat", 1);
                return Flow::End;
            }
            continue;
        }
        for (ObjectId o : list->second)
            if (!issafe(o) && std::find(eaten.begin(), eaten.end(), o) == eaten.end())
                eaten.push_back(o);
    }
    for (ObjectId o : eaten)
        takeunit(o, "eat", "eat", 5, PaletteColour{0, 3}, 1, 4);
    return Flow::Go;
}

// X EAT LEVEL needs just one eater whose conditions hold, and it need not be on the level's layer.
// Empty is tested before findnoun, so it counts whatever findnoun says of it.
Flow eatslevel(const LevelPass& lp, const Rule& r) {
    const std::string& eater = r.triple[0];
    bool some = false;
    if (eater == "empty")
        some = !findempty(r.conds, true).empty();
    else if (!findnoun(eater))
        some = !findall(eater, r.conds).empty();
    if (!some || lp.safe) return Flow::Go;
    destroyed("eat", 1);
    return Flow::End;
}

Flow eatpart(const LevelPass& lp, const Rule& r) {
    if (r.triple[1] != "eat") return Flow::Go;
    // The subject is tested first, so LEVEL EAT LEVEL is handled by leveleats.
    if (r.triple[0] == "level") return leveleats(lp, r);
    if (r.triple[2] == "level") return eatslevel(lp, r);
    return Flow::Go;
}

// ---- LEVEL IS <property> --------------------------------------------------------------------

Flow destroy(const std::string& style = "") {
    destroylevel(style);
    return Flow::End;
}

// DEFEAT comes before everything else: an unsafe level is destroyed before it can collect a bonus
// or win. A safe level passes both tests and goes on.
Flow asplayer(const LevelPass& lp) {
    for (const FeaturePair& f : rulesfor("defeat"))
        if (f.name != "empty" && counts(f) && !lp.safe) return destroy();
    if (emptyrule("defeat") && emptyonlayer() && !lp.safe) return destroy();
    auto any = [](const char* effect) {
        for (const FeaturePair& f : rulesfor(effect))
            if (f.name != "empty" && counts(f)) return true;
        return false;
    };
    // Read before the bonus units are removed, so a unit that is both BONUS and WIN still lets the
    // level win.
    bool canwin = any("win"), canend = any("end");
    bool collected = false;
    for (const FeaturePair& f : rulesfor("bonus"))
        for (ObjectId o : unitsof(f)) {
            // onlayer has already found the object, so the lookup below needs no null test. It
            // also passes over a unit that an earlier BONUS rule removed.
            if (!onlayer(o) || issafe(o)) continue;
            const ObjectRecord* u = getobject(o);
            const EffectDamping d = checkeffecthistory("bonus");
            burst("bonus", cellx(*u), celly(*u), 10 * d.mult, 4, 1);
            host_playsound("bonus");
            shake(2);
            setsoundname("removal", 2, d.suffix);
            remove(o);
            collected = true;
        }
    if (emptyonlayer()) {
        canwin = canwin || emptyrule("win");
        canend = canend || emptyrule("end");
    }
    // One credit for the step: three units collected together still add one bonus.
    if (collected) creditbonus();
    if (canwin) {
        host_win();
        return Flow::End;
    }
    if (canend && reportend()) return Flow::End;
    return Flow::Go;
}

// LEVEL IS DEFEAT works both ways: a level that is itself a player is destroyed unless safe, and
// player units on its layer are taken one by one.
Flow defeats(const LevelPass& lp) {
    for (const FeaturePair& f : playerrules()) {
        if (f.name == "level") {
            if (testcond(condsof(f), 1) && !lp.safe) return destroy();
            continue;
        }
        for (ObjectId o : unitsof(f))
            if (onlayer(o) && !issafe(o))
                takeunit(o, "defeat", "destroy", 5, PaletteColour{0, 3}, 1, 2);
    }
    return Flow::Go;
}

// One unit on the level's layer is enough, and the loop stops there, so the unit list is not
// walked on after destroylevel. The answer is Go, so later LEVEL rules still run.
Flow weak(const LevelPass& lp) {
    if (lp.safe) return Flow::Go;
    for (const ObjectRecord* u : g_units.units)
        if (onlayer(u->fixed)) {
            destroylevel();
            break;
        }
    return Flow::Go;
}

Flow hot() {
    for (const FeaturePair& f : rulesfor("melt"))
        for (ObjectId o : unitsof(f))
            if (onlayer(o) && !issafe(o)) takeunit(o, "hot", "smoke", 5, PaletteColour{0, 1}, 9, 2);
    return Flow::Go;
}

Flow melt(const LevelPass& lp) {
    if (lp.safe) return Flow::Go;
    for (const FeaturePair& f : rulesfor("hot"))
        if (f.name != "empty" && counts(f)) destroylevel();
    if (emptyrule("hot") && emptyonlayer()) return destroy();
    return Flow::Go;
}

// OPEN meets the SHUT things, SHUT the OPEN ones.
Flow openshut(const LevelPass& lp, const std::string& other) {
    // Units are only marked while the rules are read. An unsafe level is destroyed at the first
    // rule that hits, before any marked unit is removed; only when the level is safe do the marked
    // units go.
    std::vector<ObjectId> marked;
    for (const FeaturePair& f : rulesfor(other)) {
        if (f.name == "empty") continue;
        bool hit = false;
        if (f.name == "level") {
            hit = testcond(condsof(f), 1);
        } else {
            for (ObjectId o : unitsof(f)) {
                if (!onlayer(o)) continue;
                hit = true;
                if (!issafe(o) && std::find(marked.begin(), marked.end(), o) == marked.end())
                    marked.push_back(o);
            }
        }
        if (hit && !lp.safe) return destroy();
    }
    if (!marked.empty()) shake(8);
    for (ObjectId o : marked) {
        const ObjectRecord* u = getobject(o);
        if (!u) continue;
        const EffectDamping d = checkeffecthistory("unlock");
        setsoundname("turn", 7, d.suffix);
        burst("unlock", cellx(*u), celly(*u), 15 * d.mult, 2, 4);
        remove(o);
    }
    if (emptyrule(other) && emptyonlayer() && !lp.safe) return destroy();
    return Flow::Go;
}

// SINK and BOOM: anything on the level's layer takes the level with it, unless it is safe.
Flow sinkboom(const LevelPass& lp, bool boom) {
    std::vector<ObjectId> marked;
    const std::vector<ObjectRecord*> units = g_units.units;
    for (const ObjectRecord* u : units) {
        if (!onlayer(u->fixed)) continue;
        // An unsafe level falls to the first unit on its layer, even a safe one. Past this line
        // the level is known to be safe, and only units that are not safe are marked.
        if (!lp.safe) return destroy();
        if (!issafe(u->fixed)) marked.push_back(u->fixed);
    }
    if (marked.empty()) return Flow::Go;
    shake(3);
    for (ObjectId o : marked) {
        if (boom)
            takeunit(o, "boom", "smoke", 15, PaletteColour{0, 2}, 1, 0);
        else
            takeunit(o, "sink", "destroy", 15, std::nullopt, 3, 0);
    }
    return Flow::Go;
}

Flow done() {
    g_undo.updateundo = true;
    // Walks a copy, so the loop holds even if flyaway takes units out of the list.
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* u : units)
        flyaway(*u);
    host_playsound("doneall_c");
    return Flow::Go;
}

// An unsafe level is destroyed by the first player that counts, without a credit here. A safe one
// lets all rules be read and then credits a single bonus.
Flow bonus(const LevelPass& lp) {
    bool got = false;
    for (const FeaturePair& f : playerrules()) {
        if (f.name == "empty" || !counts(f)) continue;
        got = true;
        if (!lp.safe) return destroy("bonus");
    }
    for (const char* p : {"you", "you2", "3d"})
        if (emptyrule(p) && emptyonlayer()) {
            got = true;
            if (!lp.safe) return destroy("bonus");
        }
    if (got) {
        host_playsound("bonus");
        creditbonus();
    }
    return Flow::Go;
}

// The WIN and END test: a player on the level's layer, the level a player, or empty cells
// that are players on its layer. Every unit of a player rule that counted shows the win.
bool reached() {
    bool can = false;
    for (const FeaturePair& f : playerrules()) {
        if (f.name == "empty" || f.name == "level") continue;
        const auto units = unitsof(f);
        if (std::none_of(units.begin(), units.end(), onlayer)) continue;
        can = true;
        for (ObjectId o : units) {
            const ObjectRecord* u = getobject(o);
            const EffectDamping d = checkeffecthistory("win");
            burst("win", cellx(*u), celly(*u), 10 * d.mult, 2, 4);
        }
    }
    if (levelplayer()) can = true;
    for (const char* p : {"you", "you2", "3d"})
        if (emptyrule(p) && emptyonlayer()) can = true;
    return can;
}

// Directions run 0 right, 1 up, 2 left, 3 down. Any other value takes entry 4 of ndirs, so a bad
// direction cannot read outside the table.
Vec2 stepof(int dir) {
    return ndirs[static_cast<size_t>(dir >= 0 && dir < 4 ? dir : 4)];
}

// Without any REVERSE rule the direction comes back unchanged and reversecheck is not called.
int reversed(int dir) {
    if (rulesfor("reverse").empty()) return dir;
    return reversecheck(1, dir).dir;
}

// Scrolls the level's drawing by (dx, dy) cells, with the line that takes it back.
void scrolllevel(double dx, double dy, int dirfield) {
    const double ts = g_load.tilesize;
    // The undo line must be made before the scroll, while the old offsets can still be read. With
    // tiles of 24 pixels, a fall of 20 cells down records Yoffset and Yoffset + 480.
    addundo(UndoLevelUpdate{g_load.Xoffset, g_load.Yoffset, g_load.Xoffset + dx * ts,
                            g_load.Yoffset + dy * ts, g_movement.mapdir, dirfield});
    host_scrollroom(dx * ts, dy * ts);
    g_undo.updateundo = true;
}

Flow tele(LevelPass& lp) {
    if (lp.teles >= MAX_TELES || lp.still) return Flow::Go;
    ++lp.teles;
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* u : units) {
        // Both numbers are drawn before the layer test, so each unit uses up two draws whether it
        // moves or not, and the number of draws does not depend on layers.
        const int x = fixedrandom(1, g_load.roomsizex - 2);
        const int y = fixedrandom(1, g_load.roomsizey - 2);
        if (!onlayer(u->fixed)) continue;
        // The old cell is kept because update moves the unit, and both ends of the jump get a
        // burst.
        const int ox = cellx(*u), oy = celly(*u);
        const EffectDamping d = checkeffecthistory("tele");
        g_undo.updateundo = true;
        update(u->fixed, x, y);
        burst("glow", ox, oy, 5 * d.mult, 1, 4);
        burst("glow", x, y, 5 * d.mult, 1, 4);
        setsoundname("turn", 6, d.suffix);
    }
    return Flow::Go;
}

// Moves one cell along the facing, reversed if need be. The facing in g_movement stays as it is;
// only the undo line carries the direction used.
Flow move(const LevelPass& lp) {
    const int dir = reversed(g_movement.mapdir);
    if (lp.still || lp.asleep) return Flow::Go;
    const Vec2 s = stepof(dir);
    scrolllevel(s.x, s.y, dir);
    return Flow::Go;
}

// The draw and the new facing come before the still and sleep test, so a level that cannot move
// still turns. The step follows the drawn direction without a REVERSE check.
Flow chill(const LevelPass& lp) {
    const int d = fixedrandom(0, 3);
    addundo(UndoMapDir{g_movement.mapdir, d});
    g_movement.mapdir = d;
    if (lp.still || lp.asleep) return Flow::Go;
    const Vec2 s = stepof(d);
    scrolllevel(s.x, s.y, d);
    return Flow::Go;
}

// The push has a direction of its own, so the undo line carries the level's present facing and not
// the direction of the push.
Flow nudge(const LevelPass& lp, int dir) {
    dir = reversed(dir);
    if (lp.still || lp.asleep) return Flow::Go;
    const Vec2 s = stepof(dir);
    scrolllevel(s.x, s.y, g_movement.mapdir);
    return Flow::Go;
}

Flow fall(const LevelPass& lp, int dx, int dy, int distance) {
    // A fall is turned round when REVERSE would change the level's facing: (0, 1) becomes (0, -1),
    // and the level falls upwards. Sleep does not stop a fall, only stillness does.
    if (!rulesfor("reverse").empty() &&
        reversecheck(1, g_movement.mapdir).dir != g_movement.mapdir) {
        dx = -dx;
        dy = -dy;
    }
    if (lp.still) return Flow::Go;
    scrolllevel(dx * distance, dy * distance, reversed(g_movement.mapdir));
    return Flow::Go;
}

Flow turn(int by) {
    const int old = g_movement.mapdir, oldrot = g_movement.maprotation;
    // Turning by 3 is one step back without a negative remainder. From facing 0 it gives 3 and a
    // rotation of (4 % 4) * 90 = 0; turning by 1 from facing 3 gives 0 and a rotation of 90.
    const int nd = (old + by) % 4;
    const int rot = ((nd + 1) % 4) * 90;
    g_undo.updateundo = true;
    addundo(UndoMapRotation{oldrot, rot, nd});
    addundo(UndoMapDir{old, nd});
    g_movement.mapdir = nd;
    g_movement.maprotation = rot;
    host_levelrotation(rot);
    return Flow::Go;
}

// Conditions are tested when the rule's turn comes, so what earlier rules did this pass can decide
// whether it holds. A property without a step here leaves the pass untouched.
Flow ispart(LevelPass& lp, const Rule& r) {
    if (r.triple[0] != "level" || r.triple[1] != "is" || !testcond(r.conds, 1)) return Flow::Go;
    const std::string& p = r.triple[2];
    if (p == "you" || p == "you2" || p == "3d") return asplayer(lp);
    if (p == "defeat") return defeats(lp);
    if (p == "weak") return weak(lp);
    if (p == "hot") return hot();
    if (p == "melt") return melt(lp);
    if (p == "open") return openshut(lp, "shut");
    if (p == "shut") return openshut(lp, "open");
    if (p == "sink") return sinkboom(lp, false);
    if (p == "boom") return sinkboom(lp, true);
    if (p == "done") return done();
    if (p == "bonus") return bonus(lp);
    if (p == "win") {
        if (!reached()) return Flow::Go;
        host_win();
        return Flow::End;
    }
    if (p == "end") {
        // An END that is reported skips the other LEVEL rules but not the image rule and the unit
        // limit. In the base world reportend is false and the next rule follows.
        if (!reached() || !reportend()) return Flow::Go;
        return Flow::SkipRules;
    }
    if (p == "tele") return tele(lp);
    if (p == "move") return move(lp);
    if (p == "chill") return chill(lp);
    if (p == "nudgeright") return nudge(lp, 0);
    if (p == "nudgeup") return nudge(lp, 1);
    if (p == "nudgeleft") return nudge(lp, 2);
    if (p == "nudgedown") return nudge(lp, 3);
    if (p == "fall") return fall(lp, 0, 1, 20);
    if (p == "fallup") return fall(lp, 0, -1, 20);
    if (p == "fallright") return fall(lp, 1, 0, 35);
    if (p == "fallleft") return fall(lp, -1, 0, 35);
    if (p == "turn") return turn(3);
    if (p == "deturn") return turn(1);
    if (p == "empty") return destroy("empty");
    return Flow::Go;
}

// ---- ALL IS DONE, the image rule, the unit limit --------------------------------------------

// False when the visit of the ALL IS DONE rules is to stop.
bool allisdone_one() {
    const FeatureHolders holders = findallfeature("", "is", "done", true);
    size_t donecount = 0;
    bool nonlevel = false;
    for (ObjectId id : holders.ids) {
        const ObjectRecord* u = getobject(id);
        if (!u) continue;
        ++donecount;
        if (u->className != "level") nonlevel = true;
    }
    // DONE units that are all levels do not count as an ending: at least one holder must be
    // something else.
    if (!nonlevel) return true;
    size_t levels = 0, texts = 0;
    if (g_units.objectlist.count("level"))
        for (const ObjectRecord* u : g_units.units)
            if (u->className == "level") ++levels;
    for (const ObjectRecord* u : g_units.units)
        if (u->strings[UNITTYPE] == "text") ++texts;
    const size_t all = g_units.units.size();
    // The count needed leaves out texts and levels: of 12 units with 4 texts and 1 level, 7 must
    // be DONE. The comparison keeps the unsigned subtraction from wrapping below 0.
    const size_t threshold = all > texts + levels ? all - texts - levels : 0;
    // In the base world, outside the editor, no threshold applies: one DONE holder that is not a
    // level is enough.
    if (baseworld() && !ineditor()) {
        host_playsound("doneall_c");
        host_allisdone();
        return true;
    }
    if (donecount < threshold) return true;
    checkeffecthistory("win");
    // A mod that answers the hook with true takes over the ending, and the host calls below are
    // skipped. In the editor the hook is not called at all.
    if (ineditor() || !do_mod_hook("levelpack_done", {})) {
        host_playsound("doneall_c");
        host_done_single();
        host_win();
        if (!ineditor()) host_credits(2);
    }
    return false;
}

void allisdone() {
    auto it = g_features.featureindex.find("done");
    if (it == g_features.featureindex.end()) return;
    // WINTIMER is above 0 while a win sequence runs.
    if (g_load.generaldata && g_load.generaldata->values[WINTIMER] > 0) return;
    // A copy, because the mod hook or the host may change the index while the rules are being
    // visited.
    const std::vector<RulePtr> rules = it->second;
    for (const RulePtr& r : rules)
        if (r->triple == Triple{"all", "is", "done"} && !allisdone_one()) return;
}

struct ArtWord {
    const char* word;
    int art;
};
// The number picks the picture and also names its text: "fourteen" gives art 11 and the text
// "image_desc_11". Words not listed here show nothing.
constexpr std::array<ArtWord, 16> ARTS{{{"one", 1},
                                        {"two", 2},
                                        {"three", 3},
                                        {"four", 4},
                                        {"five", 5},
                                        {"six", 6},
                                        {"seven", 7},
                                        {"eight", 8},
                                        {"nine", 9},
                                        {"ten", 10},
                                        {"fourteen", 11},
                                        {"sixteen", 12},
                                        {"minusone", 13},
                                        {"minustwo", 14},
                                        {"minusthree", 15},
                                        {"minusten", 16}}};

void imagewin() {
    for (const char* p : {"you", "you2", "3d"})
        for (ObjectId id : findallfeature("", "is", p, true).ids) {
            const ObjectRecord* u = getobject(id);
            // Only the rightmost part of the room counts: with a width of 35, x must be 20 or
            // more. The first player found there wins and ends the search.
            if (!u || cellx(*u) <= g_load.roomsizex - 16) continue;
            const EffectDamping d = checkeffecthistory("win");
            burst("win", cellx(*u), celly(*u), 10 * d.mult, 2, 4);
            host_win();
            return;
        }
}

void imagerule() {
    const ObjectRecord* gd = g_load.generaldata;
    if (!baseworld() || !gd || gd->strings[CURRLEVEL] != "305level") return;
    bool shown = false;
    if (auto it = g_features.featureindex.find("image"); it != g_features.featureindex.end()) {
        const std::vector<RulePtr> rules = it->second;
        for (const RulePtr& r : rules) {
            // Only rules without conditions show a picture. If several hold, each sets its own and
            // the last one remains.
            if (r->triple[0] != "image" || r->triple[1] != "is" || !r->conds.empty()) continue;
            const std::string& w = r->triple[2];
            if (w == "win") {
                imagewin();
                continue;
            }
            for (const ArtWord& a : ARTS)
                if (w == a.word) {
                    host_setart(a.art, langtext("image_desc_" + std::to_string(a.art)));
                    shown = true;
                }
        }
    }
    // Runs whenever no rule names a picture, so breaking the rule takes the picture away. IMAGE IS
    // WIN alone does not count as showing one.
    if (!shown) host_setart(0, "");
}

void unitlimit() {
    // Reaching the limit is already too many: with a limit of 100, the hundredth unit destroys the
    // level.
    if (static_cast<int>(g_units.units.size()) < g_load.unitlimit) return;
    g_rules.HACK_INFINITY = 200;
    destroylevel("toocomplex");
}

} // namespace

namespace {

// The empty cells, then each LEVEL rule of `lp`; false when a step ended the whole pass.
bool levelsteps(LevelPass& lp) {
    lp.still = isstill_or_locked(1, 0, 0, g_movement.mapdir);
    lp.asleep = issleep(1);
    lp.safe = issafe(1);
    // Empty cells go before the LEVEL rules, so an eaten level or a win among them keeps every
    // LEVEL rule from running.
    if (emptystep(lp.safe) == Flow::End) return false;
    for (const RulePtr& r : lp.rules) {
        if (eatpart(lp, *r) == Flow::End) return false;
        const Flow f = ispart(lp, *r);
        if (f == Flow::End) return false;
        if (f == Flow::SkipRules) break;
    }
    return true;
}

// The pass up to ALL IS DONE; false when a step ended the whole pass.
bool levelrules() {
    // A level already marked for destruction runs no rules; only the unit limit is still tested.
    if (g_rules.destroylevel_check) {
        unitlimit();
        return false;
    }
    // The pass walks a copy of the LEVEL rules, since a step may rebuild or clear the index;
    // the copy is made in the kept list's room and the list is emptied again after the pass.
    LevelPass lp;
    lp.rules = std::move(g_levelblock.rules);
    lp.rules.clear();
    if (auto it = g_features.featureindex.find("level"); it != g_features.featureindex.end())
        lp.rules.assign(it->second.begin(), it->second.end());
    const bool go = levelsteps(lp);
    lp.rules.clear();
    g_levelblock.rules = std::move(lp.rules);
    return go;
}

} // namespace

// uncalled: the end of a turn runs its two halves apart; the tests run it whole.
void levelblock() {
    if (!levelrules()) return;
    allisdone();
    imagerule();
    unitlimit();
}

// The ALL IS DONE half. It does not learn whether the rules half ended early, so it depends on
// destroylevel_check alone.
void levelblock_allisdone() {
    // A level that is to be destroyed has no ending to start.
    if (!g_rules.destroylevel_check) allisdone();
}

// The other half, with the same early stop as levelblock: a step that ends the pass leaves out the
// image rule and the unit limit.
void levelblock_withoutdone() {
    if (!levelrules()) return;
    imagerule();
    unitlimit();
}

} // namespace rg
