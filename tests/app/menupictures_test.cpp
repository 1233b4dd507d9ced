// The pictures of the window's menus: a pack's icon and a level's thumbnail scaled into their
// buttons, a plain frame for a missing or unreadable image (said once), the completion marks
// as glyphs of their kind, pictures loaded once and again after the file changed; and the
// terminal's menu view listing a running tutorial's slide.
#include "app/canvas.hpp"
#include "app/menuview.hpp"
#include "menus/customlevels.hpp"
#include "menus/packmenus.hpp"
#include "menus/packscreens.hpp"

#include "../editor/editor_fixture.hpp"
#include "Editor/editor_tutorial.hpp"
#include "engine/engine.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rg {
namespace {

// A colour none of our palette's cells and none of the menus' drawing has.
constexpr Rgb MARKER{255, 0, 255};

class MenuPictures : public PackScreens {
  protected:
    // A canvas with the menu drawn where it comes to rest.
    static std::unique_ptr<Canvas> drawn(int frames = 1) {
        g_load.editor2->values[MENU_XOFFSET] = 0;
        g_load.editor2->values[MENU_YOFFSET] = 0;
        auto canvas = std::make_unique<Canvas>(ArtOptions{}, 960, 720);
        canvas->frames(frames);
        return canvas;
    }
    // The shown button of a function id, as a box of the canvas's output pixels.
    static SDL_Rect buttonbox(const Canvas& canvas, const std::string& func) {
        const ScreenPlace place = menu_screenplace(canvas.w, canvas.h);
        const auto view = engine_menuview();
        if (view)
            for (const MenuButtonView& b : view->buttons)
                if (b.func == func) {
                    const double x = place.left + (b.x - b.width / 2) * place.scale;
                    const double y = place.top + (b.y - b.height / 2) * place.scale;
                    return {static_cast<int>(x), static_cast<int>(y),
                            static_cast<int>(b.width * place.scale),
                            static_cast<int>(b.height * place.scale)};
                }
        ADD_FAILURE() << "no shown button " << func;
        return {};
    }
    static int count(const Canvas& canvas, const SDL_Rect& r, Rgb colour) {
        return countcolour(canvas.surface, r.x, r.y, r.w, r.h, colour);
    }
    static SDL_Rect lefthalf(SDL_Rect r) { return {r.x, r.y, r.w / 2, r.h}; }
    static SDL_Rect righthalf(SDL_Rect r) { return {r.x + r.w / 2, r.y, r.w - r.w / 2, r.h}; }
    // The marker's pixels in the button's left half, where all of them must lie.
    static int inleftend(const Canvas& canvas, const SDL_Rect& button) {
        const int inside = count(canvas, lefthalf(button), MARKER);
        EXPECT_EQ(countcolour(canvas.surface, 0, 0, canvas.w, canvas.h, MARKER), inside);
        return inside;
    }
    // Lines of the art's log that name a file.
    static int said(const Art& art, const std::string& file) {
        int n = 0;
        for (const std::string& e : art.errors())
            n += e.find(file) != std::string::npos;
        return n;
    }
    void single(const std::string& id) {
        writeuserfile("Worlds/levels/" + id + ".ld", "[general]\nname=Level " + id + "\n");
        writeuserfile("Worlds/levels/" + id + ".l",
                      "rulegrid map 1\nsize 5 5\n2 2 0 right 1,0 vazu\n");
    }
};

TEST_F(MenuPictures, APacksIconIsDrawnAtTheLeftOfItsButton) {
    pack("p01", "[general]\nname=Pack one\n");
    writepng(user / "Worlds/p01/icon.png", 40, 40, MARKER);
    press("start");
    ASSERT_EQ(top(), PACKS_MENU);
    const auto drawing = drawn();
    Canvas& canvas = *drawing;
    const SDL_Rect button = buttonbox(canvas, "2,p01");
    // A square icon about two tiles across, all of it inside the button's left end.
    EXPECT_GT(inleftend(canvas, button), button.h * button.h / 4);
    // A pack without an icon shows none.
    EXPECT_EQ(count(canvas, buttonbox(canvas, "1,demo"), MARKER), 0);
}

TEST_F(MenuPictures, ALevelsThumbnailIsScaledIntoItsButtonKeepingItsShape) {
    single("wide");
    writepng(user / "Worlds/levels/wide.png", 320, 180, MARKER);
    changemenu(SINGLE_MENU);
    const auto drawing = drawn();
    Canvas& canvas = *drawing;
    const SDL_Rect button = buttonbox(canvas, "wide,Level wide");
    EXPECT_GT(inleftend(canvas, button), 0);
    // The picture keeps its 16:9: its widest row is about 16/9 of its tallest column.
    int wide = 0, tall = 0;
    for (int y = button.y; y < button.y + button.h; ++y)
        wide = std::max(wide, countcolour(canvas.surface, button.x, y, button.w, 1, MARKER));
    for (int x = button.x; x < button.x + button.w; ++x)
        tall = std::max(tall, countcolour(canvas.surface, x, button.y, 1, button.h, MARKER));
    ASSERT_GT(tall, 0);
    EXPECT_NEAR(static_cast<double>(wide) / tall, 16.0 / 9.0, 0.15);
}

TEST_F(MenuPictures, AThumbnailTheLevelServerSentGoesWithItsOwnerButton) {
    // The featured list shows the image the server sent, kept under the level's code, offset
    // from the entry's button it names as its owner.
    single("s1");
    changemenu(SINGLE_MENU);
    writepng(user / "Temp/ABCD-EFGH.png", 64, 36, MARKER);
    const std::vector<ObjectId> owner = host_getbutton("s1,Level s1");
    ASSERT_EQ(owner.size(), 1u);
    const double t = g_load.f_tilesize;
    host_thumbnail("Temp/", "ABCD-EFGH", 0, 0, 0, owner[0], 0, 3, -6 * t, 0, LISTS_GROUP, "");
    const auto drawing = drawn();
    Canvas& canvas = *drawing;
    const SDL_Rect button = buttonbox(canvas, "s1,Level s1");
    EXPECT_GT(inleftend(canvas, button), 0);
    // Hidden with its list's thumbnails, it is not drawn.
    host_visible_thumbnail(LISTS_GROUP, 0);
    canvas.frames();
    EXPECT_EQ(countcolour(canvas.surface, 0, 0, canvas.w, canvas.h, MARKER), 0);
}

TEST_F(MenuPictures, AMissingOrUnreadableImageIsAPlainFrameSaidOnce) {
    struct Case {
        const char* what;
        bool unreadable; // else the file goes away after the list was made
    };
    for (const Case c : {Case{"unreadable", true}, Case{"missing", false}}) {
        SCOPED_TRACE(c.what);
        const std::string id = c.unreadable ? "broken" : "gone";
        single(id);
        const auto png = user / "Worlds/levels" / (id + ".png");
        if (c.unreadable)
            writeuserfile("Worlds/levels/" + id + ".png", "not a picture at all");
        else
            writepng(png, 32, 18, MARKER);
        changemenu(SINGLE_MENU);
        if (!c.unreadable) std::filesystem::remove(png);
        const auto drawing = drawn(3);
        Canvas& canvas = *drawing;
        const SDL_Rect button = buttonbox(canvas, id + ",Level " + id);
        EXPECT_EQ(count(canvas, button, MARKER), 0);
        // The frame stands where the picture would.
        EXPECT_GT(count(canvas, lefthalf(button), palettergb({0, 2})), button.h / 2);
        EXPECT_EQ(said(*canvas.art, id + ".png"), 1);
    }
}

TEST_F(MenuPictures, CompletionMarksAreGlyphsOfTheirKind) {
    // Every kind on one shown button, far enough apart to tell them by their ink.
    press("start");
    ASSERT_EQ(top(), PACKS_MENU);
    host_clearthumbnails("");
    const auto view = engine_menuview();
    ASSERT_TRUE(view);
    const MenuButtonView* demo = nullptr;
    for (const MenuButtonView& b : view->buttons)
        if (b.func == "1,demo") demo = &b;
    ASSERT_NE(demo, nullptr);
    struct Mark {
        int kind;
        Rgb ink;
    };
    const Mark marks[] = {{0, palettergb({5, 3})}, {1, palettergb({4, 3})},
                          {2, palettergb({1, 3})}, {3, palettergb({2, 3})},
                          {4, palettergb({3, 4})}, {5, palettergb({2, 4})}};
    const double t = g_load.f_tilesize;
    std::vector<ObjectId> ids;
    for (size_t i = 0; i < std::size(marks); ++i)
        ids.push_back(completionicon(PACKS_GROUP, demo->x - 5 * t + 2 * t * static_cast<double>(i),
                                     demo->y, marks[i].kind));
    const auto drawing = drawn();
    Canvas& canvas = *drawing;
    const ScreenPlace place = menu_screenplace(canvas.w, canvas.h);
    for (size_t i = 0; i < std::size(marks); ++i) {
        SCOPED_TRACE("kind " + std::to_string(marks[i].kind));
        const ObjectRecord* r = getobject(ids[i]);
        const int cx = static_cast<int>(place.left + r->x * place.scale);
        const int cy = static_cast<int>(place.top + r->y * place.scale);
        const int half = static_cast<int>(0.5 * t * place.scale);
        EXPECT_GT(
            countcolour(canvas.surface, cx - half, cy - half, 2 * half, 2 * half, marks[i].ink),
            half / 2);
        // The glyph stands on its dark disc, which the button's colour does not show.
        EXPECT_GT(countcolour(canvas.surface, cx - half, cy - half, 2 * half, 2 * half,
                              palettergb({0, 4})),
                  half);
    }
    // A hidden mark is not drawn.
    for (ObjectId id : ids)
        getobject(id)->visible = false;
    canvas.frames();
    const SDL_Rect box = buttonbox(canvas, "1,demo");
    EXPECT_EQ(count(canvas, {box.x + 4, box.y + 4, box.w - 8, box.h - 8}, palettergb({0, 4})), 0);
}

TEST_F(MenuPictures, APacksOwnMarkShowsItsImage) {
    // The third names a file outside the pack's folder: never read.
    pack("mine", "[general]\nname=Mine\n[completion_icons]\ncount=3\n"
                 "1_flag=gold\n1_file=gold.png\n2_flag=tin\n2_file=tin.png\n"
                 "3_flag=lead\n3_file=../other/lead.png\n");
    writepng(user / "Worlds/mine/gold.png", 16, 16, MARKER);
    constexpr Rgb OUTSIDE{0, 255, 0};
    writepng(user / "Worlds/other/lead.png", 16, 16, OUTSIDE);
    host_setfile("save", savefilepath(0));
    host_store("save", "mine", "gold", "1");
    host_store("save", "mine", "tin", "1"); // its image is missing: a frame, said once
    host_store("save", "mine", "lead", "1");
    changemenu(CUSTOMPACKS_MENU);
    const auto drawing = drawn(2);
    Canvas& canvas = *drawing;
    const SDL_Rect button = buttonbox(canvas, "1,mine");
    EXPECT_GT(count(canvas, righthalf(button), MARKER), 16);
    EXPECT_EQ(count(canvas, lefthalf(button), MARKER), 0);
    EXPECT_EQ(said(*canvas.art, "tin.png"), 1);
    EXPECT_EQ(said(*canvas.art, "gold.png"), 0);
    EXPECT_EQ(countcolour(canvas.surface, 0, 0, canvas.w, canvas.h, OUTSIDE), 0);
}

// ---- The picture cache -----------------------------------------------------------------------

TEST(PictureCache, LoadsOnceAndAgainAfterTheFileChanged) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("rulegrid_pictures_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "p.png").string();
    writepng(file, 8, 4, MARKER);
    {
        Canvas canvas;
        Art& art = *canvas.art;
        const Art::Picture first = art.picture(file);
        ASSERT_NE(first.texture, nullptr);
        EXPECT_EQ(first.w, 8);
        EXPECT_EQ(first.h, 4);
        EXPECT_EQ(art.picture(file).texture, first.texture);
        // Clearing the cell-sized textures keeps the pictures.
        art.clear();
        EXPECT_EQ(art.picture(file).texture, first.texture);
        // A changed file is read again.
        writepng(file, 6, 6, MARKER);
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                                   std::chrono::seconds(2));
        const Art::Picture second = art.picture(file);
        EXPECT_EQ(second.w, 6);
        EXPECT_EQ(second.h, 6);
        // A file gone gives no texture, said once however often it is asked for.
        std::filesystem::remove(file);
        EXPECT_EQ(art.picture(file).texture, nullptr);
        EXPECT_EQ(art.picture(file).texture, nullptr);
        int lines = 0;
        for (const std::string& e : art.errors())
            lines += e.find("p.png") != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
    std::filesystem::remove_all(dir);
}

// ---- The terminal's view of a tutorial ---------------------------------------------------------

class TerminalTutorial : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_load.generaldata->strings[LANG] = "en";
        tutorial_registry();
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(TerminalTutorial, TheSlidesTextsAreWrappedAndItsPointersNamed) {
    tutorial_load("slide1", "intro");
    ASSERT_TRUE(tutorial_running());
    const std::vector<std::string> lines = menulines(40);
    ASSERT_TRUE(has(lines, "tutorial intro, slide1:"));
    // Every word of the slide's texts is there, in lines that fit the width.
    std::string shown;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 40u) << l;
        if (l.rfind("  ", 0) == 0) shown += l.substr(2) + " ";
    }
    ASSERT_FALSE(g_tutorial.texts.empty());
    for (const std::string& text : g_tutorial.texts) {
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, end - at);
            if (!word.empty()) {
                EXPECT_NE(shown.find(word), std::string::npos) << word;
            }
            at = end + 1;
        }
    }
    // The slide's buttons are the rows, the cursor on the first.
    bool cursor = false;
    for (const std::string& l : lines)
        cursor = cursor || l.find("[") != std::string::npos;
    EXPECT_TRUE(cursor);

    // Walk on to a slide whose pointers name buttons: one "->" line each, named by label.
    for (int guard = 0; tutorial_running() && g_tutorial.pointedfuncs.empty() && guard < 20;
         ++guard)
        ASSERT_TRUE(engine_presscursor());
    ASSERT_FALSE(g_tutorial.pointedfuncs.empty()) << "no slide of intro points at a button";
    const std::vector<std::string> pointed = menulines(80);
    int arrows = 0;
    for (const std::string& l : pointed)
        arrows += l.rfind("  -> ", 0) == 0;
    EXPECT_EQ(arrows, static_cast<int>(g_tutorial.pointedfuncs.size()));
    const std::string& func = g_tutorial.pointedfuncs.front();
    std::string label = func;
    for (ObjectId id : host_getbutton(func))
        if (!getobject(id)->strings[BUTTONTEXT].empty()) label = getobject(id)->strings[BUTTONTEXT];
    EXPECT_TRUE(has(pointed, "  -> " + terminaltext(label))) << func;

    // Once it ends, the lines are the menu's own again.
    tutorial_end();
    for (const std::string& l : menulines(80))
        EXPECT_EQ(l.rfind("tutorial ", 0), std::string::npos) << l;
}

} // namespace
} // namespace rg
