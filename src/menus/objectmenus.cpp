/*
 * Draws the screens for choosing and editing level objects (catalogue browser, tag filter, palette
 * view, object editor, colour grid) and answers their button presses. objectmenus_install ties
 * each menu name to its callbacks and each pressable button group to a handler, which returns true
 * once it has dealt with a function id. An enter callback creates its buttons and, alongside, a
 * cursor grid naming the same ids, then hands the grid to buildmenustructure. Handlers write to
 * g_load's records or g_editor's lists and usually draw the menu again through changemenu. Edits
 * of an object are saved with savechange first, then applied to its instances, then marked as
 * unsaved.
 */
#include "menus/objectmenus.hpp"

#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_objectlist_func.hpp"
#include "Editor/editor_undo.hpp"
#include "host/browser.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/objectlist.hpp"
#include "level/changes.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/stores.hpp"
#include "level/values.hpp"
#include "menus/buttons.hpp"
#include "menus/confirmations.hpp"
#include "menus/controls.hpp"
#include "menus/maplevelmenus.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace rg {

namespace {

// A group name links a menu entry's button field, the press route and the host calls that clear,
// hide or delete what the menu made. The three must use the same name, or presses and clean-up
// miss the buttons.
const char* const OBJLIST_GROUP = "EditorObjectList";
const char* const TAGS_GROUP = "EditorObjectList_tags";
const char* const PALETTE_GROUP = "CurrentObjectList";
const char* const UPDATE_GROUP = "EditorObjectList_update";
const char* const UPDATE_OBJECTS_GROUP = "EditorObjectList_update_objects";
const char* const OBJECTEDIT_GROUP = "ObjectEditButton";
const char* const COLOUR_GROUP = "ColourButton";
constexpr double PALETTE_CELL = 36; // pixels
// The name entry's question and the longest name it takes.
const char* const NAME_QUESTION = "namegiving_changeunitname";
constexpr size_t OBJECT_NAME_LIMIT = 24;

// The tiling styles of the options a1..a6 and the word types of w1..w6.
const int ANIM_STYLES[6] = {-1, 0, 4, 3, 2, 1};
// Indexed by the button's digit less one, so w5 stands for type 7 and w6 for type 5. Types 4, 6
// and 8 have no button of their own and are reached with the - and + steps.
const int WORD_TYPES[6] = {0, 1, 2, 3, 7, 5};

// Callers pick the fallback so that unreadable text is handled further on: colourpress passes -1,
// which then fails its range test, and the palette handlers pass 0, which is no valid index as
// those count from 1.
int parseint(const std::string& text, int fallback) {
    const auto n = parsenumber(text);
    return n ? static_cast<int>(*n) : fallback;
}

double tile() {
    // The fallback of 24 pixels keeps widthtiles() and the other divisions by tile() away from
    // zero while no tile size is set.
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}
double screenw() {
    return std::max(g_load.screenw, 1);
}
// The screen's width in tiles.
int widthtiles() {
    // A partial tile is dropped: 854 pixels at 24 per tile give 35.
    return static_cast<int>(screenw() / tile());
}

ObjectRecord* e2() {
    return g_load.editor2;
}
double value2(int slot) {
    // Without an editor2 record every slot reads as 0, so pairs and extended mode count as off and
    // the first tool is the one lit.
    return e2() ? e2()->values[slot] : 0;
}

std::string pack() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

std::string spritefolder(bool root) {
    return root ? "Sprites/" : "Worlds/" + pack() + "/Sprites/";
}

ButtonOptions iconbutton(const std::string& group, const std::string& icon,
                         const std::string& tooltip, bool disabled) {
    ButtonOptions o = ingroup(group);
    o.icon = bicon(icon);
    o.tooltip = langtext(tooltip);
    o.disabled = disabled;
    o.nocheckmark = true;
    return o;
}

// Declared ahead because markbrush splits button ids with it, while the definition stands with the
// press handlers.
std::vector<std::string> fieldsof(const std::string& func);

// The palette view's button of the object on the brush is lit, so a pick shows.
void markbrush() {
    const std::string brush = g_load.editor_selector ? g_load.editor_selector->strings[NAME] : "";
    std::vector<std::string> funcs;
    int choice = 0;
    for (ObjectId id : host_getbuttongroup(PALETTE_GROUP)) {
        const ObjectRecord* r = getobject(id);
        if (!r || r->className != "Editor_objlistbutton") continue;
        const std::string& func = r->strings[BUTTONFUNC];
        const auto f = fieldsof(func);
        // A palette button's id has three fields, "index,name,view index". Any other field count
        // gives index 0 and is skipped by the next line, as is an index beyond the palette's
        // present size.
        const int index = f.size() == 3 ? parseint(f[0], 0) : 0;
        if (index < 1 || index > static_cast<int>(g_editor.editor_currobjlist.size())) continue;
        funcs.push_back(func);
        // choice is a position in funcs, counted from 1, and not a palette index. If the buttons
        // of palette objects 4 and 7 are on screen and 7 is on the brush, choice is 2. It stays 0
        // when the brush is empty or its object is not shown.
        if (!brush.empty() &&
            g_editor.editor_currobjlist[static_cast<size_t>(index - 1)].object == brush)
            choice = static_cast<int>(funcs.size());
    }
    makeselection(funcs, choice);
}

TextStyle centred() {
    TextStyle s;
    s.centred = true;
    return s;
}

// Builds a row in which each cell has the same cursor shape and no offset. The cells must name
// buttons the menu has created, in the order they stand from left to right.
CursorRow row(const std::vector<std::string>& funcs, const char* shape = "") {
    CursorRow r;
    for (const std::string& f : funcs)
        r.cells.emplace_back(f, shape);
    return r;
}

// Keeps the menu cursor on a cell of the grid about to be installed.
void clampcursor(const CursorGrid& grid) {
    if (!e2() || grid.empty()) return;
    // The row is settled first, because the number of cells in it bounds the column. A cursor left
    // at row 6, column 4 lands on row 2, column 1 in a grid of three rows whose last holds two
    // cells.
    const double y = std::clamp<double>(e2()->values[MENU_YPOS], 0, grid.size() - 1.0);
    const auto& cells = grid[static_cast<size_t>(y)].cells;
    e2()->values[MENU_YPOS] = y;
    // An empty row would make the upper bound -1, below the lower bound of 0, which std::clamp
    // does not allow; the inner max prevents that.
    e2()->values[MENU_XPOS] =
        std::clamp<double>(e2()->values[MENU_XPOS], 0, std::max<double>(cells.size() - 1.0, 0));
}

// A palette colour pair of a field, a missing column read as 0 and a missing row as 3.
PaletteColour tint(const FieldValue& v) {
    const std::vector<std::string> p = std::holds_alternative<std::vector<std::string>>(v)
                                           ? std::get<std::vector<std::string>>(v)
                                           : std::vector<std::string>{};
    // A value that is no list keeps this default of column 0, row 3. A list of "4" alone gives
    // column 4 and still row 3.
    PaletteColour c{0, 3};
    if (!p.empty()) c.col = parseint(p[0], 0);
    if (p.size() > 1) c.row = parseint(p[1], 3);
    return c;
}

std::string effective(const std::string& cls, const char* field) {
    return getactualdata_objlist(cls, field);
}

// The palette entry of a class: (palette index, entry), index 0 when the palette lacks it.
std::pair<int, const PaletteEntry*> paletteentryof(const std::string& cls) {
    // The index counts from 1, like the first field of a palette button's id. The pointer leads
    // into the palette's own vector, so do not hold it across a call that adds, removes or
    // reorders entries; copy out what is needed first.
    const auto& palette = g_editor.editor_currobjlist;
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i].object == cls) return {static_cast<int>(i) + 1, &palette[i]};
    return {0, nullptr};
}

// The thumbnail of a palette entry's class on its button, from the class's effective data.
void palettethumbnail(ObjectId button, const std::string& cls, int slot) {
    bool modified = false;
    // Anything but "0" counts as a sprite of the shared folder, so a class with no such value is
    // looked up there and not in the level pack's folder.
    const bool root = effective(cls, "sprite_in_root") != "0";
    const std::string unittype = effective(cls, "unittype");
    PaletteColour c{0, 3};
    // A word is shown in its active colour and an object in its plain one. A class of any other
    // unit type keeps the default pair 0,3.
    if (unittype == "object")
        c = tint(getactualdata_objlist(cls, "colour", modified));
    else if (unittype == "text")
        c = tint(getactualdata_objlist(cls, "active", modified));
    host_thumbnail(spritefolder(root), effective(cls, "sprite") + "_0_1", slot, 0, 0, button, c.col,
                   c.row, 0, 0, PALETTE_GROUP, cls);
}

