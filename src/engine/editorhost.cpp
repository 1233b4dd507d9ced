/*
 * Runs an editing session on a level: it turns a level source into live units, applies named
 * actions to them, sets them aside for test play and brings them back, and writes the level to the
 * player's folder. Actions arrive as a name and an argument through the handler that
 * editorhost_install registers, and editor_action hands them to the helpers in the unnamed
 * namespace. These share the cursor, anchor, hotbar and level document in g_editorhost, and the
 * tool, layer, brush and facing kept in g_load's records. editor_open has to come first, because
 * it builds the room, palette and undo state that the actions work on.
 */
#include "engine/editorhost.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_brush.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_objectlist_func.hpp"
#include "Editor/editor_selection.hpp"
#include "Editor/editor_tools.hpp"
#include "Editor/editor_tutorial.hpp"
#include "Editor/editor_undo.hpp"
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/objectlistkeys.hpp"
#include "engine/playerfiles.hpp"
#include "engine/run_menu.hpp"
#include "engine/tutorialhost.hpp"
#include "host/editor.hpp"
#include "host/names.hpp"
#include "level/changes.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/modsupport.hpp"
#include "level/stores.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/buttons.hpp"
#include "menus/confirmations.hpp"
#include "menus/editor_menudata.hpp"
#include "menus/editscreen.hpp"
#include "menus/levellist.hpp"
#include "menus/levelsettings.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace rg {

// The one state of the session. editor_open assigns a fresh value to it, so a reference to it
// stays good across an open while everything read through that reference may have changed.
EditorHostState g_editorhost;

namespace {

// What test play must leave as it was, besides the units.
EngineTileMap g_keptmap;
// Taken together with g_keptmap in editor_starttest and put back in editor_endtest; outside test
// play neither copy says anything about the level being edited.
ChangesState g_keptchanges;

// One overload for each kind of argument lets record turn a mixed argument list into HostArg
// values.
HostArg harg(const std::string& s) {
    return s;
}
HostArg harg(int v) {
    return static_cast<double>(v);
}

// The arguments are converted and stored only while record_calls is on; otherwise a host call pays
// for no more than the test.
template <typename... A> void record(const char* fn, const A&... a) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, {harg(a)...}});
}

void note(const std::string& line) {
    host_alert("editor: " + line);
}

