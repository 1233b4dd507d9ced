// The map as the front ends draw it: its paths as roads joined to what they lead to, its
// entrances as level icons, and the cursor as a frame around its cell that leaves the
// level's number whole; in the window and in the terminal.
#include "app/canvas.hpp"
#include "app/screen.hpp"
#include "engine/display.hpp"
#include "engine/frames.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/units.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapcursor.hpp"

namespace rg {
namespace {

class MapView : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine_installlevelsteps();
        g_map = {};
        // The meadow with its first level cleared: the path to the second one is shown.
        writeuserfile("Saves/0qo.qo", "[demo]\nintro=1\n1level=3\n2level=2\n[demo_prize]\n"
                                      "total=1\nmeadow=1\n[demo_position]\nleveltree=meadow\n"
                                      "leveltree_id=0\n");
        std::string error;
        ASSERT_TRUE(progress_startpack("demo", 0, error)) << error;
        ASSERT_TRUE(progress_settle(2000));
        ASSERT_EQ(g_load.generaldata->strings[CURRLEVEL], "meadow");
    }
    static ObjectRecord* at(int x, int y, const std::function<bool(const ObjectRecord&)>& is) {
        for (ObjectRecord* u : g_units.units)
            if (!u->flags[DEAD] && u->values[XPOS] == x && u->values[YPOS] == y && is(*u)) return u;
        return nullptr;
    }
    static ObjectRecord* path(int x, int y) {
        return at(x, y, [](const ObjectRecord& u) {
            return u.className == g_load.editor->strings[PATHOBJECT];
        });
    }
    static ObjectRecord* entrance(int x, int y) {
        return at(x, y, [](const ObjectRecord& u) { return !u.strings[U_LEVELFILE].empty(); });
    }
    static ObjectRecord* cursor() {
        const auto c = mapcursors();
        return c.empty() ? nullptr : c.front();
    }
    static void moveto(ObjectRecord& u, int x, int y) {
        u.values[XPOS] = x;
        u.values[YPOS] = y;
    }
    // The colour of the pixel at a fraction of the cell's width and height.
    static Rgb colourat(const Canvas& c, int cx, int cy, double fx, double fy) {
        const Layout& l = c.view->layout();
        const int x = l.x + cx * l.cell + static_cast<int>(fx * (l.cell - 1));
        const int y = l.y + cy * l.cell + static_cast<int>(fy * (l.cell - 1));
        return rgbof(c.surface, pixel(c.surface, x, y));
    }
    // Pixels of the colour in a square of `cells` cells centred on the cell.
    static int around(const Canvas& c, int cx, int cy, double cells, Rgb colour) {
        const Layout& l = c.view->layout();
        const int size = static_cast<int>(cells * l.cell);
        const int x0 = l.x + cx * l.cell + l.cell / 2 - size / 2;
        const int y0 = l.y + cy * l.cell + l.cell / 2 - size / 2;
        return countcolour(c.surface, x0, y0, size, size, colour);
    }
    // The inner part of a cell, where an entrance's number is written, row by row.
    static std::vector<Uint32> inner(const Canvas& c, int cx, int cy) {
        const Layout& l = c.view->layout();
        std::vector<Uint32> out;
        for (int y = l.cell / 5; y < l.cell * 4 / 5; ++y)
            for (int x = l.cell / 5; x < l.cell * 4 / 5; ++x)
                out.push_back(pixel(c.surface, l.x + cx * l.cell + x, l.y + cy * l.cell + y));
        return out;
    }
};

