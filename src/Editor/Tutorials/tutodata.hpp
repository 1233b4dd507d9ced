// The tutorials as data. Each tutorial is a list of slides; each slide is the list of steps
// that set the editor up for it (typed records, run in order by a small interpreter), the
// texts it writes, the pointers it draws and its buttons with where each leads. The runtime
// (editor_tutorial.hpp) plays the records that tutorial_registry builds from these tables.
#pragma once

#include "Editor/editor_tutorial.hpp"
#include "menus/menudata.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rg::tuto {

// The records whose slots the steps write.
enum class Rec { General, General2, General5, Editor, Editor2, Editor3, Editor4 };

enum class Move { Change, Sub, Close };

// ---- Steps -------------------------------------------------------------------------------------

struct Menu { // a menu move; menus the game does not have are passed over
    Move move;
    std::string name;
    MenuExtra extra{};
    bool samplelevel = false; // the extra is the sample level's name, author and subtitle
};
struct Backdrop {
    int mode = 0;
};
struct Fade {
    int amount = 200;
};
struct DisableButtons {};
struct RemoveButtons {
    std::vector<std::string> funcs;
};
struct SetValue {
    Rec rec;
    int slot;
    double value;
};
struct AddValue {
    Rec rec;
    int slot;
    double delta;
};
struct SetString {
    Rec rec;
    int slot;
    std::string value;
};
struct KeepLayer {}; // editor3 PREVLAYER takes the editing layer
struct HostStep {
    std::string name;
    int count = 1;
};
struct ShowCursor {
    bool on;
};
struct MoveCursor {
    int x, y;
};
struct Place { // palette objects by name, one per cell, layer 0
    std::string name;
    std::vector<std::pair<int, int>> cells;
    int dir = 0;
};
struct PlaceTurned { // as Place, each cell with its own facing
    std::string name;
    std::vector<std::array<int, 3>> cells; // x, y, facing
};
struct Empty { // tutorial_emptytile on each cell
    std::vector<std::pair<int, int>> cells;
};
struct CopyTile {
    int x, y, z;
};
struct UpdateDir {
    int x, y, dir;
};
struct BrushTo { // the brush takes the class of a palette entry
    std::string name;
};
struct SelectTool {
    int tool;
};
struct SelectLayer {
    int layer;
};
struct PaletteRemove { // the first palette entry of that name leaves, its partner stays
    std::string name;
};
struct PaletteAdd { // a catalogue object and its word join the palette
    std::string name;
};
struct FreeGridCells { // cells of the palette's full grid are emptied when column 3 exists
    std::vector<std::pair<int, int>> cells;
};
struct PaletteCursor { // the palette view's cursor on the cell of a palette entry
    std::string name;
};
struct StoreSetting {
    std::string section, key, value;
};
struct CutSelection {
    int x, y, w, h;
};
struct PlaceSelection {
    int x, y;
};
struct FlipSelection {
    int dir;
};
struct SelectionValues { // the editor4 values of the selection rectangle
    int x, y, w, h, on;
};
struct HotbarLock {
    int slot, lock;
};
struct HotbarEmpty {
    int slot;
};
struct ClearUnitReference {};
struct MapUnitReference { // unitreference maps a name to its palette class
    std::string name;
};
struct SpecialVisible {
    std::string name;
    int visible;
};
struct MoveAll {
    int dir;
};
struct AutoPick {
    std::string text;
};
struct FreshLevel { // the throwaway level "Tutorial" in the pack "levels"
    bool setworld = true;
};
struct ClearLevel { // what the common end slide does to the grid and the palette
    bool hidecursor = true;
    std::string menu = "tutorial_intro"; // the menu left on top ("tutorial_intro" is empty)
};
struct Load { // loads a slide by name (each tutorial's init ends with slide1)
    std::string slide;
};

using Step =
    std::variant<Menu, Backdrop, Fade, DisableButtons, RemoveButtons, SetValue, AddValue, SetString,
                 KeepLayer, HostStep, ShowCursor, MoveCursor, Place, PlaceTurned, Empty, CopyTile,
                 UpdateDir, BrushTo, SelectTool, SelectLayer, PaletteRemove, PaletteAdd,
                 FreeGridCells, PaletteCursor, StoreSetting, CutSelection, PlaceSelection,
                 FlipSelection, SelectionValues, HotbarLock, HotbarEmpty, ClearUnitReference,
                 MapUnitReference, SpecialVisible, MoveAll, AutoPick, FreshLevel, ClearLevel, Load>;

