/*
 * Turns the sketch text of a level into a Sketch: its general settings, its room size and a flat
 * list of objects with tile positions. parsesketch first sorts the lines into settings, legend
 * entries and raw grid rows, and looks grid characters up only once the whole text is read, so the
 * grid may stand before the legend. The first error ends the parse with a message and a line
 * number.
 */
#include "engine/sketch.hpp"

#include <map>
#include <sstream>

namespace rg {

namespace {

// Strips spaces and tabs only. A '\r' at a line's end is taken off by parsesketch itself, so
// Windows line ends parse alike.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

struct LegendEntry {
    std::vector<std::pair<std::string, int>> names; // name, facing
    int line = 0;
};

} // namespace

// The word must end its line at once: "sketchbook" is no sketch.
bool issketch(const std::string& text) {
    return text.compare(0, 6, "sketch") == 0 &&
           (text.size() == 6 || text[6] == '\n' || text[6] == '\r');
}

std::optional<Sketch> parsesketch(const std::string& text, ParseError& error) {
    std::istringstream in(text);
    std::string line;
    int n = 1;
    // Reports whatever n holds, so a check that runs after the reading loop sets n first to the
    // line it blames.
    auto fail = [&](const std::string& msg) {
        error = {n, msg};
        return std::nullopt;
    };
    const bool gotfirst = static_cast<bool>(std::getline(in, line));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!gotfirst || trim(line) != "sketch") return fail("the first line must be \"sketch\"");

    Sketch sk;
    std::map<char, LegendEntry> legend;
    std::vector<std::pair<std::string, int>> rows; // text, line number
    std::string section;
    bool sawgrid = false;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // This comes before the section is looked at, so a '#' in the first column drops a grid
        // row too.
        if (!line.empty() && line[0] == '#') continue;
        if (line == "[general]" || line == "[legend]" || line == "[grid]") {
            section = line.substr(1, line.size() - 2);
            if (section == "grid") {
                if (sawgrid) return fail("[grid] given twice");
                sawgrid = true;
            }
            continue;
        }
        if (section == "grid") {
            // Kept untrimmed, since leading spaces count as empty columns, and with the line
            // number for errors found later.
            rows.emplace_back(line, n);
            continue;
        }
        if (trim(line).empty()) continue;
        if (section == "general") {
            size_t eq = line.find('=');
            if (eq == std::string::npos) return fail("expected key=value");
            // Split at the first '=', with the value's spaces kept: "name=a = b" gives the key
            // "name" and the value "a = b".
            sk.general.emplace_back(trim(line.substr(0, eq)), line.substr(eq + 1));
        } else if (section == "legend") {
            const unsigned char c = static_cast<unsigned char>(line[0]);
            if (c <= ' ' || c >= 0x7f)
                return fail("a legend character must be one visible ASCII character");
            if (c == '.' || c == '#')
                return fail(std::string("'") + line[0] + "' cannot stand for objects");
            std::string rest = trim(line.substr(1));
            if (rest.empty() || rest[0] != '=') return fail("expected \"C = NAME[:FACING], ...\"");
            if (legend.count(line[0]))
                return fail(std::string("legend character '") + line[0] + "' used twice");
            LegendEntry entry;
            entry.line = n;
            std::istringstream items(rest.substr(1));
            std::string item;
            // getline yields no empty item after a last comma, so "a," names one object while
            // "a,,b" fails below.
            while (std::getline(items, item, ',')) {
                item = trim(item);
                if (item.empty()) return fail("empty object name");
                int dir = 0;
                size_t colon = item.find(':');
                if (colon != std::string::npos) {
                    dir = facingnumber(trim(item.substr(colon + 1)));
                    if (dir < 0) return fail("unknown facing \"" + item.substr(colon + 1) + "\"");
                    item = trim(item.substr(0, colon));
                }
                entry.names.emplace_back(item, dir);
            }
            // Reached with "V =", where the loop above finds no item at all.
            if (entry.names.empty()) return fail("no object named");
            if (entry.names.size() > 3) return fail("a cell holds at most three objects");
            legend[line[0]] = std::move(entry);
        } else {
            return fail("expected [general], [legend] or [grid]");
        }
    }
    // Blank lines around the grid are layout, not rows.
    while (!rows.empty() && trim(rows.back().first).empty())
        rows.pop_back();
    size_t first = 0;
    while (first < rows.size() && trim(rows[first].first).empty())
        ++first;
    // Only the blank rows at the top and bottom go; one between two filled rows stays as an empty
    // row of the room.
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(first));
    if (rows.empty()) {
        n = 0;
        return fail("no [grid] rows");
    }
    size_t width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.first.size());
    // The border ring takes one tile on each side, which leaves the grid two fewer than the room.
    const size_t limit = MAX_ROOM_SIDE - 2;
    if (width > limit || rows.size() > limit) {
        n = rows[std::min(rows.size(), limit + 1) - 1].second;
        return fail("the grid is larger than " + std::to_string(limit) + " x " +
                    std::to_string(limit));
    }
    // A grid with the rows "..V.." and "v...." is 5 x 2, so the room is 7 x 4.
    sk.width = static_cast<int>(width) + 2;
    sk.height = static_cast<int>(rows.size()) + 2;
    for (size_t r = 0; r < rows.size(); ++r) {
        n = rows[r].second;
        const std::string& row = rows[r].first;
        // A row shorter than the widest just ends early, and the rest of its tiles stay empty.
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c] == '.' || row[c] == ' ') continue;
            auto it = legend.find(row[c]);
            if (it == legend.end())
                return fail(std::string("'") + row[c] + "' is not in the legend");
            // Objects come out row by row, left to right, and within a cell in legend order. In
            // the rows "..V.." and "v....", V lands on tile (3, 1) and v on tile (1, 2).
            for (const auto& [name, dir] : it->second.names)
                sk.objects.push_back(
                    {static_cast<int>(c) + 1, static_cast<int>(r) + 1, name, dir, it->second.line});
        }
    }
    return sk;
}

} // namespace rg
