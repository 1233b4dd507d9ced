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
    // poscorrect's points by cell, for one room frame (size, corner, cell size, rotation and
    // zoom) at a time: a product placed on a cell again in the same frame takes the point as it
    // is. A cell's point stands while its `frame` is the current frame's number; a new frame
    // takes the next number, so every point of the old one is stale at once.
    struct Frame {
        int roomx = 0, roomy = 0;
        // The bits of the doubles.
        std::uint64_t rotation = 0, zoom = 0, cell = 0, xoffset = 0, yoffset = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    Frame frame;
    std::uint32_t framenumber = 0; // 0 until a point is worked out: no cell's point stands
    struct CellTurn {
        double x, y;
        std::uint32_t frame; // zero-filled when the list grows: no point yet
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
// The same for a caller that holds the unit's record.
void poscorrect(ObjectRecord& unit, double rotation, double zoom, double offset);
bool stringintable(const std::string& text, const std::vector<std::string>& list);

} // namespace rg
