#include "level/units.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/update.hpp"
#include "rules/conditions.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/blocks.hpp"
#include "turn/convert.hpp"
#include "turn/status.hpp"
#include "turn/vision.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace rg {

UnitsState g_units;

namespace {

// A view of constant length, so that a test for the prefix compares inline.
constexpr std::string_view TEXT_PREFIX = "text_";
// The kind words registration asks about for every unit, compared length first.
const std::string TEXT = "text", LEVEL = "level", PATH = "path", SPECIAL = "specialobject";
const std::string CONVERT = "convert", DELETED = "DELETED";
// The feature index's key of the WORD rules, made once instead of at every move.
const std::string WORDKEY = "word";

bool startswith(const std::string& s, std::string_view prefix) {
    return std::string_view(s).starts_with(prefix);
}

bool istext(const ObjectRecord& unit) {
    return unit.strings[UNITTYPE] == TEXT;
}

// std::floor of a place, as an int: truncated, and one less for a negative fraction. Without
// the processor's own rounding instruction std::floor is a long sequence, and every removal
// asks for a unit's cell several times.
int floorint(double v) {
    const int t = static_cast<int>(v);
    return v < t ? t - 1 : t;
}
int cellx(const ObjectRecord& unit) {
    return floorint(unit.values[XPOS]);
}
int celly(const ObjectRecord& unit) {
    return floorint(unit.values[YPOS]);
}
int gameidof(const ObjectRecord& unit) {
    return static_cast<int>(unit.values[ID]);
}

void eraseall(std::vector<ObjectId>& list, ObjectId id) {
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// The registered units carrying a game id, in registration order.
void indexgameid(const ObjectRecord& unit) {
    const int gameid = gameidof(unit);
    auto& index = g_units.bygameid;
    // A conversion's first product takes its source's game id while the source is still
    // registered: for most units made in play the entry is there already.
    auto it = index.find(gameid);
    if (it == index.end() && !g_units.sparegameids.empty()) {
        auto node = std::move(g_units.sparegameids.back());
        g_units.sparegameids.pop_back();
        node.key() = gameid;
        node.mapped().clear();
        it = index.insert(std::move(node)).position;
    } else if (it == index.end()) {
        it = index.try_emplace(gameid).first;
    }
    // Room for two from the start: a conversion's first product takes its source's game id
    // while the source is still registered.
    it->second.reserve(2);
    it->second.push_back(unit.fixed);
}

void unindexgameid(const ObjectRecord& unit) {
    auto it = g_units.bygameid.find(gameidof(unit));
    if (it == g_units.bygameid.end()) return;
    std::vector<ObjectId>& ids = it->second;
    auto at = std::find(ids.begin(), ids.end(), unit.fixed);
    if (at != ids.end()) ids.erase(at);
    if (ids.empty()) g_units.sparegameids.push_back(g_units.bygameid.extract(it));
}

void reindexgameids() {
    g_units.bygameid.clear();
    for (const ObjectRecord* r : g_units.units)
        indexgameid(*r);
}

bool visionon() {
    return g_load.spritedata && g_load.spritedata->values[VISION] == 1;
}

double camtarget() {
    return g_load.spritedata ? g_load.spritedata->values[CAMTARGET] : 0;
}

// "text" asks for every text unit; any other name for the units of exactly that name.
bool matchesname(const ObjectRecord& unit, const std::string& name) {
    if (name == "text") return istext(unit);
    return unit.strings[UNITNAME] == name;
}

// Takes a unit out of a WORD list; true when it stood there.
bool dropword(std::vector<WordUnit>& list, ObjectId id) {
    const auto before = list.size();
    list.erase(
        std::remove_if(list.begin(), list.end(), [id](const WordUnit& w) { return w.id == id; }),
        list.end());
    return list.size() != before;
}

void applycolourtext(ObjectId id, const std::string& text) {
    const std::vector<std::string> parts = host_parsestring(text);
    if (parts.size() < 2) return;
    host_setcolour(id, std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()));
}

void applyleveldata(ObjectRecord& unit, const LevelIconData& d) {
    unit.strings[U_LEVELFILE] = d.levelfile;
    unit.strings[U_LEVELNAME] = d.levelname;
    unit.flags[MAPLEVEL] = d.maplevel;
    unit.values[VISUALLEVEL] = d.visuallevel;
    unit.values[VISUALSTYLE] = d.visualstyle;
    unit.values[COMPLETED] = d.completed;
    unit.strings[COLOUR] = d.colour;
    unit.strings[CLEARCOLOUR] = d.clearcolour;
}

// A level entrance always shows a state and colours: one made without a file is revealed,
// one with a file open.
void setuplevelentrance(ObjectRecord& unit, const LevelIconData& d) {
    const double least = d.levelfile.empty() ? 1 : 2;
    unit.values[COMPLETED] = std::max(d.completed, least);
    if (d.colour.empty() || d.clearcolour.empty()) {
        unit.strings[COLOUR] = "1,2";
        unit.strings[CLEARCOLOUR] = "1,3";
        host_setcolour(unit.fixed, 1, 2);
    } else {
        applycolourtext(unit.fixed, d.colour);
    }
}

// The level build names no class for entrances; they are all "level".
void namelevelentrance(ObjectRecord& unit) {
    if (unit.className != LEVEL || !unit.strings[UNITNAME].empty()) return;
    unit.setname("level");
    unit.strings[NAME] = "level";
    unit.strings[UNITTYPE] = "object";
}

const WordId TEXTID = wordid(TEXT);

// The unit list of a name, made when missing.
OrderedList<ObjectId>& unitlistof(WordId id, const std::string& name) {
    if (OrderedList<ObjectId>* list = findunitlist(id, name)) return *list;
    OrderedList<ObjectId>& list = g_units.unitlists[name];
    g_units.listsbyid[id] = &list;
    return list;
}

// Files the name among the names present in the level.
void listname(const std::string& name) {
    if (!g_metadata.memo) {
        g_units.objectlist[name] = 1;
        return;
    }
    auto& listed = g_metadata.listed;
    size_t& n = g_metadata.nlisted;
    for (size_t i = 0; i < n; ++i)
        if (listed[i]->first == name) {
            listed[i]->second = 1;
            return;
        }
    const auto it = g_units.objectlist.try_emplace(name).first;
    it->second = 1;
    // The oldest goes when all are taken.
    std::rotate(listed.begin(), listed.end() - 1, listed.end());
    listed[0] = it;
    n = std::min(n + 1, listed.size());
}

// `nameid` is the word id of the unit's name; `original` the name it reverts to, or null for
// its own.
void listunit(ObjectRecord& unit, WordId nameid, const std::string* original) {
    const ObjectId id = unit.fixed;
    const std::string& name = unit.strings[UNITNAME];
    const bool text = istext(unit);
    unit.unit.originalname = original ? *original : name;
    OrderedList<ObjectId>& list = text ? unitlistof(TEXTID, TEXT) : unitlistof(nameid, name);
    if (startswith(unit.strings[NAME], TEXT_PREFIX)) unit.flags[META] = true;
    list.push_back(id);
    if (text && name != TEXT) unitlistof(nameid, name).push_back(id);

    const int type = static_cast<int>(unit.values[TYPE]);
    if (!istext(unit) || type == 0) listname(unit.strings[NAME]);
    if (istext(unit)) {
        g_units.codeunits.push_back(id);
        g_rules.updatecode = 1;
        if (type == 0 && startswith(name, TEXT_PREFIX))
            g_units.unitlists[name.substr(TEXT_PREFIX.size())];
        if (type == 5) g_units.letterunits.push_back(id);
    }
}

void setupvision(ObjectRecord& unit, bool undoing) {
    if (!visionon()) return;
    const ObjectId id = unit.fixed;
    const int x = static_cast<int>(unit.values[XPOS]), y = static_cast<int>(unit.values[YPOS]);
    if (!undoing) {
        if (hasfeature(getname(unit), "is", "3d", id, x, y)) {
            g_vision.visiontargets.push_back(id);
        } else if (camtarget() == gameidof(unit)) {
            visionmode(0, 0, false, VisionCamera{x, y, static_cast<int>(unit.values[DIR])});
        }
    }
    if (visionon() && camtarget() != gameidof(unit) && unit.values[ZLAYER] <= 15) {
        if (unit.values[ZLAYER] > 10) setupvision_wall(id);
        host_setupvision_single(id);
    }
}

void logunit(const ObjectRecord& unit, bool undoing, bool levelstart) {
    const ObjectRecord* gd = g_load.generaldata;
    if (!gd || !gd->flags[LOGGING] || gd->flags[RESTARTED]) return;
    const std::string details = unit.strings[UNITNAME] + ":" +
                                std::to_string(static_cast<int>(unit.values[XPOS])) + ":" +
                                std::to_string(static_cast<int>(unit.values[YPOS]));
    if (levelstart)
        dolog("init_object", "event", details);
    else if (!undoing)
        dolog("new_object", "event", details);
}

// Most texts are empty on both sides, a line's (fresh or filled again) and the unit's: those
// are not copied.
void settext(std::string& to, const std::string& from) {
    if (!from.empty() || !to.empty()) to = from;
}

// Fills a line in place, every field of it: each text is copied once, straight into the line.
void fillremoveline(UndoRemove& line, const ObjectRecord& unit) {
    const int gameid = gameidof(unit);
    line.name = unit.strings[UNITNAME];
    line.x = cellx(unit);
    line.y = celly(unit);
    line.dir = static_cast<int>(unit.values[DIR]);
    line.gameid = gameid;
    line.gameid2 = gameid;
    settext(line.levelfile, unit.strings[U_LEVELFILE]);
    settext(line.levelname, unit.strings[U_LEVELNAME]);
    line.visuallevel = unit.values[VISUALLEVEL];
    line.completed = unit.values[COMPLETED];
    line.visualstyle = unit.values[VISUALSTYLE];
    line.maplevel = unit.flags[MAPLEVEL];
    settext(line.colour, unit.strings[COLOUR]);
    settext(line.clearcolour, unit.strings[CLEARCOLOUR]);
    line.followed = unit.unit.followed;
    line.back_init = unit.unit.back_init;
    settext(line.originalname, unit.unit.originalname);
    settext(line.signtext, unit.strings[UNITSIGNTEXT]);
    line.floatlayer = unit.values[FLOAT];
    line.visualdir = unit.values[VISUALDIR];
}

ObjectRecord* registered(ObjectId id) {
    ObjectRecord* r = getobject(id);
    return r && g_units.units.contains(r) ? r : nullptr;
}

} // namespace