// Level 1 stands at 3,4 and level 2 at 6,4, the path between them on 4,4 and 5,4.
TEST_F(MapView, PathsJoinWhatTheyLeadToAndTheCursorFramesItsCell) {
    ObjectRecord* road = path(4, 4);
    ObjectRecord* one = entrance(3, 4);
    ObjectRecord* two = entrance(6, 4);
    ObjectRecord* c = cursor();
    ASSERT_TRUE(road && path(5, 4) && one && two && c);
    ASSERT_EQ(c->values[XPOS], 3);
    ASSERT_EQ(c->values[YPOS], 4);
    Canvas onlevel;
    onlevel.frames();
    const Rgb roadcolour = palettergb(road->display.colour.value_or(PaletteColour{0, 3}));
    // A road across the cell: it reaches the left edge (toward level 1) and the right edge
    // (the next stretch), and leaves the cell's top and bottom to the ground.
    for (double fy : {0.45, 0.55}) {
        EXPECT_EQ(colourat(onlevel, 4, 4, 0.0, fy), roadcolour) << fy;
        EXPECT_EQ(colourat(onlevel, 4, 4, 1.0, fy), roadcolour) << fy;
        EXPECT_EQ(colourat(onlevel, 5, 4, 1.0, fy), roadcolour) << "toward level 2, " << fy;
    }
    for (double fy : {0.1, 0.9})
        EXPECT_NE(colourat(onlevel, 4, 4, 0.5, fy), roadcolour) << fy;
    // The locked gates show their fences alone: the path records under them are the map's
    // data, not drawn.
    for (int x : {12, 15}) {
        const auto ids = engine().objects.ids(ObjectKind::Unit);
        ASSERT_TRUE(std::any_of(ids.begin(), ids.end(), [&](ObjectId id) {
            const ObjectRecord* r = getobject(id);
            return r->className == "path" && r->values[XPOS] == x && r->values[YPOS] == 7;
        })) << x;
        int bright = 0; // a record was drawn as a pale mark over the fence
        for (Uint32 p : onlevel.cellpixels(x, 7)) {
            const Rgb c = rgbof(onlevel.surface, p);
            bright += c.r > 170 && c.g > 170 && c.b > 170;
        }
        EXPECT_EQ(bright, 0) << x;
    }
    // A level's icon: a plate with rounded corners in the entrance's colour.
    const Rgb open = palettergb({3, 2});
    EXPECT_EQ(colourat(onlevel, 6, 4, 0.2, 0.5), open);
    EXPECT_NE(colourat(onlevel, 6, 4, 0.04, 0.04), open);
    EXPECT_GT(onlevel.incell(6, 4, open), onlevel.cell() * onlevel.cell() / 3);

    // Without the cursor the level's cell looks the same inside: the cursor covers nothing
    // of the number; its frame stands around the cell.
    c->visible = false;
    Canvas bare;
    bare.frames();
    EXPECT_EQ(inner(onlevel, 3, 4), inner(bare, 3, 4));
    const Rgb frame = palettergb(c->display.colour.value_or(PaletteColour{2, 4}));
    EXPECT_GT(around(onlevel, 3, 4, 1.3, frame), around(bare, 3, 4, 1.3, frame) + onlevel.cell());
}

TEST_F(MapView, TheTerminalDrawsRoadsAndBracketsTheCursor) {
    TerminalView view;
    const Screen s = composescreen(view, 160, 45);
    ASSERT_EQ(view.ox, 0);
    ASSERT_EQ(view.oy, 0);
    const std::string& row = s.text[4];
    // "[1]" for the cursor on level 1, the road to level 2 drawn through the gaps.
    EXPECT_EQ(row.substr(5, 8), "[1]----2") << row;
    std::string all;
    for (const std::string& l : s.text)
        all += l + "\n";
    EXPECT_NE(all.find("-|+ line"), std::string::npos) << all;
    EXPECT_NE(all.find("[] cursor"), std::string::npos) << all;
    // The cursor on the road: its brackets stand around the road sign.
    moveto(*cursor(), 4, 4);
    const Screen t = composescreen(view, 160, 45);
    EXPECT_EQ(t.text[4].substr(6, 7), "1[-]--2") << t.text[4];
}

// A German player reads the terminal's own lines, the map's name and its sign in German.
TEST_F(MapView, TheTerminalSpeaksThePlayersLanguage) {
    const struct {
        const char* lang;
        std::vector<std::string> shown;
    } cases[] = {
        {"en",
         {"Bramble meadow", "Rules:", "Legend:", "turns kept: 0",
          "arrows/WASD move, space waits, z undo, r restart, q quit",
          "Finish a level to find the way on"}},
        {"de",
         {"Dornenwiese", "Regeln:", "Legende:", "Zuege zum Zuruecknehmen: 0",
          "Pfeile/WASD bewegen, Leertaste wartet, z rueckgaengig, r neu starten, q beenden",
          "Schaff ein Level, um den Weg weiter zu finden"}},
    };
    for (const auto& c : cases) {
        g_load.generaldata->strings[LANG] = c.lang;
        std::string error;
        ASSERT_TRUE(progress_startpack("demo", 0, error)) << error;
        ASSERT_TRUE(progress_settle(2000));
        g_load.generaldata->strings[LANG] = c.lang;
        for (int i = 0; i < 2; ++i) // the cursor's captions come with the frames
            engine_frame();
        TerminalView view;
        std::string all;
        for (const std::string& l : composescreen(view, 160, 45).text)
            all += l + "\n";
        for (const std::string& text : c.shown)
            EXPECT_NE(all.find(text), std::string::npos) << c.lang << ": " << text << "\n" << all;
    }
}

} // namespace
} // namespace rg
