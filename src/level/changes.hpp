// Per-level object overrides: a level may change, per object class, the fields of its
// definition; the change records are applied as units register.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// Only the fields that differ from the definition are present.
struct ChangeRecord {
    std::optional<std::string> name, image, colour, activecolour, unittype;
    std::optional<int> tiling, type, layer;
    std::optional<bool> root;
    std::optional<std::vector<int>> argtype;
    std::optional<std::vector<std::string>> argextra, customobjects;
};

struct LevelIconChange {
    std::string file;
    bool root = false;
};

struct ChangesState {
    std::map<std::string, ChangeRecord> changes;   // object class -> overrides
    std::map<int, LevelIconChange> levelnum_icons; // the "Editor_levelnum" entry
};
extern ChangesState g_changes;

// The class's current value of a field ("name", "image", ...): the override when there is
// one, else the definition's; "" when neither has it.
std::string getactualdata_objlist(const std::string& cls, const std::string& field);
// Applies the class's change record to a newly registered unit (nothing without one).
void dochanges(int id);
// Puts every overridden class back to its definition and empties the change records.
void restoredefaults();

} // namespace rg
