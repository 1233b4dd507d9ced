#include "level/changes.hpp"

#include "level/metadata.hpp"

namespace rg {

ChangesState g_changes;

std::string getactualdata_objlist(const std::string& cls, const std::string& field) {
    auto c = g_changes.changes.find(cls);
    if (c != g_changes.changes.end()) {
        if (field == "name" && c->second.name) return *c->second.name;
        if (field == "image" && c->second.image) return *c->second.image;
    }
    auto d = g_metadata.tileslist.find(cls);
    if (d == g_metadata.tileslist.end()) return "";
    if (field == "name") return d->second.name.value_or("");
    if (field == "image") return d->second.sprite_or_name();
    return "";
}

void dochanges(int) {
    // Overrides are read from level files with the object-override work; until then no
    // level carries change records, so there is nothing to apply.
}

void restoredefaults() {
    g_changes = ChangesState{};
}

} // namespace rg