// The whole text has to be the number, so the end that from_chars reports is compared with the end
// of the text: "12" and "-1" are read, while "", "12a" and "+3" give nothing, as does a value too
// large for an int.
std::optional<int> number(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A facing given as a word or a number 0..3.
std::optional<int> facing(const std::string& text) {
    // Words are tried first, and a negative answer from facingnumber lets the text be read as a
    // digit. The facings run counter-clockwise: 0 right, 1 up, 2 left, 3 down, as the table in the
    // "move" action shows.
    if (const int d = facingnumber(text); d >= 0) return d;
    if (auto n = number(text); n && *n >= 0 && *n <= 3) return n;
    return std::nullopt;
}

// The record whose NAME string is the brush. It can be null, which brushclass and scrollhotbar
// allow for; actions that pass on its fixed id need it to be there.
ObjectRecord* selector() {
    return g_load.editor_selector;
}

// A missing selector and an empty brush both come back as "", so callers test for one thing.
std::string brushclass() {
    return selector() ? selector()->strings[NAME] : "";
}

// Without an editor record the facing is 3 (down), the same one editor_open starts with.
int brushdir() {
    return g_load.editor ? static_cast<int>(g_load.editor->values[EDITORDIR]) : 3;
}

// Sets the flag that makes "quit" ask its question; editor_open and a completed editor_save clear
// it.
void changed() {
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
}

// The last unit of the current layer on the cursor's cell, 0 when none.
ObjectId unitundercursor() {
    return lastonlayer(g_editorhost.cursorx, g_editorhost.cursory, editor_layer());
}

// A tool or layer chosen by a key lights its button as a click on it would.
void settool(int tool) {
    // The anchor goes with the old tool, or a corner marked for a rectangle would become the start
    // of a line. The buttons are counted from 1 and the tools from 0, hence tool + 1.
    g_load.editor2->values[EDITORTOOL] = tool;
    g_editorhost.anchor.reset();
    makeselection(EDITOR_TOOL_BUTTONS, tool + 1);
}

// The stroke reads the layer at its second press, so an anchor kept across a change of layer would
// join a corner marked on one layer to cells placed on another.
void setlayer(int layer) {
    g_load.editor->values[LAYER] = layer;
    g_editorhost.anchor.reset();
    makeselection(EDITOR_LAYER_BUTTONS, layer + 1);
}

// The hotbar slot's thumbnail shows what the slot holds.
void showhotbar(int slot) {
    // The slot indexes both arrays unchecked: callers pass 0 to HOTBAR_SLOTS - 1.
    hotbar_updatethumbnail(g_editorhost.hotbar[static_cast<size_t>(slot)],
                           g_editorhost.thumbnails[static_cast<size_t>(slot)], slot);
}

// The remainder of a negative number is negative in C++, so the slot count is added and the
// remainder taken again: with 9 slots, slot 0 and step -1 give -1, then 8. An empty slot leaves
// the brush as it was. A step of 0 picks the current slot's object again, which editor_open uses.
void scrollhotbar(int step) {
    auto& h = g_editorhost;
    h.hotbarslot = ((h.hotbarslot + step) % HOTBAR_SLOTS + HOTBAR_SLOTS) % HOTBAR_SLOTS;
    if (g_load.editor4) g_load.editor4->values[QUICKBAR_ID] = h.hotbarslot;
    const std::string& cls = h.hotbar[static_cast<size_t>(h.hotbarslot)];
    if (!cls.empty() && selector()) selector()->strings[NAME] = cls;
}

// The level's palette and its object overrides live in its level file. They are read and
// written through the "level" store, bound to a copy of the file kept in memory.
const char* const EDITOR_STORE = "Data/Temp/editor_level.ld";

// Overwrites the copy from the last call and points the "level" store at it. Other code points
// that store at other files, as editor_save does, so the binding is made anew before each use. The
// reference returned is to the copy in memoryfiles, not to the document passed in.
StoreDocument& bindeditorstore(const StoreDocument& ld) {
    Engine& e = engine();
    e.memoryfiles[EDITOR_STORE] = ld;
    host_setfile("level", EDITOR_STORE);
    return e.memoryfiles[EDITOR_STORE];
}

// The level file with the palette and the overrides as they are now.
StoreDocument withpalette(const StoreDocument& ld) {
    // The binding has to come first, because the two writes go to whichever file the "level" store
    // is bound to. The caller's document stays untouched; the result is the copy with the writes
    // in it.
    bindeditorstore(ld);
    savecurrobjlist();
    storechanges();
    return engine().memoryfiles[EDITOR_STORE];
}

// Each class with a stored change gets a short-lived object, since addchange is given an object
// and not a class name. The changes are handled together once all of them have been added, and the
// object list is loaded after that.
void openpalette(const StoreDocument& ld) {
    bindeditorstore(ld);
    for (const std::string& cls : listedchanges()) {
        const ObjectId tmp = host_create(cls);
        addchange(tmp);
        host_cleanremove(tmp);
    }
    handleobjectchanges();
    // The editor's levels belong to its own pack, whatever pack the game runs.
    ObjectRecord* gd = g_load.generaldata;
    // The pack name is exchanged just for loadcurrobjlist and put back straight afterwards, so the
    // rest of the engine goes on seeing the caller's pack.
    const std::string world = gd->strings[WORLD];
    gd->strings[WORLD] = EDITOR_PACK;
    loadcurrobjlist();
    gd->strings[WORLD] = world;
    editor_defaulthotbar();
}

// The map's own icons as its level file recorded them ("0file", "0root", ...): the icon
// lists offer that many, and a save writes them back.
void readmapicons(const StoreDocument& ld) {
    // The last four letters of a key are split from its index: "12file" gives cut 2 and index 12.
    // A key shorter than four letters gets cut 0 and so an empty index, which number refuses.
    int count = 0;
    for (const std::string& key : ld.keys("icons")) {
        const size_t cut = key.size() >= 4 ? key.size() - 4 : 0;
        const auto index = number(key.substr(0, cut));
        const std::string file = ld.get("icons", key);
        // Keys ending in "root" are passed over here, as their value is fetched along with the
        // matching "file" key. An entry without a file name does not count as an icon.
        if (!index || *index < 0 || key.compare(cut, std::string::npos, "file") != 0 ||
            file.empty())
            continue;
        savechange(
            LevelIconFields{*index, file, ld.get("icons", key.substr(0, cut) + "root") == "1"});
        // The count is the highest index plus one, not the number of icons found, so that each
        // index stays below it: icons 0 and 4 alone give 5.
        count = std::max(count, *index + 1);
    }
    if (g_load.generaldata2) g_load.generaldata2->values[ICONCOUNT] = count;
}

// The stroke of the current tool from the anchor (or the cursor) to the cursor.
void stroke(const std::string& brush, bool hold) {
    // The line and rectangle tools need two presses. The first marks the anchor and returns with
    // nothing placed, no undo step closed and the level not marked as changed; the second uses the
    // anchor and clears it. The other tools act at once on the cursor's cell.
    auto& h = g_editorhost;
    const int tool = editor_tool();
    const int z = editor_layer(), dir = brushdir();
    const int x = h.cursorx, y = h.cursory;
    if (tool == TOOL_LINE || tool == TOOL_RECTANGLE || tool == TOOL_FILLRECTANGLE) {
        if (!h.anchor) {
            h.anchor = {x, y};
            return;
        }
        // The corner is copied out before the reset, because the reset ends the pair held in the
        // optional.
        const auto [ax, ay] = *h.anchor;
        h.anchor.reset();
        const auto cells = tool == TOOL_LINE
                               ? editor_linecells(ax, ay, x, y)
                               : editor_rectcells(ax, ay, x, y, tool == TOOL_FILLRECTANGLE);
        placetile_table(brush, cells, z, dir);
    } else if (tool == TOOL_FILL) {
        flood_fill(brush, x, y, z, dir);
    } else if (tool == TOOL_ERASE) {
        placetile_table("", {{x, y}}, z, dir);
    } else {
        if (!inbounds(x, y, 1))
            note("nothing placed: cell " + std::to_string(x) + "," + std::to_string(y) +
                 " is on the border");
        placetile_table(brush, {{x, y}}, z, dir);
    }
    // A stroke held open takes further cells until it ends.
    if (!hold) updateundo_editor();
    // A held stroke counts as unsaved work straight away; only its undo step waits, until
    // "endstroke" closes it.
    changed();
}

bool cutrect(int x, int y, int w, int h) {
    // The buffer numbers its cells as y * selection_vwidth + x, which editor_endtest takes apart
    // again, so a wider selection would run into the next row's numbers: at a width of 20, column
    // 20 of row 0 would be the same key as column 0 of row 1.
    if (w < 1 || h < 1 || w > g_load.roomsizex || h > g_load.roomsizey ||
        w > g_load.selection_vwidth) {
        note("selection of " + std::to_string(w) + " x " + std::to_string(h) +
             " refused: it must fit in the room of " + std::to_string(g_load.roomsizex) + " x " +
             std::to_string(g_load.roomsizey) + " and be at most " +
             std::to_string(g_load.selection_vwidth) + " cells wide");
        return false;
    }
    editor_setselectionrect(x, y, w, h);
    // The rectangle is repeated in the editor4 record, where editor_open later switches
    // SELECTION_ON off. The checks in this code go by g_editor.selectionrect instead.
    if (g_load.editor4) {
        g_load.editor4->values[SELECTIONX] = x;
        g_load.editor4->values[SELECTIONY] = y;
        g_load.editor4->values[SELECTIONWIDTH] = w;
        g_load.editor4->values[SELECTIONHEIGHT] = h;
        g_load.editor4->values[SELECTION_ON] = 1;
    }
    changed();
    return true;
}

// A buffer counts as held when its rectangle has a size, whatever SELECTION_ON says. Stamping,
// mirroring, turning and the select tool all decide by this.
bool haveselection() {
    return g_editor.selectionrect.w > 0 && g_editor.selectionrect.h > 0;
}

// The select tool: the first press marks a corner, the second cuts; with a buffer held a
// press stamps it.
bool selectpress() {
    auto& h = g_editorhost;
    // A waiting corner goes before a held buffer: while the anchor is set, the next press cuts,
    // and it stamps only when no corner is waiting.
    if (!h.anchor && haveselection()) {
        editor_selectionrect_place(h.cursorx, h.cursory);
        changed();
        return true;
    }
    if (!h.anchor) {
        h.anchor = {h.cursorx, h.cursory};
        return true;
    }
    const auto [ax, ay] = *h.anchor;
    h.anchor.reset();
    // The corners may be given in any order, and both belong to the selection: anchor 5,2 and
    // cursor 3,4 give x 3, y 2, width 3 and height 3.
    return cutrect(std::min(ax, h.cursorx), std::min(ay, h.cursory), std::abs(h.cursorx - ax) + 1,
                   std::abs(h.cursory - ay) + 1);
}

// Works in two calls: the first remembers the unit under the cursor, the second drops it where the
// cursor is by then.
bool drag() {
    auto& h = g_editorhost;
    if (!h.dragged) {
        h.dragged = unitundercursor();
        if (!h.dragged) note("nothing to drag on this cell and layer");
        return h.dragged != 0;
    }
    // The id is cleared before anything can refuse the drop, so after a failure nothing is in hand
    // and the next drag picks up anew. The unit may also have gone between the two calls, hence
    // the null check.
    const ObjectId id = std::exchange(h.dragged, 0);
    ObjectRecord* u = getobject(id);
    if (!u) return false;
    // The old cell is read before the unit's position is overwritten; the unit map, the tile map
    // and the undo entry all still need it.
    const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
    const int z = static_cast<int>(u->values[LAYER]);
    const int nx = h.cursorx, ny = h.cursory;
    // A margin of 1 keeps units off the border ring, and layers above 2 are refused, as
    // editor_levelmap would not write them either.
    if (!inbounds(nx, ny, 1) || z > 2) {
        note("the unit cannot be dropped there");
        return false;
    }
    u->values[XPOS] = nx;
    u->values[YPOS] = ny;
    updateunitmap(id, x, y, nx, ny, u->strings[UNITNAME]);
    // The tile is copied before its cell is cleared, so a unit dropped on its own cell keeps its
    // tile. Only column and row are handed to set, so the direction is written by the
    // host_setsublayer call that follows.
    const TileCell cell = g_load.map->get(z, x, y);
    g_load.map->clearcell(z, x, y);
    if (!cell.empty()) g_load.map->set(z, nx, ny, cell.col, cell.row);
    host_setsublayer(0, nx, ny, z, static_cast<int>(u->values[DIR]));
    setpixelcentre(*u, nx, ny);
    // The undo entry takes the new cell first and the old one second, and the step is closed at
    // once: one drag is one undo.
    addundo_editor(EdDragUnit{u->className, nx, ny, z, x, y, z});
    updateundo_editor();
    changed();
    return true;
}

// The turn and mirror actions hold a direction: 1 or -1, 1 or 2.
bool turnorflip(const std::string& action, const std::string& arg) {
    // A held selection is turned in place of the brush. With none held there is still the brush to
    // turn, so turning succeeds either way, while mirroring needs a selection.
    if (action == "rotate") {
        const int dir = arg == "-1" || arg == "ccw" ? -1 : 1;
        if (haveselection()) {
            editor_rotateselection(dir, g_load.editor_placer ? g_load.editor_placer->fixed : 0);
        } else {
            // The brush turns: a clockwise turn takes right to down.
            g_load.editor->values[EDITORDIR] = ((brushdir() - dir) % 4 + 4) % 4;
        }
        return true;
    }
    const int dir = arg == "2" || arg == "y" ? 2 : 1;
    if (!haveselection()) {
        note("nothing to mirror: no selection is held");
        return false;
    }
    editor_flipselection(dir);
    return true;
}

// The level's settings as the menus show them: read from the level file when a level opens,
// written back into it when it is saved.
struct SettingSlot {
    const char* key;
    // A pointer to a member of LoadState, not to the record itself, so the record is looked up in
    // g_load at each use and the table can exist before any record does.
    ObjectRecord* LoadState::*record;
    // An index into the record's strings when text is set, into its values otherwise.
    int slot;
    bool text;
    // Used for numbers alone; the default of a text setting is the empty string.
    double fallback;
};
// Both readsettings and writesettings walk this table, so one new row makes a setting load and
// save. Only "autodelay" has a default other than 0.
const SettingSlot SETTING_SLOTS[] = {
    {"author", &LoadState::editor2, AUTHOR, true, 0},
    {"subtitle", &LoadState::editor2, SUBTITLE, true, 0},
    {"music", &LoadState::editor2, LEVELMUSIC, true, 0},
    {"particles", &LoadState::editor2, LEVELPARTICLES, true, 0},
    {"customparent", &LoadState::editor2, CUSTOMPARENT, true, 0},
    {"customparentname", &LoadState::editor2, CUSTOMPARENTNAME, true, 0},
    {"disableparticles", &LoadState::generaldata5, LEVEL_DISABLEPARTICLES, false, 0},
    {"disableruleeffect", &LoadState::generaldata5, LEVEL_DISABLERULEEFFECT, false, 0},
    {"disableshake", &LoadState::generaldata5, LEVEL_DISABLESHAKE, false, 0},
    {"autodelay", &LoadState::generaldata5, AUTO_DELAY, false, 10},
    {"leveltype", &LoadState::editor, LEVELTYPE, false, 0},
    {"unlockcount", &LoadState::editor, UNLOCKCOUNT, false, 0},
};

// A number that is missing or cannot be read becomes the row's fallback, so values left from the
// level opened before do not linger.
void readsettings(const StoreDocument& ld) {
    for (const SettingSlot& s : SETTING_SLOTS) {
        ObjectRecord* r = g_load.*(s.record);
        if (!r) continue;
        const std::string v = ld.get("general", s.key);
        if (s.text)
            r->setstring(s.slot, v);
        else
            r->values[s.slot] = parsenumber(v).value_or(s.fallback);
    }
    // The delay is kept between 1 and 30 whatever the file says: a stored 0 becomes 1 and a stored
    // 45 becomes 30.
    if (g_load.generaldata5)
        g_load.generaldata5->values[AUTO_DELAY] =
            std::clamp(g_load.generaldata5->values[AUTO_DELAY], 1.0, 30.0);
}

// An empty LEVELNAME leaves the name already in the document alone, and a setting whose record is
// missing keeps its key as it was.
void writesettings(StoreDocument& ld) {
    if (g_load.generaldata && !g_load.generaldata->strings[LEVELNAME].empty())
        ld.set("general", "name", g_load.generaldata->strings[LEVELNAME]);
    // Leaving defaults out depends on readsettings filling in the same fallback: an "autodelay" of
    // 10 is erased here and read back as 10. Changing a fallback therefore changes what existing
    // files without the key mean.
    for (const SettingSlot& s : SETTING_SLOTS) {
        const ObjectRecord* r = g_load.*(s.record);
        if (!r) continue;
        const std::string v = s.text ? r->strings[s.slot] : numbertext(r->values[s.slot]);
        // Keys that would only repeat the default are left out.
        if ((s.text && v.empty()) || (!s.text && r->values[s.slot] == s.fallback))
            ld.erase("general", s.key);
        else
            ld.set("general", s.key, v);
    }
}

// The editing screen's hotbar thumbnails are the ones the hotbar shows.
void bindthumbnails() {
    auto& h = g_editorhost;
    for (ObjectId id : host_getbuttongroup(EDITOR_GROUP)) {
        const ObjectRecord* r = getobject(id);
        if (!r || r->className != "Editor_thumbnail_hotbar") continue;
        const int slot = static_cast<int>(r->values[HOTBAR_ID]);
        if (slot < 0 || slot >= HOTBAR_SLOTS) continue;
        // The old thumbnail is removed when the screen brings another one for its slot, so no slot
        // shows two. The test for the same id matters on a second call, where removal would
        // destroy the very object being kept.
        if (h.thumbnails[static_cast<size_t>(slot)] != id)
            host_cleanremove(h.thumbnails[static_cast<size_t>(slot)]);
        h.thumbnails[static_cast<size_t>(slot)] = id;
    }
}

// The editing screen drawn anew over the level.
void showscreen() {
    // Where the editing screen is not registered, just the menu names are set, so the state still
    // says that the editor is on while nothing is built.
    if (!menufuncs_find(EDITOR_SCREEN)) {
        g_menu.menu = {EDITOR_SCREEN};
        g_load.editor->strings[MENU] = EDITOR_SCREEN;
        return;
    }
    // The menus the editor was reached through go, their letters and buttons with them.
    if (g_menu.menu.size() > 1 || (!g_menu.menu.empty() && menufuncs_find(g_menu.menu.front())))
        collapsemenu(EDITOR_SCREEN);
    else
        changemenu(EDITOR_SCREEN);
    // The screen's buttons have to exist before they can be bound, and they have to be bound
    // before showhotbar draws into the ids kept for the slots.
    bindthumbnails();
    for (int slot = 0; slot < HOTBAR_SLOTS; ++slot)
        showhotbar(slot);
}

// The level keeps every unit inside a room of w x h cells (border ring included); units
// outside it go.
bool resize(const std::string& arg) {
    // The text is "W,H" with the border ring counted, so "18,12" asks for a playfield of 16 by 10,
    // and 3 is the least side: one cell between two borders. Without a comma the height is missing
    // and the size is refused.
    const size_t comma = arg.find(',');
    const auto w = number(arg.substr(0, comma));
    const auto hgt = comma == std::string::npos ? std::nullopt : number(arg.substr(comma + 1));
    if (!w || !hgt || *w < 3 || *hgt < 3 || *w > LEVEL_MAXSIDE + 2 || *hgt > LEVEL_MAXSIDE + 2) {
        note("a level of " + arg + " cells is refused: the playfield is 1 to " +
             std::to_string(LEVEL_MAXSIDE) + " cells each way");
        return false;
    }
    // The room is not resized in place: the level is turned into a source, cut to size and opened
    // again. The settings are written in first, because editor_open reads them back from the
    // document.
    LevelSource L = editor_levelsource();
    writesettings(L.ld);
    g_editorhost.ld = L.ld;
    // The file name is remembered apart from the source, because editor_levelsource calls an
    // unsaved level "newlevel" and editor_open would take that as its name. Putting the old name
    // back keeps an unsaved level unsaved.
    const std::string file = g_editorhost.level;
    const size_t before = L.map.objects.size();
    std::erase_if(L.map.objects, [&](const MapObject& o) {
        return o.x < 1 || o.y < 1 || o.x > *w - 2 || o.y > *hgt - 2;
    });
    if (L.map.objects.size() != before)
        note(std::to_string(before - L.map.objects.size()) +
             " objects outside the new size were removed");
    L.map.width = *w;
    L.map.height = *hgt;
    auto& h = g_editorhost;
    // These are copies, not references: editor_open resets the hotbar, brush, tool, layer and
    // facing, and they are put back from here afterwards.
    const auto hotbar = h.hotbar;
    const auto locked = h.hotbarlocked;
    const int slot = h.hotbarslot;
    const std::string brush = brushclass();
    const int tool = editor_tool(), layer = editor_layer(), dir = brushdir();
    const auto savedall = h.savedall;
    const std::string pack = h.pack;
    editor_open(&L, pack, false);
    h.level = file;
    g_load.editor->strings[LEVELFILE] = file;
    g_load.generaldata->strings[CURRLEVEL] = file;
    h.hotbar = hotbar;
    h.hotbarlocked = locked;
    h.hotbarslot = slot;
    h.savedall = savedall;
    selector()->strings[NAME] = brush;
    g_load.editor2->values[EDITORTOOL] = tool;
    g_load.editor->values[LAYER] = layer;
    g_load.editor->values[EDITORDIR] = dir;
    for (int s = 0; s < HOTBAR_SLOTS; ++s)
        showhotbar(s);
    // Has to follow editor_open, which clears the unsaved flag.
    changed();
    return true;
}

} // namespace

