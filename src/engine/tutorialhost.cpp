/*
 * Keeps the editor's state aside for a tutorial, lets the slides act on the live editor, and
 * afterwards puts back what was kept. host_tutorial_keep has to run before a slide opens its own
 * level, because it copies from the same globals that the slides then change;
 * host_tutorial_restore consumes that copy. In between, the host calls and the named steps write
 * to g_tutorialhost, g_editorhost and the objects held by g_load. Keys arrive by three entry
 * points, for the window, for play and for headless editing, and all of them end in tutorialkey,
 * which presses, moves or quits. The menu cursor itself lives in two values of the editor2 object,
 * so the key handling and the JSON state read the same position.
 */
#include "engine/tutorialhost.hpp"

#include "Editor/Tutorials/tutodata.hpp"
#include "Editor/editor.hpp"
#include "Editor/editor_brush.hpp"
#include "Editor/editor_tools.hpp"
#include "Editor/editor_tutorial.hpp"
#include "Editor/editor_undo.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "host/buttons.hpp"
#include "host/editor.hpp"
#include "host/letters.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "menus/menu.hpp"

#include <algorithm>
#include <deque>

namespace rg {

// Reset to its defaults both when a tutorial is kept and when it is restored, so nothing a slide
// sets here outlives its tutorial.
TutorialHostState g_tutorialhost;

namespace {

// Logs a host call with its arguments in order, and only when recording is switched on. The host
// calls below log before their own checks, so a call that is then refused still appears in the
// log.
template <typename... A> void record(const char* fn, const A&... a) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, {HostArg(a)...}});
}

// What the editor held when the tutorial started.
struct KeptEditor {
    LevelSource source;
    std::string level;
    std::vector<std::string> saved, savedall;
    std::vector<PaletteEntry> palette;
    std::array<std::string, HOTBAR_SLOTS> hotbar{};
    std::array<bool, HOTBAR_SLOTS> hotbarlocked{};
    int hotbarslot = 0;
    std::string brush;
    // These come from the values of the editor objects and go back there unconverted, whereas
    // showdir and the cursor cell belong to g_editorhost.
    double brushdir = 3, layer = 0, tool = 0, dopairs = 0, unsaved = 0;
    bool showdir = false;
    int cursorx = 1, cursory = 1;
    std::deque<EditorUndoGroup> undo;
    bool undodisabled = true;
    SelectionRect selection; // its pieces' objects are made again
    std::string world;
};
// Empty means there is nothing to put back, either because no editor was open when the tutorial
// began or because the copy has been used. host_tutorial_restore chooses between rebuilding and
// closing the editor by this.
std::optional<KeptEditor> g_kept;

// Counts slots from 0, unlike the slides' host calls, which count from 1. A slot out of range is
// dropped before it can index the arrays.
void showhotbarslot(int slot) {
    auto& h = g_editorhost;
    if (slot < 0 || slot >= HOTBAR_SLOTS) return;
    hotbar_updatethumbnail(h.hotbar[static_cast<size_t>(slot)],
                           h.thumbnails[static_cast<size_t>(slot)], slot);
}

// The selection buffer kept over the tutorial gets objects of its own again: the level the
// tutorial opened took the old ones with it.
void remakeselectionpieces() {
    // A cell's key is y * stride + x. With the fallback stride of 50, key 103 is column 3 (103 %
    // 50) of row 2 (103 / 50).
    const int stride = g_load.selection_vwidth > 0 ? g_load.selection_vwidth : 50;
    for (auto& [key, pieces] : g_editor.selectionrect.cells)
        for (SelectionPiece& p : pieces) {
            // The new id replaces the kept one inside the piece itself, so the kept selection must
            // already be back in g_editor when this runs.
            p.id = host_create(p.cls);
            ObjectRecord* r = getobject(p.id);
            if (!r) continue;
            // The metadata is read first, so the position and direction written below stand
            // whatever it fills in.
            getmetadata(*r);
            r->values[ONLINE] = 2;
            r->values[XPOS] = key % stride;
            r->values[YPOS] = key / stride;
            r->values[DIR] = p.dir;
            r->visible = false;
        }
}

