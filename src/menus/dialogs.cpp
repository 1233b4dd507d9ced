/*
 * Draws the small dialogs with buttons laid out in tiles around the screen's centre, and answers
 * the presses of two of them. The installer puts an entry for each dialog into the menu table and
 * routes the language list to languagepress and the level choice to choicepress. Edition "m" gets
 * larger buttons and partly other layouts, so drawn positions and cursor rows have to be changed
 * together. The level choice lives in g_map.levelchoices: choice_enter draws from it, and the
 * press looks its entry up there again. The language list is read from the files both when drawn
 * and when pressed.
 */
#include "menus/dialogs.hpp"

#include "host/buttons.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/screenparts.hpp"
#include "menus/text.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/specials.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

namespace rg {

namespace {

using screen::centrex;
using screen::tile;

bool mobile() {
    return currentedition() == "m";
}

ButtonOptions withicon(const std::string& group, const char* icon) {
    ButtonOptions o = ingroup(group);
    o.icon = bicon(icon);
    return o;
}

void centred(const std::string& id, double y, const std::string& menu) {
    writetext(langtext(id), -1, centrex(), y, menu, true);
}

// Buttons of 16 x 1 tiles top to bottom from y, one cursor row each.
void column(const std::vector<const char*>& funcs, double y, const std::string& menu,
            const std::string& group, CursorGrid* grid) {
    // The function id doubles as the id of the button's text. With a null grid no cursor rows are
    // recorded; intro_enter does this because its rows are the fixed ones set in dialogs_install,
    // which have to follow the order given here.
    for (const char* func : funcs) {
        createbutton(func, centrex(), y, 2, 16, 1, langtext(func), menu, ingroup(group));
        if (grid) grid->push_back(CursorRow({CursorCell(func)}));
        y += 1.5 * tile();
    }
}

void restart_enter(const std::string& name, const std::string& group) {
    const double t = tile();
    if (mobile()) {
        centred("restart_confirm_m", 3 * t, name);
        centred("restart_tip_m_1", 5 * t, name);
        centred("restart_tip_m_2", 6.5 * t, name);
        createbutton("yes", centrex() - 3 * t, 10 * t, 2, 5, 5, "", name, withicon(group, "yes"));
        createbutton("no", centrex() + 3 * t, 10 * t, 2, 5, 5, "", name, withicon(group, "no"));
        return;
    }
    centred("restart_confirm", 3 * t, name);
    centred("restart_tip", 4 * t, name);
    column({"no", "yes"}, 6 * t, name, group, nullptr);
}

void intro_enter(const std::string& name, const std::string& group) {
    const double t = tile();
    centred("intro_confirm", 3 * t, name);
    if (!mobile()) {
        column({"yes", "no", "cancel"}, 6 * t, name, group, nullptr);
        return;
    }
    // Yes and no stand side by side with cancel below them, which is the shape of the "m" grid in
    // dialogs_install.
    createbutton("yes", centrex() - 3 * t, 7 * t, 2, 5, 5, "", name, withicon(group, "yes"));
    createbutton("no", centrex() + 3 * t, 7 * t, 2, 5, 5, "", name, withicon(group, "no"));
    createbutton("cancel", centrex(), 12 * t, 2, 4, 4, "", name, withicon(group, "m_return"));
}

void languages_enter(const std::string& name, const std::string& group) {
    const double t = tile();
    const bool m = mobile();
    // Looked up before the first rebinding and after the last: in the current language.
    writetext(langtext("lang_setup"), -1, centrex(), 1.5 * t, name, true);
    const std::vector<LanguageChoice> langs = languages();
    // The distance between the two column centres exceeds the button width: 12 tiles against 10
    // leaves a gap of 2, and 18 against 15 on mobile leaves 3.
    const double apart = (m ? 18 : 12) * t;
    const double step = (m ? 2.25 : 1.5) * t;
    double y = 3.5 * t;
    CursorGrid grid;
    std::vector<std::string> ids;
    int chosen = 0;
    const std::string current = currentlanguage();
    for (size_t i = 0; i < langs.size(); ++i) {
        // Even indices go left and start a row, odd ones go right on the same row. Five languages
        // thus give the rows 0-1, 2-3 and 4, the last with a single cell.
        const bool left = i % 2 == 0;
        if (left && i > 0) y += step;
        const double x = centrex() + (left ? -apart / 2 : apart / 2);
        // A language's own name is drawn as it is written, codes off.
        createbutton(langs[i].id, x, y, 2, m ? 15 : 10, m ? 1.75 : 1, langs[i].name, name,
                     ingroup(group));
        // An odd index always follows an even one that has just added a row, so grid.back() exists
        // whenever the right column is filled.
        if (left)
            grid.push_back(CursorRow({CursorCell(langs[i].id)}));
        else
            grid.back().cells.emplace_back(langs[i].id);
        ids.push_back(langs[i].id);
        // The selection counts from 1; chosen stays 0 when no listed file has the current
        // language's code.
        if (langs[i].code == current) chosen = static_cast<int>(i) + 1;
    }
    makeselection(ids, chosen);
    y += 2 * step;
    createbutton("return", centrex(), y, 2, m ? 24 : 16, m ? 1.75 : 1, langtext("return"), name,
                 ingroup(group));
    grid.push_back(CursorRow({CursorCell("return")}));
    // The number of rows varies with the files found, so the cursor is checked against the
    // finished grid, the return row included, before the grid is handed over.
    keepcursorin(grid);
    buildmenustructure(grid);
}

void choice_enter(const std::string& name, const std::string& group) {
    const double t = tile();
    const bool m = mobile();
    const std::vector<EntranceChoice>& choices = g_map.levelchoices;
    createbutton("return", centrex(), 2 * t, 2, 16, m ? 3 : 1, langtext("return"), name,
                 ingroup(group));
    centred(m ? "enterlevel_multiple_m" : "enterlevel_multiple", (m ? 4.5 : 3.5) * t, name);
    double y = (m ? 7.5 : 5) * t;
    for (size_t i = 0; i < choices.size(); ++i) {
        const std::string text = m ? literaltext(choices[i].name) : levelchoicetext(choices[i]);
        const DynamicWidth w = getdynamicbuttonwidth(text, m ? 0 : 16);
        ButtonOptions o = ingroup(group);
        o.forcecustom = w.beyond;
        const CreatedButton b = createbutton(levelchoiceid(i + 1, choices[i]), centrex(), y, 2,
                                             m ? w.width * 1.5 : w.width, m ? 3 : 1, text, name, o);
        // choicepress identifies the level by this string and refuses a button on which it is
        // empty.
        if (ObjectRecord* r = getobject(b.id))
            r->strings[BUTTONNAME] = std::to_string(choices[i].id);
        y += (m ? 3 : 1) * t;
    }
    // Return is drawn above the choices, so with three choices the rows run from 0 to 3 and the
    // count equals the index of the last row.
    if (g_load.editor2) g_load.editor2->values[MENU_YDIM] = static_cast<double>(choices.size());
}

void tutorial_enter(const std::string& name, const std::string& group, int page) {
    const double t = tile();
    host_menubackground(1);
    if (g_load.editor) g_load.editor->values[EDITORDELAY] = 10;
    if (g_load.editor2) g_load.editor2->values[MENU_YPOS] = 0;
    // Page 1 shows the texts mobile_tuto1a, mobile_tuto1b and mobile_tuto1c at 3, 5 and 7 tiles; y
    // then stands at 9 and the button comes at 11.
    const std::string base = "mobile_tuto" + std::to_string(page);
    double y = 3 * t;
    for (const char* part : {"a", "b", "c"}) {
        centred(base + part, y, name);
        y += 2 * t;
    }
    createbutton("ok", centrex(), y + 2 * t, 2, 16, 4, langtext("tutorial_continue"), name,
                 ingroup(group));
}

CursorGrids grids(std::map<std::string, CursorGrid> byedition) {
    CursorGrids g;
    g.grids = std::move(byedition);
    return g;
}

CursorRow row(std::initializer_list<const char*> funcs) {
    CursorRow r;
    for (const char* f : funcs)
        r.cells.emplace_back(f);
    return r;
}

// ---- What the presses do ---------------------------------------------------------------------

bool languagepress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    // languages() ends by binding the "lang" store to the old language's file. The new file is
    // therefore bound inside the loop, and before the refresh calls, which would otherwise fetch
    // their texts from the old one.
    for (const LanguageChoice& l : languages())
        if (l.id == func) {
            host_store("settings", "settings", "language", l.code);
            if (g_load.generaldata) g_load.generaldata->strings[LANG] = l.code;
            host_setfile("lang", langfile(l.code));
            // The level caption and the tree's display ids are texts of the old language.
            refreshleveltree();
            rewritecontrolcaptions(); // the level's control hints, in the new language
            rebuildmenu();
            return true;
        }
    return false;
}

// A level chosen among those under the cursors is entered as a single one would be.
bool choicepress(const std::string& func, const std::string&, ObjectId button) {
    if (func == "return") {
        closemenu();
        return true;
    }
    const ObjectRecord* b = getobject(button);
    if (!b || b->strings[BUTTONNAME].empty()) return false;
    const std::string idtext = b->strings[BUTTONNAME];
    // The ids are compared as text, so a button whose entry has left the list since it was drawn
    // finds nothing and the press is refused. The entrance object itself must still exist too.
    const auto chosen =
        std::find_if(g_map.levelchoices.begin(), g_map.levelchoices.end(),
                     [&](const EntranceChoice& c) { return std::to_string(c.id) == idtext; });
    if (chosen == g_map.levelchoices.end() || !getobject(chosen->id)) return false;
    // Copied before closemenu, because chosen points into g_map.levelchoices and would dangle if
    // closing the menu changed that list.
    const ObjectId entrance = chosen->id;
    closemenu();
    if (g_load.generaldata2) {
        g_load.generaldata2->values[UNLOCK] = 0;
        g_load.generaldata2->values[UNLOCKTIMER] = 0;
    }
    // Has to be set before the loop runs, since the call below does not say which entrance is
    // meant.
    if (g_load.vardata) g_load.vardata->values[1] = static_cast<double>(entrance);
    host_loop("enterlevel", 1);
    return true;
}

} // namespace