// ---- Host calls ----------------------------------------------------------------------------

void host_sublayer(int zero, int x, int y, int facing) {
    // The direction goes to the editor's current layer. Code that works on some other layer needs
    // host_setsublayer, which is told the layer.
    record("host_sublayer", zero, x, y, facing);
    if (g_load.map) g_load.map->setdir(editor_layer(), x, y, facing);
}

void host_setsublayer(int zero, int x, int y, int z, int facing) {
    record("host_setsublayer", zero, x, y, z, facing);
    if (g_load.map) g_load.map->setdir(z, x, y, facing);
}

// Returns the first unit of the class in the cell's list, or 0. For "level" and "specialobject"
// the layer is ignored; a "path" still has to match it.
ObjectId host_findunit_editor(const std::string& cls, int x, int y, int layer) {
    record("host_findunit_editor", cls, x, y, layer);
    const bool anylayer = cls == "level" || cls == "specialobject";
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    if (it == g_unitmap.unitmap.end()) return 0;
    for (ObjectId id : it->second)
        if (const ObjectRecord* u = getobject(id);
            u && u->className == cls && (anylayer || u->values[LAYER] == layer))
            return id;
    return 0;
}

// The state of "undo" is also kept in g_editorhost, so it is known even when no undo button
// exists. The rest reaches only the buttons there are at the time of the call.
void host_disablebutton(const std::string& func, int disable) {
    record("host_disablebutton", func, disable);
    if (func == "undo") g_editorhost.undodisabled = disable != 0;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* r = e.objects.get(id); r && r->strings[BUTTONFUNC] == func)
            r->values[BUTTON_DISABLED] = disable;
}