// The tile name held by the selector object, or an empty name while there is no selector.
std::string brushclass() {
    return g_load.editor_selector ? g_load.editor_selector->strings[NAME] : "";
}

// The first function registered under a name stays. Installing the steps again for every tutorial
// therefore changes nothing, and a step the engine already has is not replaced.
void addstep(const std::string& name, StepFn fn) {
    Engine& e = engine();
    if (!e.steps.count(name)) e.steps[name] = std::move(fn);
}

// A new empty level under the name the naming step gave, in a room as large as the one the
// tutorials end on, so every cell the slides use lies in its playfield.
void newlevelstep() {
    LevelSource L;
    L.file = "tutorial";
    L.pack = EDITOR_PACK;
    L.map.width = 35;
    L.map.height = 20;
    L.ld.set("general", "name",
             g_tutorialhost.newlevelname.empty() ? "Tutorial" : g_tutorialhost.newlevelname);
    // Read before the level opens and written back at the end, so the world name survives whatever
    // opening a level does to it. An empty name is not written back.
    const std::string world = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
    // The editing screen comes with it.
    editor_open(&L);
    // Never a file of its own: the tutorial level is not saved.
    g_editorhost.level.clear();
    g_load.editor->strings[LEVELFILE] = "";
    if (!world.empty()) g_load.generaldata->strings[WORLD] = world;
}

// Places an empty tile name on the one cell under the tile cursor, using the editor's current
// layer and direction. The undo update comes after the placement, so that it sees the changed
// cell.
void emptytilestep() {
    const auto& h = g_editorhost;
    if (!g_load.editor) return;
    placetile_table("", {{h.cursorx, h.cursory}}, editor_layer(),
                    static_cast<int>(g_load.editor->values[EDITORDIR]));
    updateundo_editor();
}

} // namespace

// The steps capture nothing and look up g_load each time they run, so they keep working after a
// level is opened and the editor's objects are replaced.
void tutorialhost_installsteps() {
    // The typed name is taken only when the naming screen's target is 3. It waits in
    // g_tutorialhost until newlevel_init uses it.
    addstep("name2", [] {
        if (g_load.editor && g_load.editor->values[NAMETARGET] == 3)
            g_tutorialhost.newlevelname = g_load.editor->strings[NAMETOGIVE];
    });
    addstep("newlevel_init", newlevelstep);
    addstep("emptytile", emptytilestep);
    addstep("updatecursor", [] { updatecursorthumbnail(brushclass(), g_editorhost.preview); });
    addstep("hotbar_updatetile", [] {
        if (!g_load.editor4) return;
        const int slot = static_cast<int>(g_load.editor4->values[QUICKBAR_ID]);
        // Wraps in both directions. C++ keeps the sign of a remainder, so a slot of -1 gives -1,
        // then HOTBAR_SLOTS - 1 after the addition, which is the last slot.
        g_editorhost.hotbarslot = (slot % HOTBAR_SLOTS + HOTBAR_SLOTS) % HOTBAR_SLOTS;
        showhotbarslot(g_editorhost.hotbarslot);
    });
    // The selection's frame is drawn from the selection itself.
    addstep("createselectionrect_x", [] {});
    addstep("changelevelsize", [] {
        ObjectRecord* gd = g_load.generaldata;
        if (!gd) return;
        updateroomsize(g_load.tilesize, static_cast<int>(gd->values[ROOMSIZEX]),
                       static_cast<int>(gd->values[ROOMSIZEY]));
    });
    addstep("changedopairs", [] {
        // A toggle: 0 becomes 1, and any other value becomes 0.
        if (g_load.editor2) g_load.editor2->values[DOPAIRS] = g_load.editor2->values[DOPAIRS] == 0;
    });
    // The object editor reads its object from unitreference and the palette.
    addstep("enter_objectedit", [] {});
    addstep("closeobjectsettings", [] {});
}

// ---- Host calls --------------------------------------------------------------------------------