void writefilterline(const std::string& menu, double y, const std::string& search,
                     const std::vector<std::string>& tags) {
    writetext(objlist_filterline(search, tags), 0, 2 * tile(), y, menu, false, std::nullopt, true,
              std::nullopt, 0, 0, false, true);
}

// ---- The catalogue browser -------------------------------------------------------------------

void enterobjlist(const std::string& name, const std::string& group) {
    // The catalogue writes 0 here and the palette view writes 1, each before its build. Both views
    // read the same g_editor.editor_objects, so each has to build the list anew on entering and
    // cannot rely on what the other left.
    if (e2()) e2()->values[OBJLISTTYPE] = 0;
    editor_objects_build();
    const ObjListData& o = g_editor.objlistdata;
    const double f = tile(), cx = screenw() / 2;
    CursorGrid grid;
    createbutton("return", cx, f, 2, 8, 1, langtext("return"), name, ingroup(group));
    grid.push_back(row({"return"}));
    ButtonOptions noremove = ingroup(group);
    noremove.disabled = o.search.empty();
    createbutton("search_edit", cx - 9 * f, 2.5 * f, 2, 8, 1,
                 langtext("editor_objectlist_search_edit"), name, ingroup(group));
    createbutton("search_remove", cx, 2.5 * f, 2, 8, 1, langtext("editor_objectlist_search_remove"),
                 name, noremove);
    createbutton("search_tags", cx + 9 * f, 2.5 * f, 2, 8, 1,
                 langtext("editor_objectlist_tags_select"), name, ingroup(group));
    grid.push_back(row({"search_edit", "search_remove", "search_tags"}));
    writefilterline(name, 3.75 * f, o.search, o.tags);

    const int page = host_setpagemenu(name);
    const int n = static_cast<int>(g_editor.editor_objects.size());
    // Rounds up, so one object more than a full page makes a second page. An empty list has 0
    // pages, and the page arrows are then given -1 as the last page.
    const int pages = (n + OBJLIST_PAGESIZE - 1) / OBJLIST_PAGESIZE;
    const bool full = palettefull();
    // Two tiles stay free at each side and a button takes two: a screen 35 tiles wide holds (35 -
    // 4) / 2 = 15 in a row. The max keeps at least one on a very narrow screen, since perrow is a
    // divisor below.
    const int perrow = std::max(1, (widthtiles() - 4) / 2);
    const int first = page * OBJLIST_PAGESIZE;
    const int last = std::min(first + OBJLIST_PAGESIZE, n);
    // Centres a full row: 15 buttons two tiles apart span 28 tiles from first centre to last, so
    // the first stands 14 tiles left of the middle.
    const double left = cx - (perrow - 1) * f;
    for (int i = first; i < last; ++i) {
        const int slot = i - first;
        const std::string key = g_editor.editor_objects[static_cast<size_t>(i)].objlistid;
        const CatalogueEntry* e = catalogue_entry(key);
        if (!e) continue;
        // A full palette disables every button of the page; otherwise just the objects already
        // listed in objectreference are disabled. Either way the thumbnail is drawn in the pair
        // 0,1 instead of the object's colour.
        const bool disabled = full || o.objectreference.count(key);
        const double x = left + (slot % perrow) * 2 * f;
        const double y = 5.5 * f + (slot / perrow) * 2 * f;
        const ObjectId b = createbutton_objlist(
            key, x, y, {.col = 3, .row = 2, .group = group, .style = 1, .disabled = disabled});
        PaletteColour c = tint(e->colour_active ? catalogue_field(*e, "colour_active")
                                                : catalogue_field(*e, "colour"));
        if (disabled) c = {0, 1};
        // An entry without a sprite field uses its own name, and one without sprite_in_root uses
        // the shared folder: "rock" with neither is drawn from "rock_0_1" in "Sprites/".
        host_thumbnail(spritefolder(e->sprite_in_root.value_or(true)),
                       e->sprite.value_or(e->name) + "_0_1", slot, 0, 0, b, c.col, c.row, 0, 0,
                       group, "");
        if (slot % perrow == 0) grid.emplace_back();
        grid.back().cells.emplace_back(key, "cursor");
    }
    // With no object to stand on, the focus goes to the tag button, from where the filter can be
    // changed. A page past the end of a list that has objects does not count as empty.
    if (first >= last && g_load.editor4 && n == 0)
        g_load.editor4->strings[CURRMENUITEM] = "search_tags";
    PageArrowSpec spec;
    spec.x = cx;
    // Measured from the rows of a full page and not from what this page holds, so the arrows stay
    // in place on a short last page.
    spec.y = 5.5 * f + 2 * f * std::ceil(OBJLIST_PAGESIZE / static_cast<double>(perrow));
    spec.pagetext = "editor_objectlist_page";
    if (auto arrows = createpagearrows(name, group, page, pages - 1, spec)) grid.push_back(*arrows);
    // This list keeps the number of pages for the host, not the last page.
    if (g_load.editor3) g_load.editor3->values[MAXPAGE] = pages;
    // The cursor position outlives a redraw, and the new page or filter may have fewer rows, so it
    // has to be brought inside the grid before the grid is installed.
    clampcursor(grid);
    buildmenustructure(grid);
}

// ---- The tag filter --------------------------------------------------------------------------

void entertags(const std::string& name, const std::string& group) {
    const double f = tile(), cx = screenw() / 2;
    CursorGrid grid;
    createbutton("return", cx - 5 * f, f, 2, 8, 1, langtext("return"), name, ingroup(group));
    createbutton("cleartags", cx + 5 * f, f, 2, 8, 1, langtext("editor_objectlist_tags_cleartags"),
                 name, ingroup(group));
    grid.push_back(row({"return", "cleartags"}));
    writetext(langtext("editor_objectlist_tags_select"), 0, cx, 2.5 * f, name, centred());
    const ObjListData& o = g_editor.objlistdata;
    // The palette view and the catalogue filter by separate tag lists. tagspress makes the same
    // choice; if the two differed, the lit tags would not be the ones a press changes.
    const auto& active = objlist_palettemode() ? o.tags_currobjlist : o.tags;
    // Each column is 8 tiles wide and one more is counted once over three quarters of it fits. At
    // 24 pixels per tile, 854 pixels are 4.45 columns, less 0.75 is 3.70, which rounds up to 4;
    // 640 pixels give 3.
    const int perrow = std::max(1, static_cast<int>(std::ceil(screenw() / tile() / 8.0 - 0.75)));
    int i = 0;
    for (const std::string& tag : o.alltags) {
        // This tag is never offered as a button. It is skipped before i moves on, so no gap is
        // left in the layout.
        if (tag == "special") continue;
        // A tag without a translation shows its raw name, so the button is never left blank.
        std::string label = langtext("tag_" + tag, true, true);
        if (label.empty()) label = tag;
        ButtonOptions b = ingroup(group);
        b.selected = std::count(active.begin(), active.end(), tag) ? 1 : 0;
        b.forcecustom = getdynamicbuttonwidth(label, 8, 9, 8).beyond;
        // Centres the columns for odd and even counts alike: with four columns the offsets are
        // -12, -4, 4 and 12 tiles from the middle.
        const double x = cx + ((i % perrow) - (perrow - 1) / 2.0) * 8 * f;
        createbutton("tag," + tag, x, 4 * f + (i / perrow) * 1.5 * f, 2, 8, 1, label, name, b);
        if (i % perrow == 0) grid.emplace_back();
        grid.back().cells.emplace_back("tag," + tag, "longcursor");
        ++i;
    }
    buildmenustructure(grid);
}

// ---- The palette view ------------------------------------------------------------------------

struct PaletteIcon {
    const char* func;
    const char* icon;
};

