// The level's palette: adding with name clashes, partners and companions, removing with
// partner links kept right, the free-cell order and grid moves, classes and the limit.
#include "palette_fixture.hpp"

#include "Editor/editor_brush.hpp"
#include "host/objectlist.hpp"
#include "level/metadata.hpp"

namespace rg {
namespace {

class EditorPalette : public PaletteTest {};

TEST_F(EditorPalette, AddingANounBringsItsWordOnTheSameOverlapCell) {
    const auto [index, cls] = addobjtolist("flag");
    EXPECT_EQ(index, 1);
    ASSERT_EQ(names(), (std::vector<std::string>{"flag", "text_flag"}));
    EXPECT_EQ(pal()[0].pair, 2);
    EXPECT_EQ(pal()[1].pair, 1);
    EXPECT_EQ(pal()[0].grid_overlap, (Vec2{0, 0}));
    EXPECT_EQ(pal()[1].grid_overlap, (Vec2{0, 0}));
    EXPECT_EQ(pal()[0].grid_full, (Vec2{0, 0}));
    EXPECT_EQ(pal()[1].grid_full, (Vec2{1, 0}));
    const auto& o = g_editor.objlistdata;
    EXPECT_EQ(cell(o.gridreference_overlap, 0, 0),
              (std::vector<std::string>{key("flag"), key("text_flag")}));
    EXPECT_EQ(cell(o.gridreference_full, 1, 0), std::vector<std::string>{key("text_flag")});
    // The classes are those of the definitions with these names, marked as used.
    EXPECT_EQ(cls, C("flag"));
    EXPECT_EQ(pal()[1].object, C("text_flag"));
    EXPECT_TRUE(o.tilereference.count(cls) && o.objectreference.count(key("flag")));
    EXPECT_EQ(pal()[0].tile, g_metadata.tileslist.at(cls).tile);
    // Adding a word adds its object too, the word first.
    addobjtolist("text_rock");
    EXPECT_EQ(names(), (std::vector<std::string>{"flag", "text_flag", "text_rock", "rock"}));
    EXPECT_EQ(pal()[2].pair, 4);
    EXPECT_EQ(pal()[3].pair, 3);
    // A word of another type has no partner.
    addobjtolist("text_is");
    EXPECT_FALSE(pal()[4].pair);
}

TEST_F(EditorPalette, ANameInUseIsCountedUp) {
    // Entries renamed earlier hold rock, rock2, ... rock19 (listed last first, so that the
    // name is checked again after every change).
    std::vector<std::string> taken = {"rock"};
    for (int n = 2; n <= 19; ++n)
        taken.push_back("rock" + std::to_string(n));
    struct Case {
        size_t count;
        std::string want;
    };
    for (const Case& c : std::vector<Case>{
             {1, "rock2"}, {8, "rock9"}, {9, "rock10"}, {10, "rock11"}, {19, "rock110"}}) {
        clearcurrobjlist();
        for (size_t i = c.count; i-- > 0;)
            g_editor.editor_currobjlist.push_back({"object3" + std::to_string(i), "x", taken[i]});
        const AddResult r = editor_currobjlist_add(key("rock"), {.partner = false});
        EXPECT_EQ(r.name, c.want) << c.count;
        EXPECT_EQ(pal().back().name, c.want);
    }
}

TEST_F(EditorPalette, AKeyAlreadyListedAddsNothingButStillDropsUndo) {
    addobjtolist("rock");
    addundo_editor(EdPlaceTile{C("rock"), 2, 2, 0, 3});
    updateundo_editor();
    ASSERT_TRUE(undoavailable());
    const auto before = pal();
    std::vector<std::string> alerts;
    AddResult r;
    alerts = linesof([&] { r = editor_currobjlist_add(key("rock")); });
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.object, C("rock"));
    EXPECT_EQ(names(), (std::vector<std::string>{"rock", "text_rock"}));
    EXPECT_EQ(pal().size(), before.size());
    EXPECT_TRUE(contains(alerts, "ID already listed! " + key("rock")));
    EXPECT_FALSE(undoavailable());
    // The hotbar still gets the class the palette holds.
    addobjtolist("rock", 4, 1);
    EXPECT_EQ(g_editorhost.hotbar[4], C("rock"));
    EXPECT_EQ(addobjtolist("nosuchthing"), (std::pair<int, std::string>{0, ""}));
}

TEST_F(EditorPalette, ANounWhoseWordIsListedComesAloneAndRemovesAlone) {
    addobjtolist("text_is");
    addobjtolist("text_vazu"); // brings vazu
    ASSERT_EQ(names(), (std::vector<std::string>{"text_is", "text_vazu", "vazu"}));
    // Remove vazu alone (its word would go with it otherwise): view index 3.
    editor_objects_build();
    editor_currobjlist_remove(3, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"text_is", "text_vazu"}));
    EXPECT_FALSE(pal()[1].pair); // its partner left
    addobjtolist("vazu");
    ASSERT_EQ(names(), (std::vector<std::string>{"text_is", "text_vazu", "vazu"}));
    EXPECT_EQ(pal()[2].pair, 0);
    editor_objects_build();
    const auto alerts = alertsof([] { editor_currobjlist_remove(3); });
    EXPECT_TRUE(contains(alerts, "vazu's pair wasn't found!"));
    EXPECT_EQ(names(), (std::vector<std::string>{"text_is", "text_vazu"}));
}

