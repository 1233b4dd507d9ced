/*
 * Builds the custom-levels menus: a hub, paged lists of single levels and of packs, and the yes/no
 * questions before erasing or deleting. customlevels_install fills the menu tables, and entering a
 * list menu runs its builder by name. A builder picks the page, then makes the buttons together
 * with a cursor grid whose cells carry the same ids, and finishlist hands that grid over as the
 * menu's structure. The removal mode, page, cursor row and previous level are shared through
 * values on the editor objects.
 */
#include "menus/customlevels.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/packmenus.hpp"
#include "menus/screenparts.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rg {

namespace {

using screen::centrex;
using screen::plainline;
using screen::tile;

// Ends in a slash because file names are appended to it directly.
const std::string LEVELS_FOLDER = "Data/Worlds/levels/";

// Without an editor object the removal mode counts as off.
bool forgetmode() {
    return g_load.editor && g_load.editor->values[STATE] == 1;
}

// A mark that is missing or not a number reads as 0, so callers need no separate test for a level
// never played.
int savemark(const std::string& section, const std::string& key) {
    return wholenumber(host_read("save", section, key)).value_or(0);
}

// The top row of both lists: return at the left, remove at the right, the heading below.
CursorGrid listtop(const std::string& name, const std::string& group, const char* removetext,
                   double maxwidth, bool removeoff, const char* heading) {
    const double t = tile();
    createbutton("return", centrex() - 8 * t, 1.2 * t, 2, 8, 1, langtext("return"), name,
                 ingroup(group));
    const DynamicWidth w = getdynamicbuttonwidth(langtext(removetext), 8, maxwidth);
    ButtonOptions o = ingroup(group);
    o.disabled = removeoff;
    o.forcecustom = w.beyond;
    createbutton("remove", centrex() + 8 * t, 1.2 * t, 2, w.width, 1, langtext(removetext), name,
                 o);
    writetext(langtext(heading), -1, centrex(), 2.7 * t, name, true);
    return {CursorRow({CursorCell("return"), CursorCell("remove")})};
}

// Where the entry at `index` of a page of two columns stands.
std::pair<double, double> cell(int index) {
    // Even indexes go left and odd ones right, and each pair moves down 3.5 tiles. Index 3 stands
    // 8.5 tiles right of the centre at height 5 + 3.5 * 1 = 8.5.
    const double t = tile();
    const double x = centrex() + (index % 2 == 0 ? -8.5 : 8.5) * t;
    return {x, (5 + 3.5 * (index / 2)) * t};
}

// Needs a grid with at least one row, since it reads grid.back(); listtop supplies that row even
// for an empty list. The arrow row has to be added before the cursor is placed, because both the
// placing and the limit below use the final row count.
void finishlist(const std::string& name, const std::string& group, CursorGrid& grid, int page,
                int last, bool arrows) {
    if (arrows) {
        PageArrowSpec spec;
        spec.x = centrex();
        spec.y = 19 * tile();
        spec.pagetext = "editor_spritelist_page";
        if (auto row = createpagearrows(name, group, page, last, spec)) grid.push_back(*row);
    }
    makeselection({"remove"}, forgetmode() ? 1 : 0);
    keeplistcursor(static_cast<int>(grid.size()), static_cast<int>(grid.back().cells.size()));
    // Keeps the stored cursor row inside the grid when the list has become shorter: with 4 rows, a
    // stored 6 becomes 3.
    if (g_load.editor2)
        g_load.editor2->values[MENU_YPOS] =
            std::min(g_load.editor2->values[MENU_YPOS], static_cast<double>(grid.size() - 1));
    buildmenustructure(grid);
}

// Each mark has its own fixed place near the button's right edge, so a missing one leaves a gap
// and the others do not shift. The won icon needs exactly 3, the value levelmarks makes from a
// record field of 1.
void singleicons(const std::string& group, double right, double y, const LevelMarks& m) {
    const double t = tile();
    if (m.bonus > 0) completionicon(group, right - 1.4 * t, y - 0.8 * t, 1);
    if (m.won == 3) completionicon(group, right - 0.6 * t, y - 0.8 * t, 0);
    if (m.end > 0) completionicon(group, right - 1.4 * t, y, 3);
    if (m.converted > 0) completionicon(group, right - 0.6 * t, y, 2);
    if (m.done > 0) completionicon(group, right - t, y + 0.8 * t, 4);
}

void single_build(const std::string& name, const std::string& group) {
    const double t = tile();
    CursorGrid grid = listtop(name, group, "customlevels_delete", 32, false, "customlevels_single");
    const std::vector<std::string> levels = singlelevels();
    const int n = static_cast<int>(levels.size());
    // An empty list still needs its top row in the structure, so that the cursor can reach return.
    if (n == 0) {
        finishlist(name, group, grid, 0, 0, false);
        return;
    }
    const int last = lastpage(n, SINGLES_PER_PAGE);
    const std::string previous = g_load.editor3 ? g_load.editor3->strings[PREVLEVELFILE] : "";
    // The level named in PREVLEVELFILE decides the page, if it is still listed; otherwise the
    // host's page is used, held within range.
    int page = singlepage(levels, previous, host_setpagemenu(name));
    if (g_load.editor3) {
        // The stored page is corrected only when the previous level really moved the list to
        // another page than the host's.
        if (!previous.empty() && page != std::min(host_setpagemenu(name), last))
            g_load.editor3->values[PAGE] = page;
        // Used once: if the name stayed, each later build would jump back to that level's page and
        // the arrows could not turn it.
        g_load.editor3->strings[PREVLEVELFILE] = "";
    }
    // Shows at most eight entries, fewer on a last page that is not full.
    for (int i = page * SINGLES_PER_PAGE; i <= std::min(page * SINGLES_PER_PAGE + 7, n - 1); ++i) {
        const std::string& id = levels[static_cast<size_t>(i)];
        // Points the "level" store at this entry's file; the reads below depend on it, so it must
        // come first in each round.
        host_setfile("level", LEVELS_FOLDER + id + ".ld");
        const std::string code = host_read("level", "general", "levelcode");
        const SingleLines lines = singlelines(host_read("level", "general", "name"),
                                              host_read("level", "general", "author"),
                                              host_read("level", "general", "subtitle"), code);
        const int at = i - page * SINGLES_PER_PAGE;
        const auto [x, y] = cell(at);
        ButtonOptions o = ingroup(group);
        o.sliding = true;
        // The button's id joins the level id and the shown name, and the grid cell below must use
        // the very same string for the cursor to find the button.
        const std::string func = id + "," + lines.name;
        const CreatedButton b = createbutton(func, x, y, 2, 16, 3, "", name, o);
        // The bare level id is kept apart here, since the button's func also carries the name.
        if (ObjectRecord* r = getobject(b.id)) r->strings[BUTTONNAME] = id;
        // The button is 16 tiles wide, so x - 8 * t is its left edge. The text starts 3.2 tiles
        // in, to the right of the thumbnail centred at 1.6.
        const double left = x - 8 * t + 3.2 * t;
        plainline(lines.name, left, y - t, name);
        plainline(langtext("by") + " " + lines.author, left, y, name);
        plainline(lines.subtitle, left, y + t, name);
        // The thumbnail, when the level has one.
        if (host_findfile(LEVELS_FOLDER + id + ".png")) {
            if (ObjectRecord* th = getobject(host_specialcreate("Editor_thumbnail_level"))) {
                th->strings[BUTTONID] = group;
                th->strings[BUTTONFUNC] = LEVELS_FOLDER + id + ".png";
                th->x = x - 8 * t + 1.6 * t;
                th->y = y;
                th->layer = 2;
            }
        }
        singleicons(group, x + 8 * t - 0.4 * t, y, levelmarks(id, code));
        // An even place opens a new cursor row and the odd one after it joins that row, matching
        // the two columns of cell(). An odd number of entries leaves a last row of one cell.
        if (at % 2 == 0)
            grid.push_back(CursorRow({CursorCell(func)}));
        else
            grid.back().cells.emplace_back(func);
    }
    finishlist(name, group, grid, page, last, true);
}

void pack_build(const std::string& name, const std::string& group) {
    const std::vector<std::string> packs = listedpacks(PackListKind::Custom);
    const int n = static_cast<int>(packs.size());
    // With no packs there is nothing to remove, so the remove button is disabled; it stays in the
    // cursor grid all the same.
    CursorGrid grid = listtop(name, group, "customlevels_forget", 10, n == 0, "customlevels_pack");
    const int last = lastpage(n, CUSTOMPACKS_PER_PAGE);
    const int page = menupage(name, last);
    int frames = 0;
    PackButtonLayout layout;
    layout.width = 16;
    layout.namelimit = 24;
    layout.authorforofficial = true;
    layout.packicons = true;
    for (int i = page * CUSTOMPACKS_PER_PAGE; i <= std::min(page * CUSTOMPACKS_PER_PAGE + 7, n - 1);
         ++i) {
        // The place on the page counts from 0 for the layout and from 1 for the button id.
        // packbuttonid must get the same number and folder as drawpackbutton, or the cell would
        // name no button.
        const int at = i - page * CUSTOMPACKS_PER_PAGE;
        const auto [x, y] = cell(at);
        const std::string& folder = packs[static_cast<size_t>(i)];
        drawpackbutton(name, group, folder, at + 1, x, y, layout, frames);
        const std::string func = packbuttonid(at + 1, folder);
        if (at % 2 == 0)
            grid.push_back(CursorRow({CursorCell(func)}));
        else
            grid.back().cells.emplace_back(func);
    }
    finishlist(name, group, grid, page, n == 0 ? -1 : last, n > 0);
    // Comes after finishlist and marks an empty pack list with a last page of -1.
    if (n == 0 && g_load.editor3) g_load.editor3->values[MAXPAGE] = -1;
}

void hub_enter(const std::string& name, const std::string& group) {
    const double t = tile();
    writetext(langtext("slot_current") + " $2,4" + literaltext(slotname(currentslot())), -1,
              centrex(), 1.5 * t, name, true, std::nullopt, true, std::nullopt, 0, 0, false, true);
    const bool singles = !host_filelist(LEVELS_FOLDER, "*.ld").empty();
    const std::vector<std::string> folders = host_dirlist("Data/Worlds/*");
    // Compares each folder entry without its first and last character, so the folder of single
    // levels does not count as a pack. The length test makes sure something is left between the
    // two.
    const bool packs = std::any_of(folders.begin(), folders.end(), [](const std::string& w) {
        return w.size() >= 3 && w.substr(1, w.size() - 2) != SINGLE_LEVELS;
    });
    struct Entry {
        const char* func;
        const char* text;
        bool disabled;
        bool shown;
    };
    // Slot erasing is offered but disabled unless the extended mode is on, and in edition "n" it
    // is not shown at all.
    const bool extended = g_load.editor2 && g_load.editor2->values[EXTENDEDMODE] == 1;
    const bool n = currentedition() == "n";
    const Entry entries[] = {
        {"customlevels_play_single", "customlevels_play_singular", !singles, true},
        {"customlevels_play_pack", "customlevels_play_pack", !packs, true},
        {"customlevels_play_get", "customlevels_play_get", false, true},
        {"customlevels_play_getlist", "customlevels_play_getlist", false, true},
        {"slot_change", "slot_change", false, true},
        {"customlevels_play_changename", "customlevels_play_changename", false, true},
        {"customlevels_play_eraseslot", "customlevels_play_eraseslot", !extended, !n},
        {"return", "return", false, true},
    };
    double y = 4 * t;
    for (const Entry& e : entries) {
        // Skipped before y moves on, so a hidden entry leaves no gap: return stands at 4 + 7 * 2.5
        // = 21.5 tiles with all eight entries and at 19 without the erase one.
        if (!e.shown) continue;
        ButtonOptions o = ingroup(group);
        o.disabled = e.disabled;
        const bool ret = std::string(e.func) == "return";
        createbutton(e.func, centrex(), y, 2, 16, ret ? 1 : 2, langtext(e.text), name, o);
        y += 2.5 * t;
    }
}

// The ids and their order must match the entries of hub_enter. The "n" grid leaves out the erase
// row because hub_enter makes no such button there, and a cell for it would lead the cursor to
// nothing.
CursorGrids hubgrids() {
    const char* funcs[] = {"customlevels_play_single",
                           "customlevels_play_pack",
                           "customlevels_play_get",
                           "customlevels_play_getlist",
                           "slot_change",
                           "customlevels_play_changename",
                           "customlevels_play_eraseslot",
                           "return"};
    CursorGrid all, n;
    for (const char* f : funcs) {
        all.push_back(CursorRow({CursorCell(f)}));
        if (std::string(f) != "customlevels_play_eraseslot")
            n.push_back(CursorRow({CursorCell(f)}));
    }
    CursorGrids g;
    g.grids[DEFAULT_GRID] = all;
    g.grids["n"] = n;
    return g;
}

// The ids "yes" and "no" are also the cells and the Escape button set in confirmentry, so they
// must change together. A null tip leaves out the second line.
void confirm(const std::string& name, const std::string& group, const char* text, const char* tip) {
    const double t = tile();
    writetext(langtext(text), -1, centrex(), 3 * t, name, true);
    if (tip) writetext(langtext(tip), -1, centrex(), 4 * t, name, true);
    createbutton("yes", centrex(), 6 * t, 2, 16, 1, langtext("yes"), name, ingroup(group));
    createbutton("no", centrex(), 7.5 * t, 2, 16, 1, langtext("no"), name, ingroup(group));
}

MenuEntry confirmentry(const std::string& group, const char* text, const char* tip) {
    MenuEntry e;
    e.button = group;
    e.escbutton = "no";
    CursorGrids g;
    g.grids[DEFAULT_GRID] = {CursorRow({CursorCell("yes")}), CursorRow({CursorCell("no")})};
    e.structure = g;
    // The closure keeps the two pointers, not copies of the texts, so text and tip must outlive
    // the entry; the callers pass string literals.
    e.enter = [text, tip](const std::string&, const std::string& name, const std::string& grp,
                          const MenuExtra&) { confirm(name, grp, text, tip); };
    return e;
}

// No structure is given here: the builder makes its own grid at each entry, since the rows depend
// on what is on disk. The builder is found by name at that moment, so it must be in
// menudata_customscript before the menu is entered.
MenuEntry listentry(const std::string& builder) {
    MenuEntry e;
    e.button = LISTS_GROUP;
    e.escbutton = "return";
    e.enter = [builder](const std::string& parent, const std::string& name, const std::string& g,
                        const MenuExtra& extra) {
        menudata_runbuilder(builder, parent, name, g, extra);
    };
    // Thumbnails are separate objects made by single_build, and are cleared when the list is left.
    e.leave = [](auto&, auto&, auto&, auto&) { host_clearthumbnails(""); };
    return e;
}

} // namespace

