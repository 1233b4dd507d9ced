/*
 * Turns written keys into play and the resulting play into JSON or a text picture. A key list is
 * split and checked as a whole before any of it is played; each key is then offered in a fixed
 * order to the debug entries, the cutscene, the tutorial, the menus and the map, and what none of
 * them takes goes to command. The report functions read the same engine globals that the keys
 * change (units, rules, undo buffer, map), so they describe the moment they are called. Names may
 * hold broken bytes, so text leaves through validutf8 and JSON is printed through dumpjson.
 */
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/visuals.hpp"

#include "engine/cutscenes.hpp"
#include "engine/engine.hpp"
#include "engine/progress.hpp"
#include "engine/tutorialhost.hpp"
#include "level/constants.hpp"
#include "level/debug.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "menus/captions.hpp"
#include "menus/text.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "turn/movement.hpp"
#include "worldmap/map.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace rg {

namespace {

// The plain play keys accepted for player 1. playkey treats two of them apart from the rest:
// "select" enters a level from the map, and "undo" needs a second call after command.
const char* const KEYS[] = {"right",           "up",    "left", "down", "idle", "undo", "restart",
                            "restart_instant", "select"};

bool knownkey(const std::string& k) {
    return std::find(std::begin(KEYS), std::end(KEYS), k) != std::end(KEYS);
}

// The developer entries on debug keys: "debug:NAME", and "debug:NAME:X:Y" for those that
// look at a cell. Their lines go to the log (and to --calls as host_alert).
struct DebugEntry {
    const char* name;
    // Each row of the table sets either run or runat. parsedebugkey reads a set run as "takes no
    // cell", and playkey calls runat without a check when run is null, so a new row must fill
    // exactly one of the two.
    void (*run)();
    void (*runat)(int x, int y);
};
const DebugEntry DEBUG_ENTRIES[] = {
    {"listrules", listrules, nullptr},         {"menudebug", menudebug, nullptr},
    {"editordebug", editordebug, nullptr},     {"restore", restore, nullptr},
    {"debugfunction", debugfunction, nullptr}, {"fixspriteroot", fixspriteroot, nullptr},
    {"objlist_debug", nullptr, objlist_debug}, {"debugpoint", nullptr, debugpoint},
};

struct DebugKey {
    // Points into the constant table, so it stays valid for the whole run. A key returned by
    // parsedebugkey has it set.
    const DebugEntry* entry = nullptr;
    int x = 0, y = 0;
};

// Used twice: parsekeys calls it to accept a key and playkey calls it again to run it.
// "debug:debugpoint:3:4" splits into "debugpoint", "3" and "4" and gives that entry with x 3 and y
// 4; an unknown name or a wrong number of parts gives none.
std::optional<DebugKey> parsedebugkey(const std::string& k) {
    if (k.compare(0, 6, "debug:") != 0) return std::nullopt;
    std::vector<std::string> parts;
    std::stringstream in(k.substr(6));
    for (std::string part; std::getline(in, part, ':');)
        parts.push_back(part);
    // A bare "debug:" leaves nothing to read, and parts[0] below needs at least one part.
    if (parts.empty()) return std::nullopt;
    for (const DebugEntry& e : DEBUG_ENTRIES) {
        if (parts[0] != e.name) continue;
        DebugKey key{&e};
        // An entry that takes no cell refuses one: "debug:listrules:1:2" has three parts and is no
        // key.
        if (e.run) return parts.size() == 1 ? std::optional(key) : std::nullopt;
        if (parts.size() != 3) return std::nullopt;
        const auto x = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), key.x);
        const auto y = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), key.y);
        // from_chars stops quietly at the first character it cannot use, so "3x" would read as 3;
        // comparing the end pointers makes the whole part count. Negative numbers pass, and
        // nothing here compares the cell with the room's size.
        if (x.ec != std::errc{} || y.ec != std::errc{} ||
            x.ptr != parts[1].data() + parts[1].size() ||
            y.ptr != parts[2].data() + parts[2].size())
            return std::nullopt;
        return key;
    }
    return std::nullopt;
}

// Empty parts in the middle are kept, but a closing separator adds none: "a,,b" gives three parts,
// "a,b," gives two and "" gives none.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

nlohmann::json rulejson(const Rule& r) {
    // Made an array up front so that a rule without conditions prints [] and not null. Each
    // condition becomes a pair [word, params].
    nlohmann::json conds = nlohmann::json::array();
    for (const Condition& c : r.conds)
        conds.push_back({c.word, c.params});
    return {{"target", r.triple[0]},
            {"verb", r.triple[1]},
            {"effect", r.triple[2]},
            {"conds", conds},
            {"tags", r.tags}};
}

