/*
 * Draws the screens for getting, playing, reporting and uploading shared levels, and registers
 * each of them as a menu entry. An installer fills the menu table with one enter function per
 * screen. An enter function places texts and buttons by tile steps from the screen centre or the
 * top edge, and most then pass a grid of button function ids to buildmenustructure. The ids in
 * that grid must be the same strings createbutton was given, in the order the buttons appear. The
 * cursor position, error code and page limits live in the editor records of g_load, several of
 * which are checked for null before use. Button presses are not handled here.
 */
#include "menus/sharingmenus.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"

#include <algorithm>
#include <functional>

namespace rg {

namespace {

double tile() {
    return sharescreen_tile();
}

double centrex() {
    return sharescreen_centrex();
}

double centrey() {
    return sharescreen_centrey();
}

// A line of the screens: centred, free, optionally coloured, codes as asked.
void line(const std::string& text, double y, const std::string& menu, bool nocodes = false,
          std::optional<PaletteColour> colour = std::nullopt, double x = -1, bool centred = true) {
    // A negative x stands for the screen centre, so this helper cannot place text left of the
    // screen's edge.
    writetext(text, 0, x < 0 ? centrex() : x, y, menu, centred, std::nullopt, true, colour, 0, 0,
              false, nocodes);
}

void setstring4(int slot, const std::string& value) {
    if (g_load.editor4) g_load.editor4->setstring(slot, value);
}

// The cursor lives in the editor2 record; without that record the call does nothing, and the
// screen is still built.
void setcursor(int x, int y) {
    if (!g_load.editor2) return;
    g_load.editor2->values[MENU_XPOS] = x;
    g_load.editor2->values[MENU_YPOS] = y;
}

// A column of single-button rows, the cursor on `focus` ("" the first button).
void buildcolumn(const std::vector<std::string>& funcs, const std::string& focus = "") {
    CursorGrid grid;
    for (const std::string& f : funcs)
        grid.push_back(CursorRow({CursorCell(f)}));
    // The order matters: the cursor is reset to the first button, the new grid is handed over, and
    // only then is the focus searched for, since it has to be found among the buttons of this
    // grid.
    setcursor(0, 0);
    buildmenustructure(grid);
    if (!focus.empty()) findmenupos(focus);
}

// An empty code, also the result when the editor2 record is missing, makes errortext return an
// empty string.
std::string errorcode() {
    return g_load.editor2 ? g_load.editor2->strings[ERRORCODE] : "";
}

// A failure's code as the player reads it: in the player's words where the language has
// them, with the code after them for a report; the code alone otherwise.
std::string errortext(const std::string& code) {
    if (code.empty()) return "";
    // The language key is built from the code: "404" is looked up as "sharing_error_404". If the
    // language says "Not found" there, the player reads "Not found (404)"; if the lookup comes
    // back empty, just "404".
    const std::string said = langtext("sharing_error_" + code, true, true);
    return said.empty() ? code : said + " (" + code + ")";
}

std::string edition() {
    return currentedition();
}

// Reads a stored count without trusting its text: something that is not a number, zero or a
// negative value gives 0. The cap of one million is applied before the cast, because converting a
// double too large for an int is undefined. A fraction is cut, so 12.7 gives 12.
int storednumber(const std::string& text) {
    const auto v = parsenumber(text);
    return v && *v > 0 ? static_cast<int>(std::min(*v, 1e6)) : 0;
}

// ---- The page arrows of the featured screens -------------------------------------------------

// The arrows along the bottom of a featured screen for `page` of `pages`; the cursor row,
// nullopt when there is one page.
std::optional<CursorRow> featuredarrows(const std::string& menu, const std::string& group, int page,
                                        int pages) {
    PageArrowSpec spec;
    spec.x = centrex();
    spec.y = g_load.screenh - 1.5 * tile();
    spec.pagetext = "editor_spritelist_page";
    // Pages count from zero, so the last page is passed rather than the number of pages: with
    // three pages the arrows get 2.
    return createpagearrows(menu, group, page, pages - 1, spec);
}

// The cursor after a featured screen is drawn: a cursor below the top row goes to the last
// row, its column kept within the row; one on the top row goes to its first cell.
void bottomrowrule(const CursorGrid& grid) {
    if (grid.empty()) return;
    // Takes its limits from the last row of the grid, so it must run after the arrow row, if there
    // is one, has been added.
    keeplistcursor(static_cast<int>(grid.size()), static_cast<int>(grid.back().cells.size()));
}

// Where a screen uses this, it comes before buildmenustructure. A featured screen without levels
// leaves the value as it was.
void setxdim() {
    if (g_load.editor2) g_load.editor2->values[MENU_XDIM] = 1;
}

// ---- The featured list -----------------------------------------------------------------------

struct MarkPlace {
    // The same numbers onlinemarkkinds returns. A kind without a row in the table below is never
    // drawn, so a new mark needs a change in both places.
    int kind;
    double dx, dy; // tiles from the entry's centre
};
// Won and bonus side by side at the top, END and ALL IS DONE in the middle, converted below.
const MarkPlace MARK_PLACES[] = {
    {0, 6.5, -1.75}, {1, 7.4, -1.75}, {3, 6.5, 0}, {4, 7.4, 0}, {2, 6.95, 1.75}};

// Creates one mark and ties it to the button group by storing the group in its BUTTONID string.
// The position is written twice, as the current place and as the stored one, and the two must
// agree. If the new object has no record, nothing more is set.
void completionicon(int kind, double x, double y, const std::string& group) {
    const ObjectId id = host_create("Hud_completionicon");
    ObjectRecord* r = getobject(id);
    if (!r) return;
    r->values[ICON_DIRECTION] = kind;
    r->strings[BUTTONID] = group;
    r->x = x;
    r->y = y;
    r->layer = 2;
    r->values[BUTTON_STOREDX] = x;
    r->values[BUTTON_STOREDY] = y;
}

void featuredentry(int index, double x, double y, const std::string& menu, const std::string& group,
                   CursorGrid& grid) {
    const double t = tile();
    const OnlineLevel level = host_getlistlevel(index);
    const std::string name = featuredname(level.name);
    // The function id is the level code, a comma and the shortened name. The same string ends up
    // in the cursor grid at the end of this function, which is how the cursor cell finds this
    // button.
    const std::string func = level.code + "," + name;
    ButtonOptions o = ingroup(group);
    o.sliding = true;
    const CreatedButton button = createbutton(func, x, y, 1, 16, 5, "", menu, o);
    // The entry's texts are written over it: a blank label keeps the button from being
    // named by its function id.
    if (ObjectRecord* b = getobject(button.id)) b->strings[BUTTONTEXT] = " ";

    const double left = x - 3 * t;
    // Vertical offsets are in tiles from the entry's centre, negative ones above it; all texts
    // share one left edge, three tiles left of the centre.
    const auto write = [&](const std::string& text, double dy, PaletteColour colour) {
        writetext(text, 0, left, y + dy * t, menu, false, std::nullopt, true, colour, 0, 1, false,
                  true);
    };
    write(name, -2, {0, 3});
    write(langtext("by") + " " + featuredauthor(level.author), -1.2, {1, 4});
    write(level.subtitle, -0.4, {1, 3});
    const std::vector<std::string> lines = wordwrap(featuredtagline(level.tagline), 13 * t, true);
    // Only the first three wrapped lines are drawn, at 0.5, 1.25 and 2 tiles below the centre;
    // further lines are dropped so that they do not run into the entry below.
    for (size_t i = 0; i < lines.size() && i < 3; ++i)
        write(lines[i], 0.5 + 0.75 * static_cast<double>(i), {0, 3});

    const std::vector<int> kinds = onlinemarkkinds(level.code);
    // The loop runs over the places, not over the kinds found, so each mark has a fixed spot and a
    // missing one leaves a gap instead of moving the others.
    for (const MarkPlace& p : MARK_PLACES)
        if (std::find(kinds.begin(), kinds.end(), p.kind) != kinds.end())
            completionicon(p.kind, x + p.dx * t, y + p.dy * t, group);

    // Needs the button's id, so it has to come after createbutton.
    host_thumbnail("Temp/", level.code, index, 0, 0, button.id, 0, 3, -6 * t, -t, group, "");

    // An even index opens a new cursor row and the odd one after it joins that row. This relies on
    // the caller counting up from 0: entry 0 opens its own row and does not land beside "return".
    if (index % 2 == 0) grid.push_back(CursorRow());
    grid.back().cells.emplace_back(func);
}

void playlevels_featured(const std::string&, const std::string& menu, const std::string& group,
                         const MenuExtra& extra) {
    const double t = tile(), cx = centrex();
    createbutton("return", cx, 1.5 * t, 2, 16, 1, langtext("return"), menu, ingroup(group));
    line(langtext("playlevels_get_featured_colon"), 3 * t, menu);
    CursorGrid grid{CursorRow({CursorCell("return")})};

    const int levels = host_getlevelcount();
    const int pages = host_getpagecount();
    // Both counts must be positive. With no pages the clamp below would have an upper limit of -1,
    // under its lower limit, which std::clamp does not allow.
    if (levels > 0 && pages > 0) {
        const int page = std::clamp(static_cast<int>(extra.number(0)), 0, pages - 1);
        if (g_load.editor3) {
            g_load.editor3->strings[PREVLEVELFILE] = "";
            // Holds the index of the last page, not the count: 2 for three pages.
            g_load.editor3->values[MAXPAGE] = pages - 1;
        }
        for (int i = 0; i < levels; ++i) {
            const double x = cx + (i % 2 == 0 ? -8.5 : 8.5) * t;
            // The integer division puts two entries on each line. Entry 3 goes to the right column
            // on the second line, at 7 + 1 * 5.25 = 12.25 tiles from the top.
            const double y = 7 * t + (i / 2) * 5.25 * t;
            featuredentry(i, x, y, menu, group, grid);
        }
        setxdim();
        // The arrows go in after the entries so that they form the last row, the one bottomrowrule
        // sends a lower cursor to. On a single page the last row is the last line of entries.
        if (auto arrows = featuredarrows(menu, group, page, pages)) grid.push_back(*arrows);
        bottomrowrule(grid);
    } else {
        // With no list "return" is the only button, so a cursor position kept from another screen
        // must be reset to it.
        setcursor(0, 0);
    }
    buildmenustructure(grid);
}

void featuredwait_enter(const std::string&, const std::string& menu, const std::string& group,
                        const MenuExtra& extra) {
    const double t = tile(), cx = centrex();
    createbutton("return", cx, 1.5 * t, 2, 16, 1, langtext("return"), menu, ingroup(group));
    line(langtext("playlevels_featured_wait"), centrey(), menu);
    // The page count comes from the generaldata2 record here, while the list screen asks the host
    // for it. Without the record it is 0.
    const int pages =
        g_load.generaldata2 ? static_cast<int>(g_load.generaldata2->values[PAGECOUNT]) : 0;
    // The inner maximum keeps the clamp's range valid when the page count is 0; the page is then 0
    // and no arrows are drawn.
    const int page = std::clamp(static_cast<int>(extra.number(0)), 0, std::max(pages - 1, 0));
    setxdim();
    CursorGrid grid{CursorRow({CursorCell("return")})};
    if (pages - 1 > 0)
        if (auto arrows = featuredarrows(menu, group, page, pages)) grid.push_back(*arrows);
    bottomrowrule(grid);
    buildmenustructure(grid);
}

// ---- The code history ------------------------------------------------------------------------

struct HistoryEntry {
    std::string code, name;
};

// Reads one stored code list, "get_d" or "get_u", from the settings. Entry i has the keys i +
// "code" and i + "name", so the first is "0code" and "0name". At most HISTORY_SHOWN entries are
// read, and a missing or unreadable total gives an empty list.
std::vector<HistoryEntry> history(const std::string& list) {
    const int total = std::min(HISTORY_SHOWN, storednumber(host_read("settings", list, "total")));
    std::vector<HistoryEntry> out;
    for (int i = 0; i < total; ++i) {
        const std::string n = std::to_string(i);
        out.push_back(
            {host_read("settings", list, n + "code"), host_read("settings", list, n + "name")});
    }
    return out;
}

void playlevels_getlist(const std::string&, const std::string& menu, const std::string& group,
                        const MenuExtra&) {
    const double t = tile(), cx = centrex();
    createbutton("return", cx, 1.5 * t, 2, 8, 1, langtext("return"), menu, ingroup(group));
    line(langtext("customlevels_getlist"), 3 * t, menu);
    if (edition() != "n") line(langtext("customlevels_getlist2"), 4 * t, menu, false, {{1, 3}});
    line(langtext("customlevels_getlist_download"), 5.5 * t, menu, false, std::nullopt,
         cx - 8.5 * t);
    line(langtext("customlevels_getlist_upload"), 5.5 * t, menu, false, std::nullopt, cx + 8.5 * t);

    const std::vector<HistoryEntry> down = history("get_d"), up = history("get_u");
    // Draws one column and returns its function ids from top to bottom, so that the two columns
    // can be joined into cursor rows below.
    const auto column = [&](const std::vector<HistoryEntry>& list, const char* tag, double x) {
        std::vector<std::string> funcs;
        for (size_t i = 0; i < list.size(); ++i) {
            // The row number and the column's letter keep the ids apart when a code appears more
            // than once: a code X at the top of both columns gives "1a,X" and "1b,X".
            const std::string func = std::to_string(i + 1) + tag + "," + list[i].code;
            ButtonOptions o = ingroup(group);
            o.forcecustom = true; // the host font keeps the code's capitals
            createbutton(func, x, 6.5 * t + static_cast<double>(i + 1) * t, 2, 16, 1,
                         literaltext(list[i].name) + ", " + list[i].code, menu, o);
            funcs.push_back(func);
        }
        return funcs;
    };
    const std::vector<std::string> left = column(down, "a", cx - 8.5 * t);
    const std::vector<std::string> right = column(up, "b", cx + 8.5 * t);
    CursorGrid grid{CursorRow({CursorCell("return")})};
    // Runs to the length of the longer column. With two downloads and three uploads the third row
    // holds just "3b,...", so the right column's button is the first cell of that row.
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        CursorRow row;
        if (i < left.size()) row.cells.emplace_back(left[i]);
        if (i < right.size()) row.cells.emplace_back(right[i]);
        grid.push_back(row);
    }
    setcursor(0, 0);
    setxdim();
    buildmenustructure(grid);
}

// ---- The simple screens ----------------------------------------------------------------------

void getmenu_enter(const std::string&, const std::string& menu, const std::string& group,
                   const MenuExtra&) {
    const double t = tile(), cx = centrex();
    double y = centrey() - 2 * t;
    for (const char* func : {"return", "playlevels_get_featured", "playlevels_get_code"}) {
        // The function id also serves as the language key of the label. The ids are listed again
        // for buildcolumn below, and the two lists must stay the same and in the same order.
        createbutton(func, cx, y, 2, 16, 1, langtext(func), menu, ingroup(group));
        y += 1.5 * t;
    }
    buildcolumn({"return", "playlevels_get_featured", "playlevels_get_code"});
}

// A failure screen: its text, below it the reason with the host's error code, and "return".
void failscreen(const std::string& menu, const std::string& group, const char* text,
                const char* reason) {
    const double t = tile();
    line(langtext(text), centrey() - 2 * t, menu);
    // The code is read from the editor2 record when the screen is drawn, so it must have been
    // stored before this menu is entered. With an empty code only the reason text is shown.
    line(langtext(reason) + " " + errortext(errorcode()), centrey() - t, menu, true);
    createbutton("return", centrex(), centrey() + t, 2, 16, 1, langtext("return"), menu,
                 ingroup(group));
    buildcolumn({"return"}, "return");
}

// The level info lines of the found and saved screens: name, author and subtitle, each
// value in colour (0,3) and shown as its author typed it.
double levelinfo(const std::string& menu, const MenuExtra& extra, double y) {
    const std::vector<std::string>* info = extra.list();
    const char* labels[] = {"editor_upload_name", "editor_upload_author", "editor_upload_subtitle"};
    for (size_t i = 0; i < 3; ++i) {
        // A missing or short list gives an empty value, but the label is still drawn. The block is
        // thus always three tiles high: starting 2.5 tiles above the centre, it returns a y half a
        // tile below it.
        const std::string value = info && i < info->size() ? (*info)[i] : "";
        line(langtext(labels[i]) + " $0,3" + literaltext(value), y, menu, true);
        y += tile();
    }
    return y;
}

void buttons(const std::vector<std::pair<std::string, std::string>>& list, double y,
             const std::string& menu, const std::string& group,
             const std::vector<std::string>& disabled = {}) {
    std::vector<std::string> funcs;
    // Each pair holds the function id and then the language key of its label. A disabled button is
    // still created and keeps its place in the column.
    for (const auto& [func, text] : list) {
        ButtonOptions o = ingroup(group);
        o.disabled = std::find(disabled.begin(), disabled.end(), func) != disabled.end();
        createbutton(func, centrex(), y, 2, 16, 1, langtext(text), menu, o);
        funcs.push_back(func);
        y += tile();
    }
}

// Keeps the order of the list, so the cursor moves through the buttons in the order they are
// drawn.
std::vector<std::string> funcsof(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p.first);
    return out;
}