void enterpalette(const std::string& name, const std::string& group) {
    if (e2()) e2()->values[OBJLISTTYPE] = 1;
    editor_objects_build();
    const auto& view = g_editor.editor_objects;
    const auto& palette = g_editor.editor_currobjlist;
    const int n = static_cast<int>(view.size());
    // N counts the whole palette and n just the objects that pass the filter. The buttons above
    // are disabled by N, so a search with no match does not switch off remove or edit; the drawing
    // below goes by n.
    const int N = static_cast<int>(palette.size());
    const ObjListData& o = g_editor.objlistdata;
    const bool pairs = value2(DOPAIRS) == 1;
    const std::string build = currentedition();
    const double f = tile();

    // The first row: tools, search, add, remove, edit, the layouts and the way back.
    struct Top {
        std::string func, icon;
        bool disabled;
        bool shown;
    };
    // Each line gives the function id, the icon, whether the button is disabled and whether it is
    // shown. A button that is not shown takes no room: it is left out of both the row's width and
    // the cursor grid.
    const std::vector<Top> top = {
        {"tool_normal", "t_pen", false, true},
        {"tool_line", "t_line", false, true},
        {"tool_rectangle", "t_rect", false, true},
        {"tool_fillrectangle", "t_frect", false, true},
        {"tool_select", "t_select", false, true},
        {"tool_fill", "t_fill", false, true},
        {"tool_erase", "t_erase", false, true},
        {"search_edit", "search", N <= 1, true},
        {"search_remove", "rsearch", N <= 1 || o.search_currobjlist.empty(), true},
        {"search_tags", "tags", N <= 1, true},
        {"add", "o_add", N >= PALETTE_LIMIT, true},
        {"remove", "o_del", N == 0, true},
        {"editobject", "o_edit", N == 0, true},
        {"dopairs", pairs ? "l_pairs" : "l_separate", false, true},
        {"swap", "swap", false, pairs},
        {"editor_return", "cross", false, build != "n"},
    };
    CursorGrid grid;
    CursorRow first;
    const auto shown = std::count_if(top.begin(), top.end(), [](const Top& t) { return t.shown; });
    // The row fits the screen: the buttons close up on a narrow one.
    const double step = std::min(2 * f, (screenw() - f) / static_cast<double>(shown));
    double x = f / 2 + step / 2;
    for (const Top& t : top) {
        if (!t.shown) continue;
        const std::string tip = t.func == "editor_return" ? "return" : t.func;
        createbutton(t.func, x, f, 2, step / f, 2, "", name,
                     iconbutton(group, t.icon, "tooltip_currobjlist_" + tip, t.disabled));
        first.cells.emplace_back(t.func, "cursor");
        x += step;
    }
    grid.push_back(first);
    // The list has to follow the order of TOOL_NAMES, because palettepress stores a tool's index
    // there and the choice here is that index plus one: a stored 3 lights the fourth id,
    // tool_fillrectangle.
    makeselection({"tool_normal", "tool_line", "tool_rectangle", "tool_fillrectangle",
                   "tool_select", "tool_fill", "tool_erase"},
                  static_cast<int>(value2(EDITORTOOL)) + 1);
    // While the tutorial value is set, the line describing the current search and tags is left
    // out.
    if (!g_load.editor4 || g_load.editor4->values[EDITOR_TUTORIAL] == 0)
        writefilterline(name, 2.5 * f, o.search_currobjlist, o.tags_currobjlist);

    const double ox = 2 * f, oy = 3.5 * f;
    // Gives the centre of a cell, with columns and rows counted from 1. Cells have a fixed pixel
    // size while the origin follows the tile size: at 24 pixels per tile, cell 1,1 is centred on
    // 66,102.
    auto pixel = [&](int col, int r) {
        return std::pair{ox + (col - 0.5) * PALETTE_CELL, oy + (r - 0.5) * PALETTE_CELL};
    };
    // The whole grid gets its background, however few objects there are. The menu's leave callback
    // takes these away with host_currobjlist_backdel, so a redraw does not pile them up.
    for (int r = 1; r <= PALETTE_GRID_H; ++r)
        for (int c = 1; c <= PALETTE_GRID_W; ++c) {
            const auto [px, py] = pixel(c, r);
            host_currobjlist_back(px, py, 1);
        }
    // The objects are rows of the cursor's grid too, so the arrow keys walk them.
    std::map<int, std::map<int, std::string>> cursorcells;
    if (n > 0) {
        const auto [px, py] = pixel(1, 1);
        host_setobjlisttopleft(px, py);
        // This column count is for objects with no stored cell; those that have one are placed by
        // it.
        const int columns = objlist_fallbackcolumns(n);
        int fx = 1, fy = 1;
        for (int i = 1; i <= n; ++i) {
            const ObjListViewEntry& v = view[static_cast<size_t>(i - 1)];
            // databaseid counts palette entries from 1. The range test comes before the lookup,
            // which subtracts one to index the vector.
            if (v.databaseid < 1 || v.databaseid > N) continue;
            const PaletteEntry& p = palette[static_cast<size_t>(v.databaseid - 1)];
            const CatalogueEntry* e = catalogue_entry(v.objlistid);
            const bool istext = e && e->unittype.value_or("object") == "text";
            // With pairs on, an object and its word share one place and one of them is shown: a
            // swap value of 0 hides the words and 1 hides the objects. This holds for entries with
            // a partner whose catalogue type is 0 or absent and which are not marked unpaired; the
            // others show on both sides.
            const bool hidden = pairs && e && !e->unpaired && p.pair && e->type.value_or(0) == 0 &&
                                (istext ? 1 : 0) != static_cast<int>(value2(OBJECTWORDSWAP));
            if (hidden) continue;
            // Each layout has stored cells of its own, one set for pairs and one for the full
            // view. They count from 0 while pixel() counts from 1: a stored 0,2 is drawn at cell
            // 1,3, and host_setbuttongrid below is given 0,2 again.
            const std::optional<Vec2>& stored = pairs ? p.grid_overlap : p.grid_full;
            const Vec2 cell = stored ? Vec2{stored->x + 1, stored->y + 1} : Vec2{fx, fy};
            const auto [bx, by] = pixel(cell.x, cell.y);
            // For example "4,rock,2" is palette entry 4, named rock, second in the filtered view.
            // palettepress reads the first field to pick the object, and markbrush reads it to
            // find the button to light.
            const std::string func = std::to_string(v.databaseid) + "," +
                                     effective(p.object, "name") + "," + std::to_string(i);
            const ObjectId b = createbutton_objlist(
                func, bx, by, {.col = 3, .row = 2, .group = group, .style = 2});
            host_setbuttongrid(b, cell.x - 1, cell.y - 1, p.object);
            cursorcells[cell.y][cell.x] = func;
            palettethumbnail(b, p.object, i - 1);
            if (++fx > columns) {
                fx = 1;
                ++fy;
            }
        }
    }

    // The legend's caps stand far enough apart for the longest hint beside its cap.
    constexpr double LEGEND_STEP = 9;
    if (build != "n") {
        // The order is the meaning of EDITORDIR: 0 right, 1 up, 2 left, 3 down. The DIRS table in
        // palettepress and the selection below depend on the same order.
        const char* dirs[4][2] = {{"dir_right", "r_arrow"},
                                  {"dir_up", "u_arrow"},
                                  {"dir_left", "l_arrow"},
                                  {"dir_down", "d_arrow"}};
        // The centre of the cell row just beneath the grid, so the direction buttons touch neither
        // the grid nor the hints two tiles further down.
        const double dy = oy + (PALETTE_GRID_H + 0.5) * PALETTE_CELL;
        for (int d = 0; d < 4; ++d)
            createbutton(dirs[d][0], ox + d * 2 * f, dy, 2, 2, 2, "", name,
                         iconbutton(group, dirs[d][1],
                                    std::string("tooltip_currobjlist_") + dirs[d][0], false));
        makeselection({"dir_right", "dir_up", "dir_left", "dir_down"},
                      g_load.editor ? static_cast<int>(g_load.editor->values[EDITORDIR]) + 1 : 1);
        const double ly = dy + 2 * f;
        double lx = ox;
        for (const char* a : {"tooltip", "swap", "drag", "select"}) {
            EditorLegendOptions lo;
            lo.text = std::string("buttons_currobjlist_") + a;
            controlicon_editor("gamepad_currobjlist", a, lx, ly, group, lo);
            lx += LEGEND_STEP * f;
        }
    } else {
        // This edition has no direction buttons, so the hints move up into their place: with
        // 24-pixel tiles they start 30 pixels higher than in the other branch.
        const double ly = oy + (PALETTE_GRID_H + 1) * PALETTE_CELL;
        double lx = ox;
        for (const char* b : {"x", "y", "b", "a"}) {
            EditorLegendOptions lo;
            lo.text = "buttons_currobjlist";
            lo.bybuttonname = true;
            controlicon_editor("gamepad_currobjlist", b, lx, ly, group, lo);
            lx += LEGEND_STEP * f;
        }
    }
    // In every edition: the page keys, quick add and the removal of the search.
    {
        const double ly = oy + (PALETTE_GRID_H + 3) * PALETTE_CELL;
        double lx = ox;
        for (const char* a : {"scrollleft", "scrollright", "autoadd"}) {
            EditorLegendOptions lo;
            lo.text = std::string("buttons_currobjlist_") + a;
            controlicon_editor("gamepad_currobjlist", a, lx, ly, group, lo);
            lx += LEGEND_STEP * f;
        }
        EditorLegendOptions lo;
        lo.text = "buttons_currobjlist_removesearch";
        controlicon_editor("gamepad_editor", "scrollright_tool", lx, ly, group, lo);
    }
    if (value2(EXTENDEDMODE) == 1) {
        const double bx = screenw() - 5 * f;
        double by = 3.5 * f;
        ButtonOptions level = ingroup(group);
        // The single levels lead to no other levels: they are played in the main pack's
        // words but kept in "levels".
        level.disabled =
            pack() == "levels" || (g_load.editor && g_load.editor->strings[E_WORLD] == "levels");
        createbutton("brush_normal", bx, by, 2, 8, 1, langtext("editor_brush_normal"), name,
                     ingroup(group));
        createbutton("brush_level", bx, by + 1.5 * f, 2, 8, 1, langtext("editor_brush_level"), name,
                     level);
        // The path button is two tiles narrower and one tile further left than the others, which
        // leaves the cog room within the same eight-tile column.
        createbutton("brush_path", bx - f, by + 3 * f, 2, 6, 1, langtext("editor_brush_path"), name,
                     ingroup(group));
        createbutton("brush_pathsetup", bx + 3 * f, by + 3 * f, 2, 1, 1, "", name,
                     iconbutton(group, "cog", "", false));
        createbutton("brush_special", bx, by + 4.5 * f, 2, 8, 1, langtext("editor_brush_special"),
                     name, ingroup(group));
        const int state = g_load.editor ? static_cast<int>(g_load.editor->values[STATE]) : 0;
        // State 2 has no button of its own.
        const int choice = state == 0 ? 1 : state == 1 ? 2 : state == 3 ? 3 : state == 4 ? 4 : 0;
        makeselection({"brush_normal", "brush_level", "brush_path", "brush_special"}, choice);
        grid.push_back(row({"brush_normal"}));
        grid.push_back(row({"brush_level"}));
        grid.push_back(row({"brush_path", "brush_pathsetup"}));
        grid.push_back(row({"brush_special"}));
    }
    // The map is ordered by row and then by column, so the cursor rows run top to bottom and left
    // to right whatever order the objects were drawn in. Empty cells and empty rows are simply
    // absent from the cursor grid.
    for (const auto& [y, cells] : cursorcells) {
        CursorRow objects;
        for (const auto& [x, func] : cells)
            objects.cells.emplace_back(func, "");
        grid.push_back(objects);
    }
    clampcursor(grid);
    // A target is used once. It is cleared after the selector has been placed, or each later
    // redraw would pull the selector back to the same object.
    if (g_load.editor4 && !g_load.editor4->strings[EDITOR_CURROBJTARGET].empty()) {
        host_positioncurrobjselector(g_load.editor4->strings[EDITOR_CURROBJTARGET]);
        g_load.editor4->strings[EDITOR_CURROBJTARGET] = "";
    }
    buildmenustructure(grid);
    // Has to come after the object buttons are made, as it finds the brush's button by walking the
    // group.
    markbrush();
}