void host_tutorialbackground(bool on, int mode) {
    record("host_tutorialbackground", on, static_cast<double>(mode));
    g_tutorialhost.backdrop = on;
    g_tutorialhost.backdropmode = mode;
    // Clears the fade with the backdrop, so the next one does not start partly faded.
    if (!on) g_tutorialhost.fade = 0;
}

void host_tutorialbackgroundfade(int amount) {
    record("host_tutorialbackgroundfade", static_cast<double>(amount));
    g_tutorialhost.fade = amount;
}

void host_disablebuttons(int disable) {
    record("host_disablebuttons", static_cast<double>(disable));
    g_tutorialhost.buttonsdisabled = disable != 0;
}

void host_removebutton(const std::string& func) {
    record("host_removebutton", func);
    Engine& e = engine();
    // Works on the menus' buttons only: hidden ones and the slides' own, whose group is
    // "tutorial", are passed over. The null check also skips an id whose object was removed
    // together with an earlier button of the same group.
    for (ObjectId body : host_getbutton(func)) {
        const ObjectRecord* b = getobject(body);
        if (!b || !b->visible || b->strings[BUTTONID] == "tutorial") continue;
        // A copy, because the button it is read from can be among the objects removed below.
        const std::string group = b->strings[BUTTONID];
        // The letters are cleared while the button still exists, since they are found through its
        // id.
        host_buttonletterclear(body);
        for (ObjectId id : e.objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = e.objects.get(id);
                r && r->strings[BUTTONFUNC] == func && r->strings[BUTTONID] == group)
                e.objects.remove(id);
        // Added once for each button removed, so a function whose buttons stand in different
        // groups is listed more than once.
        g_tutorialhost.removed.push_back(func);
    }
}

void host_showtileplacer(int show) {
    record("host_showtileplacer", static_cast<double>(show));
    g_tutorialhost.tileplacer = show != 0;
    // The flag is stored even when there is no preview object to show or hide.
    if (ObjectRecord* p = getobject(g_editorhost.preview)) p->visible = show != 0;
}

void host_movetileplacer(int x, int y) {
    record("host_movetileplacer", static_cast<double>(x), static_cast<double>(y));
    // A cell outside the room leaves the cursor where it was, so later steps such as emptytile act
    // on the old cell.
    if (!inbounds(x, y, 0)) {
        host_alert("tutorial: the tile cursor cannot stand on " + std::to_string(x) + "," +
                   std::to_string(y) + ", outside the room");
        return;
    }
    g_editorhost.cursorx = x;
    g_editorhost.cursory = y;
}

void host_hotbar_lock(int slot, int lock) {
    record("host_hotbar_lock", static_cast<double>(slot), static_cast<double>(lock));
    // The lock is the editor's own, kept with its hotbar.
    if (slot >= 1 && slot <= HOTBAR_SLOTS)
        g_editorhost.hotbarlocked[static_cast<size_t>(slot - 1)] = lock != 0;
}

void host_hotbar_empty(int slot) {
    record("host_hotbar_empty", static_cast<double>(slot));
    // Slots count from 1 here: slot 1 is index 0, and any slot outside 1..HOTBAR_SLOTS is ignored.
    if (slot < 1 || slot > HOTBAR_SLOTS) return;
    g_editorhost.hotbar[static_cast<size_t>(slot - 1)].clear();
    // An emptied slot is unlocked too, so a lock cannot outlast the tile it held.
    g_editorhost.hotbarlocked[static_cast<size_t>(slot - 1)] = false;
    showhotbarslot(slot - 1);
}

void host_clearborders() {
    record("host_clearborders");
    g_tutorialhost.borders = false;
}

void host_specialvisible_string(const std::string& name, int visible) {
    record("host_specialvisible_string", name, static_cast<double>(visible));
    Engine& e = engine();
    // An object matches by its class name or by its string at index 2, and every match is changed.
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* r = e.objects.get(id);
            r && (r->className == name || r->strings[2] == name))
            r->visible = visible != 0;
}

