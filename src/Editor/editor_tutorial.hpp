// The editor tutorials' runtime: the registry of tutorials, starting and ending one, loading
// its slides, the answers to the host's cursor and button calls while one runs, and the
// small operations the slides use to write texts, make buttons, draw pointers and change the
// grid as a level maker would.
//
// While a tutorial runs (editor4 EDITOR_TUTORIAL is 1) the host asks tutomenu_position where
// the menu cursor stands and hands every press of a slide button (button group "tutorial")
// to tutorial_buttonpress. The tutorials themselves are data (Editor/Tutorials/).
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// ---- Records ---------------------------------------------------------------------------------

struct TutorialSlide {
    std::function<void(const std::string& build)> init;
    std::map<std::string, std::function<void()>> handlers; // "cont" -> what "button_cont" does
    std::optional<CursorGrids> structure;
};

struct TutorialRecord {
    std::function<void()> init;
    std::map<std::string, TutorialSlide> slides;
};

// What the running slide left on screen beyond its letters and buttons: the pointer objects,
// and what the host is asked to show (read by the front ends and `run --json`).
struct TutorialRuntime {
    std::map<std::string, TutorialRecord> tutodata;
    std::vector<ObjectId> arrows;          // pointer objects of the slide on screen
    std::vector<std::string> texts;        // the lines written by the slide on screen
    std::vector<std::string> pointedfuncs; // button functions the slide's pointers name
    bool built = false;
};
extern TutorialRuntime g_tutorial;

// Fills the registry once: tuto1 .. tuto10, each adding its tutorial under its id.
void tutorial_registry();

// ---- Entry points ----------------------------------------------------------------------------

// Loads a slide of the running tutorial; with an id, starts that tutorial first.
void tutorial_load(const std::string& slide, const std::string& id_ = "");
// A press of the slide button with that function.
void tutorial_buttonpress(const std::string& func);

struct TutoPosition {
    std::string func;
    int rowlength = 0;
    int rowcount = 0;
    double xoffset = 0;
    double yoffset = 0;
    bool operator==(const TutoPosition&) const = default;
};
TutoPosition tutomenu_position(const std::string& tutoname, const std::string& tutoslide, int x,
                               int y, const std::string& build);

// The help menu's tutorial buttons pair by number with the tutorials: "editor_tutorial1" is
// "intro", "editor_tutorialN" is "tutorialN". "" for any other function.
std::string tutorial_forbutton(const std::string& func);

// ---- Operations of the slides ------------------------------------------------------------------

void tutorial_start(const std::string& id);
void tutorial_end();
void tutorial_nextslide();
bool tutorial_running();
std::string tutorial_current();
std::string tutorial_currentslide();
// The cursor grid of the slide on screen, nullptr when none.
const CursorGrid* tutorial_currentgrid();

// "n", "gpad" or "keyboard".
std::string tutorial_buildtype();

// A text given as one id, or as variants for keyboard, gamepad and the "n" edition.
struct TutoText {
    std::string base, gpad, n;
    TutoText(const char* id) : base(id) {}
    TutoText(std::string id) : base(std::move(id)) {}
    TutoText(std::string b, std::string g, std::string nn = "")
        : base(std::move(b)), gpad(std::move(g)), n(std::move(nn)) {}
    // The id shown for a build type.
    const std::string& pick(const std::string& build) const;
};

// Writes a text at (x, y) tiles from the screen centre; returns the number of lines.
int text_tuto(const TutoText& text, double x, double y, bool centered = false, bool wrapping = true,
              PaletteColour colour = {0, 3}, std::optional<double> wraplimit = std::nullopt);
// The lines a text is written in for a wrap limit in pixels, in a language.
std::vector<std::string> tutotext_lines(const std::string& text, double wraplimit,
                                        const std::string& lang);

void button_tuto(const std::string& func, const std::string& text, double x, double y, double w,
                 double h, std::optional<double> dwmin = std::nullopt,
                 std::optional<double> dwmax_ = std::nullopt);

// A pointer to (tx, ty) tiles from the screen centre, from (x, y) pixels (the centre).
void tuto_pointer(double tx, double ty, std::optional<double> l_ = std::nullopt,
                  std::optional<double> x_ = std::nullopt, std::optional<double> y_ = std::nullopt);
// A pointer toward the first button with the function; none when no button has it.
void tuto_pointer_button(const std::string& func, std::optional<double> l_ = std::nullopt,
                         std::optional<double> x_ = std::nullopt,
                         std::optional<double> y_ = std::nullopt);

void tutorial_placetile(const std::string& name, int x, int y, int dir_ = 0);
void tutorial_copytile(int x, int y, int z);
void tutorial_updatedir(int x, int y, int dir);
void tutorial_emptytile(int x, int y);

// The object class of the first palette entry called `name`, "" when none.
std::string tutorial_paletteclass(const std::string& name);

// ---- Host calls the tutorials make (engine/tutorialhost.cpp) ----------------------------------

// Shows (true) or hides the backdrop between the screen and the slide's texts; mode 1 is the
// naming of a new level.
void host_tutorialbackground(bool on, int mode);
// Lets the level behind the backdrop show through by an amount.
void host_tutorialbackgroundfade(int amount);
// 1: the editor's own buttons do not respond (the slide's do); 0: they respond again.
void host_disablebuttons(int disable);
// Removes the button with that function from the menu on screen; ignored when none has it.
void host_removebutton(const std::string& func);
// Hides (0) or shows (1) the editor's tile cursor, or moves it to a cell.
void host_showtileplacer(int show);
void host_movetileplacer(int x, int y);
// Locks a hotbar slot (1-based) / empties it.
void host_hotbar_lock(int slot, int lock);
void host_hotbar_empty(int slot);
// Removes the level's border decoration.
void host_clearborders();
// Hides (0) or shows (1) the special objects tagged with a name.
void host_specialvisible_string(const std::string& name, int visible);
// The host keeps what the editor held when a tutorial starts (the level, its palette, the
// hotbar, the brush, tool and layer) and puts it back when the tutorial ends, so a tutorial
// never costs a level maker the level they were editing. Restoring is true when a level was
// put back on the editing screen; false when the tutorial had started with no level open
// (from the help menu): the tutorial's own level is closed and the help menu follows.
void host_tutorial_keep();
bool host_tutorial_restore();

} // namespace rg