// Points the paired buttons at the side the swap state shows.
void repointpairs() {
    const auto& view = g_editor.editor_objects;
    const auto& palette = g_editor.editor_currobjlist;
    // This runs after palettepress has flipped the swap value, so it already names the side that
    // should now be showing.
    const int swapped = static_cast<int>(value2(OBJECTWORDSWAP));
    for (size_t vi = 0; vi < view.size(); ++vi) {
        const int i = static_cast<int>(vi) + 1, d = view[vi].databaseid;
        if (d < 1 || d > static_cast<int>(palette.size())) continue;
        const PaletteEntry& p = palette[static_cast<size_t>(d - 1)];
        const CatalogueEntry* e = catalogue_entry(view[vi].objlistid);
        const bool istext = e && e->unittype.value_or("object") == "text";
        // Leaves alone what has no partner and what is on the wanted side already. With swap at 1,
        // a paired object's button is to become its word; an entry that is a word itself is passed
        // over.
        if (!p.pair || *p.pair == 0 || (istext ? 1 : 0) == swapped) continue;
        const ObjectId b =
            host_getobjbuttonid(std::to_string(d) + "," + p.name + "," + std::to_string(i));
        if (!b) continue;
        host_clearthumbnail_withowner(b);
        const int q = *p.pair;
        if (q < 1 || q > static_cast<int>(palette.size())) continue;
        const PaletteEntry& partner = palette[static_cast<size_t>(q - 1)];
        // The partner's position in the filtered view, counted from 1. It is needed for the new id
        // and stays 0 when the filter hides the partner.
        int t = 0;
        for (size_t k = 0; k < view.size() && !t; ++k)
            if (view[k].databaseid == q) t = static_cast<int>(k) + 1;
        if (!t) continue;
        // With the id rewritten, a press picks the partner, and the next swap can find this button
        // under the partner's name. For example "4,rock,2" becomes "5,text_rock,3" when entry 5 is
        // the partner and stands third in the view.
        if (ObjectRecord* r = getobject(b))
            r->strings[BUTTONFUNC] =
                std::to_string(q) + "," + partner.name + "," + std::to_string(t);
        palettethumbnail(b, partner.object, i - 1);
    }
}

// ---- The object editor -----------------------------------------------------------------------

bool extendedmode() {
    // Reads the stored setting, where the palette view goes by the EXTENDEDMODE slot of editor2. A
    // missing or unreadable setting counts as the simple mode.
    return parseint(host_read("settings", "editor", "mode"), 0) == 1;
}

std::string infoline(const std::string& cls) {
    return effective(cls, "name") + " (" + cls + ") - " + effective(cls, "unittype");
}

void writeinfo(const std::string& cls) {
    const double f = tile();
    // The letters belong to "objectinfo" and not to the menu, so this one line can be cleared and
    // written again without touching the editor's headings.
    writetext(infoline(cls), 0, screenw() / 2, 2.25 * f, "objectinfo", true, std::nullopt, true,
              std::nullopt, 0, 0, false, true);
}

// The number displays the object editor made last: drawing it again for another unit type
// replaces them.
std::vector<ObjectId> g_editnumbers;

ObjectId numberdisplay(double x, double y, int kind, const std::string& group, int shown) {
    const ObjectId id = host_specialcreate("Editor_number");
    // The id is noted so that toggleunittype can remove the display before the editor is drawn
    // again.
    g_editnumbers.push_back(id);
    if (ObjectRecord* r = getobject(id)) {
        r->layer = 3;
        r->x = x;
        r->y = y;
        r->values[1] = kind;
        r->values[6] = x;
        r->values[7] = y;
        r->values[TYPE] = shown;
        r->strings[OWNERMENU] = "objectedit";
        r->strings[GROUP] = group;
    }
    return id;
}

