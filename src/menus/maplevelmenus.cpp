/*
 * Builds the map editor's dialogues for level entrances, map icons and paths, and carries out what
 * their buttons ask for. Drawing and pressing are split: a draw function places texts and buttons
 * when a menu is entered, and a press function gets the pressed button's function string through a
 * route set at install. Entrance and path edits go to the record that EDITTARGET names, so that
 * value has to be right before a dialogue opens. The path dialogue works on the editor's own
 * values and copies them to the record only when it was opened for an existing path. Two globals
 * carry a choice from one press to a later one: which colour is being set, and which icon waits
 * for an image.
 */
#include "menus/maplevelmenus.hpp"

#include "Editor/editor.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/objectmenus.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <charconv>

namespace rg {

namespace {

constexpr const char* ADDLEVEL_GROUP = "AddLevel";
constexpr const char* LEVELSELECT_GROUP = "LevelSelectButton";
constexpr const char* ICON_GROUP = "IconButton";
constexpr const char* SPRITE_GROUP = "SpriteSelect";
constexpr const char* PATH_GROUP = "PathButton";

// Which colour the selector sets: false the colour, true the cleared colour.
bool g_clearcolour = false;
// The map icon whose image the sprite list is choosing, -1 when it chooses none.
int g_iconimage = -1;

// A tile size of zero or less would put a whole layout on one point, so 24 stands in for it.
double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}
double centrex() {
    return g_load.screenw / 2.0;
}
double middley() {
    return g_load.screenh / 2.0;
}

TextStyle centred(int layer = 2) {
    TextStyle s;
    s.centred = true;
    s.layer = layer;
    return s;
}

ButtonOptions returnbutton(const std::string& group) {
    ButtonOptions o = ingroup(group);
    o.c1 = 3;
    o.c2 = 1;
    return o;
}

// The object the open dialogue sets up, nullptr when EDITTARGET names none.
ObjectRecord* edittarget() {
    if (!g_load.editor) return nullptr;
    return getobject(static_cast<ObjectId>(g_load.editor->values[EDITTARGET]));
}

// The class test keeps the level fields from being written into some other kind of object that
// EDITTARGET may name. Callers must handle nullptr, which also comes back when there is no editor
// record.
ObjectRecord* entrance() {
    ObjectRecord* r = edittarget();
    return r && r->className == "level" ? r : nullptr;
}

// The same guard for paths: an entrance as target gives nullptr here, and the path dialogue then
// keeps to the editor's values.
ObjectRecord* pathrecord() {
    ObjectRecord* r = edittarget();
    return r && r->className == "path" ? r : nullptr;
}

// To be called after a write to a record or to the map's icons, since nothing else here sets the
// unsaved mark.
void changed() {
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
}

// The map's custom icons.
int iconcount() {
    return g_load.generaldata2
               ? std::max(0, static_cast<int>(g_load.generaldata2->values[ICONCOUNT]))
               : 0;
}

// Empty while no general data is loaded. The functions that join it into a folder path test it
// with is_safe_name first.
std::string pack() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

// The whole text must be a number: "12" gives 12, while "", "12a", " 12" and a value too large for
// long long give none.
std::optional<long long> readnumber(const std::string& text) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// The extra the top menu was entered with, when that menu is `menu`.
MenuExtra enteredwith(const std::string& menu) {
    if (currentmenu() != menu || g_menu.extras.empty()) return {};
    const auto& [name, extra] = g_menu.extras.back();
    return name == menu ? extra : MenuExtra{};
}

// Each cell names a button by its function string, so the names must match those given to
// createbutton. With an empty shape the cell keeps its default one.
CursorRow row(std::vector<std::string> funcs, const char* shape = "") {
    CursorRow r;
    for (auto& f : funcs)
        r.cells.push_back(*shape ? CursorCell(f, shape) : CursorCell(f));
    return r;
}

// The symbol and requirement steps: << and >> move ten, < and > one.
int stepof(const std::string& func) {
    // The result 0 doubles as "not a step button", which lets the press functions use it directly
    // as a condition.
    if (func == "y--") return -10;
    if (func == "y-") return -1;
    if (func == "y+") return 1;
    if (func == "y++") return 10;
    return 0;
}

// ---- addlevel ------------------------------------------------------------------------------

const char* const STATE_BUTTONS[] = {"s1", "s2", "s3"};
// The text is a language key unless it starts with a dot, in which case it is shown as it stands.
// The style is the number stored in VISUALSTYLE, and the width is a minimum in tiles.
struct SymbolButton {
    const char* func;
    const char* text;
    int style;
    double width;
};
// The order must stay l1 to l5, because marksymbol turns a position in this table into a position
// in its own button list. Style -1 belongs to "...": with it VISUALLEVEL is the index of a map
// icon and no longer a plain symbol number.
const SymbolButton SYMBOLS[] = {{"l1", "editor_level_levelsymbol_none", -2, 2.5},
                                {"l2", "editor_level_levelsymbol_numbers", 0, 3.5},
                                {"l3", "editor_level_levelsymbol_text", 1, 2.5},
                                {"l4", "editor_level_levelsymbol_dots", 2, 2.5},
                                {"l5", "...", -1, 2}};

// makeselection counts from 1, so state 0 marks "s1". A stored value out of range is clamped for
// the marking only, so a 5 marks "s3" and stays 5 in the record.
void markstate(const ObjectRecord& e) {
    const int state = std::clamp(static_cast<int>(e.values[COMPLETED]), 0, 2);
    makeselection({"s1", "s2", "s3"}, state + 1);
}

// A style that the table lacks is marked as "l2", the fallback of symbolbutton, while the record
// keeps its own value.
void marksymbol(const ObjectRecord& e) {
    const std::string marked = symbolbutton(static_cast<int>(e.values[VISUALSTYLE]));
    for (int i = 0; i < 5; ++i)
        if (marked == SYMBOLS[i].func) makeselection({"l1", "l2", "l3", "l4", "l5"}, i + 1);
}

void markcolourtarget() {
    makeselection({"setcolour", "setclearcolour"}, g_clearcolour ? 2 : 1);
}

// The symbol preview shows the entrance's symbol: its style and number.
void showsymbol(const ObjectRecord& e) {
    // The preview's id is not stored anywhere; it is found again by its button group and class.
    // Once the dialogue's objects are gone the loop finds nothing and does no harm.
    for (ObjectId id : host_getbuttongroup(ADDLEVEL_GROUP))
        if (ObjectRecord* r = getobject(id); r && r->className == "Editor_levelnum") {
            r->values[LEVELNUMBER] = e.values[VISUALLEVEL];
            r->values[LEVELSTYLE] = e.values[VISUALSTYLE];
        }
}

std::string entrancelabel(const ObjectRecord& e) {
    if (!e.strings[U_LEVELNAME].empty()) return e.strings[U_LEVELNAME];
    return e.strings[U_LEVELFILE];
}

// Runs down the screen with y as the current line, counted in tiles. It also works without an
// entrance: the target button gets an empty label and the marking at the end is skipped.
void drawaddlevel(const std::string& name, const std::string& group) {
    const double f = tile(), cx = centrex();
    ObjectRecord* e = entrance();
    double y = 1.5 * f;
    writetext(langtext("editor_level_levelsetup"), 0, cx, y, name, centred());
    y += 2 * f;
    writetext(langtext("editor_level_leveltarget"), 0, cx, y, name, centred());
    y += f;
    ButtonOptions target = ingroup(group);
    // The target is fixed in the pack "levels"; addlevelpress ignores the press there as well, so
    // the two tests must agree.
    target.disabled = pack() == "levels";
    // The level's name is a player's text: drawn with the codes off.
    createbutton("changelevel", cx, y, 2, 16, 1, e ? entrancelabel(*e) : "", name, target);

    y += 2 * f;
    writetext(langtext("editor_level_iconcolour"), 0, cx - 8 * f, y, name, centred());
    createbutton("setcolour", cx - 8 * f, y + f, 2, 8, 1, langtext("editor_level_setcolour"), name,
                 ingroup(group));
    createbutton("setclearcolour", cx - 8 * f, y + 2 * f, 2, 8, 1,
                 langtext("editor_level_setclearcolour"), name, ingroup(group));
    const ObjectId selector = host_specialcreate("Editor_colourselector");
    if (ObjectRecord* s = getobject(selector)) {
        s->layer = 2;
        s->x = cx + 4 * f;
        s->y = y + 1.5 * f;
        s->values[3] = s->x;
        s->values[4] = s->y;
        std::string palette = host_read("level", "general", "palette");
        // The name comes out of a level file and is joined into a path, so one that fails the
        // check is replaced by the default palette.
        if (!is_safe_name(palette)) palette = "default.png";
        s->strings[1] = "Data/Palettes/" + palette;
        s->strings[2] = ADDLEVEL_MENU;
        s->strings[BUTTONID] = group;
        s->scaleX = s->scaleY = 24;
        // Seven columns by five rows, the same limits that addlevel_setcolour tests (0..6 and
        // 0..4). A change here needs a change there.
        s->values[PALETTE_WIDTH] = 7;
        s->values[PALETTE_HEIGHT] = 5;
    }
    markcolourtarget();

    y += 4 * f;
    writetext(langtext("editor_level_initialstate"), 0, cx, y, name, centred());
    y += f;
    for (int i = 0; i < 3; ++i) {
        const char* texts[] = {"editor_level_initialstate_hidden",
                               "editor_level_initialstate_normal",
                               "editor_level_initialstate_opened"};
        createbutton(STATE_BUTTONS[i], cx + (i - 1) * 4 * f, y, 2, 3.5, 1, langtext(texts[i]), name,
                     ingroup(group, true));
    }

    y += 2 * f;
    writetext(langtext("editor_level_levelsymbol"), 0, cx, y, name, centred());
    y += f;
    double x = cx - 8 * f;
    for (const SymbolButton& s : SYMBOLS) {
        const std::string text = s.text[0] == '.' ? s.text : langtext(s.text);
        // A label longer than the button widens it.
        const double w = std::max(s.width, getdynamicbuttonwidth(text).width);
        // x is the left edge while createbutton takes the centre, hence the half width. With
        // 24-pixel tiles and a width of 2.5, the first button starts at cx - 192, is centred at cx
        // - 162, and the next starts at cx - 120 after a gap of half a tile.
        createbutton(s.func, x + w * f / 2, y, 2, w, 1, text, name, ingroup(group, true));
        x += (w + 0.5) * f;
    }

    y += 2 * f;
    writetext(langtext("editor_level_levelsymbol_symbol"), 0, cx, y, name, centred());
    y += f;
    const char* arrows[] = {"y--", "y-", "y+", "y++"};
    const char* labels[] = {"<<", "<", ">", ">>"};
    // Offsets in tiles from the centre; the space between -2 and 2 is left for the symbol preview.
    const double at[] = {-3, -2, 2, 3};
    for (int i = 0; i < 4; ++i)
        createbutton(arrows[i], cx + at[i] * f, y, 2, 1, 1, labels[i], name, ingroup(group));
    const ObjectId preview = host_specialcreate("Editor_levelnum");
    if (ObjectRecord* p = getobject(preview)) {
        p->layer = 3;
        p->x = cx;
        p->y = y;
        // Putting the preview in the button group is what lets showsymbol fill it and removeextras
        // take it away.
        p->strings[BUTTONID] = group;
    }

    y += 2 * f;
    createbutton("return", cx, y, 2, 16, 1, langtext("return"), name, returnbutton(group));
    createbutton("removelevel", cx, y + 2 * f, 2, 16, 1, langtext("editor_level_remove"), name,
                 ingroup(group));
    // The marking comes last because it works on the buttons and the preview made above.
    if (e) {
        markstate(*e);
        marksymbol(*e);
        showsymbol(*e);
    }
    findmenupos("changelevel");
}

// Mirrors the rows that drawaddlevel places, top to bottom. It can be fixed at install because
// this dialogue has the same buttons each time, unlike the lists, which build their grid while
// drawing.
CursorGrids addlevelgrid() {
    CursorGrids g;
    g.grids[DEFAULT_GRID] = {row({"changelevel"}),
                             row({"setcolour"}),
                             row({"setclearcolour"}),
                             row({"s1", "s2", "s3"}),
                             row({"l1", "l2", "l3", "l4", "l5"}),
                             row({"y--", "y-", "y+", "y++"}, "cursor"),
                             row({"return"}),
                             row({"removelevel"})};
    return g;
}

// The dialogue's own objects that are no buttons go with it.
void removeextras(const std::string& group) {
    for (ObjectId id : host_getbuttongroup(group))
        if (const ObjectRecord* r = getobject(id);
            r && (r->className == "Editor_colourselector" || r->className == "Editor_levelnum" ||
                  r->className == "Editor_number"))
            host_cleanremove(id);
}

bool addlevelpress(const std::string& func) {
    ObjectRecord* e = entrance();
    // Handled before the entrance is tested, so the dialogue can still be closed when its target
    // is gone.
    if (func == "return") {
        removeextras(ADDLEVEL_GROUP);
        closemenu();
        return true;
    }
    if (!e) {
        host_alert("The level setup has no level entrance to set up");
        return false;
    }
    if (func == "changelevel") {
        // The press counts as handled although nothing opens.
        if (pack() == "levels") return true;
        if (menufuncs_find(LEVELSELECT_MENU)) submenu(LEVELSELECT_MENU);
        return true;
    }
    if (func == "setcolour" || func == "setclearcolour") {
        g_clearcolour = func == "setclearcolour";
        markcolourtarget();
        return true;
    }
    for (int i = 0; i < 3; ++i)
        if (func == STATE_BUTTONS[i]) {
            // The index is the stored state: 0 hidden, 1 normal, 2 opened.
            e->values[COMPLETED] = i;
            markstate(*e);
            changed();
            return true;
        }
    if (func.size() == 2 && func[0] == 'l') {
        // For "l5" the style becomes -1 at once, while VISUALLEVEL keeps its number until an icon
        // is picked. Leaving the icon list without a choice therefore shows the icon with the old
        // number.
        e->values[VISUALSTYLE] = symbolstyle(func);
        marksymbol(*e);
        showsymbol(*e);
        changed();
        // "..." chooses which of the map's own icons the entrance shows.
        if (func == "l5" && iconcount() > 0 && menufuncs_find(ICONSELECT_MENU))
            submenu(ICONSELECT_MENU);
        return true;
    }
    if (const int step = stepof(func)) {
        // Clamping keeps the big steps in range: 5 with "<<" would be -5 and becomes 0. The same
        // number also serves as the icon index when the style is -1.
        e->values[VISUALLEVEL] =
            std::clamp(static_cast<int>(e->values[VISUALLEVEL]) + step, 0, SYMBOL_MAX);
        showsymbol(*e);
        changed();
        return true;
    }
    if (func == "removelevel") {
        // The position is copied while the record is certain to exist, and e is not read again
        // once removetile has been called.
        const int x = static_cast<int>(e->values[XPOS]), y = static_cast<int>(e->values[YPOS]);
        removeextras(ADDLEVEL_GROUP);
        closemenu();
        removetile(e->fixed, x, y);
        // Clears the target so that later calls of entrance() do not look up the removed object.
        if (g_load.editor) g_load.editor->values[EDITTARGET] = 0;
        changed();
        return true;
    }
    return false;
}

// ---- levelselect ---------------------------------------------------------------------------

void drawlevelselect(const std::string& name, const std::string& group) {
    // Runs again for a new page or sort order, so it reads the levels, works out the page and
    // rebuilds the cursor grid from scratch each time.
    const double f = tile(), cx = centrex();
    double y = 1.5 * f;
    writetext(langtext("editor_level_leveltarget"), 0, cx, y, name, centred());
    y += 2 * f;
    createbutton("return", cx, y, 2, 10, 1, langtext("return"), name, returnbutton(group));
    y += f;
    ButtonOptions sort = ingroup(group);
    sort.selected = g_load.editor2 && g_load.editor2->values[SORTING] == 1;
    createbutton("sort", cx - 11 * f, y, 2, 10, 1, langtext("editor_levellist_sort"), name, sort);
    ButtonOptions types = ingroup(group);
    types.selected = g_load.editor2 && g_load.editor2->values[SORTING_TYPES] == 1;
    createbutton("sorttypes", cx + 11 * f, y, 2, 10, 1, langtext("editor_levellist_sorttypes"),
                 name, types);

    const std::vector<PackLevel> levels = levelselect_levels();
    const int last = lastpage(static_cast<int>(levels.size()), LEVELSELECT_PAGE);
    const int page = menupage(name, last);
    // Starts with the two rows that are there even when the pack has no levels to offer, so the
    // grid is never empty.
    CursorGrid grid{row({"return"}), row({"sort", "sorttypes"})};
    y += 2 * f;
    CursorRow current;
    const size_t first = static_cast<size_t>(page) * LEVELSELECT_PAGE;
    for (size_t i = first; i < levels.size() && i < first + LEVELSELECT_PAGE; ++i) {
        // Counted from the start of the page, so a page begins in the left column whatever its
        // first index is. The columns sit at cx - 11, cx and cx + 11 tiles, in line with the sort
        // buttons.
        const int column = static_cast<int>((i - first) % 3);
        ButtonOptions o = ingroup(group);
        // The function string is the full file name without its extension, which levelselectpress
        // hands to addlevel_setlevel; only the label is cut.
        createbutton(levels[i].file, cx + (column - 1) * 11 * f, y, 2, 10, 1,
                     cuttext(levels[i].name, 14, "..."), name, o);
        current.cells.emplace_back(levels[i].file);
        // A row goes into the grid when its third cell is filled. Seven levels give rows of 3, 3
        // and 1, the last one added after the loop.
        if (column == 2) {
            grid.push_back(current);
            current = {};
            y += f;
        }
    }
    // An unfinished row still needs its place in the grid; an empty one must not get in, as the
    // cursor would have no button there.
    if (!current.cells.empty()) {
        grid.push_back(current);
        y += f;
    }
    PageArrowSpec arrows;
    arrows.x = cx;
    arrows.y = g_load.screenh - 1.5 * f;
    arrows.halfwidth = 5;
    arrows.pagetext = "editor_levellist_page";
    if (auto arrowrow = createpagearrows(name, group, page, last, arrows))
        grid.push_back(*arrowrow);
    // A new page may have fewer rows than the one before. With the cursor on row 9 and a grid of 4
    // rows it moves to row 3, the last one. The grid has at least two rows, so the limit cannot
    // fall below 1.
    if (g_load.editor2)
        g_load.editor2->values[MENU_YPOS] = std::min<double>(g_load.editor2->values[MENU_YPOS],
                                                             static_cast<double>(grid.size()) - 1);
    buildmenustructure(grid);
}

bool levelselectpress(const std::string& func) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "sort" || func == "sorttypes") {
        if (g_load.editor2) {
            double& v = g_load.editor2->values[func == "sort" ? SORTING : SORTING_TYPES];
            v = v == 1 ? 0 : 1;
        }
        // Enters the menu again so that the list is drawn in the new order.
        changemenu(LEVELSELECT_MENU);
        return true;
    }
    if (func.rfind("scroll_", 0) == 0) return false; // the host turns the page
    // Whatever is left is taken for a level's file name. When addlevel_setlevel refuses it, the
    // list stays open and the press counts as not handled.
    if (!addlevel_setlevel(func)) return false;
    closemenu();
    ObjectRecord* e = entrance();
    // Done after closemenu, because the button that shows the target belongs to the level setup
    // underneath.
    if (e) updatebuttontext("changelevel", entrancelabel(*e), ADDLEVEL_MENU);
    // The level setup is back where it was left.
    findmenupos("changelevel");
    return true;
}

