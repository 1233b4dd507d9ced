// The brush and the hotbar: object-word switching within the palette, word groups, the quick
// words, thumbnails, the cursor preview and the d-pad legend.
#include "editor_fixture.hpp"

#include "Editor/editor_brush.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "menus/menu.hpp"

namespace rg {
namespace {

// Each test sets the class held by the selector record that serves as the brush, runs an editor
// action and reads the result back as an object name. The palette is filled before a swap or quick
// word, since those actions pick only among the words it holds. The thumbnail, preview and d-pad
// tests instead create a display object through the host and check what the update wrote on it.
// The last test goes through the host's hotbar, where a slot and the brush have to stay in step.
class EditorBrush : public EditorTest {
  protected:
    // The palette holds exactly these object names.
    static void palette(const std::vector<std::string>& names) {
        // Drops whatever palette the editor opened with, so that a word missing from the names
        // really is missing. A name the reference catalogue lacks throws from at().
        g_editor.editor_currobjlist.clear();
        for (const std::string& n : names)
            g_editor.editor_currobjlist.push_back(
                {classof(n), g_editor.editor_objlist_reference.at(n), n});
    }
    static ObjectRecord& brush() { return *g_load.editor_selector; }
    // An empty brush gives an empty text; the check comes first because at() would throw on an
    // empty class that the tile list lacks.
    static std::string onbrush() {
        const std::string cls = brush().strings[NAME];
        return cls.empty() ? "" : g_metadata.tileslist.at(cls).name_or_default();
    }
    static void put(const std::string& name) { brush().strings[NAME] = classof(name); }
};

TEST_F(EditorBrush, ObjectAndWordSwapWithinThePalette) {
    palette({"vazu", "text_vazu"});
    put("vazu");
    for (double side : {0.0, 1.0}) {
        g_load.editor2->values[OBJECTWORDSWAP] = side; // whatever side the palette shows
        objectwordswap(brush().fixed);
        EXPECT_EQ(onbrush(), "text_vazu");
        objectwordswap(brush().fixed);
        EXPECT_EQ(onbrush(), "vazu");
    }
    // With the word gone from the palette the swap has no partner, so the brush keeps the object.
    palette({"vazu"});
    objectwordswap(brush().fixed);
    EXPECT_EQ(onbrush(), "vazu");
}

// The palette here lists only the other words; the test adds the start word itself.
struct GroupCase {
    const char* what;
    const char* start;
    std::vector<std::string> palette;
    int step;
    const char* want;
};

class WordGroups : public EditorBrush, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(WordGroups, StepThroughThePalettesMembers) {
    const GroupCase& c = GetParam();
    // The start word goes in last, yet stepping does not follow palette order: forward from
    // text_fallright gives text_fallleft, where wrapping round the palette would give text_fall.
    std::vector<std::string> names = c.palette;
    names.push_back(c.start);
    palette(names);
    put(c.start);
    objectwordswap(brush().fixed, c.step);
    EXPECT_EQ(onbrush(), c.want);
}

// The last two cases pair the start word with a palette word that is no partner for it, so the
// brush must not move. The case name becomes part of the test name, so it has to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Editor, WordGroups,
    ::testing::Values(
        GroupCase{
            "fall_forward", "text_fallright", {"text_fall", "text_fallleft"}, 1, "text_fallleft"},
        GroupCase{"fall_back", "text_fallright", {"text_fall", "text_fallleft"}, -1, "text_fall"},
        GroupCase{"step0_is_forward",
                  "text_fallright",
                  {"text_fall", "text_fallleft"},
                  0,
                  "text_fallleft"},
        GroupCase{
            "power2_group", "text_power2", {"text_powered2", "text_power"}, 1, "text_powered2"},
        GroupCase{"powered_any_type", "text_powered", {"text_power"}, 1, "text_power"},
        GroupCase{"colours_wrap", "text_red", {"text_rosy"}, 1, "text_rosy"},
        GroupCase{"alone_stays", "text_red", {"text_black"}, 1, "text_red"},
        GroupCase{"verb_stays", "text_is", {"text_and"}, 1, "text_is"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EditorBrush, QuickWordsTakeOnlyPaletteWords) {
    palette({"text_is", "text_not"});
    put("rock");
    // The palette has no text_and, so the brush keeps the rock.
    editor_quickand(brush().fixed);
    EXPECT_EQ(onbrush(), "rock");
    editor_quickis(brush().fixed);
    EXPECT_EQ(onbrush(), "text_is");
    // Choosing a word also moves the brush's sheet position to that word's tile, not just its
    // class.
    const Vec2 sheet = g_metadata.tileslist.at(classof("text_is")).tile;
    EXPECT_EQ(brush().values[XPOS], sheet.x);
    EXPECT_EQ(brush().values[YPOS], sheet.y);
    editor_quicknot(brush().fixed);
    EXPECT_EQ(onbrush(), "text_not");
}

TEST_F(EditorBrush, HotbarThumbnails) {
    const ObjectId thumb = host_specialcreate("Editor_thumbnail_hotbar");
    hotbar_updatethumbnail("", thumb, 2);
    EXPECT_FALSE(U(thumb).visible);
    // Marks the sprite as lying in the root folder, which is what gives the Data/Sprites path
    // below.
    g_metadata.tileslist.at(C("text_vazu")).sprite_in_root = true;
    hotbar_updatethumbnail(C("text_vazu"), thumb, 2);
    EXPECT_TRUE(U(thumb).visible);
    EXPECT_EQ(U(thumb).display.sprite, "Data/Sprites/text_vazu_0_1.png");
    EXPECT_EQ(U(thumb).display.colour, (PaletteColour{0, 3})); // a text's active colour
    // Its sprite lies in the folder of the pack edited: the single levels'.
    hotbar_updatethumbnail(C("rock"), thumb, 3);
    EXPECT_EQ(U(thumb).display.sprite, "Data/Worlds/levels/Sprites/rock_0_1.png");
    const auto rock = g_metadata.tileslist.at(C("rock")).colour;
    ASSERT_TRUE(rock);
    EXPECT_EQ(U(thumb).display.colour, *rock);
}

TEST_F(EditorBrush, CursorPreviewShowsTheFacingOfFacingStyles) {
    const ObjectId preview = host_specialcreate("Editor_cursorpreview");
    g_load.editor->values[EDITORDIR] = 2;
    g_metadata.tileslist.at(C("vazu")).sprite_in_root = true;
    updatecursorthumbnail(C("vazu"), preview); // tiling 2: a character
    EXPECT_EQ(U(preview).strings[NAME], "vazu");
    // The facing is turned into a direction by eight steps each: 2 * 8 = 16. A static object
    // ignores the facing and gets 0.
    EXPECT_EQ(U(preview).values[ICONDIR], 16);
    EXPECT_EQ(U(preview).values[ICONROOT], 1);
    updatecursorthumbnail(C("text_vazu"), preview); // static
    EXPECT_EQ(U(preview).values[ICONDIR], 0);
    EXPECT_EQ(U(preview).values[ICONROOT], 0);
}

TEST_F(EditorBrush, DpadLegendTakesTheLaterActionAndStopsAtAGap) {
    host_setfile("settings", "Data/settings.txt");
    // Start from no d-pad bindings at all, not the default ones.
    for (const char* a : {"scrollright_layer", "scrollleft_layer", "moveall", "altpress"})
        host_store("settings", "gamepad_editor", a, "b20");
    // Two actions share h0.1, and the later one, swap, has to win. The binding on h0.4 never shows
    // in the legend, because the list ends at an unbound direction before it.
    host_store("settings", "gamepad_editor", "currobjlist", "h0.1");
    host_store("settings", "gamepad_editor", "swap", "h0.1");
    host_store("settings", "gamepad_editor", "moveall", "h0.4");
    const ObjectId legend = host_specialcreate("Editor_dpad");
    editor_buttons_getdpad(legend);
    EXPECT_EQ(U(legend).strings[1], ""); // nothing on right: the legend is empty
    host_store("settings", "gamepad_editor", "undo", "h0.2");
    // A plain button, which the d-pad legend must leave out.
    host_store("settings", "gamepad_editor", "place", "b1");
    editor_buttons_getdpad(legend);
    EXPECT_EQ(U(legend).strings[1],
              langtext("buttons_editor_undo") + "," + langtext("buttons_editor_swap") + ",");
}

TEST_F(EditorBrush, AnimTypeOfPlacedUnits) {
    const ObjectId a = placetile(C("rock"), 2, 2, 0, 1);
    const ObjectId b = placetile(C("rock"), 3, 2, 0, 2);
    // Type 0 gives each unit its own facing times eight, 1 * 8 = 8 and 2 * 8 = 16; type -1 below
    // puts the direction back to 0.
    editor_updateanimtype(0, "rock");
    EXPECT_EQ(U(a).values[TILING], 0);
    EXPECT_EQ(U(a).direction, 8);
    EXPECT_EQ(U(b).direction, 16);
    editor_updateanimtype(-1, "rock");
    EXPECT_EQ(U(b).direction, 0);
}

TEST_F(EditorBrush, TheHostsHotbarKeepsBrushes) {
    // The slot argument counts from one, while the hotbar array counts from zero.
    ASSERT_TRUE(editor_setbrush("rock", 1));
    EXPECT_EQ(g_editorhost.hotbar[0], C("rock"));
    editor_action("scrollright_hotbar");
    // Without a slot argument the brush goes into the current slot, which the scroll has just made
    // index 1.
    ASSERT_TRUE(editor_setbrush("flag"));
    EXPECT_EQ(g_editorhost.hotbar[1], C("flag"));
    editor_action("scrollleft_hotbar");
    EXPECT_EQ(onbrush(), "rock");
    EXPECT_EQ(g_load.editor4->values[QUICKBAR_ID], 0);
    g_editorhost.hotbar[HOTBAR_SLOTS - 1].clear(); // a new level's hotbar has the defaults
    editor_action("scrollleft_hotbar");            // wraps to the last slot, which is empty
    EXPECT_EQ(g_editorhost.hotbarslot, HOTBAR_SLOTS - 1);
    EXPECT_EQ(onbrush(), "rock");
    // An unknown name is refused and leaves the brush alone.
    EXPECT_FALSE(editor_setbrush("nosuchthing"));
    EXPECT_EQ(onbrush(), "rock");
    // Wraps from the last slot back to index 0, so the next action empties the slot that held the
    // rock.
    editor_action("scrollright_hotbar");
    editor_action("empty_hotbar");
    EXPECT_EQ(g_editorhost.hotbar[0], "");
    EXPECT_FALSE(U(g_editorhost.thumbnails[0]).visible);
}

} // namespace
} // namespace rg
