#include "level/undo.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"
#include "worldmap/mapcursor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <unordered_map>

namespace rg {

UndoState g_undo;

std::uint32_t UndoName::intern(std::string_view name) {
    return wordid(name);
}

const std::string& UndoName::str() const {
    return wordtext(id_);
}

std::ostream& operator<<(std::ostream& out, UndoName name) {
    return out << name.str();
}

namespace {

struct KindName {
    const char* operator()(const UndoUpdate&) const { return "update"; }
    const char* operator()(const UndoRemove&) const { return "remove"; }
    const char* operator()(const UndoCreate&) const { return "create"; }
    const char* operator()(const UndoConvert&) const { return "convert"; }
    const char* operator()(const UndoBackset&) const { return "backset"; }
    const char* operator()(const UndoDone&) const { return "done"; }
    const char* operator()(const UndoFloat&) const { return "float"; }
    const char* operator()(const UndoLevelUpdate&) const { return "levelupdate"; }
    const char* operator()(const UndoMapRotation&) const { return "maprotation"; }
    const char* operator()(const UndoMapDir&) const { return "mapdir"; }
    const char* operator()(const UndoMapCursor&) const { return "mapcursor"; }
    const char* operator()(const UndoBroken&) const { return "broken"; }
    const char* operator()(const UndoBonus&) const { return "bonus"; }
    const char* operator()(const UndoFollowed&) const { return "followed"; }
    const char* operator()(const UndoHolder&) const { return "holder"; }
    const char* operator()(const UndoStartVision&) const { return "startvision"; }
    const char* operator()(const UndoStopVision&) const { return "stopvision"; }
    const char* operator()(const UndoVisionTarget&) const { return "visiontarget"; }
};

int gameid_of(ObjectId id) {
    ObjectRecord* r = getobject(id);
    return r ? static_cast<int>(r->values[ID]) : 0;
}

// Whole numbers without a decimal point, so a cell reads "5" and not "5.000000".
std::string numtext(double v) {
    if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    std::ostringstream out;
    out << v;
    return out.str();
}

template <typename... T> std::string joined(const T&... fields) {
    std::string out;
    auto add = [&out](const std::string& f) {
        if (!out.empty()) out += ':';
        out += f;
    };
    (add(fields), ...);
    return out;
}

// The details of a line's "change" play event.
struct Details {
    std::string operator()(const UndoUpdate& l) const {
        return joined(l.name, numtext(l.newx), numtext(l.newy), numtext(l.newdir));
    }
    std::string operator()(const UndoRemove& l) const {
        return joined(l.name, numtext(l.x), numtext(l.y), numtext(l.dir));
    }
    std::string operator()(const UndoCreate& l) const {
        return joined(l.name, numtext(l.x), numtext(l.y), numtext(l.dir));
    }
    std::string operator()(const UndoFloat& l) const {
        return joined(l.name, numtext(l.before), numtext(l.after));
    }
    std::string operator()(const UndoLevelUpdate& l) const {
        return joined(numtext(l.newx), numtext(l.newy));
    }
    std::string operator()(const UndoMapRotation& l) const {
        return joined(numtext(l.after), numtext(l.mapdir));
    }
    // The cursor's event carries its row, facing and game id after the move.
    std::string operator()(const UndoMapCursor& l) const {
        return joined(numtext(l.newy), numtext(l.newdir), numtext(l.gameid));
    }
    std::string operator()(const UndoBroken& l) const { return joined(l.name, numtext(l.state)); }
    std::string operator()(const UndoFollowed& l) const {
        return joined(l.name, numtext(l.before));
    }
    template <typename Other> std::string operator()(const Other&) const { return ""; }
};

bool visionon() {
    return g_load.spritedata && g_load.spritedata->values[VISION] == 1;
}

// The registered unit with the game id, or nullptr (getunitid alerts then).
ObjectRecord* unitbygameid(int gameid) {
    return getobject(getunitid(gameid));
}

// A camera target of a vision line as an object id: 0 (the first 3D unit) and 0.5 (a free
// camera) stand for themselves, anything else is a game id.
double visiontarget(double target) {
    if (target == 0 || target == 0.5) return target;
    return getunitid(static_cast<int>(target));
}

VisionCamera camera(const UndoStopVision& l) {
    return {static_cast<int>(std::lround(l.xcamera)), static_cast<int>(std::lround(l.ycamera)),
            static_cast<int>(std::lround(l.camdir))};
}

// Reverts one line of the record being undone.
struct Revert {
    const UndoRecord& rec;