// ---- maplevelselect ------------------------------------------------------------------------

constexpr const char* MAPLEVEL_GROUP = "MapLevelSelect";

// The host's list of the levels a map may return to: every level of the pack, three a row,
// one page.
void drawmaplevelselect(const std::string& name, const std::string& group) {
    const double f = tile(), cx = centrex();
    writetext(langtext("editor_level_leveltarget"), 0, cx, 1.5 * f, name, centred());
    createbutton("return", cx, 3 * f, 2, 10, 1, langtext("return"), name, returnbutton(group));
    CursorGrid grid{row({"return"})};
    CursorRow current;
    double y = 5 * f;
    const std::vector<PackLevel> levels = levelselect_levels();
    // There are no page arrows here, so levels beyond the first LEVELSELECT_PAGE are not offered.
    for (size_t i = 0; i < levels.size() && i < static_cast<size_t>(LEVELSELECT_PAGE); ++i) {
        const int column = static_cast<int>(i % 3);
        // The labels are written under "leveltext" and not under the menu's name, so the leave
        // handler has to clear that name itself.
        createbutton(levels[i].file, cx + (column - 1) * 11 * f, y, 2, 10, 1,
                     cuttext(levels[i].name, 14, "..."), "leveltext", ingroup(group));
        current.cells.emplace_back(levels[i].file);
        if (column == 2) {
            grid.push_back(current);
            current = {};
            y += f;
        }
    }
    if (!current.cells.empty()) grid.push_back(current);
    buildmenustructure(grid);
}

