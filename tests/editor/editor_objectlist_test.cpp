// The object catalogue: the shipped file, reading entries with absent fields and refusing
// bad ones, pack entries, the list view's search, tags and gating, and the object buttons.
#include "palette_fixture.hpp"

#include "level/colours.hpp"
#include "level/metadata.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace rg {
namespace {

// Loads catalogue JSON, looks entries up and lists them, checking each stage against the shipped
// data or small catalogues written in the tests. Text becomes entries in
// `g_editor.editor_objlist`; `key()` turns a name into a key and `catalogue_entry()` turns the key
// into an entry. `editor_objects_build()` then filters by search, tags and modes into
// `g_editor.editor_objects`, which is checked largely through `viewnames()`. The tests work on the
// globals `g_editor` and `g_load`, so a mode or search set by one step still holds for the next.
// Tests that replace the whole catalogue call `formatobjlist()` before they look at order or keys.
class EditorCatalogue : public PaletteTest {
  protected:
    // Mode 0 makes `editor_objects_build()` list the catalogue and 1 the level's palette. A test
    // that skips this call gets the palette, as the palette mode test below relies on.
    static void catalogue() { g_load.editor2->values[OBJLISTTYPE] = 0; }
};

TEST_F(EditorCatalogue, ShippedCatalogueCoversEveryClassInDisplayOrder) {
    // Filled by the first loop, where a failed insert exposes a repeated name, then reused by the
    // second to look up the class names.
    std::set<std::string> names;
    for (const auto& [k, e] : g_editor.editor_objlist)
        EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    for (const auto& [cls, def] : g_metadata.tileslist)
        if (def.name && !def.does_not_exist) {
            EXPECT_TRUE(names.count(*def.name)) << *def.name;
        }
    EXPECT_EQ(g_editor.editor_objlist.at("1").name, "algae");
    const auto& order = g_editor.editor_objlist_order;
    ASSERT_EQ(order.size(), g_editor.editor_objlist.size());
    // Objects in alphabetical order, each followed at once by its word.
    std::string last;
    // Only objects are compared with `last`; words are skipped, as their place is checked from the
    // object before them. With algae first, `last` goes from empty to "algae" and the next slot
    // must hold "text_algae". The comparison is strict, so an equal name fails too.
    for (size_t i = 0; i < order.size(); ++i) {
        const CatalogueEntry& e = *catalogue_entry(key(order[i]));
        if (e.unittype.value_or("object") != "object") continue;
        EXPECT_LT(last, e.name);
        last = e.name;
        // An object in the final slot would have no word after it, and reading `order[i + 1]`
        // would run past the end, so the test stops here instead.
        ASSERT_LT(i + 1, order.size());
        EXPECT_EQ(order[i + 1], "text_" + e.name);
    }
    // The entries agree with the definitions of their classes.
    for (const auto& [cls, def] : g_metadata.tileslist) {
        const CatalogueEntry& e = *catalogue_entry(key(*def.name));
        // The values are read through `catalogue_value`, which fills in absent fields, so an entry
        // that omits its layer is compared by the default of 10. `std::get<int>` throws if a field
        // holds another kind of value.
        EXPECT_EQ(fieldtext(catalogue_value(e, "unittype")), def.unittype) << *def.name;
        EXPECT_EQ(std::get<int>(catalogue_value(e, "type")), def.type) << *def.name;
        EXPECT_EQ(std::get<int>(catalogue_value(e, "layer")), def.layer) << *def.name;
        EXPECT_EQ(std::get<int>(catalogue_value(e, "tiling")), def.tiling) << *def.name;
    }
}

TEST_F(EditorCatalogue, AbsentFieldsTakeTheirAbsentValues) {
    ASSERT_TRUE(loadeditorcatalogue_text(R"({"entries": [{"name": "pebble"}]})"));
    formatobjlist();
    const CatalogueEntry& e = *catalogue_entry("1");
    using Texts = std::vector<std::string>;
    // `FieldValue` equality compares the kind held as well as the value, so the number 0, the text
    // "0" and false are three different results.
    EXPECT_EQ(catalogue_value(e, "unittype"), FieldValue(std::string("object")));
    EXPECT_EQ(catalogue_value(e, "tiling"), FieldValue(-1));
    EXPECT_EQ(catalogue_value(e, "type"), FieldValue(0));
    EXPECT_EQ(catalogue_value(e, "layer"), FieldValue(10));
    // As a field value a colour is a list of two texts, whereas the entry's own `colour` member is
    // a `PaletteColour`.
    EXPECT_EQ(catalogue_value(e, "colour"), FieldValue(Texts{"0", "3"}));
    EXPECT_EQ(catalogue_value(e, "colour_active"), FieldValue(Texts{"0", "3"}));
    EXPECT_EQ(catalogue_value(e, "sprite"), FieldValue(std::string("pebble")));
    EXPECT_EQ(catalogue_value(e, "sprite_in_root"), FieldValue(true));
    EXPECT_EQ(catalogue_value(e, "argtype"), FieldValue(std::vector<int>{0}));
    EXPECT_EQ(fieldtext(catalogue_value(e, "argextra")), "");
    EXPECT_TRUE(e.paired);
    EXPECT_FALSE(e.special || e.advanced || e.redacted || e.unpaired);
    EXPECT_TRUE(e.tags.empty());
}

TEST_F(EditorCatalogue, BadEntriesAreLeftOutWithOneAlertEach) {
    const auto alerts = alertsof([] {
        ASSERT_TRUE(loadeditorcatalogue_text(R"({"entries": [
            {"name": "one", "layer": 3},
            {"name": "two", "layer": 3, "layer": 4},
            {"name": "three", "flavour": "sweet"},
            {"tags": ["nameless"]},
            {"name": "one"},
            {"name": "four", "colour": [9, 9], "tiling": "tiled"}
        ]})"));
    });
    formatobjlist();
    EXPECT_EQ(g_editor.editor_objlist_order, (std::vector<std::string>{"one", "four"}));
    // Keys count the accepted entries, not positions in the text: "four" is the sixth entry given
    // but the second kept, so its key is "2". The alert about "entry 4" counts positions in the
    // text.
    EXPECT_EQ(g_editor.editor_objlist.at("2").name, "four");
    EXPECT_TRUE(contains(alerts, "(two) gives the field \"layer\" more than once"));
    EXPECT_TRUE(contains(alerts, "(three) has the unknown field \"flavour\""));
    EXPECT_TRUE(contains(alerts, "entry 4 has no name"));
    EXPECT_TRUE(contains(alerts, "(one) repeats a name"));
    // Fields of the wrong form count as absent; the entry stays.
    EXPECT_FALSE(catalogue_entry("2")->colour);
    EXPECT_FALSE(catalogue_entry("2")->tiling);
    // Four refused entries give one alert each, and the bad colour and bad tiling of "four" give
    // one each: 4 + 2 = 6.
    EXPECT_EQ(alerts.size(), 6u);

