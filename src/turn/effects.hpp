// Per-property visual effects, particle bursts, colour cycling, the screen wipe, decorations
// and the level's own colours. Nothing here changes play: every random draw comes from a
// source of its own, apart from the draws that play replays, and no undo line is written
// (the dormant domaprotation aside, which turns the level).
#pragma once

#include "host/object.hpp"

#include <array>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rg {

struct LevelData {
    std::vector<PaletteColour> colours;
    int currcolour = 0;
};

// The level's background as the passes last set it.
struct Background {
    PaletteColour colour{0, 4};
    bool dim = false;
};

struct EffectsState {
    LevelData leveldata;
    Background background;
    // Every visual draw of the game logic (particles, blobs, ambient particles): never the
    // generator whose draws play replays, so showing effects cannot change a turn.
    std::mt19937 random{12345};
};
extern EffectsState g_effects;

// A whole number from low to high, both included, from the visual source.
int visualrandom(int low, int high);

// A point on screen in pixels.
struct PixelPoint {
    double x = 0, y = 0;
};
// The centre of a room cell (fractions allowed) as drawn under the room's zoom and rotation.
PixelPoint drawncell(double x, double y);

// ---- Property particles ----------------------------------------------------------------

enum class EffectOption {
    None,
    NoJitter, // exactly on the cell
    Inwards,  // re-placed near the unit and sent into its centre
};

// One row of the per-frame property particles.
struct EffectRow {
    const char* property;
    const char* particle;
    int count;
    int chance; // one in `chance` tries makes a particle; 0 and 1 make one every try
    int period; // frames between two runs of the row
    PaletteColour colour;
    EffectOption option = EffectOption::None;
};
// The fourteen rows in the order they run. The END row's colour row is drawn once per run of
// `effects`; the table holds its column.
extern const std::array<EffectRow, 14> effectrows;

// Host entry, every frame while a level is played: the property particles of the frame, then
// the mod hook "effect_always".
void effects(long timer);
// One row: on frames whose counter is a multiple of `timing`, particles on the units, empty
// cells and level cells for which X <verb> <property> holds.
void doeffect(long timer, const std::string& verb, const std::string& property,
              const std::string& particle, int count, int chance, int timing, PaletteColour colour,
              EffectOption option = EffectOption::None, int layer = 1);

// ---- The end-of-turn burst ----------------------------------------------------------------

// A velocity as `doshorteffect` takes it: absent (0), a range drawn for every particle, a
// number, or a numeric text (other text is 0).
using VelocityArg = std::variant<std::monostate, std::pair<int, int>, double, std::string>;
// Colours: absent ((0,3)), a list drawn from for every particle, or one pair given as two
// texts (non-numeric parts give column 0, row 3).
using ColourArg =
    std::variant<std::monostate, std::vector<PaletteColour>, std::pair<std::string, std::string>>;

// Host entry, once at the end of every turn: PARTY units and cells burst into confetti, then
// the mod hook "effect_once".
void shorteffectblock();
void doshorteffect(const std::string& verb, const std::string& property,
                   const std::string& particle, int count, const VelocityArg& xvel,
                   const VelocityArg& yvel, const ColourArg& colours, int layer = 1);

// ---- Colour cycling, the wipe, decorations ---------------------------------------------

// Host entry on the blink timer: units and the level with several colours show the next.
void unitcoloureffect();
// Starts the screen wipe: 52 blobs that fly into the screen's centre. The host sets
// generaldata TRANSITIONED to 1 once they cover the screen.
void dotransition();
// Removes every decoration object of the level; the decoration pass makes them again.
void effects_decors();
// A decoration `decor` on every unit that has the property.
void adddecor(const std::string& property, const std::string& decor);
// The level's facing from LEVEL IS RIGHT, UP, LEFT and DOWN; the last holding rule wins.
void domaprotation();

// Sets the level's background to a palette cell, at full strength or dimmed.
void backcolour(PaletteColour colour, bool dim);

// ---- Bursts --------------------------------------------------------------------------------

// Asks the host for a burst of `count` particles of a kind at a cell. With zoom_ 1 (x, y) is
// a room cell drawn under the room's zoom and rotation; with 0 it counts tiles from the
// room's screen offset, unzoomed.
void particles(const std::string& name, double x, double y, int count, PaletteColour colour,
               int layer_ = 1, int zoom_ = 1);
// Makes a burst's particle objects (class "effect_" + name) from the values of a burst
// request.
void doparticles(const std::string& name, double x, double y, int count, int c1, int c2,
                 int layer_ = 1, int zoom_ = 1);

} // namespace rg