UndoRemove removeundoline(const ObjectRecord& unit) {
    UndoRemove line;
    fillremoveline(line, unit);
    return line;
}

UndoBoxed<UndoRemove> boxedremoveline(const ObjectRecord& unit) {
    std::shared_ptr<UndoRemove> line = g_undo.undobuffer.removebox();
    fillremoveline(*line, unit);
    return UndoBoxed<UndoRemove>(std::move(line));
}

std::optional<LevelIconData> leveliconof(const ObjectRecord& unit) {
    LevelIconData d;
    d.levelfile = unit.strings[U_LEVELFILE];
    d.levelname = unit.strings[U_LEVELNAME];
    d.maplevel = unit.flags[MAPLEVEL];
    d.visuallevel = unit.values[VISUALLEVEL];
    d.visualstyle = unit.values[VISUALSTYLE];
    d.completed = unit.values[COMPLETED];
    d.colour = unit.strings[COLOUR];
    d.clearcolour = unit.strings[CLEARCOLOUR];
    const bool none = d.levelfile.empty() && d.levelname.empty() && !d.maplevel &&
                      d.visuallevel == 0 && d.visualstyle == 0 && d.completed == 0 &&
                      d.colour.empty() && d.clearcolour.empty();
    if (none) return std::nullopt;
    return d;
}

