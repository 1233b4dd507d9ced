/*
 * Lists the levels of the current world as pages of buttons with thumbnails, and places buttons in
 * grids for other lists. The level files are read into plain records, filtered by the search text
 * and sorted by a text key, and then one page of the result is turned into host objects. Reading a
 * level points the host's shared "level" file at it, so the list builder sets that file to its
 * resting value when it is done. The grid functions turn an index into a column and row, write the
 * position into the object and return the cell.
 */
#include "Editor/levelbrowser.hpp"

#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace rg {

namespace {

// Falls back to 24 pixels while no tile size is set, which also keeps the divisions by this value
// in the layouts away from zero.
double uitile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

double leveltile() {
    return g_load.tilesize > 0 ? g_load.tilesize : uitile();
}

std::string browserfolder() {
    const std::string world = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
    return "Data/Worlds/" + world + "/";
}

// A number as its decimal text: whole numbers without a fraction.
std::string decimal(double v) {
    // Infinities, NaN and values from 1e18 up skip the cast, because converting a double that long
    // long cannot hold is undefined.
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e18)
        return std::to_string(static_cast<long long>(v));
    // to_string writes six decimals, so 2.5 arrives as "2.500000" and leaves as "2.5". The loop
    // stops at the point, so zeros of the whole part survive.
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// What every grid layout does to the object it places.
void placeincell(ObjectRecord& unit, double x, double y, int column, int row, int index,
                 double scale) {
    unit.x = x;
    unit.y = y;
    unit.scaleX = scale;
    unit.scaleY = scale;
    unit.values[YORIGIN] = y;
    // XPOS and YPOS hold the grid cell here, not pixels; the pixel position is in x and y.
    unit.values[XPOS] = column;
    unit.values[YPOS] = row;
    unit.values[TYPE] = index;
    host_setcolour(unit.fixed, 1, 1);
}

// Takes the object's present position as its home, so it has to run after the object is placed.
void slidinghome(ObjectRecord& unit) {
    unit.values[BUTTON_STOREDX] = unit.x;
    unit.values[BUTTON_STOREDY] = unit.y;
    unit.flags[BUTTON_SLIDING] = true;
}

// A page that fills fewer columns than the grid has stands in the middle of the screen like
// a full one: its buttons and their thumbnails move across together.
void centrepage(const std::vector<ObjectId>& placed) {
    // Only the level buttons are measured, but everything in the list is moved. On a screen 480
    // wide, buttons at 48, 144 and 240 have their middle at 144, so all shift by 96 to 144, 240
    // and 336.
    double lo = 0, hi = 0;
    bool any = false;
    for (ObjectId id : placed)
        if (const ObjectRecord* r = getobject(id); r && r->className == "Editor_levelbutton") {
            lo = any ? std::min(lo, r->x) : r->x;
            hi = any ? std::max(hi, r->x) : r->x;
            any = true;
        }
    if (!any) return;
    const double shift = g_load.screenw / 2.0 - (lo + hi) / 2;
    for (ObjectId id : placed)
        if (ObjectRecord* r = getobject(id)) {
            r->x += shift;
            // The stored home moves too, or it would still name the place before the shift.
            if (r->flags[BUTTON_SLIDING]) r->values[BUTTON_STOREDX] = r->x;
        }
}

} // namespace

std::string browser_namekey(const BrowserLevel& level) {
    return lowerletters(level.name + std::to_string(level.position));
}

std::string browser_idkey(const BrowserLevel& level, long long rolling) {
    const std::optional<double> id = parsenumber(level.levelid);
    std::string key = level.levelid;
    // Subtracting from the counter gives larger ids smaller numbers: with a counter of 12, id 10
    // starts the key with 2 and id 3 with 9. An id that is not a number or exceeds the counter
    // stays as its own text.
    if (id && *id <= static_cast<double>(rolling))
        key = decimal(static_cast<double>(rolling) - *id);
    return key + browser_namekey(level);
}