TEST_F(EditorPalette, RemovingTakesThePartnerAndLowersLaterPairs) {
    addobjtolist("text_is");
    addobjtolist("flag");
    addobjtolist("rock");
    // text_is, flag, text_flag, rock, text_rock
    const ObjectId placed = placetile(C("flag"), 3, 3, 0, 0);
    ASSERT_TRUE(getobject(placed));
    host_addquickbar(2, C("flag"), 0);
    editor_objects_build();
    const auto alerts = linesof([] { editor_currobjlist_remove(3); }); // text_flag
    EXPECT_EQ(names(), (std::vector<std::string>{"text_is", "rock", "text_rock"}));
    EXPECT_TRUE(contains(alerts, "Deleting " + C("flag") + ", flag"));
    EXPECT_TRUE(contains(alerts, "Deleting " + C("text_flag") + ", text_flag"));
    EXPECT_EQ(pal()[1].pair, 3);
    EXPECT_EQ(pal()[2].pair, 2);
    // The class's units, its hotbar slot, its marks and cells went with it.
    EXPECT_EQ(getobject(placed), nullptr);
    EXPECT_EQ(g_editorhost.hotbar[2], "");
    const auto& o = g_editor.objlistdata;
    EXPECT_FALSE(o.tilereference.count(C("flag")) || o.objectreference.count(key("flag")));
    EXPECT_TRUE(cell(o.gridreference_full, 1, 0).empty() &&
                cell(o.gridreference_full, 0, 1).empty());
    EXPECT_TRUE(cell(o.gridreference_overlap, 1, 0).empty());
    EXPECT_FALSE(undoavailable());
    // The list view stays as it was until it is built again.
    EXPECT_EQ(g_editor.editor_objects.size(), 5u);
    // Something the view does not show changes nothing.
    EXPECT_EQ(editor_currobjlist_remove(9), "");
    EXPECT_EQ(pal().size(), 3u);
}

TEST_F(EditorPalette, AFilterThatHidesThePartnerKeepsIt) {
    addobjtolist("flag");
    addobjtolist("rock");
    // Only rock's object carries the tag in this catalogue.
    g_editor.editor_objlist[key("rock")].tags = {"lonelytag"};
    editor_objects_build("", std::vector<std::string>{"lonelytag"});
    ASSERT_EQ(viewnames(), std::vector<std::string>{"rock"});
    const auto alerts = alertsof([] { editor_currobjlist_remove(1); });
    EXPECT_TRUE(contains(alerts, "rock's pair wasn't found!"));
    EXPECT_EQ(names(), (std::vector<std::string>{"flag", "text_flag", "text_rock"}));
    EXPECT_FALSE(pal()[2].pair);
}

