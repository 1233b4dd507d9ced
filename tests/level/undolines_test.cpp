// A record's lines read newest first, however they were written, and a record undone leaves
// its room to the next one: the same turn played again writes the same lines.
#include "engine/level.hpp"
#include "fixture.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rg {
namespace {

int gameidof(const UndoLine& line) {
    const UndoUpdate* u = undoline<UndoUpdate>(line);
    return u ? u->gameid : -1;
}

std::vector<int> read(const UndoLines& lines) {
    std::vector<int> out;
    for (const UndoLine& line : lines)
        out.push_back(gameidof(line));
    return out;
}

TEST(UndoLines, ReadNewestFirstWhateverEndTheyWereWrittenAt) {
    const UndoUpdate a{"rock", 0, 0, 0, 1, 0, 0, 1}, b{"rock", 0, 0, 0, 1, 0, 0, 2},
        c{"rock", 0, 0, 0, 1, 0, 0, 3};
    UndoLines lines;
    lines.push_front(a);
    lines.push_front(b);
    lines.push_back(c); // the oldest
    EXPECT_EQ(read(lines), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(gameidof(lines.front()), 2);
    EXPECT_EQ(gameidof(lines.back()), 3);
    EXPECT_EQ(gameidof(lines[1]), 1);
    EXPECT_EQ(gameidof(lines.at(2)), 3);
    EXPECT_EQ(read(UndoLines{b, a, c}), read(lines)) << "a list is written newest first";
    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(read(lines), std::vector<int>{});
}

class UndoLinesTest : public SketchTest {};

TEST_F(UndoLinesTest, ATurnUndoneAndPlayedAgainWritesTheSameLines) {
    // The player pushes a rock and a crab walks: lines of both, each turn the same.
    play("sketch\n[legend]\nv = text_vazu\ni = text_is\ny = text_you\nr = text_rock\n"
         "p = text_push\nc = text_crab\nm = text_move\nV = vazu\nR = rock\n> = crab:right\n"
         "[grid]\nviy.rip.cim\n...........\n.VR........\n>..........\n");
    std::vector<std::vector<int>> turns;
    for (int round = 0; round < 3; ++round) {
        command("right");
        turns.push_back(read(g_undo.undobuffer.at(1).lines));
        EXPECT_EQ(turns.back().size(), 3u) << "the player, the rock and the crab";
        engine_undo();
    }
    EXPECT_EQ(turns[1], turns[0]);
    EXPECT_EQ(turns[2], turns[0]);
}

} // namespace
} // namespace rg