void host_tutorial_keep() {
    record("host_tutorial_keep");
    tutorialhost_installsteps();
    g_tutorialhost = {};
    // The old copy is dropped before the checks below. If no editor is open or a test play is on,
    // nothing is kept and a later restore has nothing to rebuild.
    g_kept.reset();
    const auto& h = g_editorhost;
    if (!h.open || h.testing || !g_load.editor) return;
    KeptEditor k;
    k.source = editor_levelsource();
    k.level = h.level;
    k.saved = h.saved;
    k.savedall = h.savedall;
    k.palette = g_editor.editor_currobjlist;
    k.hotbar = h.hotbar;
    k.hotbarlocked = h.hotbarlocked;
    k.hotbarslot = h.hotbarslot;
    k.brush = brushclass();
    k.brushdir = g_load.editor->values[EDITORDIR];
    k.layer = g_load.editor->values[LAYER];
    k.tool = g_load.editor2->values[EDITORTOOL];
    k.dopairs = g_load.editor2->values[DOPAIRS];
    k.unsaved = g_load.editor3->values[UNSAVED];
    k.showdir = h.showdir;
    k.cursorx = h.cursorx;
    k.cursory = h.cursory;
    k.undo = g_editorundo.undobuffer_editor;
    k.undodisabled = h.undodisabled;
    k.selection = g_editor.selectionrect;
    k.world = g_load.generaldata->strings[WORLD];
    g_kept = std::move(k);
}

// Returns true when a kept editor was rebuilt, and false when there was none, in which case an
// editor still open is closed.
bool host_tutorial_restore() {
    record("host_tutorial_restore");
    const bool restored = g_kept.has_value();
    if (g_kept) {
        KeptEditor k = std::move(*g_kept);
        // Emptied before the level opens, so the copy is used once and a second restore cannot
        // rebuild from it.
        g_kept.reset();
        // The level comes back on the editing screen.
        editor_open(&k.source);
        // Everything from here on is written after editor_open, because opening a level sets up
        // the editor afresh and would overwrite values put back earlier.
        auto& h = g_editorhost;
        h.level = k.level;
        g_load.editor->strings[LEVELFILE] = k.level;
        h.saved = k.saved;
        h.savedall = k.savedall;
        g_editor.editor_currobjlist = k.palette;
        h.hotbar = k.hotbar;
        h.hotbarlocked = k.hotbarlocked;
        h.hotbarslot = k.hotbarslot;
        // The chosen slot is held both in g_editorhost and in this object, and the
        // hotbar_updatetile step copies it from the object. Both are set so that they agree.
        g_load.editor4->values[QUICKBAR_ID] = k.hotbarslot;
        g_load.editor_selector->strings[NAME] = k.brush;
        g_load.editor->values[EDITORDIR] = k.brushdir;
        g_load.editor->values[LAYER] = k.layer;
        g_load.editor2->values[EDITORTOOL] = k.tool;
        g_load.editor2->values[DOPAIRS] = k.dopairs;
        g_load.editor3->values[UNSAVED] = k.unsaved;
        h.showdir = k.showdir;
        h.cursorx = k.cursorx;
        h.cursory = k.cursory;
        g_editorundo.undobuffer_editor = k.undo;
        host_disablebutton("undo", k.undodisabled ? 1 : 0);
        g_editor.selectionrect = k.selection;
        // Has to follow the assignment above: it walks the selection now in g_editor and gives
        // each piece a new object id.
        remakeselectionpieces();
        // A selection without width or height is not switched on.
        if (g_editor.selectionrect.w > 0 && g_editor.selectionrect.h > 0) {
            g_load.editor4->values[SELECTIONWIDTH] = g_editor.selectionrect.w;
            g_load.editor4->values[SELECTIONHEIGHT] = g_editor.selectionrect.h;
            g_load.editor4->values[SELECTION_ON] = 1;
        }
        g_load.generaldata->strings[WORLD] = k.world;
        // Thumbnails are redrawn once the hotbar's names are back, since each is made from the
        // name in its slot.
        for (int slot = 0; slot < HOTBAR_SLOTS; ++slot)
            showhotbarslot(slot);
        updatecursorthumbnail(k.brush, h.preview);
    } else if (g_editorhost.open) {
        // The tutorial's own level goes with it.
        editor_close();
    }
    // From here on both outcomes share the clean-up. The objects are checked because the editor
    // may just have been closed.
    if (g_load.generaldata5) g_load.generaldata5->values[TUTORIAL_SHOWTEXT] = 0;
    if (g_load.editor4) g_load.editor4->strings[TUTORIAL_EXTRA] = "";
    // The defaults have the tile placer showing, so the preview is made visible again below to
    // match.
    g_tutorialhost = {};
    if (ObjectRecord* p = getobject(g_editorhost.preview)) p->visible = true;
    return restored;
}