    // Rule refresh test: text, or a unit that WORD rules involve, changes the rules.
    void refresh(bool text, int gameid) const {
        auto in = [gameid](const std::vector<int>& ids) {
            return std::find(ids.begin(), ids.end(), gameid) != ids.end();
        };
        if (text || in(rec.wordunits) || in(rec.wordrelatedunits)) g_rules.updatecode = 1;
    }
    void refresh(const ObjectRecord& unit) const {
        refresh(unit.strings[UNITTYPE] == "text", static_cast<int>(unit.values[ID]));
    }

    void operator()(const UndoUpdate& l) const {
        ObjectRecord* unit = unitbygameid(l.gameid);
        if (!unit) return;
        const int x = static_cast<int>(unit->values[XPOS]);
        const int y = static_cast<int>(unit->values[YPOS]);
        unit->values[XPOS] = l.oldx;
        unit->values[YPOS] = l.oldy;
        unit->values[DIR] = l.olddir;
        unit->values[POSITIONING] = 0;
        updateunitmap(unit->fixed, x, y, l.oldx, l.oldy, unit->strings[UNITNAME]);
        dynamic(unit->fixed);
        dynamicat(x, y);
        if (g_load.spritedata && g_load.spritedata->values[CAMTARGET] == l.gameid)
            host_updatevision(l.olddir);
        // A walking unit that steps back one cell also steps back one frame of its walk.
        if (unit->values[TILING] == 2 && std::abs(x - l.oldx) + std::abs(y - l.oldy) == 1) {
            const int step = (static_cast<int>(unit->values[VISUALDIR]) + 3) % 4;
            unit->values[VISUALDIR] = step;
            unit->direction = l.olddir * 8 + step;
        }
        refresh(*unit);
    }

    void operator()(const UndoRemove& l) const {
        ObjectRecord* unit = getobject(host_emptycreate(unitclass(l.name), l.x, l.y));
        if (!unit) return;
        fillfromremove(*unit, l, l.x, l.y);
        unit->strings[UNITSIGNTEXT] = l.signtext;
        if (unit->className == "level") host_setcolourfromstring(unit->fixed, l.colour);
        addunit(unit->fixed, true);
        // Registration works the float layer out from rules that are still being reverted;
        // the unit takes back the one it had. The walk frame is not in the bare object.
        unit->values[FLOAT] = l.floatlayer;
        unit->values[VISUALDIR] = l.visualdir;
        addunitmap(unit->fixed, l.x, l.y, l.name);
        dynamic(unit->fixed);
        // Registration resets these; the unit takes back what it had.
        unit->unit.followed = l.followed;
        unit->unit.back_init = l.back_init;
        unit->unit.originalname = l.originalname;
        refresh(*unit);
        // Units brought back while the 3D view is on wait off screen until it places them.
        if (visionon()) {
            unit->x = -24;
            unit->y = -24;
        }
    }

    // The class of a removed unit's name. The level's own class is repaired when the
    // mapping was lost; an unknown name is made as "error", as create does.
    static std::string unitclass(const std::string& name) {
        auto it = g_load.unitreference.find(name);
        if (name == "level" && (it == g_load.unitreference.end() || it->second != "level")) {
            g_load.unitreference["level"] = "level";
            host_alert("ALERT! Unitreference for level was wrong!");
            return "level";
        }
        if (it != g_load.unitreference.end()) return it->second;
        host_alert("Couldn't find object for " + name + "!");
        return "error";
    }

    void operator()(const UndoCreate& l) const {
        ObjectRecord* unit = unitbygameid(l.gameid);
        if (!unit) return;
        const ObjectId id = unit->fixed;
        const int x = static_cast<int>(unit->values[XPOS]);
        const int y = static_cast<int>(unit->values[YPOS]);
        const bool text = unit->strings[UNITTYPE] == "text";
        delunit(id);
        host_remove(id);
        dynamicat(x, y);
        refresh(text, l.gameid);
    }