void host_editormarker(int x, int y) {
    record("host_editormarker", x, y);
    g_editorhost.markers.push_back({x, y});
}

// Turns each unit of the layer on the cell a quarter counter-clockwise: 0 (right) becomes 1 (up),
// and 3 wraps to 0. The unit, the tile map and the undo list are changed together so that they
// agree. The undo step stays open for the caller to close.
void host_massdir(int layer, int x, int y) {
    record("host_massdir", layer, x, y);
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    if (it == g_unitmap.unitmap.end()) return;
    for (ObjectId id : it->second) {
        ObjectRecord* u = getobject(id);
        if (!u || u->values[LAYER] != layer) continue;
        const int old = static_cast<int>(u->values[DIR]);
        const int turned = (old + 1) % 4;
        setfacing(*u, turned);
        host_setsublayer(0, x, y, layer, turned);
        addundo_editor(EdChangeDir{u->className, x, y, layer, turned, old});
    }
}

// This call and the two after it go into the call log and do nothing else.
void host_leveldata(ObjectId id) {
    record("host_leveldata", id);
}
void host_menubackground(int on) {
    record("host_menubackground", on);
}
void host_setnamegiving(const std::string& text) {
    record("host_setnamegiving", text);
}
// Cuts the extension at the last dot, so "a.b.png" gives "a.b"; a name without a dot is kept
// whole, since rfind then gives npos.
std::string host_getpalettename() {
    record("host_getpalettename");
    std::string name = g_editorhost.ld.get("general", "palette");
    name = name.substr(0, name.rfind('.'));
    return name.empty() ? "default" : name;
}

void host_removecounter(const std::string& id) {
    record("host_removecounter", id);
    Engine& e = engine();
    for (ObjectId o : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(o);
            r && r->className == "Editor_counter" && r->strings[COUNTER_ID] == id)
            e.objects.remove(o);
}

void host_thumbnail_loadimage(ObjectId thumbnail, int zero, int slot, const std::string& path) {
    record("host_thumbnail_loadimage", thumbnail, zero, slot, path);
    if (ObjectRecord* t = getobject(thumbnail)) t->display.sprite = path;
}

// ---- The level being edited ----------------------------------------------------------------