std::vector<LanguageChoice> languages() {
    std::vector<LanguageChoice> out;
    const bool lower = !customfont_on();
    for (const std::string& file : host_filelist("Data/Languages/", "*.txt")) {
        // A name of four characters or fewer leaves no id once ".txt" is cut off.
        if (file.size() <= 4) continue;
        LanguageChoice l;
        l.id = file.substr(0, file.size() - 4);
        // "lang_en.txt" gives the id "lang_en" and the code "en". The five leading characters are
        // dropped without being compared, and an id no longer than that gets an empty code.
        l.code = l.id.size() > 5 ? l.id.substr(5) : "";
        // host_read takes the name from whichever file the store is bound to, so each file is
        // bound before its name is read.
        host_setfile("lang", "Data/Languages/" + file);
        l.name = host_read("lang", "general", "name");
        if (lower) l.name = lowerletters(l.name);
        out.push_back(std::move(l));
    }
    host_setfile("lang", langfile(currentlanguage()));
    return out;
}

void keepcursorin(const CursorGrid& grid) {
    ObjectRecord* e2 = g_load.editor2;
    if (!e2) return;
    // The row is tested before it indexes the grid, so an empty grid is never read. One bad
    // coordinate resets both: column 1 on a row with a single cell goes back to 0, 0.
    const double row = e2->values[MENU_YPOS], col = e2->values[MENU_XPOS];
    if (row < 0 || row >= static_cast<double>(grid.size()) || col < 0 ||
        col >= static_cast<double>(grid[static_cast<size_t>(row)].cells.size())) {
        e2->values[MENU_XPOS] = 0;
        e2->values[MENU_YPOS] = 0;
    }
}