    // Valid JSON of the wrong shape and text that does not parse both fail as a whole, and must
    // leave the two entries loaded above in place.
    EXPECT_FALSE(loadeditorcatalogue_text("[1, 2]"));
    EXPECT_FALSE(loadeditorcatalogue_text("{not json"));
    EXPECT_EQ(g_editor.editor_objlist.size(), 2u); // as it was
}

TEST_F(EditorCatalogue, PackEntriesAreKeyedByNameAndAppended) {
    const size_t before = g_editor.editor_objlist_order.size();
    const auto alerts = alertsof([] {
        // The result counts entries taken, here 2 of 4: "rock" repeats a shipped name and "widget"
        // has an unknown field, which accounts for the two alerts. No `formatobjlist()` call
        // follows, so adding must extend the display order itself.
        EXPECT_EQ(addcatalogueentries_text(R"({"entries": [
            {"name": "gizmo", "tags": ["item"]}, {"name": "text_gizmo", "unittype": "text"},
            {"name": "rock"}, {"name": "widget", "bogus": 1}]})"),
                  2);
    });
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(g_editor.editor_objlist_order.size(), before + 2);
    EXPECT_EQ(g_editor.editor_objlist_order.back(), "text_gizmo");
    EXPECT_EQ(key("gizmo"), "gizmo");
    EXPECT_EQ(catalogue_entry("gizmo")->tags, std::vector<std::string>{"item"});
    // Numeric keys come first when two entries could answer a name.
    EXPECT_EQ(key("rock"), g_editor.editor_objlist_reference.at("rock"));
}