void editor_open(const LevelSource* level, const std::string& pack, bool screen) {
    // The old units go first. Then the host state, the room, the settings and the palette are set
    // up, and the units are placed last. With no level given, an empty room of the standard size
    // is opened.
    clearunits();
    host_loop("clear", 1);
    // Starting from a blank state drops the old level's cursor, anchor, hotbar, document and drag.
    // The thumbnail and preview ids are carried over so that their objects are used again; those
    // that no longer exist are made anew below.
    EditorHostState fresh;
    fresh.thumbnails = g_editorhost.thumbnails;
    fresh.preview = g_editorhost.preview;
    // A pack name that is not a plain name is ignored, and the state's default pack stays.
    if (is_safe_name(pack)) fresh.pack = pack;
    g_editorhost = std::move(fresh);
    auto& h = g_editorhost;
    for (ObjectId& t : h.thumbnails)
        if (!getobject(t)) t = host_specialcreate("Editor_thumbnail_hotbar");
    if (!getobject(h.preview)) h.preview = host_specialcreate("Editor_cursorpreview");

    ObjectRecord* gd = g_load.generaldata;
    // The level belongs to the pack it is edited in, the single levels too: saving, testing,
    // uploading, themes and the way back to the level list all follow that pack.
    gd->strings[WORLD] = h.pack;
    // Runs after WORLD has been set, so it meets the pack being edited.
    worldinit();
    gd->values[MODE] = 5;
    const int w = level ? level->map.width : NEW_LEVEL_WIDTH;
    const int hgt = level ? level->map.height : NEW_LEVEL_HEIGHT;
    updateroomsize(g_load.tilesize, w, hgt);
    engine_centreroom();
    gd->values[ROOMSIZEX] = w;
    gd->values[ROOMSIZEY] = hgt;
    if (level) {
        h.ld = level->ld;
        // A level name that fails the check leaves h.level empty, and editor_save then picks a new
        // file name as for a new level.
        if (is_safe_name(level->level)) h.level = level->level;
    } else {
        h.ld.set("general", "name", langtext(NEW_LEVEL_NAME));
    }
    gd->strings[LEVELNAME] = h.ld.get("general", "name");
    g_load.editor->strings[E_WORLD] = h.pack;
    gd->strings[CURRLEVEL] = h.level;
    readsettings(h.ld);
    g_load.editor->strings[LEVELFILE] = h.level;
    g_load.editor->values[LAYER] = 0;
    g_load.editor->values[EDITORDIR] = 3;
    g_load.editor2->values[EDITORTOOL] = TOOL_NORMAL;
    g_load.editor3->values[UNSAVED] = 0;
    g_load.editor4->values[QUICKBAR_ID] = 0;
    g_load.editor4->values[SELECTION_ON] = 0;
    selector()->strings[NAME] = "";
    // The palette and its overrides are in place before the first unit is placed below, so the
    // units are made with them.
    openpalette(h.ld);
    readmapicons(h.ld);
    setundo_editor();
    editor_resetselectionrect();
    if (level)
        for (const MapObject& o : level->map.objects) {
            // A tile that leads to no class is passed over. As a save writes what the units say,
            // such a tile is gone from the file after the next save.
            const std::string cls = loadtile(o.col, o.row);
            if (cls.empty() || cls == "error") continue;
            placetile(cls, o.x, o.y, o.layer, o.dir, PlaceFlags{.undoing = true});
        }
    playerfiles_loadmap(h.ld);
    host_disablebutton("undo", 1);
    for (int slot = 0; slot < HOTBAR_SLOTS; ++slot)
        showhotbar(slot);
    // The lit slot's object is on the brush from the start, so the first click places it.
    if (brushclass().empty()) {
        scrollhotbar(0);
        if (!brushclass().empty()) updatecursorthumbnail(brushclass(), h.preview);
    }
    playerfiles_installeditoranswers();
    // Picking words by name frames its stamp through this step; the frame is drawn from the
    // selection itself.
    engine().steps.try_emplace("createselectionrect_x", [] {});
    // The answer comes some time after the question, so the handler checks again that a level is
    // open and that no test play runs.
    ConfirmHandlers emptyroom;
    emptyroom.yes = [](const MenuExtra&) {
        if (g_editorhost.open && !g_editorhost.testing) editor_deleteall();
    };
    confirmations_sethandlers(DELETEALL_CONFIRM, emptyroom);
    ConfirmHandlers removeobject;
    // The list is shown again only when the removal reports success; value_or(false) treats an
    // action that objectlist_action does not know as a failure.
    removeobject.yes = [](const MenuExtra& extra) {
        if (objectlist_action("remove", extra.text()).value_or(false)) changemenu("currobjlist");
    };
    confirmations_sethandlers(REMOVEOBJECT_CONFIRM, removeobject);
    // Set once the level is in place. Until then the handler from editorhost_install turns away
    // every action but "open" and "tutorial".
    h.open = true;
    // The menus the editor was opened from are left, and the editing screen is entered with
    // the level in place.
    if (screen) showscreen();
}

// Builds the map from the live units, not from the tile map. The tile's column and row come from
// the class's entry in tileslist. Units without an entry and those above layer 2 are left out.
LevelMap editor_levelmap() {
    LevelMap map;
    map.width = g_load.roomsizex;
    map.height = g_load.roomsizey;
    for (const ObjectRecord* u : g_units.units) {
        auto def = g_metadata.tileslist.find(u->className);
        if (def == g_metadata.tileslist.end() || u->values[LAYER] > 2) continue;
        map.objects.push_back({static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS]),
                               static_cast<int>(u->values[LAYER]), static_cast<int>(u->values[DIR]),
                               def->second.tile.x, def->second.tile.y, u->strings[UNITNAME]});
    }
    return map;
}

// The settings edited in the menus are not in the result: resize and editor_starttest add them
// with writesettings. The map is stored into the document last, when both exist.
LevelSource editor_levelsource() {
    LevelSource L;
    L.file = "editor";
    L.pack = g_editorhost.pack;
    L.level = g_editorhost.level.empty() ? "newlevel" : g_editorhost.level;
    L.ld = withpalette(g_editorhost.ld);
    L.map = editor_levelmap();
    playerfiles_storemap(L.ld, L.map);
    return L;
}

// Everything is worked out before the first write, and the session takes the new name and document
// only when both files are written. On false, error says why, and the level counts as unsaved just
// as before.
bool editor_save(std::string& error) {
    auto& h = g_editorhost;
    // Emptied at the start, so after a failed save no files from an earlier one are listed.
    h.saved.clear();
    for (const ObjectRecord* u : g_units.units)
        if ((!g_metadata.tileslist.count(u->className) || u->values[LAYER] > 2) &&
            u->className != "level" && u->className != "path") {
            note("a " + u->className + " at " + std::to_string(static_cast<int>(u->values[XPOS])) +
                 "," + std::to_string(static_cast<int>(u->values[YPOS])) +
                 " is not saved: level files keep objects of the catalogue only");
        }
    // A level never saved gets a free file name here, but h.level takes it over only on success,
    // so a failed first save leaves the level unnamed.
    const std::string name = h.level.empty() ? playerfiles_newlevelfile(h.pack) : h.level;
    if (!is_safe_name(h.pack)) {
        error = "the pack name \"" + h.pack + "\" cannot be a folder name";
        return false;
    }
    const std::string base = "Data/Worlds/" + h.pack + "/" + name;
    // Only into the player's folder, never through a link out of it.
    const auto ldpath = playerfiles_path(base + ".ld");
    const auto lpath = playerfiles_path(base + ".l");
    if (!ldpath || !lpath) {
        error = "the level name \"" + name + "\" cannot be a file name";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*ldpath).parent_path(), ec);
    if (ec) {
        error = "could not make the folder of " + *ldpath + " (" + ec.message() +
                "); nothing was saved";
        return false;
    }
    StoreDocument ld = withpalette(h.ld);
    writesettings(ld);
    // A level without a title is called after its file.
    if (ld.get("general", "name").empty()) ld.set("general", "name", name);
    // An upload stores the level's code in its file while the level is open: it is kept.
    if (ld.get("general", "levelcode").empty()) {
        // The "level" store still points at the copy in memory that withpalette bound, so it is
        // turned to the real file before the code is read.
        host_setfile("level", base + ".ld");
        const std::string code = host_read("level", "general", "levelcode");
        if (!code.empty()) ld.set("general", "levelcode", code);
    }
    LevelMap map = editor_levelmap();
    playerfiles_storemap(ld, map);
    std::string oldmap;
    // The old map is kept in memory for the way back: if the second write fails it is written
    // again, or the new map is removed when there was none before.
    const bool hadmap = read_file(*lpath, oldmap);
    if (!write_file_atomic(*lpath, writemap(map))) {
        error = "could not write " + *lpath + "; the level files there are as they were";
        return false;
    }
    if (!write_file_atomic(*ldpath, ld.serialize())) {
        // The two files go together: the map is put back as it was.
        if (hadmap)
            write_file_atomic(*lpath, oldmap);
        else
            std::filesystem::remove(*lpath, ec);
        error = "could not write " + *ldpath + "; the level files there are as they were";
        return false;
    }
    // Later saves start from the document just written, palette and level code included.
    h.ld = ld;
    h.level = name;
    g_load.editor->strings[LEVELFILE] = name;
    g_load.generaldata->strings[CURRLEVEL] = name;
    g_load.editor3->values[UNSAVED] = 0;
    h.saved = {*ldpath, *lpath};
    // The list for the whole session keeps growing: a level saved twice is in it twice, while
    // saved holds the last save alone.
    h.savedall.insert(h.savedall.end(), h.saved.begin(), h.saved.end());
    return true;
}

