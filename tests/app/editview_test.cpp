// The editor in the window: the mouse draws with the brush (a drag is one step of undo), the
// right button erases, the line and rectangle tools take the press and the release, the
// editor's keys, and test play from the window's keys.
#include "editor/editor_fixture.hpp"

#include "Editor/editor_objectlist.hpp"
#include "app/canvas.hpp"
#include "app/editview.hpp"
#include "app/menuview.hpp"
#include "engine/run_menu.hpp"
#include "menus/editscreen.hpp"
#include "menus/frontmenus.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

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
    // The window's picture of the editor: the level and menus, then the editor's own drawing.
    static void drawwindow(Canvas& canvas) {
        canvas.view->draw(canvas.w, canvas.h, "");
        EditSession session;
        session.draw(canvas.renderer, *canvas.art, *canvas.view, canvas.w, canvas.h);
        SDL_RenderFlush(canvas.renderer);
    }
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

// The window's keys: drawing by keys, the editor menu on Escape and its cursor, test play,
// its pause menu and back, the text entry of the level settings.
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
    editview_key("Escape", false, false); // test play pauses
    EXPECT_EQ(currentmenu(), PAUSE_MENU);
    EXPECT_TRUE(g_editorhost.testing);
    editview_key("Down", false, false); // from resume to the return to the editor
    editview_key("Return", false, false);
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
    // A click on a hotbar slot puts its object on the brush.
    ASSERT_TRUE(editor_action("scrollright_hotbar"));
    ASSERT_TRUE(editor_setbrush("flag"));
    const double t = g_load.f_tilesize;
    const double slotx = g_load.screenw - t * (0.75 + (SCREEN_HOTBAR_SLOTS - 1) * 1.25);
    const std::pair<int, int> slot0{static_cast<int>(p.left + slotx * p.scale),
                                    static_cast<int>(p.top + 0.75 * t * p.scale)};
    send(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, slot0);
    send(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, slot0);
    EXPECT_EQ(g_editorhost.hotbarslot, 0);
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("rock"));
    EXPECT_EQ(cells().size(), 2u);
    // The hotbar and the cursor's cell (where the right click left it) are drawn over the room.
    session.draw(canvas.renderer, *canvas.art, *canvas.view, canvas.w, canvas.h);
    SDL_RenderFlush(canvas.renderer);
    EXPECT_GT(countcolour(canvas.surface, l.x + 3 * l.cell, l.y + 2 * l.cell, l.cell, l.cell,
                          {230, 200, 90}),
              0);
}

// What the editor places is drawn by its unit, a whole cell in the unit's own colour; the
// tile map under it (in the catalogue's colour) does not show through.
TEST_F(EditView, PlacedUnitsFillTheirCellInTheirOwnColour) {
    Canvas canvas({}, 1280, 720);
    canvas.view->draw(canvas.w, canvas.h, "");
    const Layout& l = canvas.view->layout();
    EditSession session;
    const std::pair<int, int> at{l.x + 2 * l.cell + l.cell / 2, l.y + 2 * l.cell + l.cell / 2};
    session.event(mouseevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at.first, at.second), nullptr,
                  canvas.renderer, *canvas.view);
    session.event(mouseevent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at.first, at.second), nullptr,
                  canvas.renderer, *canvas.view);
    ASSERT_EQ(cells(), (std::vector<std::pair<int, int>>{{2, 2}}));
    ObjectRecord* rock = g_units.units.front();
    const Rgb catalogue = palettergb(rock->display.colour.value_or(PaletteColour{6, 2}));
    host_setcolour(rock->fixed, 5, 2);
    canvas.frames();
    EXPECT_GT(canvas.incell(2, 2, palettergb({5, 2})), l.cell * l.cell / 4);
    EXPECT_EQ(canvas.incell(2, 2, catalogue), 0);
}

