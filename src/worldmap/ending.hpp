// The END ending of the main pack and its credits: a frame script of six phases on the
// end-data record, which the host calls once per frame while ENDPHASE is not 0. Each call
// first counts the frame and then runs the actions of exactly that frame of the phase it read
// at the start; a phase change takes effect on the next call.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

// A credits tile: its tag, the frame of the credits sheet it shows and its colour.
struct CreditsTile {
    std::string tag;
    int frame = 0;
    PaletteColour colour;
};

// An area of the game whose completion grows a flower on the island.
struct EndingArea {
    std::string name;
    int xpos = 0, ypos = 0; // cell on the island picture
    PaletteColour colour;
    std::string level; // level file of the area's map
};

enum class CreditsStep { Place, Move, Remove, Recolour };

// One action of the credits tiles: place a tile at grid step (x, y), move it by (x, y) steps
// showing `show` (-1 keeps its frame), remove every tile of the tag, or colour them.
struct CreditsAction {
    int frame = 0;
    CreditsStep step = CreditsStep::Place;
    std::string tag;
    double x = 0, y = 0;
    int show = -1;
    PaletteColour colour{};
};

// A tile of the closing roll and where it starts, in grid steps.
struct RollTile {
    std::string tag;
    double x = 0, y = 0;
};

struct EndingTables {
    std::vector<CreditsTile> creditstiles; // the tiles of the credits grid
    std::vector<EndingArea> otherareas;
    std::vector<CreditsAction> schedule; // the credits grid, in frame order
    std::vector<CreditsTile> rolltiles;  // the pictures of the roll
    std::vector<RollTile> roll;
    std::vector<CreditsTile> closetiles; // the last picture
};
extern const EndingTables g_endingtables;

// Entries of a pack's own list of ending areas looked at.
inline constexpr int MAX_ENDING_AREAS = 64;
// The ending areas of the pack being played: its own list when its world data has one
// (section "endingareas"), else the table above.
std::vector<EndingArea> endingareas();

// Pixels of one step of the credits grid.
inline constexpr double CREDITS_STEP = 96;

// Makes the credits tile of that tag at grid step (x, y) from the centre of the screen and
// returns its id; 0 when the table has no such tag.
ObjectId ending_load(const std::vector<CreditsTile>& database, const std::string& name, double x,
                     double y);

// One frame of the END ending.
void ending(ObjectId enddataid);

// The game's side of starting the ending: the player and END units are noted, phase 1 starts.
void ending_start(ObjectId enddataid, ObjectId player, ObjectId endunit);
// The player leaves the ending (it has played out or the game goes elsewhere): the ending's
// state is put back, ENDINGGOING included, so that the interaction and status passes act
// again in the next level.
void ending_leave(ObjectId enddataid);

// ---- Shared by the cutscenes --------------------------------------------------------------

// One phase of a script: what it does on frame t of the phase.
using ScriptPhase = void (*)(ObjectRecord& data, int t);
// Plays one frame of a script on its data record: the phase is read first, then the counter
// advances and the phase's actions for the new frame run. Phases count from 1; a phase
// without an entry (or 0) does nothing.
void playscript(ObjectId dataid, int phaseslot, int timerslot,
                const std::vector<ScriptPhase>& phases);

// A "Flower_center" prop tagged `tag` at pixel (x, y) with its two shape values, and its bloom
// state when given.
ObjectId flowerprop(const std::string& tag, double x, double y, double style, double size,
                    std::optional<double> bloom = std::nullopt);
// Every special tagged `tag` takes the bloom state.
void setbloom(const std::string& tag, double bloom);
// The registered units of a name, in unit-list order.
std::vector<ObjectRecord*> unitsnamed(const std::string& name);
// The building code (generaldata BUILD) is the icon layout "m".
bool mobilebuild();
// Pixels of a cell as drawn (tilesize x TILEMULT), and the room offset that centres the room
// on the screen.
double cutscene_tilepixels();
struct ScreenOffset {
    double x = 0, y = 0;
};
ScreenOffset cutscene_centre();

} // namespace rg