// The pointers still belong to the unit list and are good only until units are removed. Sorting by
// row, then column, then id makes the output independent of the list's own order: a unit at x 5, y
// 2 comes before one at x 1, y 3.
std::vector<ObjectRecord*> liveunits() {
    std::vector<ObjectRecord*> out;
    for (ObjectRecord* u : g_units.units)
        if (!u->flags[DEAD]) out.push_back(u);
    std::sort(out.begin(), out.end(), [](const ObjectRecord* a, const ObjectRecord* b) {
        return std::tuple(a->values[YPOS], a->values[XPOS], a->values[ID]) <
               std::tuple(b->values[YPOS], b->values[XPOS], b->values[ID]);
    });
    return out;
}

// "text" and "all" divide the units between them by type, so no unit answers to both. Any other
// target must equal the unit's name exactly.
bool standsfor(const std::string& target, const ObjectRecord& u) {
    if (target == "text") return u.strings[UNITTYPE] == "text";
    if (target == "all") return u.strings[UNITTYPE] != "text";
    return u.strings[UNITNAME] == target;
}

// The playfield cells without a unit, row by row.
std::vector<std::array<int, 2>> emptycells(const std::vector<ObjectRecord*>& units) {
    // Built from the units handed in. answers passes the live ones, so a cell that holds only dead
    // units counts as empty.
    std::set<std::pair<int, int>> taken;
    for (const ObjectRecord* u : units)
        taken.insert({static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS])});
    std::vector<std::array<int, 2>> out;
    // The outermost ring of the room is its border and is left out. In a room 10 wide and 5 high x
    // runs from 1 to 8 and y from 1 to 3, so at most 24 cells come back.
    for (int y = 1; y < g_load.roomsizey - 1; ++y)
        for (int x = 1; x < g_load.roomsizex - 1; ++x)
            if (!taken.count({x, y})) out.push_back({x, y});
    return out;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0.
size_t utf8length(const std::string& text, size_t i) {
    // char may be signed, and then a byte such as 0xE2 would be negative and pass the test for
    // ASCII below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF; // the range of the second byte
    // 0x80 to 0xC1 fall through to the last branch: they are continuation bytes, or lead bytes
    // that could only begin an overlong form.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0; // no overlong forms
        if (b == 0xED) hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the bytes after the first are read: a three-byte lead with only one byte
    // behind it ends here instead of reading past the text.
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

} // namespace