// The hotbar shows all ten slots, each framed whether it holds an object or not, and a filled
// slot shows its object's picture in the object's colour, as the level draws it; no slot
// is named in words.
TEST_F(EditView, TheHotbarShowsEverySlotWithItsObjectsPicture) {
    ASSERT_TRUE(editor_setbrush("rock")); // into the current slot, the first
    ASSERT_TRUE(editor_action("scrollright_hotbar"));
    ASSERT_TRUE(editor_action("empty_hotbar"));
    ASSERT_TRUE(g_editorhost.hotbar[1].empty());
    const ObjectRecord* thumb = getobject(g_editorhost.thumbnails[0]);
    ASSERT_TRUE(thumb && thumb->display.colour);
    const Rgb rock = palettergb(*thumb->display.colour);
    Canvas canvas({}, 1280, 720);
    drawwindow(canvas);
    const ScreenPlace p = menu_screenplace(canvas.w, canvas.h);
    const double t = g_load.f_tilesize;
    const int side = static_cast<int>(t * p.scale);
    const auto near = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 24;
    };
    for (int s = 0; s < SCREEN_HOTBAR_SLOTS; ++s) {
        SCOPED_TRACE(s);
        const double x = g_load.screenw - t * (0.75 + (SCREEN_HOTBAR_SLOTS - 1 - s) * 1.25);
        const int bx = static_cast<int>(p.left + x * p.scale) - side / 2;
        const int by = static_cast<int>(p.top + 0.75 * t * p.scale) - side / 2;
        int framed = 0, object = 0, lettered = 0;
        for (int y = by; y < by + side; ++y)
            for (int xx = bx; xx < bx + side; ++xx) {
                const Rgb c = rgbof(canvas.surface, pixel(canvas.surface, xx, y));
                const bool edge = y == by || y == by + side - 1 || xx == bx || xx == bx + side - 1;
                if (edge)
                    framed += c == Rgb{90, 100, 120} || c == Rgb{230, 200, 90};
                else
                    object += near(c, rock);
                lettered += c == Rgb{220, 220, 220};
            }
        EXPECT_GE(framed, 4 * side - 8) << "every slot has its frame";
        EXPECT_EQ(lettered, 0) << "no slot is named in words";
        if (s == 0) {
            EXPECT_GT(object, side * side / 8) << "the rock's picture";
        } else if (s == 1 || s == SCREEN_HOTBAR_SLOTS - 1) {
            EXPECT_EQ(object, 0) << "an empty slot";
        }
    }
}

// The pointer over a tool button or a hotbar slot names it on the status line.
TEST_F(EditView, ThePointerNamesTheToolOrObjectUnderIt) {
    Canvas canvas({}, 1280, 720);
    canvas.view->draw(canvas.w, canvas.h, "");
    EditSession session;
    const ScreenPlace p = menu_screenplace(canvas.w, canvas.h);
    const auto over = [&](double sx, double sy) {
        session.event(mouseevent(SDL_MOUSEMOTION, 0, static_cast<int>(p.left + sx * p.scale),
                                 static_cast<int>(p.top + sy * p.scale)),
                      nullptr, canvas.renderer, *canvas.view);
        return session.status();
    };
    for (const char* tool : {"tool_line", "tool_fill", "tool_erase"}) {
        const ObjectRecord* b = nullptr;
        for (ObjectId id : host_getbutton(tool))
            b = getobject(id);
        ASSERT_NE(b, nullptr) << tool;
        EXPECT_EQ(over(b->x, b->y), langtext(tool, false));
    }
    const double t = g_load.f_tilesize;
    // The second hotbar slot, and the room, where the status line is the editor's own again.
    EXPECT_EQ(over(g_load.screenw - t * (0.75 + 8 * 1.25), 0.75 * t), "tovi");
    EXPECT_NE(over(g_load.screenw / 2.0, g_load.screenh / 2.0).find("left click draws"),
              std::string::npos);
    // With the editor's tips off the slot is not named.
    g_load.editor4->values[EDITOR_DISABLETIPS] = 1;
    EXPECT_NE(over(g_load.screenw - t * (0.75 + 8 * 1.25), 0.75 * t), "tovi");
    g_load.editor4->values[EDITOR_DISABLETIPS] = 0;
}

// Letters typed over the catalogue narrow it; Backspace takes the last one back.
TEST_F(EditView, LettersTypedOverTheCatalogueSearchIt) {
    submenu("objlist");
    const size_t all = g_editor.editor_objects.size();
    for (const char* k : {"R", "O", "C", "K"})
        editview_key(k, false, false);
    EXPECT_EQ(g_load.editor2->strings[SEARCHSTRING], "rock");
    ASSERT_FALSE(g_editor.editor_objects.empty());
    for (const ObjListViewEntry& v : g_editor.editor_objects)
        EXPECT_NE(catalogue_entry(v.objlistid)->name.find("rock"), std::string::npos)
            << v.objlistid;
    for (int i = 0; i < 4; ++i)
        editview_key("Backspace", false, false);
    EXPECT_EQ(g_editor.editor_objects.size(), all);
    EXPECT_EQ(currentmenu(), "objlist");
}

