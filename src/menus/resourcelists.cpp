/*
 * Builds the pages of the editor's pickers, each as a set of buttons plus a cursor grid that names
 * the same buttons row by row. A builder draws the header, gathers names from the host's directory
 * listings or a fixed table, lays out the entries of the current page and ends in finish, which
 * places the cursor and hands the grid over. Page limits, cursor position and the search text live
 * in the shared records of g_load, which may be null. The host's "world" and "level" file slots
 * are also shared: a builder that points them at listed files to read names must point them back
 * afterwards. The installer stores the builders by name in the menu data.
 */
#include "menus/resourcelists.hpp"

#include "Editor/editor.hpp"
#include "Editor/levelbrowser.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "menus/buttons.hpp"
#include "menus/editorlists.hpp"
#include "menus/levellist.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/text.hpp"

#include <algorithm>

namespace rg {

using namespace editorlists;

namespace {

// Joins the pack name into a path without checking it, so callers test is_safe_name(currentpack())
// before the result reaches the host.
std::string ownfolder() {
    return "Data/Worlds/" + currentpack() + "/";
}

// A null record is skipped, which lets a list be drawn while the editor's records do not exist;
// the slot itself is not range checked.
void setvalue(ObjectRecord* r, int slot, double v) {
    if (r) r->values[slot] = v;
}

// The language's own text of an id, "" when it has none.
std::string owntext(const std::string& id) {
    // Callers rely on the empty result to fall back to a name from the file or to the file's own
    // name.
    return langtext(id, true, true);
}

// The first row of every list: "return" under the list's title.
void header(const std::string& menu, const std::string& group, const std::string& title,
            const std::string& returnlabel, CursorGrid& grid) {
    // The title stands one tile down and the return button at 2.5 tiles, which leaves the entries
    // free to start at 4.5.
    const double f = tile();
    writetext(langtext(title), 0, centrex(), f, menu, centred());
    createbutton("return", centrex(), 2.5 * f, 2, 10, 1, langtext(returnlabel), menu,
                 ingroup(group));
    // This row also guarantees that the grid is never empty, which finish and twocolumns need when
    // they call grid.back().
    grid.push_back(CursorRow({CursorCell("return")}));
}

// The top of the list's first row of entries, and the distance between rows.
double firstrow() {
    return 4.5 * tile();
}
double rowstep() {
    return 1.25 * tile();
}

// Entries of a page in two columns, each row a cursor row; returns the y below the last row.
double twocolumns(const std::vector<ResourceEntry>& page, double width, const std::string& menu,
                  const std::string& group, CursorGrid& grid, bool sliding = false) {
    // The caller passes a page already cut to size; nothing here limits how many rows are drawn.
    const double f = tile();
    double y = firstrow();
    for (size_t j = 0; j < page.size(); ++j) {
        const int column = static_cast<int>(j % 2);
        // Integer division pairs the entries: 0 and 1 share the first row, 2 and 3 the next, so
        // entry 5 stands in the right column, two steps below the first row.
        y = firstrow() + static_cast<double>(j / 2) * rowstep();
        ButtonOptions o = ingroup(group);
        if (sliding) o.sliding = true;
        const DynamicWidth w = getdynamicbuttonwidth(page[j].label, width, width);
        o.forcecustom = w.beyond;
        // With a width of 14 the centres lie 7.5 tiles to either side of the screen's centre. Half
        // a button is 7 tiles, so a gap of one tile stays between the columns.
        createbutton(page[j].id, centrex() + (column == 0 ? -1 : 1) * (width / 2 + 0.5) * f, y, 2,
                     width, 1, page[j].label, menu, o);
        // Only a left entry opens a cursor row and the right one joins it, so an odd last entry
        // gets a row with a single cell.
        if (column == 0) grid.emplace_back();
        grid.back().cells.emplace_back(page[j].id);
    }
    // An empty page gives the first row's own y, so whatever the caller draws next takes the place
    // of the entries.
    return page.empty() ? y : y + rowstep();
}

// The single page arrows of a file list, with the page text between them.
void pagerow(const std::string& menu, const std::string& group, int page, int last, double y,
             CursorGrid& grid) {
    // The arrows sit half a tile below the given y. A cursor row is added only if arrows were
    // really made, so the cursor cannot land on an empty row.
    PageArrowSpec spec;
    spec.x = centrex();
    spec.y = y + 0.5 * tile();
    spec.doubles = false;
    spec.pagetext = "editor_spritelist_page";
    if (auto row = createpagearrows(menu, group, page, last, spec)) grid.push_back(*row);
}

// Page p of a list of k entries, n a page; (p, last).
std::pair<int, int> listpage(const std::string& menu, int k, int n) {
    // The menu's page is capped at the last one, so a list that has become shorter, by a deletion
    // or a search for instance, does not open past its end.
    const int last = lastpage(k, n);
    return {std::min(host_setpagemenu(menu), last), last};
}

template <typename T> std::vector<T> pageof(const std::vector<T>& all, int page, int n) {
    // Pages count from 0. Of 50 files at 22 a page, page 2 starts at 44 and ends at min(50, 66),
    // which gives six entries; a start past the end gives an empty page.
    const size_t first = static_cast<size_t>(std::max(page, 0) * n);
    if (first >= all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(first),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), first + n))};
}