std::vector<BrowserEntry> browser_order(const std::vector<BrowserLevel>& levels, long long rolling,
                                        const std::string& search, const BrowserOrder& order) {
    const std::string wanted = lowerletters(search);
    std::vector<BrowserEntry> all, maps, plain;
    for (const BrowserLevel& l : levels) {
        // The search matches any part of the name after both went through lowerletters; an empty
        // search keeps every level.
        if (!wanted.empty() && lowerletters(l.name).find(wanted) == std::string::npos) continue;
        BrowserEntry e;
        e.listfile = l.listfile;
        const std::optional<double> type = parsenumber(l.leveltype);
        // A level type that does not parse as a number counts as 0, a plain level.
        e.type = type ? static_cast<int>(*type) : 0;
        // Drops the two characters of ".l", leaving the bare name that the button function, the
        // image path and the return to a previous level use.
        e.file = l.listfile.size() >= 2 ? l.listfile.substr(0, l.listfile.size() - 2) : "";
        e.name = l.name;
        e.key = order.byname ? browser_namekey(l) : browser_idkey(l, rolling);
        all.push_back(e);
        if (e.type == 0) plain.push_back(e);
        if (e.type == 1) maps.push_back(e);
    }
    // Keys compare as byte strings; equal keys keep the host's order.
    const auto bykey = [](const BrowserEntry& a, const BrowserEntry& b) { return a.key < b.key; };
    if (!order.mapsfirst) {
        std::stable_sort(all.begin(), all.end(), bykey);
        return all;
    }
    std::stable_sort(maps.begin(), maps.end(), bykey);
    std::stable_sort(plain.begin(), plain.end(), bykey);
    // Each half is sorted on its own and the plain levels are appended, so a map comes before a
    // plain level whatever their keys are.
    maps.insert(maps.end(), plain.begin(), plain.end());
    return maps;
}

std::vector<BrowserLevel> browser_readpack() {
    const std::string folder = browserfolder();
    std::vector<BrowserLevel> out;
    int position = 0;
    for (const std::string& listfile : host_filelist(folder, "*.l")) {
        // Counted before the skip below, so a position is the file's place in the host's listing,
        // starting at 1.
        ++position;
        // Two characters are used up by ".l", so anything shorter than three has no name before
        // it.
        if (listfile.size() < 3) continue;
        // The three reads below go to whichever file "level" points at, so this has to come before
        // them for each level.
        host_setfile("level", folder + listfile.substr(0, listfile.size() - 2) + ".ld");
        BrowserLevel l;
        l.listfile = listfile;
        l.name = host_read("level", "general", "name");
        l.leveltype = host_read("level", "general", "leveltype");
        l.levelid = host_read("level", "general", "levelid");
        l.position = position;
        out.push_back(std::move(l));
    }
    return out;
}

