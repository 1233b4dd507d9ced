/*
 * Records the editor's changes as groups in a deque and takes back one group at a time. New
 * entries go into the front group, and pushing an empty group ahead of it closes it. Undoing
 * replays the group just behind the front one, from its last entry to its first, with an overload
 * for each entry type that applies the opposite change to the level.
 */
#include "Editor/editor_undo.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_tools.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"

namespace rg {

EditorUndoState g_editorundo;

namespace {

template <class... F> struct Visit : F... { using F::operator()...; };
template <class... F> Visit(F...) -> Visit<F...>;

void replay(const EdPlaceTile& e) {
    if (const ObjectId id = host_findunit_editor(e.cls, e.x, e.y, e.z))
        removetile(id, e.x, e.y, RemoveFlags{.noundo = true});
}

void replay(const EdRemoveTile& e) {
    // Units removed on or beyond the border (a smaller room) do not come back.
    if (!inbounds(e.x, e.y, 1)) return;
    placetile(e.cls, e.x, e.y, e.z, e.dir, PlaceFlags{.skipleveldialogue = true, .undoing = true});
}

void replay(const EdChangeDir& e) {
    // Turning leaves the unit in its cell, so the recorded cell finds it; only the old facing is
    // needed to turn it back.
    const ObjectId id = host_findunit_editor(e.cls, e.x, e.y, e.z);
    ObjectRecord* u = getobject(id);
    if (!id || !u) return;
    setfacing(*u, e.olddir);
    host_setsublayer(0, e.x, e.y, e.z, e.olddir);
}

// Adding 2 modulo 4 gives the opposite direction: 0 becomes 2, and 3 becomes 1.
void replay(const EdMoveAll& e) {
    editor_moveall((e.dir + 2) % 4, true);
}

void replay(const EdDragUnit& e) {
    if (!inbounds(e.x, e.y, 0)) {
        timedmessage("Undo was out of bounds. Report this! " + std::to_string(e.x) + ", " +
                     std::to_string(e.y));
        return;
    }
    // x, y, z is where the drag ended, so the unit is looked up there; oldx, oldy, oldz is where
    // it returns.
    const ObjectId id = host_findunit_editor(e.cls, e.x, e.y, e.z);
    ObjectRecord* u = getobject(id);
    if (!id || !u || e.z < 0 || e.z > 2) return;
    u->values[XPOS] = e.oldx;
    u->values[YPOS] = e.oldy;
    u->values[LAYER] = e.oldz;
    TileCell cell;
    if (g_load.map) {
        // The tile is read before its cell is cleared, since it is written again at the old cell
        // further down.
        cell = g_load.map->get(e.z, e.x, e.y);
        g_load.map->clearcell(e.z, e.x, e.y);
    }
    host_setsublayer(0, e.x, e.y, e.z, 0);
    updateunitmap(id, e.x, e.y, e.oldx, e.oldy, u->strings[UNITNAME]);
    dynamicat(e.x, e.y);
    dynamic(id);
    if (g_load.map && !cell.empty()) g_load.map->set(e.oldz, e.oldx, e.oldy, cell.col, cell.row);
    host_setsublayer(0, e.oldx, e.oldy, e.oldz, static_cast<int>(u->values[DIR]));
    setpixelcentre(*u, e.oldx, e.oldy);
}

} // namespace

std::string undokind(const EditorUndoEntry& entry) {
    // A type added to the variant needs its own lambda here, or this does not compile.
    return std::visit(Visit{[](const EdPlaceTile&) { return std::string("placetile"); },
                            [](const EdRemoveTile&) { return std::string("removetile"); },
                            [](const EdMoveAll&) { return std::string("moveall"); },
                            [](const EdChangeDir&) { return std::string("changedir"); },
                            [](const EdDragUnit&) { return std::string("dragunit"); }},
                      entry);
}

void setundo_editor() {
    g_editorundo.undobuffer_editor.clear();
    g_editorundo.undobuffer_editor.emplace_back();
}

// uncalled: the host's reset of the editor's undo with its button; ours resets through
// setundo_editor
void resetundo_editor() {
    setundo_editor();
    host_disablebutton("undo", 1);
}

void updateundo_editor() {
    g_editorundo.undobuffer_editor.emplace_front();
    host_disablebutton("undo", 0);
}

void addundo_editor(EditorUndoEntry entry) {
    // front() on an empty deque is undefined, so an entry that arrives before any reset gets a
    // group made for it.
    if (g_editorundo.undobuffer_editor.empty()) g_editorundo.undobuffer_editor.emplace_back();
    g_editorundo.undobuffer_editor.front().push_back(std::move(entry));
}

bool undoavailable() {
    return g_editorundo.undobuffer_editor.size() > 1;
}

void doundo_editor() {
    auto& buffer = g_editorundo.undobuffer_editor;
    if (buffer.size() > 1) {
        // The group is taken out first: the replay writes no entries, but nothing it does
        // may reach the group being replayed.
        const EditorUndoGroup group = std::move(buffer[1]);
        // The two pops drop the open group and the emptied slot of the one taken out. With open,
        // A, B the buffer becomes a new open group and B, so the button stays enabled; with open,
        // A only the new group is left and the button is disabled.
        buffer.pop_front();
        buffer.pop_front();
        buffer.emplace_front();
        for (auto it = group.rbegin(); it != group.rend(); ++it)
            std::visit([](const auto& e) { replay(e); }, *it);
    }
    if (buffer.size() <= 1) host_disablebutton("undo", 1);
}

} // namespace rg