// On edition "n" the single custom levels stop at the level limit.
bool atlevellimit() {
    if (edition() != "n") return false;
    // Counts the level files in the folder at each call. Reaching the limit is enough: the result
    // is already true when the count equals SINGLE_LEVEL_LIMIT.
    return static_cast<int>(host_filelist("Data/Worlds/levels/", "*.l").size()) >=
           SINGLE_LEVEL_LIMIT;
}

void getsuccess_enter(const std::string&, const std::string& menu, const std::string& group,
                      const MenuExtra& extra) {
    const double t = tile();
    line(langtext("customlevels_get"), centrey() - 4 * t, menu);
    const double y = levelinfo(menu, extra, centrey() - 2.5 * t);
    const std::vector<std::pair<std::string, std::string>> list = {
        {"get_save", "customlevels_get_save"},
        {"get_nosave", "customlevels_get_nosave"},
        {"return", "customlevels_get_cancel"}};
    std::vector<std::string> disabled;
    // At the limit only saving is switched off. The button stays in the cursor grid, because
    // funcsof is given the whole list.
    if (atlevellimit()) disabled.push_back("get_save");
    buttons(list, y + t, menu, group, disabled);
    buildcolumn(funcsof(list));
}

// Uses the same offsets as getsuccess_enter, so the heading and the level's lines stay in place
// between the two screens.
void getplay_enter(const std::string&, const std::string& menu, const std::string& group,
                   const MenuExtra& extra) {
    const double t = tile();
    line(langtext("customlevels_get_saved"), centrey() - 4 * t, menu);
    const double y = levelinfo(menu, extra, centrey() - 2.5 * t);
    const std::vector<std::pair<std::string, std::string>> list = {
        {"get_play", "customlevels_get_play"},
        {"get_levellist", "customlevels_get_levellist"},
        {"editor_levellist", "editor_start_level"},
        {"return", "return"}};
    buttons(list, y + t, menu, group);
    buildcolumn(funcsof(list));
}

