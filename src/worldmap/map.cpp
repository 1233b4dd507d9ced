#include "worldmap/map.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <algorithm>

namespace rg {

MapState g_map;

void sublevel(const std::string& name, int lnum, int /*ltype*/) {
    ObjectRecord* gd = g_load.generaldata;
    if (!gd) return;
    auto& tree = g_map.leveltree;
    auto& ids = g_map.leveltree_id;
    const std::string oldlast = tree.empty() ? "" : tree.back();
    const std::string oldparent = tree.size() >= 2 ? tree[tree.size() - 2] : "";
    std::string previous = name;
    auto it = std::find(tree.begin(), tree.end(), name);
    if (it != tree.end()) {
        size_t keep = static_cast<size_t>(it - tree.begin()) + 1;
        tree.resize(keep);
        ids.resize(keep);
        previous = oldparent;
    } else {
        tree.push_back(name);
        ids.push_back(std::to_string(lnum));
    }
    gd->strings[CURRLEVEL] = name;
    gd->strings[PARENT] = tree.size() >= 2 ? tree[tree.size() - 2] : "";
    if (g_load.generaldata2) g_load.generaldata2->strings[PREVIOUSLEVEL] = oldlast;
    host_store("save", gd->strings[WORLD], "Previous", previous);
    gd->strings[LEVELNUMBER_NAME] = ids.back();
}

} // namespace rg
