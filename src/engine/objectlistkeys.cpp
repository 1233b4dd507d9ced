// The editor's palette actions as the headless editor and the window press them: adding,
// removing and renaming palette objects, their colours, quick add and quick pick, and the
// object menus.
#include "engine/objectlistkeys.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_objectlist_func.hpp"
#include "engine/editorhost.hpp"
#include "host/browser.hpp"
#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/menu.hpp"

#include <charconv>

namespace rg {

namespace {

void note(const std::string& line) {
    host_alert("editor: " + line);
}

// The leave actions test this flag before asking about unsaved work. Adding, removing, renaming
// and colouring call this only after they have succeeded, so a refused action leaves the level as
// it was.
void changed() {
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
}

// Accepts the text only when all of it is one integer: "12" gives 12, while "", "12a", "+3" and a
// value too large for int give nothing.
std::optional<int> number(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Splits at each colon and keeps empty parts: "a::b" gives "a", "" and "b". Text without a colon,
// even the empty text, gives one part, so callers may read the first part without testing the
// size.
std::vector<std::string> fields(const std::string& arg) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t colon = arg.find(':', pos);
        out.push_back(arg.substr(pos, colon == std::string::npos ? colon : colon - pos));
        if (colon == std::string::npos) return out;
        pos = colon + 1;
    }
}

// The palette index of the entry with that name, 0 when none.
int paletteindex(const std::string& name) {
    // Counting starts at one so that zero can mean "not found". With two entries of the same name
    // the first one wins.
    const auto& list = g_editor.editor_currobjlist;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

// The class of the palette entry with that name; "" (with a log line) when none.
std::string paletteclass(const std::string& name) {
    const int index = paletteindex(name);
    if (!index) {
        note("no palette object is called \"" + name + "\"");
        return "";
    }
    return g_editor.editor_currobjlist[static_cast<size_t>(index - 1)].object;
}

// The palette view unfiltered, so that view indices are palette indices.
void buildwholepalette() {
    // The list type, search text and tags are what the player has chosen for the view. They are
    // copied before the build and put back afterwards, so only the built list differs when this
    // returns.
    const double type = g_load.editor2 ? g_load.editor2->values[OBJLISTTYPE] : 0;
    if (g_load.editor2) g_load.editor2->values[OBJLISTTYPE] = 1;
    ObjListData& o = g_editor.objlistdata;
    const std::string search = o.search_currobjlist;
    const std::vector<std::string> tags = o.tags_currobjlist;
    editor_objects_build("", std::vector<std::string>{});
    o.search_currobjlist = search;
    o.tags_currobjlist = tags;
    if (g_load.editor2) g_load.editor2->values[OBJLISTTYPE] = type;
}

bool add(const std::string& name) {
    // The limit is tested before the catalogue and the list itself, so a full palette is reported
    // as full even for a name that is unknown or already present.
    if (palettefull()) {
        note("the palette holds " + std::to_string(PALETTE_LIMIT) + " objects; " + name +
             " was not added");
        return false;
    }
    if (catalogue_keyof(name).empty()) {
        note("the catalogue has no object called \"" + name + "\"");
        return false;
    }
    const auto [index, cls] = addobjtolist(name);
    if (index == 0) {
        note(name + " is in the palette already");
        return false;
    }
    changed();
    return true;
}

bool remove(const std::string& name) {
    const int index = paletteindex(name);
    if (!index) {
        note("no palette object is called \"" + name + "\"");
        return false;
    }
    // The removal takes a position in the view, not a palette index. The view is therefore rebuilt
    // without filters and searched for the row whose databaseid is this index: a match at i = 2
    // gives view = 3, and zero means no row matched.
    buildwholepalette();
    int view = 0;
    for (size_t i = 0; i < g_editor.editor_objects.size(); ++i)
        if (g_editor.editor_objects[i].databaseid == index) view = static_cast<int>(i) + 1;
    if (!view) {
        note(name + " is not listed in the palette view");
        return false;
    }
    editor_currobjlist_remove(view);
    changed();
    return true;
}

bool rename(const std::string& arg) {
    const auto f = fields(arg);
    if (f.size() != 2) {
        note("rename wants OLD:NEW");
        return false;
    }
    const int index = paletteindex(f[0]);
    // A missing name is logged by paletteclass, so the empty class needs no second message here.
    const std::string cls = paletteclass(f[0]);
    if (cls.empty()) return false;
    // The name change works on an object of the class, so one is created just for the call. It is
    // removed before the result is looked at, which covers the refused and the accepted name
    // alike.
    const ObjectId tmp = host_create(cls);
    const bool ok = editor_trynamechange(cls, f[1], tmp, std::to_string(index), f[0]);
    host_cleanremove(tmp);
    if (!ok) {
        note("the name \"" + f[1] + "\" is refused");
        return false;
    }
    changed();
    return true;
}

bool colour(const std::string& arg, bool active) {
    const auto f = fields(arg);
    // The numbers are read only when there are exactly three parts, so a wrong count and a bad
    // number end in the same refusal. "rock:2:4" gives column 2, row 4 and the stored pair "2,4".
    const auto c = f.size() == 3 ? number(f[1]) : std::nullopt;
    const auto r = f.size() == 3 ? number(f[2]) : std::nullopt;
    if (!c || !r || *c < 0 || *c > 6 || *r < 0 || *r > 4) {
        note("colour wants NAME:COLUMN:ROW, a palette cell 0..6, 0..4");
        return false;
    }
    const std::string cls = paletteclass(f[0]);
    if (cls.empty()) return false;
    const std::string pair = std::to_string(*c) + "," + std::to_string(*r);
    const ObjectId tmp = host_create(cls);
    // Only one of the two colours is filled in, chosen by the action: "acolour" sets the active
    // one, "colour" the plain one.
    ChangeFields fieldsgiven;
    (active ? fieldsgiven.activecolour : fieldsgiven.colour) = pair;
    savechange(cls, fieldsgiven, tmp);
    host_cleanremove(tmp);
    // The change has to be saved for the class before this call, which brings the instances in
    // line with it.
    dochanges_allinstances(cls);
    HACK_updatethumbnailcolour(cls, *c, *r);
    changed();
    return true;
}

bool autopick(const std::string& words) {
    const auto [classes, count] = editor_autopick(words);
    host_print("editor: picked " + std::to_string(count) + " words: " + classes);
    // Words that name no word of the catalogue leave no stamp.
    if (count == 0 || g_editor.selectionrect.w <= 0) return false;
    // The stamp is held by the selection tool: the next press puts the words down.
    if (g_load.editor2) g_load.editor2->values[EDITORTOOL] = TOOL_SELECT;
    g_editorhost.anchor.reset();
    return true;
}

bool openmenu(const std::string& arg) {
    const auto f = fields(arg);
    if (!menufuncs_find(f[0])) {
        note("there is no menu \"" + f[0] + "\"");
        return false;
    }
    // Without a second part the extra keeps its default value. Parts after the second are ignored.
    MenuExtra extra;
    if (f.size() > 1) extra = f[1];
    submenu(f[0], extra);
    return true;
}

} // namespace

// False means the action is known but was refused; nothing means the name is not handled here, so
// the caller can tell the two apart.
std::optional<bool> objectlist_action(const std::string& action, const std::string& arg) {
    if (action == "add") return add(arg);
    if (action == "remove") return remove(arg);
    if (action == "rename") return rename(arg);
    if (action == "colour" || action == "acolour") return colour(arg, action == "acolour");
    if (action == "autoadd") {
        editor_autoadd(arg, true);
        return true;
    }
    if (action == "autopick") {
        // Without words the player is asked for them; the answer makes the stamp.
        if (arg.empty()) {
            // True is returned as soon as the question is put. The answer comes later, when the
            // editor may have gone, so the selector is tested again inside the callback.
            host_browser_asktext(AUTOPICK_QUESTION, [](const std::string& typed) {
                if (g_load.editor_selector) autopick(typed);
            });
            return true;
        }
        return autopick(arg);
    }
    if (action == "dopairs") {
        // A value of 1 becomes 0 and anything else becomes 1. Without the record nothing changes,
        // yet the action still counts as done.
        if (g_load.editor2)
            g_load.editor2->values[DOPAIRS] = g_load.editor2->values[DOPAIRS] == 1 ? 0 : 1;
        return true;
    }
    if (action == "menu") return openmenu(arg);
    return std::nullopt;
}

nlohmann::json palettejson() {
    // Starting from an explicit array makes an empty palette come out as [] instead of null.
    nlohmann::json out = nlohmann::json::array();
    for (const PaletteEntry& p : g_editor.editor_currobjlist)
        out.push_back({{"name", p.name},
                       {"object", p.object},
                       {"tile", {p.tile.x, p.tile.y}},
                       {"pair", p.pair ? nlohmann::json(*p.pair) : nlohmann::json(nullptr)}});
    return out;
}

} // namespace rg
