// The host's side of the cutscenes of the main pack: the END ending, the ALL IS DONE ending
// and the intro. host_end, host_allisdone and host_intro start them; the frame driver calls
// cutscenes_frame once per frame, which plays each script while its phase is not 0 and does
// what the scripts leave to the host (the blossoms' flight, the screen wipe, the credits
// roll, the close).
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>

namespace rg {

// Frames a screen wipe takes to cover the screen.
inline constexpr int WIPE_FRAMES = 30;
// Frames a blossom takes for each cell of its flight to END.
inline constexpr int BLOSSOM_FRAMES = 4;
// Pixels the credits roll carries its tiles up each frame.
inline constexpr double ROLL_SPEED = 2;
// Frames the last picture of the END ending stays before the player leaves the ending.
inline constexpr int CLOSE_FRAMES = 600;

struct CutsceneStatus {
    std::string name; // "intro", "ending" or "allisdone"
    int phase = 0;
    double timer = 0;
};
// The cutscene that runs, if any (the intro first: it is the only one with a level to play).
std::optional<CutsceneStatus> cutscene_status();

// The data records, made on first use.
ObjectId cutscene_enddata();
ObjectId cutscene_introdata();

// Starting a cutscene; one that already runs is not started again.
void cutscene_startend(ObjectId player, ObjectId endunit);
void cutscene_startallisdone();
void cutscene_startintro();

// One frame of every cutscene that runs.
void cutscenes_frame();

} // namespace rg
