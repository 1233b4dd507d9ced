// The frame driver: time in play is counted in frames, and everything the host does per frame
// or on one of its timers runs from engine_frame. The terminal front end paces it by the wall
// clock; the headless run lets a fixed number of frames pass after every key.
#pragma once

#include <chrono>
#include <optional>

namespace rg {

inline constexpr int FRAMES_PER_SECOND = 60;
// Frames between two steps of the animation timer (five steps a second).
inline constexpr int ANIMATION_FRAMES = 12;
// Frames between two steps of the blink timer (colour cycling, three steps a second).
inline constexpr int BLINK_FRAMES = 20;
// The delay of automatic turns (1..30) when the level does not give one.
inline constexpr int DEFAULT_AUTODELAY = 10;

// Frames between two automatic turns: two per step of the level's delay.
int autoturnframes();

// One frame of play (the order is given where it is defined).
void engine_frame();
// Whether a map's unlock animation is still playing (generaldata2 UNLOCK not 0): a headless
// run lets frames pass until it is over.
bool engine_unlockpending();
// Lets that many frames pass.
void engine_advance(int frames);

// Paces the frame driver by real time for a front end that waits for keys: each tick lets
// pass the frames that the time since the last tick holds. After a long pause (a screen that
// stops the level) only a few frames pass, so the level does not race to catch up.
class RealtimeClock {
  public:
    void tick();

  private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

} // namespace rg
