/*
 * Keeps the brush, a class name in string slot NAME of a selector object, and the displays that
 * follow it. A swap reads the brush's name, type and unittype, works out the name to switch to,
 * and changes the brush only when paletteclass finds that name's class in the level's palette;
 * otherwise the brush stays as it was. The quick words go through the palette itself and also set
 * the tile-sheet cell. The cursor preview and hotbar thumbnails read their fields through
 * getactualdata_objlist, and the legend is built from the stored gamepad bindings.
 */
#include "Editor/editor_brush.hpp"

#include "Editor/editor.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"

#include <array>
#include <vector>

namespace rg {

namespace {

// A null key means the first word of the list serves as the key, which is how the colour groups
// are stored.
struct SwapGroup {
    const char* key;
    std::vector<std::string> list;
};

// The order is the stepping order, and it wraps: one step forward from "rosy" gives "red".
const std::vector<std::string> COLOURS = {"red",  "brown", "orange", "yellow", "lime", "green",
                                          "cyan", "blue",  "purple", "pink",   "rosy"};
const std::vector<std::string> GREYS = {"black", "grey", "silver", "white"};

// A colour key's cycle starts at the key.
std::vector<std::string> cyclefrom(const std::vector<std::string>& cycle, const std::string& key) {
    // For GREYS and "silver" the search stops at 2, and the result is silver, white, black, grey.
    // A key outside the cycle leaves start at the size, and the modulo then returns the cycle
    // unturned.
    std::vector<std::string> out;
    size_t start = 0;
    while (start < cycle.size() && cycle[start] != key)
        ++start;
    for (size_t i = 0; i < cycle.size(); ++i)
        out.push_back(cycle[(start + i) % cycle.size()]);
    return out;
}

// The numbered power words need groups of their own: without the key "power2", that word would
// fall to the prefix "power", whose list does not hold it.
std::vector<SwapGroup> swapgroups() {
    std::vector<SwapGroup> g = {
        {"fall", {"fall", "fallright", "fallup", "fallleft"}},
        {"nudge", {"nudgedown", "nudgeright", "nudgeup", "nudgeleft"}},
        {"turn", {"turn", "deturn"}},
        {"deturn", {"turn", "deturn"}},
        {"open", {"open", "shut"}},
        {"shut", {"open", "shut"}},
        {"hot", {"hot", "melt"}},
        {"melt", {"hot", "melt"}},
        {"power", {"powered", "power"}},
        {"powered", {"power", "powered"}},
        {"power2", {"powered2", "power2"}},
        {"powered2", {"power2", "powered2"}},
        {"power3", {"powered3", "power3"}},
        {"powered3", {"power3", "powered3"}},
    };
    // One group per colour, turned so that the colour stands first; groupof depends on this, since
    // it takes front() as the key.
    for (const std::string& c : COLOURS)
        g.push_back({nullptr, cyclefrom(COLOURS, c)});
    for (const std::string& c : GREYS)
        g.push_back({nullptr, cyclefrom(GREYS, c)});
    return g;
}

// The group whose key is the longest prefix of the word (an exact key first).
std::optional<std::vector<std::string>> groupof(const std::string& word) {
    // "fallright" is no key itself, so it reaches its group through the prefix "fall", and
    // "nudgeup" does so through "nudge". Comparing key lengths makes the order of the groups
    // irrelevant to which prefix wins.
    std::optional<std::vector<std::string>> best;
    size_t bestlen = 0;
    for (const SwapGroup& g : swapgroups()) {
        const std::string key = g.key ? g.key : g.list.front();
        if (key == word) return g.list;
        if (word.rfind(key, 0) == 0 && key.size() > bestlen) {
            best = g.list;
            bestlen = key.size();
        }
    }
    return best;
}

// The class of a name when the palette holds it, else "".
std::string paletteclass(const std::string& name) {
    auto it = g_load.unitreference.find(name);
    if (it == g_load.unitreference.end() || !inpalette(it->second)) return "";
    return it->second;
}

std::string text(const std::string& cls, const char* field) {
    return fieldtext(getactualdata(cls, field));
}

// Takes the first palette entry that matches by its own name or by the current name of its class.
// A word without a class, or one the palette lacks, leaves the brush alone.
void quickword(ObjectId selector, const std::string& word) {
    ObjectRecord* sel = getobject(selector);
    if (!sel || !g_load.unitreference.count(word)) return;
    for (const PaletteEntry& p : g_editor.editor_currobjlist) {
        if (p.name != word && text(p.object, "name") != word) continue;
        sel->strings[NAME] = p.object;
        const FieldValue tile = getactualdata(p.object, "tile");
        // The cell is taken only from a list of exactly two strings; with a value of another form,
        // XPOS and YPOS keep what they held.
        if (const auto* pair = std::get_if<std::vector<std::string>>(&tile);
            pair && pair->size() == 2) {
            sel->values[XPOS] = std::stoi((*pair)[0]);
            sel->values[YPOS] = std::stoi((*pair)[1]);
        }
        return;
    }
}

// The d-pad direction (1 right, 2 up, 3 left, 4 down) of a stored binding, 0 for none.
int dpaddirection(const std::string& binding) {
    if (binding == "h0.2") return 1;
    if (binding == "h0.1") return 2;
    if (binding == "h0.8") return 3;
    if (binding == "h0.4") return 4;
    return 0;
}

std::string dpadlegend(const std::string& section, const std::string& prefix,
                       const std::vector<std::string>& actions) {
    // Indexed by direction, so slot 0 stays unused. When two actions share a direction, the one
    // later in the list is shown.
    std::array<std::string, 5> bydir;
    for (const std::string& a : actions)
        if (const int d = dpaddirection(host_read("settings", section, a))) bydir[d] = a;
    std::string out;
    for (int d = 1; d <= 4 && !bydir[d].empty(); ++d)
        out += langtext(prefix + bydir[d]) + ",";
    return out;
}

} // namespace

bool inpalette(const std::string& cls) {
    for (const PaletteEntry& p : g_editor.editor_currobjlist)
        if (p.object == cls) return true;
    return false;
}

// Type 0, or no type, switches between an object and its word; the remaining types can only step
// through a property group.
void objectwordswap(ObjectId brush, int step) {
    ObjectRecord* sel = getobject(brush);
    if (!sel) return;
    if (step == 0) step = 1;
    const std::string cls = sel->strings[NAME];
    const std::string name = text(cls, "name");
    const std::string unittype = text(cls, "unittype");
    const std::string type = text(cls, "type");
    const bool istext = name.rfind("text_", 0) == 0;
    if (type == "0" || type.empty()) {
        // "rock" becomes "text_rock", and "text_rock" of unittype "text" becomes "rock". A name
        // that starts with "text_" but has another unittype gives an empty target, and nothing
        // changes.
        const std::string target = istext && unittype == "text" ? name.substr(5)
                                   : istext                     ? ""
                                                                : "text_" + name;
        if (target.empty()) return;
        if (const std::string other = paletteclass(target); !other.empty())
            sel->strings[NAME] = other;
        return;
    }
    // "text_powered" is let through by name, whatever its type and unittype.
    const bool property = (type == "2" && unittype == "text" && istext) || name == "text_powered";
    if (!property) return;
    const std::string word = name.substr(5);
    const auto group = groupof(word);
    if (!group) return;
    const int n = static_cast<int>(group->size());
    int start = 0;
    for (int i = 0; i < n; ++i)
        if ((*group)[static_cast<size_t>(i)] == word) start = i;
    // The double modulo keeps the index in range for negative steps: with n = 4, start 0 and step
    // -1, -1 % 4 is -1, and adding 4 gives 3. Words the palette lacks are stepped over, and coming
    // back to start ends the search with the brush unchanged.
    for (int pos = ((start + step) % n + n) % n; pos != start; pos = ((pos + step) % n + n) % n) {
        if (const std::string other = paletteclass("text_" + (*group)[static_cast<size_t>(pos)]);
            !other.empty()) {
            sel->strings[NAME] = other;
            return;
        }
    }
}

void editor_quickis(ObjectId selector) {
    quickword(selector, "text_is");
}
void editor_quickand(ObjectId selector) {
    quickword(selector, "text_and");
}
void editor_quicknot(ObjectId selector) {
    quickword(selector, "text_not");
}

void updatecursorthumbnail(const std::string& cls, ObjectId preview) {
    ObjectRecord* p = getobject(preview);
    if (!p) return;
    const std::string sprite = getactualdata_objlist(cls, "sprite");
    const std::string tiling = getactualdata_objlist(cls, "tiling");
    const std::string root = getactualdata_objlist(cls, "sprite_in_root");
    const int dir = g_load.editor ? static_cast<int>(g_load.editor->values[EDITORDIR]) : 0;
    // Only these styles have an image per facing, eight indices apart: facing 2 gives image 16.
    // Other styles use image 0.
    const bool faces = tiling == "0" || tiling == "2" || tiling == "3";
    p->strings[NAME] = sprite;
    p->values[ICONDIR] = faces ? dir * 8 : 0;
    p->values[ICONROOT] = root == "0" ? 0 : 1;
}

void hotbar_updatethumbnail(const std::string& cls, ObjectId thumbnail, int slot) {
    ObjectRecord* t = getobject(thumbnail);
    if (!t) return;
    if (cls.empty()) {
        t->visible = false;
        return;
    }
    const std::string sprite = getactualdata_objlist(cls, "sprite");
    // Only an explicit "0" selects the world's own folder; an empty value counts as the shared
    // one.
    const bool root = getactualdata_objlist(cls, "sprite_in_root") != "0";
    const std::string folder =
        root ? "Data/Sprites/"
             : "Data/Worlds/" + (g_load.generaldata ? g_load.generaldata->strings[WORLD] : "") +
                   "/Sprites/";
    host_thumbnail_loadimage(thumbnail, 0, slot, folder + sprite + "_0_1.png");
    bool modified = false;
    const bool istext = getactualdata_objlist(cls, "unittype") == "text";
    // Words are shown in their active colour, other objects in their plain one. If no colour can
    // be read, the thumbnail keeps the one it had.
    const auto colour =
        fieldcolour(getactualdata_objlist(cls, istext ? "active" : "colour", modified));
    if (colour) host_setcolour(thumbnail, colour->col, colour->row);
    t->visible = true;
}

void editor_buttons_getdpad(ObjectId legend) {
    ObjectRecord* r = getobject(legend);
    if (!r) return;
    r->strings[1] =
        dpadlegend("gamepad_editor", "buttons_editor_",
                   {"move", "rotate", "place", "copy", "drag", "undo", "scrollleft_hotbar",
                    "scrollright_hotbar", "scrollleft_tool", "scrollright_tool", "currobjlist",
                    "quickmenu", "swap", "scrollleft_layer", "scrollright_layer", "moveall",
                    "altpress", "showdir", "lock"});
    r->strings[2] =
        dpadlegend("gamepad_currobjlist", "buttons_currobjlist_",
                   {"move", "select", "swap", "drag", "tooltip", "scrollleft", "scrollright",
                    "closemenu", "tags", "remove", "edit", "addnew", "search"});
}

// Matches on the unit's name, not its class. Style -1 resets the image direction to 0, style 1
// leaves it alone, and other styles derive it from the facing, so facing 3 gives 24.
void editor_updateanimtype(int style, const std::string& name) {
    for (ObjectRecord* u : g_units.units) {
        if (u->strings[UNITNAME] != name) continue;
        u->values[TILING] = style;
        if (style == -1)
            u->direction = 0;
        else if (style != 1)
            u->direction = static_cast<int>(u->values[DIR]) * 8;
    }
}

} // namespace rg