void yesno(const std::string& menu, const std::string& group, const std::string& question,
           const std::string& focus) {
    const double t = tile();
    line(langtext(question), centrey() - 3 * t, menu);
    ButtonOptions o = ingroup(group);
    o.c1 = 3;
    o.c2 = 2;
    createbutton("yes", centrex(), centrey() - t, 2, 16, 1, langtext("yes"), menu, o);
    createbutton("no", centrex(), centrey() + t, 2, 16, 1, langtext("no"), menu, o);
    // The focus is stored as the current menu item before the column is built. An empty focus
    // leaves the cursor on "yes", the first button.
    setstring4(CURRMENUITEM, focus);
    buildcolumn({"yes", "no"}, focus);
}

void reportresult_enter(const std::string&, const std::string& menu, const std::string& group,
                        const MenuExtra& extra) {
    const double t = tile();
    const std::string result = extra.text();
    // Any result other than "1" or "0" draws no message, and the screen then shows only its
    // button.
    if (result == "1")
        line(langtext("reportlevel_success"), centrey() - 2 * t, menu);
    else if (result == "0")
        line(langtext("reportlevel_fail"), centrey() - 2 * t, menu);
    createbutton("return", centrex(), centrey(), 2, 16, 1, langtext("reportlevel_ok"), menu,
                 ingroup(group));
    buildcolumn({"return"});
}

} // namespace

