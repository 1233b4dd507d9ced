/*
 * Checks and stores level codes, and turns typed text into search input or cleaned entry text.
 * Codes and their histories go through the host's key-value stores: the history functions work on
 * whatever settings store is already bound, while storing a level's code binds the level store
 * itself and leaves it bound. Search keys edit strings inside the shared g_load state in place,
 * picked by the open menu. Confirmed text is cleaned by flags looked up in a fixed table by
 * context number.
 */
#include "Editor/levelcodes.hpp"

#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

namespace rg {

namespace {

bool codechar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A stored count: a whole decimal number, 0 when it is none or negative.
int readcount(const std::string& text) {
    // from_chars must consume the whole text, so "12x", "" and a number too large for long long
    // all give 0. The cap is applied before narrowing to int, so the cast cannot overflow.
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size() || n < 0) return 0;
    return static_cast<int>(std::min<long long>(n, CODE_HISTORY_MAX_READ));
}

// Whether a settings text reads as a number other than 0.
bool nonzeronumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    // The end pointer must reach the end of the text: "1" and "0.5" count as on, "0", "0.0" and
    // "1x" as off.
    const double v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && v != 0;
}

struct HistoryEntry {
    std::string code, name;
};

// The search texts the open menu types into, nullptr when it has none.
std::string* searchtext() {
    // The returned pointer refers to the live string in g_load, so edits through it take effect at
    // once.
    if (!g_load.editor) return nullptr;
    const std::string& menu = g_load.editor->strings[MENU];
    if (menu == "objlist" || menu == "level" || menu == "spriteselect")
        return g_load.editor2 ? &g_load.editor2->strings[SEARCHSTRING] : nullptr;
    if (menu == "currobjlist")
        return g_load.editor4 ? &g_load.editor4->strings[SEARCHSTRING_CURROBJLIST] : nullptr;
    return nullptr;
}

// Looked up by position: the row for context n must sit at index n - 1, so a new kind goes at the
// end and the array size grows with it. The flags are clean, emptydefault and codedash, in that
// order.
constexpr std::array<TextEntryKind, 19> TEXT_ENTRY_KINDS{{
    {1, "namegiving_newworldname", true, true, false},
    {2, "namegiving_changelevelname", true, true, false},
    {3, "namegiving_newlevelname", true, true, false},
    {4, "namegiving_changeunitname", true, false, false},
    {5, "namegiving_changeunittype", true, false, false},
    {6, "namegiving_newthemename", false, false, false},
    {7, "namegiving_objectsearchstring", true, false, false},
    {8, "namegiving_newthemename", false, false, false},
    {9, "namegiving_levelauthor", false, false, false},
    {10, "namegiving_worldauthor", false, false, false},
    {11, "namegiving_changeworldname", true, false, false},
    {12, "namegiving_downloadcode", false, false, true},
    {13, "namegiving_levelsearchstring", true, false, false},
    {14, "namegiving_spritesearchstring", true, false, false},
    {15, "namegiving_slotname", true, false, false},
    {16, "namegiving_subtitle", false, false, false},
    {17, "namegiving_editor_autopick", true, false, false},
    {18, "namegiving_currobjlist_autoadd", true, false, false},
    {19, "namegiving_changeunittype", false, false, false},
}};