// ---- Registration ----------------------------------------------------------------------------

namespace {

// The pool's text of the first word ids, found once each: a word's text neither moves nor
// changes while the pool grows, and the name check of every step need not ask the pool again.
// A table of fixed size, so that a new word costs no allocation in a turn.
std::array<const std::string*, 1024> poolnames{};

const std::string& pooltext(WordId id) {
    if (id >= poolnames.size()) return wordtext(id);
    const std::string*& text = poolnames[id];
    if (!text) text = &wordtext(id);
    return *text;
}

} // namespace

WordId unitnameid(const ObjectRecord& unit) {
    const std::string& name = unit.strings[UNITNAME];
    return pooltext(unit.nameid) == name ? unit.nameid : wordid(name);
}

OrderedList<ObjectId>* findunitlist(WordId id, const std::string& name) {
    std::vector<OrderedList<ObjectId>*>& byid = g_units.listsbyid;
    if (id < byid.size() && byid[id]) return byid[id];
    auto it = g_units.unitlists.find(name);
    if (id >= byid.size()) byid.resize(id + 1);
    return it == g_units.unitlists.end() ? nullptr : (byid[id] = &it->second);
}

void clearunitlists() {
    g_units.unitlists.clear();
    g_units.listsbyid.clear();
}

namespace {

void registerunit(ObjectRecord* unit, bool undoing, bool levelstart, const std::string* original) {
    const ObjectId id = unit->fixed;
    g_units.units.push_back(unit);
    const ObjectDefinition* def = getmetadata(*unit);
    // A class with a definition is no level entrance, path or special object.
    if (!def) namelevelentrance(*unit);
    // Only a class the level changes has anything to copy.
    if (!g_changes.changes.empty()) dochanges(id);
    // A name copied from a definition came with its word id, and the steps since write names
    // only through setname.
    const WordId nameid = def ? unit->nameid : unitnameid(*unit);
    if (unit->values[ID] == -1) unit->values[ID] = newid();
    indexgameid(*unit);

    const int x = static_cast<int>(unit->values[XPOS]), y = static_cast<int>(unit->values[YPOS]);
    if (x > 0 && y > 0) addunitmap(id, x, y, nameid);

    const int tiling = static_cast<int>(unit->values[TILING]);
    if (tiling == 1) g_units.tiledunits.push_back(id);
    if (tiling > 1) g_units.animunits.push_back(id);

    listunit(*unit, nameid, original);

    unit->unit.colour.reset();
    // Nothing since getmetadata changes the class table, so its definition still stands.
    if (unit->strings[UNITNAME] != LEVEL && (def || unit->className != SPECIAL))
        unit->unit.colour = def ? setcolour(*unit, *def) : setcolour(id);
    unit->unit.back_init = 0;
    unit->unit.broken = 0;

    if (def || (unit->className != PATH && unit->className != SPECIAL)) {
        unitstatus(*unit, undoing);
        // Cosmetic: the start frame is not replayed by undo, so it does not use fixedrandom.
        host_animframe(id, plainrandom(0, 2));
    }

    unit->unit.active = false;
    unit->unit.isnew = true;
    unit->unit.colours.clear();
    unit->unit.currcolour = 0;
    unit->unit.followed = -1;
    unit->unit.holder = 0;
    unit->unit.xpos = x;
    unit->unit.ypos = y;

    setupvision(*unit, undoing);
    logunit(*unit, undoing, levelstart);
}

} // namespace

