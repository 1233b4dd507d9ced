// Small operations shared by nearly every part of the game.
#pragma once

#include "host/object.hpp"
#include "rules/features.hpp"

#include <map>
#include <string>
#include <vector>

namespace rg {

// The name under which rules see a unit: its object name, or "text" for every text unit
// unless meta is set.
std::string getname(const ObjectRecord& unit, bool meta = false);
// style 1: strictly inside the border ring; otherwise: in the room, ring included.
bool inbounds(int x, int y, int style = 0);
// "Data/" for the game's own folder, else the current pack's folder.
std::string getpath(int root);

// Appends a one-level copy of items to list as one new element.
// uncalled: a utility the host calls by name; no game step copies tables.
template <typename T>
std::vector<std::vector<T>>& copytable(std::vector<std::vector<T>>& list,
                                       const std::vector<T>& items) {
    list.push_back(items);
    return list;
}
// Appends a copy of each inner list.
// uncalled: a utility the host calls by name; no game step copies tables.
template <typename T>
std::vector<std::vector<T>>& copysubtable(std::vector<std::vector<T>>& list,
                                          const std::vector<std::vector<T>>& lists) {
    for (const auto& l : lists)
        list.push_back(l);
    return list;
}
// Appends a fresh copy of each condition record.
CondList& copyconds(CondList& list, const CondList& conds = {});
// New list: the first list's elements, then the second's (values: copies at every depth).
template <typename T>
std::vector<T> concatenate(const std::vector<T>& a, const std::vector<T>& b = {}) {
    std::vector<T> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
// New list: the first list's elements, then the second's, copied one level deep: elements
// that are handles (shared pointers) still name the same inner lists.
template <typename T> std::vector<T> append(const std::vector<T>& a, const std::vector<T>& b) {
    return concatenate(a, b);
}
// Joined by "," with no comma at the end; "" for an empty list.
std::string gettablestring(const std::vector<std::string>& list);
std::string gettablestring(const std::vector<int>& list);
// Removes a leading "not ", or adds one.
std::string flipnot(const std::string& text);
// The table's entry for the key, or a default value when there is none.
// uncalled: a utility the host calls by name; no game step needs it.
template <typename K, typename V> V pickoption(const std::map<K, V>& table, const K& key) {
    auto it = table.find(key);
    return it == table.end() ? V{} : it->second;
}

} // namespace rg