// Lists the level ids in the order the host gives the files, which is also the order singlepage
// counts in. The map file decides: a level needs its ".l" to be listed.
std::vector<std::string> singlelevels() {
    std::vector<std::string> out;
    for (const std::string& file : host_filelist(LEVELS_FOLDER, "*.l")) {
        // Drops the two characters of ".l", so "abc.l" becomes "abc"; the ".ld" pass below drops
        // three.
        const std::string id = file.substr(0, file.size() - 2);
        if (!is_safe_name(id)) {
            host_alert("A single level whose name cannot be part of a path is left out");
            continue;
        }
        out.push_back(id);
    }
    // A level file whose map is gone is not offered: it cannot be played.
    for (const std::string& file : host_filelist(LEVELS_FOLDER, "*.ld")) {
        // This pass only raises alerts and adds nothing to the result.
        const std::string id = file.substr(0, file.size() - 3);
        if (std::find(out.begin(), out.end(), id) == out.end())
            host_alert("Single level " + id + " has no map (" + id + ".l); it is not listed");
    }
    return out;
}

// Starts from the marks saved under the level's id and then lets the record saved under its code
// override them one by one, so a level without such a record keeps the older marks.
LevelMarks levelmarks(const std::string& id, const std::string& code) {
    LevelMarks m;
    m.won = savemark("levels", id);
    m.bonus = savemark("levels_bonus", id);
    m.converted = savemark("levels_converts_single", id);
    m.end = savemark("levels_end_single", id);
    m.done = savemark("levels_done_single", id);
    if (code.size() != 9) return m;
    // Two steps in the same section: the code leads to a record's key, and that key to the
    // record's fields. If either is empty, the marks by id stand.
    const std::string record = host_read("save", "levels_won", code);
    const std::string fields = record.empty() ? "" : host_read("save", "levels_won", record);
    if (record.empty() || fields.empty()) return m;
    const std::vector<std::string> f = host_parsestring(fields);
    // A field that is absent or not a number gives nothing and keeps the earlier mark, while a
    // field of 0 does replace it.
    const auto field = [&](size_t i) -> std::optional<int> {
        return i < f.size() ? wholenumber(f[i]) : std::nullopt;
    };
    // The record holds 1 for a win where the mark by id uses 3, hence the factor. Fields of 1, 0,
    // 1 give won 3, bonus 0 and end 1, and leave done and converted as they were.
    if (const auto w = field(0)) m.won = *w * 3;
    if (const auto v = field(1)) m.bonus = *v;
    if (const auto v = field(2)) m.end = *v;
    if (const auto v = field(3)) m.done = *v;
    if (const auto v = field(4)) m.converted = *v;
    return m;
}

