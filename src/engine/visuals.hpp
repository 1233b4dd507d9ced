// The host's side of what the level shows beyond its units: particles, ambient particles,
// the screen wipe's blobs, decorations, the 3D view's wall copies and floor grid. Each is a
// plain object of the store (never a registered unit), with a sprite name, colour, display
// position, layer, scale and visibility, so any front end draws it from its record alone.
// This module keeps the lifetime and motion of each: the frame driver moves and ages them
// once per frame, and ends them when their time is up.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace rg {

// What a visual object is to the host; it decides how the object moves and when it ends.
enum class VisualKind {
    Particle, // property particle or confetti: lives for its frames
    Burst,    // burst or trail particle ("effect_" classes): lives for its frames
    Ambient,  // "Level_particle": drifts and wraps around the screen while the level lasts
    Blob,     // screen-wipe blob: flies into the screen's centre, holds, then ends
    Decor,    // "Level_decor": follows its owner until the decorations are cleaned
    Grid,     // a line of the 3D floor grid: ends with the view
};

struct VisualObject {
    ObjectId id = 0;
    VisualKind kind = VisualKind::Particle;
    int age = 0;          // frames lived
    int life = 0;         // frames it lives; 0 for as long as its owner or the level lasts
    bool arrived = false; // a blob that reached the screen's centre
};

// Where the 3D camera is headed: a cell and a facing.
struct CameraAim {
    double x = 0, y = 0, dir = 0;
};

struct VisualStore {
    std::vector<VisualObject> objects; // in creation order
    // The game's generaldata record of this engine, 0 before start-up: the host's visual
    // calls make nothing for a game that has not started in it.
    ObjectId generaldata = 0;
    int wipeheld = 0;                // frames the finished wipe has covered the screen
    std::optional<CameraAim> camera; // the 3D camera's aim, none before the view first moves it
    // Jitter and scatter of the host's own particles: a source apart from every draw of play.
    std::mt19937 random{7};
};

// Frames a visual object of a particle kind lives (property particles, confetti, bursts).
int particlelife(const std::string& kind);
// Frames the finished wipe keeps the screen covered before its blobs end.
inline constexpr int WIPE_HOLD_FRAMES = 30;
// Frames after which a blob that has not reached the centre counts as arrived, so a wipe
// always ends.
inline constexpr int WIPE_MAX_FRAMES = 180;
// Ambient particles move by this fraction of their velocity slots per frame.
inline constexpr double AMBIENT_SPEED = 0.1;

// Whether the host makes particles: the game has started in this engine and the player has not
// switched them off.
bool visuals_particleson();
// Makes one particle of a kind at a cell, jittered by up to half a drawn tile or exactly on
// its centre; returns its id.
ObjectId visuals_particle(const std::string& kind, int x, int y, int col, int row, int layer,
                          bool jitter);
// Starts keeping an object the host made for the game logic, by its class.
void visuals_adopt(ObjectId id, const std::string& cls);
// One frame of every visual object: motion, ageing and the end of those whose time is up.
void visuals_frame();
// Ends every visual object of one kind.
void visuals_end(VisualKind kind);
// Ends every visual object that belongs to the level (all but the screen wipe).
void visuals_clearlevel();
// The live visual objects, and those of one kind.
size_t visuals_count();
size_t visuals_count(VisualKind kind);
// Ends the 3D view's wall copies (ONLINE 4) and its floor grid.
void visuals_endvision();
// The host's side of the 3D view starting: copies of the walls already in the level and the
// floor grid.
void visionstart_host();
// Once a frame while the 3D view is on, before the projection: the camera moves and turns
// toward its unit's cell and facing (or a free camera toward where it was sent), easing, so
// a step or a turn of the camera unit is seen as a glide.
void visuals_followcamera();
// Sends the camera toward a cell or a facing (what is not given stays).
void visuals_aimcamera(std::optional<double> x, std::optional<double> y, std::optional<double> dir);
// Every registered unit and the border ring back at their flat place and size.
void resetobjectpos();
// A unit registered while the 3D view is on, placed by the projection at once (parked when
// out of view).
void visionsingle_host(ObjectId id);
// The level's ambient particles, when it names a kind and particles are not switched off.
void visuals_levelstart();
// The decoration of a unit, 0 when it has none.
ObjectId visuals_finddecor(ObjectId owner);

} // namespace rg