bool maplevelselectpress(const std::string& func) {
    if (func == "return") {
        closemenu();
        return true;
    }
    // The list is read again to match the press against real levels and to get the full name,
    // since the button's label may have been cut.
    for (const PackLevel& l : levelselect_levels())
        if (l.file == func) {
            // The choice must be stored before the menu closes: the leave handler reads
            // CUSTOMPARENTNAME to relabel the parent menu's button.
            maplevelselect_choose(l.file, l.name);
            closemenu();
            return true;
        }
    return false;
}

// ---- icons, iconselect and spriteselect ----------------------------------------------------

// The icon index a press names, none for another button or an index the map has not got.
std::optional<int> pressedicon(const std::string& func) {
    int i = -1;
    const auto [end, ec] = std::from_chars(func.data(), func.data() + func.size(), i);
    // The end test refuses trailing text. With five icons "4" gives 4, while "5", "-1", "4x" and
    // an empty string give none, so names of other buttons fall through.
    if (func.empty() || ec != std::errc{} || end != func.data() + func.size() || i < 0 ||
        i >= iconcount())
        return std::nullopt;
    return i;
}

// A press in "iconselect" gives the entrance that icon as its symbol; one in "icons" lets the
// sprite list choose that icon's image. Either way the list goes back where it came from.
bool iconpress(const std::string& func) {
    if (func == "return") {
        closemenu();
        return true;
    }
    const auto icon = pressedicon(func);
    if (!icon) return false;
    // Both icon menus share one button group and one route, so the open menu tells which action is
    // meant. The test has to come before closemenu changes the answer.
    if (currentmenu() == ICONSELECT_MENU) {
        ObjectRecord* e = entrance();
        if (!e) {
            host_alert("The icon list has no level entrance to give an icon");
            return false;
        }
        // Style and number belong together: -1 makes the number count as an icon index, so setting
        // just one of them would show a different symbol.
        e->values[VISUALSTYLE] = -1;
        e->values[VISUALLEVEL] = *icon;
        changed();
        closemenu();
        // Marked after closing, as these buttons and the preview are part of the level setup that
        // is on top again.
        marksymbol(*e);
        showsymbol(*e);
        return true;
    }
    if (!menufuncs_find(SPRITESELECT_MENU)) return false;
    // Set before the sprite list opens. It stays set until spritepress either uses it or is told
    // to return.
    g_iconimage = *icon;
    submenu(SPRITESELECT_MENU, std::vector<std::string>{"0", "1"});
    return true;
}

