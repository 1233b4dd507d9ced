/*
 * Connects the sharing screens to the requests of sharing.hpp: a button press starts or drops a
 * request and opens its wait screen, and the finished result moves that screen on. Presses reach
 * sharingpress through the button routes set by install, while results reach answer as the handler
 * of sharing_frame, so the two meet through the current menu and g_page. A request that cannot
 * start takes the same path, since its failure is left for sharing_frame. sharingscreens_register
 * has to run before either path works.
 */
#include "engine/sharingflow.hpp"

#include "Editor/levelcodes.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharing.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/sharingmenus.hpp"
#include "menus/uploadmenus.hpp"

#include <algorithm>

namespace rg {

namespace {

constexpr const char* CODE_ENTRY_GROUP = "PlayLevelsCodeEntry";
// These names are compared with currentmenu() to decide whether a result still has its screen, so
// they must equal the names the menus are registered under.
constexpr const char* FEATURED = "playlevels_featured";
constexpr const char* FEATURED_WAIT = "playlevels_featured_wait";
constexpr const char* GET_WAIT = "playlevels_get_wait";
constexpr const char* UPLOAD_DO = "upload_do";
constexpr const char* REPORT_CONFIRM = "reportlevel_confirm";
// While a level from the custom-level lists is played the editor record says so.
constexpr int PLAYING_CUSTOM = 3;

// The featured page on screen or loading.
int g_page = 0;

void seterror(const std::string& code) {
    if (g_load.editor2) g_load.editor2->strings[ERRORCODE] = code;
}

// A missing record reads as an empty string, so callers need no null check of their own.
std::string currentstring(ObjectRecord* r, int slot) {
    return r ? r->strings[slot] : "";
}

// A menu opened over the current one, or in its place when the current one is the screen
// being replaced.
void show(const std::string& menu, const MenuExtra& extra, bool replace) {
    if (replace)
        changemenu(menu, extra);
    else
        submenu(menu, extra);
}

// ---- Featured pages ----------------------------------------------------------------------------

int featuredpages() {
    // The page count of the host comes first; PAGECOUNT is the fallback when that is not positive,
    // and 0 means no page is known.
    const int pages = host_getpagecount();
    if (pages > 0) return pages;
    return g_load.generaldata2 ? static_cast<int>(g_load.generaldata2->values[PAGECOUNT]) : 0;
}

void loadfeatured(int page) {
    // The return value of sharing_featured can be ignored: a request that fails to start still
    // brings a result, which finds the wait screen open. Turning a page replaces the list or its
    // wait screen instead of stacking another, so one "return" leaves the featured pages however
    // many were turned.
    g_page = std::max(page, 0);
    sharing_featured(g_page);
    const std::string top = currentmenu();
    show(FEATURED_WAIT, g_page, top == FEATURED || top == FEATURED_WAIT);
}

// A page arrow: one page on, or to the first or last page.
bool turnfeatured(const std::string& func) {
    // Pages count from 0, so with 3 pages the last is 2. With no known page it is 0, which keeps
    // the clamp below valid.
    const int last = std::max(featuredpages() - 1, 0);
    int page = g_page;
    if (func == "scroll_left") page = g_page - 1;
    if (func == "scroll_right") page = g_page + 1;
    if (func == "scroll_left2") page = 0;
    if (func == "scroll_right2") page = last;
    if (func != "scroll_left" && func != "scroll_right" && func != "scroll_left2" &&
        func != "scroll_right2")
        return false;
    page = std::clamp(page, 0, last);
    // At the end of the list the clamp gives the same page: on page 2 of 0 to 2, "scroll_right"
    // asks for 3 and gets 2. The list then loads that page again, but the wait screen does not, as
    // its request is already running.
    if (page != g_page || currentmenu() == FEATURED) loadfeatured(page);
    return true;
}

// ---- Fetching ----------------------------------------------------------------------------------

void fetch(const std::string& code, bool replace) {
    sharing_fetch(code);
    show(GET_WAIT, {}, replace);
}

// The code of a featured entry ("CODE,name") or a history entry ("1a,CODE").
std::string codeoffunc(const std::string& func, bool history) {
    // Only the first comma splits, so a level name with commas of its own does not disturb the
    // code before it. Without a comma the result is empty, which callers take as a press that is
    // not theirs.
    const size_t comma = func.find(',');
    if (comma == std::string::npos) return "";
    return history ? func.substr(comma + 1) : func.substr(0, comma);
}

MenuExtra levelinfo(const SharedLevel& L) {
    return MenuExtra(std::vector<std::string>{L.name, L.author, L.subtitle});
}

void playcustom(bool saved) {
    // A copy of the fetched level is held here, so its code stays at hand while the menus are
    // collapsed. With nothing fetched the press does nothing.
    const auto fetched = sharing_fetched();
    if (!fetched) return;
    // The menus make way for play before the level is built.
    collapsemenu("ingame");
    const bool ok = saved ? sharing_playsaved(fetched->code) : sharing_playfetched();
    // The menus are already cleared for play by now, so a failure goes back to "main" and opens
    // the fail screen over it.
    if (!ok) {
        seterror("io");
        collapsemenu("main");
        submenu("playlevels_get_fail");
        return;
    }
    if (g_load.editor) g_load.editor->values[INEDITOR] = PLAYING_CUSTOM;
}

// ---- Uploading ---------------------------------------------------------------------------------

void upload() {
    const std::string level = currentstring(g_load.generaldata, CURRLEVEL);
    sharing_upload(level);
    changemenu(UPLOAD_DO);
}

// A level that has been uploaded before is asked about once more.
bool uploadedbefore() {
    return islevelcode(sharing_levelcode(currentstring(g_load.generaldata, CURRLEVEL)));
}

// ---- Presses
// -------------------------------------------------------------------------------------

bool sharingpress(const std::string& func, const std::string& group, ObjectId) {
    // The group is tested before the function name because names such as "return", "yes" and "no"
    // mean different things on different screens. True means the press was taken, even when it
    // changed nothing; false leaves it unhandled.
    const std::string top = currentmenu();
    if (group == GETMENU_GROUP) {
        if (func == "playlevels_get_featured") {
            loadfeatured(0);
        } else if (func == "playlevels_get_code") {
            if (g_load.editor) g_load.editor->values[NAMETARGET] = 12;
            submenu(CODE_ENTRY_MENU);
        } else if (func == "return") {
            closemenu();
        } else {
            return false;
        }
        return true;
    }
    if (group == FEATURED_GROUP || group == FEATUREDWAIT_GROUP) {
        if (func == "return") {
            // A page still loading is not waited for: nothing of it is kept.
            if (group == FEATUREDWAIT_GROUP) sharing_drop(ShareOp::Featured);
            closemenu();
            return true;
        }
        if (turnfeatured(func)) return true;
        const std::string code = codeoffunc(func, false);
        // The wait screen shares the page arrows with the list, but an entry is accepted from the
        // list alone.
        if (group != FEATURED_GROUP || code.empty()) return false;
        fetch(code, false);
        return true;
    }
    if (group == GETWAIT_GROUP && func == "return") {
        // The level is no longer waited for: whatever comes of it is dropped.
        sharing_drop(ShareOp::Fetch);
        closemenu();
        return true;
    }
    if (group == GETLIST_GROUP) {
        if (func == "return") {
            closemenu();
            return true;
        }
        const std::string code = codeoffunc(func, true);
        if (code.empty()) return false;
        fetch(code, false);
        return true;
    }
    if (group == GETSUCCESS_GROUP) {
        if (func == "get_save") {
            const auto fetched = sharing_fetched();
            // The copy taken first supplies the texts of the next screen; saving runs only when
            // there is a fetched level.
            if (fetched && sharing_savefetched()) {
                changemenu("playlevels_get_play", levelinfo(*fetched));
            } else {
                seterror("io");
                changemenu("playlevels_get_fail");
            }
        } else if (func == "get_nosave") {
            playcustom(false);
        } else if (func == "return") {
            closemenu();
        } else {
            return false;
        }
        return true;
    }
    if (group == GETPLAY_GROUP) {
        if (func == "get_play") {
            playcustom(true);
        } else if (func == "get_levellist") {
            if (menufuncs_find("playlevels_single")) changemenu("playlevels_single");
        } else if (func == "editor_levellist") {
            if (menufuncs_find("level")) {
                // Fetched levels are saved into the pack "levels", so WORLD is set to it before
                // the level list opens.
                if (g_load.generaldata) g_load.generaldata->strings[WORLD] = "levels";
                changemenu("level");
            }
        } else if (func == "return") {
            closemenu();
        } else {
            return false;
        }
        return true;
    }
    if (group == REPORTCONFIRM_GROUP) {
        if (func == "yes") {
            // One report at a time; the confirmation stays until its result comes.
            if (!sharing_busy())
                sharing_report(currentstring(g_load.generaldata4, LEVEL_DATABASEID));
        } else if (func == "no") {
            closemenu();
        } else {
            return false;
        }
        return true;
    }
    if (group == UPLOADLEVEL_GROUP || group == UPLOADASK_GROUP) {
        if (func == "yes") {
            // Only the first screen makes this check. If the second one made it too, its "yes"
            // would lead back to the same question.
            if (group == UPLOADLEVEL_GROUP && uploadedbefore())
                changemenu("upload_do_ask");
            else
                upload();
        } else if (func == "no") {
            closemenu();
        } else {
            return false;
        }
        return true;
    }
    if (group == UPLOADDONE_GROUP && func == "copy") {
        const MenuExtra* extra = nullptr;
        for (const auto& [name, e] : g_menu.extras)
            if (name == top) extra = &e;
        // The result is read into its own object before changemenu, so the pointer into
        // g_menu.extras is not needed once the menus change. A failed upload has no code to copy,
        // and the press then does nothing.
        UploadResult r = extra ? readuploadresult(*extra) : UploadResult{};
        if (r.success) {
            sharing_copy(r.code);
            // Shown again to say so; the code is in the level file already.
            r.copied = r.skipstore = true;
            changemenu("upload_done", uploadresultextra(r));
        }
        return true;
    }
    // On these screens no request is waited for, so "return" just closes them; the wait screens
    // above drop their request first.
    if (func == "return" &&
        (group == FEATUREDFAIL_GROUP || group == GETFAIL_GROUP || group == REPORTRESULT_GROUP ||
         group == UPLOADDONE_GROUP || group == CODE_ENTRY_GROUP)) {
        closemenu();
        return true;
    }
    return false;
}

// ---- Results
// -------------------------------------------------------------------------------------

// A finished request moves its wait screen on; a result whose screen the player has left
// is dropped.
void answer(const ShareResult& r) {
    const std::string top = currentmenu();
    switch (r.op) {
    case ShareOp::Featured:
        if (top != FEATURED_WAIT && top != FEATURED) return;
        if (r.ok) {
            // The page the answer names becomes the current one, not the page asked for, so the
            // arrows count on from what is shown.
            g_page = r.featured.page;
            // The list shows the marks of the current slot.
            sharing_bindsave();
            changemenu(FEATURED, r.featured.page);
        } else {
            // No seterror is needed here, because sharing_frame itself puts the code of a failed
            // request in ERRORCODE.
            changemenu("playlevels_featured_fail");
        }
        return;
    case ShareOp::Fetch:
        if (top != GET_WAIT) return;
        if (r.ok)
            changemenu("playlevels_get_success", levelinfo(r.level));
        else
            changemenu("playlevels_get_fail");
        return;
    case ShareOp::Upload:
        if (top != UPLOAD_DO) return;
        // One screen serves both outcomes: the first field holds the new code or the error id, and
        // the success flag tells which.
        changemenu("upload_done", uploadresultextra({r.ok ? r.code : r.error, r.ok, false}));
        return;
    case ShareOp::Report:
        if (top == REPORT_CONFIRM) changemenu("reportlevel_result", r.ok ? 1 : 0);
        return;
    // A win is sent without a wait screen, so nothing has to move on.
    case ShareOp::Win:
        return;
    }
}

// ---- The code entry
// ------------------------------------------------------------------------------

void codeentry_enter(const std::string&, const std::string& menu, const std::string& group,
                     const MenuExtra&) {
    // Positions are in tiles around the screen's centre; with the fallback of 24 the prompt stands
    // 48 above it and the button 24 below.
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    const double cx = g_load.screenw / 2.0, cy = g_load.screenh / 2.0;
    TextStyle style;
    style.centred = true;
    writetext(langtext("namegiving_downloadcode"), 0, cx, cy - 2 * t, menu, style);
    ButtonOptions o;
    o.id = group;
    createbutton("return", cx, cy + t, 2, 16, 1, langtext("return"), menu, o);
    buildmenustructure({CursorRow({CursorCell("return")})});
    // The handler removes itself, so one entry starts one fetch. The wait screen then replaces the
    // code entry, and leaving it leads to the menu beneath.
    g_menuhost.textentry = [](const std::string& typed) {
        g_menuhost.textentry = nullptr;
        fetch(sanitizetext(typed, 12), true);
    };
}

void install(MenuData& data) {
    MenuEntry entry;
    entry.button = CODE_ENTRY_GROUP;
    entry.escbutton = "return";
    entry.enter = codeentry_enter;
    // Leaving without a code clears the handler too; otherwise text typed later would still start
    // a fetch.
    entry.leave = [](auto&, auto&, auto&, auto&) { g_menuhost.textentry = nullptr; };
    data.menufuncs[CODE_ENTRY_MENU] = entry;
    for (const char* group :
         {GETMENU_GROUP, FEATURED_GROUP, FEATUREDWAIT_GROUP, FEATUREDFAIL_GROUP, GETLIST_GROUP,
          GETWAIT_GROUP, GETSUCCESS_GROUP, GETPLAY_GROUP, GETFAIL_GROUP, REPORTCONFIRM_GROUP,
          REPORTRESULT_GROUP, UPLOADASK_GROUP, UPLOADLEVEL_GROUP, UPLOADDONE_GROUP,
          CODE_ENTRY_GROUP})
        host_setbuttonroute(group, sharingpress);
    g_page = 0;
}

} // namespace

// sharing_reset drops the result handler, so after a reset this must be called again or the wait
// screens get no answers.
void sharingscreens_register() {
    sharingmenus_register();
    uploadmenus_register();
    menudata_addinstaller(install);
    // Results answer the screens only in a game that shows them (not in every game of the
    // process that installed the menus once).
    sharing_setresulthandler(answer);
}

// False when the report screen is not installed or the current level has no well-formed online
// code. The code checked here is the one the "yes" press later sends.
bool sharing_reportpress() {
    if (!menufuncs_find(REPORT_CONFIRM)) return false;
    if (!islevelcode(currentstring(g_load.generaldata4, LEVEL_DATABASEID))) return false;
    submenu(REPORT_CONFIRM);
    return true;
}

// The upload's wait screen has no "return" press; it ends when the result comes, and the request's
// timeout bounds that.
bool sharing_holdsescape(const std::string& menu) {
    return menu == UPLOAD_DO;
}

// False only for "escape" or "pause" on the fetch and featured wait screens, where leaving drops
// the request and its result is not needed. "escape" on the upload's wait screen gives true.
bool sharing_waitsbefore(const std::string& nextkey) {
    const std::string top = currentmenu();
    return !((nextkey == "escape" || nextkey == "pause") &&
             (top == GET_WAIT || top == FEATURED_WAIT));
}

} // namespace rg
