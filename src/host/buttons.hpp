// The host's side of menu buttons: what the game logic asks of it for buttons, sliders, icons
// and thumbnails, the menu cursor and the list pages, and how a menu tells the host what a
// press of its buttons leads to.
//
// Menu objects live in the host's object store like every other object, apart from the units:
// a level's clear leaves them alone. Their slots (numbers from level/editor_constants.hpp):
//
// Button body, class "Editor_editorbutton":
//   string BUTTONFUNC (1)      function id: what a press means ("return", a level's file ...)
//   string BUTTONID (2)        button group, "EditorButton" by default; a menu's entry names
//                              it, and the menu moves hide, show and delete the group together
//   string BUTTONNAME (3)      a name of the menu's own, "" for most buttons
//   string UI_CUSTOMCOLOUR (4) base (unselected) colour "column,row"
//   string BUTTONTEXT (5)      label without colour codes (the host draws it in the custom
//                              font when flag BUTTON_USECUSTOMFONT is set)
//   string BUTTONTOOLTIP (6)   tooltip, "" for none
//   value ONLINE (1)           1
//   values XPOS, YPOS (4, 5)   centre in pixels at creation
//   value BUTTON_DISABLED (13) 1 when a press does nothing
//   value YORIGIN (16)         y at creation (scrolling)
//   value BUTTON_SELECTED (17) 1 for a toggle that is on or a chosen option
//   values BUTTON_STOREDX/Y (18, 19) resting place of a sliding button
//   flags BUTTON_NOCHECKMARK (18), BUTTON_USECUSTOMFONT (19), BUTTON_SLIDING (20)
//   display x, y (centre, pixels), layer, scaleX / scaleY = body size in tiles (the nominal
//   size less 8 pixels; the nine edge pieces fill the border)
// Edge pieces, classes "Editor_button_" + ul|u|ur|l|r|dl|d|dr|s + "_edge": BUTTONFUNC,
//   BUTTONID and BUTTON_DISABLED as the body's, value ONLINE = the body's id, XPOS / YPOS =
//   the piece's offset (-1..1), XVEL / YVEL (2, 3) = the nominal width and height, YORIGIN.
// Slider bar "Editor_slider": BUTTONFUNC, BUTTONID, SLIDER_CURR (6), SLIDER_MIN (7),
//   SLIDER_MAX (8), value 12 = its scale; knob "Editor_sliderknob": SLIDERKNOB_OWNER (2) =
//   the bar's id.
// Icons "Editor_ebutton_icon" and thumbnails ("Editor_thumbnail_*") carry their group in
// string 2 as well.
#pragma once

#include "host/object.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rg {

// Ids of the buttons with a function id (bodies only), in creation order; none when no button
// has it.
std::vector<ObjectId> host_getbutton(const std::string& func);
// Ids of every menu object of a button group (bodies, edges, sliders, icons, thumbnails).
std::vector<ObjectId> host_getbuttongroup(const std::string& group);
// Removes / hides (0) or shows (1) the menu objects of a group, thumbnails apart.
void host_delete(const std::string& group);
void host_visible(const std::string& group, int visible);
// The same for the group's thumbnails; host_clearthumbnails("") removes every thumbnail.
void host_visible_thumbnail(const std::string& group, int visible);
void host_clearthumbnails(const std::string& group);
// Shows the image "Data/" + folder + file + ".png" as a thumbnail of the owner button, tinted
// with palette colour (c1, c2), offset from the button's centre by (x, y) pixels, in the
// button group; slot is its place on the list's page. cls names the thumbnail's kind
// ("Editor_thumbnail_" + cls, "level" for ""). The thumbnail keeps the image path in string
// BUTTONTEXT and its owner in value ONLINE.
void host_thumbnail(const std::string& folder, const std::string& file, int slot, int zero1,
                    int zero2, ObjectId owner, int c1, int c2, double x, double y,
                    const std::string& group, const std::string& cls);
// Shows (1) or hides (0) the menu cursor.
void host_cursorvisible(int visible);
// The 0-based page the host remembers for a list menu (0 for a menu never paged); it also
// notes the menu and the page in editor3 PAGEMENU and PAGE.
int host_setpagemenu(const std::string& menu);
// Shows a `bicons` icon on a button in place of its label / replaces it.
void host_buttonicon(ObjectId id, int icon, const std::string& group);
void host_updatebuttonicon(ObjectId id, int icon);
// Removes the control icons of the menus (those of the play screen, group "InGame", stay).
void host_clearcontrolicons(int which);

// What a press of a button of a group leads to: (function id, the button's group, the
// button's id, 0 for Escape without a button). A route returns false for a press it leaves
// to the host (the page arrows "scroll_left", "scroll_right", "scroll_left2",
// "scroll_right2" turn the page of the top menu and draw it again). The route of the group
// "" takes the presses of every group without one. Setting an empty route removes it.
using ButtonRoute =
    std::function<bool(const std::string& func, const std::string& group, ObjectId button)>;
void host_setbuttonroute(const std::string& group, ButtonRoute route);

} // namespace rg
