// Building a map: its path records and special objects from the level file, the map states
// of entrances, paths and gates from the save, the path objects of reached paths, pending
// gates, and the opening and revealing around cleared levels.
#pragma once

#include "host/object.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// Map states (value COMPLETED) of entrances, paths and gates; a pending gate of type t holds
// -(t + 1).
inline constexpr int MAPSTATE_HIDDEN = 0;
inline constexpr int MAPSTATE_LOCKED = 1;
inline constexpr int MAPSTATE_OPEN = 2;
inline constexpr int MAPSTATE_CLEARED = 3;

// Gate types (value PATH_GATE) and the count each compares with its requirement.
inline constexpr int GATE_NONE = 0;
inline constexpr int GATE_LEVELS = 1;      // levels cleared in the pack
inline constexpr int GATE_CLEARS = 2;      // maps cleared in the pack
inline constexpr int GATE_BONUSES = 3;     // bonuses collected in the pack
inline constexpr int GATE_LOCALLEVELS = 4; // levels cleared on this map
inline constexpr int GATE_TYPES = 4;

// The requirement of a gate whose requirement text is no number: it stays locked.
inline constexpr double UNMET_REQUIREMENT = 1e9;

// Pixel centre of a cell as map objects are drawn (with the tile zoom).
std::pair<double, double> mapdisplaypos(int x, int y);

// The saved counts of the gate types 1..4 (index 0 is gate type 1).
std::array<double, GATE_TYPES> gatecounts();
// Whether a gate of that type and requirement is met by the counts.
bool gatemet(int gate, double requirement, const std::array<double, GATE_TYPES>& counts);

// One path record for entry i of the level file's "paths" section.
void addpath(int i);
// One special object for entry i of the level file's "specials" section; its id, or 0 when the
// entry was left out.
ObjectId addspecial(int i);
// Entrances and path records take their saved map states.
void loadlevelcompletion();
// Path records revealed so far become path objects; gates whose count is met become pending
// (or open at once when the save says they were opened). The data-record id is not read.
void revealpaths(ObjectId dataid = 0);
// Collects the pending gates, saves them as opened with their hidden chains, and refuses
// entering levels until the gate animation is over.
void getgates();
// Opens and reveals again everything around cleared entrances and opened gates.
void openlevels();

// Opens the locked entrances next to a cell: saved without visuals, shown with visuals or
// reveal.
void unlocklevels(int x, int y, bool visuals_ = false, bool reveal_ = false);
// The hidden things next to a cell (entrances and path records of state 0).
std::pair<bool, std::vector<ObjectId>> checkhidden(int x, int y);
// Saves (and with reveal shows) the hidden chains that start around a cell.
void hiddendata(int x, int y, bool reveal_ = false);
// Replaces a gate by the open path object.
void opengate(ObjectId gate);

} // namespace rg