TEST_F(EditorPalette, FreeCellsGrowAsASquare) {
    const std::vector<Vec2> first = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0},
                                     {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 0}};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(freegridcell(n), first[static_cast<size_t>(n)]) << n;
    std::set<std::pair<int, int>> cells;
    for (int n = 0; n < 110; ++n) {
        const Vec2 c = freegridcell(n);
        EXPECT_TRUE(c.x <= 10 && c.y <= 9) << n;
        cells.insert({c.x, c.y});
    }
    EXPECT_EQ(cells.size(), 110u);
    EXPECT_EQ(freegridcell(110), (Vec2{11, 0}));
    EXPECT_EQ(freegridcell(129), (Vec2{12, 9}));

    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(findgridid("k" + std::to_string(n), true), first[static_cast<size_t>(n)]);
    auto& grid = g_editor.objlistdata.gridreference_overlap;
    grid[1].erase(0); // the cell (1,0) is freed
    EXPECT_EQ(findgridid("again", true), (Vec2{1, 0}));
    EXPECT_EQ(findgridid("full", false), (Vec2{0, 0})); // the other grid is apart
}

TEST_F(EditorPalette, DraggingMovesAPairOnlyInThePairsLayout) {
    addobjtolist("flag");
    const auto& o = g_editor.objlistdata;
    g_load.editor2->values[DOPAIRS] = 1;
    changeobjectgridpos(1, 4, 2);
    EXPECT_EQ(pal()[0].grid_overlap, (Vec2{4, 2}));
    EXPECT_EQ(pal()[1].grid_overlap, (Vec2{4, 2}));
    EXPECT_EQ(cell(o.gridreference_overlap, 4, 2).size(), 2u);
    EXPECT_TRUE(cell(o.gridreference_overlap, 0, 0).empty());
    EXPECT_EQ(pal()[0].grid_full, (Vec2{0, 0})); // the full grid is not touched

    g_load.editor2->values[DOPAIRS] = 0;
    editor_objects_build();
    changeobjectgridpos_tempid(2, 6, 1);
    EXPECT_EQ(pal()[1].grid_full, (Vec2{6, 1}));
    EXPECT_EQ(pal()[0].grid_full, (Vec2{0, 0}));
    EXPECT_TRUE(cell(o.gridreference_full, 1, 0).empty());
    // Cells may hold several entries.
    changeobjectgridpos(1, 6, 1);
    EXPECT_EQ(cell(o.gridreference_full, 6, 1).size(), 2u);
    EXPECT_TRUE(undoavailable() == false);
}

TEST_F(EditorPalette, ClassesAreNeverSharedAndOverridesCarryTheCatalogue) {
    // Rock is renamed: its class's record gives it another name, so a second rock takes a
    // free class of its own.
    addobjtolist("rock");
    const std::string rock = pal()[0].object;
    ObjectId tmp = host_create(rock);
    ASSERT_TRUE(editor_trynamechange(rock, "boulder", tmp, "1", "rock"));
    host_cleanremove(tmp);
    const AddResult again = editor_currobjlist_add(key("rock"), {.partner = false});
    EXPECT_EQ(again.index, 0);                 // its key is listed
    g_editor.editor_currobjlist[0].id = "999"; // as if the boulder came from elsewhere
    g_editor.objlistdata.objectreference.clear();
    const AddResult second = editor_currobjlist_add(key("rock"), {.partner = false});
    ASSERT_GT(second.index, 0);
    std::set<std::string> classes;
    for (const PaletteEntry& p : pal())
        EXPECT_TRUE(classes.insert(p.object).second) << p.object;
    EXPECT_NE(second.object, rock);
    // Its class carries the rock of the catalogue now.
    EXPECT_EQ(getactualdata_objlist(second.object, "name"), "rock");
    EXPECT_EQ(getactualdata_objlist(second.object, "layer"), "16");
    EXPECT_EQ(g_load.unitreference.at("rock"), second.object);
}

