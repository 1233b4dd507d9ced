/*
 * Keeps the game's settings document readable and usable, and turns key names into menu and play
 * commands. Loading takes the document from memory or disk, replaces values that fail their check
 * with defaults, repairs bindings that would trap the player in the menus, and writes back only if
 * something changed. The engine's document map is the shared state: bindings are read from it
 * afresh on each lookup, and writing needs an entry there when it goes to disk, so loading must
 * come first. A key change is tried on copies and reaches that map only once it is accepted and
 * written.
 */
#include "engine/settings.hpp"

#include "engine/engine.hpp"
#include "engine/storefile.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/stores.hpp"
#include "level/values.hpp"
#include "menus/controls.hpp"
#include "menus/editor_menudata.hpp"
#include "menus/settingsmenus.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <map>
#include <set>

namespace rg {

namespace {

// A key's printed name and the number stored for it in the keyboard section. Letters and digits
// use their character codes, so "D" is 68. Esc has the id -1, so a negative number cannot stand
// for "no key"; an empty optional does that instead.
struct KeyEntry {
    const char* name;
    int id;
};

// Every key of the keyboard list of the input pictures, with its id.
const std::vector<KeyEntry>& keytable() {
    // Built once, on the first call, and shared afterwards. Ids must stay distinct, since
    // keynameof returns the first entry with a given id, and names must stay distinct for keyidof
    // in the same way.
    static const std::vector<KeyEntry> keys = [] {
        std::vector<KeyEntry> out;
        static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                        "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                        "S", "T", "U", "V", "W", "X", "Y", "Z"};
        for (int i = 0; i < 26; ++i)
            out.push_back({letters[i], 'A' + i});
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        for (int i = 0; i < 10; ++i)
            out.push_back({digits[i], '0' + i});
        const KeyEntry rest[] = {
            {"Right", 1001}, {"Up", 1002}, {"Left", 1003}, {"Down", 1004},    {".", '.'},
            {",", ','},      {"-", '-'},   {"+", '+'},     {"´", 0xB4},       {"'", '\''},
            {"¨", 0xA8},     {"§", 0xA7},  {"<", '<'},     {"Control", 1005}, {"Shift", 1006},
            {"Return", 13},  {"Esc", -1},  {"Space", ' '}, {"Backspace", 8},
        };
        out.insert(out.end(), std::begin(rest), std::end(rest));
        return out;
    }();
    return keys;
}

// Folds only A to Z, byte by byte, so "esc" matches "Esc" while the bytes of names such as "´"
// must match exactly.
bool sameletters(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// The whole text must be one integer that fits an int: "-1" reads, while "", "12x", " 5", "+5" and
// an overflowing number give nothing. "07" does read, as 7, which is why callers that want one
// spelling also compare the number printed back with the text.
std::optional<int> wholenumber(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// Both bounds are included, and text that parsenumber cannot read counts as outside them.
bool numberwithin(const std::string& text, double low, double high) {
    const auto v = parsenumber(text);
    return v && *v >= low && *v <= high;
}

bool inlist(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// "aN" with an optional sign, N an axis 0..8.
bool axisname(const std::string& v) {
    // "a3", "a3+" and "a3-" pass; "a9", "a" and "a10" do not.
    if (v.size() < 2 || v.size() > 3 || v[0] != 'a' || v[1] < '0' || v[1] > '8') return false;
    return v.size() == 2 || v[2] == '+' || v[2] == '-';
}

// A raw input name of the editor's and the object list's bindings.
bool rawinputname(const std::string& v) {
    if (axisname(v)) return true;
    if (v == "h0.1" || v == "h0.2" || v == "h0.4" || v == "h0.8") return true;
    // Buttons run from b0 to b24. Printing the number back refuses padded forms: "b07" reads as 7,
    // but "7" is not "07".
    if (v.size() < 2 || v[0] != 'b') return false;
    const auto n = wholenumber(v.substr(1));
    return n && *n >= 0 && *n <= 24 && std::to_string(*n) == v.substr(1);
}

// The slot name entry's longest name, in characters.
constexpr size_t SLOTNAME_LENGTH = 16;

// Code points of a UTF-8 text (continuation bytes are not counted).
size_t characters(const std::string& s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Values are key ids in decimal, so "right2" is 68, the D key. An empty value leaves the action
// unbound. The ids given to up, down, confirm and pause must differ from each other, because
// settings_load falls back on them to make the menus usable again.
const std::map<std::string, std::string>& keyboarddefaults() {
    static const std::map<std::string, std::string> d{
        {"right", "1001"}, {"up", "1002"},    {"left", "1003"}, {"down", "1004"}, {"right2", "68"},
        {"up2", "87"},     {"left2", "65"},   {"down2", "83"},  {"idle", "32"},   {"undo", "90"},
        {"restart", "82"}, {"confirm", "13"}, {"pause", "-1"},  {"idle2", ""},    {"undo2", "8"},
        {"restart2", ""},  {"confirm2", ""},
    };
    return d;
}

// Here a bare number is a button index, not a key id; movement takes "dpad" or an axis name
// instead.
const std::map<std::string, std::string>& gamepaddefaults() {
    static const std::map<std::string, std::string> d{
        {"move", "dpad"}, {"move2", "a0"},  {"idle", "3"},    {"undo", "1"},
        {"restart", "2"}, {"confirm", "0"}, {"pause", "7"},   {"idle2", ""},
        {"undo2", ""},    {"restart2", ""}, {"confirm2", ""},
    };
    return d;
}

// One row supplies the key's default, its range and its place among the checked keys, so a new row
// is enough to have it checked and filled in.
struct SettingKey {
    const char* key;
    const char* def;
    double low, high; // a number within these; toggles are 0 or 1
};

const std::vector<SettingKey>& settingskeys() {
    static const std::vector<SettingKey> keys{
        {"music", "100", 0, 100},  {"sound", "100", 0, 100}, {"delay", "14", 7, 20},
        {"fullscreen", "0", 0, 1}, {"grid", "0", 0, 1},      {"wobble", "0", 0, 1},
        {"particles", "0", 0, 1},  {"m_hand", "0", 0, 1},    {"shake", "0", 0, 1},
        {"contrast", "0", 0, 1},   {"blinking", "0", 0, 1},  {"restartask", "0", 0, 1},
        {"zoom", "0", 0, 2},
    };
    return keys;
}

// Null for a key outside the table.
const SettingKey* settingskey(const std::string& key) {
    for (const SettingKey& k : settingskeys())
        if (key == k.key) return &k;
    return nullptr;
}

// The checked keys of a section; a section not listed here is not checked.
std::vector<std::string> checkedkeys(const std::string& section) {
    std::vector<std::string> out;
    // The controlnames lists are picked by position: 0 keyboard, 1 gamepad, 2 editor, 3 object
    // list. settings_default relies on the same order.
    if (section == "keyboard") out = controlnames[0];
    if (section == "gamepad") out = controlnames[1];
    if (section == "gamepad_editor") out = controlnames[2];
    if (section == "gamepad_currobjlist") out = controlnames[3];
    if (section == "settings")
        for (const SettingKey& k : settingskeys())
            out.push_back(k.key);
    if (section == "savegame") out = {"world", "slot"};
    if (section == "editor") out = {"mode", "firsttime"};
    if (section == "slotnames") out = {"0", "1", "2"};
    return out;
}

// settings_load walks this list, so a section known to checkedkeys but absent here would not be
// checked or filled in at load.
const char* const CHECKED_SECTIONS[] = {"savegame",       "settings",           "editor",
                                        "slotnames",      "keyboard",           "gamepad",
                                        "gamepad_editor", "gamepad_currobjlist"};

// Null until a load has stored a document, and after a load whose file was refused. The pointer
// goes into the engine's map, so it must not be kept across a later load.
const StoreDocument* settingsdocument() {
    const Engine& e = engine();
    auto d = e.documents.find(settingsfilepath());
    return d == e.documents.end() ? nullptr : &d->second;
}

// The bindings a document holds, each value checked (a bad one stands as its default).
KeyBindings bindingsof(const StoreDocument* doc) {
    // The result follows the order of controlnames[0], and that order decides which action wins
    // when two hold the same key. A valid empty value becomes an unbound action, not its default.
    KeyBindings out;
    for (const std::string& action : controlnames[0]) {
        std::string v = doc && doc->has("keyboard", action) ? doc->get("keyboard", action)
                                                            : settings_default("keyboard", action);
        if (!settings_valid("keyboard", action, v)) v = settings_default("keyboard", action);
        out.emplace_back(action, wholenumber(v));
    }
    return out;
}

// Binds the action to the key and takes the key from every other action.
void bindkey(KeyBindings& bindings, const std::string& action, std::optional<int> key) {
    // One pass does both jobs, so a key ends up with a single action. With no key given, the
    // action is simply unbound and the others keep theirs.
    for (auto& [a, k] : bindings) {
        if (a == action)
            k = key;
        else if (key && k == key)
            k.reset();
    }
}

// Unbound actions are written as "" and not left out, since bindingsof would give an absent one
// its default key back.
void storebindings(StoreDocument& doc, const KeyBindings& bindings) {
    for (const auto& [a, k] : bindings)
        doc.set("keyboard", a, k ? std::to_string(*k) : "");
}

// The commands that must stay reachable: moving through a menu, choosing and pausing. Left and
// right are not required.
const char* const MENU_ACTIONS[] = {"up", "down", "confirm", "pause"};

} // namespace

std::optional<int> keyidof(const std::string& name) {
    for (const KeyEntry& k : keytable())
        if (sameletters(name, k.name)) return k.id;
    return std::nullopt;
}

// The empty result doubles as the test for an unknown id in settings_valid and setkeybinding.
std::string keynameof(int id) {
    for (const KeyEntry& k : keytable())
        if (k.id == id) return k.name;
    return "";
}

std::string settings_default(const std::string& section, const std::string& key) {
    if (section == "keyboard" || section == "gamepad") {
        const auto& d = section == "keyboard" ? keyboarddefaults() : gamepaddefaults();
        auto it = d.find(key);
        return it == d.end() ? "" : it->second;
    }
    if (section == "gamepad_editor" || section == "gamepad_currobjlist") {
        // The set number chooses both the name list, at 2 or 3, and the first argument of
        // geteditorkey_n; the key's position in that list is the second.
        const int set = section == "gamepad_editor" ? 0 : 1;
        const auto& list = controlnames[static_cast<size_t>(2 + set)];
        auto it = std::find(list.begin(), list.end(), key);
        if (it == list.end()) return "";
        return geteditorkey_n(set, static_cast<int>(it - list.begin())).first;
    }
    if (section == "settings")
        if (const SettingKey* k = settingskey(key)) return k->def;
    if (section == "editor" && key == "mode") return "0";
    return "";
}

bool settings_valid(const std::string& section, const std::string& key, const std::string& value) {
    const std::vector<std::string> keys = checkedkeys(section);
    // Keys nobody checks count as valid, so entries unknown to this code survive a load unchanged.
    if (!inlist(keys, key)) return true;
    if (section == "keyboard") {
        if (value.empty()) return true;
        const auto id = wholenumber(value);
        // The id must belong to a listed key and be in plain decimal form: "68" passes, "068" does
        // not, and neither does 1007, which no key has.
        return id && !keynameof(*id).empty() && std::to_string(*id) == value;
    }
    if (section == "gamepad") {
        if (value.empty() || value == "dpad" || axisname(value)) return true;
        const auto n = wholenumber(value);
        return n && *n >= 0 && *n <= 24 && std::to_string(*n) == value;
    }
    if (section == "gamepad_editor" || section == "gamepad_currobjlist")
        return value.empty() || rawinputname(value);
    if (section == "settings") {
        // Cannot be null: the key passed the list check above, and for this section that list is
        // built from the same table.
        const SettingKey* k = settingskey(key);
        // The upper bound alone picks the kind of check, so a new whole-number setting with a
        // range above 2 would be checked as a general number instead.
        const bool whole = k->high <= 2; // toggles and the zoom choice
        if (whole) {
            const auto n = wholenumber(value);
            return n && *n >= k->low && *n <= k->high && std::to_string(*n) == value;
        }
        return numberwithin(value, k->low, k->high);
    }
    if (section == "savegame") {
        if (value.empty()) return true;
        if (key == "world") return is_safe_name(value);
        const auto n = wholenumber(value);
        // "02" reads as 2 and is in range, yet fails because it prints back as "2".
        return n && *n >= 0 && *n <= 2 && std::to_string(*n) == value;
    }
    // "mode" must be 0 or 1, while "firsttime" may also be empty, meaning it has no default to
    // fall back on.
    if (section == "editor")
        return value == "0" || value == "1" || (key == "firsttime" && value.empty());
    // Slot names: as the name entry allows them, at most 16 characters and no control ones.
    return characters(value) <= SLOTNAME_LENGTH &&
           std::none_of(value.begin(), value.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7f;
           });
}

bool settings_write(const StoreDocument& doc) {
    Engine& e = engine();
    const std::string path = settingsfilepath();
    e.bindings["settings"] = path;
    // With user files switched off, or a file already held in memory, the document goes into both
    // maps, so a later settings_load finds the change without touching the disk.
    if (e.memoryfiles.count(path) || !e.options.write_user_files) {
        e.documents[path] = e.memoryfiles[path] = doc;
        return true;
    }
    const auto file = resolve_game_path(path, true);
    // A refused file leaves no document behind, and this test then keeps a later change from
    // overwriting it with little more than defaults.
    if (!file || !e.documents.count(path)) {
        host_alert("Settings not written: the settings file could not be read");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(*file).parent_path(), ec);
    if (!write_file_atomic(*file, doc.serialize())) {
        host_alert("Could not write " + *file + "; the old settings are kept");
        return false;
    }
    // Updated only after the file is written, so a failed write leaves the held settings as they
    // were.
    e.documents[path] = doc;
    return true;
}

namespace {

// A settings file with lines that do not read (a crash, another program, random bytes) is
// copied aside whole before the first write drops them, and said in one line; what does read
// (the bindings, the server) is kept.
void keepdamaged(const std::string& file, const std::string& text) {
    const std::vector<size_t> bad = store_unreadlines(text);
    if (bad.empty()) return;
    const std::string copy = damaged_copyname(file);
    std::error_code ec;
    std::filesystem::copy_file(file, copy, ec);
    host_alert("Settings file " + file + " has " + std::to_string(bad.size()) +
               " lines that do not read (the first: line " + std::to_string(bad.front()) + "); " +
               (ec ? std::string("no copy could be kept") : "a copy is kept as " + copy) +
               " and what reads is used");
}

} // namespace

void settings_load() {
    Engine& e = engine();
    const std::string path = settingsfilepath();
    e.bindings["settings"] = path;
    StoreDocument doc;
    // A copy in memory wins over the file on disk.
    if (auto m = e.memoryfiles.find(path); m != e.memoryfiles.end()) {
        doc = m->second;
    } else {
        const auto file = resolve_game_path(path, false);
        std::string text, error;
        // A path that does not resolve is treated like a missing file: the document starts empty
        // and is filled with defaults below.
        const ReadStatus st = file ? read_file(*file, text, error) : ReadStatus::Missing;
        if (st == ReadStatus::Refused) {
            // Nothing is read from it and nothing replaces it; the defaults hold.
            e.documents.erase(path);
            host_alert(error + "; the settings' defaults are used");
            return;
        }
        if (st == ReadStatus::Ok) {
            doc = StoreDocument::parse(text);
            // Must run before the write at the end of this function, which would replace the
            // damaged lines the copy is meant to keep.
            keepdamaged(*file, text);
        }
    }
    // Stored before the checks because settings_write refuses to write a file without a held
    // document.
    e.documents[path] = doc;
    const StoreDocument before = doc;
    for (const char* section : CHECKED_SECTIONS)
        for (const std::string& key : checkedkeys(section)) {
            const bool has = doc.has(section, key);
            const std::string def = settings_default(section, key);
            // A slot name typed past the entry's length keeps its first 16 characters.
            if (has && std::string(section) == "slotnames" &&
                characters(doc.get(section, key)) > SLOTNAME_LENGTH)
                doc.set(section, key, edmenu::firstchars(doc.get(section, key), SLOTNAME_LENGTH));
            // Comes after the shortening, so an overlong name is cut, not lost; one with a control
            // character still fails and is erased, as its default is empty.
            if (has && !settings_valid(section, key, doc.get(section, key))) {
                host_alert(std::string("Setting ") + section + "/" + key +
                           " is out of range; the default holds");
                if (def.empty())
                    doc.erase(section, key);
                else
                    doc.set(section, key, def);
            } else if (!has && !def.empty()) {
                doc.set(section, key, def);
            }
        }
    // Runs on the values already corrected above, since even individually valid bindings can
    // together leave a menu command without a key.
    KeyBindings bindings = bindingsof(&doc);
    if (!menuscanbeleft(bindings)) {
        host_alert("The key bindings left no way out of the menus; the menu keys' defaults hold");
        // Each default key is taken from whatever action held it, so a custom binding on Return,
        // for example, is lost to "confirm".
        for (const char* action : MENU_ACTIONS)
            bindkey(bindings, action, wholenumber(settings_default("keyboard", action)));
        storebindings(doc, bindings);
    }
    // Compares parsed contents, so unreadable lines alone cause no write; they stay in the file
    // until something else changes.
    if (doc.serialize() != before.serialize()) settings_write(doc);
}

// A copy, so callers can edit it freely; nothing takes effect until it is passed to
// settings_write.
StoreDocument settings_document() {
    const StoreDocument* d = settingsdocument();
    return d ? *d : StoreDocument{};
}

// uncalled: a test reads back the settings the game holds.
std::string settings_get(const std::string& section, const std::string& key) {
    const StoreDocument* d = settingsdocument();
    return d ? d->get(section, key) : "";
}

KeyBindings keybindings() {
    return bindingsof(settingsdocument());
}

// The second binding of an action gives the same command: "undo2" becomes "undo", and "confirm2"
// becomes "confirm" and then "select".
std::string actioncommand(const std::string& action) {
    std::string c = action;
    if (!c.empty() && c.back() == '2') c.pop_back();
    return c == "confirm" ? "select" : c;
}

bool menuscanbeleft(const KeyBindings& bindings) {
    std::set<std::string> reached;
    // Only the first action holding a key counts, as in keycommand. If "up" and "pause" shared one
    // key, the later of them would not be reached through it.
    for (const KeyEntry& key : keytable())
        for (const auto& [a, k] : bindings)
            if (k == key.id) {
                reached.insert(actioncommand(a));
                break;
            }
    return std::all_of(std::begin(MENU_ACTIONS), std::end(MENU_ACTIONS),
                       [&](const char* a) { return reached.count(actioncommand(a)) > 0; });
}

std::string keycommand(const std::string& keyname) {
    const auto id = keyidof(keyname);
    if (!id) return "";
    for (const auto& [a, k] : keybindings())
        if (k == *id) return actioncommand(a);
    // Q quits only while no action is bound to it; other unbound keys give no command.
    return *id == 'Q' ? "quit" : "";
}

bool settings_capturekey(const std::string& keyname) {
    const auto id = keyidof(keyname);
    return id && bindingkey(*id);
}

bool setkeybinding(const std::string& action, int keyid, std::string& why) {
    if (!inlist(controlnames[0], action)) {
        why = "\"" + action + "\" is no keyboard action";
        return false;
    }
    if (keynameof(keyid).empty()) {
        why = std::to_string(keyid) + " is no key";
        return false;
    }
    // Tried on a copy. With the defaults, giving Return to "idle" takes it from "confirm", and as
    // "confirm2" is empty nothing selects any more, so it is refused. Giving Up to "idle" passes,
    // because "up2" still holds W.
    KeyBindings bindings = keybindings();
    bindkey(bindings, action, keyid);
    if (!menuscanbeleft(bindings)) {
        why = keynameof(keyid) + " for " + action +
              " would leave no key to pause, confirm or move up and down in the menus";
        return false;
    }
    StoreDocument doc = settings_document();
    storebindings(doc, bindings);
    if (!settings_write(doc)) {
        why = "the settings file could not be written";
        return false;
    }
    return true;
}

} // namespace rg