void addunit(ObjectId id, bool undoing, bool levelstart) {
    ObjectRecord* unit = getobject(id);
    if (!unit) {
        host_alert("addunit(): no object found with id " + std::to_string(id));
        return;
    }
    registerunit(unit, undoing, levelstart, nullptr);
}

void addunit(ObjectRecord& unit, const std::string& originalname) {
    registerunit(&unit, false, false, &originalname);
}

namespace {

// Takes the unit out of its cell of the unit map and the cell's name counts; `name` is the
// word id of its name.
void leavecell(const ObjectRecord& unit, WordId name) {
    // The tile id, as tileid() makes it, worked out here: every removal asks.
    const int tid = cellx(unit) + celly(unit) * g_load.roomsizex;
    if (auto cell = g_unitmap.unitmap.find(tid); cell != g_unitmap.unitmap.end()) {
        if (cell->second.erase(unit.fixed)) {
            if (cell->second.empty()) g_unitmap.unitmap.erase(cell);
            uncountname(tid, name);
        }
    }
}

// Most levels have no WORD units and no 3D view: then a removal has nothing to look through,
// which is told here without a call.
bool anywordlists() {
    return !g_rules.wordunits.empty() || !g_rules.wordrelatedunits.empty() ||
           !g_vision.visiontargets.empty();
}

// Takes the unit out of the WORD lists, noting it in the open undo record, and out of the
// 3D view's targets.
void dropfromwordlists(const ObjectRecord& unit, bool text) {
    const ObjectId id = unit.fixed;
    UndoRecord* open = g_undo.undobuffer.empty() ? nullptr : &g_undo.undobuffer.front();
    if (!text && dropword(g_rules.wordunits, id)) {
        if (open) open->wordunits.push_back(gameidof(unit));
        g_rules.updatecode = 1;
    }
    if (dropword(g_rules.wordrelatedunits, id)) {
        if (open) open->wordrelatedunits.push_back(gameidof(unit));
        g_rules.updatecode = 1;
    }
    eraseall(g_vision.visiontargets, id);
}

} // namespace

// Takes the unit out of everything.
void delunit(ObjectId id) {
    if (ObjectRecord* unit = getobject(id)) {
        const std::string& name = unit->strings[UNITNAME];
        const bool text = istext(*unit);
        if (text) g_rules.updatecode = 1;

        const WordId nameid = unitnameid(*unit);
        if (auto* l = text ? findunitlist(TEXTID, TEXT) : findunitlist(nameid, name)) l->erase(id);
        if (text && name != TEXT)
            if (auto* l = findunitlist(nameid, name)) l->erase(id);

        leavecell(*unit, nameid);

        if (text) {
            g_units.codeunits.eraseall(id);
            if (unit->values[TYPE] == 5) g_units.letterunits.eraseall(id);
        }
        const int tiling = static_cast<int>(unit->values[TILING]);
        if (tiling > 1) g_units.animunits.eraseall(id);
        if (tiling == 1) g_units.tiledunits.eraseall(id);
        // Taken out of the registry here, in one look-up.
        if (g_units.units.erase(unit)) unindexgameid(*unit);

        if (anywordlists()) dropfromwordlists(*unit, text);
    } else {
        host_alert("delunit(): no object found with id " + std::to_string(id));
        // The host object went first: only its id is left to look for.
        for (ObjectRecord* r : g_units.units)
            if (r->fixed == id) {
                g_units.units.erase(r);
                break;
            }
    }
    // Marking an action reads and queues nothing, so one list serves every removal.
    static std::vector<Action*> queued;
    queuedactions(queued, id);
    for (Action* a : queued)
        if (a->kind != CONVERT) a->kind = DELETED;
}

int newid() {
    ObjectRecord* gd = g_load.generaldata;
    if (!gd) return 0;
    const int id = static_cast<int>(gd->values[CURRID]);
    gd->values[CURRID] = id + 1;
    return id;
}

ObjectId getunitid(int gameid) {
    if (auto it = g_units.bygameid.find(gameid); it != g_units.bygameid.end())
        for (ObjectId id : it->second)
            if (const ObjectRecord* r = registered(id); r && gameidof(*r) == gameid) return id;
    // Not indexed under it: either no unit carries it, or a unit was given it after it was
    // registered, and then the index is rebuilt once for all such units.
    for (const ObjectRecord* r : g_units.units)
        if (gameidof(*r) == gameid) {
            reindexgameids();
            return r->fixed;
        }
    host_alert("No valid unitid found for this ID: " + std::to_string(gameid));
    return 0;
}

