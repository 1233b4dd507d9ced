#include "level/tools.hpp"

#include "level/constants.hpp"
#include "level/load.hpp"

namespace rg {

std::string getname(const ObjectRecord& unit, bool meta) {
    if (!meta && unit.strings[UNITTYPE] == "text") return "text";
    return unit.strings[UNITNAME];
}

bool inbounds(int x, int y, int style) {
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    if (style == 1) return x > 0 && y > 0 && x < w - 1 && y < h - 1;
    return x >= 0 && y >= 0 && x < w && y < h;
}

// uncalled: the data folder for host code; the game names its folders where it reads.
std::string getpath(int root) {
    if (root == 1) return "Data/";
    return "Data/Worlds/" + (g_load.generaldata ? g_load.generaldata->strings[WORLD] : "") + "/";
}

// uncalled: a utility for copying condition lists; the rules copy them as values.
CondList& copyconds(CondList& list, const CondList& conds) {
    for (const Condition& c : conds)
        list.push_back(Condition{c.word, c.params});
    return list;
}

std::string gettablestring(const std::vector<std::string>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += list[i];
    }
    return out;
}

std::string gettablestring(const std::vector<int>& list) {
    std::vector<std::string> texts;
    for (int v : list)
        texts.push_back(std::to_string(v));
    return gettablestring(texts);
}

std::string flipnot(const std::string& text) {
    if (text.compare(0, 4, "not ") == 0) return text.substr(4);
    return "not " + text;
}

} // namespace rg
