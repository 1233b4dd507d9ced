/*
 * Moves the player up and down a stack of level files kept in g_map, with a parallel list of
 * display ids, and copies the result into general-data string slots. Entering pushes or cuts the
 * stack, leaving pops it, and a change swaps the top entry. Ids come from getlevelid, which looks
 * in the language and level stores before building one from a number, and getlevelnumber turns the
 * last ids into the caption. The two lists must match position for position, so functions that
 * index the ids resize them first.
 */
#include "worldmap/leveltree.hpp"

#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "menus/menu.hpp"
#include "worldmap/map.hpp"

#include <algorithm>

namespace rg {

namespace {

// Returns a reference, so assigning to the result writes the slot. It does not check the record:
// callers test g_load.generaldata first.
std::string& gdstring(int slot) {
    return g_load.generaldata->strings[slot];
}

std::string pack() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

void storeprevious(const std::string& level) {
    host_store("save", pack(), "Previous", level);
}

std::string numbertext(std::optional<int> n) {
    return n ? std::to_string(*n) : "nil";
}

// The level store is bound to a level of the pack only when both names can stand in a path.
void bindlevel(const std::string& level) {
    // When either name fails the check the store stays bound to whatever it had before, so
    // getlevelid tests the level name again before it reads.
    if (is_safe_name(pack()) && is_safe_name(level))
        host_setfile("level", "Data/Worlds/" + pack() + "/" + level + ".ld");
}

// Current level and parent from the tree as it stands: the last and second-last entries.
void settopslots() {
    const auto& tree = g_map.leveltree;
    gdstring(CURRLEVEL) = tree.empty() ? "" : tree.back();
    gdstring(PARENT) = tree.size() > 1 ? tree[tree.size() - 2] : "";
}

std::string join(const std::vector<std::string>& list, const char* emptynote) {
    if (list.empty()) {
        host_print(emptynote);
        return "";
    }
    std::string out;
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? "," : "") + list[i];
    return out;
}

} // namespace

void sublevel(const std::string& name, std::optional<int> lnum, int ltype) {
    if (!g_load.generaldata) return;
    host_print("sublevel " + name + ", " + numbertext(lnum) + ", " + std::to_string(ltype));
    auto& tree = g_map.leveltree;
    auto& ids = g_map.leveltree_id;
    // Missing ids become empty strings, which makes ids[i - 1] and ids.back() valid below and lets
    // an empty id be filled in later.
    ids.resize(tree.size());
    // Copied, not referenced, because the tree is changed before the old top is used for the last
    // time.
    const std::string oldtop = tree.empty() ? "" : tree.back();
    if (g_load.generaldata2) g_load.generaldata2->strings[PREVIOUSLEVEL] = oldtop;
    storeprevious(name);

    // A level already in the tree: everything after it goes and it is the top again. The
    // first occurrence counts, so the tree keeps no name twice from here on.
    bool found = false;
    auto it = std::find(tree.begin(), tree.end(), name);
    if (it != tree.end()) {
        found = true;
        const size_t keep = static_cast<size_t>(it - tree.begin()) + 1;
        for (size_t i = tree.size(); i > keep; --i)
            host_print("Removed " + std::to_string(i) + " from leveltree. (" + tree[i - 1] + ", " +
                       ids[i - 1]);
        // Replaces the "Previous" stored above: going back to a level that lies deeper in the tree
        // records the level that was left, not the one entered.
        if (tree.size() > keep) storeprevious(oldtop);
        tree.resize(keep);
        ids.resize(keep);
    } else {
        tree.push_back(name);
        ids.emplace_back();
    }
    // Set before getlevelid is called, because that function ends by binding the level store to
    // CURRLEVEL.
    gdstring(CURRLEVEL) = name;
    tree.back() = name;
    // A level found in the tree keeps the id it was given earlier; only a new entry or an empty id
    // gets one here. Without a number the id is "dummy" and latestleveldetails keeps its old
    // value.
    if (!found || ids.back().empty()) {
        if (lnum) {
            ids.back() = getlevelid(lnum, ltype, name);
            g_map.latestleveldetails = {*lnum, ltype};
        } else {
            ids.back() = "dummy";
        }
    }
    // The parent is the level that was left, also when the tree was cut back.
    gdstring(PARENT) = oldtop;
    // Comes last, since the caption is built from the ids as they stand after the push or cut.
    gdstring(LEVELNUMBER_NAME) = getlevelnumber();
}