void enterobjectedit(const std::string& name, const std::string& group, const MenuExtra& extra) {
    // This forgets the old ids without removing the displays. Code that draws the editor again
    // over itself has to remove them beforehand, as toggleunittype does.
    g_editnumbers.clear();
    const double f = tile(), cx = screenw() / 2;
    double y = f;
    CursorGrid grid;
    // This helper and heading both move y down as they go, so the order of the calls is the layout
    // from top to bottom. Buttons placed by hand further on have to add their own 1.5 tiles.
    auto single = [&](const std::string& func, const std::string& label) {
        createbutton(func, cx, y, 2, 10, 1, langtext(label), name, ingroup(group));
        grid.push_back(row({func}));
        y += 1.5 * f;
    };
    auto heading = [&](const std::string& id) {
        writetext(langtext(id), 0, cx, y, name, centred());
        y += 1.25 * f;
    };
    single("return", "return");
    const bool extended = extendedmode();
    // The extra carries the object's name, which is turned into its class here. An unknown name
    // leaves cls empty: an alert is raised, no preview is created and EDITTARGET becomes 0.
    const auto it = g_load.unitreference.find(extra.text());
    const std::string cls = it == g_load.unitreference.end() ? "" : it->second;
    const std::string unittype = effective(cls, "unittype");
    if (cls.empty()) host_alert("objectedit: no object is called \"" + extra.text() + "\"");
    const ObjectId preview = cls.empty() ? 0 : host_create(cls);
    if (ObjectRecord* p = getobject(preview)) {
        p->x = 5 * f;
        p->y = 5 * f;
        p->scaleX = p->scaleY = 5;
        p->layer = 2;
        getmetadata(*p);
        // Saved changes go on after getmetadata has filled the record, and the colour is set last,
        // so that the preview shows the object as the level has it.
        if (g_changes.changes.count(cls)) dochanges(preview);
        setcolour(preview);
    }
    // The press handlers, the colour grid and the sprite picker learn which object is edited from
    // this slot. Anything that replaces the preview has to leave the new id here before they run.
    if (g_load.editor) g_load.editor->values[EDITTARGET] = preview;
    writeinfo(cls);
    y += 1.5 * f;
    single("sprite", "editor_object_sprite");
    if (extended) {
        single("name", "editor_object_name");
        single("type", "editor_object_type");
    }
    heading("editor_object_colour");
    // A word has two colours, its own and the one it takes when active, so it gets two buttons
    // side by side; anything else gets a single one.
    if (unittype == "text") {
        createbutton("colour", cx - 5 * f, y, 2, 9, 1, langtext("editor_object_colour_base"), name,
                     ingroup(group));
        createbutton("acolour", cx + 5 * f, y, 2, 9, 1, langtext("editor_object_colour_active"),
                     name, ingroup(group));
        grid.push_back(row({"colour", "acolour"}));
    } else {
        createbutton("colour", cx, y, 2, 10, 1, langtext("editor_object_colour_onlybase"), name,
                     ingroup(group));
        grid.push_back(row({"colour"}));
    }
    y += 1.5 * f;
    if (extended) {
        heading("editor_object_animation");
        const char* labels[6] = {
            "editor_object_animation_none",      "editor_object_animation_dirs",
            "editor_object_animation_anim",      "editor_object_animation_animdirs",
            "editor_object_animation_character", "editor_object_animation_tiled"};
        for (int r = 0; r < 2; ++r) {
            std::vector<std::string> funcs;
            for (int c = 0; c < 3; ++c) {
                // Numbers run across both rows from 1, and the digit less one indexes the labels
                // and ANIM_STYLES alike. The first button of the second row is a4, whose stored
                // style is 3.
                const std::string func = "a" + std::to_string(r * 3 + c + 1);
                createbutton(func, cx + (c - 1) * 7 * f, y, 2, 6.5, 1, langtext(labels[r * 3 + c]),
                             name, ingroup(group));
                funcs.push_back(func);
            }
            grid.push_back(row(funcs));
            y += 1.5 * f;
        }
        // The fallback -1 is the style of a1, so a class whose tiling cannot be read as a number
        // shows the first option lit.
        const int tiling = parseint(fieldtext(getactualdata(cls, "tiling")), -1);
        host_print(std::string("objectedit: ") + effective(cls, "name") + ", " +
                   std::to_string(tiling) + ", " + cls);
        editor_objectselectionhack(tiling, "a");
    }
    if (extended && unittype == "text") {
        heading("editor_object_text_type");
        // Sample words, one for each of w1 to w6. They are drawn as they stand and do not go
        // through langtext.
        const char* labels[6] = {"tovi", "is", "you", "lonely", "on", "qo"};
        std::vector<std::string> funcs;
        for (int i = 0; i < 6; ++i) {
            const std::string func = "w" + std::to_string(i + 1);
            // Six buttons four tiles apart have no middle one, so the half step centres them:
            // offsets run from -10 to 10 tiles.
            createbutton(func, cx + (i - 2.5) * 4 * f, y, 2, 3.5, 1, labels[i], name,
                         ingroup(group));
            funcs.push_back(func);
        }
        grid.push_back(row(funcs));
        y += 1.5 * f;
        const int type = parseint(fieldtext(getactualdata(cls, "type")), 0);
        editor_objectselectionhack(type, "w");
        heading("editor_object_text_manualtype");
        createbutton("-", cx - 3 * f, y, 2, 1, 1, "<", name, ingroup(group));
        createbutton("+", cx + 3 * f, y, 2, 1, 1, ">", name, ingroup(group));
        numberdisplay(cx, y, 0, "TextType", type);
        grid.push_back(row({"-", "+"}, "cursor"));
        y += 1.5 * f;
    }
    heading("editor_object_zlevel");
    createbutton("l-", cx - 3 * f, y, 2, 1, 1, "<", name, ingroup(group));
    createbutton("l+", cx + 3 * f, y, 2, 1, 1, ">", name, ingroup(group));
    // The fallback of 10 has to match the one in objecteditpress, so that the first press of l+ or
    // l- starts from the number on display.
    numberdisplay(cx, y, -1, "ZLevel", parseint(fieldtext(getactualdata(cls, "layer")), 10));
    grid.push_back(row({"l-", "l+"}, "cursor"));
    y += 1.5 * f;
    single("reset", "editor_object_reset");
    buildmenustructure(grid);
}

void returnobjectedit() {
    // Undoes the edit entry's submenu_leave, which hid the buttons and cleared the information
    // line. The buttons come back even when the preview is gone.
    host_visible(OBJECTEDIT_GROUP, 1);
    const ObjectRecord* preview =
        g_load.editor ? getobject(static_cast<ObjectId>(g_load.editor->values[EDITTARGET]))
                      : nullptr;
    if (!preview) return;
    // The unit type is read again because the screen that was on top may have changed the object;
    // its record and the line of text then both show the present value.
    const std::string cls = preview->className;
    if (ObjectRecord* p = getobject(preview->fixed))
        p->strings[UNITTYPE] = effective(cls, "unittype");
    writeinfo(cls);
}

// Which colour the colour grid chooses: "colour" (the object's own) or "acolour" (its word's
// within a rule), as the object editor's button that opened it.
std::string g_colourslot = "colour";

void entercolour(const std::string& name, const std::string& group) {
    const double f = tile(), cx = screenw() / 2;
    writetext(langtext("editor_object_colour_select"), 0, cx, f, name, centred());
    const auto [file, root] = host_getpalettedata();
    const std::string path =
        (root == 1 ? std::string("Data/") : "Data/Worlds/" + pack() + "/") + "Palettes/" + file;
    const ObjectId sel = host_specialcreate("Editor_colourselector");
    if (ObjectRecord* s = getobject(sel)) {
        s->layer = 2;
        s->x = cx;
        s->y = g_load.screenh / 2.0 - 2.5 * f;
        s->values[3] = s->x;
        s->values[4] = s->y;
        s->strings[1] = path;
        s->strings[2] = "object_colour";
        // It goes with the screen's buttons.
        s->strings[BUTTONID] = group;
        s->scaleX = s->scaleY = 24;
        // The selector's size, the loops below and the range test in colourpress all assume 7
        // columns and 5 rows; change them together.
        s->values[PALETTE_WIDTH] = 7;
        s->values[PALETTE_HEIGHT] = 5;
    }
    host_loadcolourselector(sel, path);
    // The palette's cells, each a button of its own colour; the object's present one is lit.
    const ObjectRecord* preview =
        getobject(g_load.editor ? static_cast<ObjectId>(g_load.editor->values[EDITTARGET]) : 0);
    const FieldValue value =
        preview ? getactualdata(preview->className,
                                g_colourslot == "acolour" ? "activecolour" : "colour")
                : FieldValue{};
    const std::string present = fieldtext(value);
    // The selector previews the object in its present colour.
    if (const std::optional<PaletteColour> now = fieldcolour(value))
        host_setcolour(sel, now->col, now->row);
    CursorGrid grid;
    for (int r = 0; r < 5; ++r) {
        std::vector<std::string> funcs;
        for (int c = 0; c < 7; ++c) {
            // The present colour is compared as text, so "2,3" lights the cell of column 2, row 3.
            // colourpress saves colours in this same form, which is what makes the match work.
            const std::string cell = std::to_string(c) + "," + std::to_string(r);
            ButtonOptions o = ingroup(group, true);
            o.c1 = c;
            o.c2 = r;
            o.selected = cell == present ? 1 : 0;
            createbutton("cell," + cell, cx + (c - 3) * 1.5 * f, 4.5 * f + r * 1.5 * f, 2, 1.2, 1.2,
                         "", name, o);
            funcs.push_back("cell," + cell);
        }
        grid.push_back(row(funcs));
    }
    createbutton("return", cx, g_load.screenh - 2 * f, 2, 8, 1, langtext("return"), name,
                 ingroup(group));
    grid.push_back(row({"return"}));
    buildmenustructure(grid);
}