// A sprite chosen for the map icon being set up becomes its image.
bool spritepress(const std::string& func, ObjectId button) {
    if (func == "return") {
        // Forgetting the icon matters because the object editor uses the same sprite list; a
        // leftover index would make its next choice change a map icon.
        g_iconimage = -1;
        closemenu();
        return true;
    }
    const ObjectRecord* b = getobject(button);
    // With no icon waiting this declines the press, and the route then offers it to the object
    // editor.
    if (g_iconimage < 0 || !b || b->strings[BUTTONNAME].empty()) return false;
    // The sprite's name and mode are read from the button before closemenu, which may remove it.
    savechange(LevelIconFields{g_iconimage, b->strings[BUTTONNAME], b->values[MODE] == 1});
    g_iconimage = -1;
    changed();
    closemenu();
    return true;
}

// Draws the icons ten to a row for both icon menus. A map without icons gets the return button
// alone.
void drawicons(const std::string& name, const std::string& group) {
    const double f = tile(), cx = centrex();
    createbutton("return", cx, 1.5 * f, 2, 16, 1, langtext("return"), name, returnbutton(group));
    const int count = iconcount();
    CursorGrid grid{row({"return"})};
    CursorRow current;
    const double cell = 2 * f;
    const double top = 4 * g_load.tilesize + f;
    for (int i = 0; i < count; ++i) {
        const int column = i % 10, line = i / 10;
        const ObjectId id = host_create("Editor_spritebutton");
        if (ObjectRecord* b = getobject(id)) {
            b->strings[BUTTONID] = group;
            b->strings[UNITTYPE] = group;
            // pressedicon turns this decimal text back into the index, so it must hold nothing but
            // the number.
            b->strings[BUTTONFUNC] = std::to_string(i);
            b->values[XPOS] = column;
            b->values[YPOS] = line;
            b->values[TYPE] = i;
            // Subtracting 4.5 centres ten columns: with cells of two tiles, column 0 lies 9 tiles
            // left of the centre and column 9 lies 9 tiles right of it.
            b->x = cx + (column - 4.5) * cell;
            b->y = top + line * cell;
            b->layer = 2;
            const ObjectId symbol = host_specialcreate("Editor_levelnum");
            // The button's picture is a separate symbol object at the same spot, one layer higher.
            // It gets the number and style -1 pair that iconpress writes to an entrance, so the
            // list shows what the choice will look like.
            if (ObjectRecord* s = getobject(symbol)) {
                s->layer = 3;
                s->x = b->x;
                s->y = b->y;
                // Gives each icon its own negative number: icon 0 gets -1 and icon 3 gets -4.
                s->values[ONLINE] = -1 - i;
                s->values[LEVELNUMBER] = i;
                s->values[LEVELSTYLE] = -1;
                s->flags[SPECIAL] = true;
                s->strings[BUTTONID] = group;
            }
        }
        current.cells.emplace_back(std::to_string(i), "cursor");
        // The last icon closes its row too, so no row is left over after the loop.
        if (column == 9 || i == count - 1) {
            grid.push_back(current);
            current = {};
        }
    }
    buildmenustructure(grid);
}

