// The host's side of the palette and the object menus: the hotbar slots, the palette's
// thumbnails, grid cells and button labels.
#include "host/objectlist.hpp"

#include "Editor/editor_brush.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"

namespace rg {

namespace {

// These overloads reduce recorded arguments to strings and doubles; ints are widened, so a slot 3
// is kept as 3.0.
HostArg harg(const std::string& s) {
    return s;
}
HostArg harg(int v) {
    return static_cast<double>(v);
}
HostArg harg(double v) {
    return v;
}

// Logs a host call with its arguments in order, but only when the record_calls option is on. The
// functions below call it first, so a call that then returns early is logged too.
template <typename... A> void record(const char* fn, const A&... a) {
    Engine& e = engine();
    if (e.options.record_calls) e.calls.add(HostCall{fn, {harg(a)...}});
}

// The class a thumbnail shows sits in its string 3.
constexpr int THUMB_CLASS = 3;

// Gathers the matches into a list of its own, so callers that remove records walk this list and
// not the object store they are changing.
std::vector<ObjectRecord*> specials(const char* cls) {
    std::vector<ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* r = e.objects.get(id); r && r->className == cls) out.push_back(r);
    return out;
}

// Redraws one slot from the name now stored in it, so the name must be changed first. The slot is
// not checked here; callers pass 0 to HOTBAR_SLOTS - 1.
void showslot(int slot) {
    auto& h = g_editorhost;
    hotbar_updatethumbnail(h.hotbar[static_cast<size_t>(slot)],
                           h.thumbnails[static_cast<size_t>(slot)], slot);
}

// A palette button's function id is "index,name,view index"; the name is its label.
std::string relabelled(const std::string& func, const std::string& oldname,
                       const std::string& newname) {
    // With "3,rock,7", a is 1 and b is 6, so the name is the 4 characters from position 2;
    // renaming rock to stone gives "3,stone,7". Without a second comma the name runs to the end,
    // and without any comma the text comes back unchanged. The whole name must match, so "rocks"
    // is left alone.
    const size_t a = func.find(',');
    if (a == std::string::npos) return func;
    const size_t b = func.find(',', a + 1);
    const std::string name = func.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (name != oldname) return func;
    return func.substr(0, a + 1) + newname + (b == std::string::npos ? "" : func.substr(b));
}

} // namespace

void host_addquickbar(int slot, const std::string& cls, int flag) {
    record("host_addquickbar", slot, cls, flag);
    // An out-of-range slot is ignored after being logged; the flag serves only the log.
    if (slot < 0 || slot >= HOTBAR_SLOTS) return;
    g_editorhost.hotbar[static_cast<size_t>(slot)] = cls;
    showslot(slot);
}

void host_removequickbar(const std::string& cls) {
    record("host_removequickbar", cls);
    // Goes through all the slots without stopping at the first match, since the same class may sit
    // in several.
    for (int slot = 0; slot < HOTBAR_SLOTS; ++slot)
        if (g_editorhost.hotbar[static_cast<size_t>(slot)] == cls) {
            g_editorhost.hotbar[static_cast<size_t>(slot)].clear();
            showslot(slot);
        }
    // An object out of the palette can no longer be placed: the brush lets go of it too.
    if (ObjectRecord* brush = g_load.editor_selector; brush && brush->strings[NAME] == cls) {
        brush->strings[NAME] = "";
        updatecursorthumbnail("", g_editorhost.preview);
    }
}

void host_thumbnail_updatecolour(const std::string& cls, int col, int row) {
    record("host_thumbnail_updatecolour", cls, col, row);
    // One class can have several thumbnails, so each match gets the new colour.
    for (ObjectRecord* t : specials("Editor_thumbnail_objlist"))
        if (t->strings[THUMB_CLASS] == cls) t->display.colour = PaletteColour{col, row};
}

void host_thumbnail_updatesprite(const std::string& cls, const std::string& path) {
    record("host_thumbnail_updatesprite", cls, path);
    for (ObjectRecord* t : specials("Editor_thumbnail_objlist"))
        if (t->strings[THUMB_CLASS] == cls) t->display.sprite = path;
}

