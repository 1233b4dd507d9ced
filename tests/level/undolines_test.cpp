// A record's lines read newest first, however they were written, and a record undone leaves
// its room to the next one: the same turn played again writes the same lines. Closed records
// keep their lines one after the other in the journal's room.
#include "engine/level.hpp"
#include "fixture.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// A record that would take the spare block (the room a record undone left) keeps its lines
// where they were written instead, and the next record writes into the spare block; where
// the spare block is too small the lines are moved into a block as before. Either way every
// record reads back what was written, and later records fill the block behind it.
TEST(UndoLines, ARecordTakingTheSpareBlockKeepsItsLinesWhereTheyStand) {
    struct Case {
        int first, second; // lines of the record undone, and of the one closed after it
        bool inplace;
    };
    for (const Case& c : {Case{300, 300, true}, Case{500, 300, true}, Case{300, 280, true},
                          Case{300, 600, false}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        UndoJournal journal;
        int gameid = 0;
        std::vector<std::vector<int>> written;
        const auto write = [&](int n) {
            std::vector<int> ids;
            for (int i = 0; i < n; ++i) {
                journal.front().lines.push_front(UndoUpdate{"rock", 0, 0, 0, 1, 0, 0, ++gameid});
                ids.insert(ids.begin(), gameid);
            }
            return ids;
        };
        const auto open = [&] {
            UndoRecord rec;
            rec.lines = journal.freshlines();
            journal.push_front(std::move(rec));
        };
        open();
        write(c.first);
        journal.close();
        open();
        journal.erase(1); // undone: its block is emptied and kept spare
        written.push_back(write(c.second));
        const UndoLine* oldest = &std::as_const(journal.front().lines).back();
        journal.close();
        EXPECT_EQ(&std::as_const(journal.front().lines).back() == oldest, c.inplace);
        EXPECT_EQ(read(journal.front().lines), written.back());
        // Two more records: they follow in the room, each reading what it was given.
        for (int n : {20, 7}) {
            open();
            written.push_back(write(n));
            journal.close();
        }
        ASSERT_EQ(journal.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(read(journal[i].lines), written[written.size() - 1 - i]) << i;
        const UndoJournal& kept = journal;
        EXPECT_EQ(&kept[0].lines.back(), &kept[1].lines.front() + 1);
    }
}

class UndoLinesTest : public SketchTest {};

// The player pushes a rock and a crab walks: lines of both, every turn.
const char* const PUSHANDWALK =
    "sketch\n[legend]\nv = text_vazu\ni = text_is\ny = text_you\nr = text_rock\n"
    "p = text_push\nc = text_crab\nm = text_move\nV = vazu\nR = rock\n> = crab:right\n"
    "[grid]\nviy.rip.cim\n...........\n.VR........\n>..........\n";

TEST_F(UndoLinesTest, ATurnUndoneAndPlayedAgainWritesTheSameLines) {
    // Played again and again, the turn writes the same lines.
    play(PUSHANDWALK);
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

TEST_F(UndoLinesTest, ClosedRecordsKeepTheirLinesOneAfterTheOtherThroughAnyNumberOfTurns) {
    play(PUSHANDWALK);
    // Enough turns to fill several blocks of the room; each record read as it closed.
    std::vector<std::vector<int>> written;
    for (int turn = 0; turn < 400; ++turn) {
        command(turn % 3 ? "left" : "right");
        written.push_back(read(g_undo.undobuffer.at(1).lines));
        ASSERT_FALSE(written.back().empty()) << "the crab walks every turn";
    }
    const UndoJournal& journal = g_undo.undobuffer;
    size_t adjacent = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        const size_t at = written.size() - i; // the record of turn i
        EXPECT_EQ(read(journal.at(at).lines), written[i]) << "turn " << i;
        if (at > 1 && &journal.at(at - 1).lines.back() == &journal.at(at).lines.front() + 1)
            ++adjacent;
    }
    // A turn's lines follow the last turn's, but where a block is full.
    EXPECT_GE(adjacent, written.size() - 8);

    // A copy owns its lines: it outlives the record it was taken from, which undo drops.
    const UndoRecord copy = journal.at(1);
    engine_undo();
    EXPECT_EQ(read(copy.lines), written.back());
    written.pop_back();

    // A closed record written to again becomes its own; the others stay as they were.
    const size_t old = 300;
    g_undo.undobuffer[old].lines.push_front(UndoUpdate{"rock", 0, 0, 0, 1, 0, 0, 77});
    std::vector<int> changed = written[written.size() - old];
    changed.insert(changed.begin(), 77);
    EXPECT_EQ(read(journal.at(old).lines), changed);
    EXPECT_EQ(read(journal.at(old - 1).lines), written[written.size() - old + 1]);
    EXPECT_EQ(read(journal.at(old + 1).lines), written[written.size() - old - 1]);

    // Undone turns leave their room to the turns played after them.
    for (int turn = 0; turn < 50; ++turn)
        engine_undo();
    command("right");
    EXPECT_EQ(&journal.at(1).lines.back(), &journal.at(2).lines.front() + 1);
    EXPECT_EQ(read(journal.at(2).lines), written[written.size() - 51]);
}

} // namespace
} // namespace rg
