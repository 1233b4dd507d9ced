/*
 * Keeps an index from each cell to the units in it, with counts by name, and works out where units
 * are drawn. addunitmap and updateunitmap change lists and counts together, while setunitmap
 * rebuilds both from g_units.units and removes units above the name limit. Cells are keyed by
 * tileid, which depends on the room width, so updateroomsize sets the size first and rebuilds the
 * index last. poscorrect turns a unit's cell into a screen point through cellpoint, whose memo
 * sits in g_unitmap beside the index.
 */
#include "level/unitmap.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace rg {

UnitMapState g_unitmap;

namespace {

// Without sprite data each slot reads 0: vision counts as off and cell sizes come to 0.
double spritevalue(int slot) {
    return g_load.spritedata ? g_load.spritedata->values[slot] : 0;
}

std::string gdstring(int slot) {
    return g_load.generaldata ? g_load.generaldata->strings[slot] : "";
}

// How many units of one name setunitmap lets share a cell. Two levels of the game's own
// packs are built around a lower limit.
int samenamelimit() {
    const std::string world = gdstring(WORLD), level = gdstring(CURRLEVEL);
    // Level and world must both match: these level names in any other world keep 6.
    if (level != "89level" && level != "33level") return 6;
    if (world == "tovi_m") return 2;
    if (world == gdstring(BASEWORLD)) return 3;
    return 6;
}

// The middle cell of a room side: a whole cell when the side is odd, between two when even.
double centrecell(int size) {
    // floor(size / 2) in whole numbers: a shift rounds down for negative sizes too.
    const double half = static_cast<double>(size >> 1);
    // Cells count from 0: a side of 5 gives 2, the middle of 0 to 4; a side of 4 gives 2 - 0.5 =
    // 1.5.
    return size % 2 == 1 ? half : half - 0.5;
}

// The screen point of a unit at (x, y) for the room frame as it stands.
std::pair<double, double> screenpoint(double x, double y, double rotation, double zoom,
                                      double cell) {
    // Takes the cell as a distance and an angle from the room's centre, then turns and zooms it.
    // At rotation 0 and zoom 1, in a room 5 wide, x = 0 gives dx = -2 and midx = 2.5 cells: half a
    // cell from the offset, the middle of the first column.
    const double midx = g_load.roomsizex * cell * 0.5, midy = g_load.roomsizey * cell * 0.5;
    const double dx = x - centrecell(g_load.roomsizex);
    const double dy = y - centrecell(g_load.roomsizey);
    const double d = std::sqrt(dx * dx + dy * dy);
    const double a = rotation * std::numbers::pi / 180.0 - std::atan2(dy, dx);
    const double cosa = std::cos(a), sina = std::sin(a);
    // At rotation 0 this minus cancels the one before atan2, so a larger row gets a larger y;
    // changing one alone mirrors the rows.
    return {g_load.Xoffset + midx + cosa * d * zoom * cell,
            g_load.Yoffset + midy - sina * d * zoom * cell};
}

// screenpoint, worked out once per cell and frame: as the memo is kept for the room size and
// the exact bits of every other input, the same point comes back as a fresh computation would
// give. Off the grid, between cells or at a negative zero it is worked out afresh.
std::pair<double, double> cellpoint(double x, double y, double rotation, double zoom, double cell) {
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    // The negated test also sends a NaN to screenpoint, before the casts below. A negative zero
    // passes x >= 0, but atan2 can tell the two zeros apart while the memo has one entry for both.
    if (!(x >= 0 && y >= 0 && x < w && y < h) || std::signbit(x) || std::signbit(y))
        return screenpoint(x, y, rotation, zoom, cell);
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    if (cx != x || cy != y) return screenpoint(x, y, rotation, zoom, cell);
    UnitMapState& m = g_unitmap;
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    const UnitMapState::Frame frame{
        w, h, bits(rotation), bits(zoom), bits(cell), bits(g_load.Xoffset), bits(g_load.Yoffset)};
    // A new frame takes a new number instead of clearing the table: entries stamped with an older
    // number no longer match below. Number 0 means no frame yet, so a wrap restarts at 1.
    if (m.framenumber == 0 || !(frame == m.frame)) {
        m.frame = frame;
        if (++m.framenumber == 0) { // wrapped: the old numbers would stand again
            m.cellturns.clear();
            m.framenumber = 1;
        }
    }
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (m.cellturns.size() < cells) m.cellturns.resize(cells);
    UnitMapState::CellTurn& t =
        m.cellturns[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(w)];
    if (t.frame != m.framenumber) {
        const auto [px, py] = screenpoint(x, y, rotation, zoom, cell);
        t = {px, py, m.framenumber};
    }
    return {t.x, t.y};
}

} // namespace

// Row by row: in a room 10 wide, (3, 2) is 23. Ids are unique only for x inside the row, as (10,
// 2) and (0, 3) both give 30.
int tileid(int x, int y) {
    return x + y * g_load.roomsizex;
}

