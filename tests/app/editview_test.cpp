// The editor in the window: the mouse draws with the brush (a drag is one step of undo), the
// right button erases, the line and rectangle tools take the press and the release, the
// editor's keys, and test play from the window's keys.
#include "editor/editor_fixture.hpp"

#include "app/canvas.hpp"
#include "app/editview.hpp"
#include "engine/run_menu.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"

namespace rg {
namespace {

class EditView : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
        ASSERT_TRUE(editor_setbrush("rock"));
    }
    static std::vector<std::pair<int, int>> cells() {
        std::vector<std::pair<int, int>> out;
        for (const ObjectRecord* u : g_units.units)
            out.push_back({static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS])});
        std::sort(out.begin(), out.end());
        return out;
    }
    static int undogroups() { return static_cast<int>(g_editorundo.undobuffer_editor.size()) - 1; }
    EditMouse mouse;
};

TEST_F(EditView, ADragDrawsEveryCellAsOneStepOfUndo) {
    mouse.press(1, 3, 3);
    mouse.move(4, 3);
    mouse.move(4, 3); // the same cell again draws nothing more
    mouse.move(5, 4);
    mouse.move(-1, -1); // off the room
    mouse.release();
    EXPECT_EQ(cells(), (std::vector<std::pair<int, int>>{{3, 3}, {4, 3}, {5, 4}}));
    EXPECT_EQ(undogroups(), 1);
    expectinstep();
    editor_action("undo");
    EXPECT_TRUE(cells().empty());
    // The right button erases along its way, also as one step.
    mouse.press(1, 3, 3);
    mouse.move(4, 3);
    mouse.move(5, 3);
    mouse.release();
    mouse.press(3, 3, 3);
    mouse.move(4, 3);
    mouse.release();
    EXPECT_EQ(cells(), (std::vector<std::pair<int, int>>{{5, 3}}));
    EXPECT_EQ(undogroups(), 2);
    editor_action("undo");
    EXPECT_EQ(cells().size(), 3u);
}

TEST_F(EditView, PressesOffTheRoomOrOnTheBorderDrawNothing) {
    mouse.press(1, -1, -1);
    EXPECT_FALSE(mouse.drawing());
    mouse.move(3, 3);
    mouse.release();
    EXPECT_TRUE(cells().empty());
    mouse.press(1, 0, 5); // the border ring: the cursor goes there, nothing is placed
    mouse.release();
    EXPECT_TRUE(cells().empty());
    EXPECT_EQ(undogroups(), 0);
}

// A line and a rectangle run from the press to the release; a drag in between draws nothing.
TEST_F(EditView, TwoPointToolsTakeThePressAndTheRelease) {
    editor_action("tool_line");
    mouse.press(1, 2, 2);
    mouse.move(3, 2);
    mouse.move(5, 2);
    mouse.release();
    EXPECT_EQ(cells(), (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    EXPECT_EQ(undogroups(), 1);
    editor_action("tool_fillrectangle");
    mouse.press(1, 8, 8);
    mouse.move(9, 9);
    mouse.release();
    EXPECT_EQ(cells().size(), 8u);
    EXPECT_EQ(undogroups(), 2);
    // The selection: a press and a release cut the rectangle between them.
    editor_action("tool_select");
    mouse.press(1, 8, 8);
    mouse.move(9, 9);
    mouse.release();
    EXPECT_EQ(cells().size(), 4u);
    EXPECT_EQ(g_editor.selectionrect.w, 2);
    EXPECT_EQ(g_editor.selectionrect.h, 2);
}

TEST_F(EditView, KeysNameEditorActions) {
    struct Case {
        const char* key;
        bool shift, ctrl;
        std::optional<EditKeyAction> action;
    } cases[] = {
        {"Right", false, false, EditKeyAction{"move", "right"}},
        {"Up", false, true, EditKeyAction{"moveall", "up"}},
        {"Return", false, false, EditKeyAction{"place", ""}},
        {"Return", true, false, EditKeyAction{"stamp", "keep"}},
        {"R", true, false, EditKeyAction{"rotate", "-1"}},
        {"T", false, false, EditKeyAction{"scrollright_tool", ""}},
        {"Tab", true, false, EditKeyAction{"scrollleft_hotbar", ""}},
        {"Delete", false, false, EditKeyAction{"erase", ""}},
        {"Z", false, false, EditKeyAction{"undo", ""}},
        {"S", false, true, EditKeyAction{"save", ""}},
        {"T", false, true, EditKeyAction{"test", ""}},
        {"Escape", false, false, EditKeyAction{"menu", EDITOR_MENU}},
        {"P", false, false, EditKeyAction{"menu", "editorsettingsmenu"}},
        {"S", false, false, std::nullopt},
        {"Q", false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editview_keyaction(c.key, c.shift, c.ctrl), c.action)
            << c.key << c.shift << c.ctrl;
}

// The window's keys: drawing by keys, the editor menu on Escape and its cursor, test play
// and back, the text entry of the level settings.
TEST_F(EditView, TheWindowsKeysEditTestAndName) {
    editor_setcursor(3, 3);
    editview_key("Return", false, false);
    editview_key("Right", false, false);
    editview_key("Return", false, false);
    EXPECT_EQ(cells(), (std::vector<std::pair<int, int>>{{3, 3}, {4, 3}}));
    editview_key("Z", false, false);
    EXPECT_EQ(cells().size(), 1u);
    editview_key("Escape", false, false);
    EXPECT_EQ(currentmenu(), EDITOR_MENU);
    editview_key("Escape", false, false);
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    editview_key("T", false, true);
    EXPECT_TRUE(g_editorhost.testing);
    editview_key("Escape", false, false);
    EXPECT_FALSE(g_editorhost.testing);
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_EQ(cells().size(), 1u);
    editview_key("P", false, false);
    editview_key("Down", false, false);
    editview_key("Return", false, false);
    ASSERT_EQ(currentmenu(), NAME_MENU);
    ASSERT_TRUE(g_menuhost.textentry);
    editview_key("Escape", false, false); // leaves the entry, the name as it was
    EXPECT_EQ(currentmenu(), "editorsettingsmenu");
    EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], "new level");
}

SDL_Event mouseevent(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
        ev.motion.x = x;
        ev.motion.y = y;
    } else {
        ev.button.button = button;
        ev.button.x = x;
        ev.button.y = y;
    }
    return ev;
}