// ---- Presses ---------------------------------------------------------------------------------

void changed() {
    // Handlers call this after an edit has been applied; it is the one place here that marks the
    // level as having unsaved changes.
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
}

std::vector<std::string> fieldsof(const std::string& func) {
    std::vector<std::string> out;
    std::stringstream in(func);
    // An empty field in the middle is kept and one at the end is dropped: "1,,2" gives three
    // fields, "1,a," gives two and an empty text gives none. The callers test the count before
    // they index.
    for (std::string part; std::getline(in, part, ',');)
        out.push_back(part);
    return out;
}

// The search buttons ask for the words to look for (lower case, at most 12 letters); the
// view the answer comes back to is drawn again showing what matches.
void asksearch(const std::string& menu) {
    host_browser_asktext("namegiving_objectsearchstring", [menu](const std::string& text) {
        // The answer can come long after the question. If another menu is on top by then, it is
        // dropped, as the redraw below would otherwise replace that menu.
        if (currentmenu() != menu) return;
        std::string search = lowerletters(text).substr(0, 12);
        // Runs before changemenu so that the new search is in place when the enter callback builds
        // the view again without arguments.
        editor_objects_build(search);
        changemenu(menu);
    });
}

bool objlistpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "search_edit") {
        asksearch("objlist");
        return true;
    }
    if (func == "search_remove") {
        editor_objects_build("");
        changemenu("objlist");
        return true;
    }
    if (func == "search_tags") {
        submenu("objlist_tags");
        return true;
    }
    // Catalogue ids are the function ids here, so the fixed names above are tested first. The
    // palette limit is checked again at the press and does not rest on the button having been
    // drawn disabled.
    if (catalogue_entry(func) && !palettefull()) {
        // An index above 0 means the object was added, and just then is the level marked as
        // changed. The menu closes either way.
        if (editor_currobjlist_add(func).index > 0) changed();
        // Back to the palette view beneath, drawn again with the new object.
        closemenu();
        if (currentmenu() == "currobjlist") changemenu("currobjlist");
        return true;
    }
    return false;
}

bool tagspress(const std::string& func, const std::string&, ObjectId) {
    ObjListData& o = g_editor.objlistdata;
    auto& active = objlist_palettemode() ? o.tags_currobjlist : o.tags;
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "cleartags") {
        editor_objects_build(std::nullopt, std::vector<std::string>{});
        changemenu("objlist_tags");
        return true;
    }
    if (func.rfind("tag,", 0) == 0) {
        // The toggle works on a copy and hands it to the build, with nullopt for the search so
        // that just the tags are set. With "a" and "b" active, pressing "b" leaves "a", and
        // pressing "c" makes it "a", "b", "c".
        std::vector<std::string> tags = active;
        const std::string tag = func.substr(4);
        if (auto it = std::find(tags.begin(), tags.end(), tag); it != tags.end())
            tags.erase(it);
        else
            tags.push_back(tag);
        editor_objects_build(std::nullopt, tags);
        changemenu("objlist_tags");
        return true;
    }
    return false;
}

// The palette view's brush buttons: the normal, level, path and special brushes go on the
// brush and the editing screen comes back; the cog opens the settings of new paths.
bool palette_brushpress(const std::string& func) {
    // The states have to agree with the ones enterpalette reads when it lights a brush: 3 written
    // here is what lights brush_path there. An empty class means that the object comes from the
    // palette.
    static const struct {
        const char* func;
        int state;
        const char* cls;
    } BRUSHES[] = {{"brush_normal", 0, ""},
                   {"brush_level", 1, "level"},
                   {"brush_path", 3, "path"},
                   {"brush_special", 4, "specialobject"}};
    if (func == "brush_pathsetup") {
        // Not aimed at a path: the settings of the paths placed from now on.
        submenu(SETPATH_MENU, MenuExtra(0));
        return true;
    }
    for (const auto& brush : BRUSHES) {
        if (func != brush.func) continue;
        ObjectRecord* selector = g_load.editor_selector;
        // The state and the object on the brush are written before the menu closes, so the editing
        // screen comes back with both in step.
        if (g_load.editor) g_load.editor->values[STATE] = brush.state;
        if (selector) {
            std::string cls = brush.cls;
            if (cls.empty()) {
                // An object of the palette: the one on the brush, or the palette's first when
                // a map brush holds it.
                cls = selector->strings[NAME];
                if (!paletteentryof(cls).second)
                    cls = g_editor.editor_currobjlist.empty()
                              ? ""
                              : g_editor.editor_currobjlist.front().object;
            }
            selector->strings[NAME] = cls;
        }
        // The brush is for drawing: back to the editing screen.
        closemenu();
        return true;
    }
    return false;
}

bool palettepress(const std::string& func, const std::string&, ObjectId) {
    // The loop index is the value stored, and the redraw lights the tool from it. Fixed ids like
    // these are matched before the palette ids, which are recognised by their shape alone at the
    // end of this function.
    for (int t = 0; t < TOOL_COUNT; ++t)
        if (func == TOOL_NAMES[t]) {
            if (e2()) e2()->values[EDITORTOOL] = t;
            changemenu("currobjlist");
            return true;
        }
    if (func == "editor_return") {
        closemenu();
        return true;
    }
    if (palette_brushpress(func)) return true;
    if (func == "editobject") {
        // The object on the brush, or the palette's first when the brush holds none of it.
        const std::string brush =
            g_load.editor_selector ? g_load.editor_selector->strings[NAME] : "";
        const PaletteEntry* entry = paletteentryof(brush).second;
        if (!entry && !g_editor.editor_currobjlist.empty())
            entry = &g_editor.editor_currobjlist.front();
        // The object editor looks its class up by name, so the effective name is passed and not
        // the class. With an empty palette there is no entry, and the press is consumed without
        // opening anything.
        if (entry) submenu("objectedit", MenuExtra(effective(entry->object, "name")));
        return true;
    }
    if (func == "remove") {
        // The object on the brush leaves the palette, with its placed units, after a question.
        const std::string brush =
            g_load.editor_selector ? g_load.editor_selector->strings[NAME] : "";
        const PaletteEntry* entry = paletteentryof(brush).second;
        // The question is asked just when its menu is installed; without that menu nothing is
        // removed.
        if (entry && menufuncs_find(REMOVEOBJECT_CONFIRM))
            submenu(REMOVEOBJECT_CONFIRM, MenuExtra(entry->name));
        return true;
    }
    if (func == "add") {
        if (!palettefull()) submenu("objlist", 0);
        return true;
    }
    if (func == "search_edit") {
        asksearch("currobjlist");
        return true;
    }
    if (func == "search_remove") {
        editor_objects_build("");
        changemenu("currobjlist");
        return true;
    }
    if (func == "search_tags") {
        submenu("objlist_tags");
        return true;
    }
    if (func == "dopairs") {
        // Pairs on and off use different stored cells and hide different objects, so the whole
        // view is drawn again.
        if (e2()) e2()->values[DOPAIRS] = value2(DOPAIRS) == 1 ? 0 : 1;
        changemenu("currobjlist");
        return true;
    }
    if (func == "swap") {
        // Partners share a place, so the buttons can stay where they are. The update menu's enter
        // callback runs repointpairs and closes itself, which avoids a full redraw. The value has
        // to be flipped before submenu, since that callback reads it.
        if (e2()) e2()->values[OBJECTWORDSWAP] = value2(OBJECTWORDSWAP) == 1 ? 0 : 1;
        submenu("currobjlist_update_objects");
        return true;
    }
    static const char* const DIRS[4] = {"dir_right", "dir_up", "dir_left", "dir_down"};
    for (int d = 0; d < 4; ++d)
        if (func == DIRS[d]) {
            // Nothing but the lit button depends on the direction in this view, so the selection
            // is changed in place without a redraw.
            if (g_load.editor) g_load.editor->values[EDITORDIR] = d;
            makeselection({DIRS[0], DIRS[1], DIRS[2], DIRS[3]}, d + 1);
            return true;
        }
    // A palette button: "index,name,view index" puts its object on the brush.
    const auto f = fieldsof(func);
    // No fixed id has three comma-separated fields. For "4,rock,2" the leading 4 is the palette
    // index that is picked; a first field that is no positive number is refused.
    if (f.size() == 3 && parseint(f[0], 0) > 0) {
        const PickedObject p = editor_pickobj(parseint(f[0], 0));
        // A failed pick leaves the brush and its position as they were, and markbrush then lights
        // the button of the old object again.
        if (p.object != "error" && g_load.editor_selector) {
            g_load.editor_selector->strings[NAME] = p.object;
            g_load.editor_selector->values[XPOS] = p.x;
            g_load.editor_selector->values[YPOS] = p.y;
        }
        markbrush();
        return true;
    }
    return false;
}