// A pack folder with entries of its own: they are in the catalogue while the pack is edited
// or played, once however often it is opened, and gone when another pack's level is opened.
TEST_F(EditorCatalogue, APacksOwnEntriesComeAndGoWithThePack) {
    writeuserfile("Worlds/gizmos/world_data.txt", "[general]\nname=Gizmos\n");
    writeuserfile("Worlds/gizmos/catalogue.json", R"({"entries": [
        {"name": "gizmo", "tags": ["item"], "colour": [2, 4]},
        {"name": "text_gizmo", "unittype": "text", "colour": [2, 3]}]})");
    // Counts occurrences in the order list, since a lookup by key could not show that an entry had
    // been listed twice.
    auto listed = [] {
        const auto& order = g_editor.editor_objlist_order;
        return std::count(order.begin(), order.end(), "gizmo");
    };

    editor_open(nullptr, "gizmos");
    ASSERT_TRUE(catalogue_entry("gizmo"));
    EXPECT_EQ(key("text_gizmo"), "text_gizmo");
    EXPECT_EQ(catalogue_entry("gizmo")->colour, (PaletteColour{2, 4}));
    g_load.editor2->values[OBJLISTTYPE] = 0;
    editor_objects_build("gizmo");
    EXPECT_EQ(viewnames(), (std::vector<std::string>{"gizmo", "text_gizmo"}));
    // The level maker adds it as any object: its word comes with it.
    clearcurrobjlist();
    addobjtolist("gizmo");
    EXPECT_EQ(names(), (std::vector<std::string>{"gizmo", "text_gizmo"}));

    // Opening the pack again neither repeats the entries nor refuses them.
    const auto alerts = alertsof([] { editor_open(nullptr, "gizmos"); });
    // `alerts.front()` is evaluated only when the expectation fails, and a match means there is at
    // least one alert, so an empty list is never read.
    EXPECT_FALSE(contains(alerts, "names an entry the catalogue has")) << alerts.front();
    EXPECT_EQ(listed(), 1);

    // The single levels are edited in the main pack's words: the pack's entries are gone.
    editor_open(nullptr);
    EXPECT_FALSE(catalogue_entry("gizmo"));
    EXPECT_EQ(key("gizmo"), "");
    EXPECT_EQ(listed(), 0);

    // A level of the pack played brings them back.
    engine_installlevelsteps();
    std::string error;
    auto level = readlevelsource("g.sketch", "sketch\n[legend]\nV = vazu\n[grid]\nV.\n",
                                 std::nullopt, error);
    ASSERT_TRUE(level) << error;
    // The level comes from text that names no pack, so the pack is set by hand; it has to be there
    // before `engine_playlevel()` for the entries to return.
    level->pack = "gizmos";
    engine_playlevel(*level);
    EXPECT_TRUE(catalogue_entry("gizmo"));
    EXPECT_EQ(listed(), 1);

    // A pack name that is no plain folder name reads nothing and drops what was there.
    EXPECT_EQ(loadpackcatalogue("../gizmos"), 0);
    EXPECT_FALSE(catalogue_entry("gizmo"));
}