// Row 0, column 0 is the "return" button that header puts first.
void cursorhome() {
    setvalue(g_load.editor2, MENU_XPOS, 0);
    setvalue(g_load.editor2, MENU_YPOS, 0);
}

// Must run last, when the grid is complete. With bottomrow the cursor goes through keeplistcursor,
// which needs the number of rows and the cell count of the last one; without it the cursor returns
// to the first cell.
void finish(const CursorGrid& grid, bool bottomrow) {
    setvalue(g_load.editor2, MENU_XDIM, 1);
    if (bottomrow)
        keeplistcursor(static_cast<int>(grid.size()), static_cast<int>(grid.back().cells.size()));
    else
        cursorhome();
    buildmenustructure(grid);
}

// ---- Packs ---------------------------------------------------------------------------------

void worldlist(const std::string&, const std::string& menu, const std::string& group,
               const MenuExtra&) {
    // Page and last stay 0 when there are no packs, so no arrows are drawn, and neither is the
    // delete button; only the button for a new pack remains.
    CursorGrid grid;
    header(menu, group, "editor_editworld", "return", grid);
    const std::string build = currentedition();
    const std::string base = g_load.generaldata ? g_load.generaldata->strings[BASEWORLD] : "";
    const std::vector<std::string> packs =
        editablepacks(host_dirlist("Data/Worlds/*"), build, base);
    double y = firstrow();
    int page = 0, last = 0;
    if (packs.empty()) {
        writetext(langtext("editor_editworld_none"), 0, centrex(), y, menu, centred());
        // Written here too, so that the limit of an earlier, longer list does not linger.
        setvalue(g_load.editor3, MAXPAGE, 0);
        y += rowstep();
    } else {
        std::tie(page, last) = listpage(menu, static_cast<int>(packs.size()), WORLDS_PER_PAGE);
        setvalue(g_load.editor3, MAXPAGE, last);
        std::vector<ResourceEntry> shown;
        for (const std::string& folder : pageof(packs, page, WORLDS_PER_PAGE)) {
            // The "world" slot is borrowed to read each pack's own name, and only for the packs of
            // the shown page, so a long list does not open every file.
            host_setfile("world", "Data/Worlds/" + folder + "/world_data.txt");
            // A label is chosen in rising order of preference: "world_unknown", the name in the
            // pack's file in lower letters, then the language's own text for the folder.
            std::string label = lowerletters(host_read("world", "general", "name"));
            if (label.empty()) label = langtext("world_unknown");
            if (const std::string own = owntext("world_" + lowerletters(folder)); !own.empty())
                label = own;
            shown.push_back({folder, label, true});
        }
        // The loop leaves the slot on the last pack shown. It goes back to the current pack here,
        // since later reads through "world" would otherwise get another pack's data.
        if (is_safe_name(currentpack())) host_setfile("world", ownfolder() + "world_data.txt");
        y = twocolumns(shown, 14, menu, group, grid, true);
        setvalue(g_load.editor2, MENU_XDIM, 1);
    }
    // From here on y is the base for the rows below the entries, and each button is drawn a
    // quarter tile under it.
    createbutton(NEW_WORLD, centrex(), y + 0.25 * tile(), 2, 14, 1, langtext("editor_newworld"),
                 menu, ingroup(group));
    grid.push_back(CursorRow({CursorCell(NEW_WORLD)}));
    if (!packs.empty()) {
        // Deleting: while it is selected a press on a pack asks whether to delete it.
        y += rowstep();
        ButtonOptions o = ingroup(group);
        o.selected = levellist_deletingpack() ? 1 : 0;
        createbutton(DELETE_WORLD, centrex(), y + 0.25 * tile(), 2, 14, 1,
                     langtext("editor_deleteworld"), menu, o);
        grid.push_back(CursorRow({CursorCell(DELETE_WORLD)}));
    }
    // At this point y belongs to the delete button, so the arrows go one step further down to
    // clear it.
    if (!packs.empty() && last > 0) pagerow(menu, group, page, last, y + rowstep(), grid);
    finish(grid, true);
}