// ---- Cursor, headless keys and JSON ------------------------------------------------------------

namespace {

// Finds what lies under the menu cursor on the current slide for the current edition. Without the
// editor2 object, the position counts as 0,0.
TutoPosition cursorcell() {
    const int x = g_load.editor2 ? static_cast<int>(g_load.editor2->values[MENU_XPOS]) : 0;
    const int y = g_load.editor2 ? static_cast<int>(g_load.editor2->values[MENU_YPOS]) : 0;
    return tutomenu_position(tutorial_current(), tutorial_currentslide(), x, y, currentedition());
}

// A menu beneath the slide can have a button with the same function, so only one whose group is
// "tutorial" counts. Returns 0 when there is none.
ObjectId slidebutton(const std::string& func) {
    for (ObjectId id : host_getbutton(func))
        if (const ObjectRecord* r = getobject(id); r && r->strings[BUTTONID] == "tutorial")
            return id;
    return 0;
}

} // namespace

bool tutorialhost_presscursor() {
    if (!tutorial_running()) return false;
    const TutoPosition at = cursorcell();
    const ObjectId button = at.func.empty() ? 0 : slidebutton(at.func);
    // An id of 0 stops here, so false covers an empty cell, a missing button and a press the
    // engine did not accept.
    return button && engine_pressbutton(button);
}

void tutorialhost_movecursor(int dx, int dy) {
    ObjectRecord* e2 = g_load.editor2;
    const CursorGrid* grid = tutorial_currentgrid();
    if (!e2 || !grid || grid->empty()) return;
    const int rows = static_cast<int>(grid->size());
    // The stored row is clamped first, since the cursor may have been left on a larger slide. The
    // move then wraps: with 3 rows, going up from row 0 gives (-1 % 3 + 3) % 3 = 2.
    int y = std::clamp(static_cast<int>(e2->values[MENU_YPOS]), 0, rows - 1);
    y = ((y + dy) % rows + rows) % rows;
    e2->values[MENU_YPOS] = y;
    const int cells = static_cast<int>((*grid)[static_cast<size_t>(y)].cells.size());
    if (cells == 0) return;
    // Rows can differ in length, so the column is fitted to the row just reached. Moving down from
    // column 3 into a row of 2 cells lands on column 1. A row without cells keeps the new row and
    // leaves the column alone.
    const int x = std::clamp(static_cast<int>(e2->values[MENU_XPOS]), 0, cells - 1);
    e2->values[MENU_XPOS] = ((x + dx) % cells + cells) % cells;
}

bool tutorialhost_start(const std::string& id) {
    if (g_editorhost.testing) {
        host_alert("editor: a tutorial waits until test play ends (ed:return)");
        return false;
    }
    if (tutorial_running()) {
        host_alert("editor: the tutorial " + tutorial_current() + " is running already");
        return false;
    }
    // Comes before the lookup, because the id is checked against g_tutorial.tutodata.
    tutorial_registry();
    if (!g_tutorial.tutodata.count(id)) {
        host_alert("editor: there is no tutorial called \"" + id + "\"");
        return false;
    }
    tutorial_load("slide1", id);
    return true;
}

