// The level editor in a window: the level grid drawn from the host's object store with the
// editing screen over it, the mouse drawing with the brush (left places, a drag draws on,
// right removes), the editor's keys, the menus over the screen, and test play.
#pragma once

#include "app/art.hpp"
#include "app/render.hpp"
#include "engine/level.hpp"

#include <SDL.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// What a key does on the editing screen: an editor action with its argument. Keys are named
// as the window names them ("R", "Right", "Delete", "Tab", "Escape", "Return", "F5"); none
// for a key the editor does not use.
struct EditKeyAction {
    std::string action, arg;
    bool operator==(const EditKeyAction&) const = default;
};
std::optional<EditKeyAction> editview_keyaction(const std::string& key, bool shift, bool ctrl);

// The mouse over the level: a left press starts a stroke of the current tool at the cell
// under the pointer, a right press erases there; while the button is held every new cell
// under it takes the stroke (the pen, the eraser and the right button draw on); the release
// closes the stroke as one step of undo, and ends a line, a rectangle or a selection at the
// last cell. A press off the room does nothing.
class EditMouse {
  public:
    void press(int button, int cellx, int celly); // 1 left, 3 right
    void move(int cellx, int celly);
    void release();
    bool drawing() const { return button_ != 0; }

  private:
    int button_ = 0;
    int lastx_ = -1, lasty_ = -1;
};

// Plays a key on the editor: on the editing screen its action, in a menu over it the menu's
// keys, in test play the game's; Escape in test play goes back to the editor.
void editview_key(const std::string& key, bool shift, bool ctrl);

// The editor's share of a window while a level is edited: its mouse and keys, the status
// line and what it draws over the level (the cursor's cell, the hotbar).
class EditSession {
  public:
    // A level is being edited: the editor's events and drawing are the session's.
    static bool active();
    // Takes an event; false when the event is not the editor's.
    bool event(const SDL_Event& ev, SDL_Window* window, SDL_Renderer* renderer,
               const Renderer& view);
    std::string status() const;
    void draw(SDL_Renderer* renderer, Art& art, const Renderer& view, int w, int h) const;
    // The player closed the editor with its quit key (after a question when work was unsaved).
    bool quit() const;
    // The window is being closed: true when the editor asked first about unsaved work, and
    // the window stays until the answer.
    bool askquit();

  private:
    EditMouse mouse_;
};

// Where the hotbar's slots are drawn on the editing screen over an output of w x h pixels;
// none off the editing screen and in test play.
std::vector<SDL_Rect> editview_hotbarboxes(int w, int h);

// Edits the level (none: a new one) in a window; -1 with the reason when no display can be
// opened, else the exit status.
int editwindow(const std::optional<LevelSource>& level, std::string& nodisplay);

} // namespace rg