// Valid sequences are copied whole. After a bad byte the scan goes on at the very next byte, so
// nothing readable behind it is lost: 0xE2 0x82 followed by "a" gives two replacement marks and
// then the "a".
std::string validutf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8length(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::string dumpjson(const nlohmann::json& j) {
    // The -1 asks for no line breaks or indentation, and the false keeps non-ASCII letters as they
    // are instead of writing them as escape codes.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// All or nothing: the first bad key drops those already collected, so a caller never plays half of
// a faulty list. The "p2:" prefix is taken off, and "p2:left" becomes the key "left" with player
// 2.
std::optional<std::vector<RunKey>> parsekeys(const std::string& text, std::string& error) {
    std::vector<RunKey> keys;
    for (const std::string& k : splitkeys(text)) {
        RunKey rk{k, 1};
        if (k.compare(0, 3, "p2:") == 0) {
            rk = {k.substr(3), 2};
            // Player 2 has only the directions and idle. Undo, restart, select, menu and debug
            // keys act on the whole game and are refused with the prefix.
            if (rk.key != "right" && rk.key != "up" && rk.key != "left" && rk.key != "down" &&
                rk.key != "idle") {
                error = "not a key for player 2: \"" + k + "\"";
                return std::nullopt;
            }
        } else if (!knownkey(k) && !menu_knownkey(k) && !parsedebugkey(k)) {
            error = "not a key: \"" + k + "\"";
            return std::nullopt;
        }
        keys.push_back(rk);
    }
    return keys;
}

std::vector<std::string> splitkeys(const std::string& text) {
    // Starts with one empty key so that back() has something to append to from the first character
    // on.
    std::vector<std::string> keys(1);
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character stands for itself. The ++i in the next line steps
        // over the escaped character, so it is not looked at again as a separator.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\'))
            keys.back() += text[++i];
        else if (text[i] == ',')
            keys.emplace_back();
        else
            keys.back() += text[i];
    }
    // Drops just one empty key at the end: "right," gives "right", while "right,," gives "right"
    // and an empty key.
    if (keys.back().empty() && (text.empty() || text.back() == ',')) keys.pop_back();
    return keys;
}

// The backslash is escaped along with the comma; otherwise a key that ends in a backslash would
// swallow the comma put after it in a list. "20,15" is written as "20\,15".
std::string escapekey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == ',' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::optional<Ask> parseask(const std::string& text) {
    auto parts = split(text, ',');
    // The count alone is not enough, since split keeps empty parts in the middle: "baba,,you" has
    // three parts and is turned away by the loop below.
    if (parts.size() != 3) return std::nullopt;
    for (const auto& p : parts)
        if (p.empty()) return std::nullopt;
    return Ask{parts[0], parts[1], parts[2]};
}

void playkey(const RunKey& key) {
    // Debug entries come first, so they run even when a cutscene, a tutorial or an open menu would
    // take the key.
    if (const auto debug = parsedebugkey(key.key)) {
        if (debug->entry->run)
            debug->entry->run();
        else
            debug->entry->runat(debug->x, debug->y);
        return;
    }
    if (cutscene_takeskey(key.key)) return;
    if (tutorialhost_takeskey(key.key)) return; // a tutorial's slides, whatever lies beneath
    if (menu_playkey(key)) return; // the menus' keys, and every key while a menu is open
    // Reached only when no menu took the key, so "select" confirms in a menu before it can enter a
    // level on the map.
    if (key.key == "select") {
        progress_select();
        return;
    }
    command(key.key, key.player);
    // command gets "undo" like any other key, and the undo sequence follows it, so the two calls
    // must stay in this order.
    if (key.key == "undo") engine_undo();
}

// Falls back from the name in the level's data to its file name, and to "" when no level is
// loaded.
std::string levelname() {
    const LevelSource* L = engine_currentlevel();
    std::string name = L ? L->ld.get("general", "name") : "";
    if (name.empty() && L) name = L->level;
    return name;
}

std::string shownlevelname() {
    const LevelSource* level = engine_currentlevel();
    if (!level) return levelname();
    // Looked up once for each level and language: the front ends ask at every frame.
    static std::string key, translated;
    const std::string lang = currentlanguage();
    const std::string now = level->pack + "/" + level->level + "/" + lang;
    // The language is part of the key, so changing it causes a new lookup. An empty result is
    // remembered too, which spares an untranslated level the lookup at each frame.
    if (now != key) {
        key = now;
        translated = translatedlevelname(level->level);
        // English skips the language file, since the level's own name serves there. For other
        // languages the file is set before the read, and a level "maze" in the pack "demo" is
        // looked up as "demo_maze_name".
        if (translated.empty() && lang != "en") {
            host_setfile("lang", langfile(lang));
            translated = host_read("lang", "texts", level->pack + "_" + level->level + "_name");
        }
    }
    return translated.empty() ? levelname() : translated;
}

// Gives one answer for each ask, in the same order. The live units are gathered once and shared by
// all asks, as asking changes nothing about them.
std::vector<Answer> answers(const std::vector<Ask>& asks) {
    std::vector<Answer> out;
    const std::vector<ObjectRecord*> units = liveunits();
    for (const Ask& a : asks) {
        Answer answer{a[0] + "," + a[1] + "," + a[2], {}, {}};
        if (a[0] == "level") {
            // The 1 here and the 2 for empty cells go where the unit loop passes u->fixed: they
            // tell hasfeature that it is asked about the level or about an empty cell.
            if (hasfeature("level", a[1], a[2], 1)) answer.holds.push_back(1);
        } else if (a[0] == "empty") {
            for (const auto& [x, y] : emptycells(units))
                if (hasfeature("empty", a[1], a[2], 2, x, y)) answer.cells.push_back({x, y});
        } else {
            // Each unit is asked by its own name, which also brings in the rules on its groups.
            for (const ObjectRecord* u : units)
                if (standsfor(a[0], *u) && hasfeature(u->strings[UNITNAME], a[1], a[2], u->fixed,
                                                      static_cast<int>(u->values[XPOS]),
                                                      static_cast<int>(u->values[YPOS])))
                    answer.holds.push_back(static_cast<int>(u->values[ID]));
        }
        out.push_back(std::move(answer));
    }
    return out;
}

// nlohmann::json keeps the keys of an object sorted, so the order of the lines here does not set
// the order in the output. The key count is the caller's and is not checked against anything.
nlohmann::json statejson(int keysplayed, const std::vector<Ask>& asks) {
    nlohmann::json j;
    j["level"] = levelname();
    j["width"] = g_load.roomsizex;
    j["height"] = g_load.roomsizey;
    j["keys"] = keysplayed;
    j["frames"] = engine().clock.frame;
    nlohmann::json units = nlohmann::json::array();
    for (const ObjectRecord* u : liveunits()) {
        nlohmann::json unit = {
            {"id", static_cast<int>(u->values[ID])},   {"name", u->strings[UNITNAME]},
            {"x", static_cast<int>(u->values[XPOS])},  {"y", static_cast<int>(u->values[YPOS])},
            {"dir", static_cast<int>(u->values[DIR])}, {"float", u->values[FLOAT]}};
        // Only units that lead to a level carry these two keys; a reader must allow for their
        // absence.
        if (!u->strings[U_LEVELFILE].empty()) {
            unit["levelfile"] = u->strings[U_LEVELFILE];
            unit["completed"] = static_cast<int>(u->values[COMPLETED]);
        }
        units.push_back(std::move(unit));
    }
    j["units"] = units;
    j["features"] = nlohmann::json::array();
    for (const RulePtr& r : g_features.features)
        j["features"].push_back(rulejson(*r));
    j["visualfeatures"] = nlohmann::json::array();
    for (const RulePtr& r : g_features.visualfeatures)
        j["visualfeatures"].push_back(rulejson(*r));
    j["answers"] = nlohmann::json::array();
    for (const Answer& a : answers(asks))
        j["answers"].push_back({{"ask", a.ask}, {"holds", a.holds}, {"cells", a.cells}});
    j["events"] = engine().events;
    j["undo_records"] = g_undo.undobuffer.size();
    // Particles on screen (property, burst and ambient ones): never units.
    j["particles"] = visuals_count(VisualKind::Particle) + visuals_count(VisualKind::Burst) +
                     visuals_count(VisualKind::Ambient);
    j["room"] = {{"dir", g_movement.mapdir},
                 {"rotation", g_movement.maprotation},
                 {"xoffset", g_load.Xoffset},
                 {"yoffset", g_load.Yoffset}};
    // progressjson and cutscenejson write straight into this object. A key name used in two places
    // would silently replace the earlier value.
    progressjson(j);
    cutscenejson(j);
    j["menu"] = menujson();
    j["texts"] = textsjson();
    // The editor tutorial running over the menus or the editor; no key while none runs.
    if (auto tutorial = tutorialjson()) j["tutorial"] = *tutorial;
    return j;
}

void cutscenejson(nlohmann::json& j) {
    const std::optional<CutsceneStatus> s = cutscene_status();
    // Both results of the ?: must have one type, hence the null wrapped as JSON. The keys are
    // written either way, so a reader can tell "none" from a missing key.
    j["cutscene"] = s ? nlohmann::json{{"name", s->name}, {"phase", s->phase}, {"timer", s->timer}}
                      : nlohmann::json(nullptr);
    j["credits"] = credits_showing()
                       ? nlohmann::json{{"menu", "endcredits"}, {"lines", credits_lines()}}
                       : nlohmann::json(nullptr);
}

nlohmann::json cursorjson() {
    const ObjectRecord* gd4 = g_load.generaldata4;
    const ObjectRecord* c = gd4 && gd4->values[MAINCURSOR] > 0
                                ? getobject(static_cast<ObjectId>(gd4->values[MAINCURSOR]))
                                : nullptr;
    // The cursor id may be 0, or its object may be gone or dead; each of these gives null instead
    // of a stale position.
    if (!c || c->flags[DEAD]) return nullptr;
    // The level file of the entrance the cursor stands on, "" on a path or nothing.
    const ObjectRecord* stop = c->values[CURSOR_ONLEVEL] > 0
                                   ? getobject(static_cast<ObjectId>(c->values[CURSOR_ONLEVEL]))
                                   : nullptr;
    return {{"x", static_cast<int>(c->values[XPOS])},
            {"y", static_cast<int>(c->values[YPOS])},
            {"onlevel", stop ? stop->strings[U_LEVELFILE] : ""}};
}

void progressjson(nlohmann::json& j) {
    const ObjectRecord* gd = g_load.generaldata;
    j["pack"] = gd ? gd->strings[WORLD] : "";
    // The slot number defaults to 0, which could pass for a real slot, so it is shown only while
    // pack play is active.
    j["slot"] = g_progress.active ? nlohmann::json(g_progress.slot) : nlohmann::json(nullptr);
    j["current"] = gd ? gd->strings[CURRLEVEL] : "";
    j["leveltree"] = g_map.leveltree;
    nlohmann::json paths = nlohmann::json::array();
    // The list holds ids, not pointers. An id whose object no longer exists is passed over.
    for (ObjectId id : g_map.paths)
        if (const ObjectRecord* p = getobject(id))
            paths.push_back({{"x", static_cast<int>(p->values[XPOS])},
                             {"y", static_cast<int>(p->values[YPOS])},
                             {"style", static_cast<int>(p->values[PATH_STYLE])},
                             {"gate", static_cast<int>(p->values[PATH_GATE])},
                             {"requirement", static_cast<int>(p->values[PATH_REQUIREMENT])}});
    j["paths"] = paths;
    j["cursor"] = cursorjson();
    // Starts as an object so that a missing or empty save store prints {} and not null.
    nlohmann::json save = nlohmann::json::object();
    if (const StoreDocument* doc = savedocument())
        for (const std::string& section : doc->sections()) {
            nlohmann::json entries = nlohmann::json::object();
            for (const std::string& key : doc->keys(section))
                entries[key] = doc->get(section, key);
            save[section] = std::move(entries);
        }
    j["save"] = save;
}

nlohmann::json callsjson(const std::vector<HostCall>& calls) {
    // Matched by the exact name of the call. A new call that is made at every frame has to be
    // added here, or it will flood the output.
    static const char* const perframe[] = {"host_animframe", "host_drawtext", "host_letterclear",
                                           "host_getunits", "host_getfixed"};
    nlohmann::json out = nlohmann::json::array();
    for (const HostCall& c : calls) {
        if (std::find(std::begin(perframe), std::end(perframe), c.fn) != std::end(perframe))
            continue;
        nlohmann::json call = nlohmann::json::array({c.fn});
        for (const HostArg& a : c.args) {
            if (const auto* d = std::get_if<double>(&a))
                call.push_back(*d);
            else if (const auto* t = std::get_if<std::string>(&a))
                call.push_back(*t);
            else if (const auto* b = std::get_if<bool>(&a))
                call.push_back(*b ? 1 : 0);
            else
                call.push_back(nullptr);
        }
        out.push_back(std::move(call));
    }
    return out;
}

std::string statetext(int keysplayed, const std::vector<Ask>& asks) {
    std::ostringstream out;
    out << "level: " << levelname() << '\n';
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    // One string for each row, filled with dots. The border loops below write the first and last
    // row and column unchecked, so the room must be at least one cell wide and high.
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (int x = 0; x < w; ++x)
        rows[0][static_cast<size_t>(x)] = rows[static_cast<size_t>(h - 1)][static_cast<size_t>(x)] =
            '#';
    for (int y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)][0] = rows[static_cast<size_t>(y)][static_cast<size_t>(w - 1)] =
            '#';
    // Drawn after the border, so a unit on the edge shows over the "#". liveunits sorts by id
    // within a cell, so of several units in one cell the highest id is the one seen.
    for (const ObjectRecord* u : liveunits()) {
        int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const std::string& n = u->strings[NAME];
        // A first byte from 0x80 up is part of a longer character. Replacing it with "?" keeps one
        // byte for each cell and gives toupper only values it accepts.
        char c = n.empty() || static_cast<unsigned char>(n[0]) >= 0x80 ? '?' : n[0];
        if (u->strings[UNITTYPE] == "text") c = static_cast<char>(std::toupper(c));
        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    }
    for (const auto& r : rows)
        out << r << '\n';
    out << "keys: " << keysplayed << "  undo records: " << g_undo.undobuffer.size() << '\n';
    // Rules are listed as bare triples; their conditions appear only in the JSON form.
    for (const RulePtr& r : g_features.features)
        out << r->triple[0] << ' ' << r->triple[1] << ' ' << r->triple[2] << '\n';
    for (const std::string& e : engine().events)
        out << "event: " << e << '\n';
    for (const Answer& a : answers(asks)) {
        out << "ask " << a.ask << ':';
        for (int id : a.holds)
            out << ' ' << id;
        for (const auto& [x, y] : a.cells)
            out << ' ' << x << ',' << y;
        out << (a.holds.empty() && a.cells.empty() ? " none\n" : "\n");
    }
    return validutf8(out.str());
}

} // namespace rg