ObjectId edittarget() {
    return g_load.editor ? static_cast<ObjectId>(g_load.editor->values[EDITTARGET]) : 0;
}

// The class the object editor shows, "" when its preview is gone.
std::string editedclass() {
    const ObjectRecord* preview = getobject(edittarget());
    return preview ? preview->className : "";
}

void rewriteinfo(const std::string& cls) {
    // The old letters go first, or the new line would be written on top of them.
    host_letterclear("objectinfo");
    writeinfo(cls);
}

// A typed name for the edited object, as its text entry takes it: lower case, at most 24
// bytes; renaming cleans and checks it further.
bool renameedited(const std::string& cls, const std::string& typed) {
    // entry points into the palette, which the rename may change, so the old name is copied out
    // below before editor_trynamechange is called.
    const auto [index, entry] = paletteentryof(cls);
    if (!entry) {
        host_alert("objectedit: " + cls + " is in no palette entry; its name stays");
        return false;
    }
    std::string name = lowerletters(typed);
    if (name.size() > OBJECT_NAME_LIMIT) name.resize(OBJECT_NAME_LIMIT);
    const std::string oldname = entry->name;
    const bool ok = editor_trynamechange(cls, name, edittarget(), std::to_string(index), oldname);
    if (ok) changed();
    // Written whether or not the name was accepted, so the line shows the name the object really
    // has now.
    rewriteinfo(cls);
    return ok;
}

void askname(const std::string& cls) {
    host_browser_asktext(NAME_QUESTION, [cls](const std::string& typed) {
        // An answer that comes after the object editor was left, or moved on to another
        // object, is dropped.
        if (currentmenu() != "objectedit" || editedclass() != cls) return;
        renameedited(cls, typed);
    });
}

// Object and text swap; the editor is drawn again, as its colour and word-type controls
// follow the unit type.
void toggleunittype(const std::string& cls) {
    const ObjectId preview = edittarget();
    const std::string next = effective(cls, "unittype") == "text" ? "object" : "text";
    // The change is recorded first and then applied to every instance. The name is read after
    // that, so it is the one under which the editor reopens.
    savechange(cls, ChangeFields{.unittype = next}, preview);
    dochanges_allinstances(cls);
    changed();
    const std::string name = effective(cls, "name");
    // Opening the editor again makes a new preview and new number displays, and enterobjectedit
    // merely forgets the old ids. Both therefore have to be removed here, before changemenu. The
    // displays are checked one by one, as some may be gone already.
    host_cleanremove(preview);
    for (ObjectId id : g_editnumbers)
        if (getobject(id)) host_cleanremove(id);
    g_editnumbers.clear();
    changemenu("objectedit", MenuExtra(name));
}

// The sprite a sprite button shows: its base name less the frame ("rock_0_1" is "rock").
std::string spriteofbase(const std::string& base) {
    // isdigit needs a value in the range of unsigned char, hence the parameter type; a plain char
    // may be negative for letters outside ASCII.
    auto digits = [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    // Takes off two trailing number fields, and nothing unless both are there. "big_rock_0_1" is
    // cut before "_1" and then before "_0", which leaves "big_rock"; "rock_1" has one number field
    // and is returned whole.
    const size_t b = base.rfind('_');
    if (b == std::string::npos || b == 0 || !digits(base.substr(b + 1))) return base;
    const size_t a = base.rfind('_', b - 1);
    if (a == std::string::npos || !digits(base.substr(a + 1, b - a - 1))) return base;
    return base.substr(0, a);
}

bool objecteditpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "colour" || func == "acolour") {
        // Chosen before the submenu opens, because entercolour reads it while drawing to light the
        // present colour, and colourpress reads it later to decide which field to save.
        g_colourslot = func;
        submenu("object_colour");
        return true;
    }
    const ObjectId target = edittarget();
    const ObjectRecord* preview = getobject(target);
    // The remaining buttons act on the preview's class. Without a preview the press is reported as
    // not handled.
    if (!preview) return false;
    // A copy, because toggleunittype removes the preview this name is read from and goes on using
    // the class.
    const std::string cls = preview->className;
    if (func == "sprite") {
        // The picker lists the first frame of each sprite: {page, full}.
        submenu(SPRITESELECT_MENU, MenuExtra(std::vector<std::string>{"0", "0"}));
        return true;
    }
    if (func == "name") {
        askname(cls);
        return true;
    }
    if (func == "type") {
        toggleunittype(cls);
        return true;
    }
    // Each branch below sets a single field and leaves the rest unset, so the shared save at the
    // end carries one change at a time.
    ChangeFields fields;
    if (func.size() == 2 && (func[0] == 'a' || func[0] == 'w') && func[1] >= '1' &&
        func[1] <= '6') {
        // The digit gives the table index: a5 is index 4, which stores style 2, and w5 stores type
        // 7. The editor is not drawn again for this, so the lit button is moved here.
        const int i = func[1] - '1';
        if (func[0] == 'a')
            fields.tiling = ANIM_STYLES[i];
        else
            fields.type = WORD_TYPES[i];
        editor_objectselectionhack(func[0] == 'a' ? ANIM_STYLES[i] : WORD_TYPES[i],
                                   std::string(1, func[0]));
    } else if (func == "l-" || func == "l+") {
        // The fallback of 10 is the one the display starts from. This step sets no bounds of its
        // own on the layer.
        fields.layer =
            parseint(fieldtext(getactualdata(cls, "layer")), 10) + (func == "l+" ? 1 : -1);
    } else if (func == "-" || func == "+") {
        // Steps through 0 to 8 and stops at both ends: + at 8 saves 8 again. This is how the types
        // without a w button are reached.
        fields.type = std::clamp(
            parseint(fieldtext(getactualdata(cls, "type")), 0) + (func == "+" ? 1 : -1), 0, 8);
    } else if (func == "reset") {
        // A reset has no field to save, so it applies itself to the instances and returns before
        // the shared savechange below.
        editor_resetobject(target, cls, "");
        dochanges_allinstances(cls);
        changed();
        return true;
    } else {
        return false;
    }
    // Recording comes before applying: dochanges_allinstances is given just the class, so it
    // relies on the change being stored already.
    savechange(cls, fields, target);
    dochanges_allinstances(cls);
    changed();
    return true;
}

bool colourpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    // A cell of the grid: the object takes that colour (saved with the level, as every change
    // of the object editor), and the object editor comes back.
    const std::vector<std::string> f = fieldsof(func);
    const ObjectId target = edittarget();
    const ObjectRecord* preview = getobject(target);
    // A cell's id is "cell,column,row", as entercolour builds it, so "cell,2,3" splits into three
    // fields.
    if (f.size() != 3 || f[0] != "cell" || !preview) return false;
    const int c = parseint(f[1], -1), r = parseint(f[2], -1);
    if (c < 0 || c > 6 || r < 0 || r > 4) return false;
    const std::string cls = preview->className;
    ChangeFields fields;
    (g_colourslot == "acolour" ? fields.activecolour : fields.colour) = f[1] + "," + f[2];
    savechange(cls, fields, target);
    dochanges_allinstances(cls);
    // The palette view's thumbnail is recoloured in place, as that view is not drawn again here.
    // Closing comes last: the object editor's submenu_return then runs with the new colour already
    // saved.
    HACK_updatethumbnailcolour(cls, c, r);
    changed();
    closemenu();
    return true;
}