SingleLines singlelines(const std::string& name, const std::string& author,
                        const std::string& subtitle, const std::string& code) {
    SingleLines l;
    l.name = cutname(name, 24);
    l.author = author.empty() ? langtext("noauthor") : cutname(author, 24);
    l.subtitle = subtitle;
    if (code.empty()) return l;
    // The code goes on the first line of at most 12 bytes, tried in the order name, subtitle,
    // author. With a 20-letter name and an empty subtitle it lands on the subtitle line. A
    // nine-character code adds 12, which keeps the line within 24. If no line is short enough, the
    // code is not shown.
    for (std::string* line : {&l.name, &l.subtitle, &l.author})
        if (line->size() <= 12) {
            *line += " (" + code + ")";
            break;
        }
    return l;
}

int singlepage(const std::vector<std::string>& levels, const std::string& previous, int hostpage) {
    const int last = lastpage(static_cast<int>(levels.size()), SINGLES_PER_PAGE);
    // std::clamp needs a last page of at least 0; single_build calls this only with a list that is
    // not empty.
    int page = std::clamp(hostpage, 0, last);
    if (previous.empty()) return page;
    const auto at = std::find(levels.begin(), levels.end(), previous);
    // Integer division turns the position into a page: with eight to a page, position 17 is on
    // page 2, counted from 0. A level no longer listed leaves the host's page.
    if (at != levels.end()) page = static_cast<int>(at - levels.begin()) / SINGLES_PER_PAGE;
    return page;
}

