/*
 * Draws yes/no questions from one table and passes the answer to handlers that other code sets per
 * menu. Installing gives each question a menu entry, which draws it, and a button route, which
 * receives its presses. On an answer the menu's extra is fetched, the menu is closed, and then the
 * matching handler runs with that extra. The "copy done" notice is built alongside, with a single
 * button and no handlers.
 */
#include "menus/confirmations.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <map>

namespace rg {

namespace {

// Keyed by menu name and created on first use, so handlers can be set before or after the menus
// are installed.
std::map<std::string, ConfirmHandlers>& handlers() {
    static std::map<std::string, ConfirmHandlers> table;
    return table;
}

// `menu` names the menu and finds its handlers, `group` ties its buttons to their route, and
// `text` is a language id.
struct Question {
    const char* menu;
    const char* group;
    const char* text;
};
// The entries and routes keep references into this table, so it must live as long as the program.
// The two unsaved questions share a text but have separate groups, so each answer reaches its own
// handlers.
const Question QUESTIONS[] = {
    {DELETE_CONFIRM, "DeleteConfirm", "editor_delete_confirm"},
    {UNSAVED_CONFIRM, "UnsavedConfirm", "editor_unsaved_confirm"},
    {UNSAVED_CONFIRMFULL, "UnsavedConfirmFull", "editor_unsaved_confirm"},
    {COPY_CONFIRM, "CopyConfirm", "editor_copy_confirm"},
    {DELETEALL_CONFIRM, "DeleteAllConfirm", "editor_deleteall_confirm"},
    {DELETEWORLD_CONFIRM, "DeleteWorldConfirm", "editor_deleteworld_confirm"},
    {REMOVEOBJECT_CONFIRM, "RemoveObjectConfirm", "editor_removeobject_confirm"},
    {QUIT_CONFIRM, "QuitConfirm", "quit_confirm"},
    {QUIT_CONFIRM_UNSAVED, "QuitConfirmUnsaved", "quit_confirm_unsaved"},
};

double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

TextStyle centred() {
    TextStyle s;
    s.centred = true;
    return s;
}

ButtonOptions answerbutton(const std::string& group) {
    ButtonOptions o;
    o.id = group;
    o.c1 = 3;
    o.c2 = 2;
    return o;
}

// The extra the top menu was entered with, when that menu is `menu`.
MenuExtra enteredwith(const std::string& menu) {
    // Both the current menu and the newest stored extra have to belong to `menu`; otherwise an
    // empty extra is returned, not one left by another menu.
    if (currentmenu() != menu || g_menu.extras.empty()) return {};
    const auto& [name, extra] = g_menu.extras.back();
    return name == menu ? extra : MenuExtra{};
}

void drawquestion(const Question& q, const std::string& name, const MenuExtra& extra) {
    const double f = tile(), cx = g_load.screenw / 2.0;
    // Starts three tiles above the centre. Without a name line "yes" is one tile above the centre
    // and "no" one below; the name line moves them to 0 and 2 tiles below.
    double y = g_load.screenh / 2.0 - 3 * f;
    writetext(langtext(q.text), 0, cx, y, name, centred());
    if (name == COPY_CONFIRM || name == DELETEWORLD_CONFIRM || name == REMOVEOBJECT_CONFIRM) {
        // The copy's, the pack's or the object's name is the player's own text: no codes of ours
        // are read in it.
        y += f;
        // A pack comes as {folder, display name}.
        const std::vector<std::string>* pack = extra.list();
        // {"abc", "My pack"} shows "My pack", {"abc"} shows "abc" and an empty list shows nothing
        // between the quotes. An extra that is not a list gives its plain text.
        const std::string shown = pack ? (pack->size() > 1 ? (*pack)[1]
                                          : pack->empty()  ? ""
                                                           : (*pack)[0])
                                       : extra.text();
        const std::string what = name == COPY_CONFIRM ? langtext("editor_copy_confirm_name") +
                                                            " '" + literaltext(shown) + "'"
                                                      : "'" + literaltext(shown) + "'";
        writetext(what, 0, cx, y, name, true, 2, true, std::nullopt, 0, 0, false, true);
    }
    y += 2 * f;
    createbutton("yes", cx, y, 2, 16, 1, langtext("yes"), name, answerbutton(q.group));
    y += 2 * f;
    createbutton("no", cx, y, 2, 16, 1, langtext("no"), name, answerbutton(q.group));
    // Makes "no" the current item, so the cursor starts on the answer that declines.
    if (g_load.editor4) g_load.editor4->strings[CURRMENUITEM] = "no";
    findmenupos("no");
    auto it = handlers().find(q.menu);
    // Runs after the question is fully drawn; a menu without handlers, or without this one, is
    // simply shown.
    if (it != handlers().end() && it->second.asked) it->second.asked(extra);
}

// One cell per row, with "yes" above "no" as drawn, so the cursor moves between them vertically.
CursorGrids yesno() {
    CursorGrids g;
    g.grids[DEFAULT_GRID] = {CursorRow({CursorCell("yes")}), CursorRow({CursorCell("no")})};
    return g;
}

bool questionpress(const Question& q, const std::string& func) {
    if (func != "yes" && func != "no") return false;
    // Must be read before closemenu: afterwards this menu is no longer the current one, and the
    // lookup would return an empty extra.
    const MenuExtra extra = enteredwith(q.menu);
    // Closing comes before the handler, so a menu the handler opens is not the one closed here.
    closemenu();
    auto it = handlers().find(q.menu);
    if (it == handlers().end()) return true;
    // This refers to the function inside the table, so a handler must not replace or clear its own
    // menu's entry while it runs.
    const ConfirmStep& step = func == "yes" ? it->second.yes : it->second.no;
    if (step) step(extra);
    return true;
}

} // namespace

void confirmations_sethandlers(const std::string& menu, ConfirmHandlers h) {
    // Replaces the menu's whole set, so a handler left empty in `h` is dropped even if one was set
    // earlier.
    handlers()[menu] = std::move(h);
}

// uncalled: the tests drop the questions' handlers between cases.
void confirmations_clearhandlers() {
    handlers().clear();
}

void confirmations_install(MenuData& data) {
    for (const Question& q : QUESTIONS) {
        MenuEntry e;
        // The same group goes to the route below and to the answer buttons; if they differed,
        // presses would not reach this question.
        e.button = q.group;
        e.escbutton = "no";
        e.structure = yesno();
        e.enter = [&q](const std::string&, const std::string& name, const std::string&,
                       const MenuExtra& extra) { drawquestion(q, name, extra); };
        data.menufuncs[q.menu] = e;
        host_setbuttonroute(q.group, [&q](const std::string& func, const std::string&, ObjectId) {
            return questionpress(q, func);
        });
    }
    // The notice stands outside the question table because "ok" just closes it, with no answer to
    // pass on.
    MenuEntry done;
    done.button = "CopyDone";
    done.escbutton = "ok";
    done.structure = CursorGrids{};
    done.structure->grids[DEFAULT_GRID] = {CursorRow({CursorCell("ok")})};
    done.enter = [](const std::string&, const std::string& name, const std::string& group,
                    const MenuExtra&) {
        const double f = tile(), cx = g_load.screenw / 2.0;
        const double y = g_load.screenh / 2.0 - 3 * f;
        writetext(langtext("editor_copy_done"), 0, cx, y, name, centred());
        createbutton("ok", cx, y + 2 * f, 2, 16, 1, langtext("return"), name, answerbutton(group));
    };
    data.menufuncs[COPY_DONE] = done;
    host_setbuttonroute("CopyDone", [](const std::string& func, const std::string&, ObjectId) {
        if (func != "ok") return false;
        closemenu();
        return true;
    });
}

void confirmations_register() {
    // Only adds the installer; the entries and routes come into being when it is run on the menu
    // data.
    menudata_addinstaller(confirmations_install);
}

} // namespace rg