// ---- Test play -----------------------------------------------------------------------------

void editor_starttest() {
    auto& h = g_editorhost;
    if (h.testing) return;
    // Whole records are copied, because play clears the units. Layers above 2 are noted as 0 for
    // placetile, while the copied record keeps the true layer, which editor_endtest puts back.
    h.kept.clear();
    for (const ObjectRecord* u : g_units.units) {
        const int layer = static_cast<int>(u->values[LAYER]);
        h.kept.push_back({u->className, layer <= 2 ? layer : 0, *u});
    }
    g_keptmap = engine().tilemap;
    g_keptchanges = g_changes;
    // The level to play is built from the live units before play begins, so unsaved changes are
    // tried out and no file has to be written first.
    LevelSource L = editor_levelsource();
    writesettings(L.ld);
    h.keptname = g_load.generaldata->strings[LEVELNAME];
    h.testing = true;
    // The unit in hand does not outlive the start of play, so its id is dropped, and the waiting
    // corner with it.
    h.anchor.reset();
    h.dragged = 0;
    g_load.editor->values[INEDITOR] = 1;
    engine_playlevel(L);
}

void editor_endtest() {
    auto& h = g_editorhost;
    if (!h.testing) return;
    clearunits();
    host_loop("clear", 1);
    // Play kept the level's file in memory; the file itself is the one the level maker's
    // level stores to again (an upload's code goes into it).
    engine().memoryfiles.erase("Data/Worlds/" + h.pack + "/" +
                               (h.level.empty() ? "newlevel" : h.level) + ".ld");
    // Leaving play put every class back to its definition; the editor's overrides return.
    g_changes = g_keptchanges;
    // The overrides are applied to the classes before the units are placed again, so the new units
    // come out with them.
    for (const auto& [cls, rec] : g_changes.changes)
        dospritechanges(cls);
    ObjectRecord* gd = g_load.generaldata;
    gd->values[MODE] = 5;
    g_load.editor->values[INEDITOR] = 0;
    // Test play may end from its pause menu, which is left with it.
    if (g_load.generaldata2) g_load.generaldata2->values[INPAUSEMENU] = 0;
    gd->strings[LEVELNAME] = h.keptname;
    gd->strings[WORLD] = h.pack;
    gd->strings[CURRLEVEL] = h.level;
    // The room gets back the size of the kept tile map before any unit is placed in it, as the
    // level played may have changed it.
    updateroomsize(g_load.tilesize, g_keptmap.width(), g_keptmap.height());
    engine_centreroom();
    for (const EditorUnitCopy& k : h.kept) {
        const ObjectId id = placetile(k.cls, static_cast<int>(k.record.values[XPOS]),
                                      static_cast<int>(k.record.values[YPOS]), k.z,
                                      static_cast<int>(k.record.values[DIR]),
                                      PlaceFlags{.skipleveldialogue = true, .undoing = true});
        // placetile makes the unit and enters it in the unit lists; the copied values, strings,
        // flags and display then replace what it set, so the unit ends as it was, its true layer
        // included.
        ObjectRecord& r = *getobject(id);
        r.values = k.record.values;
        r.strings = k.record.strings;
        r.setname(k.record.strings[UNITNAME]);
        r.flags = k.record.flags;
        r.direction = k.record.direction;
        r.display = k.record.display;
    }
    h.kept.clear();
    // Goes back after the units, so that whatever placing them wrote to the tile map is replaced
    // by the map as it was.
    engine().tilemap = g_keptmap;
    // The buffer's pieces were the level's objects: they are made again.
    for (auto& [key, pieces] : g_editor.selectionrect.cells)
        for (SelectionPiece& p : pieces) {
            // The cell is taken from the key: with a buffer width of 20, key 45 is column 5 of row
            // 2. ONLINE 2 marks the object as a piece of the buffer, which editor_deleteall relies
            // on to leave it alone, and it stays invisible.
            p.id = host_create(p.cls);
            ObjectRecord& r = *getobject(p.id);
            getmetadata(r);
            r.values[ONLINE] = 2;
            r.values[XPOS] = key % g_load.selection_vwidth;
            r.values[YPOS] = key / g_load.selection_vwidth;
            r.values[DIR] = p.dir;
            r.visible = false;
        }
    h.testing = false;
    // Play (and a pause menu over it) is left for the editing screen, drawn again.
    showscreen();
}

// ---- Actions -------------------------------------------------------------------------------

bool editor_setcursor(int x, int y) {
    // A margin of 0 lets the cursor stand on the border ring, though nothing is placed there. A
    // refused move leaves the cursor where it was.
    if (!inbounds(x, y, 0)) {
        note("cell " + std::to_string(x) + "," + std::to_string(y) + " is outside the room of " +
             std::to_string(g_load.roomsizex) + " x " + std::to_string(g_load.roomsizey));
        return false;
    }
    g_editorhost.cursorx = x;
    g_editorhost.cursory = y;
    return true;
}

// The brush, facing and hotbar change only after the class has passed the checks, so a refused
// name leaves all three alone. The facing given is stored as it is: callers pass 0 to 3.
bool editor_setbrush(const std::string& nameorclass, std::optional<int> dir) {
    std::string cls = classof(nameorclass);
    // A catalogue object named here joins the palette first, while it has room.
    if ((cls.empty() || !inpalette(cls)) && !catalogue_keyof(nameorclass).empty() &&
        !palettefull()) {
        // The pair's second part is the class the object got in the palette; it is empty when it
        // could not be added, which the check below turns into a refusal.
        cls = addobjtolist(nameorclass).second;
        if (!cls.empty()) changed();
    }
    // Level entrances and paths are the map's own brushes, in no palette.
    const bool mapbrush = cls == "level" || cls == "path";
    if (cls.empty() || (!mapbrush && !inpalette(cls))) {
        note("no object is called \"" + nameorclass + "\"; the brush stays as it was");
        return false;
    }
    selector()->strings[NAME] = cls;
    if (dir) g_load.editor->values[EDITORDIR] = *dir;
    editor_tohotbar(cls);
    if (!mapbrush) updatecursorthumbnail(cls, g_editorhost.preview);
    return true;
}

