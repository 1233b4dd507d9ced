// Unit colours and per-level colour overrides.
#pragma once

#include "host/object.hpp"

#include <map>
#include <optional>
#include <string>

namespace rg {

struct ObjectDefinition;

struct ColourOverride {
    std::optional<PaletteColour> colour;
    std::optional<PaletteColour> active;
};

struct ColoursState {
    std::map<std::string, ColourOverride> objectcolours; // object class -> override
};
extern ColoursState g_colours;

// While one lives, each class's colours are resolved once: a rule rebuild colours every word
// tile, and the class tables stay as they are meanwhile. Nested memos share the outermost.
class ColourMemo {
  public:
    ColourMemo();
    ~ColourMemo();
    ColourMemo(const ColourMemo&) = delete;
    ColourMemo& operator=(const ColourMemo&) = delete;

  private:
    bool owner_ = false;
};

// Resolves the unit's colour for the field ("colour" or "active"), stores it in the unit's
// `colour` and colours the object; (-1, -1) and no change for units of class "level" or "path".
PaletteColour setcolour(ObjectId id, const std::string& field = "colour");
// The same for the "colour" field of a unit whose class definition was just found: the
// definition is not looked up again.
PaletteColour setcolour(ObjectId id, const ObjectDefinition& def);
// The same for a unit the caller holds, as registration does: the record is not looked up.
PaletteColour setcolour(ObjectRecord& unit, const ObjectDefinition& def);
// The same for a unit the caller holds; `active` picks the "active" field.
PaletteColour setcolour(ObjectRecord& unit, bool active);
// The same pair without any effect; "level" and "path" are looked up like any other class.
PaletteColour getcolour(ObjectId id, const std::string& field = "colour");
// The class override's pair for the field, else the definition's, else (-1, -1).
PaletteColour getobjectcolour(ObjectId id, const std::string& field);
void addobjectcolour(const std::string& cls, const std::string& field, int col, int row);
// Objects get their normal colour; text its active colour in the editor, else its normal one.
void updateunitcolour(ObjectId id, bool edit = false);
// Recolours the background and every unit, then rebuilds the rules so working text lights up.
void updatecolours(bool edit = false);
void updateallcolours();
// The entry of `colours` (inside a group with a sub-key); the `default` pair when absent.
PaletteColour getuicolour(const std::string& key, const std::string& sub = "");
void setthisuicolour(ObjectId id, const std::string& key, const std::string& sub = "");
void setbackcolour();

} // namespace rg
