// Deferred actions: decisions within a phase are queued and applied together.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

struct ActionConversion {
    std::string target;
    int a = 0; // game id of the product, or x for an empty cell
    int b = 0; // game id of the source, or y for an empty cell
};

struct Action {
    int subject = 0;  // object id, 1 the level, 2 an empty cell
    std::string kind; // "update", "updatedir", "convert", "emptyconvert", "dofloat", "DELETED"
    int x = 0, y = 0;
    std::optional<int> dir;
    std::vector<ActionConversion> conversions;
    double floatbefore = 0, floatafter = 0;
    int gameid = 0;
    ObjectId objectid = 0;
    std::string name;
};

struct UpdateState {
    std::vector<Action> updatelist;
};
extern UpdateState g_update;

} // namespace rg
