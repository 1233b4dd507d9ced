/*
 * Implements the editor's drawing operations on one layer at a time, plus a shift of the whole
 * level. The brush and the flood fill read the tile map to tell whether a cell is empty and the
 * unit map to find the unit in it, then go through placetile, changetile or removetile. The shift
 * works the other way round: it moves the units and the unit map first, then rebuilds the tile map
 * from them. Neither the brush nor the fill closes the undo group itself, while the shift does so
 * unless it is replaying an undo.
 */
#include "Editor/editor_tools.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_undo.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

#include <cmath>
#include <deque>
#include <set>

namespace rg {

namespace {

// Without a tile map every cell counts as empty, so the brush then only places and has nothing to
// erase.
bool tileempty(int z, int x, int y) {
    return !g_load.map || g_load.map->get(z, x, y).empty();
}

const CellUnits* cellunits(int x, int y) {
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    return it == g_unitmap.unitmap.end() ? nullptr : &it->second;
}

// The first unit of layer z on the cell, 0 when none.
ObjectId firstonlayer(int x, int y, int z) {
    if (const auto* list = cellunits(x, y))
        for (ObjectId id : *list)
            if (const ObjectRecord* u = getobject(id); u && u->values[LAYER] == z) return id;
    return 0;
}

// The last unit of layer z and class cls on the cell, 0 when none.
ObjectId lastoflayer(int x, int y, int z, const std::string& cls) {
    ObjectId found = 0;
    if (const auto* list = cellunits(x, y))
        for (ObjectId id : *list)
            if (const ObjectRecord* u = getobject(id);
                u && u->values[LAYER] == z && u->className == cls)
                found = id;
    return found;
}

// Right, up, left, down.
constexpr int NDIRS[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};

// The outermost ring of the room is border, so playfield cells run from 1 to size - 2. With a size
// of 10, 0 wraps to 8 and 9 wraps to 1.
int wrap(int v, int size) {
    if (v <= 0) return size - 2;
    if (v >= size - 1) return 1;
    return v;
}

} // namespace

void placetile_table(const std::string& name, const std::vector<Cell>& cells, int z, int dir) {
    for (const auto& [x, y] : cells) {
        if (!inbounds(x, y, 1)) continue;
        // A cell whose tile is set but which has no unit on this layer gives 0 and is left alone,
        // both when drawing and when erasing.
        const ObjectId target = tileempty(z, x, y) ? 0 : firstonlayer(x, y, z);
        if (!name.empty()) {
            if (tileempty(z, x, y))
                placetile(name, x, y, z, dir);
            else if (target)
                changetile(name, x, y, z, dir, target);
        } else if (target) {
            removetile(target, x, y);
        }
    }
}

void flood_fill(const std::string& name, int x, int y, int z, int dir, bool test) {
    if (!inbounds(x, y, 1)) return;
    std::string fillclass;
    if (!tileempty(z, x, y)) {
        const ObjectId first = firstonlayer(x, y, z);
        if (!first) return; // a tile with no unit of the layer: neither a class nor empty
        fillclass = unitclass(first);
    }
    struct Target {
        int x, y;
        ObjectId unit;
    };
    // Targets are gathered first and changed only after the search, because a cell changed midway
    // would no longer match and could cut the region off.
    std::vector<Target> targets;
    std::set<Cell> visited{{x, y}};
    std::deque<Cell> queue{{x, y}};
    while (!queue.empty()) {
        const auto [cx, cy] = queue.front();
        bool match = false;
        ObjectId unit = 0;
        if (!fillclass.empty()) {
            // The start cell's class comes from its first unit on the layer, but any unit of that
            // class in a stack makes a cell match; the last such unit is the one changed or
            // removed.
            unit = tileempty(z, cx, cy) ? 0 : lastoflayer(cx, cy, z, fillclass);
            match = unit != 0;
        } else {
            match = tileempty(z, cx, cy);
        }
        if (match) {
            targets.push_back({cx, cy, unit});
            for (const auto& d : NDIRS) {
                const Cell n{cx + d[0], cy + d[1]};
                // Cells are marked as visited when queued, not when taken out, so a cell reached
                // from two neighbours is queued once.
                if (inbounds(n.first, n.second, 1) && visited.insert(n).second) queue.push_back(n);
            }
        }
        queue.pop_front();
    }
    // Filling an empty region with an empty name matches none of the branches and changes nothing.
    for (const Target& t : targets) {
        if (test)
            host_editormarker(t.x, t.y);
        else if (!t.unit && !name.empty())
            placetile(name, t.x, t.y, z, dir);
        else if (t.unit && !name.empty())
            changetile(name, t.x, t.y, z, dir, t.unit);
        else if (t.unit)
            removetile(t.unit, t.x, t.y);
    }
}

LineStep editor_drawline(double currx, double curry, int endx, int endy, int oldx, int oldy) {
    LineStep s;
    // floor, not a plain cast, keeps points left of or above the room outside it: -0.2 becomes -1,
    // where a cast would give 0 and count as inside.
    s.cx = static_cast<int>(std::floor(currx));
    s.cy = static_cast<int>(std::floor(curry));
    s.at_end =
        (s.cx == endx && s.cy == endy) || !inbounds(s.cx, s.cy, 0) || !inbounds(endx, endy, 0);
    s.new_tile = s.cx != oldx || s.cy != oldy;
    return s;
}

void editor_moveall(int dir, bool undoing) {
    if (dir < 0 || dir > 3) return;
    const int ox = NDIRS[dir][0], oy = NDIRS[dir][1];
    // The old position is needed by updateunitmap to find the unit's entry, so x and y are read
    // before the values are replaced. In a room 10 wide, a unit at x = 8 shifted right reaches 9
    // and wraps to 1.
    const std::vector<ObjectRecord*> all(g_units.units.begin(), g_units.units.end());
    for (ObjectRecord* u : all) {
        const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        const int nx = wrap(x + ox, g_load.roomsizex), ny = wrap(y + oy, g_load.roomsizey);
        u->values[XPOS] = nx;
        u->values[YPOS] = ny;
        setpixelcentre(*u, nx, ny);
        updateunitmap(u->fixed, x, y, nx, ny, u->strings[UNITNAME]);
    }
    if (g_load.map)
        for (int z = 0; z <= 2; ++z)
            for (int x = 1; x < g_load.roomsizex - 1; ++x)
                for (int y = 1; y < g_load.roomsizey - 1; ++y) {
                    // Each cell is cleared and its sublayer reset to 3 before units are looked up,
                    // so cells that lost their unit do not keep the old tile. Where several units
                    // share a layer, the last one in the list sets the tile.
                    g_load.map->clearcell(z, x, y);
                    host_setsublayer(0, x, y, z, 3);
                    const auto* list = cellunits(x, y);
                    if (!list) continue;
                    for (ObjectId id : *list) {
                        const ObjectRecord* u = getobject(id);
                        if (!u || u->values[LAYER] != z) continue;
                        const std::string& cls = u->className;
                        if (cls == "level" || cls == "path" || cls == "specialobject") continue;
                        auto def = g_metadata.tileslist.find(cls);
                        if (def == g_metadata.tileslist.end()) {
                            host_alert(cls + " doesn't exist in tileslist??");
                            continue;
                        }
                        g_load.map->set(z, x, y, def->second.tile.x, def->second.tile.y);
                        host_setsublayer(0, x, y, z, static_cast<int>(u->values[DIR]));
                    }
                }
    // Replaying an undo must not record a new step, so the entry is added only for a shift made by
    // the user.
    if (!undoing) {
        addundo_editor(EdMoveAll{dir});
        updateundo_editor();
    }
}

// uncalled: a host tool for turning every unit at once; no key or button of ours offers it
void editor_massdir() {
    // A cell counts as occupied with a unit of any layer, but the host is given the current layer.
    for (int x = 1; x < g_load.roomsizex - 1; ++x)
        for (int y = 1; y < g_load.roomsizey - 1; ++y)
            if (const auto* list = cellunits(x, y); list && !list->empty())
                host_massdir(editor_layer(), x, y);
}

// uncalled: a host tool for deleting one unit by id; our eraser goes through placetile_table
void editordelete(ObjectId id) {
    // delunit runs while the host object still exists; the object itself goes only after it.
    delunit(id);
    host_cleanremove(id);
}

} // namespace rg
