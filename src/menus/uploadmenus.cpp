/*
 * Builds each screen from the top down: an enter function picks a starting height near the centre,
 * and later lines and buttons add to it. The buttons are then listed for the cursor under the
 * names they were created with, so the two must agree. The outcome of an upload travels as a plain
 * list of strings, packed and unpacked by a matching pair of functions. The menu table leads to
 * the enter functions once the registered installer has filled it.
 */
#include "menus/uploadmenus.hpp"

#include "Editor/levelcodes.hpp"
#include "host/buttons.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/sharingmenus.hpp"

namespace rg {

namespace {

// A centred line; with `nocodes` only the colour codes work, so typed names show as typed.
void line(const std::string& text, double y, const std::string& menu, bool nocodes,
          std::optional<PaletteColour> colour = std::nullopt) {
    writetext(text, 0, sharescreen_centrex(), y, menu, true, std::nullopt, true, colour, 0, 0,
              false, nocodes);
}

// The group goes in as the id, so the buttons of one screen share it and differ by name.
ButtonOptions wide(const std::string& group, int c1, int c2, bool disabled = false) {
    ButtonOptions o;
    o.id = group;
    o.c1 = c1;
    o.c2 = c2;
    o.disabled = disabled;
    return o;
}

// One cell per row gives a single column in the order of the names. The stored cursor position is
// zeroed before the structure is built, so a place left by an earlier menu is not carried into it.
void buildrows(const std::vector<std::string>& funcs) {
    CursorGrid grid;
    for (const std::string& f : funcs)
        grid.push_back(CursorRow({CursorCell(f)}));
    if (g_load.editor2) {
        g_load.editor2->values[MENU_XPOS] = 0;
        g_load.editor2->values[MENU_YPOS] = 0;
    }
    buildmenustructure(grid);
}

bool truefield(const std::string& s) {
    return s == "1" || s == "true";
}

// Heights in tiles from the centre: name -4, author -3, subtitle -2, question 0, note 1, yes 3.5,
// no 4.5. A `y +=` inside a call counts for that call and those after it, so an inserted line
// shifts everything below.
void uploadlevel_enter(const std::string&, const std::string& menu, const std::string& group,
                       const MenuExtra&) {
    const double t = sharescreen_tile();
    double y = sharescreen_centrey() - 4 * t;
    const std::string name = g_load.generaldata ? g_load.generaldata->strings[LEVELNAME] : "";
    const std::string author = g_load.editor2 ? g_load.editor2->strings[AUTHOR] : "";
    const std::string subtitle = g_load.editor2 ? g_load.editor2->strings[SUBTITLE] : "";
    line(langtext("editor_upload_name") + " $0,3" + literaltext(name), y, menu, true);
    line(langtext("editor_upload_author") + " $0,3" + literaltext(author), y += t, menu, true);
    line(langtext("editor_upload_subtitle") + " $0,3" + literaltext(subtitle), y += t, menu, true);
    line(langtext("editor_upload_confirm"), y += 2 * t, menu, false);
    line(langtext("editor_upload_confirm_note"), y += t, menu, false, PaletteColour{0, 2});
    createbutton("yes", sharescreen_centrex(), y += 2.5 * t, 2, 16, 1, langtext("yes"), menu,
                 wide(group, 3, 2));
    createbutton("no", sharescreen_centrex(), y += t, 2, 16, 1, langtext("no"), menu,
                 wide(group, 3, 2));
    buildrows({"yes", "no"});
}

void upload_do_enter(const std::string&, const std::string& menu, const std::string&,
                     const MenuExtra&) {
    line(langtext("editor_upload_uploading"), sharescreen_centrey(), menu, false);
}

void upload_done_enter(const std::string&, const std::string& menu, const std::string& group,
                       const MenuExtra& extra) {
    const double t = sharescreen_tile();
    host_cursorvisible(1);
    const UploadResult r = readuploadresult(extra);
    double y = sharescreen_centrey() - 3.5 * t;
    if (r.success) {
        line(langtext("editor_upload_done"), y, menu, false);
        // In the host font, which keeps the code's capitals as the service gave them.
        writetext(literaltext(r.code), 0, sharescreen_centrex(), y += 2 * t, menu, true,
                  std::nullopt, true, std::nullopt, 0, 0, true, true);
        // Opening the screen has this side effect: a second opening with the same successful
        // record stores the code again unless skipstore is set.
        if (!r.skipstore && g_load.generaldata)
            storelevelcode(g_load.generaldata->strings[CURRLEVEL], r.code);
    } else {
        line(langtext("editor_upload_failed"), y, menu, false);
        line(literaltext(r.code), y += 2 * t, menu, true);
    }
    std::vector<std::string> rows;
    if (currentedition() != "n") {
        createbutton("copy", sharescreen_centrex(), y += 2 * t, 2, 16, 1,
                     langtext("editor_upload_copy"), menu, wide(group, 3, 2, !r.success));
        // Said once the code has been copied, never before.
        if (r.success && r.copied)
            line(langtext("editor_upload_copyhint"), y + t, menu, false, PaletteColour{0, 2});
        // The hint's row is reserved whether or not it is drawn, so on success "return" stays 3.5
        // tiles below the centre before and after copying.
        y += t;
        rows.push_back("copy");
    }
    createbutton("return", sharescreen_centrex(), y += 2 * t, 2, 16, 1, langtext("return"), menu,
                 wide(group, 3, 1));
    rows.push_back("return");
    buildrows(rows);
}

} // namespace

// Fields go by position and a short list is accepted: {"ABCD", "1"} gives success, with skipstore
// and copied left false.
UploadResult readuploadresult(const MenuExtra& extra) {
    UploadResult r;
    const std::vector<std::string>* list = extra.list();
    if (!list || list->empty()) return r;
    r.code = (*list)[0];
    r.success = list->size() > 1 && truefield((*list)[1]);
    r.skipstore = list->size() > 2 && truefield((*list)[2]);
    r.copied = list->size() > 3 && truefield((*list)[3]);
    return r;
}

// The order here must match the indices readuploadresult uses.
MenuExtra uploadresultextra(const UploadResult& r) {
    return MenuExtra(std::vector<std::string>{r.code, r.success ? "1" : "0",
                                              r.skipstore ? "1" : "0", r.copied ? "1" : "0"});
}

void uploadmenus_install(MenuData& data) {
    MenuEntry upload = menuentry(UPLOADLEVEL_GROUP, uploadlevel_enter, "no");
    upload.slide = std::pair{1.0, 0.0};
    upload.slide_leave = std::pair{-1.0, 0.0};
    data.menufuncs["uploadlevel"] = upload;
    // No button name is passed, since this screen creates no buttons.
    data.menufuncs["upload_do"] = menuentry(UPLOADDO_GROUP, upload_do_enter, std::nullopt);
    data.menufuncs["upload_done"] = menuentry(UPLOADDONE_GROUP, upload_done_enter, "return");
}

void uploadmenus_register() {
    menudata_addinstaller(uploadmenus_install);
}

} // namespace rg