void customlevels_install(MenuData& data) {
    MenuEntry hub;
    hub.button = HUB_GROUP;
    hub.escbutton = "return";
    hub.structure = hubgrids();
    hub.enter = [](const std::string&, const std::string& name, const std::string& g,
                   const MenuExtra&) { hub_enter(name, g); };
    data.menufuncs[HUB_MENU] = hub;
    data.menufuncs[SINGLE_MENU] = listentry(SINGLE_MENU);
    data.menufuncs[CUSTOMPACKS_MENU] = listentry(CUSTOMPACKS_MENU);
    // The key must equal the name given to listentry above, since that is what the entry asks
    // menudata_runbuilder for.
    data.menudata_customscript[SINGLE_MENU] = [](auto&, auto& name, auto& g, auto&) {
        single_build(name, g);
    };
    data.menudata_customscript[CUSTOMPACKS_MENU] = [](auto&, auto& name, auto& g, auto&) {
        pack_build(name, g);
    };
    MenuEntry erase =
        confirmentry(HUB_ERASE_GROUP, "erase_confirm", "customlevels_play_eraseslot_tip");
    erase.slide = {1, 0};
    erase.slide_leave = {-1, 0};
    // A copy of the enter step taken before it is replaced; calling erase.enter from inside the
    // new one would call itself without end.
    const auto focusno = erase.enter;
    erase.enter = [focusno](auto& a, auto& b, auto& c, auto& d) {
        focusno(a, b, c, d);
        // Set after the buttons are made, so the question about erasing a slot starts on "no",
        // though "yes" is the first row of its grid.
        if (g_load.editor4) g_load.editor4->strings[CURRMENUITEM] = "no";
    };
    data.menufuncs[HUB_ERASE_MENU] = erase;
    data.menufuncs[SINGLE_DELETE_MENU] =
        confirmentry(SINGLE_DELETE_GROUP, "customlevels_deleteconfirm_single", nullptr);
    data.menufuncs[PACK_DELETE_MENU] =
        confirmentry(PACK_DELETE_GROUP, "customlevels_deleteconfirm_pack", nullptr);
}

void customlevels_register() {
    menudata_addinstaller(customlevels_install);
}

} // namespace rg