// Without the image list of the resource lists, a plain list of the game's first frames.
void plainspritelist(const std::string& name, const std::string& group) {
    const double f = tile(), cx = centrex();
    createbutton("return", cx, 1.5 * f, 2, 16, 1, langtext("return"), name, returnbutton(group));
    CursorGrid grid{row({"return"})};
    CursorRow current;
    int i = 0;
    for (const std::string& file : host_filelist("Data/Sprites/", "*_0_1.png")) {
        // Caps the list at 20 rows of four, as it has no pages.
        if (i >= 80) break;
        // The suffix "_0_1.png" is 8 characters long, so "rock_0_1.png" becomes "rock".
        const std::string sprite = file.substr(0, file.size() - 8);
        const int column = i % 4;
        ButtonOptions o = ingroup("SpriteButton");
        // The four columns are 8 tiles apart, at -12, -4, 4 and 12 tiles from the centre. The
        // division i / 4 is a whole-number one and gives the row.
        createbutton(sprite, cx + (column - 1.5) * 8 * f, 3 * f + (i / 4) * f, 2, 7, 1,
                     cuttext(sprite, 12, "..."), "leveltext", o);
        current.cells.emplace_back(sprite);
        if (column == 3) {
            grid.push_back(current);
            current = {};
        }
        ++i;
    }
    if (!current.cells.empty()) grid.push_back(current);
    buildmenustructure(grid);
}