namespace {

// The keys a running tutorial answers, by their run names: select presses the slide's button
// under the cursor, escape skips the rest of the tutorial, the directions move the cursor.
// False for any other key.
bool tutorialkey(const std::string& key) {
    if (key == "select") {
        // The key counts as taken even when there was nothing to press; the log line is the only
        // sign of it.
        if (!tutorialhost_presscursor()) host_alert("editor: no slide button under the cursor");
        return true;
    }
    // "pause" ends the tutorial just as "escape" does.
    if (key == "escape" || key == "pause") {
        tutorial_end();
        return true;
    }
    static const std::pair<const char*, std::array<int, 2>> moves[] = {
        {"right", {1, 0}}, {"left", {-1, 0}}, {"up", {0, -1}}, {"down", {0, 1}}};
    for (const auto& [name, d] : moves)
        if (key == name) {
            tutorialhost_movecursor(d[0], d[1]);
            return true;
        }
    return false;
}

} // namespace

bool tutorialhost_windowkey(const std::string& key) {
    if (!tutorial_running()) return false;
    // Translates the window's key names into the run names that tutorialkey knows, so Return and
    // Space both become "select".
    static const std::pair<const char*, const char*> names[] = {
        {"Return", "select"}, {"Space", "select"}, {"Escape", "escape"}, {"Right", "right"},
        {"Left", "left"},     {"Up", "up"},        {"Down", "down"}};
    for (const auto& [window, run] : names)
        if (key == window) tutorialkey(run);
    return true;
}

bool tutorialhost_takeskey(const std::string& key) {
    if (!tutorial_running()) return false;
    // A click reaches the slide's buttons as the menus' clicks do.
    if (key.rfind("click:", 0) == 0) return false;
    // The result is ignored: a key the tutorial does not know is still taken, and so never reaches
    // the menu beneath.
    tutorialkey(key);
    return true;
}

bool tutorialhost_editkey(const std::string& key) {
    // Tested before the check for a running tutorial, so a start request is always answered by
    // tutorialhost_start. "ed:tutorial:abc" passes on "abc", and the key counts as taken even if
    // the start is refused.
    const std::string start = "ed:tutorial:";
    if (key.rfind(start, 0) == 0) {
        tutorialhost_start(key.substr(start.size()));
        return true;
    }
    if (!tutorial_running()) return false;
    if (tutorialkey(key)) return true;
    host_alert("editor: \"" + key + "\" does nothing while the tutorial " + tutorial_current() +
               " runs; select presses the slide's button, escape skips the tutorial");
    return true;
}

namespace {

// Whether the slide is its tutorial's last: every button on it ends the tutorial.
bool lastslide(const std::string& tutorial, const std::string& slide) {
    // A slide without buttons is not a last slide, and neither is one where a single button leads
    // elsewhere. An unknown tutorial or slide gives false.
    for (const tuto::Tutorial& t : tuto::alltutorials()) {
        if (t.id != tutorial) continue;
        for (const tuto::Slide& s : t.slides)
            if (s.name == slide)
                return !s.buttons.empty() &&
                       std::all_of(s.buttons.begin(), s.buttons.end(), [](const tuto::Button& b) {
                           return b.next.kind == tuto::Next::End;
                       });
    }
    return false;
}

} // namespace

std::optional<nlohmann::json> tutorialjson() {
    if (!tutorial_running()) return std::nullopt;
    nlohmann::json buttons = nlohmann::json::array();
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        // Class and group are both checked, which leaves out the buttons of the menus beneath the
        // slide.
        if (!r || r->className != "Editor_editorbutton" || r->strings[BUTTONID] != "tutorial")
            continue;
        buttons.push_back({{"func", r->strings[BUTTONFUNC]}, {"label", r->strings[BUTTONTEXT]}});
    }
    const TutoPosition at = cursorcell();
    // Three entries of g_tutorial.arrows make up one arrow, so 6 entries are reported as 2. The
    // cursor is given as the function of the cell under it, the same one that "select" looks up.
    return nlohmann::json{{"name", tutorial_current()},
                          {"slide", tutorial_currentslide()},
                          {"last", lastslide(tutorial_current(), tutorial_currentslide())},
                          {"buttons", buttons},
                          {"texts", g_tutorial.texts},
                          {"cursor", at.func},
                          {"pointers", g_tutorial.pointedfuncs},
                          {"arrows", g_tutorial.arrows.size() / 3},
                          {"backdrop", g_tutorialhost.backdrop}};
}

} // namespace rg