// The window's events as SDL delivers them: a press and a drag over the drawn room draw, a
// right click erases, a click on a button of the screen presses it and draws nothing.
TEST_F(EditView, TheMouseDrawsInTheWindow) {
    Canvas canvas({}, 1280, 720);
    canvas.view->draw(canvas.w, canvas.h, "");
    const Layout& l = canvas.view->layout();
    const auto at = [&](int cx, int cy) {
        return std::pair{l.x + cx * l.cell + l.cell / 2, l.y + cy * l.cell + l.cell / 2};
    };
    EditSession session;
    ASSERT_TRUE(EditSession::active());
    const auto send = [&](Uint32 type, Uint8 button, std::pair<int, int> p) {
        return session.event(mouseevent(type, button, p.first, p.second), nullptr, canvas.renderer,
                             *canvas.view);
    };
    EXPECT_TRUE(send(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at(2, 2)));
    EXPECT_TRUE(send(SDL_MOUSEMOTION, 0, at(3, 2)));
    EXPECT_TRUE(send(SDL_MOUSEMOTION, 0, at(4, 3)));
    EXPECT_TRUE(send(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at(4, 3)));
    EXPECT_EQ(cells(), (std::vector<std::pair<int, int>>{{2, 2}, {3, 2}, {4, 3}}));
    EXPECT_TRUE(send(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, at(3, 2)));
    send(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, at(3, 2));
    EXPECT_EQ(cells(), (std::vector<std::pair<int, int>>{{2, 2}, {4, 3}}));
    EXPECT_EQ(undogroups(), 2);
    // The tool buttons sit over the room's right edge: a click there is the button's.
    const ObjectRecord* fill = nullptr;
    for (ObjectId id : host_getbutton("tool_fill"))
        fill = getobject(id);
    ASSERT_NE(fill, nullptr);
    const ScreenPlace p = menu_screenplace(canvas.w, canvas.h);
    const std::pair<int, int> button{static_cast<int>(p.left + fill->x * p.scale),
                                     static_cast<int>(p.top + fill->y * p.scale)};
    send(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, button);
    send(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, button);
    EXPECT_EQ(editor_tool(), 5);
    EXPECT_EQ(cells().size(), 2u);
    // The hotbar and the cursor's cell (where the right click left it) are drawn over the room.
    session.draw(canvas.renderer, *canvas.art, *canvas.view, canvas.w, canvas.h);
    SDL_RenderFlush(canvas.renderer);
    EXPECT_GT(countcolour(canvas.surface, l.x + 3 * l.cell, l.y + 2 * l.cell, l.cell, l.cell,
                          {230, 200, 90}),
              0);
}

} // namespace
} // namespace rg
