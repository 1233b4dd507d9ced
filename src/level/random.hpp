// Reproducible random numbers, the special-noun lists, the note frequencies and the guard
// that keeps official save sections from being erased.
#pragma once

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace rg {

struct NounLists {
    std::vector<std::string> full, short_, brief, objects, conversions; // `short` is a keyword
};

struct RandomState {
    int Fixedseed = 100; // seed of the next fixed draw, 0..2147483647
    int Seed = 0;        // carries the general generator across a fixed draw
    int Seedingtype = 0; // 0 plain draws, 1 chain from a host random, 2 chain from a text
    int base_octave = 4;
    // The general generator: every draw of the game logic, fixed or not, comes from it.
    std::mt19937 generator{0};
    NounLists nlist;
};
extern RandomState g_random;

// A whole number from low to high, both included. While the seeding type is 1 or 2 the draw
// depends only on Fixedseed (which it advances) and the range. With low above high the two
// bounds are taken the other way round.
int fixedrandom(int low, int high);
// A draw of the general generator that is not replayed by undo (animation frames, effects).
int plainrandom(int low, int high);
void setseedingtype(int type);
void setfixedrandom(const std::string& text);
// The open undo record takes the level's start seed.
void overrideundoseeding();

// Whether a save section may be erased, and its name without the brackets.
std::pair<bool, std::string> checkerasesafety(const std::string& header);

// Which noun list findnoun tests against.
enum class NounList { Full, Short, Brief, Objects, Conversions };
bool findnoun(const std::string& word, NounList list = NounList::Full);

// Fills play_data.freqs (note name to playback frequency).
void generatefreqs();
void setupnounlists();
// End of a turn: the rule-rebuild counter starts again.
void update_cleanup();

} // namespace rg
