// Typing an answer in the window: letters gather (a whole letter goes on Backspace), Enter
// hands them to the waiting question once, printable keys do not also reach the menu, and
// nothing is taken while no question waits.
#include "app/typing.hpp"

#include "engine/letters.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharingflow.hpp"
#include "fixture.hpp"
#include "level/load.hpp"
#include "menus/menu.hpp"

#include <string>
#include <vector>

namespace rg {
namespace {

SDL_Event textinput(const char* text) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    SDL_strlcpy(ev.text.text, text, sizeof ev.text.text);
    return ev;
}

SDL_Event keydown(SDL_Keycode key) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = key;
    return ev;
}

class Typing : public GameTest {};

TEST_F(Typing, LettersGatherUntilEnterHandsThemToTheQuestion) {
    std::vector<std::string> answers;
    g_menuhost.textentry = [&](const std::string& t) { answers.push_back(t); };
    TypedAnswer typing;
    EXPECT_TRUE(typing.event(keydown(SDLK_c))); // its letter comes as text, not as a menu key
    EXPECT_TRUE(typing.event(textinput("Cl")));
    EXPECT_TRUE(typing.event(textinput("iff\xC3\xA9")));
    EXPECT_TRUE(typing.event(keydown(SDLK_BACKSPACE)));
    EXPECT_EQ(typing.text(), "Cliff");
    EXPECT_FALSE(typing.event(keydown(SDLK_ESCAPE))); // Escape stays the menu's
    EXPECT_TRUE(typing.event(keydown(SDLK_RETURN)));
    EXPECT_EQ(answers, std::vector<std::string>{"Cliff"});
    EXPECT_EQ(typing.text(), "");
    g_menuhost.textentry = nullptr;
}

TEST_F(Typing, NothingIsTakenWhileNoQuestionWaits) {
    g_menuhost.textentry = nullptr;
    TypedAnswer typing;
    EXPECT_FALSE(typing.event(textinput("a")));
    EXPECT_FALSE(typing.event(keydown(SDLK_a)));
    EXPECT_FALSE(typing.event(keydown(SDLK_RETURN)));
    EXPECT_EQ(typing.text(), "");
}

// The code entry's screen asks its own question in the middle: the code being typed stands
// right under it, not at the foot of the screen.
TEST_F(Typing, TheTypedCodeStandsUnderItsQuestion) {
    menu_install();
    menu_start();
    submenu(CODE_ENTRY_MENU);
    ASSERT_TRUE(g_menuhost.textentry);
    TypedAnswer typing;
    EXPECT_TRUE(typing.event(textinput("ABCD")));
    std::optional<double> question, typed;
    for (const ShownText& t : engine_shown_texts()) {
        if (t.group == CODE_ENTRY_MENU && !question) question = t.y;
        if (t.group == "typedanswer") typed = t.y;
    }
    ASSERT_TRUE(question && typed);
    EXPECT_GT(*typed, *question);
    EXPECT_LE(*typed - *question, 2 * g_load.f_tilesize);
}

// The level list's "new level" is clicked: the release of the click shows the question at
// once, and the release is not taken from the window.
TEST_F(Typing, TheQuestionShowsOnTheEventAfterItIsAsked) {
    auto shown = [] {
        for (const auto& t : textsjson())
            if (t["group"] == "typedanswer") return true;
        return false;
    };
    g_menuhost.textentry = [](const std::string&) {};
    TypedAnswer typing;
    EXPECT_FALSE(shown());
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    EXPECT_FALSE(typing.event(up));
    EXPECT_TRUE(shown());
    g_menuhost.textentry = nullptr;
    EXPECT_FALSE(typing.event(up));
    EXPECT_FALSE(shown());
}

} // namespace
} // namespace rg