    void operator()(const UndoBackset& l) const {
        if (ObjectRecord* unit = unitbygameid(l.gameid)) unit->unit.back_init = l.back_init;
    }

    void operator()(const UndoDone& l) const {
        // The flying unit's object was kept, unregistered and flagged DEAD.
        ObjectRecord* unit = getobject(l.objectid);
        if (!unit) return;
        unit->angle = 0;
        unit->values[POSITIONING] = 0;
        unit->values[EFFECTCOUNT] = 0; // the drift of a fly-away that no longer happens
        // The turn's marks: the host clears them between turns only on registered units.
        unit->values[MOVED] = 0;
        unit->flags[CONVERTED] = false;
        unit->values[A] = 0;
        unit->values[VISUALLEVEL] = 0;
        unit->flags[DEAD] = false;
        addunit(unit->fixed, true);
        // After registration, which works it out from rules still being reverted.
        unit->values[FLOAT] = l.floatbefore;
        unit->unit.originalname = l.originalname;
        if (unit->values[TILING] == 1) dynamic(unit->fixed);
    }

    void operator()(const UndoFloat& l) const {
        if (ObjectRecord* unit = unitbygameid(l.gameid)) unit->values[FLOAT] = l.before;
    }

    void operator()(const UndoLevelUpdate& l) const {
        host_setroomoffset(l.oldx, l.oldy);
        g_movement.mapdir = l.mapdir;
    }

    void operator()(const UndoMapRotation& l) const {
        g_movement.maprotation = l.before;
        host_levelrotation(l.before);
    }

    void operator()(const UndoMapDir& l) const { g_movement.mapdir = l.before; }

    void operator()(const UndoMapCursor& l) const {
        ObjectRecord* cursor = unitbygameid(l.gameid);
        if (!cursor) return;
        mapcursor_set(l.oldx, l.oldy, l.olddir, l.gameid);
        refresh(*cursor);
    }

    void operator()(const UndoBroken& l) const {
        if (ObjectRecord* unit = unitbygameid(l.gameid)) unit->unit.broken = 1 - l.state;
    }

    void operator()(const UndoBonus& l) const { host_bonus(1 - l.value); }

    void operator()(const UndoFollowed& l) const {
        if (ObjectRecord* unit = unitbygameid(l.gameid)) unit->unit.followed = l.before;
    }

    void operator()(const UndoHolder& l) const {
        if (ObjectRecord* unit = unitbygameid(l.gameid)) unit->unit.holder = l.before;
    }

    void operator()(const UndoStartVision& l) const { visionmode(0, visiontarget(l.target), true); }

    void operator()(const UndoStopVision& l) const {
        visionmode(1, visiontarget(l.camtarget), true, camera(l));
    }

    void operator()(const UndoVisionTarget& l) const {
        const double before = l.before;
        if (!visionon() || before <= 0 || before != std::floor(before)) return;
        ObjectRecord* unit = unitbygameid(static_cast<int>(before));
        if (!unit) return;
        host_updatevision(unit->values[DIR]);
        host_updatevisionpos(unit->values[XPOS], unit->values[YPOS]);
        g_load.spritedata->values[CAMTARGET] = before;
    }

