// The game's own sounds, made by a small synthesizer instead of read from files: every
// name the game plays (turn, push, removal, rule, win, map, cutscene and PLAY instrument
// sounds, and the menus' own) has a recipe here. Numbered variants of a family differ in
// pitch and colour; a name ending in "_short" is the damped repeat of its sound.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rg {

// Every sound is made at the mixer's rate, one channel.
inline constexpr int SYNTH_RATE = 48000;
// The playback frequency that plays a sound as it was made; a PLAY note's frequency plays
// its instrument faster or slower than this.
inline constexpr int NORMAL_FREQUENCY = 44100;
// The pitch of every PLAY instrument as made: played at the frequency the game gives the
// note A (48000), it sounds at 440 Hz.
inline constexpr double INSTRUMENT_PITCH = 440.0 * NORMAL_FREQUENCY / 48000.0;

// The samples of a sound, each within -1..1; nullopt for a name with no recipe. "silent"
// is a sound of no samples.
std::optional<std::vector<float>> synthesize(const std::string& name);

} // namespace rg
