// The game's static data tables: directions, key ids, interface colours, ambient particle
// kinds, name-entry titles, input glyphs, button icons, letter code points, instrument sounds,
// control names, shown word forms, sound names, decoration offsets and the old tile sheet.
// All are made when the game logic is loaded and never change, except `play_data.freqs`,
// which the start-up fills.
#pragma once

#include "host/object.hpp"

#include <array>
#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// A cell offset or a position on a sheet or grid.
struct Vec2 {
    int x = 0;
    int y = 0;
    auto operator<=>(const Vec2&) const = default;
};

// ---- Directions ----------------------------------------------------------------------------
// Arrays are 0-based: entry i is the table's position i + 1.

// Reading directions of the rule scanner: dirs[0] reads right, dirs[1] reads down.
inline constexpr std::array<Vec2, 5> dirs{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}}};
// Facing vectors by facing (0 right, 1 up, 2 left, 3 down, 4 none); screen y grows downwards.
inline constexpr std::array<Vec2, 5> ndirs{{{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {0, 0}}};
// Neighbour order of the level surroundings.
inline constexpr std::array<Vec2, 9> dirs_diagonals{
    {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {0, 0}}};
// Neighbour order of special tiling.
inline constexpr std::array<Vec2, 9> dirs_diagonals_{
    {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}, {0, 0}}};

// Command key name to key id.
extern const std::map<std::string, int> keys;

// ---- Interface colours ---------------------------------------------------------------------
struct UiColours {
    std::map<std::string, PaletteColour> roles;                         // "default", ...
    std::map<std::string, std::map<std::string, PaletteColour>> groups; // "intro"
};
extern const UiColours colours;
// The entry of a role, or with a sub-key the entry inside a group; nullptr when absent.
const PaletteColour* find_uicolour(const std::string& key, const std::string& subkey = "");

// Colours the screen-wipe flowers draw from.
extern const std::array<PaletteColour, 6> flowers;

// ---- Ambient particle kinds ----------------------------------------------------------------
// Each kind's extra step, run on a particle after it was placed, framed and coloured.
enum class ParticleExtra {
    Bubbles, // also "soot"
    Sparks,
    Dust,
    Snow,
    Clouds,
    Smoke,
    Pollen,
    Stars,
    Glitter,
    Leaves,
    Rain,
    World,
};

struct ParticleType {
    std::string name;
    int amount = 0;
    std::vector<int> animation; // one frame, or frames shared out in equal consecutive runs
    PaletteColour colour;
    ParticleExtra extra = ParticleExtra::Bubbles;
};

// The thirteen kinds in menu order.
extern const std::vector<ParticleType> particletypes;
const ParticleType* find_particletype(const std::string& name);

// Draws a whole number from low..high inclusive; the caller picks the generator.
using RandomDraw = std::function<int(int, int)>;

// Runs a kind's extra step on a new particle. The particle's display frame is read from the
// record's `direction`; recolourings go to the host and into string slot COLOUR.
void particle_extra_step(ParticleExtra kind, ObjectRecord& particle, const RandomDraw& draw);

// ---- Name-entry titles ---------------------------------------------------------------------
struct NameGivingTitle {
    std::string title;                  // language text id
    std::optional<std::string> filters; // absent keeps the default filters
};
extern const std::map<int, NameGivingTitle> namegivingtitles;

inline constexpr const char* NAMEGIVING_DEFAULT_FILTERS = "lower,maxlen24";

struct NameGivingEntry {
    std::string title; // language text id, "" for an index without a row
    std::string filters;
};
// The title id and filters for an index; an index without a row gives "" and the defaults.
NameGivingEntry namegivingtitle(int index);

// ---- Input glyphs --------------------------------------------------------------------------
struct BindGlyph {
    int index = 0;
    int set = 0; // icon set
    int frame = 0;
    bool operator==(const BindGlyph&) const = default;
};

struct BindTables {
    std::map<std::string, BindGlyph> raw;   // raw gamepad inputs: "b0", "a3", "h0.4", "b-1"
    std::map<std::string, BindGlyph> named; // named controls: "a", "leftshoulder", ...
    std::vector<std::string> keyboard;      // key names; the 1-based position is the frame
};
extern const BindTables binds;

inline constexpr BindGlyph BIND_NAMED_MISSING{0, 2, 31};  // a named control not in `named`
inline constexpr BindGlyph BIND_INPUT_MISSING{45, 2, 14}; // an input in neither table

// ---- Button icons --------------------------------------------------------------------------
extern const std::map<std::string, int> bicons;

// ---- Letter sprites ------------------------------------------------------------------------
// Code points that have a letter sprite; the 0-based position is the sprite frame.
extern const std::array<int, 252> lookup_table;

// ---- Instrument sounds ---------------------------------------------------------------------
struct PlayData {
    std::map<std::string, std::string> tunes; // object name to the sound its PLAY rule plays
    std::map<std::string, int> freqs;         // note name to playback frequency, filled later
};
extern PlayData play_data;

inline constexpr const char* PLAY_DEFAULT_TUNE = "beep"; // a name without a tune
inline constexpr int PLAY_DEFAULT_FREQ = 24000;          // a note without a frequency

// ---- Control names -------------------------------------------------------------------------
// controlnames[0] in-game keyboard, [1] in-game gamepad, [2] editor gamepad, [3] palette gamepad.
extern const std::array<std::vector<std::string>, 4> controlnames;

// ---- Game content --------------------------------------------------------------------------
// Word to the text shown for it when rules are written out.
extern const std::map<std::string, std::string> word_names;

struct SoundEntry {
    std::string name;
    std::optional<int> count; // numbered variants 1..count; absent for a single sound
};
// Sound id to its sound.
extern const std::map<int, SoundEntry> soundnames;

// Object name to one offset pair, or four pairs for the facings right, up, left, down.
extern const std::map<std::string, std::vector<Vec2>> decor_offsets;

// Positions (x, y) of the tile sheet that old-format levels use, to object names.
extern const std::map<Vec2, std::string> oldtilesheet;

} // namespace rg
