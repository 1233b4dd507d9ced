// A level opened for editing has the lit hotbar slot's object on the brush, so the first
// press places it.
#include "editor_fixture.hpp"

#include "level/load.hpp"

namespace rg {
namespace {

class EditorOpenBrush : public EditorTest {};

TEST_F(EditorOpenBrush, TheLitSlotsObjectIsOnTheBrushAndTheFirstPressPlacesIt) {
    const std::string lit = g_editorhost.hotbar[static_cast<size_t>(g_editorhost.hotbarslot)];
    ASSERT_FALSE(lit.empty()) << "a new level's hotbar starts filled";
    EXPECT_EQ(g_load.editor_selector->strings[NAME], lit);
    const int x = g_editorhost.cursorx, y = g_editorhost.cursory;
    ASSERT_TRUE(at(x, y).empty());
    ASSERT_TRUE(editor_action("place"));
    const std::vector<ObjectId> placed = at(x, y);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(U(placed.front()).className, lit);
}

} // namespace
} // namespace rg