// ---- Creation and removal --------------------------------------------------------------------

std::pair<ObjectId, int> create(const std::string& name, int x, int y, int dir,
                                std::optional<int> oldx, std::optional<int> oldy, int float_,
                                bool skipundo, const std::optional<LevelIconData>& leveldata) {
    std::string cls = "error";
    if (auto it = g_load.unitreference.find(name); it != g_load.unitreference.end())
        cls = it->second;
    else
        host_alert("Couldn't find object for " + name + "!");

    // Made on the old cell, so the host slides it to the new one.
    const ObjectId id = host_emptycreate(cls, oldx.value_or(x), oldy.value_or(y));
    ObjectRecord* unit = getobject(id);
    if (!unit) return {0, 0};
    const int gameid = newid();
    unit->values[ONLINE] = 1;
    unit->values[XPOS] = x;
    unit->values[YPOS] = y;
    unit->values[DIR] = dir;
    unit->values[ID] = gameid;
    unit->values[FLOAT] = float_;
    unit->flags[CONVERTED] = true;

    if (leveldata) applyleveldata(*unit, *leveldata);
    if (cls == "level")
        setuplevelentrance(*unit, leveldata.value_or(LevelIconData{}));
    else if (leveldata && !leveldata->colour.empty())
        applycolourtext(id, leveldata->colour);
    unit->flags[UNIT_MADE_IN_PLAY] = true;

    if (!skipundo) addundo(UndoCreate{name, gameid, -1, "create", x, y, dir});

    addunit(id);
    addunitmap(id, x, y, unit->strings[UNITNAME]);
    dynamic(id);

    if (hasfeature(getname(*unit), "is", "word", id, x, y)) g_rules.updatecode = 1;
    return {id, gameid};
}

ObjectId copy(ObjectId id, int x, int y) {
    const ObjectRecord* unit = registered(id);
    if (!unit) return 0;
    return create(unit->strings[UNITNAME], x, y, static_cast<int>(unit->values[DIR]), cellx(*unit),
                  celly(*unit), static_cast<int>(unit->values[FLOAT]), false, leveliconof(*unit))
        .first;
}

void delete_(ObjectId id, int x, int y, bool total, bool noinside) {
    const bool empty = id == 2;
    const int key = empty ? 200 + tileid(x, y) : id;
    if (g_units.deleted.count(key)) {
        host_alert("already deleted");
        return;
    }
    ObjectRecord* unit = empty ? nullptr : getobject(id);
    if (!empty && !unit) {
        // Nothing left to remove: only the lists are cleaned of the id.
        delunit(id);
        g_units.deleted.insert(key);
        return;
    }

    const int cx = empty ? x : cellx(*unit);
    const int cy = empty ? y : celly(*unit);
    const bool inside_ring = inbounds(cx, cy, 1);
    if (!total && !noinside && inside_ring) {
        if (empty)
            inside("empty", cx, cy, emptydir(cx, cy), 2, std::nullopt);
        else
            inside(getname(*unit), cx, cy, static_cast<int>(unit->values[DIR]), id,
                   leveliconof(*unit));
    }

    if (!empty) {
        if (visionon() && camtarget() == gameidof(*unit)) changevisiontarget(id);
        addundo(boxedremoveline(*unit));
        delunit(id);
        host_remove(id);
        if (inside_ring) dynamicat(cx, cy);
    }
    g_units.deleted.insert(key);
}

namespace {

// How many cells around a unit re-tiling looks at, as dynamicat walks them.
int tilingreach() {
    auto special = g_tiling.specialtiling.find("exists");
    return special != g_tiling.specialtiling.end() && special->second ? 8 : 4;
}

// The `count` cells around (x, y) that re-tiling looks at.
template <typename Fn> bool anyaround(int x, int y, int count, Fn fn) {
    for (int i = 0; i < count; ++i) {
        const int nx = x + dirs_diagonals_[static_cast<size_t>(i)].x;
        const int ny = y + dirs_diagonals_[static_cast<size_t>(i)].y;
        if (inbounds(nx, ny) && fn(tileid(nx, ny))) return true;
    }
    return false;
}

// What delunit does to one unit of a wipe that empties the registry and the unit lists at
// once afterwards: the unit map, the game id index and the WORD lists. Every unit of such a
// wipe is registered and has its host object, and its queued actions were marked already.
void wipeunit(const ObjectRecord& unit) {
    const bool text = istext(unit);
    if (text) g_rules.updatecode = 1;
    leavecell(unit, unitnameid(unit));
    unindexgameid(unit);
    if (anywordlists()) dropfromwordlists(unit, text);
}

// The queued actions of every registered unit are marked as delunit marks them, in one walk
// of the queue instead of a look-up per unit. Nothing a wipe does reads or queues an action
// while its units go, so marking them all first leaves the queue as one by one would.
void markwipedactions() {
    for (Action& a : g_update.updatelist) {
        const ObjectRecord* r = registered(a.subject);
        if (r && r->fixed == a.subject && a.kind != "convert") a.kind = "DELETED";
    }
}

} // namespace