LevelListPage createlevellist(const std::string& menuid, int page, const std::string& search) {
    const std::string folder = browserfolder();
    const std::vector<BrowserLevel> levels = browser_readpack();
    const std::optional<double> counter =
        parsenumber(host_read("world", "levels", "rolling_levelid"));
    // A world without a readable counter counts from 0, so positive ids go into the keys
    // unchanged.
    const long long rolling = counter ? static_cast<long long>(*counter) : 0;
    BrowserOrder order;
    order.byname = g_load.editor2 && g_load.editor2->values[SORTING] == 1;
    order.mapsfirst = g_load.editor2 && g_load.editor2->values[SORTING_TYPES] == 1;
    const std::vector<BrowserEntry> list = browser_order(levels, rolling, search, order);

    if (ObjectRecord* e3 = g_load.editor3) {
        // Coming back from a level opens the page that holds it, overriding the page asked for and
        // storing the new one in PAGE. The name is cleared even when no entry matches or the
        // search hid it, so it acts on one call only.
        const std::string prev = e3->strings[PREVLEVELFILE];
        if (!prev.empty())
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].file == prev) {
                    page = static_cast<int>(i) / LEVELS_PER_PAGE;
                    e3->values[PAGE] = page;
                    break;
                }
        e3->strings[PREVLEVELFILE] = "";
    }

    LevelListPage out;
    out.total = static_cast<int>(list.size());
    // Subtracting 1 first keeps a full last page from being followed by an empty one: if a page
    // held 20, 40 levels would give last page 1 and 41 would give 2. An empty list gives -1.
    out.lastpage = out.total == 0 ? -1 : (out.total - 1) / LEVELS_PER_PAGE;
    out.page = std::min(out.lastpage, page);
    // A page of -1 starts at 0 and ends at 0, so the loop makes nothing and no negative index is
    // formed.
    const int first = std::max(out.page, 0) * LEVELS_PER_PAGE;
    const int end = out.page < 0 ? 0 : std::min(first + LEVELS_PER_PAGE, out.total);
    int lastrow = -1;
    std::vector<ObjectId> placed; // the page's buttons and thumbnails
    // i walks the whole list while k restarts at 0 on each page, so the grid fills from its first
    // cell.
    for (int i = first, k = 0; i < end; ++i, ++k) {
        const BrowserEntry& e = list[static_cast<size_t>(i)];
        const ObjectId id = host_create("Editor_levelbutton");
        ObjectRecord* button = getobject(id);
        if (!button) continue;
        placed.push_back(id);
        button->strings[BUTTONFUNC] = e.file;
        button->strings[BUTTONID] = menuid;
        button->strings[BUTTONNAME] = e.name;
        button->strings[BUTTONTEXT] = e.name; // what the window writes under the thumbnail
        button->layer = 2;
        const auto [column, row] = levelbutton_positioning(*button, k);
        // The returned rows follow the grid: a new one begins when the row number changes, so
        // their widths match the columns the layout chose.
        if (row != lastrow || out.rows.empty()) {
            out.rows.emplace_back();
            lastrow = row;
        }
        out.rows.back().cells.emplace_back(e.file, "bigcursor");
        if (e.type == 1) {
            button->display.animset = 2;
            button->strings[UI_CUSTOMCOLOUR] = "4,0";
            host_setcolour(id, 4, 0);
        }
        const std::string image = folder + e.file + ".png";
        if (host_findfile(image)) {
            const ObjectId thumb = host_specialcreate("Editor_thumbnail_level");
            if (ObjectRecord* t = getobject(thumb)) {
                placed.push_back(thumb);
                t->values[ONLINE] = id;
                t->strings[BUTTONID] = menuid;
                t->layer = 2;
                // Copied from the button, so the thumbnail must come after the button has been
                // positioned.
                t->x = button->x;
                t->y = button->y;
                t->scaleX = 0.35;
                t->scaleY = 0.65;
                host_thumbnail_loadimage(thumb, 0, k, image);
            }
        }
    }
    // Waits for the whole page, since the shift depends on the leftmost and rightmost buttons.
    centrepage(placed);
    host_setfile("level", BROWSER_RESTING_FILE);
    return out;
}

// ---- Grid layouts --------------------------------------------------------------------------

std::pair<int, int> levelbutton_positioning(ObjectRecord& unit, int id) {
    const double f = uitile();
    const int w = static_cast<int>(std::floor(g_load.screenw / f));
    // Cells are 4 tiles wide, with at least one column so the division below is defined. With
    // 24-pixel tiles and a screen 480 wide there are 20 tiles and 5 columns; id 7 lands in column
    // 2, row 1, at x 240 and y 264.
    const int columns = std::max(w / 4, 1);
    const int c = id % columns, r = id / columns;
    const double x = (w / 2.0 - columns * 2.0 + (c + 0.5) * 4.0) * f;
    const double y = (7.0 + r * 4.0) * f;
    placeincell(unit, x, y, c, r, id, 1);
    slidinghome(unit);
    return {c, r};
}

std::pair<int, int> spritelist_layout(ObjectId unitid, int id) {
    ObjectRecord* unit = getobject(unitid);
    const double f = uitile();
    // One tile is left free on both sides and cells are 2 tiles wide: 480 pixels with 24-pixel
    // tiles give 9 columns, so id 10 is column 1, row 1, at 120, 192.
    const int columns =
        std::max(static_cast<int>(std::floor((g_load.screenw - 2 * f) / (2 * f))), 1);
    const int c = id % columns, r = id / columns;
    // The cell is returned even when the object does not exist, so a caller can still use the grid
    // position.
    if (unit) {
        placeincell(*unit, 3 * f + c * 2 * f, 6 * f + r * 2 * f, c, r, id, 1);
        slidinghome(*unit);
    }
    return {c, r};
}

