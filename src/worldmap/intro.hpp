// The intro of the main pack, played on the first entry of a save slot: a frame script on the
// intro-data record, called once per frame while INTROPHASE is not 0. Flowers grow over the
// hidden words of the first level and open to reveal them, the named objects tremble and
// settle into their colours, flowers beat over IS, STOP, PUSH and WIN and reveal YOU, and
// the save files record that the intro has played.
#pragma once

#include "host/object.hpp"

#include <string>
#include <vector>

namespace rg {

// One word revealed in the intro's first phase, and the object it names.
struct RevealRecord {
    std::string key; // the tag of its flowers
    int start = 0;   // frame of the phase on which its flowers grow
    std::string what_to_reveal;
    std::string what_to_position; // also the object that trembles
    std::string appear_sound, disappear_sound;
};

struct IntroTables {
    std::vector<RevealRecord> reveals;
    int wait_until_open = 70;
    int wait_until_reveal = 130;
    int wait_until_position = 70;
    int disregard_after = 205;
    std::vector<std::string> beatwords;   // the words the IS flowers beat over
    std::vector<std::string> hiddenwords; // every word the intro hides at first
};
extern const IntroTables g_introtables;

// One frame of the intro.
void dointro(ObjectId introdataid);

// The game's side of starting the intro: phase 2 with the counter at 0, input ignored.
void intro_start(ObjectId introdataid);
// Sets the first level up for the intro once it is built: the words the intro reveals are
// hidden, and the objects and tiles it settles float, uncoloured, until they settle.
void intro_prepare();

} // namespace rg
