#include "worldmap/leveltree.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "worldmap/map.hpp"

namespace rg {

namespace {

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? "," : "") + list[i];
    return out;
}

} // namespace

std::string uplevel() {
    ObjectRecord* gd = g_load.generaldata;
    if (!gd) return "";
    const std::string old = gd->strings[CURRLEVEL];
    if (g_load.generaldata2) g_load.generaldata2->strings[PREVIOUSLEVEL] = old;
    host_store("save", gd->strings[WORLD], "Previous", old);
    g_map.latestleveldetails = {};
    auto& tree = g_map.leveltree;
    auto& ids = g_map.leveltree_id;
    const size_t n = tree.size();
    if (n == 0) host_alert("Already at map root");
    gd->strings[PARENT] = n > 2 ? tree[n - 3] : "";
    gd->strings[CURRLEVEL] = n > 1 ? tree[n - 2] : "";
    if (!tree.empty()) tree.pop_back();
    if (!ids.empty()) ids.pop_back();
    return old;
}

void storeleveltree(const std::vector<std::string>& tree, const std::vector<std::string>& tree_id) {
    g_map.leveltree = tree;
    g_map.leveltree_id.clear();
    for (size_t i = 0; i < tree.size() && i < tree_id.size(); ++i)
        g_map.leveltree_id.push_back(tree_id[i]);
    ObjectRecord* gd = g_load.generaldata;
    if (!gd) return;
    gd->strings[CURRLEVEL] = tree.empty() ? "" : tree.back();
    gd->strings[PARENT] = tree.size() > 1 ? tree[tree.size() - 2] : "";
    if (g_load.generaldata2)
        g_load.generaldata2->strings[LEVELSURROUNDS] =
            host_read("save", gd->strings[WORLD], "levelsurrounds");
}

std::string getleveltree() {
    return joined(g_map.leveltree);
}

std::string getleveltree_id() {
    return joined(g_map.leveltree_id);
}

} // namespace rg
