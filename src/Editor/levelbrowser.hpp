// The level browser: one page of the current pack's levels as buttons with thumbnails, for
// the editor's level lists, and the grid layouts that place list buttons on screen. Nothing
// is kept between calls: every page reads the pack's level files again.
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"

#include <string>
#include <utility>
#include <vector>

namespace rg {

// Levels on one page of the browser.
inline constexpr int LEVELS_PER_PAGE = 24;
// The store the browser leaves bound when it is done.
inline constexpr const char* BROWSER_RESTING_FILE = "Data/Temp/temp.ld";

// One listed level.
struct BrowserEntry {
    std::string listfile; // the map file's name, with ".l"
    int type = 0;         // 0 level, 1 map
    std::string file;     // the file name without extension
    std::string name;     // display name
    std::string key;      // the key it is ordered by
};

// What a level's data file says, as the browser reads it, with its place in the host's list.
struct BrowserLevel {
    std::string listfile;
    std::string name, leveltype, levelid;
    int position = 1; // 1-based place in the host's file list
};

// The two keys of a level: by name and by id (rolling counter minus the id, as text).
std::string browser_namekey(const BrowserLevel& level);
std::string browser_idkey(const BrowserLevel& level, long long rolling);

struct BrowserOrder {
    bool byname = false;    // editor2 SORTING 1
    bool mapsfirst = false; // editor2 SORTING_TYPES 1
};
// The levels that pass the search, in list order.
std::vector<BrowserEntry> browser_order(const std::vector<BrowserLevel>& levels, long long rolling,
                                        const std::string& search, const BrowserOrder& order);

// The current pack's levels as the browser reads them: every ".l" file with its ".ld" data.
std::vector<BrowserLevel> browser_readpack();

struct LevelListPage {
    int total = 0;     // levels that pass the search
    int lastpage = -1; // 0-based; -1 for an empty list
    CursorGrid rows;   // cursor rows of the buttons made, top first
    int page = -1;     // 0-based page shown
};
// Builds one page of the current pack's levels as buttons of the button group menuid.
LevelListPage createlevellist(const std::string& menuid, int page = 0,
                              const std::string& search = "");

// ---- Grid layouts: each returns (column, row) ----------------------------------------------

// A browser button as cell id of the 4-tile grid across the screen.
std::pair<int, int> levelbutton_positioning(ObjectRecord& unit, int id);
// A sprite picker button as cell id of the 2-tile grid (the sprite list builder uses it).
std::pair<int, int> spritelist_layout(ObjectId unitid, int id);
// An icon picker button as icon id of the centred 10-wide grid, with its icon symbol.
std::pair<int, int> iconlist(ObjectId unitid, int id);

// ---- Text and list operations for the host ---------------------------------------------------

// A button as cell id of the 1.5-level-tile grid over the room.
void buttonposition(ObjectId unitid, int id);
// The name centred at the top of the screen, replacing the last one (text group "nametext").
void writename(const std::string& name);
// A name centred under the top of the screen, offsets in UI tiles (text group "leveltext").
void levelname_old(const std::string& name, double ox = 0, double oy = 0);
// One list button: function id folder, label the name lower-cased, row id of a column.
void createlist(int id, const std::string& name, const std::string& folder,
                const std::string& menuname, const std::string& buttontype);

} // namespace rg
