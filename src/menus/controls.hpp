// Control icons: wherever the game names a control it shows the key or gamepad input bound to
// that action. The bindings are read from the settings store at every call (nothing is
// cached); a binding becomes a picture, an animation set and a frame of the control-icon
// sprite, on a "ControlIcon" object.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <utility>

namespace rg {

// The picture of an action without a binding.
inline constexpr int KEYICON_SET = 5; // keyboard keys; the key's frame is its list position
inline constexpr int ICON_EMPTYFRAME = 31;

struct ControlIconOptions {
    ObjectId update = 0; // an icon to refresh in place (its position is kept) instead of a new one
    int layer = 2;
    std::optional<std::pair<int, int>> tiledata; // the level cell of a sign in a level
    std::optional<std::string> icontext;         // text kept in string slot 5
};

// An icon of the key (gamepad false) or pad input (true) bound to an action, in the group
// `iid`; returns its id (0 when no object could be made).
ObjectId createcontrolicon(const std::string& name, bool gamepad, double x, double y,
                           const std::string& iid, const ControlIconOptions& options = {});

// Refreshes the icons of the key configuration menus ("KeyConfigButton") for the keyboard
// or the gamepad.
void updatecontrolicons(bool gamepad);

struct EditorLegendOptions {
    std::string text; // hint; by button name the prefix of the hints' language ids
    int textdir = 0;  // side of the hint: 0 right, 1 up, 2 left, 3 down
    bool bybuttonname = false;
    std::string alttext;  // alternate hint
    std::string alttext2; // selection-mode hint
};

// A hidden icon of the editor's gamepad legend for an action of a bindings section
// ("gamepad_editor", "gamepad_currobjlist"), or, by button name, for a face button ("a",
// "b", "x", "y") whose hints name the actions bound to it. A third action on one button
// raises an alert.
ObjectId controlicon_editor(const std::string& group, const std::string& name, double x, double y,
                            const std::string& buttonid, const EditorLegendOptions& options = {});

// The editor's gamepad legend as the host shows it, for the icons of a button group: each
// icon's input, its hint (a language text, or the hint its face button's actions gave it)
// and the side the hint stands on.
struct LegendIcon {
    std::string input, hint;
    int side = 0;
    double x = 0, y = 0;
};
std::vector<LegendIcon> editorlegend(const std::string& buttonid);

// Sets an icon's picture from a control code, the text after "@" in a text, such as
// "gamepad_editor_scrollright_hotbar".
void setupcontrolicon(ObjectId icon, const std::string& code);

// The action at a 0-based position of the action list `category` (0 keyboard in play,
// 1 gamepad in play, 2 gamepad in the editor, 3 gamepad in the object list); none beyond it.
std::optional<std::string> getcontrolname(int category, int id);
// (0 keyboard or 1 for style "gamepad", the action's 0-based position in that in-play list);
// -2 for an action not in the list.
std::pair<int, int> getcontrolid(const std::string& style, const std::string& id);
// (icon index, profile name): mode 0 the raw index of the raw name, mode 1 the named index
// of the profile name or else the raw one; -1 when there is none.
std::pair<int, std::string> geticon(int mode, const std::string& rawname,
                                    const std::string& name = "");
// (default binding, action) of edition "n": keyset 0 the editor, 1 the object list;
// ("b0", "nothing") out of range.
std::pair<std::string, std::string> geteditorkey_n(int keyset, int keynum);

} // namespace rg