TEST_F(EditorCatalogue, SearchDropsTheWordPrefixAndKeepsDisplayOrder) {
    catalogue();
    editor_objects_build("key");
    std::vector<std::string> want;
    for (const std::string& n : g_editor.editor_objlist_order) {
        const CatalogueEntry& e = *catalogue_entry(key(n));
        // `rfind` with position 0 can match only at the start, so this tests for a prefix.
        // "text_key" is searched as "key", while a name with "text_" further in stays whole.
        const std::string rest = n.rfind("text_", 0) == 0 ? n.substr(5) : n;
        if (rest.find("key") != std::string::npos && !e.special && !e.advanced && !e.redacted)
            want.push_back(n);
    }
    EXPECT_EQ(viewnames(), want);
    EXPECT_EQ(viewnames()[0], "key");
    EXPECT_EQ(viewnames()[1], "text_key");
    EXPECT_EQ(g_load.editor2->strings[SEARCHSTRING], "key");

    // Without its prefix "text_key" is just "key" and does not match, but "text_text" leaves
    // "text", so it is the only result.
    editor_objects_build("text");
    EXPECT_EQ(viewnames(), std::vector<std::string>{"text_text"});
    editor_objects_build(); // the stored search stays in force
    EXPECT_EQ(viewnames(), std::vector<std::string>{"text_text"});
}

TEST_F(EditorCatalogue, TagsAreAllRequiredAndEmptyTagsClearTheTagText) {
    catalogue();
    g_load.editor4->strings[CURRENTTAGS] = "floor";
    editor_objects_build("", std::vector<std::string>{"floor", "danger"});
    // Without this check an empty view would pass the loop below without testing anything.
    ASSERT_FALSE(g_editor.editor_objects.empty());
    for (const std::string& n : viewnames()) {
        const auto& tags = catalogue_entry(key(n))->tags;
        EXPECT_TRUE(std::count(tags.begin(), tags.end(), "floor") &&
                    std::count(tags.begin(), tags.end(), "danger"))
            << n;
    }
    // Building with a non-empty tag list leaves the tag text alone: it still reads "floor"
    // although two tags were asked for.
    EXPECT_EQ(g_load.editor4->strings[CURRENTTAGS], "floor");
    // An empty list is not the same as leaving the argument out: it lifts the tag filter and
    // clears the text, so the view grows to the full count of ungated entries.
    editor_objects_build("", std::vector<std::string>{});
    EXPECT_EQ(g_load.editor4->strings[CURRENTTAGS], "");
    size_t listable = 0;
    for (const auto& [k, e] : g_editor.editor_objlist)
        listable += !e.special && !e.advanced && !e.redacted;
    EXPECT_EQ(g_editor.editor_objects.size(), listable);
}

TEST_F(EditorCatalogue, SpecialAdvancedAndRedactedEntriesAreGated) {
    ASSERT_TRUE(loadeditorcatalogue_text(R"({"entries": [
        {"name": "plain"}, {"name": "gear", "special": true},
        {"name": "text_nine", "unittype": "text", "type": 2, "advanced": true},
        {"name": "secret", "redacted": true}]})"));
    formatobjlist();
    catalogue();
    struct Case {
        int extended, advanced;
        std::vector<std::string> want;
    };
    // The modes act independently: extended admits "gear", advanced admits "text_nine", and
    // "secret" appears in no row. A failure prints both modes as digits, so "10" means extended on
    // and advanced off.
    for (const Case& c : std::vector<Case>{{0, 0, {"plain"}},
                                           {1, 0, {"plain", "gear"}},
                                           {0, 1, {"plain", "text_nine"}},
                                           {1, 1, {"plain", "gear", "text_nine"}}}) {
        g_load.editor2->values[EXTENDEDMODE] = c.extended;
        g_load.editor2->values[ADVANCEDWORDS] = c.advanced;
        editor_objects_build();
        EXPECT_EQ(viewnames(), c.want) << c.extended << c.advanced;
    }
    // The palette lists its special and advanced entries whatever the modes say, never a
    // redacted one.
    g_load.editor2->values[EXTENDEDMODE] = 0;
    g_load.editor2->values[ADVANCEDWORDS] = 0;
    g_load.editor2->values[OBJLISTTYPE] = 1;
    // Entries go straight into the palette, without `addobjtolist()`, so no partner words join
    // them and the palette indices are exactly 1 to 4.
    for (const char* k : {"1", "2", "3", "4"})
        g_editor.editor_currobjlist.push_back({"object00" + std::string(k), k, ""});
    editor_objects_build();
    EXPECT_EQ(viewnames(), (std::vector<std::string>{"plain", "gear", "text_nine"}));
    // `databaseid` is the palette index counted from 1, so the third row, "text_nine", points back
    // to palette entry 3.
    EXPECT_EQ(g_editor.editor_objects[2].databaseid, 3);
}