// Falls back to 24 when the tile size is zero or negative, since every offset is a multiple of it
// and a zero would draw everything on one spot.
double sharescreen_tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

// Divides by 2.0 to keep the half pixel of an odd width: 855 gives 427.5.
double sharescreen_centrex() {
    return g_load.screenw / 2.0;
}

double sharescreen_centrey() {
    return g_load.screenh / 2.0;
}

// The length is counted in bytes. A name of 24 is left whole; one of 25 is cut with a limit of 21
// and gets three dots, which keeps it within 24.
std::string featuredname(const std::string& name) {
    return name.size() > 24 ? cuttext(name, 21) + "..." : name;
}

std::string featuredauthor(const std::string& author) {
    return author.empty() ? langtext("noauthor") : featuredname(author);
}

// A tagline of 72 bytes stays whole; from 73 on it is cut with a limit of 69 and gets three dots,
// so that it again fits 72.
std::string featuredtagline(const std::string& tagline) {
    return tagline.size() >= 73 ? cuttext(tagline, 69) + "..." : tagline;
}

// Finds the marks in two steps through the same save section: the code leads to an id, and the id
// to the record. If either is missing there are no marks.
std::vector<int> onlinemarkkinds(const std::string& code) {
    const std::string id = host_read("save", "levels_won", code);
    if (id.empty()) return {};
    const std::string record = host_read("save", "levels_won", id);
    if (record.empty()) return {};
    const std::vector<std::string> fields = host_parsestring(record);
    const auto field = [&](size_t i) {
        // A record with fewer fields than expected is accepted: a missing field counts as 0, as
        // does one that is not a number.
        if (i >= fields.size()) return 0.0;
        return parsenumber(fields[i]).value_or(0);
    };
    std::vector<int> kinds;
    // The first field must be exactly 1, while the others only need to be positive. The field
    // order differs from the kind numbers: field 4 gives kind 2, and fields 2 and 3 give kinds 3
    // and 4. Fields 1, 0, 2, 0, 1 therefore return 0, 2 and 3.
    if (field(0) == 1) kinds.push_back(0);
    if (field(1) > 0) kinds.push_back(1);
    if (field(4) > 0) kinds.push_back(2);
    if (field(2) > 0) kinds.push_back(3);
    if (field(3) > 0) kinds.push_back(4);
    return kinds;
}