    // A conversion's own line only reaches the play log; the create and remove lines beside
    // it do the work.
    void operator()(const UndoConvert&) const {}
};

// The open record takes the reverted turn's stamps, so the next undo and the next newundo
// start from the state in which that turn began.
void handon(const UndoRecord& rec) {
    UndoRecord& open = g_undo.undobuffer.front();
    open.wordunits = rec.wordunits;
    open.wordrelatedunits = rec.wordrelatedunits;
    open.visiontargets.clear();
    open.fixedseed = g_random.Fixedseed;
    if (rec.visiontargets.empty()) return;
    g_vision.visiontargets.clear();
    for (int gameid : rec.visiontargets) {
        open.visiontargets.push_back(gameid);
        if (ObjectId id = host_getfixed(gameid)) g_vision.visiontargets.push_back(id);
    }
}

} // namespace

void fillfromremove(ObjectRecord& unit, const UndoRemove& l, int x, int y) {
    unit.values[ONLINE] = 1;
    unit.values[XPOS] = x;
    unit.values[YPOS] = y;
    unit.values[DIR] = l.dir;
    unit.values[ID] = l.gameid;
    unit.flags[UNIT_MADE_IN_PLAY] = true;
    unit.strings[U_LEVELFILE] = l.levelfile;
    unit.strings[U_LEVELNAME] = l.levelname;
    unit.flags[MAPLEVEL] = l.maplevel;
    unit.values[VISUALLEVEL] = l.visuallevel;
    unit.values[VISUALSTYLE] = l.visualstyle;
    unit.values[COMPLETED] = l.completed;
    unit.strings[COLOUR] = l.colour;
    unit.strings[CLEARCOLOUR] = l.clearcolour;
}

const char* undokind(const UndoLine& line) {
    return visitundo(KindName{}, line);
}

namespace {

// Lines in a block of the journal's room: each block twice the one before, up to about
// 650 KB, so that a long journal wastes at most part of one block.
constexpr size_t FIRSTBLOCK = 256;
constexpr size_t LASTBLOCK = 16384;

} // namespace

void UndoJournal::resize(size_t n) {
    if (n > records_.size()) {
        records_.insert(records_.begin(), n - records_.size(), UndoRecord{});
        return;
    }
    while (records_.size() > n)
        erase(records_.size() - 1);
}

void UndoJournal::erase(size_t i) {
    const auto at = records_.end() - 1 - static_cast<std::ptrdiff_t>(i);
    release(*at);
    records_.erase(at);
}

void UndoJournal::clear() {
    records_.clear();
    blocks_.clear();
}

void UndoJournal::keepboxes(UndoLine* first, size_t n) {
    // As many as the object store keeps spare records: a level's worth.
    constexpr size_t MOST_SPARE = 16384;
    for (UndoLine* line = first; line != first + n; ++line) {
        if (spareremoves_.size() >= MOST_SPARE) return;
        if (auto* boxed = std::get_if<UndoBoxed<UndoRemove>>(line))
            if (std::shared_ptr<UndoRemove> box = boxed->takeunshared())
                spareremoves_.push_back(std::move(box));
    }
}

std::shared_ptr<UndoRemove> UndoJournal::removebox() {
    if (spareremoves_.empty()) return std::make_shared<UndoRemove>();
    std::shared_ptr<UndoRemove> box = std::move(spareremoves_.back());
    spareremoves_.pop_back();
    return box;
}

void UndoJournal::release(UndoRecord& rec) {
    UndoLines& lines = rec.lines;
    if (!lines.kept_) {
        keepboxes(lines.lines_.data(), lines.lines_.size());
        lines.lines_.clear();
        if (lines.lines_.capacity() > sparelines_.capacity()) sparelines_ = std::move(lines.lines_);
        return;
    }
    if (!blocks_.empty()) {
        std::vector<UndoLine>& last = blocks_.back();
        if (lines.kept_ + lines.keptsize_ == last.data() + last.size()) {
            keepboxes(last.data() + last.size() - lines.keptsize_, lines.keptsize_);
            last.erase(last.end() - static_cast<std::ptrdiff_t>(lines.keptsize_), last.end());
            if (last.empty()) {
                if (last.capacity() > spareblock_.capacity()) spareblock_ = std::move(last);
                blocks_.pop_back();
            }
        }
    }
    lines.clear();
}

void UndoJournal::close() {
    if (records_.empty() || records_.back().lines.kept_) return;
    UndoLines& lines = records_.back().lines;
    std::vector<UndoLine>& own = lines.lines_;
    const size_t n = own.size();
    if (n > 0) {
        const bool fits =
            !blocks_.empty() && blocks_.back().capacity() - blocks_.back().size() >= n;
        // A record that would take the spare block keeps its lines where they stand instead:
        // its own block joins the room and the spare one serves the next record. The same
        // two blocks, without moving a line.
        if (!fits && spareblock_.capacity() >= n) {
            blocks_.push_back(std::move(own));
            lines.kept_ = blocks_.back().data();
            lines.keptsize_ = n;
            if (spareblock_.capacity() > sparelines_.capacity())
                std::swap(spareblock_, sparelines_);
            own = {};
            return;
        }
        if (!fits) {
            std::vector<UndoLine> block = std::move(spareblock_);
            spareblock_ = {};
            if (block.capacity() < n) {
                block = {};
                const size_t grown = FIRSTBLOCK << std::min<size_t>(blocks_.size(), 6);
                block.reserve(std::max(n, std::min(grown, LASTBLOCK)));
            }
            blocks_.push_back(std::move(block));
        }
        // Within the block's capacity: lines already kept there do not move.
        std::vector<UndoLine>& last = blocks_.back();
        lines.kept_ = last.data() + last.size();
        lines.keptsize_ = n;
        std::move(own.begin(), own.end(), std::back_inserter(last));
    }
    own.clear();
    if (own.capacity() > sparelines_.capacity()) sparelines_ = std::move(own);
    own = {}; // a closed record keeps no block of its own
}

UndoLines UndoJournal::freshlines() {
    UndoLines lines;
    lines.lines_ = std::move(sparelines_);
    sparelines_ = {};
    lines.lines_.clear();
    return lines;
}

void newundo() {
    if (!g_undo.updateundo || !g_undo.doundo) {
        if (!g_undo.undobuffer.empty()) g_undo.undobuffer.pop_front();
    } else {
        g_undo.undobuffer.close();
        if (g_load.generaldata2) g_load.generaldata2->values[UNDOTOOLTIPTIMER] = 0;
    }
    UndoRecord rec;
    rec.lines = g_undo.undobuffer.freshlines();
    rec.key = g_syntax.last_key;
    rec.fixedseed = g_random.Fixedseed;
    for (const WordUnit& w : g_rules.wordunits)
        rec.wordunits.push_back(gameid_of(w.id));
    for (ObjectId id : g_vision.visiontargets)
        rec.visiontargets.push_back(gameid_of(id));
    for (const WordUnit& w : g_rules.wordrelatedunits)
        if (w.id != 2) rec.wordrelatedunits.push_back(gameid_of(w.id));
    g_undo.undobuffer.push_front(std::move(rec));
    g_undo.updateundo = false;
}

void addundo(const UndoLine& line) {
    // Before a level's first record is opened there is no turn to undo.
    if (!g_undo.doundo || g_undo.undobuffer.empty()) return;
    auto& lines = g_undo.undobuffer.front().lines;
    lines.push_front(line);
    if (g_undo.logevents && g_load.generaldata && g_load.generaldata->flags[LOGGING])
        dolog(undokind(line), "change", visitundo(Details{}, line));
}

void addundo(UndoLine&& line) {
    // A logged line is still read after it is written.
    if (g_undo.logevents && g_load.generaldata && g_load.generaldata->flags[LOGGING])
        return addundo(std::as_const(line));
    if (!g_undo.doundo || g_undo.undobuffer.empty()) return;
    g_undo.undobuffer.front().lines.push_front(std::move(line));
}

int undo() {
    g_rules.HACK_INFINITY = 0;
    g_undo.logevents = false;
    int result = 0;
    if (g_undo.undobuffer.size() >= 2) {
        result = 1;
        do_mod_hook("undoed");
        // A copy: reverting may touch the open record (delunit notes WORD units there).
        UndoRecord rec = g_undo.undobuffer[1];
        g_syntax.last_key = rec.key;
        g_random.Fixedseed = rec.fixedseed;
        // Re-registering units evaluates conditions; their OFTEN and SELDOM draws must leave
        // neither the seed chain nor the stored rolls changed.
        const auto rolls = g_conditions.condstatus;
        const Revert revert{rec};
        for (const UndoLine& line : rec.lines)
            visitundo(revert, line);
        g_random.Fixedseed = rec.fixedseed;
        g_conditions.condstatus = rolls;
        handon(rec);
        // The copy's lines go first, so that the record's boxes are its own again when dropped.
        rec.lines.clear();
        g_undo.undobuffer.erase(1);
    }
    do_mod_hook("undoed_after");
    g_undo.logevents = true;
    return result;
}

// uncalled: a host entry for switching undo recording; the game switches doundo directly.
void undostate(std::optional<bool> state) {
    if (state) g_undo.doundo = *state;
}

} // namespace rg