std::string levelchoicetext(const EntranceChoice& choice) {
    const ObjectRecord* gd = g_load.generaldata;
    // Level file "5level" is looked up as "5level" in the base world and as "abc_5level" in a pack
    // whose folder is "abc".
    const bool main = gd && gd->strings[WORLD] == gd->strings[BASEWORLD];
    const std::string id = main ? choice.file : (gd ? gd->strings[WORLD] : "") + "_" + choice.file;
    const std::string text = langtext(id);
    // A missing text is recognised by the words "not found" that langtext returns for it.
    return text == "not found" ? literaltext(choice.name) : text;
}

std::string levelchoiceid(size_t position, const EntranceChoice& choice) {
    return std::to_string(position) + "," + std::to_string(choice.id);
}

void dialogs_install(MenuData& data) {
    MenuEntry restart = screen::drawnentry(RESTART_CONFIRM_GROUP, "no", restart_enter);
    // The table receives a copy of the entry, so changes like this one must be made before the
    // assignment below.
    restart.leave = [](auto&, auto&, auto&, auto&) { host_delete(RESTART_CONFIRM_GROUP); };
    data.menufuncs[RESTART_CONFIRM_MENU] = restart;
    MenuEntry intro = screen::drawnentry(WATCH_INTRO_GROUP, "cancel", intro_enter);
    intro.structure = grids({{DEFAULT_GRID, {row({"yes"}), row({"no"}), row({"cancel"})}},
                             {"m", {row({"yes", "no"}), row({"cancel"})}}});
    data.menufuncs[WATCH_INTRO_MENU] = intro;
    // No structure is set here, as the rows depend on the language files; languages_enter builds
    // them on each entry.
    data.menufuncs[LANGUAGES_MENU] =
        screen::drawnentry(LANGUAGES_GROUP, std::nullopt, languages_enter);
    data.menufuncs[LEVEL_CHOICE_MENU] =
        screen::drawnentry(LEVEL_CHOICE_GROUP, "return", choice_enter);
    // The page is captured by value because the entry outlives the loop. Pages count from 1, the
    // name arrays from 0.
    for (int page : {1, 2}) {
        MenuEntry tuto =
            screen::drawnentry(MOBILE_TUTO_GROUPS[page - 1], "ok",
                               [page](auto& n, auto& g) { tutorial_enter(n, g, page); });
        tuto.structure = grids({{DEFAULT_GRID, {row({"ok"})}}});
        data.menufuncs[MOBILE_TUTO_MENUS[page - 1]] = tuto;
    }
    host_setbuttonroute(LANGUAGES_GROUP, languagepress);
    host_setbuttonroute(LEVEL_CHOICE_GROUP, choicepress);
}

void dialogs_register() {
    menudata_addinstaller(dialogs_install);
}

} // namespace rg