std::string uplevel() {
    if (!g_load.generaldata) return "";
    const std::string old = gdstring(CURRLEVEL);
    if (g_load.generaldata2) g_load.generaldata2->strings[PREVIOUSLEVEL] = old;
    storeprevious(old);
    g_map.latestleveldetails = {-1, -1};
    auto& tree = g_map.leveltree;
    auto& ids = g_map.leveltree_id;
    // An empty tree does not end the function: the slots below become empty and the old CURRLEVEL
    // is still returned.
    if (tree.empty()) {
        host_alert("Already at map root");
        const bool ineditor = g_load.editor && g_load.editor->values[INEDITOR] != 0;
        if (pack() != gdstring(BASEWORLD) && !ineditor) {
            host_end_single();
            host_credits(1);
        }
    }
    // Counted before the pop, so n includes the level being left. With {map, a, b}, n is 3:
    // CURRLEVEL becomes a, PARENT becomes map, and b is popped.
    const size_t n = tree.size();
    gdstring(PARENT) = n > 2 ? tree[n - 3] : "";
    gdstring(CURRLEVEL) = n > 1 ? tree[n - 2] : "";
    if (!tree.empty()) tree.pop_back();
    if (!ids.empty()) ids.pop_back();
    return old;
}

std::string changelevel(const std::string& newlevel, std::optional<int> lnum, int ltype,
                        bool resetleveltree_) {
    if (!g_load.generaldata) return "";
    const std::string old = gdstring(CURRLEVEL);
    auto& tree = g_map.leveltree;
    auto& ids = g_map.leveltree_id;
    if (resetleveltree_) {
        // One blank entry keeps the tree from being empty, so the branch below has a top to
        // overwrite with the new level.
        tree.assign(1, "");
        ids.assign(1, "");
    }
    if (tree.empty()) {
        host_alert("Already at map root");
    } else {
        ids.resize(tree.size());
        tree.back() = newlevel;
        ids.back() = getlevelid(lnum, ltype, newlevel);
        g_map.latestleveldetails = {lnum.value_or(-1), ltype};
    }
    gdstring(CURRLEVEL) = newlevel;
    return old;
}

// With {map, a, b} and target c, uplevel leaves {map, a}, then changelevel makes it {map, c} and
// returns a. A tree of one entry is not popped; its only entry is replaced.
std::string handlecustomparent(const std::string& levelid) {
    if (g_map.leveltree.size() > 1) uplevel();
    return changelevel(levelid, 0, 0);
}

// uncalled: our host never keeps only the tree's top; a fresh start empties it (resetleveltree).
void collapseleveltree() {
    if (!g_load.generaldata) return;
    auto& tree = g_map.leveltree;
    auto& ids = g_map.leveltree_id;
    if (!tree.empty()) {
        const std::string top = tree.back();
        // The last id belongs to the top only when both lists have the same length; otherwise the
        // id starts empty.
        const std::string topid = ids.size() == tree.size() ? ids.back() : "";
        tree.assign(1, top);
        ids.assign(1, topid);
    }
    gdstring(CURRLEVEL) = tree.empty() ? "" : tree.back();
    gdstring(PARENT) = "";
    gdstring(LEVELNUMBER_NAME) = "";
}

void resetleveltree() {
    g_map.leveltree.clear();
    g_map.leveltree_id.clear();
    if (!g_load.generaldata) return;
    gdstring(CURRLEVEL) = "";
    gdstring(PARENT) = "";
    gdstring(LEVELNUMBER_NAME) = "";
}

// uncalled: a resumed game restores its tree through storeleveltree.
void rebuildleveltree(const std::vector<std::string>& tree,
                      const std::vector<std::string>& tree_id) {
    g_map.leveltree = tree;
    g_map.leveltree_id = tree_id;
    if (!g_load.generaldata) return;
    settopslots();
    gdstring(LEVELNUMBER_NAME) = getlevelnumber();
}

