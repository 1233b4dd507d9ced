// The per-cell unit map and the room frame.
#pragma once

#include "host/object.hpp"
#include "level/celltable.hpp"
#include "level/cellunits.hpp"
#include "rules/features.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rg {

struct UnitMapState {
    CellTable<CellUnits> unitmap;        // tile id -> units
    CellTable<NameCounts> unittypeshere; // tile id -> name counts
    std::vector<ObjectId> edgetiles;     // edge objects of the last border
    // poscorrect's turn of a cell: the cosine and sine for the exact offset and rotation it
    // was worked out for, so a product placed on the same cell again reuses them.
    struct CellTurn {
        bool known = false;
        std::uint64_t dx = 0, dy = 0, rotation = 0; // the bits of the doubles
        double cos = 0, sin = 0;
    };
    std::vector<CellTurn> cellturns; // by x + y * roomsizex inside the room
};
extern UnitMapState g_unitmap;

// x + y * roomsizex, border ring included.
int tileid(int x, int y);
// Each takes the unit's name as its word id, for a caller that holds the unit's record, or as
// text.
void addunitmap(ObjectId id, int x, int y, WordId name);
void addunitmap(ObjectId id, int x, int y, const std::string& name);
void updateunitmap(ObjectId id, int oldx, int oldy, int x, int y, WordId name);
void updateunitmap(ObjectId id, int oldx, int oldy, int x, int y, const std::string& name);
// One more unit of the name on the cell; one fewer (the name leaves the cell at none).
void countname(int tid, WordId name);
void countname(int tid, const std::string& name);
void uncountname(int tid, WordId name);
void uncountname(int tid, const std::string& name);
// Rebuilds the unit map from the unit list, removing units beyond the same-name limit.
void setunitmap();
// Cells that hold at least one unit.
int mapcells();
// Makes the ring of edge objects around the playfield.
void levelborder(bool absolute = false, double ox = 0, double oy = 0);
void updatescreen(double x, double y);
void updateroomsize(std::optional<int> tilesize = {}, std::optional<int> roomsizex = {},
                    std::optional<int> roomsizey = {});
// Places a unit on screen for a rotated or zoomed room.
void poscorrect(ObjectId id, double rotation, double zoom, double offset);
bool stringintable(const std::string& text, const std::vector<std::string>& list);

} // namespace rg
