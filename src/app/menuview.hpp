// The menus on screen: in the window, the button objects of the host's object store (body,
// frame, label, the disabled and selected looks, the cursor) and the texts of the menus; in
// the terminal, the top menu plainly, one line per row of buttons with the cursor marked.
#pragma once

#include "app/art.hpp"
#include "app/screen.hpp"
#include "host/object.hpp"

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

namespace rg {

// Whether the menu view draws the object (a button or a part of one) instead of the
// renderer's sprite drawing.
bool menuview_owns(const ObjectRecord& r);

// The contrast ratio of two colours as the web's accessibility rules measure it (1 to 21).
double menuview_contrast(Rgb a, Rgb b);
// A button's body for its palette colour: the colour itself, darkened until the white label
// reads on it at a contrast of at least 4.5.
Rgb menuview_buttonbody(Rgb colour);

// A line of a menu cut into its plain parts (kind -1) and the progress marks the window
// draws in place of the glyphs of time played (kind 6, a clock), prizes (1, an orb) and
// clears (0, a tick).
std::vector<std::pair<std::string, int>> menuview_markparts(const std::string& text);

// Where a hint of the editor's gamepad legend, `textw` wide in type of `px` pixels, stands
// beside its key cap: above it (side 1), below (3), left of it (2) or right (0).
SDL_Rect menuview_hintrect(const SDL_Rect& cap, int textw, int px, int gap, int side);
// The side a hint stands on: the first of its own, the opposite one and the two across where
// it covers none of `taken` (the cap itself aside) and stays on `screen`; its own when every
// side is taken.
int menuview_hintside(const SDL_Rect& cap, int textw, int px, int gap, int side,
                      const SDL_Rect& screen, const std::vector<SDL_Rect>& taken);

// A part of the window's picture of the menus: what it is ("button FUNC", "text TEXT",
// "hotbar slot", "cap INPUT", "hint TEXT") and where it is drawn.
struct MenuPart {
    std::string what;
    SDL_Rect at;
};
// The parts drawn over an output of w x h pixels: the top menus' buttons and texts, the
// editor's hotbar slots and its gamepad legend's key caps and hints.
std::vector<MenuPart> menuview_drawnparts(Art& art, int w, int h);

// The dark panel a menu over a level stands on: around all its parts (empty ones aside), a
// margin left; an empty rectangle when there are none.
SDL_Rect menuview_panel(const std::vector<SDL_Rect>& parts, int margin);

// Draws the visible buttons with their labels, the cursor on the top menu's cell, and the
// menus' texts, over an output of w x h pixels.
void menuview_draw(SDL_Renderer* renderer, Art& art, int w, int h);

// The window's line below a menu: the keys, after the name of the icon button the cursor is
// on (an icon alone does not say what it does).
std::string menuview_statusline();

// A left click at window coordinates (x, y): presses the button of the top menu there.
void menuview_click(SDL_Window* window, SDL_Renderer* renderer, int x, int y);

// The quit key: true when the game is to quit now. In play it quits at once; in a menu, and
// in the editor with changes not saved, it asks first and gives false (the answer yes sets
// the menu host's quit); a second quit key while asked quits.
bool menuview_quitkey();

// The top menu as the terminal shows it: its name, then one line per row of the cursor grid
// with each button's label, "[ ]" around the cursor's, "(off)" after a disabled one and "*"
// before a selected one; while a tutorial runs, the slide's buttons in its rows, then its
// texts wrapped to `width` characters and "-> " with the button each of its pointers points
// at; then the menu's texts.
std::vector<std::string> menulines(int width = 80);

// The terminal's picture while a menu is on top.
Screen composemenu(int cols, int lines);

} // namespace rg
