/*
 * Builds the menus' controls as host objects and later changes their labels, colours and selected
 * state by looking them up again by function id. A button's body comes first, then its label,
 * colours and group, and its frame last, because the edge pieces copy slots from the finished
 * body. Fitted widths are measured in pixels and divided by the menus' tile. The undo hint at the
 * end is separate: its parts and letters carry one shared tag, and removal works from that tag.
 * Between calls this code itself holds just the installed maker of hint icons.
 */
#include "menus/buttons.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"
#include "menus/utf_decoder.hpp"
#include "turn/effects.hpp"

#include <algorithm>
#include <cstdlib>

namespace rg {

namespace {

// The menus' tile in pixels; widths are counted in it.
double uitile() {
    // A tile size that is not set yet falls back to 1, so the many divisions by it stay finite.
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 1;
}

// The multiplier is truncated to a whole number: 0 or no generaldata5 gives 16, 1.5 gives 22 and 2
// gives 28.
int fontsize() {
    const double m = g_load.generaldata5 ? g_load.generaldata5->values[LETTERMULTIPLIER] : 0;
    return 16 + 6 * static_cast<int>(m);
}

// A name without a palette entry gives column 0, row 3, so callers need no check.
PaletteColour uicolour(const std::string& name) {
    const PaletteColour* c = find_uicolour(name);
    return c ? *c : PaletteColour{0, 3};
}

void setshowncolour(ObjectId id, const PaletteColour& c) {
    host_setcolour(id, c.col, c.row);
}

// The label letters of a button, centred on it, with the language and icon codes off.
void drawlabel(ObjectId button, const std::string& text, const std::string& menu) {
    // The letters take the button's layer, so that has to be set before the label is drawn.
    const ObjectRecord* r = getobject(button);
    if (!r || text.empty()) return;
    writetext(text, button, 0, 0, menu, true, r->layer, true, std::nullopt, 0, 0, false, true);
}

// ox and oy are the direction from the body's centre, each -1, 0 or 1. They place the piece and
// are also stored in its XPOS and YPOS.
struct EdgePiece {
    const char* part;
    int ox, oy;
};
// "s" has the same offset as "l", so both lie at the middle of the left border and both are
// stretched vertically.
constexpr EdgePiece EDGES[] = {{"ul", -1, -1}, {"u", 0, -1}, {"ur", 1, -1},
                               {"l", -1, 0},   {"r", 1, 0},  {"dl", -1, 1},
                               {"d", 0, 1},    {"dr", 1, 1}, {"s", -1, 0}};

// The pieces copy the body's function, group, disabled state, layer and scale once, so the body
// must be complete before this runs. `width` and `height` are the nominal size in tiles, before
// the border is taken off. The body is read again after each piece is created, so its record has
// to stay in place meanwhile.
void createedges(const ObjectRecord& body, double width, double height) {
    const double tile = uitile();
    for (const EdgePiece& p : EDGES) {
        const ObjectId id = host_specialcreate(std::string("Editor_button_") + p.part + "_edge");
        ObjectRecord* e = getobject(id);
        if (!e) continue;
        e->strings[BUTTONFUNC] = body.strings[BUTTONFUNC];
        e->strings[BUTTONID] = body.strings[BUTTONID];
        e->values[BUTTON_DISABLED] = body.values[BUTTON_DISABLED];
        // On an edge piece this slot holds the id of the body it belongs to, where a body holds 1.
        e->values[ONLINE] = body.fixed;
        e->values[XPOS] = p.ox;
        e->values[YPOS] = p.oy;
        e->values[XVEL] = width;
        e->values[YVEL] = height;
        e->values[YORIGIN] = body.y;
        e->layer = body.layer;
        // Each piece sits on the border, 4 pixels wide, around the body.
        e->x = body.x + p.ox * (width * tile - 4) / 2;
        // With a tile of 24 and a height of 2, the lower pieces sit (48 - 4) / 2 = 22 pixels below
        // the centre. They cover 20 to 24, so their outer side ends exactly at the nominal height.
        e->y = body.y + p.oy * (height * tile - 4) / 2;
        // Side pieces stretch along their own border; corners keep the scale they were created
        // with.
        if (p.oy != 0 && p.ox == 0) e->scaleX = body.scaleX;
        if (p.ox != 0 && p.oy == 0) e->scaleY = body.scaleY;
    }
}

// Ids without a live object are dropped here, so callers can use the pointers unchecked.
std::vector<ObjectRecord*> buttonsof(const std::string& func) {
    std::vector<ObjectRecord*> out;
    for (ObjectId id : host_getbutton(func))
        if (ObjectRecord* r = getobject(id)) out.push_back(r);
    return out;
}

} // namespace

std::optional<int> bicon(const std::string& name) {
    auto it = bicons.find(name);
    if (it == bicons.end()) return std::nullopt;
    return it->second;
}

// A scan of the whole table by value; if two names share a frame, the first in the table's order
// is returned.
std::string biconname(int frame) {
    for (const auto& [name, f] : bicons)
        if (f == frame) return name;
    return "";
}

// Fills the body's slots step by step and frames it at the end. If the host makes no object, the
// result has id 0 and width 0 and nothing else is created. The returned width is the nominal one,
// larger than the body's own scale by the border.
CreatedButton createbutton(const std::string& func, double x, double y, int layer, double xscale,
                           double yscale, const std::string& text, const std::string& menu,
                           const ButtonOptions& o) {
    const ObjectId id = host_create("Editor_editorbutton");
    ObjectRecord* r = getobject(id);
    if (!r) return {};
    r->x = x;
    r->y = y;
    r->layer = layer;
    r->strings[BUTTONFUNC] = func;
    r->values[ONLINE] = 1;
    r->values[YORIGIN] = y;
    r->values[BUTTON_STOREDX] = x;
    r->values[BUTTON_STOREDY] = y;

    // Colour codes are stripped before measuring, since they take no room on screen. The label
    // itself is drawn from the unstripped text, so its colours still apply.
    const std::string pruned = prunecolourcodes(text);
    const Decoded letters = decode(pruned);
    r->strings[BUTTONTEXT] = pruned;

    const double tile = uitile();
    double width = xscale;
    // Zero asks for a fitted width. Six letters at a tile of 24 give (6 + 2) * 10 / 24 = 3.33
    // tiles, and a defaultxscale of 4 raises that to 4. In the custom font the appended "M" takes
    // the place of the two spare cells.
    if (xscale == 0) {
        const double fitted = !customfont_on() && !o.forcecustom
                                  ? static_cast<double>(letters.frames.size() + 2) * 10 / tile
                                  : host_gettextwidth(pruned + "M", fontsize()) / tile;
        width = std::max(o.defaultxscale, fitted);
    }
    // Leaves 4 pixels on each side for the edge pieces: 4 tiles of 24 are 96 pixels, of which the
    // body covers 88.
    r->scaleX = width - 8 / tile;
    r->scaleY = yscale - 8 / tile;
    if (o.sliding) r->flags[BUTTON_SLIDING] = *o.sliding;

    // Letter objects are made only for text the built-in letters can show. Text that decode marks
    // invalid, or a forced label, raises the custom font flag instead, and BUTTONTEXT already
    // holds its text. With the custom font on for everything, other labels get neither letters nor
    // the flag.
    if (!customfont_on() && text != "<empty>" && !o.icon && !letters.invalid && !o.forcecustom)
        drawlabel(id, text, menu);
    else if (letters.invalid || o.forcecustom)
        r->flags[BUTTON_USECUSTOMFONT] = true;
    if (o.icon) host_buttonicon(id, *o.icon, menu);

    const PaletteColour ui = uicolour("editorui");
    // Column and row fall back separately, so giving just c1 keeps the row of "editorui".
    const PaletteColour base{o.c1.value_or(ui.col), o.c2.value_or(ui.row)};
    // The base colour is stored even for a selected button, which is shown in "toggle_on", so the
    // unselected colour is not lost.
    r->strings[UI_CUSTOMCOLOUR] = std::to_string(base.col) + "," + std::to_string(base.row);
    r->strings[BUTTONTOOLTIP] = o.tooltip;
    r->values[BUTTON_SELECTED] = o.selected;
    setshowncolour(id, o.selected == 1 ? uicolour("toggle_on") : base);
    r->values[XPOS] = x;
    r->values[YPOS] = y;

    r->strings[BUTTONID] = o.id.empty() ? "EditorButton" : o.id;
    r->values[BUTTON_DISABLED] = o.disabled ? 1 : 0;
    r->flags[BUTTON_NOCHECKMARK] = o.nocheckmark;

    // Comes last because the edges copy the function, group, disabled state and scale set above.
    // They need the nominal width, not the reduced scale.
    createedges(*r, width, yscale);
    return {id, width};
}

// The lower limits are applied first and the maximum last, so the maximum wins over both. Ten
// letters at a tile of 24 make 12 cells, or 5 tiles; a maximum of 4 then gives 4 with `beyond`
// set. A fallback above the maximum sets `beyond` too.
DynamicWidth getdynamicbuttonwidth(const std::string& text, double fallback, double maximum,
                                   int minimum) {
    const std::string pruned = prunecolourcodes(text);
    // The two spare cells are added before the comparison, so a `minimum` of 2 or less changes
    // nothing. It has no effect on custom font widths.
    const double cells = std::max(static_cast<double>(decode(pruned, true).frames.size() + 2),
                                  static_cast<double>(minimum));
    DynamicWidth out;
    if (!customfont_on())
        out.width = std::max(cells * 10 / uitile(), fallback);
    else
        out.width = std::max(host_gettextwidth(pruned + "M", fontsize()) / uitile(), fallback);
    if (out.width > maximum) {
        out.width = maximum;
        out.beyond = true;
    }
    return out;
}

double getdistancebetweenbuttons(const std::string& t1, const std::string& t2, double d1,
                                 double d2) {
    // Half of each width, so the buttons just touch: widths of 4 and 6 tiles put the centres 5
    // apart. A gap is for the caller to add.
    return (getdynamicbuttonwidth(t1, d1).width + getdynamicbuttonwidth(t2, d2).width) / 2;
}

double findmaxtextwidth(const std::vector<std::string>& texts) {
    double best = 0;
    for (const std::string& t : texts)
        best = std::max(best, gettextwidth(t));
    return best;
}

// The button keeps its size and frame, so a longer label is not refitted.
void updatebuttontext(const std::string& func, const std::string& text, const std::string& menu) {
    for (ObjectRecord* r : buttonsof(func)) {
        if (!customfont_on()) {
            // The old letters go first, or the new label would be drawn over them. They are
            // cleared by button id, because `menu` is a letter group that several buttons can
            // share.
            host_buttonletterclear(r->fixed);
            drawlabel(r->fixed, text, menu);
        } else {
            r->strings[BUTTONTEXT] = text;
        }
    }
}

void updatebuttontext_lang(const std::string& func, const std::string& textid,
                           const std::string& menu) {
    updatebuttontext(func, langtext(textid), menu);
}

// uncalled: the label from a list of text ids; the menus label their buttons from their own lists.
void updatebuttontext_fromlist(int value, const std::string& func, const std::string& menu,
                               const std::vector<std::string>& opts) {
    const bool inside = value >= 0 && static_cast<size_t>(value) < opts.size();
    updatebuttontext_lang(func, inside ? opts[static_cast<size_t>(value)] : "-", menu);
}

ToggleState gettoggle(const std::optional<std::string>& value,
                      const std::vector<std::string>& iconopts) {
    bool on = false;
    if (value && !value->empty()) {
        char* end = nullptr;
        const double v = std::strtod(value->c_str(), &end);
        // The number must use up the whole text: "1" and "1.0" are on, while "1x", "2" and "true"
        // are off.
        on = end == value->c_str() + value->size() && v == 1;
    }
    ToggleState out;
    out.state = on ? 1 : 0;
    out.colour = on ? "toggle_on" : "editorui";
    const size_t pick = on ? 1 : 0;
    // A list with a single icon gives that icon when off and none when on.
    if (iconopts.size() > pick) out.icon = iconopts[pick];
    return out;
}

void updatebuttoncolour(ObjectId unitid, const std::optional<std::string>& value,
                        const std::vector<std::string>& iconopts) {
    ObjectRecord* r = getobject(unitid);
    if (!r) return;
    const ToggleState t = gettoggle(value, iconopts);
    // With icons in edition "m" the picture alone shows the state, and BUTTON_SELECTED and the
    // colour stay as they were. An icon name without a frame leaves the old picture.
    if (currentedition() != "m" || iconopts.empty()) {
        r->values[BUTTON_SELECTED] = t.state;
        setshowncolour(unitid, uicolour(t.colour));
    } else if (t.icon) {
        if (auto frame = bicon(*t.icon)) host_updatebuttonicon(unitid, *frame);
    }
}

void makeselection(const std::vector<std::string>& options, int choice) {
    const std::string current = g_load.editor ? g_load.editor->strings[MENU] : "";
    for (size_t i = 0; i < options.size(); ++i) {
        const std::string& option = options[i];
        if (!option.empty() && option.front() == '_') continue;
        // With options "a", "_gap", "b", choice 3 selects "b". A choice of 0 matches no position
        // and so deselects all of them.
        const int chosen = static_cast<int>(i) + 1 == choice ? 1 : 0;
        for (ObjectRecord* r : buttonsof(option)) {
            r->values[BUTTON_SELECTED] = chosen;
            // Hidden buttons still record the selection but are not recoloured, except in the
            // "currobjlist" menu.
            if (r->visible || current == "currobjlist")
                setshowncolour(r->fixed, uicolour(chosen ? "toggle_on" : "editorui"));
        }
    }
}

// Makes the bar first, because the knob stores the bar's id as its owner. Without a bar no knob is
// made. The range and the current value live on the bar.
void slider(const std::string& func, double x, double y, double width, PaletteColour colour,
            PaletteColour colour2, const std::string& id, double minimum, double maximum,
            double current) {
    const double m = currentedition() == "m" ? 1.75 : 1;
    const auto colourtext = [](const PaletteColour& c) {
        return std::to_string(c.col) + "," + std::to_string(c.row);
    };
    // Bar and knob share function, group and stored position, so both answer to the same ids; they
    // differ in colour.
    const auto common = [&](ObjectRecord& r, const PaletteColour& c) {
        r.strings[BUTTONFUNC] = func;
        r.strings[BUTTONID] = id;
        r.values[ONLINE] = 1;
        r.values[YORIGIN] = y;
        r.values[BUTTON_STOREDX] = x;
        r.values[BUTTON_STOREDY] = y;
        r.values[12] = m; // the edition's scale, which the host draws the knob's travel with
        r.layer = 2;
        r.strings[UI_CUSTOMCOLOUR] = colourtext(c);
        setshowncolour(r.fixed, c);
    };
    const ObjectId bar = host_create("Editor_slider");
    ObjectRecord* b = getobject(bar);
    if (!b) return;
    b->x = x;
    b->y = y;
    b->scaleX = width * m;
    b->scaleY = m;
    b->values[SLIDER_MIN] = minimum;
    b->values[SLIDER_CURR] = current;
    b->values[SLIDER_MAX] = maximum;
    common(*b, colour);

    const ObjectId knob = host_create("Editor_sliderknob");
    ObjectRecord* k = getobject(knob);
    if (!k) return;
    // Off screen until the host places it on the bar.
    k->x = -24;
    k->y = -24;
    k->scaleX = m;
    k->scaleY = m;
    k->values[SLIDERKNOB_OWNER] = bar;
    common(*k, colour2);
}

std::string erase(const std::string& text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// uncalled: a host entry; the menus clear their letter groups themselves.
void clearletters(const std::string& group) {
    host_letterclear(group);
}

// uncalled: a host entry for a scrolling list; our lists page instead.
void scrollarea(const std::vector<ObjectId>& ids) {
    double top = 0, bottom = 0;
    bool any = false;
    const double tile = uitile();
    for (ObjectId id : ids) {
        const ObjectRecord* r = getobject(id);
        if (!r) continue;
        const double half = r->scaleY * tile / 2;
        // The first live object sets both ends, since starting from 0 would stretch the range to
        // the screen's top. At a tile of 24, objects one tile high at y 100 and 148 span 88 to
        // 160, an extent of 72.
        top = any ? std::min(top, r->y - half) : r->y - half;
        bottom = any ? std::max(bottom, r->y + half) : r->y + half;
        any = true;
    }
    if (!any) host_print("No list");
    if (g_load.editor) g_load.editor->values[SCROLLAREA] = any ? bottom - top : 0;
}

// ---- The undo hint -----------------------------------------------------------------------------

namespace {

// Doubles as the letter group of the hint's text, so removal has to clear both objects and letters
// under it.
const std::string UNDOHINT = "UndoTooltip";

// Created on first use, so a maker can be installed however early. It starts empty, which makes
// hinticon fall back to plain objects.
HintIconMaker& hinticons() {
    static HintIconMaker maker;
    return maker;
}

ObjectId hinticon(const std::string& action, bool gamepad, double x, double y) {
    if (const HintIconMaker& make = hinticons()) return make(action, gamepad, x, y, UNDOHINT);
    const ObjectId id = host_specialcreate("ControlIcon");
    if (ObjectRecord* r = getobject(id)) {
        r->x = x;
        r->y = y;
        r->layer = 2;
        r->strings[BUTTONFUNC] = action;
        r->strings[BUTTONID] = UNDOHINT;
    }
    return id;
}

// A glow burst at a screen position: bursts count tiles from the room's screen offset.
void glow(double x, double y) {
    const double tile = g_load.tilesize > 0 ? g_load.tilesize : 1;
    // With a tile of 24 and no offset, x = 60 gives (60 - 12) / 24 = 2, the tile whose centre is
    // at 60. This uses the level's tilesize, not the menus' tile.
    particles("glow", (x - g_load.Xoffset - tile / 2) / tile,
              (y - g_load.Yoffset - tile / 2) / tile, 10, PaletteColour{0, 3}, 2, 0);
}

// Returns 0 if the object could not be made; callers look the id up again and skip a missing part.
ObjectId hintpart(const std::string& cls, double x, double y) {
    const ObjectId id = host_specialcreate(cls);
    ObjectRecord* r = getobject(id);
    if (!r) return 0;
    r->x = x;
    r->y = y;
    r->values[XPOS] = x;
    r->values[YPOS] = y;
    // Tagged where the host finds specials, so removing the hint finds every part.
    r->strings[OBJECTID] = UNDOHINT;
    return id;
}

void showundohint() {
    const double tile = uitile();
    const double cx = g_load.screenw / 2.0;
    if (currentedition() == "m") {
        const double y = 2.5 * tile;
        // The right-hand part takes direction 3 and the left-hand one 2, each 3.6 tiles from the
        // centre.
        for (const auto& [side, picture] : {std::pair{1.0, 3}, std::pair{-1.0, 2}}) {
            const ObjectId id = hintpart("Editor_ebutton_icon", cx + side * 3.6 * tile, y);
            if (ObjectRecord* r = getobject(id)) {
                r->strings[1] = UNDOHINT;
                r->layer = 2;
                r->direction = picture;
                glow(r->x, r->y);
            }
        }
        return;
    }
    const double y = 0.8 * tile;
    const bool gamepad = host_profilefound().has_value();
    const bool english = currentlanguage() == "en";
    struct Part {
        const char* action;
        double x; // tiles from the centre
        const char* sprite;
        int slot;
    };
    // With the centre at 400 and a tile of 24, the icons land at x = 256 and x = 508. English has
    // word sprites; other languages write text, which is not centred and so starts closer to the
    // icon.
    for (const Part& p :
         {Part{"undo", -6, "button_undo_0", 0}, Part{"restart", 4.5, "button_restart_0", 1}}) {
        const double ix = cx + p.x * tile;
        hinticon(p.action, gamepad, ix, y);
        glow(ix, y);
        if (english) {
            const ObjectId word = hintpart("customsprite", ix + 1.6 * tile, y);
            if (ObjectRecord* r = getobject(word)) {
                r->values[ONLINE] = 1;
                r->values[ZLAYER] = 30;
                r->layer = 3;
                // The slot number goes into both the sprite load and the direction, so the two
                // have to change together.
                host_loadsprite(word, p.sprite, p.slot, false);
                r->direction = p.slot;
            }
            glow(ix + 1.6 * tile, y);
        } else {
            writetext(langtext(p.action), 0, ix + 0.6 * tile, y, UNDOHINT, false, 2);
            glow(ix + 0.6 * tile, y);
        }
    }
}

void removeundohint() {
    const double tile = uitile();
    for (ObjectId id : host_findspecial(UNDOHINT)) {
        // The burst needs the part's position, so it is made before the part is removed.
        if (const ObjectRecord* r = getobject(id)) glow(r->x + 0.2 * tile, r->y + 0.2 * tile);
        host_cleanspecialremove(id);
    }
    host_letterclear(UNDOHINT);
}

} // namespace

// uncalled: the front end's maker of the undo hint's icons; the hint shows as text.
void setundohinticons(HintIconMaker maker) {
    // Affects hints shown from now on. Passing an empty maker brings back the plain objects.
    hinticons() = std::move(maker);
}

void undotooltip(int state) {
    if (state == 1)
        showundohint();
    else
        removeundohint();
}

} // namespace rg