void editor_tohotbar(const std::string& cls) {
    auto& h = g_editorhost;
    const auto slot = static_cast<size_t>(h.hotbarslot);
    // A locked slot keeps its object, while the brush still changes, since the caller has set it
    // already.
    if (h.hotbarlocked[slot]) return;
    h.hotbar[slot] = cls;
    showhotbar(h.hotbarslot);
}

// Works in two passes, first collecting and then removing, so the list of units is not changed
// while it is being walked.
void editor_deleteall() {
    auto& h = g_editorhost;
    struct Found {
        ObjectId id;
        int x, y;
    };
    std::vector<Found> found;
    for (const ObjectRecord* u : g_units.units) {
        const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        // The selection's own pieces are no units of the room. A map's level entrances and
        // paths stay: the editor's undo could give them back only as bare records, without
        // the level they lead to or their gates.
        const bool maprecord =
            u->className == "level" || u->className == "path" || u->className == "specialobject";
        if (inbounds(x, y, 1) && u->values[ONLINE] != 2 && !maprecord)
            found.push_back({u->fixed, x, y});
    }
    h.anchor.reset();
    h.dragged = 0;
    if (found.empty()) {
        note("the room is empty already");
        return;
    }
    // A stroke still open is closed first, so the emptying is a step of its own.
    auto& buffer = g_editorundo.undobuffer_editor;
    // The front of the buffer holds the step still open; it is closed only when it has entries.
    if (!buffer.empty() && !buffer.front().empty()) updateundo_editor();
    for (const Found& f : found)
        removetile(f.id, f.x, f.y);
    // Closes all the removals as one step, so a single undo brings the whole room back.
    updateundo_editor();
    changed();
}

