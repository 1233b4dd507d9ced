/*
 * Turns the window's keys, clicks and typed text into editor actions, and draws the cursor frame,
 * the hotbar and the menus' numbers over the level. EditSession::event takes an SDL event and
 * translates its pixels or key name. It hands presses in the level to EditMouse and keys to
 * editview_key, which picks a running tutorial, test play, an open menu or the editing screen, in
 * that order. The mode is read afresh from g_editorhost and menu_top(), while g_typed and g_hover
 * carry the typed name and the hovered name over to the status line. The hotbar's position comes
 * from hotbarx for drawing and clicking alike, so the two agree.
 */
#include "app/editview.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_tutorial.hpp"
#include "Editor/levelcodes.hpp"
#include "app/art.hpp"
#include "app/menuview.hpp"
#include "app/render.hpp"
#include "app/window.hpp"
#include "engine/editorhost.hpp"
#include "engine/editorkeys.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/settings.hpp"
#include "engine/tutorialhost.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace rg {

namespace {

// Tools that need a start and an end. EditMouse::press places the start without "hold", and
// release places the end if an anchor is set; the normal and erase tools act on each new cell
// instead.
bool twopress(int tool) {
    return tool == TOOL_LINE || tool == TOOL_RECTANGLE || tool == TOOL_FILLRECTANGLE ||
           tool == TOOL_SELECT;
}

// Looks through the engine's event list, so a win counts until that list is cleared; testkey
// clears it before it ends the test.
bool won() {
    const auto& e = engine().events;
    return std::find(e.begin(), e.end(), "win") != e.end();
}

// The text typed into the open text entry.
std::string g_typed;

// Opens a menu over the editing screen, once it exists.
void openmenu(const std::string& menu) {
    // A name that menufuncs_find does not know is ignored, so a key may name a menu that is not
    // there.
    if (menufuncs_find(menu)) submenu(menu);
}

// Declared ahead because testkey passes its keys on to it while the pause menu is open.
void menukey(const std::string& key);

// A key in test play: the game's keys, Escape pauses (the pause menu leads back to the
// editor) and the pause menu takes the keys while it is open; after a win any key goes back.
void testkey(const std::string& key) {
    if (menu_open()) {
        menukey(key);
        return;
    }
    // Tested before Escape, so after a win Escape goes back to the editor too instead of pausing.
    if (won()) {
        engine().events.clear();
        editor_endtest();
        return;
    }
    if (key == "Escape") {
        playkey({"escape", 1});
        return;
    }
    // The keys that work without any binding; a binding found below replaces the command taken
    // from here.
    static const std::map<std::string, std::string> keys{
        {"Right", "right"}, {"Up", "up"},  {"Left", "left"}, {"Down", "down"},
        {"Space", "idle"},  {"Z", "undo"}, {"R", "restart"}, {"Return", "select"}};
    std::string command;
    if (auto it = keys.find(key); it != keys.end()) command = it->second;
    const std::string bound = keycommand(key);
    // A bound command wins over the fixed one, except "pause" and "quit", which are passed over.
    // If R is bound to "idle" it idles; if it is bound to "pause" it still restarts.
    if (!bound.empty() && bound != "pause" && bound != "quit") command = bound;
    if (!command.empty()) playkey({command, 1});
}

// A letter or digit typed over the catalogue or the palette view narrows it to the objects
// whose names hold the search text; Backspace takes the last one back.
bool typedsearch(const std::string& key) {
    const std::string top = menu_top();
    if (top != "currobjlist" && top != "objlist") return false;
    const bool back = key == "Backspace";
    // Only one-character key names count as typed. "Space", "Return" and the arrows have longer
    // names, so they go on to menukey's table and still work the menu.
    if (!back && key.size() != 1) return false;
    // Backspace is passed as empty text with its character code 8. Any result but 1 means the
    // search did not take the key, and menukey then tries it as a menu key.
    if (editor_testforsearch(back ? "" : key, back ? 8 : 0) != 1) return false;
    const std::string search = top == "currobjlist"
                                   ? g_load.editor4->strings[SEARCHSTRING_CURROBJLIST]
                                   : g_load.editor2->strings[SEARCHSTRING];
    // The list is rebuilt for the new search text first, then the same menu is entered again on
    // the new list.
    editor_objects_build(search);
    changemenu(top);
    return true;
}

void menukey(const std::string& key) {
    // While a name is typed this branch takes every key and returns, so no letter reaches the
    // search or the menu. The letters themselves arrive as SDL_TEXTINPUT in EditSession::event;
    // adding them here as well would double them.
    if (menu_top() == NAME_MENU) {
        if (key == "Return") {
            menu_answer(g_typed);
            g_typed.clear();
        } else if (key == "Escape") {
            // The text is dropped on leaving, so the next name entry does not begin with this one.
            g_typed.clear();
            closemenu();
        } else if (key == "Backspace" && !g_typed.empty()) {
            g_typed.pop_back();
            while (!g_typed.empty() && (static_cast<unsigned char>(g_typed.back()) & 0xC0) == 0x80)
                g_typed.pop_back();
        }
        return;
    }
    if (typedsearch(key)) return;
    static const std::map<std::string, std::string> keys{
        {"Right", "right"},   {"Up", "up"},        {"Left", "left"},    {"Down", "down"},
        {"Return", "select"}, {"Space", "select"}, {"Escape", "escape"}};
    if (auto it = keys.find(key); it != keys.end()) menu_playkey(RunKey{it->second, 1});
}

} // namespace