namespace {

template <typename Name> void countin(int tid, const Name& name) {
    ++g_unitmap.unittypeshere[tid][name];
}

// A name is dropped when its count reaches 0, but the cell's own entry stays. A cell or name not
// counted is left alone.
template <typename Name> void countout(int tid, const Name& name) {
    auto counts = g_unitmap.unittypeshere.find(tid);
    if (counts == g_unitmap.unittypeshere.end()) return;
    auto c = counts->second.find(name);
    if (c != counts->second.end() && --c->second <= 0) counts->second.erase(c);
}

template <typename Name> void addtocell(ObjectId id, int x, int y, const Name& name) {
    const int tid = tileid(x, y);
    CellUnits& list = g_unitmap.unitmap[tid];
    // Counting a listed id again would leave the count too high once the unit has gone.
    if (list.contains(id)) return;
    list.push_back(id);
    countname(tid, name);
}

// A unit not found in its old cell is still listed and counted in the new one, but nothing is
// taken off the old counts.
template <typename Name>
void movecell(ObjectId id, int oldx, int oldy, int x, int y, const Name& name) {
    const int old = tileid(oldx, oldy), tid = tileid(x, y);
    auto cell = g_unitmap.unitmap.find(old);
    // The emptied list stays: a cell a unit just left keeps its entry.
    const bool left = cell != g_unitmap.unitmap.end() && cell->second.erase(id);
    CellUnits& list = g_unitmap.unitmap[tid];
    // Already listed in the target, so its count there stands and only the old cell's must go. A
    // turn in place does not end here, as the id has just been erased.
    if (list.contains(id)) {
        if (left) uncountname(old, name);
        return;
    }
    list.push_back(id);
    if (left && old == tid) return; // a turn in place: the count stays
    if (left) uncountname(old, name);
    countname(tid, name);
}

} // namespace

void countname(int tid, WordId name) {
    countin(tid, name);
}
void countname(int tid, const std::string& name) {
    countin(tid, name);
}
void uncountname(int tid, WordId name) {
    countout(tid, name);
}
void uncountname(int tid, const std::string& name) {
    countout(tid, name);
}

void addunitmap(ObjectId id, int x, int y, WordId name) {
    addtocell(id, x, y, name);
}
void addunitmap(ObjectId id, int x, int y, const std::string& name) {
    addtocell(id, x, y, name);
}

void updateunitmap(ObjectId id, int oldx, int oldy, int x, int y, WordId name) {
    movecell(id, oldx, oldy, x, y, name);
}
void updateunitmap(ObjectId id, int oldx, int oldy, int x, int y, const std::string& name) {
    movecell(id, oldx, oldy, x, y, name);
}

// Units are taken in the order of g_units.units: with a limit of 6, the seventh plain unit of one
// name in a cell is the one to go.
void setunitmap() {
    g_unitmap.unitmap.clear();
    g_unitmap.unittypeshere.clear();
    const int limit = samenamelimit();

    std::vector<ObjectId> excess;
    for (const ObjectRecord* unit : g_units.units) {
        // Floor comes before the cast: -0.5 belongs to cell -1, while the cast alone would give 0.
        const int tid = tileid(static_cast<int>(std::floor(unit->values[XPOS])),
                               static_cast<int>(std::floor(unit->values[YPOS])));
        CellUnits& list = g_unitmap.unitmap[tid];
        const WordId name = unitnameid(*unit);
        NameCounts& counts = g_unitmap.unittypeshere[tid];
        auto c = counts.find(name);
        const int count = c == counts.end() ? 0 : c->second;
        // Level entrances are never removed for the limit.
        if (count < limit || !unit->strings[U_LEVELFILE].empty()) {
            list.push_back(unit->fixed);
            // Entrances are counted too, so six of them shut out a plain unit of the same name
            // that follows.
            counts[name] = count + 1;
        } else {
            excess.push_back(unit->fixed);
        }
        if (counts.empty()) g_unitmap.unittypeshere.erase(tid);
    }

    for (ObjectId id : excess) {
        const ObjectRecord* unit = getobject(id);
        // The undo line is read from the unit's record, so it must be made before delunit.
        if (unit) addundo(removeundoline(*unit));
        delunit(id);
        host_remove(id);
    }
}

// The map's size would be too high, since movecell leaves emptied lists behind.
int mapcells() {
    return static_cast<int>(std::count_if(g_unitmap.unitmap.begin(), g_unitmap.unitmap.end(),
                                          [](const auto& cell) { return !cell.second.empty(); }));
}

