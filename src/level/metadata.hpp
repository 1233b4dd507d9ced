// Object definitions: what the catalogue says about each object class, and the copy of a
// class's definition into a new unit's slots.
#pragma once

#include "host/object.hpp"
#include "level/values.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

inline constexpr const char* OBJECT_CATALOGUE_PATH = "Data/objects.json";

// One object class. Fields whose absence matters to a reader are optional; the accessors
// give the value with its default.
struct ObjectDefinition {
    std::optional<std::string> name;   // absent: "error"
    std::optional<std::string> sprite; // absent: the name
    bool sprite_in_root = false;
    std::string unittype = "object";
    int tiling = -1;
    int type = 0;
    int layer = 10;
    std::optional<PaletteColour> colour;
    std::optional<PaletteColour> active; // absent: the colour
    Vec2 tile;
    std::optional<Vec2> grid;                // absent: the tile
    std::optional<std::vector<int>> argtype; // absent: {0}
    std::optional<std::vector<std::string>> argextra;
    std::optional<std::vector<std::string>> customobjects;
    bool does_not_exist = false;
    std::vector<std::string> tags;
    // The word id of the name last written from this definition, so that each unit made from
    // it need not hash the name again; getmetadata checks it against the text, so an edit of
    // the name only costs one look-up.
    std::uint32_t nameid = 0;

    std::string name_or_default() const { return name.value_or("error"); }
    std::string sprite_or_name() const { return sprite.value_or(name_or_default()); }
    Vec2 grid_or_tile() const { return grid.value_or(tile); }
    std::optional<PaletteColour> active_or_colour() const { return active ? active : colour; }
    std::vector<int> argtype_or_default() const { return argtype.value_or(std::vector<int>{0}); }
};

struct MetadataState {
    std::map<std::string, ObjectDefinition> tileslist; // keyed by object class
    // The classes getmetadata last found while a MetadataMemo lives, latest first.
    struct Found {
        const std::string* cls = nullptr; // the entry's own key
        ObjectDefinition* def = nullptr;
    };
    std::array<Found, 4> found{};
    // The entries of the units' names present (`objectlist`) that registration filed while
    // the memo lives, so that a run of units of a few names searches that map once per name:
    // no entry leaves it during a turn (only clearunits empties it, between levels).
    std::array<std::map<std::string, int>::iterator, 4> listed{};
    size_t nlisted = 0;
    bool memo = false;
};
extern MetadataState g_metadata;

// Replaces `tileslist` with the definitions of a catalogue text (one JSON object keyed by
// class). Entries and fields of the wrong form are skipped with an alert. False, with the
// table left as it was, when the text is not a JSON object.
bool loadtileslist(const std::string& json_text);
// The same for the game's catalogue file.
bool loadtileslist_file();

// Copies the unit's class definition into its name, type, tiling and layer slots; the
// definition copied, nullptr when there is none (or the class has none to copy: "level",
// "path", "specialobject").
const ObjectDefinition* getmetadata(ObjectRecord& unit);

// While one lives, getmetadata keeps the last few classes it found, so that a run of units of
// a few classes (the products of a conversion) searches the catalogue once per class instead
// of once per unit, and checks a class's name id once. Right only while nothing adds, removes
// or renames catalogue entries, as nothing in the game does between loading the catalogue and
// the end of a turn; the memo is emptied when the outermost one ends. Registration keeps the
// names it filed in it too (`listed`).
class MetadataMemo {
  public:
    MetadataMemo();
    ~MetadataMemo();
    MetadataMemo(const MetadataMemo&) = delete;
    MetadataMemo& operator=(const MetadataMemo&) = delete;

  private:
    bool owner_ = false;
};

} // namespace rg
