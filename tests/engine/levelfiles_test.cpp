/*
 * Checks the two text formats for levels without starting the engine. parsemap and writemap handle
 * the map file, and parsesketch handles the sketch that carries rules, legend and grid in one
 * text. Each parser returns an empty result on bad input and fills a ParseError with a line and a
 * message, which the tables of bad texts rely on.
 */
#include "engine/mapfile.hpp"
#include "engine/sketch.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

TEST(MapFile, WritesAndReadsBack) {
    LevelMap m;
    m.width = 9;
    m.height = 7;
    // The room is 9 by 7 with its border, so 1,1 and 7,5 are the first and last cells an object
    // may use. The last object has no note, which must also survive the round trip.
    m.objects = {
        {1, 1, 0, 0, 2, 0, "vazu"}, {7, 5, 2, 3, 34, 4, "text_is"}, {4, 3, 1, 2, 5, 1, ""}};
    ParseError e;
    auto back = parsemap(writemap(m), e);
    ASSERT_TRUE(back) << e.message;
    EXPECT_EQ(back->width, 9);
    EXPECT_EQ(back->height, 7);
    // Has to stop the test when it fails, since the loop below indexes three objects.
    ASSERT_EQ(back->objects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MapObject &a = m.objects[i], &b = back->objects[i];
        EXPECT_EQ(std::tie(a.x, a.y, a.layer, a.dir, a.col, a.row, a.note),
                  std::tie(b.x, b.y, b.layer, b.dir, b.col, b.row, b.note));
    }
}

TEST(MapFile, RejectsBadMapsWithTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // A size of 5 5 leaves cells 1 to 3 inside the border, so x = 0 and x = 4 miss the playfield
    // on either side. An object before the size line is refused because its bounds are not known
    // yet.
    const Case cases[] = {
        {"", 0, "empty map"},
        {"rulegrid map 2\n", 1, "expected \"rulegrid map 1\""},
        {"rulegrid map 1\n1 1 0 right 1,0\n", 2, "before the objects"},
        {"rulegrid map 1\nsize 2 5\n", 2, "room size"},
        {"rulegrid map 1\nsize 200 5\n", 2, "room size"},
        {"rulegrid map 1\nsize 5 5\nsize 5 5\n", 3, "twice"},
        {"rulegrid map 1\nsize 5 5\n0 1 0 right 1,0\n", 3, "outside the playfield"},
        {"rulegrid map 1\nsize 5 5\n4 1 0 right 1,0\n", 3, "outside the playfield"},
        {"rulegrid map 1\nsize 5 5\n1 1 0 sideways 1,0\n", 3, "unknown facing"},
        {"rulegrid map 1\nsize 5 5\n1 1 3 right 1,0\n", 3, "layer"},
        {"rulegrid map 1\nsize 5 5\n1 1 0 right 1;0\n", 3, "expected"},
        {"rulegrid map 1\nsize 5 5\n1 1 0 right 999,0\n", 3, "out of range"},
        {"rulegrid map 1\nsize 5 5\n1 x 0 right 1,0\n", 3, "expected"},
        {"rulegrid map 1\n", 0, "missing"},
    };
    for (const Case& c : cases) {
        ParseError e;
        EXPECT_FALSE(parsemap(c.text, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.message.find(c.message), std::string::npos) << c.text << " -> " << e.message;
    }
}

TEST(MapFile, CommentsAndBlankLines) {
    ParseError e;
    // A comment may follow a size or an object on the same line. The note ends before it, so it
    // reads "rock" and not "rock # a rock".
    auto m =
        parsemap("rulegrid map 1\n# hello\n\nsize 5 5 # room\n2 3 0 up 4,4 rock # a rock\n", e);
    ASSERT_TRUE(m) << e.message;
    ASSERT_EQ(m->objects.size(), 1u);
    EXPECT_EQ(m->objects[0].dir, 1);
    EXPECT_EQ(m->objects[0].note, "rock");
}

TEST(Sketch, ReadsSectionsLegendAndGridInRegistrationOrder) {
    // The general line splits at its first equals sign only, so the value keeps the second. In the
    // legend the equals sign is itself a usable character, as "= = wall" shows.
    const char* text = "sketch\n# level for a test\n[general]\nname=First = steps\n"
                       "[legend]\nV = vazu\nt = text_vazu:down, text_is:up, text_a\n= = wall\n"
                       "[grid]\n.V.\n\nt=\n";
    ParseError e;
    auto sk = parsesketch(text, e);
    ASSERT_TRUE(sk) << e.line << ": " << e.message;
    ASSERT_EQ(sk->general.size(), 1u);
    EXPECT_EQ(sk->general[0].first, "name");
    EXPECT_EQ(sk->general[0].second, "First = steps");
    // The longest row has 3 cells and the border adds 2. The height also comes to 3 + 2, because
    // the blank line in the grid counts as a row.
    EXPECT_EQ(sk->width, 5);
    EXPECT_EQ(sk->height, 5);
    ASSERT_EQ(sk->objects.size(), 5u);
    // Objects come out by row, then by column, then in legend order within a cell. An object with
    // no facing gets 0.
    const std::vector<std::tuple<int, int, std::string, int>> want = {{2, 1, "vazu", 0},
                                                                      {1, 3, "text_vazu", 3},
                                                                      {1, 3, "text_is", 1},
                                                                      {1, 3, "text_a", 0},
                                                                      {2, 3, "wall", 0}};
    for (size_t i = 0; i < want.size(); ++i) {
        const SketchObject& o = sk->objects[i];
        EXPECT_EQ(std::tie(o.x, o.y, o.name, o.dir), want[i]) << i;
    }
}

TEST(Sketch, RejectsBadSketchesWithTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"level\n", 1, "first line"},
        {"", 1, "first line"},
        {"sketch\n[legend]\nV = vazu\nV = rock\n[grid]\nV\n", 4, "used twice"},
        {"sketch\n[legend]\nV = a, b, c, d\n[grid]\nV\n", 3, "at most three"},
        {"sketch\n[legend]\nV = vazu:north\n[grid]\nV\n", 3, "unknown facing"},
        {"sketch\n[legend]\nV vazu\n[grid]\nV\n", 3, "expected"},
        {"sketch\n[legend]\n. = vazu\n[grid]\nV\n", 3, "cannot stand"},
        {"sketch\n[legend]\nV = vazu\n[grid]\nVX\n", 5, "'X' is not in the legend"},
        {"sketch\n[legend]\nV = vazu\n", 0, "no [grid]"},
        {"sketch\n[general]\nnoequals\n[grid]\n.\n", 3, "key=value"},
        {"sketch\nstray\n", 2, "expected [general]"},
        {"sketch\n[legend]\nV = vazu,,rock\n[grid]\nV\n", 3, "empty object name"},
        {"sketch\r\n[legend]\r\nV = vazu\r\n[grid]\r\nVX\r\n", 5, "'X' is not in the legend"},
    };
    for (const Case& c : cases) {
        ParseError e;
        EXPECT_FALSE(parsesketch(c.text, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.message.find(c.message), std::string::npos) << c.text << " -> " << e.message;
    }
    // One row of 101 cells is past the largest width. The text is built here because the table
    // holds only literals.
    std::string big = "sketch\n[legend]\nV = vazu\n[grid]\n" + std::string(101, 'V') + "\n";
    ParseError e;
    EXPECT_FALSE(parsesketch(big, e));
    EXPECT_NE(e.message.find("larger"), std::string::npos);
}

} // namespace
} // namespace rg