// ---- setpath -------------------------------------------------------------------------------

bool targetedpath() {
    // True only while the path dialogue is the open menu, was entered with 1 as its first extra,
    // and the target really is a path. Otherwise the dialogue changes the editor's values alone.
    return enteredwith(SETPATH_MENU).number(0) == 1 && pathrecord() != nullptr;
}

void showrequirement() {
    const double req = g_load.editor ? g_load.editor->values[PATHREQUIREMENT] : 0;
    // Finds the counter by group and class, as showsymbol does for its preview.
    for (ObjectId id : host_getbuttongroup(PATH_GROUP))
        if (ObjectRecord* r = getobject(id); r && r->className == "Editor_number")
            r->values[COUNTER_VALUE] = req;
}

void markpath() {
    // Brings the marks and the counter in line with the editor's values. makeselection counts from
    // 1, so gate 2 marks "s3"; values out of range are clamped for the marking and stay as they
    // are.
    if (!g_load.editor) return;
    makeselection({"hidden", "visible"},
                  std::clamp(static_cast<int>(g_load.editor->values[PATHSTYLE]), 0, 1) + 1);
    makeselection({"s1", "s2", "s3", "s4", "s5"},
                  std::clamp(static_cast<int>(g_load.editor->values[PATHGATE]), 0, 4) + 1);
    showrequirement();
}

std::string pathobjectname(const std::string& cls) {
    // Both a class missing from the tile list and an entry without a name show the text for
    // "unknown".
    auto it = g_metadata.tileslist.find(cls);
    if (it == g_metadata.tileslist.end() || !it->second.name) return langtext("unknown");
    return *it->second.name;
}

void drawsetpath(const std::string& name, const std::string& group, const MenuExtra& extra) {
    ObjectRecord* ed = g_load.editor;
    if (!ed) return;
    const bool targeted = extra.number(0) == 1;
    std::string object = ed->strings[PATHOBJECT];
    // For an existing path the record's values are loaded into the editor first, so that marking
    // and pressing work on one set of values in both modes; writeback copies them the other way.
    // The object is only shown here and does not replace the editor's PATHOBJECT.
    if (ObjectRecord* p = pathrecord(); targeted && p) {
        ed->values[PATHSTYLE] = p->values[PATH_STYLE];
        ed->values[PATHGATE] = p->values[PATH_GATE];
        ed->values[PATHREQUIREMENT] = p->values[PATH_REQUIREMENT];
        object = p->strings[PATH_OBJECT];
    }
    const double f = tile(), cx = centrex();
    double y = middley() - 5 * f;
    writetext(langtext("editor_path_settings"), 0, cx, y, name, centred());
    y += 2 * f;
    writetext(langtext("editor_path_object") + " " + pathobjectname(object), 0, cx, y, name, true,
              2, true, std::nullopt, 0, 0, false, true);
    y += 2 * f;
    createbutton("hidden", cx - 4 * f, y, 2, 8, 1, langtext("editor_path_pathstate_hidden"), name,
                 ingroup(group));
    createbutton("visible", cx + 4 * f, y, 2, 8, 1, langtext("editor_path_pathstate_visible"), name,
                 ingroup(group));
    y += 2 * f;
    writetext(langtext("editor_path_locked"), 0, cx, y, name, centred());
    y += f;
    const char* gates[] = {"no", "editor_path_locked_levels", "editor_path_locked_maps",
                           "editor_path_locked_orbs", "editor_path_locked_loclevels"};
    // One centred row, each button at least 6 tiles and as wide as its label.
    double widths[5], total = 4 * 0.5;
    for (int i = 0; i < 5; ++i) {
        widths[i] = getdynamicbuttonwidth(langtext(gates[i]), 6).width;
        total += widths[i];
    }
    // Half the total width left of the centre is where the row starts. Five buttons of 6 tiles
    // with four half-tile gaps make 32 tiles: the row starts at -16, its first button is centred
    // at -13 and the second begins at -9.5.
    double gx = cx - total * f / 2;
    for (int i = 0; i < 5; ++i) {
        createbutton("s" + std::to_string(i + 1), gx + widths[i] * f / 2, y, 2, widths[i], 1,
                     langtext(gates[i]), name, ingroup(group));
        gx += (widths[i] + 0.5) * f;
    }
    y += 2 * f;
    const char* arrows[] = {"y--", "y-", "y+", "y++"};
    const char* labels[] = {"<<", "<", ">", ">>"};
    const double at[] = {-2, -1, 1, 2};
    for (int i = 0; i < 4; ++i)
        createbutton(arrows[i], cx + at[i] * f, y, 2, 1, 1, labels[i], name, ingroup(group));
    const ObjectId number = host_specialcreate("Editor_number");
    if (ObjectRecord* n = getobject(number)) {
        n->strings[GROUP] = "PathSetup";
        // showrequirement and removeextras find the counter through this group.
        n->strings[BUTTONID] = group;
        n->layer = 3;
        n->x = cx;
        n->y = y;
    }
    y += 2 * f;
    createbutton("return", cx, y, 2, 16, 1, langtext("return"), name, returnbutton(group));
    // Needs the buttons and the counter to exist, and the record's values to be loaded already.
    markpath();
    findmenupos("hidden");
}

