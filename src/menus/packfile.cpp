/*
 * Turns a pack folder's text file and a save into plain structs, and those structs into names,
 * yes-or-no answers and display lines. Reading a pack binds the "world" store to its file and
 * leaves it bound after the call. Totals and earned icons come from whatever file the "save" store
 * is bound to, so a caller binds the slot first.
 */
#include "menus/packfile.hpp"

#include "host/host.hpp"
#include "host/names.hpp"
#include "level/stores.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace rg {

namespace {

// Reads a number key of the bound file into `out`, noting it among the bad keys when it is
// set to something that is no number.
void readkey(const std::string& section, const std::string& key, int& out,
             std::vector<std::string>& bad) {
    // An empty value leaves `out` as it was and is not counted as bad, so the caller must have put
    // the default there already.
    const std::string text = host_read("world", section, key);
    if (text.empty()) return;
    if (const auto v = wholenumber(text))
        out = *v;
    else
        bad.push_back(key);
}

int savenumber(const std::string& section, const std::string& key) {
    return wholenumber(host_read("save", section, key)).value_or(0);
}

} // namespace

std::optional<int> wholenumber(const std::string& text) {
    const auto v = parsenumber(text);
    // The range is tested while the value is still a double, because converting one that does not
    // fit an int is undefined behaviour.
    if (!v || *v < -2147483648.0 || *v > 2147483647.0) return std::nullopt;
    // Rounds down, not toward zero: 2.7 becomes 2 and -0.5 becomes -1.
    return static_cast<int>(std::floor(*v));
}

std::string worlddatapath(const std::string& folder) {
    return "Data/Worlds/" + folder + "/world_data.txt";
}

PackFile readpackfile(const std::string& folder) {
    PackFile f;
    // Tested before the folder enters a path; a refused name leaves the store bound to whatever
    // file it had before.
    if (!is_safe_name(folder)) {
        host_alert("Pack folder name refused: it cannot be part of a path");
        return f;
    }
    const std::string path = worlddatapath(folder);
    host_setfile("world", path);
    f.present = host_findfile(path);
    if (!f.present) {
        host_alert("Pack folder " + folder + " has no world_data.txt; it is listed unnamed");
        return f;
    }
    f.name = host_read("world", "general", "name");
    f.author = host_read("world", "general", "author");
    f.firstlevel = host_read("world", "general", "firstlevel");
    f.start = host_read("world", "general", "start");
    std::vector<std::string> bad;
    readkey("general", "prize_max", f.prize_max, bad);
    readkey("general", "clear_max", f.clear_max, bad);
    readkey("general", "bonus_max", f.bonus_max, bad);
    readkey("general", "themecount", f.themecount, bad);
    readkey("levels", "levelid", f.levelid, bad);
    readkey("levels", "rolling_levelid", f.rolling_levelid, bad);
    // Stays 0, and so gives no icons, when the key is absent or is no number.
    int count = 0;
    readkey("completion_icons", "count", count, bad);
    for (int j = 1; j <= count; ++j) {
        PackIcon icon{j, host_read("world", "completion_icons", std::to_string(j) + "_flag"),
                      host_read("world", "completion_icons", std::to_string(j) + "_file")};
        // A half-filled entry is dropped without renumbering the rest: with count 3 and entry 2
        // lacking its file, the icons keep the indexes 1 and 3.
        if (icon.flag.empty() || icon.file.empty()) continue;
        f.icons.push_back(std::move(icon));
    }
    if (!bad.empty()) {
        std::string keys;
        for (const std::string& k : bad)
            keys += (keys.empty() ? "" : ", ") + k;
        host_alert("Pack file of " + folder + ": no number in " + keys + "; defaults used");
    }
    return f;
}

std::string packdisplayname(const std::string& folder, const PackFile& file) {
    const std::string own = langtext("world_" + lowerletters(folder), true, true);
    if (!own.empty()) return own;
    if (!file.name.empty()) return file.name;
    return langtext("world_unknown");
}

bool packofficial(const PackFile& file) {
    return lowerletters(file.author) == OFFICIAL_AUTHOR;
}

PackTotals readpacktotals(const std::string& folder) {
    PackTotals t;
    t.prizes = savenumber(folder + "_prize", "total");
    t.clears = savenumber(folder + "_clears", "total");
    t.bonus = savenumber(folder + "_bonus", "total");
    t.time = savenumber(folder, "time");
    t.end = savenumber(folder, "end") != 0;
    t.done = savenumber(folder, "done") != 0;
    return t;
}

bool packcollected(const PackTotals& t, const PackFile& f) {
    // A maximum the file leaves out stands at 9999 and keeps the pack uncollected below that; a
    // maximum of 0 is met by a total of 0.
    return t.prizes >= f.prize_max && t.clears >= f.clear_max && t.bonus >= f.bonus_max;
}

std::vector<PackIcon> earnedpackicons(const std::string& folder, const PackFile& file) {
    std::vector<PackIcon> out;
    // Compared as text, so a save value of "1.0" does not earn the icon.
    for (const PackIcon& icon : file.icons)
        if (host_read("save", folder, icon.flag) == "1") out.push_back(icon);
    return out;
}

ProgressGlyphs progressglyphs(bool customfont) {
    if (customfont) return {"\xF0\x9F\x92\x80", "\xF0\x9F\x98\x88", "\xF0\x9F\x98\xA0"};
    return {"\xC2\xA3", "\xF0\x9F\xA4\xA3", "\xC2\xA4"};
}

std::string playedtime(int seconds) {
    // A negative time counts as 0. Left-over seconds are dropped: 3725 gives 62 minutes, of which
    // 2 remain after the hour, so the result is "1:02".
    const int s = std::max(seconds, 0);
    const int minutes = (s / 60) % 60;
    return std::to_string(s / 3600) + ":" + (minutes < 10 ? "0" : "") + std::to_string(minutes);
}

std::string progressline(const PackTotals& t, bool withbonus, bool customfont) {
    const ProgressGlyphs g = progressglyphs(customfont);
    std::string line = playedtime(t.time) + g.time + "  " + std::to_string(t.prizes) + g.prize +
                       "  " + std::to_string(t.clears) + g.clear;
    if (withbonus && t.bonus > 0) line += "  (+" + std::to_string(t.bonus) + ")";
    return line;
}

std::string progressline_short(const PackTotals& t, bool customfont) {
    const ProgressGlyphs g = progressglyphs(customfont);
    // Ends in a space and leaves out the time, which the slot chooser writes as a separate text.
    return std::to_string(t.prizes) + g.prize + " " + std::to_string(t.clears) + g.clear + " ";
}

} // namespace rg
