#include "level/rulelist.hpp"

#include "host/host.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace rg {

namespace {

constexpr int ROWS = 12;
constexpr int MAXCOLUMNS = 4;
constexpr int PLACES = ROWS * MAXCOLUMNS; // the last place is kept for the overflow line
constexpr double LINESTEP = 0.8;          // in interface units
constexpr double COLUMNWIDTH = 10;        // in interface units, at most

struct RuleLine {
    std::string text;
    int count = 0;
};

// A rule is listed while any of the text that spelled it is still there and visible.
bool isvisible(const Rule& rule) {
    for (const auto& list : rule.ids)
        for (ObjectId id : list)
            if (const ObjectRecord* o = getobject(id); o && o->visible) return true;
    return false;
}

// The word as rules are written out; a negated word keeps its "not ".
std::string shownword(const std::string& word) {
    const std::string negation = "not ";
    const bool negated = word.compare(0, negation.size(), negation) == 0;
    const std::string bare = negated ? word.substr(negation.size()) : word;
    auto it = word_names.find(bare);
    if (it == word_names.end()) return word;
    return (negated ? negation : "") + it->second;
}

std::string ruletext(const Rule& rule, const std::string& custom) {
    // With a custom rule word every word of the line is that word.
    auto as = [&](const std::string& word) { return custom.empty() ? shownword(word) : custom; };
    auto asstored = [&](const std::string& word) { return custom.empty() ? word : custom; };
    const auto& [target, verb, effect] = rule.triple;

    std::string line = asstored(target) + " ";
    for (size_t i = 0; i < rule.conds.size(); ++i) {
        const Condition& c = rule.conds[i];
        if (c.params.empty()) {
            line = asstored(c.word) + " " + line;
            continue;
        }
        line += as(c.word) + " ";
        for (size_t j = 0; j < c.params.size(); ++j) {
            line += as(c.params[j]) + " ";
            if (j + 1 < c.params.size()) line += "& ";
        }
        if (i + 1 < rule.conds.size()) line += "& ";
    }
    line += asstored(verb) + " " + as(effect);
    for (const std::string& tag : rule.tags)
        if (tag == "mimic") line += " (mimic)";
    return line;
}

// The distinct lines in order of first appearance, each with how often it occurs.
std::vector<RuleLine> rulelines(const std::string& custom) {
    std::vector<RuleLine> lines;
    std::map<std::string, size_t> seen;
    for (const RulePtr& rule : g_features.visualfeatures) {
        if (!isvisible(*rule)) continue;
        std::string text = ruletext(*rule, custom);
        auto [it, fresh] = seen.emplace(text, lines.size());
        if (fresh) lines.push_back({std::move(text), 0});
        ++lines[it->second].count;
    }
    return lines;
}

} // namespace

void writerules(ObjectId /*parent*/, const std::string& name, double x, double y) {
    TextStyle style;
    style.centred = true;
    style.layer = 2;
    style.absolute = true;
    if (!g_features.visualfeatures.empty())
        writetext(langtext("rules_colon"), 0, x, y, name, style);

    const std::string custom = host_read("level", "general", "customruleword");
    const std::vector<RuleLine> lines = rulelines(custom);
    const int n = static_cast<int>(lines.size());
    if (n == 0) return;

    const double unit = g_load.f_tilesize;
    const int columns = std::min((n + ROWS - 1) / ROWS, MAXCOLUMNS);
    const double width =
        std::min(g_load.screenw - 2 * unit, columns * COLUMNWIDTH * unit) / columns;
    // Place k counts from 1, down each column of ROWS in turn; the columns stand centred on x.
    auto place = [&](int k, const std::string& text) {
        const int c = (k - 1) / ROWS;
        const int r = (k - 1) % ROWS + 1;
        const double cx = x + width * (c - columns / 2.0) + width / 2;
        const double cy = y + r * LINESTEP * unit;
        writetext(text, 0, cx, cy, name, style);
    };

    const int written = std::min(n, PLACES - 1);
    for (int k = 1; k <= written; ++k) {
        const RuleLine& line = lines[static_cast<size_t>(k - 1)];
        place(k, line.count == 1 ? line.text : std::to_string(line.count) + " x " + line.text);
    }
    if (n > written) place(PLACES, "(+ " + std::to_string(n - written) + ")");
}

} // namespace rg