// Has to follow the rows of drawsetpath, with the same function strings.
CursorGrids setpathgrid() {
    CursorGrids g;
    g.grids[DEFAULT_GRID] = {row({"hidden", "visible"}), row({"s1", "s2", "s3", "s4", "s5"}),
                             row({"y--", "y-", "y+", "y++"}, "cursor"), row({"return"})};
    return g;
}

// A targeted record takes every value the dialogue shows.
void writeback() {
    ObjectRecord* p = pathrecord();
    // targetedpath depends on the open menu, so this works only before the dialogue is closed.
    if (!p || !targetedpath() || !g_load.editor) return;
    p->values[PATH_STYLE] = g_load.editor->values[PATHSTYLE];
    p->values[PATH_GATE] = g_load.editor->values[PATHGATE];
    p->values[PATH_REQUIREMENT] = g_load.editor->values[PATHREQUIREMENT];
    changed();
}

bool setpathpress(const std::string& func) {
    ObjectRecord* ed = g_load.editor;
    if (!ed) return false;
    if (func == "return") {
        // The counter is no button, so it is removed separately. Nothing has to be saved here, as
        // each earlier press has already been written back.
        removeextras(PATH_GROUP);
        closemenu();
        host_cursorvisible(1);
        return true;
    }
    if (func == "hidden" || func == "visible") {
        ed->values[PATHSTYLE] = func == "visible" ? 1 : 0;
    } else if (func.size() == 2 && func[0] == 's' && func[1] >= '1' && func[1] <= '5') {
        // The digit gives the gate directly: "s1" stores 0 and "s5" stores 4.
        ed->values[PATHGATE] = func[1] - '1';
    } else if (const int step = stepof(func)) {
        ed->values[PATHREQUIREMENT] =
            std::clamp(static_cast<int>(ed->values[PATHREQUIREMENT]) + step, 0, REQUIREMENT_MAX);
    } else {
        return false;
    }
    // Every accepted change reaches this point: the display is refreshed, and an existing path
    // takes the new values at once.
    markpath();
    writeback();
    return true;
}

MenuEntry entry(const std::string& group, std::optional<std::string> esc) {
    MenuEntry e;
    e.button = group;
    e.escbutton = std::move(esc);
    return e;
}

} // namespace

// ---- Public --------------------------------------------------------------------------------

int symbolstyle(const std::string& button) {
    // An unknown button gives 0, the style of "l2", which matches the fallback of symbolbutton.
    for (const SymbolButton& s : SYMBOLS)
        if (button == s.func) return s.style;
    return 0;
}

// The reverse of symbolstyle: -2 gives "l1", and a style missing from the table gives "l2".
std::string symbolbutton(int style) {
    for (const SymbolButton& s : SYMBOLS)
        if (style == s.style) return s.func;
    return "l2";
}

// Reads the pack's folder and each listed level's header anew on every call, so a result is
// current but not cheap. It also leaves the host's "level" file set to the last level read.
std::vector<PackLevel> levelselect_levels() {
    std::vector<PackLevel> out;
    const std::string p = pack();
    if (!is_safe_name(p)) return out;
    const std::string folder = "Data/Worlds/" + p + "/";
    const std::string editing = g_load.editor ? g_load.editor->strings[LEVELFILE] : "";
    for (const std::string& file : host_filelist(folder, "*.ld")) {
        const std::string stem = file.substr(0, file.size() - 3);
        // The level open in the editor is left out of its own list. Names that fail the check are
        // dropped because the stems are later joined into paths.
        if (stem.empty() || stem == editing || !is_safe_name(stem)) continue;
        host_setfile("level", folder + file);
        PackLevel l;
        l.file = stem;
        l.name = host_read("level", "general", "name");
        if (l.name.empty()) l.name = stem;
        l.map = host_read("level", "general", "leveltype") == "1";
        // A name such as "12level" gets the number 12, and "abclevel" gets -1. The size test
        // leaves out the bare name "level", which has nothing in front to read.
        if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, "level") == 0)
            l.id = readnumber(stem.substr(0, stem.size() - 5)).value_or(-1);
        out.push_back(std::move(l));
    }
    const bool byname = g_load.editor2 && g_load.editor2->values[SORTING] == 1;
    const bool mapsfirst = g_load.editor2 && g_load.editor2->values[SORTING_TYPES] == 1;
    // Maps come first if asked for, then the name or the number decides. By number "2level"
    // precedes "10level", which a comparison of file names would reverse. Levels with equal names
    // keep the order of the file list because the sort is stable.
    std::stable_sort(out.begin(), out.end(), [&](const PackLevel& a, const PackLevel& b) {
        if (mapsfirst && a.map != b.map) return a.map;
        if (byname) return a.name < b.name;
        if (a.id != b.id) return a.id < b.id;
        return a.file < b.file;
    });
    return out;
}

bool addlevel_setcolour(int col, int row) {
    ObjectRecord* e = entrance();
    // The limits are those of the 7 by 5 palette shown by the selector; a cell outside it changes
    // nothing.
    if (!e || col < 0 || col > 6 || row < 0 || row > 4) return false;
    const std::string text = std::to_string(col) + "," + std::to_string(row);
    // The colour is stored as text, so column 3 and row 2 become "3,2". g_clearcolour decides
    // which of the two fields takes it.
    e->strings[g_clearcolour ? CLEARCOLOUR : COLOUR] = text;
    // Only the normal colour is applied to the object on the map straight away; the cleared colour
    // is just stored.
    if (!g_clearcolour) host_setcolour(e->fixed, col, row);
    changed();
    return true;
}