// ---- Slides ------------------------------------------------------------------------------------

struct Text {
    TutoText id;
    bool title = false;           // the first line of a tutorial, in the title colour
    std::optional<double> y{};    // tiles from the centre; none: below the text before
    double vi_dy = 0;             // moved in Vietnamese, whose lines stand taller
    std::optional<double> wrap{}; // wrap limit in pixels
};

struct Pointer {
    std::string button; // the control pointed out, "" for a part of the screen with none
    std::optional<std::pair<double, double>> at; // target in tiles; none: at the button itself
    bool keyboardonly = false;
};

// Where a button leads.
struct Next {
    enum Kind { Following, Slide, End } kind = Following;
    std::string slide;
};

struct Button {
    std::string func = "cont";
    std::string text = "tutorial_continue";
    Next next{};
    double x = 0, y = 6, w = 8, h = 2;
    std::optional<double> dwmin, dwmax;
    double vi_dy = 0;
};

struct Slide {
    std::string name;
    std::vector<Step> steps;
    std::vector<Text> texts;
    std::vector<Pointer> pointers;
    std::vector<Button> buttons; // none: "cont" to the following slide
};

struct Tutorial {
    std::string id;
    std::vector<Step> init;
    std::vector<Slide> slides;
};

// The ten tutorials, one per module.
Tutorial tuto1();
Tutorial tuto2();
Tutorial tuto3();
Tutorial tuto4();
Tutorial tuto5();
Tutorial tuto6();
Tutorial tuto7();
Tutorial tuto8();
Tutorial tuto9();
Tutorial tuto10();

// Every tutorial's table, in registry order.
std::vector<Tutorial> alltutorials();

// The "end" button of a tutorial's last slide.
Button endbutton();

// ---- Helpers for the tables -------------------------------------------------------------------

// Each tutorial's init: the backdrop, the editor's buttons off, then the first slide.
inline std::vector<Step> commoninit(std::vector<Step> before_first = {}) {
    std::vector<Step> s{Backdrop{0}, DisableButtons{}};
    s.insert(s.end(), before_first.begin(), before_first.end());
    s.push_back(Load{"slide1"});
    return s;
}
// A text pair: the base id for keyboard play, its "_gpad" id for gamepads and the "n" edition.
inline TutoText pad(const std::string& id) {
    return TutoText(id, id + "_gpad");
}
inline Pointer at(double x, double y, std::string button = "") {
    return Pointer{std::move(button), std::pair{x, y}, false};
}
inline Pointer onbutton(std::string func, bool keyboardonly = false) {
    return Pointer{std::move(func), std::nullopt, keyboardonly};
}
inline Button toslide(std::string name) {
    Button b;
    b.next = {Next::Slide, std::move(name)};
    return b;
}
// The cells x0..x1 of row y.
inline std::vector<std::pair<int, int>> row(int x0, int x1, int y) {
    std::vector<std::pair<int, int>> out;
    for (int x = x0; x <= x1; ++x)
        out.push_back({x, y});
    return out;
}
inline std::vector<std::pair<int, int>>
cells(std::initializer_list<std::vector<std::pair<int, int>>> parts) {
    std::vector<std::pair<int, int>> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The first slide: the title line and the text under it.
inline Slide firstslide(const std::string& title, const std::string& second) {
    return Slide{"slide1", {}, {Text{title, true}, Text{second}}, {}, {}};
}
// A slide of texts alone.
inline Slide textslide(const std::string& name, std::vector<Text> texts,
                       std::vector<Pointer> pointers = {}) {
    return Slide{name, {}, std::move(texts), std::move(pointers), {}};
}
// The common end slide with its closing text.
inline Slide endslide(const std::string& name, const std::string& text, bool hidecursor = true) {
    return Slide{name, {ClearLevel{hidecursor}}, {Text{text}}, {}, {endbutton()}};
}

// Runs one step.
void runstep(const Step& step);
// The runtime's record of a table.
TutorialRecord makerecord(const Tutorial& t);

} // namespace rg::tuto