void deleteevery(const std::function<void(const ObjectRecord&)>& before) {
    std::vector<ObjectId> ids;
    std::vector<ObjectRecord*> records;
    ids.reserve(g_units.units.size());
    records.reserve(g_units.units.size());
    // With every unit going, the registry and the unit lists are emptied once at the end, not
    // unit by unit; the 3D view's target moves on through the registry, so it keeps the
    // one-by-one way, as does a unit whose host object went first.
    bool atonce = !visionon();
    for (ObjectRecord* unit : g_units.units) {
        ids.push_back(unit->fixed);
        records.push_back(unit);
        if (getobject(unit->fixed) != unit || g_units.deleted.count(unit->fixed)) atonce = false;
    }
    // Each removal re-tiles the tiled units around it. A tiled unit's frame only matters
    // when its own undo line is written, and by then the last removal next to it has been
    // made, so it is re-tiled once there instead of after every removal around it.
    std::vector<char> emptied(
        static_cast<size_t>(std::max(0, g_load.roomsizex * g_load.roomsizey)));
    // A wipe removes units only, so what tiles specially stays as it is all through.
    const int reach = tilingreach();
    auto wasemptied = [&emptied](int tid) {
        return tid >= 0 && static_cast<size_t>(tid) < emptied.size() &&
               emptied[static_cast<size_t>(tid)];
    };
    if (atonce) markwipedactions();
    for (size_t i = 0; i < ids.size(); ++i) {
        const ObjectId id = ids[i];
        // At once, each host object stays until its own unit goes: the registry's record is it.
        ObjectRecord* unit = atonce ? records[i] : getobject(id);
        if (unit) before(*unit);
        if (g_units.deleted.count(id)) {
            host_alert("already deleted");
            continue;
        }
        if (!unit) {
            delunit(id);
            g_units.deleted.insert(id);
            continue;
        }
        const int cx = cellx(*unit), cy = celly(*unit);
        if (unit->values[TILING] == 1 && anyaround(cx, cy, reach, wasemptied)) {
            auto cell = g_unitmap.unitmap.find(tileid(cx, cy));
            if (cell != g_unitmap.unitmap.end() && cell->second.contains(id)) {
                auto [frame, second] =
                    dynamictile(id, static_cast<int>(unit->values[XPOS]),
                                static_cast<int>(unit->values[YPOS]), unit->strings[UNITNAME]);
                unit->direction = frame;
                unit->values[VISUALDIR] = frame;
                unit->flags[SPECIALTILING] = second;
            }
        }
        if (visionon() && camtarget() == gameidof(*unit)) changevisiontarget(id);
        addundo(boxedremoveline(*unit));
        if (atonce)
            wipeunit(*unit);
        else
            delunit(id);
        host_remove(id);
        if (inbounds(cx, cy, 1)) emptied[static_cast<size_t>(tileid(cx, cy))] = 1;
        g_units.deleted.insert(id);
    }
    if (!atonce) return;
    g_units.units.clear();
    for (auto& [name, list] : g_units.unitlists)
        list.clear();
    g_units.codeunits.clear();
    g_units.letterunits.clear();
    g_units.animunits.clear();
    g_units.tiledunits.clear();
}

void handleinside(ObjectId id, int x, int y) {
    if (id == 2) {
        if (inbounds(x, y, 1)) inside("empty", x, y, emptydir(x, y), 2, std::nullopt);
        return;
    }
    const ObjectRecord* unit = getobject(id);
    if (!unit) return;
    const int cx = cellx(*unit), cy = celly(*unit);
    if (inbounds(cx, cy, 1))
        inside(getname(*unit), cx, cy, static_cast<int>(unit->values[DIR]), id, leveliconof(*unit));
}

void inside(const std::string& holder, int x, int y, int dir, ObjectId id,
            const std::optional<LevelIconData>& leveldata) {
    // Drawn once, before anything is known to spawn, so the chain advances the same way
    // whatever the rules are.
    if (dir == 4) dir = fixedrandom(0, 3);

    std::vector<RulePtr> rules;
    if (auto it = g_features.featureindex.find(holder); it != g_features.featureindex.end())
        for (const RulePtr& r : it->second) {
            const auto& [target, verb, object] = r->triple;
            if (target != holder || verb != "has") continue;
            const bool known =
                findnoun(object, NounList::Short) || g_load.unitreference.count(object);
            // A rule filed twice under one word still spawns once.
            if (known && std::find(rules.begin(), rules.end(), r) == rules.end())
                rules.push_back(r);
        }

    for (const RulePtr& r : rules) {
        if (!testcond(r->conds, id, x, y)) continue;
        const std::string& object = r->triple[2];
        if (object == "text") {
            create(std::string(TEXT_PREFIX) + holder, x, y, dir, {}, {}, 0, false, leveldata);
        } else if (object == "empty" || startswith(object, "group")) {
            continue;
        } else if (object == "all") {
            if (g_units.objectlist.count("all"))
                createall("all", r->conds, x, y, id, false, leveldata, dir);
        } else if (g_units.objectlist.count(object)) {
            create(object, x, y, dir, {}, {}, 0, false, leveldata);
        }
    }
}

