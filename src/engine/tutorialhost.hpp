// The host's side of the editor tutorials: the backdrop, the tile cursor and hotbar calls
// the slides make, the named steps they run, keeping and putting back the editor around a
// tutorial, and the headless keys and JSON of `rulegrid run --edit` while one runs.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rg {

struct TutorialHostState {
    bool backdrop = false;
    int backdropmode = 0;
    int fade = 0;
    bool buttonsdisabled = false;
    bool tileplacer = true;
    bool borders = true;
    std::string newlevelname;         // the name the naming step gave the next new level
    std::vector<std::string> removed; // buttons the slides took off the menus on screen
};
extern TutorialHostState g_tutorialhost;

// Registers the steps the slides run (each only where the host has none of that name yet).
void tutorialhost_installsteps();

// While a tutorial runs the menu cursor walks the slide's buttons: a press of the button
// under it, a move of one cell.
bool tutorialhost_presscursor();
void tutorialhost_movecursor(int dx, int dy);

// Starts a tutorial from its first slide (the help menu's buttons, `ed:tutorial:NAME`); false
// with a log line during test play, while one runs or for a name that is none.
bool tutorialhost_start(const std::string& id);
// A key of the window while a tutorial runs: Return and Space press the slide's button under
// the cursor, the arrows move it, Escape skips the rest of the tutorial, and every other key
// is taken without effect. False while no tutorial runs.
bool tutorialhost_windowkey(const std::string& key);
// A key of play or the menus (select, escape, the directions) while a tutorial runs, whatever
// menu stands beneath its slides: taken as the window's keys are. False while none runs and
// for a click, which presses the slide's buttons as a menu's.
bool tutorialhost_takeskey(const std::string& key);

// A key of `rulegrid run --edit`: "ed:tutorial:NAME" starts a tutorial; while one runs
// "select" presses the slide's button under the cursor, the arrows move the cursor, "escape"
// skips the rest of the tutorial and every other key is refused (the editor's own buttons do not
// respond). False for a key it leaves to the editor.
bool tutorialhost_editkey(const std::string& key);

// The running tutorial's part of the JSON state, nullopt while none runs.
std::optional<nlohmann::json> tutorialjson();

} // namespace rg