// ---- Sprites -------------------------------------------------------------------------------

struct SpriteKey {
    // The same file name may lie in both roots and is then listed twice; pack tells the two apart
    // when the image is loaded.
    std::string key;
    bool pack = false;
};

// Returns the sort keys of one folder's sprites. Without full only "_0_1" files count and those
// starting with "icon_" are left out; with it three more frame patterns and the icons are added.
std::vector<std::string> spritekeys(const std::string& folder, bool full) {
    std::vector<std::string> keys;
    for (const std::string& file : host_filelist(folder, "*_0_1.png"))
        if (full || file.rfind("icon_", 0) != 0) keys.push_back(spritekey(file));
    if (full)
        for (const char* pattern : {"*_8_1.png", "*_16_1.png", "*_24_1.png", "icon_*.png"})
            for (const std::string& file : host_filelist(folder, pattern))
                keys.push_back(spritekey(file));
    // A file such as icon_x_0_1.png matches two of the patterns and is collected twice. Sorting
    // first brings the equal keys together, which std::unique needs to drop them.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Each root is sorted on its own and the pack's sprites follow the shared ones, so the whole list
// is not in one alphabetical order.
void spritelist(const std::string&, const std::string& menu, const std::string& group,
                const MenuExtra& extra) {
    const double f = tile();
    CursorGrid grid;
    header(menu, group, "editor_spritelist_title", "return", grid);
    const std::string search = g_load.editor2 ? g_load.editor2->strings[SEARCHSTRING] : "";
    const std::vector<std::string>* args = extra.list();
    // The second value of the extra list asks for the full set of sprites; a missing or shorter
    // list means the usual set.
    const bool full = args && args->size() > 1 && (*args)[1] == "1";
    const std::string shared = "Data/Sprites/", own = ownfolder() + "Sprites/";
    std::vector<SpriteKey> keys;
    for (const std::string& k : spritekeys(shared, full))
        keys.push_back({k, false});
    if (is_safe_name(currentpack()))
        for (const std::string& k : spritekeys(own, full))
            keys.push_back({k, true});
    if (!search.empty())
        std::erase_if(keys,
                      [&](const SpriteKey& k) { return k.key.find(search) == std::string::npos; });
    if (keys.empty())
        writetext(langtext("editor_spritelist_none"), 0, centrex(), 5 * f, menu, centred());
    const int m = static_cast<int>(keys.size());
    // Counted after the search has thinned the list, so the page and its limit fit what is left.
    const auto [page, last] = listpage(menu, m, SPRITES_PER_PAGE);
    setvalue(g_load.editor3, MAXPAGE, last);
    const int first = page * SPRITES_PER_PAGE;
    int lastrow = -1;
    // The two counters differ from the second page on: j is the place in the whole list and q the
    // place on this page, so on page 1 the first button has j 80 and q 0.
    for (int j = first, q = 0; j < std::min(m, first + SPRITES_PER_PAGE); ++j, ++q) {
        const SpriteKey& k = keys[static_cast<size_t>(j)];
        const std::string file = spritefile(k.key);
        const std::string base = file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
        const ObjectId id = host_create("Editor_spritebutton");
        ObjectRecord* button = getobject(id);
        // A button that could not be made leaves its place empty, because q still advances and the
        // others keep their positions.
        if (!button) continue;
        button->strings[BUTTONNAME] = base;
        // The list index is appended so that equal names from the two roots get different funcs:
        // "baba_0_1" at index 5 becomes "baba_0_15". BUTTONNAME keeps the plain name.
        button->strings[BUTTONFUNC] = base + std::to_string(j);
        // The menu's group, so the stack hides and removes the buttons with the menu.
        button->strings[BUTTONID] = group;
        button->values[MODE] = k.pack ? 0 : 1;
        button->layer = 2;
        const auto [column, row] = spritelist_layout(id, q);
        (void)column;
        // A change of row opens a new cursor row. Starting lastrow at -1 makes row 0 count as a
        // change as well.
        if (row != lastrow) {
            grid.emplace_back();
            lastrow = row;
        }
        grid.back().cells.emplace_back(button->strings[BUTTONFUNC], "cursor");
        const ObjectId thumb = host_specialcreate("Editor_thumbnail_sprite");
        if (ObjectRecord* t = getobject(thumb)) {
            // The thumbnail is a separate object tied to its button by id. Its position is copied
            // from the button, so this has to come after spritelist_layout.
            t->values[OWNER] = id;
            t->strings[BUTTONID] = group;
            t->layer = 2;
            t->x = button->x;
            t->y = button->y;
        }
        host_thumbnail_loadimage(thumb, 0, q, (k.pack ? own : shared) + file);
    }
    const double bottom = g_load.screenh - 2 * f;
    createbutton("search", centrex() - 12.75 * f, bottom, 2, 8, 1,
                 langtext("editor_levellist_search"), menu, ingroup(group));
    // The cells are gathered from left to right as the buttons stand: search, then the page arrows
    // if there are any, then removesearch.
    CursorRow lastcursor({CursorCell("search")});
    if (last > 0) {
        PageArrowSpec spec;
        spec.x = centrex();
        spec.y = bottom;
        spec.pagetext = "editor_spritelist_page";
        if (auto row = createpagearrows(menu, group, page, last, spec))
            lastcursor.cells.insert(lastcursor.cells.end(), row->cells.begin(), row->cells.end());
    }
    ButtonOptions remove = ingroup(group);
    // Without a search the button is disabled but keeps its cell, so the shape of the bottom row
    // does not depend on the search.
    remove.disabled = search.empty();
    createbutton("removesearch", centrex() + 12.75 * f, bottom, 2, 8, 1,
                 langtext("editor_levellist_removesearch"), menu, remove);
    lastcursor.cells.emplace_back("removesearch");
    grid.push_back(lastcursor);
    finish(grid, true);
}

// ---- Themes, palettes, music ---------------------------------------------------------------

struct ListedFile {
    std::string file;
    bool pack = false;
};

// Shared files come before the pack's, and a name found in both is kept twice. Passing false for
// withshared leaves only the pack's files.
std::vector<ListedFile> listfiles(const std::string& shared, const std::string& packsub,
                                  const std::string& pattern, bool withshared = true) {
    std::vector<ListedFile> out;
    if (withshared)
        for (const std::string& f : host_filelist(shared, pattern))
            out.push_back({f, false});
    if (is_safe_name(currentpack()))
        for (const std::string& f : host_filelist(ownfolder() + packsub, pattern))
            out.push_back({f, true});
    return out;
}

// Takes off four characters, which fits the three-letter extensions listed here: "song.ogg" gives
// "song". A shorter name gives an empty text.
std::string withoutext(const std::string& file) {
    return file.size() >= 4 ? file.substr(0, file.size() - 4) : "";
}

// Serves both loading and deleting; the button group tells which, and that sets the title and
// which files are offered.
void themelist(const std::string&, const std::string& menu, const std::string& group,
               const MenuExtra& extra) {
    const std::vector<std::string>* args = extra.list();
    const bool done = args && !args->empty() && ((*args)[0] == "1" || (*args)[0] == "true");
    const bool deleting = group == "ThemeDelete";
    CursorGrid grid;
    header(menu, group, deleting ? "editor_theme_themedelete" : "editor_theme_themeload",
           done ? "editor_theme_done" : "return", grid);
    // When deleting, the shared themes are left out, so only files of the current pack can be
    // picked.
    const std::vector<ListedFile> files = listfiles("Data/Themes/", "Themes/", "*.txt", !deleting);
    if (files.empty())
        writetext(langtext("editor_theme_none"), 0, centrex(), firstrow(), menu, centred());
    if (!files.empty()) {
        const auto [page, last] = listpage(menu, static_cast<int>(files.size()), FILES_PER_PAGE);
        std::vector<ResourceEntry> shown;
        for (const ListedFile& lf : pageof(files, page, FILES_PER_PAGE)) {
            // The theme's name is inside its file, so the "level" slot is borrowed for reading and
            // given back below.
            host_setfile("level",
                         (lf.pack ? ownfolder() + "Themes/" : std::string("Data/Themes/")) +
                             lf.file);
            const std::string name = host_read("level", "general", "name");
            std::string label = owntext("themes_" + lowerletters(name));
            if (label.empty()) label = name;
            shown.push_back({resourceid(FileList::Themes, lf.file, lf.pack),
                             resourcelabel(FileList::Themes, label, lf.pack), lf.pack});
        }
        const double y = twocolumns(shown, 14, menu, group, grid);
        // Raised when the editor's object list is empty; nothing in this builder lowers it again.
        if (g_editor.editor_currobjlist.empty()) setvalue(g_load.editor3, NOTHEMECONFIRM, 1);
        const std::string level = g_load.generaldata ? g_load.generaldata->strings[CURRLEVEL] : "";
        // Gives the "level" slot back to the open level, or to the resting file if either name
        // fails the check. Left alone, it would still point at the last theme listed.
        if (is_safe_name(currentpack()) && is_safe_name(level))
            host_setfile("level", ownfolder() + level + ".ld");
        else
            host_setfile("level", BROWSER_RESTING_FILE);
        if (last > 0) pagerow(menu, group, page, last, y, grid);
    }
    finish(grid, false);
}

// Palettes and music share this builder because both take their names from the file name. No host
// slot is moved, so none has to be restored.
void filelist(FileList list, const std::string& menu, const std::string& group) {
    const bool palettes = list == FileList::Palettes;
    CursorGrid grid;
    header(menu, group, palettes ? "editor_palette_select" : "editor_music_select", "return", grid);
    const std::vector<ListedFile> files = palettes
                                              ? listfiles("Data/Palettes/", "Palettes/", "*.png")
                                              : listfiles("Data/Music/", "Music/", "*.ogg");
    if (files.empty())
        writetext(langtext(palettes ? "editor_palette_none" : "editor_music_none"), 0, centrex(),
                  firstrow(), menu, centred());
    if (palettes) {
        // The preview that the host fills and shows while a palette is chosen.
        const ObjectId id = host_specialcreate("Editor_colourselector");
        if (ObjectRecord* p = getobject(id)) {
            p->layer = 2;
            p->x = centrex() + 10 * tile();
            p->y = g_load.screenh / 2.0 - 3 * tile();
            p->scaleX = p->scaleY = 24;
            p->visible = false;
            p->values[3] = p->x;
            p->values[4] = p->y;
            p->strings[BUTTONID] = group;
        }
    }
    if (!files.empty()) {
        const auto [page, last] = listpage(menu, static_cast<int>(files.size()), FILES_PER_PAGE);
        std::vector<ResourceEntry> shown;
        for (const ListedFile& lf : pageof(files, page, FILES_PER_PAGE)) {
            const std::string name = withoutext(lf.file);
            // The text id is built from the file name as it is, without lowering its letters as
            // the theme list does.
            std::string label = owntext((palettes ? "palettes_" : "music_") + name);
            if (label.empty()) label = name;
            shown.push_back(
                {resourceid(list, lf.file, lf.pack), resourcelabel(list, label, lf.pack), lf.pack});
        }
        const double y = twocolumns(shown, palettes ? 10 : 14, menu, group, grid);
        if (last > 0) pagerow(menu, group, page, last, y, grid);
    }
    finish(grid, false);
}

// The options come from a table and are all drawn at once, so there is no page to compute and no
// arrows. The id is the bare option name, with no root marker.
void particleslist(const std::string&, const std::string& menu, const std::string& group,
                   const MenuExtra&) {
    CursorGrid grid;
    header(menu, group, "editor_particles_select", "return", grid);
    std::vector<ResourceEntry> options;
    for (const std::string& option : particleoptions()) {
        std::string label = owntext("particles_" + option);
        if (label.empty()) label = option;
        options.push_back({option, label, false});
    }
    twocolumns(options, 8, menu, group, grid);
    finish(grid, false);
}

} // namespace