// ---- Moving and turning ----------------------------------------------------------------------

void update(ObjectId id, int x, int y, std::optional<int> dir) {
    ObjectRecord* unit = id ? getobject(id) : nullptr;
    if (!unit) {
        host_alert("Tried to update a nil unit");
        return;
    }
    const int ox = static_cast<int>(unit->values[XPOS]), oy = static_cast<int>(unit->values[YPOS]);
    const int odir = static_cast<int>(unit->values[DIR]);
    const int ndir = dir.value_or(odir);
    if (x == ox && y == oy && ndir == odir) return;
    const WordId name = unitnameid(*unit);

    g_undo.updateundo = true;
    addundo(UndoUpdate{UndoName::ofword(name), ox, oy, odir, x, y, ndir, gameidof(*unit)});

    const int dx = x - ox, dy = y - oy;
    if (std::abs(dx) + std::abs(dy) == 1 && unit->values[MOVED] == 0) {
        // A quarter-cell head start; the host animates the rest of the slide.
        const double tilemult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
        const double zoom = g_load.generaldata2 ? g_load.generaldata2->values[ZOOM] : 1;
        const double step = g_load.tilesize * tilemult * zoom * 0.25;
        unit->x += dx * step;
        unit->y += dy * step;
    }
    unit->values[XPOS] = x;
    unit->values[YPOS] = y;
    unit->values[DIR] = ndir;
    unit->values[MOVED] = 1;
    unit->values[POSITIONING] = 0;
    updateunitmap(id, ox, oy, x, y, name);

    if (unit->values[TILING] == 1) {
        dynamic(id);
        dynamicat(ox, oy);
    }
    // What follows only asks for a rebuild: once one is asked for, nothing is left to look at.
    if (g_rules.updatecode == 1) return;
    if (istext(*unit)) g_rules.updatecode = 1;
    const bool anyword = !g_rules.wordunits.empty() || !g_rules.wordrelatedunits.empty();
    if (anyword && g_features.featureindex.count(WORDKEY)) {
        // A unit that acts as text, or is named by a WORD rule's conditions, may change the
        // rules by moving.
        auto listed = [id](const std::vector<WordUnit>& l) {
            return std::any_of(l.begin(), l.end(), [id](const WordUnit& w) { return w.id == id; });
        };
        if (listed(g_rules.wordunits) || listed(g_rules.wordrelatedunits)) g_rules.updatecode = 1;
    }
}

void updatedir(ObjectId id, int dir, bool noundo) {
    ObjectRecord* unit = id ? getobject(id) : nullptr;
    if (!unit) {
        host_alert("Tried to updatedir a nil unit");
        return;
    }
    const int odir = static_cast<int>(unit->values[DIR]);
    if (dir == odir) return;
    if (!noundo) {
        g_undo.updateundo = true;
        const int x = static_cast<int>(unit->values[XPOS]),
                  y = static_cast<int>(unit->values[YPOS]);
        addundo(UndoUpdate{unit->strings[UNITNAME], x, y, odir, x, y, dir, gameidof(*unit)});
    }
    unit->values[DIR] = dir;
    if (istext(*unit)) g_rules.updatecode = 1;
}

// ---- Finders ---------------------------------------------------------------------------------

std::vector<ObjectId> findall(const std::string& name, const CondList& conds, bool ignorebroken,
                              bool just_testing) {
    std::vector<ObjectId> out;
    findall(out, name, conds, ignorebroken, just_testing);
    return out;
}

void findall(std::vector<ObjectId>& out, const std::string& name, const CondList& conds,
             bool ignorebroken, bool just_testing) {
    const OrderedList<ObjectId>* from = nullptr;
    const bool text = name == "text";
    if (text) {
        from = &g_units.codeunits;
    } else if (auto it = g_units.unitlists.find(name); it != g_units.unitlists.end()) {
        from = &it->second;
    }
    if (!from) return;
    // matchesname, with the name's kind read once for the whole list.
    auto matches = [&](const ObjectRecord& unit) {
        return text ? istext(unit) : unit.strings[UNITNAME] == name;
    };
    auto each = [&](ObjectId id) {
        ObjectRecord* unit = getobject(id);
        if (!unit || !matches(*unit)) return false;
        const int broken = unit->unit.broken;
        if (ignorebroken) unit->unit.broken = 0;
        const bool holds = testcond(conds, id);
        unit->unit.broken = broken;
        if (!holds) return false;
        out.push_back(id);
        return just_testing;
    };
    // Conditions may change the lists while they are evaluated, so the list is copied for
    // them; without any, it is walked as it stands, and a unit holds unless it is broken
    // (testcond's answer for an empty list, which holds for nothing while no rule exists).
    if (conds.empty()) {
        if (g_features.features.empty()) return;
        for (ObjectId id : *from) {
            const ObjectRecord* unit = getobject(id);
            if (!unit || !matches(*unit) || (!ignorebroken && unit->unit.broken != 0)) continue;
            out.push_back(id);
            if (just_testing) return;
        }
        return;
    }
    const std::vector<ObjectId> list = *from;
    for (ObjectId id : list)
        if (each(id)) return;
}