// Finds the action for a key on the editing screen, the first match winning: the bindings, the
// arrows, the Ctrl keys, then the table of plain and shifted keys. Gives nullopt for a key without
// an action. It changes nothing itself; editview_key carries the action out.
std::optional<EditKeyAction> editview_keyaction(const std::string& key, bool shift, bool ctrl) {
    if (const auto bound = editorkeys_action(key, shift, ctrl))
        return EditKeyAction{bound->first, bound->second};
    static const char* const dirs[][2] = {
        {"Right", "right"}, {"Up", "up"}, {"Left", "left"}, {"Down", "down"}};
    // The arrows come before the Ctrl block because that block returns for each key it is given;
    // after it, Ctrl with an arrow could not give "moveall".
    for (const auto& d : dirs)
        if (key == d[0]) return EditKeyAction{ctrl ? "moveall" : "move", d[1]};
    // With Ctrl held the plain table is never reached. Ctrl+T starts a test while T alone scrolls
    // the tools, and Ctrl+D gives nothing rather than "drag".
    if (ctrl) {
        if (key == "S") return EditKeyAction{"save", ""};
        if (key == "T") return EditKeyAction{"test", ""};
        if (key == "Q") return EditKeyAction{"quit", ""};
        return std::nullopt;
    }
    // Keys with a second action under shift: key, action, the shifted one.
    static const std::map<std::string, std::pair<EditKeyAction, EditKeyAction>> table{
        {"Return", {{"place", ""}, {"stamp", "keep"}}},
        {"Space", {{"place", ""}, {"place", ""}}},
        {"Delete", {{"erase", ""}, {"empty_hotbar", ""}}},
        {"Backspace", {{"erase", ""}, {"empty_hotbar", ""}}},
        {"R", {{"rotate", ""}, {"rotate", "-1"}}},
        {"C", {{"copy", ""}, {"copy", ""}}},
        {"X", {{"cut", ""}, {"cut", ""}}},
        {"W", {{"swap", ""}, {"swap", "-1"}}},
        {"D", {{"drag", ""}, {"drag", ""}}},
        {"T", {{"scrollright_tool", ""}, {"scrollleft_tool", ""}}},
        {"L", {{"scrollright_layer", ""}, {"scrollleft_layer", ""}}},
        {"Tab", {{"scrollright_hotbar", ""}, {"scrollleft_hotbar", ""}}},
        {"I", {{"pickis", ""}, {"pickis", ""}}},
        {"A", {{"pickand", ""}, {"pickand", ""}}},
        {"N", {{"picknot", ""}, {"picknot", ""}}},
        {"E", {{"pickempty", ""}, {"pickempty", ""}}},
        {"V", {{"showdir", ""}, {"showdir", ""}}},
        {"F", {{"flip", "1"}, {"flip", "2"}}},
        {"Z", {{"undo", ""}, {"undo", ""}}},
        {"F5", {{"test", ""}, {"test", ""}}},
        {"O", {{"menu", "currobjlist"}, {"menu", "currobjlist"}}},
        {"P", {{"menu", "editorsettingsmenu"}, {"menu", "editorsettingsmenu"}}},
        {"H", {{"menu", "editor_hotkeys"}, {"menu", "editor_hotkeys"}}},
        {"Escape", {{"menu", EDITOR_MENU}, {"menu", EDITOR_MENU}}},
    };
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    // The first action of the pair is the plain one, the second the shifted one: F flips with "1",
    // Shift+F with "2".
    return shift ? it->second.second : it->second.first;
}

