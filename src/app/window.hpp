// The game in a window: the frame driver runs sixty times a second, keys (held ones repeat)
// play as in the terminal, the mouse is reported to the host, and the object store is drawn
// every frame. The same drawing renders offscreen to a PNG file for tests and bug reports.
#pragma once

#include "engine/level.hpp"
#include "engine/run.hpp"

#include <string>
#include <vector>

namespace rg {

// A held key plays again after REPEAT_DELAY frames, then every REPEAT_EVERY frames while it
// stays down; the key pressed last is the one that repeats.
inline constexpr int REPEAT_DELAY = 15;
inline constexpr int REPEAT_EVERY = 8;

class KeyRepeat {
  public:
    void press(int code, const std::string& key);
    void release(int code);
    // Once a frame: the key to play again now, "" for none.
    std::string frame();

  private:
    int code_ = 0; // the key held, 0 for none
    std::string key_;
    int frames_ = 0;
};

// Plays the levels one after another in a window. When no display can be opened returns
// -1 with the reason in `nodisplay` and changes nothing; else the exit status.
int playwindow(const std::vector<LevelSource>& levels, std::string& nodisplay);

struct ShotOptions {
    std::string file;         // the PNG to write
    std::vector<RunKey> keys; // played one a frame, after a first frame of the level as it starts
    int frames = 0;           // frames that pass after the keys
    int width = 1280, height = 720;
    std::string font; // "" for the game's font
};

// Plays the level offscreen and writes the last frame as a PNG; the exit status (2 with one
// line on standard error when the file cannot be written).
int screenshot(const LevelSource& level, const ShotOptions& options);
// The same for the game as it stands (the title menu and what the keys lead to).
int screenshotfront(const ShotOptions& options);

} // namespace rg