std::vector<ObjectId> findtype(const std::string& name, const CondList& conds, int x, int y,
                               ObjectId unitid, bool just_testing) {
    std::vector<ObjectId> out;
    auto cell = g_unitmap.unitmap.find(tileid(x, y));
    if (cell == g_unitmap.unitmap.end()) return out;
    const std::vector<ObjectId> list = cell->second;
    for (ObjectId id : list) {
        if (id == unitid) continue;
        const ObjectRecord* unit = getobject(id);
        if (!unit || !matchesname(*unit, name) || !testcond(conds, id, x, y)) continue;
        out.push_back(id);
        if (just_testing) break;
    }
    return out;
}

std::vector<ObjectId> findallhere(int x, int y, ObjectId exclude, bool fpaths) {
    std::vector<ObjectId> out;
    if (auto cell = g_unitmap.unitmap.find(tileid(x, y)); cell != g_unitmap.unitmap.end())
        for (ObjectId id : cell->second)
            if (id != exclude) out.push_back(id);
    if (fpaths)
        for (ObjectId id : host_findpaths(x, y))
            out.push_back(id);
    return out;
}

// uncalled: a host query for the text units of a cell.
std::vector<ObjectId> findtext(int x, int y) {
    std::vector<ObjectId> out;
    if (auto cell = g_unitmap.unitmap.find(tileid(x, y)); cell != g_unitmap.unitmap.end())
        for (ObjectId id : cell->second)
            if (const ObjectRecord* unit = getobject(id); unit && istext(*unit)) out.push_back(id);
    return out;
}

SmallList<int, 8> findobstacle(int x, int y, bool* removed,
                               SmallList<const ObjectRecord*, 8>* records) {
    // inbounds(x, y) and tileid(x, y), read here: every step of the movement asks.
    const int w = g_load.roomsizex;
    SmallList<int, 8> out;
    auto found = [&](int id, const ObjectRecord* unit) {
        out.push_back(id);
        if (records) records->push_back(unit);
    };
    if (records) records->clear();
    if (x < 0 || y < 0 || x >= w || y >= g_load.roomsizey) {
        found(-1, nullptr);
        return out;
    }
    if (g_load.map && !g_load.map->get(0, x, y).empty()) found(-1, nullptr);
    if (auto cell = g_unitmap.unitmap.find(x + y * w); cell != g_unitmap.unitmap.end())
        for (ObjectId id : cell->second) {
            const ObjectRecord* unit = getobject(id);
            if (!unit) continue;
            if (unit->flags[DEAD]) {
                if (removed) *removed = true;
                host_alert("Unitmap: found removed unit " + unit->strings[UNITNAME]);
                continue;
            }
            found(id, unit);
        }
    return out;
}

std::vector<int> findempty(const CondList& conds, bool checkonly) {
    std::set<int> occupied;
    for (const ObjectRecord* unit : g_units.units)
        occupied.insert(tileid(cellx(*unit), celly(*unit)));
    std::vector<int> out;
    for (int x = 0; x < g_load.roomsizex; ++x)
        for (int y = 0; y < g_load.roomsizey; ++y) {
            const int tid = tileid(x, y);
            if (g_load.map && !g_load.map->get(0, x, y).empty()) continue;
            if (occupied.count(tid) || !testcond(conds, 2, x, y)) continue;
            out.push_back(tid);
            if (checkonly) return out;
        }
    return out;
}

// uncalled: a utility over rule lists; the turn asks hasfeature instead.
bool isthis(const std::vector<RulePtr>& rules, const std::string& effect) {
    return std::any_of(rules.begin(), rules.end(), [&](const RulePtr& r) {
        return r->triple[1] == "is" && r->triple[2] == effect;
    });
}

std::vector<std::string> xthis(const std::vector<RulePtr>& rules, const std::string& name,
                               const std::string& verb) {
    std::vector<std::string> out;
    for (const RulePtr& r : rules)
        if (r->triple[0] == name && r->triple[1] == verb) out.push_back(r->triple[2]);
    return out;
}

int rotate(int dir) {
    switch (dir) {
    case 0:
        return 2;
    case 1:
        return 3;
    case 2:
        return 0;
    case 3:
        return 1;
    default:
        return dir;
    }
}

} // namespace rg