// Starts a stroke and acts on its first cell. A stroke already under way, a negative cell or a
// cell the editor refuses as cursor position leaves everything as it was, so button_ is non-zero
// only during an accepted stroke. The last cell is kept for move to compare with.
void EditMouse::press(int button, int cellx, int celly) {
    if (button_ != 0 || cellx < 0 || celly < 0 || !editor_setcursor(cellx, celly)) return;
    button_ = button;
    lastx_ = cellx;
    lasty_ = celly;
    // The right button erases whatever the tool. For the left one, "hold" marks a stroke that goes
    // on over further cells, which the two-press tools must not have.
    if (button == 3)
        editor_action("erase", "hold");
    else
        editor_action("place", twopress(editor_tool()) ? "" : "hold");
}

// Carries a stroke on to a new cell. Motion within the same cell is dropped, so a cell gets one
// action however many events the pointer sends there.
void EditMouse::move(int cellx, int celly) {
    if (button_ == 0 || cellx < 0 || celly < 0 || (cellx == lastx_ && celly == lasty_)) return;
    if (!editor_setcursor(cellx, celly)) return;
    lastx_ = cellx;
    lasty_ = celly;
    // With the left button only the normal and erase tools act along the way. A line or rectangle
    // just moves the cursor, which puts its end where release will place it.
    const int tool = editor_tool();
    if (button_ == 3)
        editor_action("erase", "hold");
    else if (tool == TOOL_NORMAL || tool == TOOL_ERASE)
        editor_action("place", "hold");
}

// Ends a stroke; without one it does nothing, so it can be called for every button release.
void EditMouse::release() {
    if (button_ == 0) return;
    // A line, a rectangle or a selection ends where the pointer let go.
    if (button_ == 1 && twopress(editor_tool()) && g_editorhost.anchor) editor_action("place");
    // Sent after the closing "place", so that the end of a two-press shape still belongs to the
    // stroke.
    editor_action("endstroke");
    button_ = 0;
}

void editview_key(const std::string& key, bool shift, bool ctrl) {
    if (tutorialhost_windowkey(key)) return; // a tutorial takes the keys while it runs
    if (g_editorhost.testing) {
        testkey(key);
        return;
    }
    // With anything but the editing screen on top the key goes to the menu, or nowhere if none is
    // open, so typing in a menu never edits the level.
    if (menu_top() != EDITOR_SCREEN) {
        if (menu_open()) menukey(key);
        return;
    }
    const std::optional<EditKeyAction> a = editview_keyaction(key, shift, ctrl);
    // "menu" is no editor action: its argument names the menu to open. Every other action goes to
    // editor_action as it stands.
    if (!a) return;
    if (a->action == "menu")
        openmenu(a->arg);
    else
        editor_action(a->action, a->arg);
}

