#include "engine/run.hpp"

#include "engine/engine.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "turn/movement.hpp"

#include <algorithm>
#include <sstream>

namespace rg {

namespace {

const char* const KEYS[] = {"right", "up",   "left",    "down",
                            "idle",  "undo", "restart", "restart_instant"};

bool knownkey(const std::string& k) {
    return std::find(std::begin(KEYS), std::end(KEYS), k) != std::end(KEYS);
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep))
        out.push_back(part);
    return out;
}

nlohmann::json rulejson(const Rule& r) {
    nlohmann::json conds = nlohmann::json::array();
    for (const Condition& c : r.conds)
        conds.push_back({c.word, c.params});
    return {{"target", r.triple[0]},
            {"verb", r.triple[1]},
            {"effect", r.triple[2]},
            {"conds", conds},
            {"tags", r.tags}};
}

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

} // namespace

std::optional<std::vector<RunKey>> parsekeys(const std::string& text, std::string& error) {
    std::vector<RunKey> keys;
    for (const std::string& k : split(text, ',')) {
        RunKey rk{k, 1};
        if (k.compare(0, 3, "p2:") == 0) {
            rk = {k.substr(3), 2};
            if (rk.key != "right" && rk.key != "up" && rk.key != "left" && rk.key != "down" &&
                rk.key != "idle") {
                error = "not a key for player 2: \"" + k + "\"";
                return std::nullopt;
            }
        } else if (!knownkey(k)) {
            error = "not a key: \"" + k + "\"";
            return std::nullopt;
        }
        keys.push_back(rk);
    }
    return keys;
}

std::optional<std::array<std::string, 3>> parseask(const std::string& text) {
    auto parts = split(text, ',');
    if (parts.size() != 3) return std::nullopt;
    for (const auto& p : parts)
        if (p.empty()) return std::nullopt;
    return std::array<std::string, 3>{parts[0], parts[1], parts[2]};
}

void playkey(const RunKey& key) {
    command(key.key, key.player);
    if (key.key == "undo") engine_undo();
}

nlohmann::json statejson(int keysplayed, const std::vector<std::array<std::string, 3>>& asks) {
    nlohmann::json j;
    const LevelSource* L = engine_currentlevel();
    std::string name = L ? L->ld.get("general", "name") : "";
    if (name.empty() && L) name = L->level;
    j["level"] = name;
    j["width"] = g_load.roomsizex;
    j["height"] = g_load.roomsizey;
    j["keys"] = keysplayed;
    nlohmann::json units = nlohmann::json::array();
    for (const ObjectRecord* u : liveunits())
        units.push_back({{"id", static_cast<int>(u->values[ID])},
                         {"name", u->strings[UNITNAME]},
                         {"x", static_cast<int>(u->values[XPOS])},
                         {"y", static_cast<int>(u->values[YPOS])},
                         {"dir", static_cast<int>(u->values[DIR])},
                         {"float", u->values[FLOAT]}});
    j["units"] = units;
    j["features"] = nlohmann::json::array();
    for (const RulePtr& r : g_features.features)
        j["features"].push_back(rulejson(*r));
    j["visualfeatures"] = nlohmann::json::array();
    for (const RulePtr& r : g_features.visualfeatures)
        j["visualfeatures"].push_back(rulejson(*r));
    j["answers"] = nlohmann::json::array();
    for (const auto& a : asks) {
        nlohmann::json holds = nlohmann::json::array();
        if (a[0] == "level") {
            if (hasfeature("level", a[1], a[2], 1)) holds.push_back(1);
        } else {
            for (const ObjectRecord* u : liveunits())
                if (u->strings[UNITNAME] == a[0] &&
                    hasfeature(a[0], a[1], a[2], u->fixed, static_cast<int>(u->values[XPOS]),
                               static_cast<int>(u->values[YPOS])))
                    holds.push_back(static_cast<int>(u->values[ID]));
        }
        j["answers"].push_back({{"ask", a[0] + "," + a[1] + "," + a[2]}, {"holds", holds}});
    }
    j["events"] = engine().events;
    j["undo_records"] = g_undo.undobuffer.size();
    j["room"] = {{"dir", g_movement.mapdir},
                 {"rotation", g_movement.maprotation},
                 {"xoffset", g_load.Xoffset},
                 {"yoffset", g_load.Yoffset}};
    return j;
}

nlohmann::json callsjson(const std::vector<HostCall>& calls) {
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

std::string statetext(int keysplayed) {
    std::ostringstream out;
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (int x = 0; x < w; ++x)
        rows[0][static_cast<size_t>(x)] = rows[static_cast<size_t>(h - 1)][static_cast<size_t>(x)] =
            '#';
    for (int y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)][0] = rows[static_cast<size_t>(y)][static_cast<size_t>(w - 1)] =
            '#';
    for (const ObjectRecord* u : liveunits()) {
        int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const std::string& n = u->strings[NAME];
        char c = n.empty() ? '?' : n[0];
        if (u->strings[UNITTYPE] == "text") c = static_cast<char>(std::toupper(c));
        rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    }
    for (const auto& r : rows)
        out << r << '\n';
    out << "keys: " << keysplayed << "  undo records: " << g_undo.undobuffer.size() << '\n';
    for (const RulePtr& r : g_features.features)
        out << r->triple[0] << ' ' << r->triple[1] << ' ' << r->triple[2] << '\n';
    for (const std::string& e : engine().events)
        out << "event: " << e << '\n';
    return out.str();
}

} // namespace rg
