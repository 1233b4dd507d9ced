// Buttons, sliders and toggles of the menus, and the undo hint of the play screen. They are
// host objects (their slots are listed in host/buttons.hpp); the host draws them, moves the
// menu cursor over them and routes every press by the button's function id and group. The
// toolkit keeps no state of its own: toggle and selection states live on the buttons.
#pragma once

#include "host/object.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// The optional arguments of createbutton.
struct ButtonOptions {
    // Base (unselected) colour, palette column and row; each defaults to "editorui".
    std::optional<int> c1, c2;
    std::string id; // button group; "" gives "EditorButton"
    bool disabled = false;
    int selected = 0; // 0 or 1
    std::string tooltip;
    std::optional<int> icon; // a `bicons` frame shown instead of the label
    bool nocheckmark = false;
    std::optional<bool> sliding; // the button moves with the menu's slide
    double defaultxscale = 0;    // least width of a fitted button, tiles
    bool forcecustom = false;    // label in the custom font (an over-long fitted label)
};

// The options of a plain button of a group, as most menus make them.
inline ButtonOptions ingroup(const std::string& group, bool nocheckmark = false) {
    ButtonOptions o;
    o.id = group;
    o.nocheckmark = nocheckmark;
    return o;
}

struct CreatedButton {
    ObjectId id = 0;
    double width = 0; // nominal width in tiles
};

// A framed button centred on (x, y) pixels, `xscale` x `yscale` tiles (xscale 0: fitted to
// the label), the label drawn in the letter group `menu`. "" or "<empty>" for no label.
CreatedButton createbutton(const std::string& func, double x, double y, int layer, double xscale,
                           double yscale, const std::string& text, const std::string& menu,
                           const ButtonOptions& options = {});

struct DynamicWidth {
    double width = 0;    // tiles
    bool beyond = false; // the label was wider than the maximum
};
// The width of a button fitted to its label: (letters + 2) cells of 10 px, at least
// `minimum` cells and `fallback` tiles, at most `maximum` tiles.
DynamicWidth getdynamicbuttonwidth(const std::string& text, double fallback = 0,
                                   double maximum = 32, int minimum = 1);
// Distance in tiles between the centres of two neighbouring fitted buttons.
double getdistancebetweenbuttons(const std::string& t1, const std::string& t2, double d1 = 0,
                                 double d2 = 0);
// The widest text of a list, 0 for none.
double findmaxtextwidth(const std::vector<std::string>& texts);

// Rewrite the label of every button with the function id.
void updatebuttontext(const std::string& func, const std::string& text, const std::string& menu);
void updatebuttontext_lang(const std::string& func, const std::string& textid,
                           const std::string& menu);
// The language id at 0-based position `value` of `opts` ("-" past its end).
void updatebuttontext_fromlist(int value, const std::string& func, const std::string& menu,
                               const std::vector<std::string>& opts);

struct ToggleState {
    int state = 0;
    std::string colour;              // "toggle_on" or "editorui"
    std::optional<std::string> icon; // second icon when on, first when off; none without icons
};
// A value that reads as the number 1 is on; anything else (an absent value too) is off.
ToggleState gettoggle(const std::optional<std::string>& value,
                      const std::vector<std::string>& iconopts = {});
// After a toggle changed: its state and colour, or in edition "m" with icons its icon.
void updatebuttoncolour(ObjectId unitid, const std::optional<std::string>& value,
                        const std::vector<std::string>& iconopts = {});
// Marks option `choice` (1-based) chosen and all others not; options starting with "_" are
// placeholders that count in the numbering and are never looked up.
void makeselection(const std::vector<std::string>& options, int choice);

// A slider bar with its knob (the host moves the knob and writes SLIDER_CURR as it is
// dragged). Colours are palette pairs of the bar and the knob.
void slider(const std::string& func, double x, double y, double width, PaletteColour colour,
            PaletteColour colour2, const std::string& id, double minimum, double maximum,
            double current);

// The text without its last byte.
std::string erase(const std::string& text);
void clearletters(const std::string& group);
// Stores the vertical extent of the objects in editor SCROLLAREA.
void scrollarea(const std::vector<ObjectId>& ids);

// 1 shows the undo and restart hint at the top of the play screen, anything else removes it.
void undotooltip(int state);
// Makes the control icon of an action (key pictures, or pad pictures when `gamepad`) at
// (x, y) pixels in a group; returns its id. The control-icon work installs its own; without
// one the hint's icons are plain "ControlIcon" objects tagged with the group.
using HintIconMaker = std::function<ObjectId(const std::string& action, bool gamepad, double x,
                                             double y, const std::string& group)>;
void setundohinticons(HintIconMaker maker);

// The `bicons` frame of an icon name, nullopt when there is none.
std::optional<int> bicon(const std::string& name);
// The icon name of a `bicons` frame, "" when there is none.
std::string biconname(int frame);

} // namespace rg
