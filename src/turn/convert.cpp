/*
 * Works out which units and empty cells a turn's rules turn into something else, then carries that
 * out in a second step. conversion() walks the rules once per subject, builds the subject's target
 * list and hands it to convert(), which queues one action per unit or cell, or, in the level pass,
 * collects the level's own targets. doconvert() later applies a queued action: it makes the
 * products, writes undo lines and takes the source away. The CONVERTED flag and the conv mark in
 * emptydata tie the steps together, keeping a unit or cell from being picked again while they are
 * set. The ALL functions make units directly instead of queueing them.
 */
#include "turn/convert.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/status.hpp"

#include <algorithm>
#include <cassert>
#include <set>

namespace rg {

// Shared by deciding and applying: the class table by word id, the marks on converted empty cells,
// the level's collected conversions, the WORD answers and the spare target lists.
ConvertState g_convert;

namespace {

// Compared as strings of their own, length first, not as C strings measured on every call.
const std::string TEXT = "text", LEVEL = "level", REVERT = "revert", CONVERT = "convert";

// Giving rfind position 0 lets it match only at the start, so a long string is not searched
// through.
bool prefixed(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

int cellx(const ObjectRecord& u) {
    return static_cast<int>(u.values[XPOS]);
}
int celly(const ObjectRecord& u) {
    return static_cast<int>(u.values[YPOS]);
}

// The pointer leads into the feature index itself and is no copy, so it must not be kept across
// anything that changes the index. Null means the word has no entry.
const std::vector<RulePtr>* indexed(const std::string& word) {
    auto it = g_features.featureindex.find(word);
    return it == g_features.featureindex.end() ? nullptr : &it->second;
}

// The class an object name makes, "" for none.
const std::string& classof(const std::string& name) {
    static const std::string none, level = "level";
    if (name == level) return level;
    auto it = g_load.unitreference.find(name);
    return it == g_load.unitreference.end() ? none : it->second;
}

// classof of a name, through the turn's table by the name's word id.
const std::string& productclass(WordId id) {
    // An empty entry means not looked up yet, so a word without a class is looked up again on each
    // call. The reference returned points into the table, and a later call with a larger id may
    // resize the table and leave it dangling.
    std::vector<std::string>& byid = g_convert.classbyid;
    if (id >= byid.size()) byid.resize(id + 1);
    if (byid[id].empty()) byid[id] = classof(wordtext(id));
    return byid[id];
}

// A defined object is a target only while it bears the name: a level may have renamed it.
bool bearsname(const std::string& target) {
    const std::string cls = classof(target);
    if (cls.empty()) return false;
    // A name set by a change decides alone, even when the default name would have matched. The
    // default counts only without such a change, and a class missing from the tiles list is
    // accepted.
    if (auto ch = g_changes.changes.find(cls); ch != g_changes.changes.end() && ch->second.name)
        return *ch->second.name == target;
    auto def = g_metadata.tileslist.find(cls);
    return def == g_metadata.tileslist.end() || def->second.name_or_default() == target;
}

std::string effectivetarget(const ConversionEntry& e) {
    // WRITE makes the text unit of its target: "write" with "keke" gives "text_keke". Other
    // operators leave the target as it stands.
    return e.op == "write" ? "text_" + e.target : e.target;
}

bool found(const std::string& target, bool emptycell) {
    if (target == "level") return true;
    // A name without a class entry still passes, which lets words such as "error" and "createall"
    // reach the step that handles them by name. A name that proves to have no class there is
    // reported at that point. Only "revert" on an empty cell is turned down here, as a cell holds
    // no original name.
    if (!g_load.unitreference.count(target)) return !(emptycell && target == "revert");
    return bearsname(target);
}

// ---- Gathering ------------------------------------------------------------------------------

bool passesgate(const std::string& subject, const std::string& verb, const std::string& thing) {
    // One rule passing here opens its whole subject: outputlist then reads every rule of that
    // subject, not just this one.
    return !getmat(thing).empty() || thing == "not " + subject || thing == "all" ||
           g_load.unitreference.count(thing) ||
           (thing == "text" && g_load.unitreference.count("text_text")) || thing == "revert" ||
           (verb == "write" && getmat_text("text_" + subject));
}

std::vector<ConversionEntry> outputlist(const std::string& subject) {
    std::vector<ConversionEntry> out;
    const std::vector<RulePtr>* rules = indexed(subject);
    if (!rules) return out;
    for (const RulePtr& r : *rules) {
        const auto& [target, verb, effect] = r->triple;
        // The index can list a rule under a word that is not its subject, so the subject is
        // checked again.
        if (target != subject) continue;
        // "X is X" gives no target, while "X become X" does and makes a fresh X. Both verbs are
        // stored as "is", so later steps cannot tell them apart.
        if ((verb == "is" || verb == "become") && effect != "word" &&
            (effect != subject || verb == "become")) {
            // "X is not X" becomes the target "error", which convertunit answers with a burst of
            // particles and the loss of the unit. "revert" goes to the front of the list, ahead of
            // targets from earlier rules, because convertunits stops at the first revert it takes.
            if (effect == "not " + subject)
                out.push_back({"error", r->conds, "is"});
            else if (effect == "text")
                out.push_back({"text", r->conds, "is"});
            else if (effect == "revert")
                out.insert(out.begin(), {"revert", r->conds, "is"});
            else if (g_units.objectlist.count(effect) && !prefixed(effect, "group"))
                out.push_back({effect, r->conds, "is"});
        } else if (verb == "write" && !prefixed(effect, "not ")) {
            out.push_back({effect, r->conds, "write"});
        }
    }
    return out;
}

std::vector<ConversionEntry> conversionlist(const std::string& subject) {
    std::vector<ConversionEntry> out;
    for (ConversionEntry& e : outputlist(subject)) {
        // The operator is blanked for rewritten targets, so effectivetarget adds nothing more. For
        // the subject "baba", the effect "text" becomes "text_baba" with no operator, whereas
        // "write keke" keeps its operator and gets its prefix later.
        if (e.op == "is" && e.target == "all")
            out.push_back({"createall", std::move(e.conds), ""});
        else if (e.op == "is" && e.target == "text")
            out.push_back({"text_" + subject, std::move(e.conds), ""});
        else if (e.op == "write" || (!prefixed(e.target, "group") && e.target != "word"))
            out.push_back(std::move(e));
    }
    return out;
}

// ---- Deciding -------------------------------------------------------------------------------

// addaction of a "convert" record for a registered unit, made where the queue keeps it: one is
// queued for every unit converting. A unit flagged DEAD queues nothing, as with addaction.
void queueconversion(const ObjectRecord& unit, std::vector<ActionConversion>&& targets) {
    // The list goes back to the spares, so its storage is reused although nothing is queued.
    if (unit.flags[DEAD]) {
        giveconversionlist(std::move(targets));
        return;
    }
    // The kind is built from its letters in place rather than assigned from a string.
    Action& a = g_update.updatelist.emplace_back(unit.fixed, "convert");
    a.conversions = std::move(targets);
}

// testcond(conds, unit's id, its cell) for a registered unit: an empty list is answered as
// testcond answers it (a unit holds it unless broken), without the call and its default lists.
bool holdsfor(const CondList& conds, const ObjectRecord& unit) {
    const ObjectId id = unit.fixed;
    if (conds.empty() && !g_features.features.empty() && id != SUBJECT_EMPTY &&
        id != SUBJECT_LEVEL && id != 0)
        return unit.unit.broken == 0;
    return testcond(conds, id, cellx(unit), celly(unit));
}

void convertunits(const std::string& stuff, const std::vector<ConversionEntry>& mats) {
    // The conditions of a "select" rule are not tested here: finding one under this name is enough
    // to clear the flag.
    if (g_load.editor2 && g_load.editor2->values[CURSORSEXIST] == 1)
        if (const std::vector<RulePtr>* rules = indexed(stuff))
            for (const RulePtr& r : *rules)
                if (r->triple[1] == "is" && r->triple[2] == "select" && g_load.editor)
                    g_load.editor->values[NAMEFLAG] = 0;
    auto list = g_units.unitlists.find(stuff);
    if (list == g_units.unitlists.end()) return;
    KeptIds kept;
    std::vector<ObjectId>& ids = kept.list();
    ids.assign(list->second.begin(), list->second.end());
    // Whether a target exists is the same for every unit: deciding queues actions only.
    std::vector<UndoName> names;
    // Runs parallel to mats and names: entry p in all three belongs to the same target.
    std::vector<char> exists;
    for (const ConversionEntry& e : mats) {
        names.emplace_back(effectivetarget(e));
        exists.push_back(found(names.back(), false));
    }
    static const UndoName revert(REVERT);
    for (ObjectId id : ids) {
        ObjectRecord* unit = getobject(id);
        // The flag is set when a unit is queued and on each product fillproduct fills, so neither
        // is chosen again while it stands.
        if (!unit || unit->flags[CONVERTED]) continue;
        const int gameid = static_cast<int>(unit->values[ID]);
        std::vector<ActionConversion> targets = takeconversionlist();
        bool reverted = false;
        for (size_t p = 0; p < mats.size(); ++p) {
            if (reverted) break;
            const UndoName target = names[p];
            if (!exists[p] || !holdsfor(mats[p].conds, *unit)) continue;
            // Drawn before the revert test: an untaken revert still uses up an id.
            const int productid = p == 0 ? gameid : newid();
            if (target == revert) {
                // A unit that already bears its original name skips the revert without setting
                // reverted, so the targets after it still apply. A revert that is taken ends the
                // list for this unit.
                if (unit->strings[UNITNAME] == unit->unit.originalname) continue;
                reverted = true;
            }
            targets.push_back({target, productid, gameid});
            // Set while deciding, before anything is made, so a second subject list that holds the
            // same unit cannot queue it again.
            unit->flags[CONVERTED] = true;
        }
        if (targets.empty()) {
            giveconversionlist(std::move(targets));
            continue;
        }
        queueconversion(*unit, std::move(targets));
    }
}

void convertempty(const std::vector<ConversionEntry>& mats) {
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    // Collected once for the whole room, so that each cell costs one lookup rather than a walk
    // over all units.
    std::set<int> occupied;
    for (const ObjectRecord* u : g_units.units)
        occupied.insert(tileid(cellx(*u), celly(*u)));
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int tid = tileid(x, y);
            if (occupied.count(tid)) continue;
            // A cell already converted, or emptied by a unit turning into "empty", is not
            // converted again while its mark stands.
            if (auto d = g_convert.emptydata.find(tid);
                d != g_convert.emptydata.end() && d->second.conv)
                continue;
            // A cell without units still does not count as empty when layer 0 of the map holds
            // something there. Without a map no cell converts.
            if (!g_load.map || !g_load.map->get(0, x, y).empty()) continue;
            std::vector<ActionConversion> targets;
            for (const ConversionEntry& e : mats) {
                const std::string target = effectivetarget(e);
                if (!found(target, true) || target == "empty" || !testcond(e.conds, 2, x, y))
                    continue;
                // For cells the two numbers are the position, not ids as in convertunits.
                // convertcell reads them back as x and y, and the product's id is drawn only then.
                targets.push_back({target, x, y});
            }
            if (targets.empty()) continue;
            Action a;
            a.kind = "emptyconvert";
            a.conversions = std::move(targets);
            addaction(2, std::move(a));
        }
}

// ---- Applying -------------------------------------------------------------------------------

bool wordrelated(const std::string& name, bool levelproduct) {
    // Tells whether a unit of this name coming into play can change what WORD rules yield: either
    // it is the subject of an "is word" rule, or a condition of a rule listed under "word"
    // mentions it.
    static const std::string word = "word";
    const std::vector<RulePtr>* rules = indexed(word);
    if (!rules) return false;
    for (const RulePtr& r : *rules) {
        if (r->triple[1] == "is" && r->triple[2] == "word" && r->triple[0] == name) return true;
        for (const Condition& c : r->conds)
            for (const std::string& p : c.params) {
                if (p == name) return true;
                // A negated parameter covers nearly every name, so it counts whatever it negates:
                // "not keke" makes "baba" related. The one exception is a level product, for which
                // the negation of its own name does not count.
                if (prefixed(p, "not ") && !(levelproduct && p == "not " + name)) return true;
            }
    }
    return false;
}

// wordrelated for a product, by its name's word id, read from the store once per generation.
bool productwordrelated(const ObjectRecord& p, bool levelproduct) {
    ConvertState& c = g_convert;
    // A store just emptied has no number of its own yet.
    if (g_features.generation == 0) return wordrelated(p.strings[UNITNAME], levelproduct);
    // A new generation means the rules have changed, so every stored answer is wiped. The table
    // keeps its size.
    if (c.wordrelatedgeneration != g_features.generation) {
        c.wordrelatedbyid.assign(c.wordrelatedbyid.size(), 0);
        c.wordrelatedgeneration = g_features.generation;
    }
    // A product's name was given through setname as it was made: its id needs no check.
    const WordId id = p.nameid;
    if (id >= c.wordrelatedbyid.size()) c.wordrelatedbyid.resize(id + 1, 0);
    std::uint8_t& known = c.wordrelatedbyid[id];
    const int shift = levelproduct ? 2 : 0;
    // Each name has two bits per kind of product: the lower says the answer is known, the upper
    // holds it. Level products use the pair shifted by 2. A related level product stores 3 << 2 =
    // 12; reading it back, 12 >> 2 & 1 is 1 (known) and 12 >> 2 & 2 is 2 (yes). An unrelated one
    // stores 4 and reads back as known and no.
    if (!(known >> shift & 1))
        known |= (wordrelated(p.strings[UNITNAME], levelproduct) ? 3 : 1) << shift;
    return known >> shift & 2;
}

// Most of these texts are empty on both sides, a new record's and the unit's: nothing to copy.
void copytext(std::string& to, const std::string& from) {
    if (!from.empty() || !to.empty()) to = from;
}

// What a product takes over from the unit it replaces (empty cells pass no source).
void fillproduct(ObjectRecord& p, const ObjectRecord* src, int x, int y, int dir, int gameid) {
    p.values[ONLINE] = 1;
    p.values[XPOS] = x;
    p.values[YPOS] = y;
    p.values[DIR] = dir;
    p.values[ID] = gameid;
    p.values[EFFECT] = 1;
    p.flags[UNIT_MADE_IN_PLAY] = true;
    // Keeps the product from being converted in turn when a later subject's list contains it.
    p.flags[CONVERTED] = true;
    if (!src) return;
    p.values[POSITIONING] = 20;
    p.values[VISUALLEVEL] = src->values[VISUALLEVEL];
    p.values[VISUALSTYLE] = src->values[VISUALSTYLE];
    p.values[COMPLETED] = src->values[COMPLETED];
    for (const int slot : {COLOUR, CLEARCOLOUR, U_LEVELFILE, U_LEVELNAME})
        copytext(p.strings[slot], src->strings[slot]);
    p.flags[MAPLEVEL] = src->flags[MAPLEVEL];
}

// A level entrance made from a unit is at least revealed, open when it leads somewhere.
void setuplevelproduct(ObjectRecord& p, const ObjectRecord& src) {
    // Needs fillproduct to have run first, since it overrides the COMPLETED value and colours
    // copied there. A source at 0 with a level file gives 2, one without gives 1, and a source at
    // 3 stays at 3.
    const double least = src.strings[U_LEVELFILE].empty() ? 1 : 2;
    p.values[COMPLETED] = std::max(src.values[COMPLETED], least);
    p.flags[LEVEL_JUSTCONVERTED] = true;
    // The two colours are replaced together: if either is missing, both take the defaults, even
    // when the other was set.
    if (src.strings[COLOUR].empty() || src.strings[CLEARCOLOUR].empty()) {
        p.strings[COLOUR] = "1,2";
        p.strings[CLEARCOLOUR] = "1,3";
        host_setcolour(p.fixed, 1, 2);
    } else {
        const auto fields = host_parsestring(src.strings[COLOUR]);
        // A colour text with fewer than two fields stays on the record, but the host is not told
        // of it.
        if (fields.size() >= 2)
            host_setcolour(p.fixed, std::atoi(fields[0].c_str()), std::atoi(fields[1].c_str()));
    }
    p.visible = true;
}

// Every unit a conversion makes or takes away is a change of the turn that undo takes back.
// The product reverts to what its source reverts to.
void registerproduct(ObjectRecord& p, const ObjectRecord& src) {
    g_undo.updateundo = true;
    addunit(p, src.unit.originalname);
    // Registration already put a unit inside the ring on its cell.
    if (cellx(p) <= 0 || celly(p) <= 0)
        addunitmap(p.fixed, cellx(p), celly(p), p.strings[UNITNAME]);
    // Without the general data record the position is corrected for rotation 0 and zoom 1.
    const ObjectRecord* gd2 = g_load.generaldata2;
    poscorrect(p, gd2 ? gd2->values[ROOMROTATION] : 0, gd2 ? gd2->values[ZOOM] : 1, 0);
    // Outside VISION every product has its tiling worked out. Under VISION only those with TILING
    // 1 on layers 0 to 10 do.
    const bool vision = g_load.spritedata && g_load.spritedata->values[VISION] != 0;
    if (!vision || (p.values[TILING] == 1 && p.values[ZLAYER] >= 0 && p.values[ZLAYER] <= 10))
        dynamic(p.fixed);
}

// Makes one product of a unit; false when the record must stop (no class for the target).
bool makeproduct(ObjectRecord& src, UndoName made, const std::string& cls, int productid) {
    // The product takes over the source's cell and direction. The source itself is left alone, as
    // further targets may still be made from it; convertunit takes it away after the last.
    const int x = cellx(src), y = celly(src), dir = static_cast<int>(src.values[DIR]);
    const int srcid = static_cast<int>(src.values[ID]);
    ObjectRecord* p = getobject(host_emptycreate(cls, x, y));
    if (!p) return false;
    fillproduct(*p, &src, x, y, dir, productid);
    if (cls == LEVEL) setuplevelproduct(*p, src);
    // Each name is looked up in the undo name pool once: the pool only grows.
    static const UndoName converted("convert");
    // Both undo lines carry the product's id and the source's, so they must be given the same
    // productid that fillproduct wrote into the record.
    addundo(UndoConvert{UndoName::ofword(unitnameid(src)), made, productid, srcid, x, y, dir});
    addundo(UndoCreate{made, productid, srcid, converted, x, y, dir});
    registerproduct(*p, src);
    p->unit.isnew = false;
    // Once a rebuild is asked for, the WORD rules need not be read for another product.
    if (g_rules.updatecode != 1 &&
        (p->strings[UNITTYPE] == TEXT || productwordrelated(*p, p->className == LEVEL)))
        g_rules.updatecode = 1;
    return true;
}

void paradox(const ObjectRecord& src) {
    // The damping scales the number of particles, and the cast drops the fraction: a factor of
    // 0.33 gives 6 rather than 6.6.
    const EffectDamping d = checkeffecthistory("paradox");
    const PaletteColour c = getcolour(src.fixed);
    host_particles("unlock", cellx(src), celly(src), static_cast<int>(20 * d.mult), c.col, c.row, 1,
                   true);
}

// Converting takes the unit away without releasing what it HAS: it did not break.
void takeaway(ObjectRecord& src) {
    // The id and cell are read out first because they are needed after delunit. The undo line
    // likewise has to be built from the record before the unit is deleted.
    const ObjectId id = src.fixed;
    const int x = cellx(src), y = celly(src);
    g_undo.updateundo = true;
    addundo(boxedremoveline(src));
    // Text leaving the level may break up a rule, so the rules have to be read again.
    if (src.strings[UNITTYPE] == TEXT) g_rules.updatecode = 1;
    delunit(id);
    // Runs after delunit, so the cell's tiling is worked out without the unit that left.
    dynamicat(x, y);
    host_specialremove(id, 2);
}

void convertunit(ObjectId subject, const std::vector<ActionConversion>& conversions) {
    // The special targets, told from a product's name by their word ids.
    static const UndoName revert("revert"), error("error"), empty("empty"), createall("createall");
    ObjectRecord* src = getobject(subject);
    if (!src) return;
    const int x = cellx(*src), y = celly(*src), dir = static_cast<int>(src->values[DIR]);
    const int srcid = static_cast<int>(src->values[ID]);
    bool removeit = false;
    // Products appear in list order, and the source goes only after the loop. A break keeps what
    // was already made: with A, then a word without a class, then B, A is made, B is not, and the
    // source still goes. If the classless word comes first, nothing is made and the source stays.
    for (const ActionConversion& c : conversions) {
        UndoName target = c.target;
        const std::string* clsp = nullptr;
        if (target == revert) {
            const std::string& original = src->unit.originalname;
            if (original.empty()) continue;
            // From here on the original name is handled like any other target. A unit made from an
            // empty cell has "empty" as its original, so reverting it falls into the empty branch
            // below and just clears it away.
            target = UndoName::ofword(nameid(original));
            clsp = &productclass(target.word());
            // Classes are compared, not names, so a unit whose original name leads to the class it
            // already has stays as it is.
            if (*clsp == src->className) {
                host_alert("Trying to revert object to the same thing: " + original);
                break;
            }
        }
        if (target == error) {
            paradox(*src);
            removeit = true;
        } else if (target == empty) {
            // Nothing is created, so a convert line is written without a create line. The mark
            // keeps the cell just vacated from being converted by the rules for empty.
            addundo(UndoConvert{src->strings[UNITNAME], empty, c.a, srcid, x, y, dir});
            g_convert.emptydata[tileid(x, y)].conv = true;
            removeit = true;
        } else if (target == createall) {
            // The answer is true only for a source named "text" or "level". Any other unit stays
            // on the cell beside the kinds ALL made.
            if (createall_single(src->fixed)) removeit = true;
        } else {
            if (!clsp || clsp->empty()) clsp = &productclass(target.word());
            const std::string& cls = *clsp;
            if (cls.empty()) {
                host_alert("no className found for " + target.str() + "!");
                break;
            }
            if (!makeproduct(*src, target, cls, c.a)) break;
            removeit = true;
        }
    }
    // A unit destroyed between queueing and applying still yields its products, but it has already
    // left play and must not be removed a second time.
    if (removeit && !src->flags[DEAD]) takeaway(*src);
}

void convertcell(const std::vector<ActionConversion>& conversions) {
    for (const ActionConversion& c : conversions) {
        const int x = c.a, y = c.b;
        if (c.target == "createall") {
            createall_single(2, nullptr, x, y);
            continue;
        }
        // A paradox destroys the unit it befalls, and an empty cell has none to destroy.
        if (c.target == "error") continue;
        const std::string cls = classof(c.target);
        if (cls.empty()) {
            // A word that is no object (a custom word, a misspelt override) makes nothing.
            host_alert("no className found for " + c.target.str() + "!");
            continue;
        }
        ObjectRecord* p = getobject(host_emptycreate(cls, x, y));
        if (!p) continue;
        const int gameid = newid();
        int dir = emptydir(x, y);
        // An answer of 4 is replaced by a drawn direction from 0 to 3, so the product does face
        // somewhere.
        if (dir == 4) dir = fixedrandom(0, 3);
        fillproduct(*p, nullptr, x, y, dir, gameid);
        static const UndoName empty("empty"), emptyconverted("emptyconvert");
        const UndoName made(c.target);
        // There is no source unit to name: the convert line gives the new id on both sides, and
        // the create line gives -1 as its source.
        addundo(UndoConvert{empty, made, gameid, gameid, x, y, dir});
        addundo(UndoCreate{made, gameid, -1, emptyconverted, x, y, dir});
        g_undo.updateundo = true;
        addunit(p->fixed);
        addunitmap(p->fixed, x, y, p->strings[UNITNAME]);
        dynamic(p->fixed);
        // Makes a later REVERT turn the unit back into an empty cell.
        p->unit.originalname = "empty";
        // The mark is checked only while deciding, so the remaining targets of this same action
        // are still made on the cell.
        g_convert.emptydata[tileid(x, y)].conv = true;
        // The rules under "word" are read only when no rebuild is due yet and the product is not
        // text. Unlike wordrelated, this compares just each rule's subject and ignores its
        // conditions.
        bool word = g_rules.updatecode == 1 || p->strings[UNITTYPE] == "text";
        if (const std::vector<RulePtr>* rules = word ? nullptr : indexed("word"))
            for (const RulePtr& r : *rules)
                word = word || r->triple[0] == p->strings[UNITNAME];
        if (word) g_rules.updatecode = 1;
    }
}

// ---- ALL ------------------------------------------------------------------------------------

struct AllSource {
    std::string name;
    // The defaults describe an empty cell, with 2 as both its object id and its game id. Callers
    // working from a unit overwrite them.
    int x = 0, y = 0, dir = 4, gameid = 2;
    std::string originalname;
    ObjectId id = 2;
};

// Whether a unit of the kind other than the source stands on the cell (BROKEN ones do not).
bool kindhere(const std::string& kind, const AllSource& s) {
    static const CondList none;
    const auto here = findtype(kind, none, s.x, s.y, s.id == 2 ? 0 : s.id);
    return std::any_of(here.begin(), here.end(), [&](ObjectId o) { return o != s.id; });
}

// Makes the kind on the source's cell with its two undo lines; the new unit reverts to what
// the source reverts to.
void makekind(const std::string& kind, const AllSource& s, const std::string& originalname,
              const std::optional<LevelIconData>& leveldata) {
    const auto [id, gameid] = create(kind, s.x, s.y, s.dir, {}, {}, 0, false, leveldata);
    ObjectRecord* made = getobject(id);
    // The undo line is written only for a unit that really came into being.
    if (!made) return;
    g_undo.updateundo = true;
    addundo(UndoConvert{s.name, kind, gameid, s.gameid, s.x, s.y, s.dir});
    made->unit.originalname = originalname;
}

// The kinds of the level, in the kind set's own order, that ALL may make.
std::vector<std::string> allkinds(const std::string& except) {
    std::vector<std::string> out;
    // A kind must be present in the level, be no noun that findnoun knows, and have a class to
    // create it from. Leaving out the source's own name keeps ALL from doubling the source.
    for (const auto& [kind, present] : g_units.objectlist)
        if (present && !findnoun(kind) && kind != except && g_load.unitreference.count(kind))
            out.push_back(kind);
    return out;
}

// LEVEL IS ALL gathers the level's own conversions into every kind not blocked.
void levelall(const CondList* conds) {
    // Only prohibitions whose conditions hold for the level now are gathered, with the leading
    // four characters "not " cut off: "not baba" blocks "baba".
    std::set<std::string> blocked;
    if (const std::vector<RulePtr>* rules = indexed("level"))
        for (const RulePtr& r : *rules)
            if (r->triple[0] == "level" && r->triple[1] == "is" && prefixed(r->triple[2], "not ") &&
                testcond(r->conds, 1))
                blocked.insert(r->triple[2].substr(4));
    // "not all" blocks everything at once. A null conds means there is no condition to meet.
    if (blocked.count("all") || (conds && !testcond(*conds, 1))) return;
    // The entries carry no conditions, since those of the ALL rule have just been tested here.
    for (const auto& [kind, present] : g_units.objectlist)
        if (present && !findnoun(kind, NounList::Brief) && kind != "empty" && kind != "level" &&
            !blocked.count(kind))
            g_convert.levelconversions.push_back({kind, {}, ""});
}

} // namespace

// ---- Entry points ---------------------------------------------------------------------------

bool definedtarget(const std::string& target) {
    return bearsname(target);
}

void conversion(bool dolevels) {
    // The entries are emptied but kept, which productclass takes as not looked up yet, so each
    // call of conversion starts with fresh class lookups.
    for (std::string& cls : g_convert.classbyid)
        cls.clear();
    std::set<std::string> handled;
    // A copy of the store's list, kept from turn to turn: the records stay alive while it is
    // walked.
    KeptList<RulePtr> kept;
    std::vector<RulePtr>& rules = kept.list();
    rules.assign(g_features.features.begin(), g_features.features.end());
    for (const RulePtr& r : rules) {
        const auto& [subject, verb, thing] = r->triple;
        if (verb != "is" && verb != "write" && verb != "become") continue;
        if (!passesgate(subject, verb, thing)) continue;
        // A subject is dealt with at its first rule that passes, with all its targets together. Of
        // "baba is keke" and "baba is rock", the first rule brings in both and the second is
        // skipped, so no unit gets two separate lists.
        if (!indexed(subject) || handled.count(subject)) continue;
        handled.insert(subject);
        const std::vector<ConversionEntry> mats = conversionlist(subject);
        if (!mats.empty()) convert(subject, mats, dolevels);
    }
}

void convert(const std::string& stuff, const std::vector<ConversionEntry>& mats, bool dolevels) {
    // The two passes do separate work: this one only collects what the level itself turns into,
    // and leaves units and cells alone. In the other pass "level" is treated like any other unit
    // name.
    if (dolevels) {
        if (stuff == "level")
            g_convert.levelconversions.insert(g_convert.levelconversions.end(), mats.begin(),
                                              mats.end());
        return;
    }
    if (stuff == "empty")
        convertempty(mats);
    else
        convertunits(stuff, mats);
}

std::vector<ActionConversion> takeconversionlist() {
    std::vector<std::vector<ActionConversion>>& spare = g_convert.sparelists;
    if (spare.empty()) return {};
    // The list comes back empty but with its old capacity, which spares an allocation for each
    // converting unit.
    std::vector<ActionConversion> list = std::move(spare.back());
    spare.pop_back();
    return list;
}

void giveconversionlist(std::vector<ActionConversion>&& list) {
    // A level's worth at most, as for the object store's spare records.
    constexpr size_t MOST_SPARE = 16384;
    // A list that never allocated has nothing worth keeping. Beyond the limit the list is left
    // with the caller, whose copy frees it.
    if (g_convert.sparelists.size() >= MOST_SPARE || list.capacity() == 0) return;
    list.clear();
    g_convert.sparelists.push_back(std::move(list));
}

void doconvert(const Action& action) {
    // Actions of other kinds, or without a target list, pass through with no effect.
    if (!action.conversions) return;
    if (action.kind == CONVERT)
        doconvert(action.subject, false, *action.conversions);
    else if (action.kind == "emptyconvert")
        doconvert(action.subject, true, *action.conversions);
}

void doconvert(int subject, bool cells, const std::vector<ActionConversion>& conversions) {
    if (cells) {
        // Cell actions take their positions from the entries themselves, so the subject is not
        // used.
        convertcell(conversions);
    } else if (subject == 2) {
        host_alert("Trying to revert empty");
    } else {
        convertunit(subject, conversions);
    }
}

bool createall_single(ObjectId unitid, const CondList* conds, int x, int y, bool dolevels,
                      const std::optional<LevelIconData>& leveldata) {
    // The position arguments matter only for an empty cell (id 2); a unit supplies its own. The
    // conditions are not tested for the kinds made here, only passed on to levelall.
    AllSource s;
    s.id = unitid;
    if (unitid == 2) {
        s.name = "empty";
        s.x = x;
        s.y = y;
        s.dir = emptydir(x, y);
        s.originalname = "empty";
    } else {
        const ObjectRecord* u = getobject(unitid);
        if (!u) return false;
        s.name = getname(*u);
        s.x = cellx(*u);
        s.y = celly(*u);
        s.dir = static_cast<int>(u->values[DIR]);
        s.gameid = static_cast<int>(u->values[ID]);
        s.originalname = u->unit.originalname;
    }
    // Drawn once, before the loop, so that all the kinds made from one source face the same way.
    if (s.dir == 4) s.dir = fixedrandom(0, 3);
    bool answer = false;
    for (const std::string& kind : allkinds(s.name)) {
        // Tested per kind, so "X is not keke" holds back only keke while the other kinds are still
        // made.
        if (hasfeature(s.name, "is", "not " + kind, unitid, s.x, s.y)) continue;
        if (kindhere(kind, s)) continue;
        makekind(kind, s, s.originalname, leveldata);
        if (s.name == "text" || s.name == "level") answer = true;
    }
    if (dolevels && s.name == "level") levelall(conds);
    return answer;
}

void createall(const std::string& name, const CondList& conds, std::optional<int> x,
               std::optional<int> y, std::optional<ObjectId> id, bool dolevels,
               const std::optional<LevelIconData>& leveldata, std::optional<int>) {
    // The cell form needs position and id together. With only some of the three given, nothing is
    // done; with none, the whole level is searched.
    const bool cell = x && y && id;
    if (!cell && (x || y || id)) return;
    if (dolevels) {
        if (name == "level") levelall(&conds);
        return;
    }
    std::vector<ObjectId> sources;
    std::vector<int> cells;
    if (cell) {
        if (name != "all")
            for (ObjectId o : findtype(name, conds, *x, *y, *id))
                if (o != *id) sources.push_back(o);
    } else if (name == "empty") {
        cells = findempty(conds);
    } else if (!findnoun(name, NounList::Brief)) {
        sources = findall(name, conds);
    }
    std::vector<ObjectId> removed;
    for (ObjectId o : sources) {
        ObjectRecord* u = getobject(o);
        // Sources already converting are left out, so ALL does not add to what their queued action
        // will make.
        if (!u || u->flags[CONVERTED]) continue;
        AllSource s;
        s.id = o;
        s.name = name;
        s.x = cellx(*u);
        s.y = celly(*u);
        s.dir = static_cast<int>(u->values[DIR]);
        s.gameid = static_cast<int>(u->values[ID]);
        if (s.dir == 4) s.dir = fixedrandom(0, 3);
        bool made = false;
        for (const std::string& kind : allkinds(name)) {
            if (hasfeature(name, "is", "not " + kind, o, s.x, s.y) || kindhere(kind, s)) continue;
            // The kind is passed as its own original name, so a unit made here reverts to itself,
            // whereas createall_single hands on the source's original.
            makekind(kind, s, kind, leveldata);
            made = true;
        }
        if (made && (name == "text" || name == "level")) removed.push_back(o);
    }
    // Removal waits until every source has been handled, so the kindhere tests above run while all
    // the sources still stand. A unit already deleted is passed over.
    for (ObjectId o : removed)
        if (!g_units.deleted.count(o)) {
            g_undo.updateundo = true;
            delete_(o);
        }
    const int w = g_load.roomsizex;
    for (int tid : cells) {
        // The width divides the cell number below, so a room without one must stop here.
        if (w <= 0) break;
        if (auto d = g_convert.emptydata.find(tid);
            d != g_convert.emptydata.end() && d->second.conv)
            continue;
        AllSource s;
        s.name = "empty";
        // Takes the cell number apart again: in a room 10 wide, 23 gives x = 3 and y = 2.
        s.x = tid % w;
        s.y = tid / w;
        s.dir = emptydir(s.x, s.y);
        if (s.dir == 4) s.dir = fixedrandom(0, 3);
        // Gathered anew for each cell, because the conditions of a "not" rule may hold on one cell
        // and fail on the next.
        std::set<std::string> blocked;
        if (const std::vector<RulePtr>* rules = indexed("empty"))
            for (const RulePtr& r : *rules)
                if (r->triple[0] == "empty" && r->triple[1] == "is" &&
                    prefixed(r->triple[2], "not ") && testcond(r->conds, 2, s.x, s.y))
                    blocked.insert(r->triple[2].substr(4));
        if (blocked.count("all")) continue;
        for (const std::string& kind : allkinds(""))
            if (!blocked.count(kind)) makekind(kind, s, kind, leveldata);
    }
}

} // namespace rg
