/*
 * Runs the editor's tutorials, each a record of named slides with an init function, button
 * handlers and cursor grids. tutorial_start registers the records, sets the running state in
 * editor4 and calls the tutorial's init; tutorial_load then clears the old slide and runs the new
 * one's init, which builds the screen with the text, button and pointer helpers here. Slide button
 * presses are routed to tutorial_buttonpress, which runs the current slide's handler. The current
 * tutorial and slide live as names in editor4 and are looked up in g_tutorial on each use.
 * tutorial_end clears that state and returns to the kept level or the menus.
 */
#include "Editor/editor_tutorial.hpp"

#include "Editor/editor.hpp"
#include "host/buttons.hpp"
#include "host/controls.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <array>
#include <cctype>

namespace rg {

TutorialRuntime g_tutorial;

namespace {

// One group name covers a slide's letters, buttons and thumbnails and the route of its button
// presses, so a whole slide can be cleared by group. Pointers are not in the group and are tracked
// by id in g_tutorial.arrows instead.
constexpr const char* SLIDEGROUP = "tutorial";
constexpr double LINE_STEP = 24; // pixels between the lines of a text

ObjectRecord* editor4() {
    return g_load.editor4;
}

double tilepx() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

// Slide positions are in tiles from the screen centre, not in pixels: on a screen 800 wide with
// 24-pixel tiles, x = -2 gives 400 - 48 = 352.
double screenx(double x) {
    return g_load.screenw * 0.5 + tilepx() * x;
}

double screeny(double y) {
    return g_load.screenh * 0.5 + tilepx() * y;
}

const TutorialRecord* findtutorial(const std::string& id) {
    auto it = g_tutorial.tutodata.find(id);
    return it == g_tutorial.tutodata.end() ? nullptr : &it->second;
}

// Null covers both an unknown tutorial and an unknown slide, so callers need a single test. The
// pointer leads into g_tutorial.tutodata and must not outlive a change to that map.
const TutorialSlide* findslide(const std::string& id, const std::string& slide) {
    const TutorialRecord* t = findtutorial(id);
    if (!t) return nullptr;
    auto it = t->slides.find(slide);
    return it == t->slides.end() ? nullptr : &it->second;
}

// Everything a slide leaves on screen goes: its letters, buttons, thumbnails, the control
// icons and its pointers.
void removeslideobjects() {
    host_letterclear(SLIDEGROUP);
    host_delete(SLIDEGROUP);
    host_clearthumbnails(SLIDEGROUP);
    host_clearcontrolicons(0);
    for (ObjectId id : g_tutorial.arrows)
        host_cleanremove(id);
    g_tutorial.arrows.clear();
    g_tutorial.texts.clear();
    g_tutorial.pointedfuncs.clear();
}

// The full-width closing marks of CJK texts, groups before their single marks. Each is
// stood for by a code no language text holds while the text is broken into lines, so that
// the code can be put back without touching the rest of the text.
struct ClosingMark {
    const char* mark;
};
const std::array<ClosingMark, 13> CLOSING_MARKS = {{
    {"！）。"},
    {"！！"},
    {"）、"},
    {"）。"},
    {"，"},
    {"。"},
    {"？"},
    {"！"},
    {"、"},
    {"”"},
    {"】"},
    {"》"},
    {"）"},
}};

// The control byte followed by a letter from 'A' to 'M' gives each of the 13 marks its own code.
// The index is that of CLOSING_MARKS, where longer groups must stay ahead of the marks they
// contain; otherwise "）。" would be coded as two marks and a line could break between them.
std::string markcode(size_t i) {
    return std::string("\x01") + static_cast<char>('A' + i);
}

void replaceall(std::string& text, const std::string& from, const std::string& to) {
    // An empty search string is found at every position and would keep the loop from ending. The
    // search resumes behind the inserted text, so a replacement that contains the searched text is
    // not replaced again.
    if (from.empty()) return;
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

bool endswith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// pos may equal the size of s, which just compares as different from a non-empty head, but compare
// throws for anything larger. The caller passes the index of a character plus one, which stays
// within that.
bool startswithat(const std::string& s, size_t pos, const std::string& head) {
    return s.compare(pos, head.size(), head) == 0;
}

const char* const BREAK_AFTER[] = {":", ";", "!", "?", "»"};

bool endsinbreakmark(const std::string& line) {
    for (const char* m : BREAK_AFTER)
        if (endswith(line, m)) return true;
    return false;
}

// French keeps a space before ":", ";", "!", "?" and "»" and after "«" with its word.
bool frenchkeepsspace(const std::string& text, size_t pos, const std::string& line) {
    // The mark is looked for one past the space, because the space at pos is where the line would
    // break.
    for (const char* m : BREAK_AFTER)
        if (startswithat(text, pos + 1, m)) return true;
    return endswith(line, "«");
}

} // namespace

// ---- Build type and texts ----------------------------------------------------------------------

std::string tutorial_buildtype() {
    if (g_load.generaldata && g_load.generaldata->strings[BUILD] == "n") return "n";
    // A gamepad counts only when a profile was found and the prompt type is not 0; otherwise
    // keyboard texts are shown.
    if (host_profilefound().has_value() && g_load.generaldata2 &&
        g_load.generaldata2->values[BUTTONPROMPTTYPE] != 0)
        return "gpad";
    return "keyboard";
}

const std::string& TutoText::pick(const std::string& build) const {
    // A missing variant falls back step by step: "n" tries its own text, then the gamepad text,
    // then the base text, so a slide need only give the variants that differ.
    if (build == "n") return !n.empty() ? n : !gpad.empty() ? gpad : base;
    if (build == "gpad") return !gpad.empty() ? gpad : base;
    return base;
}

std::vector<std::string> tutotext_lines(const std::string& text, double wraplimit,
                                        const std::string& lang) {
    // Width is estimated at 8 pixels per byte, not per character, so a three-byte UTF-8 character
    // counts as 24. With a limit of 640, a text of up to 80 bytes is returned as one line.
    auto estimate = [](const std::string& s) { return 8.0 * static_cast<double>(s.size()); };
    if (estimate(text) <= wraplimit) return {text};
    std::string marked = text;
    // The "~" put behind each closing mark is a place where a line may end; it never reaches the
    // result, whether the break is used or not.
    for (size_t i = 0; i < CLOSING_MARKS.size(); ++i)
        replaceall(marked, CLOSING_MARKS[i].mark, markcode(i) + "~");
    const bool thai = lang == "tha";
    const bool french = lang == "fr";
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < marked.size(); ++i) {
        const char c = marked[i];
        // At a limit of 640, a space ends the line once it is over 560 pixels, or 70 bytes, and a
        // "~" does so already over 480, or 60 bytes. "^" breaks at any length. Thai lines break
        // only at "~" and "^".
        const bool spacebreak = c == ' ' && estimate(line) > 0.875 * wraplimit && !thai &&
                                !(french && frenchkeepsspace(marked, i, line));
        if (spacebreak || (c == '~' && estimate(line) > 0.75 * wraplimit) || c == '^') {
            // The character that caused the break is dropped, so the next line does not start with
            // the space.
            lines.push_back(std::exchange(line, {}));
            continue;
        }
        if (c == '~') continue;
        line += c;
        // Here the mark has already been added, so it stays at the end of the finished line
        // instead of opening the next one.
        if (estimate(line) > 0.875 * wraplimit && !thai && endsinbreakmark(line))
            lines.push_back(std::exchange(line, {}));
    }
    if (!line.empty()) lines.push_back(line);
    // The codes are turned back only after splitting, when a break can no longer fall inside a
    // group of marks.
    for (std::string& l : lines)
        for (size_t i = 0; i < CLOSING_MARKS.size(); ++i)
            replaceall(l, markcode(i), CLOSING_MARKS[i].mark);
    return lines;
}

int text_tuto(const TutoText& text, double x, double y, bool centered, bool wrapping,
              PaletteColour colour, std::optional<double> wraplimit) {
    // The variant is chosen before translation, so langtext works on the text meant for the
    // current input device.
    const std::string chosen = langtext(text.pick(tutorial_buildtype()), true);
    // The limit is in pixels, unlike x and y: a screen 800 wide gives 640 by default.
    const double limit = wraplimit.value_or(0.8 * g_load.screenw);
    const std::string lang = currentlanguage();
    const std::vector<std::string> lines =
        wrapping ? tutotext_lines(chosen, limit, lang) : std::vector<std::string>{chosen};
    const bool forcecustom = lang != "en";
    const double px = screenx(x), py = screeny(y);
    for (size_t i = 0; i < lines.size(); ++i) {
        writetext(lines[i], 0, px, py + LINE_STEP * static_cast<double>(i), SLIDEGROUP, centered, 2,
                  true, colour, 0, 0, forcecustom);
        g_tutorial.texts.push_back(lines[i]);
    }
    // The number of lines lets a caller work out where the text ends, as each line takes LINE_STEP
    // pixels.
    return static_cast<int>(lines.size());
}

// ---- Buttons and pointers ----------------------------------------------------------------------

void button_tuto(const std::string& func, const std::string& text, double x, double y, double w,
                 double h, std::optional<double> dwmin, std::optional<double> dwmax_) {
    const std::string label = text.empty() ? "" : langtext(text);
    double width = w;
    ButtonOptions options;
    options.id = SLIDEGROUP;
    // When dwmin is given, the width measured from the translated label replaces w, with 16 as the
    // upper bound if none is passed. Without dwmin, w is used as it stands and dwmax_ has no
    // effect.
    if (dwmin) {
        const DynamicWidth dw = getdynamicbuttonwidth(label, *dwmin, dwmax_.value_or(16));
        width = dw.width;
        options.forcecustom = dw.beyond;
    }
    createbutton(func, screenx(x), screeny(y), 2, width, h, label, SLIDEGROUP, options);
}

namespace {

// Builds a pointer from one base object and two side objects that carry the base's id in values[1]
// and their side, 0 or 1, in values[2]. Start and target are in pixels. Each id is recorded in
// g_tutorial.arrows, since that list is what removeslideobjects uses to remove them. If the base
// cannot be created, no sides are made.
void makearrow(double ox, double oy, double tx, double ty, double l) {
    const ObjectId base = host_specialcreate("Tutorial_arrow_base");
    ObjectRecord* b = getobject(base);
    if (!b) return;
    b->values[2] = ox;
    b->values[3] = oy;
    b->values[XPOS] = tx;
    b->values[YPOS] = ty;
    b->values[6] = l;
    b->values[24] = tx;
    b->values[25] = ty;
    b->layer = 2;
    g_tutorial.arrows.push_back(base);
    for (int side = 0; side < 2; ++side) {
        const ObjectId s = host_specialcreate("Tutorial_arrow_side");
        ObjectRecord* r = getobject(s);
        if (!r) continue;
        r->values[1] = static_cast<double>(base);
        r->values[2] = side;
        r->scaleX = 5;
        r->layer = 2;
        g_tutorial.arrows.push_back(s);
    }
}

} // namespace

void tuto_pointer(double tx, double ty, std::optional<double> l_, std::optional<double> x_,
                  std::optional<double> y_) {
    // The target is in tiles from the centre and is converted, while the start is taken in pixels
    // as given; by default it is the middle of the screen.
    makearrow(x_.value_or(g_load.screenw * 0.5), y_.value_or(g_load.screenh * 0.5), screenx(tx),
              screeny(ty), l_.value_or(48));
}

void tuto_pointer_button(const std::string& func, std::optional<double> l_,
                         std::optional<double> x_, std::optional<double> y_) {
    // Only the first button found for the function is pointed at, and no button means no pointer,
    // so the button has to be created before this call.
    const std::vector<ObjectId> found = host_getbutton(func);
    const ObjectRecord* b = found.empty() ? nullptr : getobject(found.front());
    if (!b) return;
    const double ox = x_.value_or(g_load.screenw * 0.5), oy = y_.value_or(g_load.screenh * 0.5);
    // The arrow stops nine tenths of the way to the button: from 400 to a button at 600, it ends
    // at 400 + 0.9 * 200 = 580.
    makearrow(ox, oy, ox + 0.9 * (b->x - ox), oy + 0.9 * (b->y - oy), l_.value_or(48));
}

// ---- Grid operations ---------------------------------------------------------------------------

std::string tutorial_paletteclass(const std::string& name) {
    for (const PaletteEntry& p : g_editor.editor_currobjlist)
        if (p.name == name) return p.object;
    return "";
}

void tutorial_placetile(const std::string& name, int x, int y, int dir_) {
    placetile(tutorial_paletteclass(name), x, y, 0, dir_);
}

void tutorial_copytile(int x, int y, int z) {
    ObjectRecord* brush = g_load.editor_selector;
    if (!brush) return;
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    // A cell without an entry in the unit map clears the brush and moves its position to -1. A
    // cell that has an entry but no suitable unit on layer z leaves the brush as it was.
    if (it == g_unitmap.unitmap.end()) {
        brush->strings[NAME] = "";
        brush->values[XPOS] = -1;
        brush->values[YPOS] = -1;
        brush->values[ACTUALX] = -1;
        brush->values[ACTUALY] = -1;
        return;
    }
    for (ObjectId id : it->second) {
        const ObjectRecord* u = getobject(id);
        if (!u || u->values[LAYER] != z || u->className == "level" || u->className == "path")
            continue;
        copytile(brush->fixed, id);
        return;
    }
}

void tutorial_updatedir(int x, int y, int dir) {
    if (g_load.editor) g_load.editor->values[EDITORDIR] = dir;
    host_setsublayer(0, x, y, 0, dir);
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    if (it == g_unitmap.unitmap.end()) return;
    // Every unit on the cell is turned, whatever its layer, although the sublayer above is set for
    // layer 0 only. A facing of 3 gives a direction of 24.
    for (ObjectId id : it->second)
        if (ObjectRecord* u = getobject(id)) {
            u->values[DIR] = dir;
            u->direction = dir * 8;
        }
}

void tutorial_emptytile(int x, int y) {
    // The placer goes to the cell first, because the "emptytile" loop is given no coordinates of
    // its own.
    host_movetileplacer(x, y);
    if (g_load.editor3 && g_load.editor) g_load.editor3->values[PREVLAYER] = editor_layer();
    host_loop("emptytile", 5);
}

// ---- Starting, loading, ending -----------------------------------------------------------------

bool tutorial_running() {
    return editor4() && editor4()->values[EDITOR_TUTORIAL] == 1;
}

std::string tutorial_current() {
    return editor4() ? editor4()->strings[TUTORIAL] : "";
}

std::string tutorial_currentslide() {
    return editor4() ? editor4()->strings[TUTORIALSLIDE] : "";
}

const CursorGrid* tutorial_currentgrid() {
    const TutorialSlide* s = findslide(tutorial_current(), tutorial_currentslide());
    if (!s || !s->structure) return nullptr;
    // The grid of the current edition is preferred, with DEFAULT_GRID standing in where the slide
    // has none for it. The result points into the slide's own structure.
    const auto& grids = s->structure->grids;
    auto it = grids.find(currentedition());
    if (it == grids.end()) it = grids.find(DEFAULT_GRID);
    return it == grids.end() ? nullptr : &it->second;
}

void tutorial_start(const std::string& id) {
    // The registry call comes before the lookup, so that findtutorial has the records to search.
    tutorial_registry();
    g_load.unitreference.clear();
    const TutorialRecord* t = findtutorial(id);
    if (!t || !editor4()) return;
    // The editor as the level maker left it is kept once, by the first tutorial started.
    if (!tutorial_running()) host_tutorial_keep();
    // Presses of the slide buttons come here while the tutorial runs.
    host_setbuttonroute(SLIDEGROUP, [](const std::string& func, const std::string&, ObjectId) {
        if (!tutorial_running()) return false;
        tutorial_buttonpress(func);
        return true;
    });
    editor4()->values[EDITOR_TUTORIAL] = 1;
    editor4()->strings[TUTORIAL] = id;
    // init comes last, so it already finds the tutorial's name and running flag set and may load
    // the first slide.
    if (t->init) t->init();
}

void tutorial_load(const std::string& slide, const std::string& id_) {
    // Given an id, the tutorial is started first, because the slide is looked up under the current
    // tutorial.
    if (!id_.empty()) tutorial_start(id_);
    const std::string build = tutorial_buildtype();
    if (const TutorialSlide* s = findslide(tutorial_current(), slide)) {
        removeslideobjects();
        // The name is stored before init runs, so if init loads a further slide, that later name
        // is the one that remains. An unknown slide skips this block and leaves the present slide
        // on screen.
        editor4()->strings[TUTORIALSLIDE] = slide;
        // The slide is copied: its init may load the next slide of the same record.
        const TutorialSlide copy = *s;
        if (copy.init) copy.init(build);
    }
    // The cursor goes back to the first cell, since the position from the old slide may not exist
    // in the new one's grid.
    if (g_load.editor2) {
        g_load.editor2->values[MENU_XPOS] = 0;
        g_load.editor2->values[MENU_YPOS] = 0;
    }
    if (g_load.generaldata2) g_load.generaldata2->values[INMENU] = 1;
}

// Takes the first run of digits in the slide's name and adds one: "slide9" leads to "slide10", and
// a name without digits leads to "slide1". After the last slide the lookup in tutorial_load fails
// and the slide stays.
void tutorial_nextslide() {
    const std::string current = tutorial_currentslide();
    int number = 0;
    size_t i = 0;
    while (i < current.size() && !std::isdigit(static_cast<unsigned char>(current[i])))
        ++i;
    for (; i < current.size() && std::isdigit(static_cast<unsigned char>(current[i])); ++i)
        number = number * 10 + (current[i] - '0');
    tutorial_load("slide" + std::to_string(number + 1));
}

void tutorial_end() {
    // The slide's objects and the running state are cleared before the kept editor is restored, so
    // the level maker does not return to an editor still marked as in a tutorial.
    host_tutorialbackground(false, 1);
    removeslideobjects();
    if (editor4()) {
        editor4()->strings[TUTORIAL] = "";
        editor4()->strings[TUTORIALSLIDE] = "";
        editor4()->values[EDITOR_TUTORIAL] = 0;
    }
    // A level maker who started from the editing screen goes back to their level.
    if (host_tutorial_restore()) return;
    // Else the help menu that lists the tutorials, over the settings and the editor's start
    // menu. The stack beneath is folded first, so tutorial after tutorial does not pile the
    // same menus up; menus the game does not have are left out.
    if (menufuncs_find("editor_start")) collapsemenu("editor_start");
    if (menufuncs_find("editor_start_settings")) submenu("editor_start_settings");
    if (menufuncs_find("editor_start_settings_help")) submenu("editor_start_settings_help");
}

void tutorial_buttonpress(const std::string& func) {
    const TutorialSlide* s = findslide(tutorial_current(), tutorial_currentslide());
    if (!s) return;
    auto it = s->handlers.find(func);
    // A button without a handler on this slide is ignored, and so is a handler left empty.
    if (it == s->handlers.end() || !it->second) return;
    // The handler replaces the slide it belongs to.
    const std::function<void()> handler = it->second;
    handler();
}

TutoPosition tutomenu_position(const std::string& tutoname, const std::string& tutoslide, int x,
                               int y, const std::string& build) {
    TutoPosition out;
    const TutorialSlide* s = findslide(tutoname, tutoslide);
    // A missing slide, grid or row gives an empty position with a row length of 0, after printing
    // the reason.
    auto missingrow = [&] {
        host_print("Row " + std::to_string(y) + " doesn't exist in tuto " + tutoname);
        return TutoPosition{};
    };
    if (!s || !s->structure) {
        host_alert(tutoname + " has no structurelist!");
        return missingrow();
    }
    const auto& grids = s->structure->grids;
    auto variant = grids.find(build);
    if (variant == grids.end()) variant = grids.find(DEFAULT_GRID);
    if (variant == grids.end()) return missingrow();
    const CursorGrid& rows = variant->second;
    if (y < 0 || y >= static_cast<int>(rows.size())) return missingrow();
    const CursorRow& row = rows[static_cast<size_t>(y)];
    out.rowlength = static_cast<int>(row.cells.size());
    out.rowcount = static_cast<int>(rows.size());
    // A missing column still reports the row's size, so the caller can bring its cursor back: x =
    // 3 on a row of 3 cells returns a length of 3 and no function.
    if (x < 0 || x >= out.rowlength) {
        host_print("column " + std::to_string(x) + " doesn't exist on row " + std::to_string(y) +
                   " in tuto " + tutoname);
        return out;
    }
    const CursorCell& cell = row.cells[static_cast<size_t>(x)];
    out.func = cell.func;
    out.xoffset = cell.xoffset;
    out.yoffset = cell.yoffset;
    return out;
}

// uncalled: maps a help button to its tutorial for tools and tests; the help menu starts tutorials
// by name
std::string tutorial_forbutton(const std::string& func) {
    const std::string prefix = "editor_tutorial";
    // rfind from position 0 matches only at the start, so this is a prefix test.
    if (func.rfind(prefix, 0) != 0) return "";
    const std::string number = func.substr(prefix.size());
    if (number == "1") return "intro";
    // Whole strings are compared, so "4" gives "tutorial4", while "04", "11" and an empty number
    // all give "".
    for (int n = 2; n <= 10; ++n)
        if (number == std::to_string(n)) return "tutorial" + number;
    return "";
}

} // namespace rg
