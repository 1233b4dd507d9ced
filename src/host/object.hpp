// The host's object record: what every game object (unit, level entrance, path record, UI
// part, particle, data holder) is to the game logic. The host owns every record; the game
// logic keeps object ids and reaches a record through getobject.
#pragma once

#include <array>
#include <cassert>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// Object id of a live host object. Never 0, 1, 2 or -1 (those name nothing, the level, an
// empty cell and the edge) and never in the range of the empty-cell keys (200 + tile id).
using ObjectId = int;

// A cell of the 7 x 5 colour palette: column 0..6, row 0..4.
struct PaletteColour {
    int col = 0;
    int row = 0;
    bool operator==(const PaletteColour&) const = default;
};

// A 1-based slot array: slot 0 does not exist, slot numbers are fixed per object kind.
template <typename T, int N> class Slots {
  public:
    T& operator[](int slot) {
        assert(slot >= 1 && slot <= N);
        return data_[static_cast<size_t>(slot)];
    }
    const T& operator[](int slot) const {
        assert(slot >= 1 && slot <= N);
        return data_[static_cast<size_t>(slot)];
    }
    static constexpr int size() { return N; }

  private:
    std::array<T, N + 1> data_{};
};

inline constexpr int VALUE_SLOTS = 30;
inline constexpr int STRING_SLOTS = 12;
inline constexpr int FLAG_SLOTS = 26;

// Fields the game logic adds to a unit when it registers it; they stay on the record for
// the object's whole life.
struct UnitFields {
    std::string originalname;
    std::optional<PaletteColour> colour; // none for "level" units and special objects
    std::vector<PaletteColour> colours;
    int currcolour = 0;
    bool active = false;
    bool isnew = false; // the game's field `new`
    int back_init = 0;
    int broken = 0;
    int followed = -1;
    int holder = 0;
    double xpos = 0; // the drawn cell in the 3D view, easing toward XPOS and YPOS
    double ypos = 0;
};

// What the host keeps to draw an object; written only through host_ calls.
struct DisplayState {
    std::optional<PaletteColour> colour; // last host_setcolour
    std::string sprite;                  // sprite name, when one was given
    bool sprite_in_root = false;
    int animframe = 0;
    int animset = 0; // animation set of a sprite with several (the control icons)
};

class ObjectRecord {
  public:
    ObjectRecord(ObjectId id, std::string cls) : fixed(id), className(std::move(cls)) {}

    Slots<double, VALUE_SLOTS> values;
    Slots<std::string, STRING_SLOTS> strings;
    Slots<bool, FLAG_SLOTS> flags;

    // Display fields.
    double x = 0;
    double y = 0;
    int direction = 0; // image index: facing * 8 + animation step
    int layer = 0;
    double scaleX = 1;
    double scaleY = 1;
    bool visible = true;
    double angle = 0;

    const ObjectId fixed;
    const std::string className;

    UnitFields unit;
    DisplayState display;
};

// The same record for an object's whole life; nullptr for an id that names no object.
ObjectRecord* getobject(ObjectId id);

} // namespace rg