TEST_F(EditorCatalogue, PaletteModeWithoutFiltersListsEveryPaletteIndex) {
    addobjtolist("rock");
    addobjtolist("text_is");
    editor_objects_build();
    // Two adds give three entries, because "rock" brings "text_rock" and "text_is" comes alone.
    ASSERT_EQ(g_editor.editor_objects.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g_editor.editor_objects[static_cast<size_t>(i)].databaseid, i + 1);
    // The palette's own search is kept apart from the catalogue's.
    editor_objects_build("is");
    EXPECT_EQ(viewnames(), std::vector<std::string>{"text_is"});
    EXPECT_EQ(g_load.editor4->strings[SEARCHSTRING_CURROBJLIST], "is");
    catalogue();
    editor_objects_build();
    // The search for "is" was made in palette mode, so the catalogue's own search must still be
    // empty after the switch.
    EXPECT_EQ(g_editor.objlistdata.search, "");
}

TEST_F(EditorCatalogue, ObjectButtons) {
    const ObjectId plain = createbutton_objlist("7", 40, 60);
    const ObjectRecord& b = U(plain);
    EXPECT_EQ(b.className, "Editor_objlistbutton");
    EXPECT_EQ(b.strings[BUTTONID], "EditorButton");
    EXPECT_EQ(b.strings[BUTTONFUNC], "7");
    EXPECT_EQ(b.strings[BUTTONTEXT], "7");
    EXPECT_EQ(b.display.animset, 1);
    EXPECT_EQ(b.layer, 2);
    EXPECT_EQ(b.values[BUTTON_DISABLED], 0);
    EXPECT_EQ(b.values[YORIGIN], 60);
    EXPECT_TRUE(b.flags[NOSCROLL]);
    const PaletteColour ui = getuicolour("editorui");
    // With no colour given, the button takes the interface colour, stored as column, comma, row;
    // the styled button below stores its column 3 and row 2 as "3,2".
    EXPECT_EQ(b.strings[UI_CUSTOMCOLOUR], std::to_string(ui.col) + "," + std::to_string(ui.row));

    // The options replace defaults seen on the plain button: the group becomes the button id in
    // place of "EditorButton", the style becomes the animation set in place of 1, and disabled is
    // stored as 1.
    const ObjectId styled = createbutton_objlist(
        "1,rock,1", 10, 20,
        {.col = 3, .row = 2, .group = "CurrentObjectList", .style = 2, .disabled = true});
    EXPECT_EQ(U(styled).strings[UI_CUSTOMCOLOUR], "3,2");
    EXPECT_EQ(U(styled).strings[BUTTONID], "CurrentObjectList");
    EXPECT_EQ(U(styled).display.animset, 2);
    EXPECT_EQ(U(styled).values[BUTTON_DISABLED], 1);
    EXPECT_EQ(U(styled).display.colour, (PaletteColour{3, 2}));
}

} // namespace
} // namespace rg