void storeleveltree(const std::vector<std::string>& tree, const std::vector<std::string>& tree_id) {
    g_map.leveltree = tree;
    g_map.leveltree_id.clear();
    // Ids beyond the length of the tree are dropped, and a shorter id list stays shorter until a
    // later call resizes it.
    for (size_t i = 0; i < tree.size(); ++i) {
        const bool has = i < tree_id.size();
        if (has) g_map.leveltree_id.push_back(tree_id[i]);
        host_print(std::to_string(tree.size()) + ", " + std::to_string(tree_id.size()) + ", " +
                   (has ? tree_id[i] : "nil"));
    }
    if (!g_load.generaldata) return;
    settopslots();
    if (g_load.generaldata2)
        g_load.generaldata2->strings[LEVELSURROUNDS] = host_read("save", pack(), "levelsurrounds");
}

void refreshleveltree() {
    auto& tree = g_map.leveltree;
    if (tree.empty() || !g_load.generaldata) return;
    auto& ids = g_map.leveltree_id;
    ids.resize(tree.size());
    const LatestLevelDetails latest = g_map.latestleveldetails;
    for (size_t i = 0; i < tree.size(); ++i) {
        const std::string entry = tree[i];
        const std::string text = langtext(entry);
        std::optional<int> number;
        // A stored -1 means no number is known; an entry without a custom id then gets an empty
        // id.
        if (latest.lnum >= 0) number = latest.lnum;
        const int style = latest.ltype >= 0 ? latest.ltype : 0;
        ids[i] = getlevelid(number, style, entry);
        if (gdstring(LEVELNAME) == entry) gdstring(LEVELNAME) = text;
    }
    gdstring(LEVELNUMBER_NAME) = getlevelnumber();
}

std::string getleveltree() {
    return join(g_map.leveltree, "Leveltree is empty?");
}

std::string getleveltree_id() {
    return join(g_map.leveltree_id, "Leveltree_id is empty?");
}

std::string getlevelid(std::optional<int> lnum, int ltype, const std::string& level) {
    const std::string world = pack();
    bindlevel(level);
    std::string custom = is_safe_name(level) ? host_read("level", "general", "mapid") : "";

    // The language's custom id wins; it is read as it stands in the language file.
    const bool mainpack = g_load.generaldata && world == gdstring(BASEWORLD);
    // For level "a" the key is "a_mapid" in the main pack and "w_a_mapid" in a pack named "w", so
    // packs sharing a level name stay apart.
    const std::string key = mainpack ? level + "_mapid" : world + "_" + level + "_mapid";
    std::string lang = g_load.generaldata ? gdstring(LANG) : "";
    if (lang.empty()) lang = "en";
    if (is_safe_name(lang)) host_setfile("lang", "Data/Languages/lang_" + lang + ".txt");
    const std::string langid = host_read("lang", "texts", key);
    if (!langid.empty())
        custom = langid;
    else
        host_print(world + "_" + level + "_mapid doesn't exist");

    std::string result = custom;
    if (result.empty() && lnum) {
        static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
        // Letters count from 0: 0 gives "a", 25 gives "z", and anything outside that range gives
        // an empty id. The extra style shows one more than the number, so 0 reads as 1, while
        // plain numbers are shown unchanged.
        if (ltype == LEVELSTYLE_LETTERS)
            result = *lnum >= 0 && *lnum < 26 ? letters.substr(static_cast<size_t>(*lnum), 1) : "";
        else if (ltype == LEVELSTYLE_EXTRA)
            result = langtext("mapid_extra") + " " + std::to_string(*lnum + 1);
        else
            result = std::to_string(*lnum);
    }
    // Points the level store back at the current level, since the lookup above may have bound it
    // to another one.
    if (g_load.generaldata) bindlevel(gdstring(CURRLEVEL));
    return result;
}

std::string getlevelnumber() {
    const auto& ids = g_map.leveltree_id;
    if (ids.empty()) return "";
    const std::string id = ids.back();
    std::string id2 = ids.size() > 1 ? ids[ids.size() - 2] : "";
    // "<empty>" is a marker for an id that shows nothing, so as a parent it counts as no id.
    if (id2 == "<empty>") id2 = "";
    auto special = [](const std::string& s) { return s == "???" || s == "tovi"; };
    std::string result;
    if (ids.size() == 1) {
        result = special(id) ? id : "";
    } else if (ids.size() == 2) {
        result = (special(id2) ? id2 + "-" : "") + id;
    } else {
        result = id2.empty() ? id : id2 + "-" + id;
    }
    // A level marked this way gets a single space as its caption, whatever was composed above.
    if (id == "<empty>") return " ";
    const std::string level = langtext("level");
    return result.empty() ? level : level + " " + result;
}

} // namespace rg
