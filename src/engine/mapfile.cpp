/*
 * Converts between level map text and a LevelMap. Parsing works line by line: each line loses its
 * comment, is split into words, and is then taken as the header, the size or an object, in that
 * order, because objects are checked against the size. The map under construction stays local, so
 * the first bad line drops it whole and leaves only the error. Writing goes the other way and
 * checks nothing, so a map that breaks the parser's limits is written out but refused when read
 * back.
 */
#include "engine/mapfile.hpp"

#include <charconv>
#include <sstream>

namespace rg {

namespace {

const char* const HEADER = "rulegrid map 1";
constexpr size_t MAX_OBJECTS = 200000; // far above any playable level; keeps bad files bounded

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The whole string must be one number that fits an int: "12" passes, while "", "12x", "+12" and an
// overflowing value all fail.
bool toint(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first comma only, so "3,4" gives 3 and 4, but "3,4,5" fails because toint refuses
// "4,5".
bool topair(const std::string& s, int& a, int& b) {
    size_t comma = s.find(',');
    return comma != std::string::npos && toint(s.substr(0, comma), a) &&
           toint(s.substr(comma + 1), b);
}

} // namespace

int facingnumber(const std::string& word) {
    static const char* names[] = {"right", "up", "left", "down"};
    for (int i = 0; i < 4; ++i)
        if (word == names[i]) return i;
    return -1;
}

const char* facingword(int dir) {
    static const char* names[] = {"right", "up", "left", "down"};
    return dir >= 0 && dir < 4 ? names[dir] : "right";
}

std::optional<LevelMap> parsemap(const std::string& text, ParseError& error,
                                 const TileCheck& known) {
    LevelMap map;
    bool header = false, size = false;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Captures n by reference, so the error carries the line being read at the moment of failure.
    auto fail = [&](const std::string& msg) {
        error = {n, msg};
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t hash = line.find('#');
        std::vector<std::string> w = words(hash == std::string::npos ? line : line.substr(0, hash));
        if (w.empty()) continue;
        if (!header) {
            // Compares the whole line, not its words, so a trailing space or comment after the
            // header is refused; blank and comment lines before it were already skipped.
            if (line != HEADER) return fail(std::string("expected \"") + HEADER + "\"");
            header = true;
            continue;
        }
        if (w[0] == "size") {
            if (size) return fail("size given twice");
            if (w.size() != 3 || !toint(w[1], map.width) || !toint(w[2], map.height))
                return fail("expected \"size WIDTH HEIGHT\"");
            if (map.width < 3 || map.height < 3 || map.width > MAX_ROOM_SIDE ||
                map.height > MAX_ROOM_SIDE)
                return fail("room size must be 3.." + std::to_string(MAX_ROOM_SIDE) +
                            " cells a side, border included");
            size = true;
            continue;
        }
        if (!size) return fail("expected \"size WIDTH HEIGHT\" before the objects");
        MapObject o;
        if (w.size() < 5 || !toint(w[0], o.x) || !toint(w[1], o.y) || !toint(w[2], o.layer) ||
            !topair(w[4], o.col, o.row))
            return fail("expected \"X Y LAYER FACING COL,ROW [name]\"");
        o.dir = facingnumber(w[3]);
        if (o.dir < 0) return fail("unknown facing \"" + w[3] + "\"");
        // The outermost ring is border. With width 5, x may be 1 to 3, since 0 and 4 are border
        // columns.
        if (o.x < 1 || o.y < 1 || o.x > map.width - 2 || o.y > map.height - 2)
            return fail("object outside the playfield");
        if (o.layer < 0 || o.layer > 2) return fail("layer must be 0, 1 or 2");
        if (o.col < 0 || o.row < 0 || o.col > 254 || o.row > 254)
            return fail("tile position out of range");
        if (known && !known(o.col, o.row))
            return fail("no object has tile " + std::to_string(o.col) + "," +
                        std::to_string(o.row));
        // Only the sixth word is kept; further words on the line are ignored.
        if (w.size() > 5) o.note = w[5];
        if (map.objects.size() >= MAX_OBJECTS) return fail("too many objects");
        map.objects.push_back(o);
    }
    n = 0; // what is missing is missing from the whole file
    if (!header) return fail(std::string("empty map: expected \"") + HEADER + "\"");
    if (!size) return fail("missing \"size WIDTH HEIGHT\"");
    return map;
}

std::string writemap(const LevelMap& map) {
    std::ostringstream out;
    out << HEADER << "\nsize " << map.width << ' ' << map.height << '\n';
    out << "# x y layer facing tile name\n";
    for (const MapObject& o : map.objects) {
        out << o.x << ' ' << o.y << ' ' << o.layer << ' ' << facingword(o.dir) << ' ' << o.col
            << ',' << o.row;
        if (!o.note.empty()) out << ' ' << o.note;
        out << '\n';
    }
    return out.str();
}

} // namespace rg
