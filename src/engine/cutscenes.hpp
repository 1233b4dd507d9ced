// The host's side of the cutscenes of the main pack: the END ending, the ALL IS DONE ending
// and the intro. host_end, host_allisdone and host_intro start them; the frame driver calls
// cutscenes_frame once per frame, which plays each script while its phase is not 0 and does
// what the scripts leave to the host (the blossoms' flight, the screen wipe, the credits
// roll, the close).
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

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

// A key the player pressed, before it is played: true when the cutscenes took it (the key is
// then not played). While a cutscene runs, IGNORE refuses every key and ONLYARROWS all but the
// four directions; during an ending undo, restart and entering levels are refused, since the
// ending has already taken the level's words. Any key closes the credits menu.
bool cutscene_takeskey(const std::string& key);

// Lets frames pass while a cutscene runs, at most `limit` frames; false when one still runs.
bool cutscenes_settle(int limit);
// Frames a headless run lets a cutscene take after the key that started it.
inline constexpr int CUTSCENE_FRAMES = 20000;

// Whether the credits menu the ALL IS DONE ending opened is showing, and its lines.
bool credits_showing();
const std::vector<std::string>& credits_lines();

// host_credits: in pack play of a pack other than the main one, its own credits follow its
// END (1) or ALL IS DONE (2) in the credits menu; any key closes them.
void cutscene_packcredits(int kind);
// A line for a front end that cannot draw the cutscene: what plays now; "" when nothing.
std::string cutscene_caption();

// At the start of a pack in a save slot: a slot saved while an ending played resumes on the
// map the ending's level is on, since an ending is not resumed half-way.
void cutscene_resumeslot(const std::string& pack);

} // namespace rg
