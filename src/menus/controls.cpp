/*
 * Turns stored control bindings into icon pictures. A binding read from the settings store becomes
 * a key position or a pad input name, and the set and frame found for it are written to a
 * ControlIcon object. Pad names are looked up in the named glyph table when a pad profile is found
 * and in the raw one otherwise. createcontrolicon serves the in-play bindings, controlicon_editor
 * makes the hidden legend icons that editorlegend reads back, and setupcontrolicon repaints an
 * existing icon from a code. The functions at the end answer lookups in the action lists and glyph
 * tables.
 */
#include "menus/controls.hpp"

#include "host/buttons.hpp"
#include "host/controls.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace rg {

namespace {

// Slots of a control icon beside the named ones.
constexpr int ICON_TEXT = 5, ICON_ALTTEXT = 6, ICON_SELECTIONTEXT = 7;
constexpr int ICON_KIND = 1; // -1 on an editor legend icon
// The position is kept here as well as in the record's x and y; editorlegend reports these copies.
constexpr int ICON_X = 8, ICON_Y = 9;
// ICON_LEGEND is 1 on the icons controlicon_editor makes; editorlegend skips an icon without it.
constexpr int ICON_LEGEND = 10, ICON_TEXTDIR = 11;

struct Picture {
    int set = 0;
    int frame = 0;
};

std::string edition() {
    return g_load.generaldata ? g_load.generaldata->strings[BUILD] : "";
}

// No answer from the host and an answer of false both count as no profile, which sends callers to
// the raw glyph table.
bool profiled() {
    const std::optional<bool> pad = host_profilefound();
    return pad.has_value() && *pad;
}

// Accepts a text only when the whole of it is one int: "12" gives 12 and "-3" gives -3, while
// "b3", "12x", "+4", an empty text and a number too large for int give nothing. Callers use this
// to tell numbered bindings from named ones such as "a3".
std::optional<int> wholenumber(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// The pointer leads into the table itself, so it is good only while that entry stays there. Null
// means the name has no picture.
const BindGlyph* glyph(const std::map<std::string, BindGlyph>& table, const std::string& name) {
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// The raw entry with an index, e.g. index 4 is "b3".
const std::pair<const std::string, BindGlyph>* rawbyindex(int index) {
    // The map is walked in name order, so if two entries shared an index the one whose name sorts
    // first would be returned.
    for (const auto& entry : binds.raw)
        if (entry.second.index == index) return &entry;
    return nullptr;
}

// 1-based position of a key name in the keyboard list, case aside; 0 when it is not there.
int keyposition(const std::string& name) {
    // Only A to Z are folded; other bytes are compared as they stand.
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string want = lower(name);
    for (size_t i = 0; i < binds.keyboard.size(); ++i)
        if (lower(binds.keyboard[i]) == want) return static_cast<int>(i) + 1;
    return 0;
}

// An axis name with its direction ("a3+") loses the direction.
std::string unsigned_axis(const std::string& name) {
    // The length test leaves a bare axis such as "a3" alone; "a3+" and "a3-" both become "a3", so
    // the two directions share one raw picture.
    if (name.size() >= 3 && name[0] == 'a' && (name.back() == '+' || name.back() == '-'))
        return name.substr(0, name.size() - 1);
    return name;
}

// The list of actions of a bindings section.
const std::vector<std::string>& sectionlist(const std::string& group) {
    // A group that matches none of these names gets the keyboard list instead of an error.
    if (group == "gamepad_editor") return controlnames[2];
    if (group == "gamepad_currobjlist") return controlnames[3];
    if (group == "gamepad_ingame") return controlnames[1];
    return controlnames[0];
}

void setpicture(ObjectRecord& r, const Picture& p) {
    r.display.animset = p.set;
    r.direction = p.frame;
}

// The gamepad picture and input name of a stored in-play pad binding.
std::pair<Picture, std::string> padpicture(const std::string& binding) {
    // The answer for an empty or unrecognised binding: the empty frame and no input name.
    Picture p{0, ICON_EMPTYFRAME};
    std::string input;
    if (binding.empty()) return {p, input};
    // Must come before the number and axis tests: "dpad" is neither, and would end in the
    // fallback.
    if (binding == "dpad") return {{2, 13}, "dpad"};
    const auto number = wholenumber(binding);
    const bool axis = !number && binding[0] == 'a';
    if (profiled()) {
        if (!number && !axis) return {p, input};
        // An axis is stored here without a direction, so "+" is added to ask for its id: "a3" is
        // looked up as "a3+".
        const int raw = number ? *number : host_gamepadbuttonid(binding + "+");
        input = host_gamepadprofilename(raw);
        const BindGlyph* g = glyph(binds.named, input);
        // A profile name without a glyph still goes back to the caller as the input, shown with
        // the missing-input picture.
        p = g ? Picture{g->set, g->frame}
              : Picture{BIND_NAMED_MISSING.set, BIND_NAMED_MISSING.frame};
        return {p, input};
    }
    if (number) {
        // Stored button numbers count from 0 and table indexes from 1, so binding "3" looks for
        // index 4, the entry "b3".
        if (const auto* e = rawbyindex(*number + 1))
            return {{e->second.set, e->second.frame}, e->first};
    } else if (axis) {
        if (const BindGlyph* g = glyph(binds.raw, binding)) return {{g->set, g->frame}, binding};
    }
    return {p, input};
}

} // namespace

ObjectId createcontrolicon(const std::string& name, bool gamepad, double x, double y,
                           const std::string& iid, const ControlIconOptions& options) {
    // An update id whose object is gone falls through to creating a new icon at x, y, so the
    // returned id can differ from the one passed in. Position is written only on that path.
    ObjectId id = options.update;
    ObjectRecord* r = id ? getobject(id) : nullptr;
    if (!r) {
        id = host_specialcreate("ControlIcon");
        r = getobject(id);
        if (!r) return 0;
        r->x = x;
        r->y = y;
        r->values[ICON_X] = x;
        r->values[ICON_Y] = y;
    }
    const std::string binding = host_read("settings", gamepad ? "gamepad" : "keyboard", name);
    Picture picture{KEYICON_SET, ICON_EMPTYFRAME};
    int keyframe = 0;
    std::string input;
    if (gamepad) {
        std::tie(picture, input) = padpicture(binding);
    } else if (const auto key = wholenumber(binding)) {
        // The stored number goes to the host for the key's name, and the name's place in the
        // keyboard list is the frame. A key missing from the list gives 0 and leaves the input
        // name empty.
        keyframe = keyposition(host_keyid(*key));
        if (keyframe > 0) input = std::to_string(keyframe);
    }
    // This runs on a refresh too: without tiledata the icon is marked as outside a level, so
    // updating a sign's icon needs its cell passed again. The layer is likewise overwritten by the
    // option's value.
    if (options.tiledata) {
        r->values[MISC_A] = options.tiledata->first;
        r->values[MISC_B] = options.tiledata->second;
        r->values[ICON_INLEVEL] = 1;
    } else {
        r->values[ICON_INLEVEL] = -1;
    }
    setpicture(*r, picture);
    r->strings[BUTTONFUNC] = input;
    r->strings[BUTTONID] = iid;
    r->strings[BUTTONNAME] = name;
    r->values[NOTABSOLUTE] = 1;
    r->layer = options.layer;
    // Slot 5 is touched only when a text is given, so a refresh without one keeps the earlier
    // text.
    if (options.icontext) r->strings[ICON_TEXT] = *options.icontext;
    // A keyboard icon picks its key through animframe while its direction stays at the empty
    // frame. A pad icon is picked by set and direction, and its animframe is left as it was.
    if (!gamepad) r->display.animframe = keyframe;
    return id;
}

// The ids are copied out before any icon is rewritten, and each record is looked up afresh, so an
// icon that has gone in the meantime is skipped. The refresh reuses the name and group stored on
// the icon, which is why createcontrolicon must keep both there.
void updatecontrolicons(bool gamepad) {
    std::vector<ObjectId> icons;
    for (ObjectId id : host_getbuttongroup("KeyConfigButton"))
        if (const ObjectRecord* r = getobject(id); r && r->className == "ControlIcon")
            icons.push_back(id);
    for (ObjectId id : icons) {
        const ObjectRecord* r = getobject(id);
        if (!r) continue;
        ControlIconOptions o;
        o.update = id;
        createcontrolicon(r->strings[BUTTONNAME], gamepad, r->x, r->y, r->strings[BUTTONID], o);
    }
}

ObjectId controlicon_editor(const std::string& group, const std::string& name, double x, double y,
                            const std::string& buttonid, const EditorLegendOptions& options) {
    const ObjectId id = host_specialcreate("ControlIcon");
    ObjectRecord* r = getobject(id);
    if (!r) return 0;
    r->x = x;
    r->y = y;
    r->layer = 2;
    r->visible = false;
    r->values[ICON_X] = x;
    r->values[ICON_Y] = y;
    r->values[ICON_KIND] = -1;
    r->strings[ICON_TEXT] = options.text;
    r->strings[ICON_ALTTEXT] = options.alttext;
    r->strings[ICON_SELECTIONTEXT] = options.alttext2;

    std::string binding = host_read("settings", group, name);
    // A face button goes by its pad name even with no pad profile found, so that the legend
    // names its actions rather than an unbound raw input.
    const bool pad = profiled() || options.bybuttonname;
    if (options.bybuttonname) {
        // In edition "n" the x and b buttons trade hints: the icon named "x" collects the actions
        // bound to "b", and the other way round.
        std::string match = name;
        const bool n = edition() == "n";
        if (n && match == "x")
            match = "b";
        else if (n && match == "b")
            match = "x";
        int found = 0;
        // The prefix is no hint: a button bound to nothing has none.
        r->strings[ICON_TEXT] = "";
        // Asks for each action of the section which pad button its binding lands on. The first
        // match fills the hint and the second the alternate hint, so the order of the action list
        // decides which is which. With prefix "p", an action "copy" gives the language id
        // "p_copy".
        for (const std::string& action : sectionlist(group)) {
            const std::string b = host_read("settings", group, action);
            const std::string pname = host_gamepadprofilename_string(b);
            // The picture follows the button's own name, not its traded partner. If several
            // actions sit on the button, the last one read supplies the binding; with none, the
            // value read above stays.
            if (pname == name) binding = b;
            if (pname != match) continue;
            ++found;
            const std::string hint = langtext(options.text + "_" + action);
            if (found == 1)
                r->strings[ICON_TEXT] = hint;
            else if (found == 2)
                r->strings[ICON_ALTTEXT] = hint;
            else
                host_alert(name + " found a third option?");
        }
        if (n) {
            // x and b both end in the cancel text, so their trade makes no difference here.
            const char* selection = match == "a"   ? "buttons_editor_selection_place"
                                    : match == "y" ? "buttons_editor_selection_ignore"
                                                   : "buttons_editor_selection_cancel";
            r->strings[ICON_SELECTIONTEXT] = langtext(selection);
        }
    }
    // Only raw names lose their axis direction; a profile name is looked up just as the host
    // returns it.
    const std::string pname =
        pad ? host_gamepadprofilename_string(binding)
            : unsigned_axis(host_gpad_raw_to_string(host_gpad_string_to_raw(binding)));
    const BindGlyph* g = glyph(pad ? binds.named : binds.raw, pname);
    setpicture(*r, g ? Picture{g->set, g->frame}
                     : Picture{BIND_INPUT_MISSING.set, BIND_INPUT_MISSING.frame});
    r->strings[BUTTONFUNC] = pname;
    r->strings[BUTTONID] = buttonid;
    r->strings[BUTTONNAME] = name;
    r->values[ICON_LEGEND] = 1;
    r->values[ICON_TEXTDIR] = options.textdir;
    return id;
}

std::vector<LegendIcon> editorlegend(const std::string& buttonid) {
    std::vector<LegendIcon> out;
    for (ObjectId id : host_getbuttongroup(buttonid)) {
        const ObjectRecord* r = getobject(id);
        if (!r || r->className != "ControlIcon" || r->values[ICON_LEGEND] != 1) continue;
        // A hint is a language id, or by button name the text its actions gave.
        const std::string& text = r->strings[ICON_TEXT];
        std::string hint = text.empty() ? "" : langtext(text, true, true);
        if (hint.empty()) hint = text;
        out.push_back({r->strings[BUTTONFUNC], hint, static_cast<int>(r->values[ICON_TEXTDIR]),
                       r->values[ICON_X], r->values[ICON_Y]});
    }
    return out;
}

void setupcontrolicon(ObjectId icon, const std::string& code) {
    ObjectRecord* r = getobject(icon);
    if (!r) return;
    std::vector<std::string> words;
    std::string word;
    // Each character that is not a letter ends a word, digits included, and the added space closes
    // the last one. "gamepad_editor_scrollright_hotbar" gives the style "gamepad", the menu
    // "editor" and, once rejoined, the action "scrollright_hotbar".
    for (char c : code + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A code too short to name an action leaves the icon's picture as it was, as do an unknown
    // section and an empty binding below.
    if (words.size() < 3) return;
    const std::string& style = words[0];
    const std::string& menu = words[1];
    std::string action = words[2];
    for (size_t i = 3; i < words.size(); ++i)
        action += "_" + words[i];
    std::string section;
    // In-play sections are named by the style alone, the others "gamepad_" plus the menu, as in
    // "gamepad_editor". A keyboard code for any menu but "ingame" matches neither and stops at the
    // check below.
    if (menu == "ingame" && (style == "keyboard" || style == "gamepad"))
        section = style;
    else if (style == "gamepad")
        section = "gamepad_" + menu;
    if (section.empty()) return;
    const std::string binding = host_read("settings", section, action);
    if (binding.empty()) return;
    if (style != "gamepad") {
        // A key shows as createcontrolicon shows it: its place in the keyboard list.
        const auto key = wholenumber(binding);
        const int frame = key ? keyposition(host_keyid(*key)) : 0;
        setpicture(*r, {KEYICON_SET, ICON_EMPTYFRAME});
        r->display.animframe = frame;
        return;
    }
    int raw = 0;
    if (menu != "ingame") {
        // In edition "n" b1 and b2 trade places before the conversion, so a stored "b1" shows the
        // picture of "b2".
        std::string stored = binding;
        if (edition() == "n" && stored == "b1")
            stored = "b2";
        else if (edition() == "n" && stored == "b2")
            stored = "b1";
        raw = host_gpad_string_to_raw(stored);
    } else {
        raw = wholenumber(binding).value_or(0);
    }
    const bool pad = profiled();
    const std::string name =
        pad ? host_gpad_profile_raw_to_string(raw) : unsigned_axis(host_gpad_raw_to_string(raw));
    const BindGlyph* g = glyph(pad ? binds.named : binds.raw, name);
    // Here an input without a glyph keeps the picture the icon already has, where
    // controlicon_editor would show the missing-input one.
    if (!g) {
        host_alert(std::string("Couldn't find valid ") + (pad ? "profile" : "raw") +
                   " icon data for " + name + ", " + std::to_string(raw));
        return;
    }
    setpicture(*r, {g->set, g->frame});
}

// uncalled: a host query on the controls' names; the controls screen reads its tables.
std::optional<std::string> getcontrolname(int category, int id) {
    // Negative values are refused before the casts to size_t, which would turn them into huge
    // indexes.
    if (category < 0 || category >= static_cast<int>(controlnames.size()) || id < 0) return {};
    const auto& list = controlnames[static_cast<size_t>(category)];
    if (id >= static_cast<int>(list.size())) return {};
    return list[static_cast<size_t>(id)];
}

// uncalled: a host query on the controls' names; the controls screen reads its tables.
std::pair<int, int> getcontrolid(const std::string& style, const std::string& id) {
    const int kind = style == "gamepad" ? 1 : 0;
    const auto& list = controlnames[static_cast<size_t>(kind)];
    auto it = std::find(list.begin(), list.end(), id);
    return {kind, it == list.end() ? -2 : static_cast<int>(it - list.begin())};
}

// uncalled: a host query on the gamepad icons; no gamepad screen shows them yet.
std::pair<int, std::string> geticon(int mode, const std::string& rawname, const std::string& name) {
    std::string raw = rawname, profile = name;
    // A signed axis loses its sign, and its profile name is asked for again with "+", replacing
    // the one passed in: "a3-" becomes "a3", looked up as "a3+".
    if (raw.size() == 3 && raw[0] == 'a') {
        raw = raw.substr(0, 2);
        profile = host_getprofileID(raw + "+");
    }
    const BindGlyph* g = nullptr;
    if (mode == 0) g = glyph(binds.raw, raw);
    if (mode == 1) {
        g = glyph(binds.named, profile);
        if (!g) g = glyph(binds.raw, raw);
    }
    return {g ? g->index : -1, profile};
}

// One index reads both the binding table and the action list, so each table must keep the order of
// its list in controlnames, and that list must be at least as long as the table.
std::pair<std::string, std::string> geteditorkey_n(int keyset, int keynum) {
    static const std::array<const char*, 26> editor{
        "a0",   "a2",   "b1",   "b0",   "b3", "b2", "a5+", "a4+", "b7",  "b6", "b8", "b9", "b1",
        "h0.2", "h0.8", "h0.4", "h0.1", "b2", "b3", "b0",  "a5+", "a4+", "b7", "b6", "b9", "b8"};
    static const std::array<const char*, 17> objlist{"a0",   "b1", "b0", "b3",   "b2",   "a4+",
                                                     "a5+",  "b8", "b9", "h0.1", "h0.2", "h0.4",
                                                     "h0.8", "b6", "b5", "b4",   "b5"};
    const std::pair<std::string, std::string> none{"b0", "nothing"};
    if (keynum < 0) return none;
    const auto k = static_cast<size_t>(keynum);
    if (keyset == 0 && k < editor.size()) return {editor[k], controlnames[2][k]};
    if (keyset == 1 && k < objlist.size()) return {objlist[k], controlnames[3][k]};
    return none;
}

} // namespace rg