namespace {

// The window's name of a key: SDL's own ("Right", "Return", "Escape", "Delete", "Tab", "F5",
// "R" for the letter keys).
std::string sdlname(SDL_Keycode k) {
    // Copied into a string at once, since SDL keeps its text valid only until the next call.
    const char* name = SDL_GetKeyName(k);
    return name ? name : "";
}

// What the pointer is over, named for the status line: a hotbar slot's object, a tool button,
// an object of the palette view. "" over anything else.
std::string g_hover;

// Picks the line by mode: test play, name entry, another menu, then the editing screen. A hovered
// name replaces the last two but not the first two.
std::string statusline() {
    if (g_editorhost.testing)
        return langtext(won() ? "window_editor_solved" : "window_editor_testing");
    if (menu_top() == NAME_MENU)
        return langtext("window_editor_type") + " " + g_typed + "_   " +
               langtext("window_editor_typekeys");
    if (menu_top() != EDITOR_SCREEN)
        return g_hover.empty() ? langtext("window_editor_menukeys") : g_hover;
    if (!g_hover.empty()) return g_hover;
    const std::string name = g_load.generaldata ? g_load.generaldata->strings[LEVELNAME] : "";
    // The tool is checked against TOOL_COUNT before it indexes TOOL_NAMES; one out of range shows
    // no name. Layers count from 0 inside and from 1 on the line, so layer 0 reads as 1.
    const int tool = editor_tool();
    const std::string toolname =
        tool >= 0 && tool < TOOL_COUNT ? langtext(TOOL_NAMES[tool], false) : "";
    return name + "  -  " + toolname + ", " + langtext("window_editor_layer") + " " +
           std::to_string(editor_layer() + 1) + "  -  " + langtext("window_editor_keys");
}

// The screen's x of a hotbar slot.
double hotbarx(int slot) {
    // The slots are laid out from the right edge, 1.25 tiles apart, and this is a slot's centre.
    // With 24-pixel tiles the last slot is 18 pixels from the edge and the one before it 48. The
    // 24 also stands in while no tile size is set.
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    return g_load.screenw - t * (0.75 + (SCREEN_HOTBAR_SLOTS - 1 - slot) * 1.25);
}

// The hotbar slot under a screen pixel, none off the hotbar.
std::optional<int> hotbarslotat(double x, double y) {
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    // A slot is a square one tile wide, centred 0.75 tiles down. With 24-pixel tiles it spans y 6
    // to 30, and 6 pixels lie between neighbours, so a point matches one slot at most.
    for (int s = 0; s < SCREEN_HOTBAR_SLOTS; ++s)
        if (std::abs(x - hotbarx(s)) <= t / 2 && std::abs(y - 0.75 * t) <= t / 2) return s;
    return std::nullopt;
}

// The class a hotbar slot holds, "" for an empty slot (the screen shows more slots than the
// editor fills).
const std::string& hotbarclass(int slot) {
    // Static because a reference is returned, which must outlive the call.
    static const std::string none;
    if (slot < 0 || slot >= HOTBAR_SLOTS) return none;
    return g_editorhost.hotbar[static_cast<size_t>(slot)];
}

// The catalogue's display name for a class, or the class itself when it is not listed or has no
// name.
std::string objectname(const std::string& cls) {
    auto it = g_metadata.tileslist.find(cls);
    return it != g_metadata.tileslist.end() && it->second.name ? *it->second.name : cls;
}

std::string hovered(double sx, double sy) {
    if (menu_top() == EDITOR_SCREEN && !g_editorhost.testing)
        if (const auto slot = hotbarslotat(sx, sy)) {
            // An empty slot ends the search here, so a button beneath it is not named.
            const std::string& cls = hotbarclass(*slot);
            return cls.empty() ? "" : objectname(cls);
        }
    const auto view = engine_menuview();
    if (!view) return "";
    // A button's x and y are its centre, hence the half sizes. A button under the pointer that
    // yields no name does not stop the search.
    for (const MenuButtonView& b : view->buttons) {
        if (std::abs(sx - b.x) > b.width / 2 || std::abs(sy - b.y) > b.height / 2) continue;
        for (int t = 0; t < TOOL_COUNT; ++t)
            if (b.func == TOOL_NAMES[t]) return langtext(TOOL_NAMES[t], false);
        // A palette view's object: "index,name,view index".
        const size_t a = b.func.find(','), c = b.func.find(',', a + 1);
        // For "12,rock,3" the commas are at 2 and 7, so 4 characters from position 3 give "rock".
        // Both commas are checked first because substr would throw on a start past the end.
        if (menu_top() == "currobjlist" && a != std::string::npos && c != std::string::npos)
            return b.func.substr(a + 1, c - a - 1);
    }
    return "";
}

// An object of a class as the level shows it: the sprite of its class (a level's own override
// first) in a colour (none: its own), facing right.
void drawclassobject(SDL_Renderer* renderer, Art& art, const std::string& cls,
                     std::optional<PaletteColour> colour, const SDL_Rect& box) {
    std::string sprite = getactualdata_objlist(cls, "sprite");
    if (sprite.empty()) sprite = cls;
    // Leaves 2 pixels free on each side, so a 24-pixel box gets a 20-pixel sprite and the frame
    // stays clear of it. At least 1, as a tiny window could bring the size to zero or below.
    const int side = std::max(1, box.w - 4);
    // The texture belongs to art's cache, so it is not destroyed here.
    SDL_Texture* tex = art.sprite(sprite, 0, 0, colour.value_or(art.info(sprite).colour), side);
    if (!tex) return;
    const SDL_Rect to{box.x + (box.w - side) / 2, box.y + (box.h - side) / 2, side, side};
    SDL_RenderCopy(renderer, tex, nullptr, &to);
}

// A slot's object in the colour its thumbnail was given.
void drawslotobject(SDL_Renderer* renderer, Art& art, int slot, const std::string& cls,
                    const SDL_Rect& box) {
    // Stays empty when the slot has no thumbnail record, and drawclassobject then uses the
    // sprite's own colour. The slot is checked first, as the screen may show more slots than there
    // are thumbnails.
    std::optional<PaletteColour> colour;
    if (slot < HOTBAR_SLOTS)
        if (const ObjectRecord* r = getobject(g_editorhost.thumbnails[static_cast<size_t>(slot)]))
            colour = r->display.colour;
    drawclassobject(renderer, art, cls, colour, box);
}

} // namespace