// Tests the action against one group of names after another. The result says whether the action
// was carried out; refusals leave a note. The two gates at the top come first, so nothing below
// them runs during test play or the tutorial.
bool editor_action(const std::string& action, const std::string& arg) {
    auto& h = g_editorhost;
    if (h.testing) {
        if (action == "test" || action == "return") {
            editor_endtest();
            return true;
        }
        note("\"" + action + "\" waits until test play ends (ed:return)");
        return false;
    }
    if (tutorial_running()) {
        note("\"" + action +
             "\" waits until the tutorial ends: the editor's buttons rest meanwhile");
        return false;
    }
    for (int t = 0; t < TOOL_COUNT; ++t)
        if (action == TOOL_NAMES[t]) {
            settool(t);
            return true;
        }
    if (action == "layer1" || action == "layer2" || action == "layer3") {
        // The digit at the end gives the layer, counted from 0: "layer1" is 0 and "layer3" is 2.
        setlayer(action.back() - '1');
        return true;
    }
    if (action == "scrollright_tool" || action == "scrollleft_tool") {
        // Adding TOOL_COUNT - 1 is a step back that never goes below 0: from tool 0 it leads to
        // the last tool. The layers below do the same with 2 of 3.
        settool((editor_tool() + (action == "scrollright_tool" ? 1 : TOOL_COUNT - 1)) % TOOL_COUNT);
        return true;
    }
    if (action == "scrollright_layer" || action == "scrollleft_layer") {
        setlayer((editor_layer() + (action == "scrollright_layer" ? 1 : 2)) % 3);
        return true;
    }
    if (action == "scrollright_hotbar" || action == "scrollleft_hotbar") {
        scrollhotbar(action == "scrollright_hotbar" ? 1 : -1);
        return true;
    }
    if (action == "hotbar") {
        // A slot chosen directly (a click on it): its object goes on the brush.
        const auto slot = number(arg);
        if (!slot || *slot < 0 || *slot >= HOTBAR_SLOTS) {
            note("no hotbar slot \"" + arg + "\"");
            return false;
        }
        // The slot is reached as a step from the current one, so brush and record are updated in
        // one place: from slot 6 to slot 2 the step is -4.
        scrollhotbar(*slot - h.hotbarslot);
        return true;
    }
    if (action == "empty_hotbar") {
        // An emptied slot takes the next object picked: its lock goes with its object.
        h.hotbar[static_cast<size_t>(h.hotbarslot)].clear();
        h.hotbarlocked[static_cast<size_t>(h.hotbarslot)] = false;
        showhotbar(h.hotbarslot);
        return true;
    }
    if (action == "lock") {
        // The current slot, or the one given (0..8); a locked slot is unlocked again.
        const auto slot = arg.empty() ? std::optional<int>(h.hotbarslot) : number(arg);
        if (!slot || *slot < 0 || *slot >= HOTBAR_SLOTS) {
            note("no hotbar slot \"" + arg + "\" to lock");
            return false;
        }
        auto& locked = h.hotbarlocked[static_cast<size_t>(*slot)];
        locked = !locked;
        return true;
    }
    if (action == "deleteall") {
        // Only after a "yes": the question's answer runs editor_deleteall.
        if (!menufuncs_find(DELETEALL_CONFIRM)) {
            note("\"delete all\" waits for its question, which this editor has not got");
            return false;
        }
        submenu(DELETEALL_CONFIRM);
        return true;
    }
    if (action == "move") {
        const auto d = facing(arg);
        if (!d) {
            note("move wants a direction: right, up, left or down");
            return false;
        }
        // Offsets by facing, right, up, left, down; y grows downwards, so "up" from 3,3 leads to
        // 3,2.
        static constexpr int off[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        return editor_setcursor(h.cursorx + off[*d][0], h.cursory + off[*d][1]);
    }
    if (action == "place") {
        // The select tool branches off before the brush is tested, since marking, cutting and
        // stamping need no brush.
        if (editor_tool() == TOOL_SELECT) return selectpress();
        if (brushclass().empty() && editor_tool() != TOOL_ERASE) {
            note("the brush is empty: choose an object with brush:NAME");
            return false;
        }
        stroke(brushclass(), arg == "hold");
        return true;
    }
    if (action == "endstroke") {
        auto& buffer = g_editorundo.undobuffer_editor;
        // With no stroke open this does nothing and still succeeds, so it may be sent after any
        // stroke.
        if (!buffer.empty() && !buffer.front().empty()) updateundo_editor();
        return true;
    }
    if (action == "erase" || action == "emptytile") {
        placetile_table("", {{h.cursorx, h.cursory}}, editor_layer(), brushdir());
        if (arg != "hold") updateundo_editor();
        changed();
        return true;
    }
    if (action == "copy") {
        const ObjectId id = unitundercursor();
        if (!id) {
            note("nothing to copy on this cell and layer");
            return false;
        }
        copytile(selector()->fixed, id);
        // The picked object goes onto the hotbar too, like a brush chosen by name (an
        // entrance or a path is picked by no copy).
        if (brushclass() == unitclass(id)) editor_tohotbar(brushclass());
        return true;
    }
    if (action == "cut") {
        if (!arg.empty()) {
            // Three colons are required between the four numbers. For "3:4:5:2" the fourth round
            // finds no colon, and substr with npos takes the rest, "2".
            int v[4] = {};
            size_t pos = 0;
            for (int i = 0; i < 4; ++i) {
                const size_t colon = arg.find(':', pos);
                const auto n =
                    number(arg.substr(pos, colon == std::string::npos ? colon : colon - pos));
                if (!n || (i < 3 && colon == std::string::npos)) {
                    note("cut wants X:Y:W:H, not \"" + arg + "\"");
                    return false;
                }
                v[i] = *n;
                pos = colon + 1;
            }
            return cutrect(v[0], v[1], v[2], v[3]);
        }
        if (!h.anchor) {
            note("cut needs a corner first: ed:place with the select tool, or ed:cut:X:Y:W:H");
            return false;
        }
        const auto [ax, ay] = *h.anchor;
        h.anchor.reset();
        return cutrect(std::min(ax, h.cursorx), std::min(ay, h.cursory),
                       std::abs(h.cursorx - ax) + 1, std::abs(h.cursory - ay) + 1);
    }
    if (action == "stamp") {
        if (!haveselection()) {
            note("nothing to stamp: no selection is held");
            return false;
        }
        editor_selectionrect_place(h.cursorx, h.cursory, arg == "keep");
        changed();
        return true;
    }
    if (action == "rotate" || action == "flip" || action == "mirror")
        return turnorflip(action == "rotate" ? "rotate" : "flip", arg);
    if (action == "drag") return drag();
    if (action == "undo") {
        if (!undoavailable()) note("nothing to undo");
        doundo_editor();
        return true;
    }
    if (action == "moveall") {
        const auto d = facing(arg);
        if (!d) {
            note("moveall wants a direction: right, up, left or down");
            return false;
        }
        editor_moveall(*d);
        changed();
        return true;
    }
    if (action == "swap") {
        objectwordswap(selector()->fixed, arg == "-1" ? -1 : 1);
        return true;
    }
    if (action == "showdir") {
        h.showdir = !h.showdir;
        return true;
    }
    if (action == "save") {
        std::string error;
        if (editor_save(error)) {
            // A save the level maker can see, as a failed one is.
            timedmessage(langtext("editor_save_done"));
            return true;
        }
        note("the level was not saved: " + error);
        // The player sees it too, over the level.
        timedmessage(langtext("editor_save_failed"));
        return false;
    }
    if (action == "test") {
        editor_starttest();
        return true;
    }
    if (action == "quit") {
        // Unsaved work is not lost without a question.
        const bool unsaved = g_load.editor3 && g_load.editor3->values[UNSAVED] == 1;
        if (unsaved && menufuncs_find(UNSAVED_CONFIRMFULL))
            submenu(UNSAVED_CONFIRMFULL, MenuExtra("quit"));
        else
            h.quit = true;
        return true;
    }
    // An empty answer means that the action is not one of the object list's, and the tests go on
    // below. An answer of false is final: the list knew the action and refused it.
    if (const auto done = objectlist_action(action, arg)) return *done;
    if (action == "resize") return resize(arg);
    if (action == "pickis" || action == "pickand" || action == "picknot") {
        if (action == "pickis") editor_quickis(selector()->fixed);
        if (action == "pickand") editor_quickand(selector()->fixed);
        if (action == "picknot") editor_quicknot(selector()->fixed);
        updatecursorthumbnail(brushclass(), h.preview);
        return true;
    }
    if (action == "pickempty") {
        settool(TOOL_ERASE);
        return true;
    }
    if (action == "music" || action == "particles" || action == "palette") {
        // A picker's option: a music or palette file with its origin after a comma, or a
        // particle kind ("none" for none).
        const std::string choice = arg.substr(0, arg.find(','));
        const std::string bare = choice.substr(0, choice.rfind('.'));
        if (action == "music") g_load.editor2->strings[LEVELMUSIC] = bare;
        if (action == "particles")
            g_load.editor2->strings[LEVELPARTICLES] = bare == "none" ? "" : bare;
        // The palette has no row in SETTING_SLOTS, so it goes straight into the document instead
        // of waiting for writesettings.
        if (action == "palette") h.ld.set("general", "palette", choice);
        changed();
        return true;
    }
    if (action == "textentry") {
        // Typed text goes to the entry until it is confirmed.
        g_menuhost.textentry = [](const std::string& text) { editscreen_confirmtext(text); };
        return true;
    }
    if (action == "named") {
        // Takes the title just typed from the general record into the document, where the next
        // open or save finds it.
        if (arg == "2") h.ld.set("general", "name", g_load.generaldata->strings[LEVELNAME]);
        return true;
    }
    if (action == "open") {
        if (arg.empty()) {
            editor_open(nullptr);
            return true;
        }
        note("opening \"" + arg + "\" waits for the level list");
        return false;
    }
    if (action == "leave") {
        editor_close();
        return true;
    }
    note("\"" + action + "\" is not an editor action here");
    return false;
}

void editor_close() {
    auto& h = g_editorhost;
    // Test play is ended first, so the classes' overrides and the mode are put back before the
    // units are cleared for good. The document and hotbar stay in the state until the next
    // editor_open replaces them.
    if (h.testing) editor_endtest();
    clearunits();
    host_loop("clear", 1);
    h.open = false;
    h.anchor.reset();
    h.dragged = 0;
    g_load.editor->strings[E_WORLD] = "";
    setundo_editor();
}

void editorhost_install() {
    editormenus_register();
    editormenus_sethost([](const std::string& action, const std::string& arg) {
        // The tutorial is let through before the test for an open level, because it may start
        // without one.
        if (action == "tutorial") return tutorialhost_start(arg);
        // The menus' editor work outside a level being edited: a new level only.
        if (!g_editorhost.open && action != "open") return false;
        return editor_action(action, arg);
    });
}

// Walks the line in as many steps as its longer side has, sampling from cell centre to cell
// centre, and keeps the cells that editor_drawline reports as new. From 0,0 to 4,2 there are 4
// steps, with x + 0.5 running 0.5, 1.5 up to 4.5 and y + 0.5 running 0.5, 1 up to 2.5.
std::vector<std::pair<int, int>> editor_linecells(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    int oldx = x0 - 1, oldy = y0 - 1; // no cell yet
    for (int i = 0; i <= n; ++i) {
        // A line of a single cell has no steps, so the division is avoided and its one sample is
        // taken at the start.
        const double t = n == 0 ? 0 : static_cast<double>(i) / n;
        const LineStep s =
            editor_drawline(x0 + (x1 - x0) * t + 0.5, y0 + (y1 - y0) * t + 0.5, x1, y1, oldx, oldy);
        if (s.new_tile) out.push_back({s.cx, s.cy});
        oldx = s.cx;
        oldy = s.cy;
        if (s.at_end) break;
    }
    return out;
}

// The corners may come in any order. From 2,2 to 5,4 the filled form gives 12 cells, row by row,
// and the outline 10, without the two inside; a rectangle one or two cells thick is all outline.
std::vector<std::pair<int, int>> editor_rectcells(int x0, int y0, int x1, int y1, bool filled) {
    std::vector<std::pair<int, int>> out;
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            if (filled || x == x0 || x == x1 || y == y0 || y == y1) out.push_back({x, y});
    return out;
}

} // namespace rg
