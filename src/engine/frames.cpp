#include "engine/frames.hpp"

#include "engine/cutscenes.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "engine/mapshow.hpp"
#include "engine/progress.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharing.hpp"
#include "engine/sound.hpp"
#include "engine/visuals.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/syntax.hpp"
#include "turn/effects.hpp"
#include "turn/projection.hpp"
#include "worldmap/mapcursor.hpp"
#include "worldmap/unlock.hpp"

#include <algorithm>

namespace rg {

namespace {

// At most this many frames pass at one tick of the real-time clock.
constexpr int MAX_CATCHUP = 6;

// Under LEVEL IS AUTO the timer plays the waiting directions; it starts again from nothing
// whenever automatic turns are off.
void autoturntimer() {
    ObjectRecord* gd5 = g_load.generaldata5;
    if (gd5->values[AUTO_ON] <= 0) {
        gd5->values[AUTO_TIMER] = 0;
        return;
    }
    gd5->values[AUTO_TIMER] += 1;
    if (gd5->values[AUTO_TIMER] < autoturnframes()) return;
    gd5->values[AUTO_TIMER] = 0;
    command_auto();
}

// A map is a level whose file says so.
bool onmap() {
    const LevelSource* level = engine_currentlevel();
    return level && level->ld.get("general", "leveltype") == "1";
}

// The map's frame: the step of the unlock animation that owns the current state, exactly one
// a frame, and then the cursors, so that they follow and show what the step left.
void mapframe() {
    ObjectRecord* gd2 = g_load.generaldata2;
    const ObjectId dataid = gd2->fixed;
    switch (static_cast<int>(gd2->values[UNLOCK])) {
    case 2:
    case 3:
        unlockeffect(dataid);
        break;
    case 4:
    case 5:
    case 6:
        mapunlock(dataid);
        break;
    case 7:
        gateunlock(dataid);
        break;
    default:
        break;
    }
    if (!onmap()) return;
    mapcursor_idle();
    mapshow_frame();
}

void animationtimer() {
    FrameClock& clock = engine().clock;
    if (++clock.animation < ANIMATION_FRAMES) return;
    clock.animation = 0;
    animate();
}

// What the level shows beyond its units, in this order: the property particles (they end
// with the mods' "effect_always"), the colour cycle on the blink timer, the 3D camera after its
// unit and the projection while the view is on; last every visual object moves, ages and ends when its time is up,
// so a particle made this frame takes its first step at once. The objects also move while no
// level is played (a wipe runs across a level switch).
void visualframe(long frame, bool played) {
    if (played) {
        effects(frame);
        if (frame % BLINK_FRAMES == 0) unitcoloureffect();
        if (g_load.spritedata && g_load.spritedata->values[VISION] == 1) {
            visuals_followcamera(); // the camera first, so the projection sees it moved
            extrarender();
        }
    }
    visuals_frame();
}

} // namespace

int autoturnframes() {
    const int delay = static_cast<int>(g_load.generaldata5->values[AUTO_DELAY]);
    return 2 * std::max(delay, 1);
}

void engine_frame() {
    // One frame, in this order: an automatic turn when its timer runs out, so that the rest
    // of the frame sees the turn's result; the animation timer; the pack's win sequence; a
    // map's unlock animation and cursors; the cutscenes; the mods' frame ("always"); last what
    // the level shows (visualframe: the effect pass with "effect_always", the blink timer, the
    // 3D view, the particles' motion). Nothing of a level runs while none is played.
    const long frame = ++engine().clock.frame;
    const bool played = engine_currentlevel() != nullptr;
    if (played) {
        autoturntimer();
        animationtimer();
        progress_frame();
    }
    // Then a map's unlock animation and its cursors, after the level's own passes and before
    // the mods' frame, so that the mods see where the cursors stand.
    if (played) mapframe();
    // The cutscenes play whether or not a level is played: the endings clear the room.
    cutscenes_frame();
    // Requests to the level server that finished since the last frame are taken up.
    sharing_frame();
    menu_frame();
    // Timed messages that have been shown long enough end here too. The effect pass fires
    // "effect_always" itself.
    modframe(static_cast<double>(frame) / FRAMES_PER_SECOND, false);
    visualframe(frame, played);
    // Last the sound: the music of whatever this frame left on screen.
    sound_frame();
}

bool engine_unlockpending() {
    return g_load.generaldata2 && g_load.generaldata2->values[UNLOCK] != 0;
}

void engine_advance(int frames) {
    for (int i = 0; i < frames; ++i)
        engine_frame();
}

void RealtimeClock::tick() {
    using clock = std::chrono::steady_clock;
    constexpr auto frame = std::chrono::nanoseconds(1'000'000'000 / FRAMES_PER_SECOND);
    const clock::time_point now = clock::now();
    if (!last_) last_ = now;
    const auto due = (now - *last_) / frame;
    if (due > MAX_CATCHUP) {
        last_ = now;
        engine_advance(MAX_CATCHUP);
        return;
    }
    *last_ += due * frame;
    engine_advance(static_cast<int>(due));
}

} // namespace rg
