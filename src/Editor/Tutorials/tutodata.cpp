/*
 * Turns the tutorial tables into records the runtime can call, and carries out their steps. The
 * registry builds each record once and stores it by tutorial id; a record's init runs the opening
 * steps, a slide's init runs that slide's steps and then draws its texts, pointers and buttons,
 * and the handlers lead on to another slide or to the end. Steps hold no state of their own: they
 * act on the editor through g_load, g_editor and host calls, and most of those writing to a g_load
 * record skip the write when it is null. Menu steps also share g_pushed, so they depend on the
 * order in which they run.
 */
#include "Editor/Tutorials/tutodata.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_objectlist_func.hpp"
#include "Editor/editor_selection.hpp"
#include "Editor/editor_tools.hpp"
#include "Editor/editor_undo.hpp"
#include "host/host.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <sstream>

namespace rg {

namespace tuto {

namespace {

// Whether each menu the running tutorial pushed was there to be opened: a close pops only a
// menu that was really pushed, so a menu still missing from the game costs nothing.
std::vector<bool> g_pushed;

// Looked up afresh for each step, so a step writes to whichever record g_load holds at that
// moment. A null result makes SetValue, AddValue and SetString do nothing.
ObjectRecord* record(Rec r) {
    switch (r) {
    case Rec::General:
        return g_load.generaldata;
    case Rec::General2:
        return g_load.generaldata2;
    case Rec::General5:
        return g_load.generaldata5;
    case Rec::Editor:
        return g_load.editor;
    case Rec::Editor2:
        return g_load.editor2;
    case Rec::Editor3:
        return g_load.editor3;
    case Rec::Editor4:
        return g_load.editor4;
    }
    return nullptr;
}

// g_pushed is a stack beside the real menus: Sub adds one entry whether or not the menu opened,
// Close takes one off, and Change keeps the depth. For example, Sub of a menu that is not there
// pushes false; the matching Close pops that false and leaves the menu beneath open.
void menumove(const Menu& given) {
    Menu m = given;
    // The texts are fetched when the step runs, not when the table is built, because the tables
    // are built only once. They replace any extra the step carries.
    if (m.samplelevel)
        m.extra = std::vector<std::string>{langtext("tutorial_7_levelname"),
                                           langtext("tutorial_7_author"),
                                           langtext("tutorial_7_subtitle")};
    // "tutorial_intro" has no entry on purpose: the screen beneath is left empty.
    const bool there = m.name == "tutorial_intro" || menufuncs_find(m.name);
    switch (m.move) {
    case Move::Sub:
        if (there)
            submenu(m.name, m.extra);
        else
            host_alert("tutorial: the menu " + m.name + " is not in the game; the slide goes on");
        // Recorded even when false; otherwise the later Close would take the entry of an outer
        // menu and close that one too early.
        g_pushed.push_back(there);
        return;
    case Move::Close: {
        // An empty stack counts as real, so a Close with no Sub before it still closes the current
        // menu.
        const bool real = g_pushed.empty() || g_pushed.back();
        if (!g_pushed.empty()) g_pushed.pop_back();
        if (real) closemenu();
        return;
    }
    case Move::Change:
        if (!there) {
            host_alert("tutorial: the menu " + m.name + " is not in the game; the slide goes on");
            return;
        }
        // Over a push that was passed over, the menu is pushed in its place.
        if (!g_pushed.empty() && !g_pushed.back()) {
            submenu(m.name, m.extra);
            // A menu now stands at this depth, so the entry turns true and the later Close really
            // closes it.
            g_pushed.back() = true;
        } else {
            changemenu(m.name, m.extra);
        }
        return;
    }
}

// The first palette entry of that name leaves through the palette's own removal; its partner
// stays. The palette view is built whole for it, so its view indices are palette indices.
void paletteremove(const std::string& name) {
    const auto& palette = g_editor.editor_currobjlist;
    const auto it = std::find_if(palette.begin(), palette.end(),
                                 [&](const PaletteEntry& p) { return p.name == name; });
    if (it == palette.end()) return;
    // Counted from one: the entry at offset 0 gives 1. It is worked out before the removal, which
    // alters the list the iterator points into.
    const int index = static_cast<int>(it - palette.begin()) + 1;
    ObjListData& o = g_editor.objlistdata;
    const double mode = g_load.editor2 ? g_load.editor2->values[OBJLISTTYPE] : 0;
    // Search and tags are copied, not referenced, so the last build can restore the filtered view
    // even if the unfiltered build overwrites these fields.
    const std::string search = o.search_currobjlist;
    const std::vector<std::string> tags = o.tags_currobjlist;
    if (g_load.editor2) g_load.editor2->values[OBJLISTTYPE] = 1;
    editor_objects_build("", std::vector<std::string>{});
    editor_currobjlist_remove(index, false);
    editor_objects_build(search, tags);
    if (g_load.editor2) g_load.editor2->values[OBJLISTTYPE] = mode;
}

// A catalogue object joins the palette as any addition does: a noun brings its word.
void paletteadd(const std::string& name) {
    addobjtolist(name);
}

// The palette view's cursor goes to the full-grid cell of the entry of that name. The grid
// itself lists catalogue keys per cell, so the cell is the entry's own.
void palettecursor(const std::string& name) {
    if (!g_load.editor3) return;
    // The first entry that has both the name and a full-grid cell wins; one without a cell is
    // passed over. With no match the cursor stays where it was.
    for (const PaletteEntry& p : g_editor.editor_currobjlist)
        if (p.name == name && p.grid_full) {
            g_load.editor3->values[CURROBJX] = p.grid_full->x;
            g_load.editor3->values[CURROBJY] = p.grid_full->y;
            return;
        }
}

// The order is the tool numbering. SelectTool passes the tool plus one, so tool 4 is sent as 5,
// the place of tool_select counted from one; moving a name would mark the wrong button.
const char* const TOOL_BUTTONS[] = {"tool_normal",        "tool_line",   "tool_rectangle",
                                    "tool_fillrectangle", "tool_select", "tool_fill",
                                    "tool_erase"};

// std::visit needs an overload for each alternative of Step, so a step type added to the variant
// does not compile until it is handled here.
struct Runner {
    void operator()(const Menu& m) const { menumove(m); }
    void operator()(const Backdrop& b) const { host_tutorialbackground(true, b.mode); }
    void operator()(const Fade& f) const { host_tutorialbackgroundfade(f.amount); }
    void operator()(const DisableButtons&) const { host_disablebuttons(1); }
    void operator()(const RemoveButtons& r) const {
        for (const std::string& f : r.funcs)
            host_removebutton(f);
    }
    void operator()(const SetValue& s) const {
        if (ObjectRecord* r = record(s.rec)) r->values[s.slot] = s.value;
    }
    // Relative to what the slot already holds: running the same slide twice applies the delta
    // twice, while SetValue gives the same result each time.
    void operator()(const AddValue& s) const {
        if (ObjectRecord* r = record(s.rec)) r->values[s.slot] += s.delta;
    }
    void operator()(const SetString& s) const {
        if (ObjectRecord* r = record(s.rec)) r->setstring(s.slot, s.value);
    }
    // Both records are tested because editor_layer falls back to 0 without the editor record, and
    // that 0 would overwrite the kept layer.
    void operator()(const KeepLayer&) const {
        if (g_load.editor3 && g_load.editor) g_load.editor3->values[PREVLAYER] = editor_layer();
    }
    void operator()(const HostStep& s) const { host_loop(s.name, s.count); }
    void operator()(const ShowCursor& s) const { host_showtileplacer(s.on ? 1 : 0); }
    void operator()(const MoveCursor& m) const { host_movetileplacer(m.x, m.y); }
    void operator()(const Place& p) const {
        for (const auto& [x, y] : p.cells)
            tutorial_placetile(p.name, x, y, p.dir);
    }
    void operator()(const PlaceTurned& p) const {
        for (const auto& c : p.cells)
            tutorial_placetile(p.name, c[0], c[1], c[2]);
    }
    void operator()(const Empty& e) const {
        for (const auto& [x, y] : e.cells)
            tutorial_emptytile(x, y);
    }
    void operator()(const CopyTile& c) const { tutorial_copytile(c.x, c.y, c.z); }
    void operator()(const UpdateDir& u) const { tutorial_updatedir(u.x, u.y, u.dir); }
    // The brush holds a class, not a name, so the palette name is translated first.
    void operator()(const BrushTo& b) const {
        if (g_load.editor_selector)
            g_load.editor_selector->strings[NAME] = tutorial_paletteclass(b.name);
    }
    void operator()(const SelectTool& t) const {
        if (g_load.editor2) g_load.editor2->values[EDITORTOOL] = t.tool;
        makeselection(std::vector<std::string>(std::begin(TOOL_BUTTONS), std::end(TOOL_BUTTONS)),
                      t.tool + 1);
    }
    void operator()(const SelectLayer& l) const {
        if (g_load.editor) g_load.editor->values[LAYER] = l.layer;
        // Layers count from zero and the button list from one: layer 0 is sent as 1 and marks
        // "layer1".
        makeselection({"layer1", "layer2", "layer3"}, l.layer + 1);
    }
    void operator()(const PaletteRemove& p) const { paletteremove(p.name); }
    void operator()(const PaletteAdd& p) const { paletteadd(p.name); }
    void operator()(const FreeGridCells& f) const {
        // Keyed by x, then by y. Freeing a cell erases its y key and leaves the column in place,
        // even if empty; cells whose column does not exist are passed over.
        auto& grid = g_editor.objlistdata.gridreference_full;
        auto column = grid.find(3);
        if (column == grid.end()) return;
        for (const auto& [x, y] : f.cells)
            if (auto c = grid.find(x); c != grid.end()) c->second.erase(y);
    }
    void operator()(const PaletteCursor& p) const { palettecursor(p.name); }
    void operator()(const StoreSetting& s) const {
        host_store("settings", s.section, s.key, s.value);
    }
    void operator()(const CutSelection& c) const { editor_setselectionrect(c.x, c.y, c.w, c.h); }
    void operator()(const PlaceSelection& p) const { editor_selectionrect_place(p.x, p.y); }
    void operator()(const FlipSelection& f) const { editor_flipselection(f.dir); }
    void operator()(const SelectionValues& s) const {
        ObjectRecord* e4 = g_load.editor4;
        if (!e4) return;
        e4->values[SELECTIONX] = s.x;
        e4->values[SELECTIONY] = s.y;
        e4->values[SELECTIONWIDTH] = s.w;
        e4->values[SELECTIONHEIGHT] = s.h;
        e4->values[SELECTION_ON] = s.on;
    }
    void operator()(const HotbarLock& h) const { host_hotbar_lock(h.slot, h.lock); }
    void operator()(const HotbarEmpty& h) const { host_hotbar_empty(h.slot); }
    void operator()(const ClearUnitReference&) const { g_load.unitreference.clear(); }
    // classof looks in this map before it searches the catalogue by name, so the entry decides
    // which class is meant when several share the name.
    void operator()(const MapUnitReference& m) const {
        g_load.unitreference[m.name] = tutorial_paletteclass(m.name);
    }
    void operator()(const SpecialVisible& s) const {
        host_specialvisible_string(s.name, s.visible);
    }
    void operator()(const MoveAll& m) const { editor_moveall(m.dir); }
    void operator()(const AutoPick& a) const { editor_autopick(a.text); }
    void operator()(const FreshLevel& f) const {
        // The editing screen replaces every menu the tutorial had opened.
        g_pushed.clear();
        if (f.setworld && g_load.generaldata) g_load.generaldata->strings[WORLD] = "levels";
        // World, name target and name are written before the host loops below, which would
        // otherwise run with the old values.
        if (g_load.editor) {
            g_load.editor->values[NAMETARGET] = 3;
            g_load.editor->strings[NAMETOGIVE] = "Tutorial";
        }
        host_loop("name2", 1);
        host_loop("newlevel_init", 1);
        // Written after the loops, so nothing they do to this slot outlasts the step.
        if (g_load.editor2) g_load.editor2->values[DOPAIRS] = 0;
        host_tutorialbackground(true, 0);
        host_tutorialbackgroundfade(200);
    }
    void operator()(const ClearLevel& c) const {
        clearunits();
        clearobjlist();
        setundo_editor();
        if (g_load.generaldata) {
            // The size must be in the slots before the host loop "changelevelsize" runs, or that
            // loop would find the previous size.
            g_load.generaldata->values[ROOMSIZEX] = 35;
            g_load.generaldata->values[ROOMSIZEY] = 20;
        }
        host_loop("clear", 1);
        host_loop("changelevelsize", 1);
        // Goes through menumove rather than changemenu, so that g_pushed stays right: over a push
        // that was passed over, this opens the menu instead of replacing the one beneath.
        menumove({Move::Change, c.menu});
        host_clearborders();
        if (c.hidecursor) host_showtileplacer(0);
    }
    void operator()(const Load& l) const { tutorial_load(l.slide); }
};

// The fallback also keeps the division in showslide away from zero when no tile size is set.
double tilepx() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

// The steps come first, so texts, pointers and buttons are laid over the screen that the steps
// leave behind.
void showslide(const Slide& s, const std::string& build) {
    for (const Step& step : s.steps)
        runstep(step);
    const bool vi = currentlanguage() == "vi";
    double y = -4;
    for (const Text& t : s.texts) {
        if (t.y) y = *t.y;
        // The next text is placed from this shifted position, so the Vietnamese shift carries down
        // the slide until a text sets its own y.
        const double at = y + (vi ? t.vi_dy : 0);
        const PaletteColour colour = t.title ? PaletteColour{1, 3} : PaletteColour{0, 3};
        const int lines = text_tuto(t.id, 0, at, true, true, colour, t.wrap);
        // Lines are 24 pixels high, converted to tiles, plus one tile of gap. Two lines at -4 with
        // 24-pixel tiles put the next text at -4 + 2 + 1 = -1; with 48-pixel tiles at -4 + 1 + 1 =
        // -2.
        y = at + lines * 24.0 / tilepx() + 1;
    }
    for (const Pointer& p : s.pointers) {
        if (p.keyboardonly && build != "keyboard") continue;
        if (p.at)
            tuto_pointer(p.at->first, p.at->second);
        else
            tuto_pointer_button(p.button);
        // A pointer aimed at coordinates is listed too if it names a button. Pointers skipped for
        // the build never get here.
        if (!p.button.empty()) g_tutorial.pointedfuncs.push_back(p.button);
    }
    // makerecord uses the same fallback; the two must agree, or a drawn button would have no
    // handler under its func.
    for (const Button& b : s.buttons.empty() ? std::vector<Button>{Button{}} : s.buttons)
        button_tuto(b.func, b.text, b.x, b.y + (vi ? b.vi_dy : 0), b.w, b.h, b.dwmin, b.dwmax);
}

} // namespace

void runstep(const Step& step) {
    std::visit(Runner{}, step);
}

Button endbutton() {
    Button b;
    b.func = "end";
    b.text = "tutorial_end";
    b.next = {Next::End, ""};
    return b;
}

// The closures hold copies of the steps, slides and targets, because the tables are temporaries
// that tutorial_registry drops after its loop; references into them would dangle.
TutorialRecord makerecord(const Tutorial& t) {
    TutorialRecord rec;
    const std::vector<Step> init = t.init;
    rec.init = [init] {
        // Drops entries left by a tutorial that stopped midway, which would otherwise be paired
        // with this one's Close steps.
        g_pushed.clear();
        for (const Step& s : init)
            runstep(s);
    };
    for (const Slide& s : t.slides) {
        TutorialSlide slide;
        slide.init = [s](const std::string& build) { showslide(s, build); };
        CursorRow row;
        for (const Button& b : s.buttons.empty() ? std::vector<Button>{Button{}} : s.buttons) {
            row.cells.push_back(CursorCell(b.func));
            const Next next = b.next;
            // Keyed by func, so two buttons of one slide need different funcs: with two "cont"
            // buttons the later target would replace the earlier.
            slide.handlers[b.func] = [next] {
                switch (next.kind) {
                case Next::Following:
                    tutorial_nextslide();
                    return;
                case Next::Slide:
                    tutorial_load(next.slide);
                    return;
                case Next::End:
                    tutorial_end();
                    return;
                }
            };
        }
        CursorGrids grids;
        // All buttons share one cursor row in table order, whatever their x and y.
        grids.grids[DEFAULT_GRID] = {row};
        slide.structure = grids;
        // Slides are found by this name, so it must be unique within the tutorial and match the
        // names used by Load and toslide.
        rec.slides[s.name] = std::move(slide);
    }
    return rec;
}

std::vector<Tutorial> alltutorials() {
    return {tuto1(), tuto2(), tuto3(), tuto4(), tuto5(),
            tuto6(), tuto7(), tuto8(), tuto9(), tuto10()};
}

} // namespace tuto

void tutorial_registry() {
    if (g_tutorial.built) return;
    g_tutorial.tutodata.clear();
    for (const tuto::Tutorial& t : tuto::alltutorials())
        g_tutorial.tutodata[t.id] = tuto::makerecord(t);
    // Set last: if building a record throws, the flag stays false and the next call clears the
    // half-filled table and starts again.
    g_tutorial.built = true;
}

} // namespace rg
