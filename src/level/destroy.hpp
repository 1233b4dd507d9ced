// Level destruction, turn sounds and the effect history.
#pragma once

#include <map>
#include <string>

namespace rg {

struct DestroyState {
    // Effect id -> counter: 2, 3, 4 ... uses this turn; 1.5 used last turn only; 2.5, 3.5 ...
    // used last turn and once, twice ... this turn. Absent: neither.
    std::map<std::string, double> effecthistory;
};
extern DestroyState g_destroy;

// How strongly a repeated effect shows: callers multiply their particle counts by `mult` and
// pass `suffix` to setsoundname.
struct EffectDamping {
    double mult = 1;
    std::string suffix; // "" or "_short"
};

// Host entry, end of every turn: carries out a pending wipe of the level. Every unit goes with
// its "remove" undo line (the turn is kept, so undo brings them back), particles, text and
// sounds follow the wipe's style, and the rule tables are emptied. Refused in the editor.
void destroylevel_do();

// Builds a sound name from a sound id (with a random variant number when the sound has
// several) and the suffix; stores it as this turn's removal sound for "removal" and turn
// sound for "turn". Returns the name.
std::string setsoundname(const std::string& kind, int id, const std::string& suffix = "");

// Host entry, end of every turn before newundo: the default turn sound (id 8) for an in-game
// turn that changed something and named no turn sound of its own.
void checkturnsound();

// Counts one use of the effect and returns how much it is damped.
EffectDamping checkeffecthistory(const std::string& effect);
// Host entry, end of every turn: this turn's effects become last turn's, last turn's go.
void updateeffecthistory();
void reseteffecthistory();

} // namespace rg
