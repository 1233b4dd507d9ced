#include "app/typing.hpp"

#include "engine/browserhost.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharingflow.hpp"
#include "host/host.hpp"
#include "level/load.hpp"
#include "menus/editscreen.hpp"
#include "menus/text.hpp"

#include <utility>

namespace rg {

namespace {

const char* const TYPED_GROUP = "typedanswer";

bool waiting() {
    return static_cast<bool>(g_menuhost.textentry) && menu_top() != NAME_MENU;
}

bool printable(SDL_Keycode k) {
    return k >= SDLK_SPACE && k <= SDLK_z;
}

} // namespace

void TypedAnswer::show() const {
    host_letterclear(TYPED_GROUP);
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
    // The code entry's screen shows its own question in the middle: the code goes under it.
    const double cx = g_load.screenw / 2.0;
    const double y =
        menu_top() == CODE_ENTRY_MENU ? g_load.screenh / 2.0 - 0.5 * t : g_load.screenh - 3 * t;
    const std::string question = browserhost_question();
    if (!question.empty()) writetext(langtext(question), -1, cx, y - t, TYPED_GROUP, true, 3);
    // The letters are the player's own: no colour or text codes are read in them.
    writetext(text_ + "_", -1, cx, y, TYPED_GROUP, true, 3, true, std::nullopt, 0, 0, false, true);
}

bool TypedAnswer::event(const SDL_Event& ev) {
    if (!waiting()) {
        if (shown_) host_letterclear(TYPED_GROUP);
        shown_ = false;
        text_.clear();
        return false;
    }
    // The question shows as soon as it is asked: the release of the click or key that asked
    // it is the first event after it.
    if (!shown_) {
        show();
        shown_ = true;
    }
    if (ev.type == SDL_TEXTINPUT) {
        text_ += ev.text.text;
    } else if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_BACKSPACE) {
        // A whole letter goes, not a byte of it.
        while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80)
            text_.pop_back();
        if (!text_.empty()) text_.pop_back();
    } else if (ev.type == SDL_KEYDOWN &&
               (ev.key.keysym.sym == SDLK_RETURN || ev.key.keysym.sym == SDLK_KP_ENTER)) {
        std::string answer = std::move(text_);
        text_.clear();
        host_letterclear(TYPED_GROUP);
        shown_ = false;
        menu_answer(answer);
        return true;
    } else if (ev.type == SDL_KEYDOWN && printable(ev.key.keysym.sym)) {
        return true; // its letter comes as text
    } else {
        return false;
    }
    show();
    shown_ = true;
    return true;
}

} // namespace rg