// The characters that could make a typed name a path or an inline code.
bool removedchar(char c) {
    switch (c) {
    case '#':
    case '@':
    case '/':
    case '\\':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

} // namespace

bool islevelcode(const std::string& code) {
    // The length test comes first, which keeps code[4] in range. "AB12-CD34" passes; "ab12-CD34"
    // fails on its lower-case letters.
    if (code.size() != 9 || code[4] != '-') return false;
    for (size_t i = 0; i < code.size(); ++i)
        if (i != 4 && !codechar(code[i])) return false;
    return true;
}

void addcodetohistory(const std::optional<std::string>& code,
                      const std::optional<std::string>& name,
                      const std::optional<std::string>& list) {
    const std::string c = code.value_or("");
    const std::string section = list.value_or("");
    if (c.empty() || section.empty()) return;
    const bool debug = nonzeronumber(host_read("settings", "settingS", "debug"));
    const int total = readcount(host_read("settings", section, "total"));
    // Without debugging only the first entries can survive: the limit, plus one that may be
    // the code moving to the front.
    const int toread = debug ? total : std::min(total, CODE_HISTORY_LIMIT + 1);
    // The new code goes in first, and old entries follow in their stored order. Only an absent
    // name becomes "unknown"; an empty one is kept.
    std::vector<HistoryEntry> entries{{c, name.value_or("unknown")}};
    // Every old entry is read before any is written. The list shifts down by one, so writing entry
    // 0 during the read would overwrite entries still needed.
    for (int i = 0; i < toread; ++i) {
        const std::string n = std::to_string(i);
        HistoryEntry old{host_read("settings", section, n + "code"),
                         host_read("settings", section, n + "name")};
        if (old.code != c) entries.push_back(std::move(old));
    }
    // With 15 stored and a new code, 16 entries are gathered and the last is dropped; if the code
    // was among the 15, nothing is lost.
    const size_t count =
        debug ? entries.size() : std::min(entries.size(), size_t{CODE_HISTORY_LIMIT});
    for (size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        host_store("settings", section, n + "code", entries[i].code);
        host_store("settings", section, n + "name", entries[i].name);
    }
    // Entries past the new total may stay in the store, but the total keeps later calls from
    // reading them.
    host_store("settings", section, "total", std::to_string(count));
}

bool storelevelcode(const std::string& level, const std::string& code) {
    // A code of another form would mark the level online with a code no service gave.
    if (!islevelcode(code)) return false;
    std::string path;
    if (level == TEMP_LEVEL) {
        path = TEMP_LEVEL_FILE;
    } else {
        // A level being edited lies in the editor's pack; one being played in its own.
        const std::string editing = g_load.editor ? g_load.editor->strings[E_WORLD] : "";
        const std::string world = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
        const std::string pack = editing.empty() ? world : editing;
        // Both names are checked before they become part of a path and before the store is
        // rebound, so a refusal leaves the old binding in place.
        if (!is_safe_name(pack) || !is_safe_name(level)) return false;
        path = "Data/Worlds/" + pack + "/" + level + ".ld";
    }
    // host_store writes to the file bound to "level", so the binding has to come first.
    host_setfile("level", path);
    host_store("level", "general", "levelcode", code);
    return true;
}

int editor_testforsearch(const std::string& text, int num) {
    std::string* search = searchtext();
    if (num != 8) {
        if (text.size() != 1) return 0;
        const char c = text[0];
        if (!codechar(c)) return 0;
        if (search) search->push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        return 1;
    }
    // The empty check must precede pop_back, which is undefined on an empty string.
    if (!search || search->empty()) return 0;
    search->pop_back();
    return 1;
}

const TextEntryKind* textentrykind(int context) {
    if (context < 1 || context > static_cast<int>(TEXT_ENTRY_KINDS.size())) return nullptr;
    return &TEXT_ENTRY_KINDS[static_cast<size_t>(context - 1)];
}

std::string sanitizetext(const std::string& text, std::optional<int> context) {
    static constexpr TextEntryKind NO_KIND{0, "", true, false, false};
    const TextEntryKind* kind = context ? textentrykind(*context) : &NO_KIND;
    if (!kind) return text;
    std::string out = text;
    // The order matters: cleaning can empty the text, so the default comes after it. In context 1,
    // "//" becomes "" and then "EMPTY".
    if (kind->clean) std::erase_if(out, removedchar);
    if (kind->emptydefault && out.empty()) out = "EMPTY";
    // In context 12, "ABCD1234" becomes "ABCD-1234". Letter case is left alone, so the result need
    // not pass islevelcode.
    if (kind->codedash && out.size() == 8 && out.find('-') == std::string::npos) out.insert(4, "-");
    return out;
}

} // namespace rg
