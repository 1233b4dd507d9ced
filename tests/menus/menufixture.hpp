// A started game with records for the menus, and entries that note every callback they get.
#pragma once

#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"

#include <string>
#include <vector>

namespace rg {

class MenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // A fatal failure here makes googletest skip the test body, which matters because the
        // helpers below read the g_load records without checking them for null.
        ASSERT_NE(g_load.editor, nullptr);
    }
    // "callback:first,name,group,extra" for each call, in order.
    std::vector<std::string> notes;

    MenuEntry noting(const std::string& group = "") {
        MenuEntry e;
        e.button = group;
        // Builds one handler per callback name. The handler holds the fixture's `this`, so entries
        // made here must not be called once the test object is gone. Pushing "B" with extra 7 over
        // "A", whose group is "AButton", makes A's handler add "submenu_leave:A,B,AButton,7".
        auto note = [this](const char* what) {
            return [this, what](const std::string& a, const std::string& b, const std::string& g,
                                const MenuExtra& x) {
                notes.push_back(std::string(what) + ":" + a + "," + b + "," + g + "," + x.text());
            };
        };
        e.enter = note("enter");
        e.leave = note("leave");
        e.submenu_leave = note("submenu_leave");
        e.submenu_return = note("submenu_return");
        return e;
    }
    static void setbuild(const std::string& code) { g_load.generaldata->strings[BUILD] = code; }
    static double inmenu() { return g_load.generaldata2->values[INMENU]; }
    static std::string escbutton() { return g_load.editor3->strings[ESCBUTTON]; }
    static void setcursor(int x, int y) {
        g_load.editor2->values[MENU_XPOS] = x;
        g_load.editor2->values[MENU_YPOS] = y;
    }
    // The cursor position is stored as doubles in the record. The cast to int lets tests compare
    // it with whole-number pairs.
    static std::pair<int, int> cursor() {
        return {static_cast<int>(g_load.editor2->values[MENU_XPOS]),
                static_cast<int>(g_load.editor2->values[MENU_YPOS])};
    }
};

} // namespace rg