void host_updateobjlistname_byname(const std::string& oldname, const std::string& newname) {
    record("host_updateobjlistname_byname", oldname, newname);
    for (ObjectRecord* b : specials("Editor_objlistbutton")) {
        // The name is part of the function id, and host_getobjbuttonid compares that id as a
        // whole, so after a rename a button is found only under its new id.
        b->strings[BUTTONFUNC] = relabelled(b->strings[BUTTONFUNC], oldname, newname);
        b->strings[BUTTONTEXT] = relabelled(b->strings[BUTTONTEXT], oldname, newname);
    }
}

void host_thumbnail(const std::string& folder, const std::string& file, int slot, int zero1,
                    int zero2, ObjectId owner, int col, int row, int xoff, int yoff,
                    const std::string& group, const std::string& cls) {
    record("host_thumbnail", folder, file, slot, zero1, zero2, owner, col, row, xoff, yoff, group,
           cls);
    // The owner and class stored here are what later calls search by:
    // host_clearthumbnail_withowner matches the owner, the two update functions the class.
    const ObjectId id = host_create("Editor_thumbnail_objlist");
    ObjectRecord* t = getobject(id);
    if (!t) return;
    // Folder and file are joined with nothing between them, so the folder has to bring its own
    // trailing slash.
    t->display.sprite = "Data/" + folder + file + ".png";
    t->display.colour = PaletteColour{col, row};
    t->values[OWNER] = owner;
    t->strings[BUTTONID] = group;
    t->strings[THUMB_CLASS] = cls;
    // The position is worked out once, from where the owner stands now: an owner at x 100 with
    // xoff 12 puts the thumbnail at 112. If the owner has no record, the thumbnail keeps the
    // position it was created with.
    if (const ObjectRecord* b = getobject(owner)) {
        t->x = b->x + xoff;
        t->y = b->y + yoff;
    }
}

void host_clearthumbnail_withowner(ObjectId owner) {
    record("host_clearthumbnail_withowner", owner);
    for (ObjectRecord* t : specials("Editor_thumbnail_objlist"))
        if (t->values[OWNER] == owner) engine().objects.remove(t->fixed);
}

int host_currobjlist_back(double x, double y, int one) {
    record("host_currobjlist_back", x, y, one);
    const ObjectId id = host_create("Editor_currobjlist_back");
    if (ObjectRecord* r = getobject(id)) {
        r->x = x;
        r->y = y;
    }
    // The id is returned even when no record was found for it, in which case no position was set.
    return id;
}

void host_currobjlist_backdel() {
    // Takes no id: every backdrop made by host_currobjlist_back goes at once.
    record("host_currobjlist_backdel");
    for (ObjectRecord* r : specials("Editor_currobjlist_back"))
        engine().objects.remove(r->fixed);
}

void host_setobjlisttopleft(double x, double y) {
    record("host_setobjlisttopleft", x, y);
}

void host_setbuttongrid(ObjectId button, int col, int row, const std::string& cls) {
    record("host_setbuttongrid", button, col, row, cls);
}

void host_positioncurrobjselector(const std::string& cls) {
    record("host_positioncurrobjselector", cls);
}

ObjectId host_getobjbuttonid(const std::string& func) {
    record("host_getobjbuttonid", func);
    // The match is on the full "index,name,view index" text, and the first button found wins; 0
    // means no button has it.
    for (ObjectRecord* b : specials("Editor_objlistbutton"))
        if (b->strings[BUTTONFUNC] == func) return b->fixed;
    return 0;
}

std::pair<std::string, int> host_getpalettedata() {
    // The answer is fixed and reads no level or editor state, so each call returns the same pair.
    record("host_getpalettedata");
    return {"default.png", 1};
}

void host_loadcolourselector(ObjectId selector, const std::string& path) {
    record("host_loadcolourselector", selector, path);
}

} // namespace rg
