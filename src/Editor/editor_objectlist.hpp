// The object catalogue: every object kind the editor offers, its display order and name
// index, and the list view that the object-list menus show (the whole catalogue, or the
// level's palette), narrowed by a search text and by tags.
#pragma once

#include "Editor/editor.hpp"
#include "level/changes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

// The built-in catalogue, beside the object definitions.
inline constexpr const char* EDITOR_CATALOGUE_PATH = "Data/catalogue.json";

// Reads a catalogue text: {"entries": [entry, ...]}. The entries become keys 1, 2, ... and
// the display order in the order given. An entry without a name, with a name already taken,
// with a field given twice or with a field the catalogue does not know is left out with one
// alert; a field of the wrong form is left out (it counts as absent). False, with the
// catalogue as it was, when the text is not such an object.
bool loadeditorcatalogue_text(const std::string& json_text);

// A pack's own entries: {"entries": [...]} as above, keyed by their names and appended to
// the display order. An entry whose name the catalogue already has is refused with an alert.
// Returns how many were added; the name index is brought up to date.
int addcatalogueentries_text(const std::string& json_text);

// The file of a pack's own entries, in the pack's folder beside its levels.
inline constexpr const char* PACK_CATALOGUE_FILE = "catalogue.json";
// Puts the entries of a pack's own file into the catalogue in place of those the previous
// pack's file added (a pack without the file has none). Returns how many were added.
int loadpackcatalogue(const std::string& pack);

// The entry of a catalogue key (a number given as text counts as that number), or null.
const CatalogueEntry* catalogue_entry(const std::string& key);
// The key of the entry with that name: numeric keys in ascending order first, then the keys
// that packs added. "" when no entry has the name.
std::string catalogue_keyof(const std::string& name);

// A field of an entry as the change records and the menus read it ("active" is the same as
// "colour_active"); absent fields are absent, except the sprite, which falls back to the name.
FieldValue catalogue_field(const CatalogueEntry& entry, const std::string& field);
// The same with the absent value of the catalogue's table in place of an absent field.
FieldValue catalogue_value(const CatalogueEntry& entry, const std::string& field);

// Whether the list view is in palette mode (editor2 OBJLISTTYPE 1).
bool objlist_palettemode();
// Rebuilds editor_objects for the current mode. A search text or tag list passed in
// replaces the mode's stored one first; an absent one leaves it in force.
void editor_objects_build(std::optional<std::string> search = {},
                          std::optional<std::vector<std::string>> tags = {});

// The options of an object button; absent colours take the editor interface colour.
struct ObjButtonOptions {
    std::optional<int> col, row;
    std::string group = "EditorButton";
    int style = 1;
    bool disabled = false;
};
// Makes an object button of the object-list menus at (x, y) pixels. Returns its id.
ObjectId createbutton_objlist(const std::string& func, double x, double y,
                              const ObjButtonOptions& options = {});

} // namespace rg