// uncalled: places the map's icon buttons for a host that draws them; our icon lists come from the
// menus
std::pair<int, int> iconlist(ObjectId unitid, int id) {
    ObjectRecord* unit = getobject(unitid);
    const double f = uitile();
    const int columns = 10;
    const int c = id % columns, r = id / columns;
    if (!unit) return {c, r};
    // Ten columns 2 tiles apart span 18 tiles, so starting 9 tiles left of the centre balances
    // them.
    const double x = g_load.screenw / 2.0 - 9 * f + c * 2 * f;
    const double y = 4 * leveltile() + f + r * 2 * f;
    placeincell(*unit, x, y, c, r, id, 1);
    slidinghome(*unit);
    unit->strings[UNITTYPE] = "IconButton";
    unit->strings[BUTTONFUNC] = std::to_string(id);
    unit->layer = 2;
    const ObjectId symbolid = host_specialcreate("Editor_levelnum");
    if (ObjectRecord* symbol = getobject(symbolid)) {
        symbol->values[LEVELNUMBER] = id;
        symbol->values[LEVELSTYLE] = -1;
        symbol->flags[SPECIAL] = true;
        // Maps ids from 0 up to -1, -2 and so on, so the value is always negative and different
        // for each icon.
        symbol->values[ONLINE] = -1 - id;
        symbol->layer = 3;
        symbol->x = x;
        symbol->y = y;
    }
    return {c, r};
}

// ---- Text and list operations --------------------------------------------------------------

// uncalled: a layout entry point only the host calls; our window lays the level list out itself
void buttonposition(ObjectId unitid, int id) {
    ObjectRecord* unit = getobject(unitid);
    if (!unit) return;
    const double t = leveltile();
    // Cells are 1.5 level tiles wide, matching the scale of 1.5 given to the object: a room 24
    // tiles wide holds 16 columns, and id 17 goes to column 1, row 1.
    const int columns = std::max(static_cast<int>(std::floor(g_load.roomsizex / 1.5)), 1);
    const int c = id % columns, r = id / columns;
    placeincell(*unit, g_load.Xoffset + t + c * 1.5 * t, g_load.Yoffset + 4 * t + r * 1.5 * t, c, r,
                id, 1.5);
}

// uncalled: the host's drawing of a typed name; our window draws the text entry itself
void writename(const std::string& name) {
    // Letters of the previous name are cleared first, since the new ones are written under the
    // same "nametext" tag.
    host_letterclear("nametext");
    writetext(name, 0, g_load.screenw / 2.0, 2.5 * leveltile(), "nametext", true, std::nullopt,
              true, std::nullopt, 0, 0, false, true);
}

// uncalled: a layout entry point only the host calls; our window writes names through writetext
void levelname_old(const std::string& name, double ox, double oy) {
    const double f = uitile();
    // ox and oy are offsets in interface tiles from the top centre of the screen, so 0, 0 writes
    // the name 1.5 tiles down.
    writetext(name, -1, g_load.screenw / 2.0 + ox * f, 1.5 * f + oy * f, "leveltext", true,
              std::nullopt, true, std::nullopt, 0, 0, false, true);
}

// uncalled: a layout entry point only the host calls; our lists are built by createlevellist
void createlist(int id, const std::string& name, const std::string& folder,
                const std::string& menuname, const std::string& buttontype) {
    ButtonOptions o;
    o.c1 = 3;
    o.c2 = 2;
    // The row number only sets the height, one level tile per entry: with 24-pixel tiles, id 0 is
    // at 132 and id 2 at 180. The button's own id is the button type.
    o.id = buttontype;
    createbutton(folder, g_load.screenw / 2.0, (5.5 + id) * leveltile(), 2, 16, 1,
                 lowerletters(name), menuname, o);
}

} // namespace rg