void sharingmenus_install(MenuData& data) {
    auto& m = data.menufuncs;
    m["playlevels_getmenu"] = menuentry(GETMENU_GROUP, getmenu_enter, "return");
    MenuEntry featured = menuentry(
        FEATURED_GROUP,
        [](auto& parent, auto& name, auto& group, auto& extra) {
            menudata_runbuilder("playlevels_featured", parent, name, group, extra);
        },
        "return");
    // The thumbnails requested by featuredentry are cleared when the list is left.
    featured.leave = [](auto&, auto&, auto&, auto&) { host_clearthumbnails(""); };
    // Works with bottomrowrule, which needs the earlier cursor position to decide between the top
    // row and the last one.
    featured.keepcursor = true;
    // The entry is copied into the table here, so its leave function and cursor flag have to be
    // set before this line.
    m["playlevels_featured"] = featured;
    // The wait screens are left with Escape while their request runs.
    m["playlevels_featured_wait"] = menuentry(FEATUREDWAIT_GROUP, featuredwait_enter, "return");
    // Paging goes through the wait screen: the cursor stays on the arrows both ways.
    m["playlevels_featured_wait"].keepcursor = true;
    m["playlevels_featured_fail"] = menuentry(
        FEATUREDFAIL_GROUP,
        [](auto&, auto& name, auto& group, auto&) {
            failscreen(name, group, "playlevels_featured_fail", "playlevels_featured_fail_reason");
        },
        "return");
    MenuEntry getlist = menuentry(
        GETLIST_GROUP,
        [](auto& parent, auto& name, auto& group, auto& extra) {
            menudata_runbuilder("playlevels_getlist", parent, name, group, extra);
        },
        "return");
    // Set before the entry is copied into the table; a later change to the local variable would
    // have no effect on the menu.
    getlist.slide = std::pair{1.0, 0.0};
    m["playlevels_getlist"] = getlist;
    m["playlevels_get_wait"] = menuentry(
        GETWAIT_GROUP,
        [](auto&, auto& name, auto&, auto&) {
            // This screen is text alone: it creates no button and builds no cursor grid.
            line(langtext("customlevels_get_wait"), centrey(), name);
        },
        "return");
    m["playlevels_get_success"] = menuentry(GETSUCCESS_GROUP, getsuccess_enter, "return");
    m["playlevels_get_play"] = menuentry(GETPLAY_GROUP, getplay_enter, "return");
    m["playlevels_get_fail"] = menuentry(
        GETFAIL_GROUP,
        [](auto&, auto& name, auto& group, auto&) {
            failscreen(name, group, "customlevels_get_fail", "customlevels_get_fail_reason");
        },
        "return");
    m["reportlevel_confirm"] = menuentry(
        REPORTCONFIRM_GROUP,
        [](auto&, auto& name, auto& group, auto&) {
            // Starts on "no", so a level is not reported by a quick confirm.
            yesno(name, group, "reportlevel_confirm", "no");
        },
        "no");
    m["reportlevel_result"] = menuentry(REPORTRESULT_GROUP, reportresult_enter, "return");
    m["upload_do_ask"] = menuentry(
        UPLOADASK_GROUP,
        [](auto&, auto& name, auto& group, auto&) {
            // Passes no focus, so unlike the report question this one starts on "yes".
            yesno(name, group, "editor_upload_confirm", "");
        },
        "no");
    // The names here must match those the two entries above pass to menudata_runbuilder, so a
    // renamed builder has to be changed in both places.
    data.menudata_customscript["playlevels_featured"] = playlevels_featured;
    data.menudata_customscript["playlevels_getlist"] = playlevels_getlist;
}

// Only hands over the installer; the menus are in the table once sharingmenus_install has run.
void sharingmenus_register() {
    menudata_addinstaller(sharingmenus_install);
}

} // namespace rg