// The slots' squares in output pixels, empty unless the editing screen is on top. The index in the
// list is the slot's number, which drawoverlay relies on. With 24-pixel tiles at scale 2 a square
// is 48 pixels wide and starts 12 below the screen's top: 36 to its centre less half its side.
std::vector<SDL_Rect> editview_hotbarboxes(int w, int h) {
    if (g_editorhost.testing || menu_top() != EDITOR_SCREEN) return {};
    const ScreenPlace place = menu_screenplace(w, h);
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    const int side = static_cast<int>(t * place.scale);
    std::vector<SDL_Rect> out;
    for (int s = 0; s < SCREEN_HOTBAR_SLOTS; ++s)
        out.push_back({static_cast<int>(place.left + hotbarx(s) * place.scale) - side / 2,
                       static_cast<int>(place.top + 0.75 * t * place.scale) - side / 2, side,
                       side});
    return out;
}

namespace {

// The editor's cursor cell framed, and the hotbar: every slot's frame, the current one lit,
// with the object of each filled slot.
void drawoverlay(SDL_Renderer* renderer, Art& art, const Renderer& view, int w, int h) {
    if (g_editorhost.testing || menu_top() != EDITOR_SCREEN) return;
    const Layout& l = view.layout();
    // The cursor is placed by the level's own layout, while the hotbar below follows the menu
    // screen's scale; the two can differ.
    const SDL_Rect cell{l.x + g_editorhost.cursorx * l.cell, l.y + g_editorhost.cursory * l.cell,
                        l.cell, l.cell};
    SDL_SetRenderDrawColor(renderer, 230, 200, 90, 255);
    SDL_RenderDrawRect(renderer, &cell);
    // A second frame one pixel further in makes the line two pixels thick.
    const SDL_Rect inner{cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2};
    SDL_RenderDrawRect(renderer, &inner);
    const std::vector<SDL_Rect> boxes = editview_hotbarboxes(w, h);
    for (int s = 0; s < static_cast<int>(boxes.size()); ++s) {
        const SDL_Rect& box = boxes[static_cast<size_t>(s)];
        const std::string& cls = hotbarclass(s);
        // The object goes first so that the slot's frame is drawn over it.
        if (!cls.empty()) drawslotobject(renderer, art, s, cls, box);
        const bool current = s == g_editorhost.hotbarslot;
        SDL_SetRenderDrawColor(renderer, current ? 230 : 90, current ? 200 : 100,
                               current ? 90 : 120, 255);
        SDL_RenderDrawRect(renderer, &box);
    }
}

// The number and preview records of the editor's menus, which show values as they change:
// the level size's counters and preview frame, the map's clear limit and a path's
// requirement, and an entrance's symbol (its number).
void drawvalues(SDL_Renderer* renderer, Art& art, int w, int h) {
    const ScreenPlace place = menu_screenplace(w, h);
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    // Takes a point of the menu screen, in which the records' positions are given, to output
    // pixels.
    const auto at = [&](double x, double y) {
        return std::pair{static_cast<int>(place.left + x * place.scale),
                         static_cast<int>(place.top + y * place.scale)};
    };
    // Writes a value centred on a point, its fraction cut off: 3.7 shows as 3. The text is 0.8
    // tiles high but at least 10 pixels, to stay readable in a small window.
    const auto number = [&](double value, double x, double y) {
        int tw = 0, th = 0;
        const Rgb ink = palettergb({0, 3});
        SDL_Texture* tex = art.text(std::to_string(static_cast<long long>(value)), ink,
                                    std::max(10, static_cast<int>(t * 0.8 * place.scale)), tw, th);
        if (!tex) return;
        const auto [px, py] = at(x, y);
        const SDL_Rect to{px - tw / 2, py - th / 2, tw, th};
        SDL_RenderCopy(renderer, tex, nullptr, &to);
    };
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        // Hidden records are passed over, so a menu can keep a number without showing it.
        if (!r || !r->visible) continue;
        if (r->className == "Editor_counter") {
            number(r->values[COUNTER_VALUE], r->x, r->y);
        } else if (r->className == "Editor_number") {
            number(r->values[TYPE], r->x, r->y);
        } else if (r->className == "Editor_levelnum") {
            number(r->values[LEVELNUMBER], r->x, r->y);
        } else if (r->className == "Editor_colourselector" && r->display.colour) {
            // The object being edited in the colour the selector shows, on a framed tile.
            const ObjectRecord* edited =
                g_load.editor ? getobject(static_cast<ObjectId>(g_load.editor->values[EDITTARGET]))
                              : nullptr;
            const int side = static_cast<int>(2 * t * place.scale);
            const auto [px, py] = at(r->x, r->y);
            const SDL_Rect box{px - side / 2, py - side / 2, side, side};
            // The tile's ground comes from the level's palette, as the object's colours do, so the
            // preview looks as it will in the level. The edge keeps the window's own palette.
            const Rgb back = art.colour({0, 4}), edge = palettergb({0, 3});
            SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, 255);
            SDL_RenderFillRect(renderer, &box);
            if (edited) drawclassobject(renderer, art, edited->className, r->display.colour, box);
            SDL_SetRenderDrawColor(renderer, edge.r, edge.g, edge.b, 255);
            SDL_RenderDrawRect(renderer, &box);
        } else if (r->className == "Editor_levelsizeframe") {
            // The record's scale counts in tiles: a scaleX of 10 with 24-pixel tiles at scale 1
            // gives a frame 240 pixels wide.
            const int fw = static_cast<int>(r->scaleX * t * place.scale);
            const int fh = static_cast<int>(r->scaleY * t * place.scale);
            const auto [px, py] = at(r->x, r->y);
            const Rgb edge = palettergb({0, 2});
            SDL_SetRenderDrawColor(renderer, edge.r, edge.g, edge.b, 255);
            const SDL_Rect frame{px - fw / 2, py - fh / 2, fw, fh};
            SDL_RenderDrawRect(renderer, &frame);
        }
    }
}

