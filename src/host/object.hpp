// The host's object record: what every game object (unit, level entrance, path record, UI
// part, particle, data holder) is to the game logic. The host owns every record; the game
// logic keeps object ids and reaches a record through getobject.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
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

// Where a slot array keeps each slot: in slot order unless a kind of record keeps some together.
template <int N> struct SlotOrder {
    static constexpr size_t at(int slot) { return static_cast<size_t>(slot); }
};

// A 1-based slot array: slot 0 does not exist, slot numbers are fixed per object kind.
template <typename T, int N, typename Order = SlotOrder<N>> class Slots {
  public:
    T& operator[](int slot) {
        assert(slot >= 1 && slot <= N);
        return data_[Order::at(slot)];
    }
    const T& operator[](int slot) const {
        assert(slot >= 1 && slot <= N);
        return data_[Order::at(slot)];
    }
    static constexpr int size() { return N; }

  private:
    std::array<T, N + 1> data_{};
};

inline constexpr int VALUE_SLOTS = 30;
inline constexpr int STRING_SLOTS = 12;
inline constexpr int FLAG_SLOTS = 26;

// The value slots that the passes over every unit read, stored together at the end of the
// array: TILING 3, ID 21, DIR 6, XPOS 4, YPOS 5, then FLOAT 11, MOVED 20 and A 9, which share
// a cache line with the flags and the unit's marks. Before them, in the line of the cell, the
// two that every step of a unit writes: VISUALDIR 10 (the walk animation) and POSITIONING 22.
// The other slots keep their order before.
inline constexpr std::array<int, 10> HOT_VALUE_SLOTS{10, 22, 3, 21, 6, 4, 5, 11, 20, 9};

// A place for each slot 0..N: the slots of `hot` together from place `firsthot`, in the order
// listed, the others in slot order around them; with `zerolast` the unused slot 0 goes after
// them all.
template <int N, size_t H>
constexpr std::array<unsigned char, N + 1> slotorder(const std::array<int, H>& hot, size_t firsthot,
                                                     bool zerolast) {
    std::array<unsigned char, N + 1> t{};
    size_t cold = 0;
    for (int slot = zerolast ? 1 : 0; slot <= N; ++slot) {
        bool ishot = false;
        for (size_t h = 0; h < H; ++h)
            if (hot[h] == slot) {
                t[static_cast<size_t>(slot)] = static_cast<unsigned char>(firsthot + h);
                ishot = true;
            }
        if (ishot) continue;
        if (cold == firsthot) cold += H;
        t[static_cast<size_t>(slot)] = static_cast<unsigned char>(cold++);
    }
    if (zerolast) t[0] = static_cast<unsigned char>(N);
    return t;
}

struct UnitValueOrder {
    static constexpr std::array<unsigned char, VALUE_SLOTS + 1> TABLE =
        slotorder<VALUE_SLOTS>(HOT_VALUE_SLOTS, VALUE_SLOTS + 1 - HOT_VALUE_SLOTS.size(), false);
    static constexpr size_t at(int slot) { return TABLE[static_cast<size_t>(slot)]; }
};

// The string slots a moving unit reads, first: the name 3, then the type 2 (the text test
// reads its length). The others keep their order after them, and the unused slot 0 goes last.
inline constexpr std::array<int, 2> HOT_STRING_SLOTS{3, 2};

struct UnitStringOrder {
    static constexpr std::array<unsigned char, STRING_SLOTS + 1> TABLE =
        slotorder<STRING_SLOTS>(HOT_STRING_SLOTS, 0, true);
    static constexpr size_t at(int slot) { return TABLE[static_cast<size_t>(slot)]; }
};

// Fields the game logic adds to a unit when it registers it; they stay on the record for
// the object's whole life.
struct UnitFields {
    // The marks the passes over every unit read come first, beside the record's flags.
    int broken = 0;
    int back_init = 0;
    bool isnew = false; // the game's field `new`
    bool active = false;
    int currcolour = 0;
    std::vector<PaletteColour> colours;
    std::optional<PaletteColour> colour; // none for "level" units and special objects
    std::string originalname;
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

// A record starts on a cache line, laid out for the passes over every unit (the status and
// colour passes, the end-of-turn resets, out of bounds, the searches): the end of `values`
// holds the cell, facing, id and tiling in one line, with the two slots a step writes besides
// them (so a unit's step writes the line it was found by); the next line holds FLOAT, MOVED, A, the
// flags, visible and the unit's BROKEN and BACK marks; the unit's other marks and colours
// follow. A reset or a status pass reads one line of each record, the colour pass three.
// What else a moving unit reads and writes follows the unit's fields in two lines: its holder,
// word id and drawn place (a step's head start), then its name and type (the name checks and
// the text test).
class alignas(64) ObjectRecord {
  public:
    ObjectRecord(ObjectId id, const std::string& cls) : fixed(id), className(cls) {}

    // Display fields; these put the end of `values` where the layout above needs it.
    double scaleX = 1;
    double scaleY = 1;
    int direction = 0; // image index: facing * 8 + animation step
    int layer = 0;
    double angle = 0;

    Slots<double, VALUE_SLOTS, UnitValueOrder> values;
    Slots<bool, FLAG_SLOTS> flags;
    bool visible = true; // a display field

    UnitFields unit;

    const ObjectId fixed;
    // The word id of strings[3], the unit's name (0 for none), so that look-ups by name need
    // not hash its text. Right only because every write of the name goes through setname or
    // setstring; it sits in the padding after `fixed`.
    std::uint32_t nameid = 0;
    // The drawn place, a display field; a step gives it a head start.
    double x = 0;
    double y = 0;

    Slots<std::string, STRING_SLOTS, UnitStringOrder> strings;

    // Writes the name slot and its word id together.
    void setname(std::string name);
    // The same, for a caller that already holds the name's word id: `id` must be its id.
    void setname(const std::string& name, std::uint32_t id);
    // Writes any string slot; the name slot through setname.
    void setstring(int slot, std::string text);

    const std::string className;

    DisplayState display;
};

// The same record for an object's whole life; nullptr for an id that names no object.
ObjectRecord* getobject(ObjectId id);

} // namespace rg