void levelborder(bool absolute, double ox, double oy) {
    g_unitmap.edgetiles.clear();
    const double cornerx = absolute ? ox : g_load.Xoffset;
    const double cornery = absolute ? oy : g_load.Yoffset;
    const double cell = g_load.tilesize * spritevalue(TILEMULT);
    const double scale = spritevalue(SPRITEMULT) * spritevalue(TILEMULT);
    const int w = g_load.roomsizex, h = g_load.roomsizey;

    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            // Skips the inside: a room of 4 by 3 has 2 inner cells, which leaves 10 edge tiles.
            if (x != 0 && y != 0 && x != w - 1 && y != h - 1) continue;
            const ObjectId id = host_create("edge");
            g_unitmap.edgetiles.push_back(id);
            if (ObjectRecord* edge = getobject(id)) {
                edge->layer = 1;
                edge->values[ONLINE] = 1;
                edge->values[XPOS] = x;
                edge->values[YPOS] = y;
                edge->values[POSITIONING] = 20; // placed, not slid
                // The half puts the point in the tile's middle: with a cell of 24, column 2 lies
                // 60 from the corner.
                edge->x = cornerx + (x + 0.5) * cell;
                edge->y = cornery + (y + 0.5) * cell;
                edge->scaleX = edge->scaleY = scale;
            }
            // The tile makes the ring a wall for findobstacle and never empty for findempty.
            if (g_load.map) g_load.map->set(0, x, y, 0, 0);
        }

    const PaletteColour colour = getuicolour("edge");
    // A second pass, so that the whole ring is made before dynamictile is asked about its first
    // tile.
    for (ObjectId id : g_unitmap.edgetiles) {
        ObjectRecord* edge = getobject(id);
        if (!edge) continue;
        edge->direction = dynamictile(id, static_cast<int>(edge->values[XPOS]),
                                      static_cast<int>(edge->values[YPOS]), "edge")
                              .first;
        host_setcolour(id, colour.col, colour.row);
    }
}

// Moves no unit itself: poscorrect reads the new offset when next called, and cellpoint then
// starts a new frame.
void updatescreen(double x, double y) {
    g_load.Xoffset = x;
    g_load.Yoffset = y;
}

void updateroomsize(std::optional<int> tilesize, std::optional<int> roomsizex,
                    std::optional<int> roomsizey) {
    if (tilesize) g_load.tilesize = *tilesize;
    if (roomsizex) g_load.roomsizex = *roomsizex;
    if (roomsizey) g_load.roomsizey = *roomsizey;
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    host_resizetilemap(w, h);

    std::vector<ObjectRecord*> outside;
    for (ObjectRecord* unit : g_units.units) {
        const int x = static_cast<int>(unit->values[XPOS]),
                  y = static_cast<int>(unit->values[YPOS]);
        // The last column and row belong to the edge ring, so units there go too: with a width of
        // 10, x = 8 stays and x = 9 goes.
        if (x >= w - 1 || y >= h - 1) {
            outside.push_back(unit);
        } else if (g_load.map) {
            g_load.map->setdir(static_cast<int>(unit->values[LAYER]), x, y,
                               static_cast<int>(unit->values[DIR]));
        }
    }

    const bool editing = g_load.generaldata && g_load.generaldata->values[MODE] == 5;
    for (ObjectRecord* unit : outside) {
        const ObjectId id = unit->fixed;
        if (editing) {
            // In the editor the placed tile goes with the unit.
            if (g_load.map)
                g_load.map->clearcell(static_cast<int>(unit->values[LAYER]),
                                      static_cast<int>(unit->values[XPOS]),
                                      static_cast<int>(unit->values[YPOS]));
            delunit(id);
            host_remove(id);
        } else {
            delunit(id);
        }
    }
    // Needed even when no unit was outside, because a new width changes the tileid of cells below
    // the first row.
    setunitmap();
}

void poscorrect(ObjectId id, double rotation, double zoom, double offset) {
    ObjectRecord* unit = getobject(id);
    if (!unit) {
        host_alert("Poscorrect: unitid " + std::to_string(id) + " isn't valid!");
        return;
    }
    poscorrect(*unit, rotation, zoom, offset);
}

void poscorrect(ObjectRecord& unit, double rotation, double zoom, double offset) {
    const bool vision = spritevalue(VISION) != 0;
    // With vision on, only units with a ZLAYER of 21 or more are placed, and only while
    // DOPOSCORRECT is 0.
    if (vision && !(unit.values[ZLAYER] >= 21 && spritevalue(DOPOSCORRECT) == 0)) return;

    const double cell = g_load.tilesize * spritevalue(TILEMULT);
    const auto [nx, ny] = cellpoint(unit.values[XPOS], unit.values[YPOS], rotation, zoom, cell);

    const double layer = unit.values[FLOAT];
    // FLOAT 0 sets both coordinates, 1 sets x alone, and other values set neither. The offset is
    // scaled but not turned or zoomed: 3 at a TILEMULT of 2 adds 6 to y.
    if (layer == 0) {
        unit.x = nx;
        unit.y = ny + offset * spritevalue(TILEMULT);
    } else if (layer == 1) {
        unit.x = nx;
    }
}

// uncalled: a utility the FACING condition could use; it compares its list itself.
bool stringintable(const std::string& text, const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace rg