// Wraps a draw function that needs just the menu's name and button group in the four-argument form
// of a callback. The object editor needs the extra as well, so its entry uses a lambda of its own.
MenuCallback drawer(void (*draw)(const std::string&, const std::string&)) {
    return [draw](const std::string&, const std::string& name, const std::string& group,
                  const MenuExtra&) { draw(name, group); };
}

} // namespace

bool objectedit_choosesprite(ObjectId button) {
    const ObjectRecord* b = getobject(button);
    const auto& stack = g_menu.menu;
    const std::string cls = editedclass();
    // The picker has to be on top with the object editor directly beneath it at stack[1]. A sprite
    // button pressed in a picker opened from elsewhere is refused, and nothing is changed.
    if (!b || b->className != "Editor_spritebutton" || cls.empty() || stack.size() < 2 ||
        stack[1] != "objectedit")
        return false;
    // The sprite and its folder are copied out before closemenu, because the button belongs to the
    // picker and its record may not outlive it.
    const std::string sprite = spriteofbase(b->strings[BUTTONNAME]);
    const bool root = b->values[MODE] == 1;
    // The object editor shows again first, so the animation option it marks is drawn marked.
    closemenu();
    const ObjectId preview = edittarget();
    savechange(cls, ChangeFields{.image = sprite, .root = root}, preview);
    dochanges_allinstances(cls);
    dospritechanges(cls);
    HACK_updatethumbnailsprite(cls, sprite + "_0_1", root);
    // A sprite of the catalogue brings its animation style along.
    setobjectanimtype_fromsprite(effective(cls, "name"), sprite, cls, preview);
    changed();
    return true;
}

std::string objlist_filterline(const std::string& search, const std::vector<std::string>& tags) {
    std::string line;
    if (!search.empty()) {
        // Search "ro" with the tags "a" and "b" reads as the result label, 'ro', a comma, the
        // plural tag label and "a, b". With one tag the singular label is used, and with neither
        // filter the line says that there is none.
        line = langtext("editor_objectlist_result") + " '" + search + "'";
        if (!tags.empty()) line += ", ";
    }
    if (!tags.empty()) {
        line +=
            langtext(tags.size() == 1 ? "editor_objectlist_tag" : "editor_objectlist_tags") + " ";
        for (size_t i = 0; i < tags.size(); ++i)
            line += (i ? ", " : "") + tags[i];
    }
    return line.empty() ? langtext("editor_objectlist_search_none") : line;
}

int objlist_fallbackcolumns(int n) {
    // Returns before the division by r, which would be 0 for an empty list.
    if (n <= 0) return 1;
    // Starts from a square and widens it. For 10 objects r is 3 and c is 3; 9 cells are too few,
    // so c becomes 4. For 100, r is cut from 10 to 9 and c grows from 10 to 12, as 11 columns
    // would hold 99.
    int r = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    int c = n / r;
    r = std::min(9, r);
    while (c * r < n)
        ++c;
    return c;
}

// Turns a stored tiling into the button's number, from 1: tiling 1 is option 6. A style with no
// button gives 0, for which nothing is lit.
int objectedit_animoption(int tiling) {
    for (int i = 0; i < 6; ++i)
        if (ANIM_STYLES[i] == tiling) return i + 1;
    return 0;
}

// The reverse of WORD_TYPES: type 7 gives option 5, and type 4, which has no button, gives 0.
int objectedit_typeoption(int type) {
    for (int i = 0; i < 6; ++i)
        if (WORD_TYPES[i] == type) return i + 1;
    return 0;
}

// Takes the stored value and not the button number; a kind other than "a" is read as a word type.
// All six ids are passed on so that the option lit before goes out when the new one is lit. The
// buttons must exist already.
void editor_objectselectionhack(int choice, const std::string& kind) {
    const bool anim = kind == "a";
    const int option = anim ? objectedit_animoption(choice) : objectedit_typeoption(choice);
    std::vector<std::string> options;
    for (int i = 1; i <= 6; ++i)
        options.push_back((anim ? "a" : "w") + std::to_string(i));
    makeselection(options, option);
}

// Runs each time the tables are made again, so it must write complete entries and depend on
// nothing left from an earlier run. The entries are copied into the map, which is why one record
// can be stored under two names below.
void objectmenus_install(MenuData& data) {
    MenuEntry objlist;
    objlist.button = OBJLIST_GROUP;
    objlist.escbutton = "return";
    objlist.enter = drawer(enterobjlist);
    objlist.leave = [](auto&, auto&, auto&, auto&) { host_clearthumbnails(OBJLIST_GROUP); };
    data.menufuncs["objlist"] = objlist;

    MenuEntry update;
    update.button = UPDATE_GROUP;
    update.enter = [](auto&, auto&, auto&, auto&) { host_clearthumbnails(""); };
    data.menufuncs["objlist_update"] = update;
    data.menufuncs["currobjlist_update"] = update;

    MenuEntry tags;
    tags.button = TAGS_GROUP;
    tags.escbutton = "return";
    tags.slide = {1, 0};
    tags.slide_leave = {-1, 0};
    tags.enter = drawer(entertags);
    data.menufuncs["objlist_tags"] = tags;

    MenuEntry palette;
    palette.button = PALETTE_GROUP;
    palette.escbutton = "editor_return";
    palette.enter = drawer(enterpalette);
    palette.leave = [](auto&, auto&, auto&, auto&) {
        host_clearthumbnails(PALETTE_GROUP);
        host_currobjlist_backdel();
    };
    data.menufuncs["currobjlist"] = palette;

    MenuEntry repoint;
    repoint.button = UPDATE_OBJECTS_GROUP;
    // This menu exists for its enter callback alone: it repoints the buttons and closes itself at
    // once, which leaves the palette view beneath as the top menu again.
    repoint.enter = [](auto&, auto&, auto&, auto&) {
        repointpairs();
        closemenu();
    };
    data.menufuncs["currobjlist_update_objects"] = repoint;

    MenuEntry edit;
    edit.button = OBJECTEDIT_GROUP;
    edit.escbutton = "return";
    edit.slide = {1, 0};
    edit.slide_leave = {-1, 0};
    edit.enter = [](auto&, auto& name, auto& group, auto& extra) {
        enterobjectedit(name, group, extra);
    };
    // A name asked for and not given goes with the editor, or the screen over it.
    edit.leave = [](auto&, auto&, auto&, auto&) {
        host_delete(OBJECTEDIT_GROUP);
        host_letterclear("objectinfo");
        host_browser_droptext(NAME_QUESTION);
    };
    edit.submenu_leave = [](auto&, auto&, auto&, auto&) {
        // Hidden and not deleted, since the editor comes back when the screen on top closes and
        // returnobjectedit shows the same buttons again. Leaving the menu for good deletes them
        // instead.
        host_visible(OBJECTEDIT_GROUP, 0);
        host_letterclear("objectinfo");
        host_browser_droptext(NAME_QUESTION);
    };
    edit.submenu_return = [](auto&, auto&, auto&, auto&) { returnobjectedit(); };
    data.menufuncs["objectedit"] = edit;

    MenuEntry colour;
    colour.button = COLOUR_GROUP;
    colour.escbutton = "return";
    colour.enter = drawer(entercolour);
    colour.leave = [](auto&, auto&, auto&, auto&) { host_delete(COLOUR_GROUP); };
    // This written grid gives the menu a cursor with just the way back; entercolour builds the
    // full grid of colour cells each time the screen is drawn.
    colour.structure = CursorGrids{{{DEFAULT_GRID, CursorGrid{row({"return"})}}}, false};
    data.menufuncs["object_colour"] = colour;

    // The update menus get no route, as their callbacks create no buttons to press.
    host_setbuttonroute(OBJLIST_GROUP, objlistpress);
    host_setbuttonroute(TAGS_GROUP, tagspress);
    host_setbuttonroute(PALETTE_GROUP, palettepress);
    host_setbuttonroute(OBJECTEDIT_GROUP, objecteditpress);
    host_setbuttonroute(COLOUR_GROUP, colourpress);
}

void objectmenus_register() {
    // Calling this more than once does no harm, because the same installer is kept once. If the
    // tables are filled already, the menus are installed right away.
    menudata_addinstaller(objectmenus_install);
}

} // namespace rg