std::string resourcelabel(FileList list, const std::string& text, bool pack) {
    struct Cut {
        size_t longer, keep;
    };
    // The limits make all labels of a list end at the same length. A shared theme label of 30
    // bytes becomes 26 + 3 = 29; a pack's of 26 becomes 22 + 3, and the four bytes of " (U)" bring
    // it to 29 too. For palettes both sums are 22.
    const Cut shared = list == FileList::Palettes ? Cut{22, 19} : Cut{29, 26};
    const Cut own = list == FileList::Palettes ? Cut{18, 15} : Cut{25, 22};
    const Cut c = pack ? own : shared;
    std::string out = text.size() > c.longer ? cuttext(text, c.keep) + "..." : text;
    if (pack) out += " (U)";
    return out;
}

std::string resourceid(FileList list, const std::string& file, bool pack) {
    // Music marks its shared tracks 0; themes and palettes mark theirs with the root code 1.
    const bool one = list == FileList::Music ? pack : !pack;
    // A shared theme x.txt becomes "x.txt,1" and a pack's "x.txt,0", while a shared track x.ogg
    // becomes "x.ogg,0" and a pack's "x.ogg,1". Code that splits an id must know which list it
    // came from.
    return file + (one ? ",1" : ",0");
}

std::vector<std::string> editablepacks(const std::vector<std::string>& wrapped,
                                       const std::string& build, const std::string& mainpack) {
    static const char* const MAIN_PACKS[] = {"tovi", "tovi_m", "museum", "new_adv", "new_adv_m"};
    std::vector<std::string> out;
    for (const std::string& w : wrapped) {
        // A name must hold at least one character between its two wrapping ones.
        if (w.size() < 3) continue;
        // Drops one character at each end, so "[abc]", five characters long, gives the three of
        // "abc".
        const std::string folder = w.substr(1, w.size() - 2);
        if (folder == "levels" || !is_safe_name(folder)) continue;
        // The main packs are offered only in the "debug" edition. The checks above hold there too.
        if (build != "debug") {
            if (folder == mainpack) continue;
            if (std::find(std::begin(MAIN_PACKS), std::end(MAIN_PACKS), folder) !=
                std::end(MAIN_PACKS))
                continue;
        }
        out.push_back(folder);
    }
    return out;
}