// The level size's counters are drawn with their values, and change as the buttons do.
TEST_F(EditView, TheLevelSizeCountersShowTheirValues) {
    submenu("editorsettingsmenu");
    ASSERT_TRUE(press("levelsize"));
    const ObjectRecord* width = nullptr;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = getobject(id);
            r && r->className == "Editor_counter" && r->strings[COUNTER_ID] == "levelw")
            width = r;
    ASSERT_NE(width, nullptr);
    const auto inked = [&] {
        Canvas canvas({}, 1280, 720);
        drawwindow(canvas);
        const ScreenPlace p = menu_screenplace(canvas.w, canvas.h);
        const int x = static_cast<int>(p.left + width->x * p.scale);
        const int y = static_cast<int>(p.top + width->y * p.scale);
        return countcolour(canvas.surface, x - 20, y - 12, 40, 24, palettergb({0, 3}));
    };
    const int before = inked();
    EXPECT_GT(before, 0);
    const double value = width->values[COUNTER_VALUE];
    ASSERT_TRUE(press("w+"));
    EXPECT_EQ(width->values[COUNTER_VALUE], value + 1);
    EXPECT_NE(inked(), before);
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// The gamepad legends of the editing screen and the palette view, on every edition, in both
// languages and at two window sizes: no key cap or hint covers a button, a text, a hotbar
// slot, another cap or hint, and each stays inside the window.
TEST_F(EditView, TheGamepadLegendCoversNothing) {
    engine().options.gamepad = true; // a pad shows the legend on every edition
    for (const char* screen : {EDITOR_SCREEN, "currobjlist"})
        for (const char* edition : {"", "n", "m"})
            for (const char* lang : {"en", "de"})
                for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1600, 900}}) {
                    g_load.generaldata->strings[LANG] = lang;
                    menu_setedition(edition);
                    changemenu(EDITOR_SCREEN);
                    if (screen != std::string(EDITOR_SCREEN)) submenu(screen);
                    Canvas canvas({}, w, h);
                    const std::vector<MenuPart> parts = menuview_drawnparts(*canvas.art, w, h);
                    const std::string where = std::string(screen) + "/" + edition + "/" + lang +
                                              "/" + std::to_string(w) + ": ";
                    int legend = 0;
                    for (size_t i = 0; i < parts.size(); ++i) {
                        const MenuPart& a = parts[i];
                        const bool ofa =
                            a.what.rfind("cap ", 0) == 0 || a.what.rfind("hint ", 0) == 0;
                        if (!ofa) continue;
                        ++legend;
                        SDL_Rect inside;
                        const SDL_Rect screen{0, 0, w, h};
                        EXPECT_TRUE(SDL_IntersectRect(&a.at, &screen, &inside) &&
                                    SDL_RectEquals(&inside, &a.at))
                            << where << a.what << " leaves the window";
                        for (size_t j = 0; j < parts.size(); ++j)
                            EXPECT_FALSE(j != i && SDL_HasIntersection(&a.at, &parts[j].at))
                                << where << a.what << " covers " << parts[j].what << " at "
                                << a.at.x << "," << a.at.y << " " << a.at.w << "x" << a.at.h
                                << " / " << parts[j].at.x << "," << parts[j].at.y << " "
                                << parts[j].at.w << "x" << parts[j].at.h;
                    }
                    // Every cap with its hint but the face buttons bound to nothing.
                    EXPECT_GE(legend, 14) << where;
                    if (screen != std::string(EDITOR_SCREEN)) closemenu();
                }
    engine().options.gamepad = false;
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// The object editor's colour screen previews the edited object in its present colour, and
// the preview goes with the screen.
TEST_F(EditView, TheColourScreenPreviewsTheObjectInItsColour) {
    submenu("objectedit", MenuExtra{"rock"});
    const ObjectId target = static_cast<ObjectId>(g_load.editor->values[EDITTARGET]);
    const std::string cls = U(target).className;
    const auto selector = []() -> const ObjectRecord* {
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = getobject(id); r && r->className == "Editor_colourselector")
                return r;
        return nullptr;
    };
    // Pixels of a colour in the preview's box.
    const auto shown = [&](Rgb colour) {
        const ObjectRecord* s = selector();
        if (!s) return -1;
        Canvas canvas({}, 1280, 720);
        drawwindow(canvas);
        const ScreenPlace p = menu_screenplace(canvas.w, canvas.h);
        const int side = static_cast<int>(2 * g_load.f_tilesize * p.scale);
        return countcolour(canvas.surface, static_cast<int>(p.left + s->x * p.scale) - side / 2,
                           static_cast<int>(p.top + s->y * p.scale) - side / 2, side, side,
                           colour);
    };
    const Rgb own = palettergb({6, 2}), other = palettergb({5, 2});
    ASSERT_TRUE(press("colour"));
    ASSERT_EQ(currentmenu(), "object_colour");
    EXPECT_GT(shown(own), 20);
    EXPECT_EQ(shown(other), 0);
    // A colour chosen on the grid is the one shown when the screen opens again.
    ASSERT_TRUE(press("cell,5,2"));
    EXPECT_EQ(currentmenu(), "objectedit");
    EXPECT_EQ(selector(), nullptr) << "the preview left with its screen";
    ASSERT_TRUE(press("colour"));
    EXPECT_GT(shown(other), 20);
    EXPECT_EQ(shown(own), 0);
    EXPECT_EQ(U(target).className, cls);
}

} // namespace
} // namespace rg