bool addlevel_setlevel(const std::string& file) {
    ObjectRecord* e = entrance();
    const std::string p = pack();
    // The checks come before any write, so a refused or missing level leaves the entrance as it
    // was.
    if (!e || !is_safe_name(file) || !is_safe_name(p)) return false;
    const std::string path = "Data/Worlds/" + p + "/" + file + ".ld";
    if (!host_findfile(path)) {
        host_alert("The pack " + p + " has no level " + file);
        return false;
    }
    host_setfile("level", path);
    std::string name = host_read("level", "general", "name");
    e->strings[U_LEVELFILE] = file;
    // A level without a name is shown by its file name, as in the list.
    e->strings[U_LEVELNAME] = name.empty() ? file : name;
    changed();
    return true;
}

void maplevelselect_choose(const std::string& file, const std::string& name) {
    if (!g_load.editor2) return;
    g_load.editor2->strings[CUSTOMPARENT] = file;
    g_load.editor2->strings[CUSTOMPARENTNAME] = name;
}

void maplevelmenus_install(MenuData& data) {
    // Installing starts with the normal colour selected and no icon waiting for an image.
    g_clearcolour = false;
    g_iconimage = -1;
    MenuEntry add = entry(ADDLEVEL_GROUP, "return");
    add.enter = [](const std::string&, const std::string& name, const std::string& group,
                   const MenuExtra&) { drawaddlevel(name, group); };
    add.structure = addlevelgrid();
    data.menufuncs[ADDLEVEL_MENU] = add;

    MenuEntry select = entry(LEVELSELECT_GROUP, "return");
    select.enter = [](const std::string&, const std::string& name, const std::string& group,
                      const MenuExtra&) { drawlevelselect(name, group); };
    select.leave = [](const std::string&, const std::string&, const std::string&,
                      const MenuExtra&) {
        host_delete("LevelButton");
        host_letterclear("leveltext");
    };
    // The grid starts out empty because it depends on the levels found; drawlevelselect hands over
    // the real one through buildmenustructure.
    select.structure = CursorGrids{{}, true};
    data.menufuncs[LEVELSELECT_MENU] = select;

    MenuEntry back = entry(MAPLEVEL_GROUP, "return");
    back.enter = [](const std::string&, const std::string& name, const std::string& group,
                    const MenuExtra&) { drawmaplevelselect(name, group); };
    back.structure = CursorGrids{{}, true};
    // Runs on return as well as after a choice, so the parent's button is written again with
    // whatever name is stored at that moment.
    back.leave = [](const std::string& parent, const std::string&, const std::string&,
                    const MenuExtra&) {
        host_delete("LevelButton");
        host_letterclear("leveltext");
        if (g_load.editor2)
            updatebuttontext("changelevel", g_load.editor2->strings[CUSTOMPARENTNAME], parent);
    };
    data.menufuncs[MAPLEVELSELECT_MENU] = back;

    // One drawing function and one group serve both menus; iconpress tells them apart by the open
    // menu.
    for (const char* name : {ICONS_MENU, ICONSELECT_MENU}) {
        MenuEntry icons = entry(ICON_GROUP, "return");
        icons.slide = std::pair{1.0, 0.0};
        icons.slide_leave = std::pair{-1.0, 0.0};
        icons.enter = [](const std::string&, const std::string& menu, const std::string& group,
                         const MenuExtra&) { drawicons(menu, group); };
        icons.structure = CursorGrids{{}, true};
        data.menufuncs[name] = icons;
    }

    MenuEntry sprites = entry(SPRITE_GROUP, "return");
    sprites.enter = [](const std::string& parent, const std::string& name, const std::string& group,
                       const MenuExtra& extra) {
        // Looked up when the menu opens and not at install, so the builder may be registered later
        // than this menu.
        if (menudata().menudata_customscript.count("spritelist"))
            menudata_runbuilder("spritelist", parent, name, group, extra);
        else
            plainspritelist(name, group);
    };
    sprites.leave = [](const std::string&, const std::string&, const std::string&,
                       const MenuExtra&) {
        host_delete("SpriteButton");
        host_letterclear("leveltext");
    };
    sprites.structure = CursorGrids{{}, true};
    data.menufuncs[SPRITESELECT_MENU] = sprites;

    MenuEntry path = entry(PATH_GROUP, "return");
    path.enter = [](const std::string&, const std::string& name, const std::string& group,
                    const MenuExtra& extra) { drawsetpath(name, group, extra); };
    path.structure = setpathgrid();
    data.menufuncs[SETPATH_MENU] = path;

    host_setbuttonroute(ADDLEVEL_GROUP, [](const std::string& func, const std::string&, ObjectId) {
        return addlevelpress(func);
    });
    host_setbuttonroute(LEVELSELECT_GROUP, [](const std::string& func, const std::string&,
                                              ObjectId) { return levelselectpress(func); });
    host_setbuttonroute(MAPLEVEL_GROUP, [](const std::string& func, const std::string&, ObjectId) {
        return maplevelselectpress(func);
    });
    host_setbuttonroute(ICON_GROUP, [](const std::string& func, const std::string&, ObjectId) {
        return iconpress(func);
    });
    // The sprite list serves a map icon's image and the object editor's sprite alike.
    host_setbuttonroute(SPRITE_GROUP,
                        [](const std::string& func, const std::string&, ObjectId button) {
                            // The order matters: spritepress takes "return" and any press made
                            // while an icon is waiting, and only what it declines reaches the
                            // object editor.
                            return spritepress(func, button) || objectedit_choosesprite(button);
                        });
    host_setbuttonroute(PATH_GROUP, [](const std::string& func, const std::string&, ObjectId) {
        return setpathpress(func);
    });
}

// Only hands over the installer; the menus and routes come into being when that is run.
void maplevelmenus_register() {
    menudata_addinstaller(maplevelmenus_install);
}

} // namespace rg