std::string spritekey(const std::string& file) {
    // text_baba_0_1.png becomes baba_0_1.png_TEXT_. As baba_0_1.png is a prefix of it, the text
    // sorts after its object.
    if (file.rfind("text_", 0) == 0) return file.substr(5) + "_TEXT_";
    return file;
}

std::string spritefile(const std::string& key) {
    const std::string mark = "_TEXT_";
    // Undoes spritekey. The size is tested first because the subtraction is unsigned and would
    // wrap for a key shorter than the mark.
    if (key.size() >= mark.size() && key.compare(key.size() - mark.size(), mark.size(), mark) == 0)
        return "text_" + key.substr(0, key.size() - mark.size());
    return key;
}

std::vector<std::string> particleoptions() {
    std::vector<std::string> out{"none"};
    // The order of the table is the order of the buttons, after "none".
    for (const ParticleType& p : particletypes)
        if (p.name != "world") out.push_back(p.name);
    return out;
}

// The names are the keys by which menus find their builder, so they must match the menu data
// exactly.
void resourcelists_install(MenuData& d) {
    d.menudata_customscript["worldlist"] = worldlist;
    d.menudata_customscript["spritelist"] = spritelist;
    d.menudata_customscript["themelist"] = themelist;
    d.menudata_customscript["palettelist"] = [](const std::string&, const std::string& menu,
                                                const std::string& group, const MenuExtra&) {
        filelist(FileList::Palettes, menu, group);
    };
    d.menudata_customscript["musiclist"] = [](const std::string&, const std::string& menu,
                                              const std::string& group, const MenuExtra&) {
        filelist(FileList::Music, menu, group);
    };
    d.menudata_customscript["particleslist"] = particleslist;
}

void resourcelists_register() {
    menudata_addinstaller(resourcelists_install);
}

} // namespace rg