TEST_F(EditorPalette, CompanionWordsComeAlongOnce) {
    const std::string open = "text_open";
    ASSERT_EQ(catalogue_entry(key("key"))->pairedwith, open);
    addobjtolist("key");
    EXPECT_EQ(names(), (std::vector<std::string>{"key", "text_key", "text_open"}));
    EXPECT_FALSE(pal()[2].pair);
    clearcurrobjlist();
    addobjtolist("text_open");
    addobjtolist("key");
    EXPECT_EQ(names(), (std::vector<std::string>{"text_open", "key", "text_key"}));
    clearcurrobjlist();
    editor_currobjlist_add(key("key"), {.companion = false});
    EXPECT_EQ(names(), (std::vector<std::string>{"key", "text_key"}));
    // An entry marked unpaired-of-partner comes alone.
    g_editor.editor_objlist[key("rock")].paired = false;
    addobjtolist("rock");
    EXPECT_EQ(names().back(), "rock");
}

TEST_F(EditorPalette, PickAndPresence) {
    addobjtolist("flag");
    const PickedObject p = editor_pickobj(2);
    EXPECT_EQ(p.object, C("text_flag"));
    EXPECT_EQ(p.x, g_metadata.tileslist.at(C("text_flag")).tile.x);
    std::vector<std::string> alerts =
        alertsof([] { EXPECT_EQ(editor_pickobj(3).object, "error"); });
    EXPECT_TRUE(contains(alerts, "No object with id 3"));
    EXPECT_TRUE(objectinpalette("text_flag"));
    EXPECT_FALSE(objectinpalette("rock"));
}

TEST_F(EditorPalette, ClearingEmptiesEverySearchAndMark) {
    addobjtolist("flag");
    editor_objects_build("fl", std::vector<std::string>{"item"});
    g_load.editor2->values[OBJLISTTYPE] = 0;
    editor_objects_build("ro", std::vector<std::string>{"common"});
    clearobjlist();
    const auto& o = g_editor.objlistdata;
    EXPECT_TRUE(pal().empty() && g_editor.editor_objects.empty());
    EXPECT_TRUE(o.search.empty() && o.search_currobjlist.empty() && o.tags.empty() &&
                o.tags_currobjlist.empty());
    EXPECT_TRUE(o.gridreference_full.empty() && o.gridreference_overlap.empty());
    EXPECT_TRUE(o.objectreference.empty() && o.tilereference.empty());
    EXPECT_EQ(g_load.editor2->strings[SEARCHSTRING], "");
    EXPECT_EQ(g_load.editor4->strings[SEARCHSTRING_CURROBJLIST], "");
    // Change records stay until clearcurrobjlist.
    EXPECT_TRUE(g_changes.changes.count(C("flag")));
    addobjtolist("flag");
    clearcurrobjlist();
    EXPECT_FALSE(g_changes.changes.count(C("flag")));
}

TEST_F(EditorPalette, TheLimitLetsANounBringItsWord) {
    fillto(149);
    ASSERT_EQ(pal().size(), 149u);
    EXPECT_FALSE(palettefull());
    editor_autoadd("rock flag", true);
    EXPECT_EQ(pal().size(), 151u);
    EXPECT_TRUE(objectinpalette("text_rock"));
    EXPECT_FALSE(objectinpalette("flag"));
    EXPECT_TRUE(palettefull());
    // The headless editor refuses to add once the palette is full.
    EXPECT_FALSE(editor_action("add", "flag"));
    EXPECT_EQ(pal().size(), 151u);
}

} // namespace
} // namespace rg
