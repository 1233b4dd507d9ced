// Typed answers in the window: a question that waits for text (a new level's or pack's name,
// a search, a level code) gathers the letters the player types until Enter hands them over.
// The editor's own name entry keeps its own typing.
#pragma once

#include <SDL.h>

#include <string>

namespace rg {

class TypedAnswer {
  public:
    // Takes the event when a question waits for text: letters, Backspace and Enter; printable
    // keys are swallowed so they do not also move the menu. Escape and the arrows stay the
    // menu's. False when no question waits.
    bool event(const SDL_Event& ev);
    const std::string& text() const { return text_; }

  private:
    void show() const;
    std::string text_;
    bool shown_ = false;
};

} // namespace rg
