// A map for the cursor and unlock tests: a sketch played as a map, with helpers to turn its
// units into level entrances and to read the map's state records.
#pragma once

#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapcursor.hpp"

#include <string>

namespace rg {

class CursorMapTest : public SketchTest {
  protected:
    // Plays the grid as a map. The legend has C cursor, R rock, L line, F flag and E (a rock
    // under a cursor); `general` adds lines to the level file's [general].
    void playmap(const std::string& grid, const std::string& general = "",
                 const std::string& legend = "") {
        play("sketch\n[general]\nleveltype=1\n" + general +
             "[legend]\nC = cursor\nR = rock\nL = line\nF = flag\nE = rock, cursor\n" + legend +
             "[grid]\n" + grid);
    }
    // The unit of that name on a grid cell (column and row from 0, the border left out).
    static ObjectRecord* at(int col, int row, const std::string& name = "rock") {
        for (ObjectId id : findallhere(col + 1, row + 1))
            if (ObjectRecord* r = getobject(id); r && r->strings[UNITNAME] == name) return r;
        return nullptr;
    }
    // Makes the unit an entrance to a level file with a map state.
    static ObjectRecord* entrance(ObjectRecord* unit, const std::string& file, double state) {
        unit->strings[U_LEVELFILE] = file;
        unit->strings[U_LEVELNAME] = file + " name";
        unit->values[COMPLETED] = state;
        return unit;
    }
    static ObjectRecord* entrance(int col, int row, const std::string& file, double state) {
        ObjectRecord* unit = at(col, row);
        if (!unit) {
            ADD_FAILURE() << "no rock on grid cell " << col << "," << row;
            static ObjectRecord none(0, "none");
            unit = &none;
        }
        return entrance(unit, file, state);
    }
    static int col(const ObjectRecord* r) { return static_cast<int>(r->values[XPOS]) - 1; }
    static int row(const ObjectRecord* r) { return static_cast<int>(r->values[YPOS]) - 1; }
    static ObjectRecord& gd() { return *g_load.generaldata; }
    static ObjectRecord& gd2() { return *g_load.generaldata2; }
    static ObjectRecord& gd4() { return *g_load.generaldata4; }
    static ObjectRecord* cursor(size_t i = 0) {
        auto list = mapcursors();
        return i < list.size() ? list[i] : nullptr;
    }
};

} // namespace rg