// Window pixels to output pixels (they differ on high-density screens).
std::pair<int, int> outputpixel(SDL_Window* window, SDL_Renderer* renderer, int x, int y) {
    int w = 0, h = 0, wx = 0, wy = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_GetWindowSize(window, &wx, &wy);
    // Multiplied before dividing, as these are whole numbers: x 100 in a window 800 wide with an
    // output of 1600 gives 200, whereas 100 / 800 first would give 0. A window size of zero leaves
    // the point as it is.
    if (wx > 0 && wy > 0) return {x * w / wx, y * h / wy};
    return {x, y};
}

} // namespace

bool EditSession::active() {
    return g_editorhost.open;
}

bool EditSession::quit() const {
    return g_editorhost.quit;
}

// Passes a request to close on to the editor. True means the editor is still open after its "quit"
// action; false means that none was open or that it has quit.
bool EditSession::askquit() {
    if (!active() || g_editorhost.quit) return false;
    // Test play is ended first, so the quit action meets the editor and not a running test.
    if (g_editorhost.testing) editor_endtest();
    editor_action("quit");
    return !g_editorhost.quit;
}

std::string EditSession::status() const {
    return statusline();
}

void EditSession::draw(SDL_Renderer* renderer, Art& art, const Renderer& view, int w, int h) const {
    drawoverlay(renderer, art, view, w, h);
    drawvalues(renderer, art, w, h);
}

