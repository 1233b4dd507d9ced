// Per-level object overrides: a level may change, per object class, twelve fields of its
// definition. The level file keeps them ("tiles" and "icons"); they are read back when the
// level is built, applied to the class's sprite and to every unit as it registers, and undone
// when the level is left.
#pragma once

#include "host/object.hpp"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rg {

// Only the fields that differ from the definition are present. A record stays once made,
// even when it ends up empty: the class is still listed as changed.
struct ChangeRecord {
    std::optional<std::string> name{}, image{}, colour{}, activecolour{}, unittype{};
    std::optional<int> tiling{}, type{}, layer{};
    std::optional<bool> root{};
    std::optional<std::vector<int>> argtype{};
    std::optional<std::vector<std::string>> argextra{}, customobjects{};
    bool operator==(const ChangeRecord&) const = default;
};

struct LevelIconChange {
    std::string file;
    bool root = false;
};

struct ChangesState {
    std::map<std::string, ChangeRecord> changes;   // object class -> overrides
    std::map<int, LevelIconChange> levelnum_icons; // the "Editor_levelnum" entry, by icon index
};
extern ChangesState g_changes;

// The class of custom level-number icons: its entry holds icons, not a change record.
inline constexpr const char* LEVELNUM_CLASS = "Editor_levelnum";

// The twelve override fields in their positional order, as the editor and the level file give
// them. An absent field, or an empty text, means no change. Colours are "column,row"; the
// three lists are comma lists ("0,2" and "0,2," are the same list).
struct ChangeFields {
    std::optional<std::string> name{}, image{}, colour{};
    std::optional<int> tiling{}, type{};
    std::optional<std::string> unittype{}, activecolour{};
    std::optional<bool> root{};
    std::optional<int> layer{};
    std::optional<std::string> argtype{}, argextra{}, customobjects{};
};

// A custom level-number icon: an empty file removes the icon's entry.
struct LevelIconFields {
    int index = 0;
    std::string file;
    bool root = false;
};

// Records the overrides of a class; fields equal to the definition's are dropped. The name
// tables, condition word data and custom word lists follow. With a unit, the record is then
// applied to it; without one (0) an alert says so.
void savechange(const std::string& cls, const ChangeFields& fields, ObjectId id = 0);
void savechange(const LevelIconFields& icon);

// Applies the class's change record to one unit (nothing when the class has none).
void dochanges(int id);
// Applies the class's sprite override; force applies the effective sprite even without one.
void dospritechanges(const std::string& cls, bool force = false);
// The record applied to every registered unit of the class, recoloured as the editor shows it.
void dochanges_allinstances(const std::string& cls);
// The sprite and the record applied to every registered unit of the class, re-tiled.
void dochanges_full(const std::string& cls);

// Puts the unit's class back to its definition and forgets its record.
void resetchanges(ObjectId id);
void resetchanges_objname(const std::string& cls);
// Puts every overridden class back to its definition and empties the change records.
void restoredefaults();

// Writes the change records into the bound "level" store (sections "tiles" and "icons").
// Keys of overrides that no longer hold are erased, so they do not come back on the next load.
void storechanges();
// Reads the twelve keys of the unit's class from "tiles" and records them (`savechange`).
void addchange(ObjectId id);
// The classes named by the level's "changed" lists ("object" and three digits), in order.
std::vector<std::string> listedchanges();
// Applies every listed class fully (`dochanges_full`).
void handleobjectchanges();

// A field's value: absent, a text, a number, a truth value, a list of numbers or a list of
// texts. A palette pair (colour, active, tile, grid) is a list of two texts.
using FieldValue = std::variant<std::monostate, std::string, int, bool, std::vector<int>,
                                std::vector<std::string>>;
// Texts as they are, numbers in decimal, truth values "1" or "0", lists joined by ","; ""
// when absent.
std::string fieldtext(const FieldValue& value);
// The palette colour a pair holds; none when it is not a pair of palette numbers.
std::optional<PaletteColour> fieldcolour(const FieldValue& value);

// The class's effective value of a definition field ("name", "sprite", "sprite_in_root",
// "colour", "active", "tiling", ...): the override first, else the definition's.
FieldValue getactualdata(const std::string& cls, const std::string& field);
// The same with the level's palette entry as the last source; modified tells whether a
// non-colour override differs from the catalogue's (or the definition's) value.
FieldValue getactualdata_objlist(const std::string& cls, const std::string& field, bool& modified);
// The value's text (`fieldtext`).
std::string getactualdata_objlist(const std::string& cls, const std::string& field);

// What the editor shows of an object after its settings were reset.
struct ResetObjectResult {
    std::string colour_col, colour_row; // the active colour for text
    std::string sprite;                 // image followed by "_0_1"
    bool root = true;
    std::string name;
};
// Resets an object's settings to its palette entry's catalogue values. paletteid "" means
// none was given. Nothing (with an alert) when no palette entry names the class.
std::optional<ResetObjectResult> editor_resetobject(ObjectId id, const std::string& cls,
                                                    const std::string& paletteid);

} // namespace rg