// True means the event is used up and the caller should leave it alone. Without an open editor all
// events are passed back.
bool EditSession::event(const SDL_Event& ev, SDL_Window* window, SDL_Renderer* renderer,
                        const Renderer& view) {
    if (!active()) return false;
    if (ev.type == SDL_MOUSEBUTTONDOWN &&
        (ev.button.button == SDL_BUTTON_LEFT || ev.button.button == SDL_BUTTON_RIGHT)) {
        // In test play only the pause menu's buttons take a click.
        if (g_editorhost.testing && !menu_open()) return true;
        // Two steps: window to output pixels, which the level's cells are found by, then to the
        // menu screen, which buttons and the hotbar are found by.
        const auto [ox, oy] = outputpixel(window, renderer, ev.button.x, ev.button.y);
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        const auto [sx, sy] = menu_windowtoscreen(ox, oy, width, height);
        // A button takes the press before the level under it.
        if (ev.button.button == SDL_BUTTON_LEFT && (menu_open() || tutorial_running()) &&
            engine_pressat(sx, sy))
            return true;
        // A click that hit no button is still used up here, so it cannot reach the level behind a
        // menu or a tutorial.
        if (menu_top() != EDITOR_SCREEN || tutorial_running()) return true;
        if (const auto slot = hotbarslotat(sx, sy); slot && ev.button.button == SDL_BUTTON_LEFT) {
            // A slot the editor does not fill takes the click and does nothing.
            if (*slot < HOTBAR_SLOTS) editor_action("hotbar", std::to_string(*slot));
            return true;
        }
        const PointerState p = view.pointerat(ox, oy, true, false, false);
        mouse_.press(ev.button.button == SDL_BUTTON_LEFT ? 1 : 3, p.cellx, p.celly);
        return true;
    }
    if (ev.type == SDL_MOUSEMOTION) {
        const auto [ox, oy] = outputpixel(window, renderer, ev.motion.x, ev.motion.y);
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        const auto [sx, sy] = menu_windowtoscreen(ox, oy, width, height);
        // The names under the pointer are the editor's tips, shown unless they are off.
        const bool tips = !(g_load.editor4 && g_load.editor4->values[EDITOR_DISABLETIPS] == 1);
        g_hover = tutorial_running() || !tips ? "" : hovered(sx, sy);
        // The hovered name is updated either way, but motion is used up only while a stroke is
        // being drawn.
        if (!mouse_.drawing()) return false;
        const PointerState p = view.pointerat(ox, oy, true, false, false);
        mouse_.move(p.cellx, p.celly);
        return true;
    }
    if (ev.type == SDL_MOUSEBUTTONUP) {
        mouse_.release();
        return true;
    }
    if (ev.type == SDL_MOUSEWHEEL) {
        if (menu_top() == EDITOR_SCREEN && !g_editorhost.testing)
            editor_action(ev.wheel.y > 0 ? "scrollleft_hotbar" : "scrollright_hotbar");
        return true;
    }
    if (ev.type == SDL_TEXTINPUT) {
        // The text is kept only while a name is asked for; at other times it is used up and
        // dropped.
        if (menu_top() == NAME_MENU) g_typed += ev.text.text;
        return true;
    }
    if (ev.type == SDL_KEYDOWN) {
        // A held key makes a single move in test play. On the editing screen repeats pass, so a
        // held arrow keeps moving the cursor.
        if (ev.key.repeat && g_editorhost.testing) return true;
        const std::string key = sdlname(ev.key.keysym.sym);
        const Uint16 mod = ev.key.keysym.mod;
        if (!key.empty()) editview_key(key, mod & KMOD_SHIFT, mod & KMOD_CTRL);
        return true;
    }
    // Key releases are used up like the presses, so the caller never sees half of a key stroke.
    return ev.type == SDL_KEYUP;
}

// The editor is opened before the window starts, so the session is there for the first events.
// Without a level it gets a null pointer; otherwise the pointer leads into the caller's own
// object, which must last until the window closes.
int editwindow(const std::optional<LevelSource>& level, std::string& nodisplay) {
    editor_open(level ? &*level : nullptr);
    return playwindow({}, nodisplay);
}

} // namespace rg
