// Catalogue entries that mod scripts add: every field of an entry, absent fields taking their
// absent values, and entries with unknown or malformed fields refused with one log line.
#include "palette_fixture.hpp"

#include "level/modsupport.hpp"

namespace rg {
namespace {

class CatalogueMods : public PaletteTest {
  protected:
    // Runs a global mod script; returns the alerts it caused.
    std::vector<std::string> runmod(const std::string& script) {
        writeuserfile("Lua/catalogue.lua", script);
        return alertsof([] { setupmods_global(); });
    }
};

TEST_F(CatalogueMods, AModsEntryCarriesEveryField) {
    const auto alerts = runmod(R"(
editor_objlist.gizmo = {name = "gizmo", tags = {"item"}, tiling = 1, layer = 12,
    colour = {2, 4}, sprite = "cog", sprite_in_root = false, pairedwith = "text_push",
    special = true, paired = false}
editor_objlist.text_gizmo = {name = "text_gizmo", unittype = "text", type = 0,
    colour = {2, 3}, colour_active = {2, 4}, argtype = {0, 2}, argextra = {"a"}}
table.insert(editor_objlist_order, "gizmo")
table.insert(editor_objlist_order, "text_gizmo")
formatobjlist()
local e = editor_objlist.gizmo
print(e.tiling, e.colour[2], e.special, e.paired, e.unittype)
)");
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    const CatalogueEntry& g = *catalogue_entry("gizmo");
    EXPECT_EQ(g.tiling, 1);
    EXPECT_EQ(g.layer, 12);
    EXPECT_EQ(g.colour, (PaletteColour{2, 4}));
    EXPECT_EQ(g.sprite, "cog");
    EXPECT_EQ(g.sprite_in_root, false);
    EXPECT_EQ(g.pairedwith, "text_push");
    EXPECT_TRUE(g.special);
    EXPECT_FALSE(g.paired);
    EXPECT_FALSE(g.unittype); // absent: an object
    const CatalogueEntry& t = *catalogue_entry("text_gizmo");
    EXPECT_EQ(t.argtype, (std::vector<int>{0, 2}));
    EXPECT_EQ(t.argextra, std::vector<std::string>{"a"});
    EXPECT_EQ(fieldtext(catalogue_value(t, "layer")), "10");
    // The word brings its object, and the object its companion word; the object alone
    // comes without its word.
    addobjtolist("text_gizmo");
    EXPECT_EQ(names(), (std::vector<std::string>{"text_gizmo", "gizmo", "text_push"}));
    clearcurrobjlist();
    addobjtolist("gizmo");
    EXPECT_EQ(names(), (std::vector<std::string>{"gizmo", "text_push"}));
    EXPECT_EQ(getactualdata_objlist(pal()[0].object, "layer"), "12");
}

TEST_F(CatalogueMods, UnknownFieldsAndWrongFormsAreRefused) {
    struct Case {
        const char* script;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {"editor_objlist.x = {name = 'x', flavour = 'sweet'}", "unknown field \"flavour\""},
             {"editor_objlist.x = {name = 'x', colour = {9, 1}}", "\"colour\" has the wrong form"},
             {"editor_objlist.x = {name = 'x', layer = 'high'}", "\"layer\" has the wrong form"},
             {"editor_objlist.x = {name = 'x', [3] = 1}", "named by texts"}}) {
        const auto alerts = runmod(c.script);
        ASSERT_EQ(alerts.size(), 1u) << c.script;
        EXPECT_TRUE(contains(alerts, c.says)) << alerts.front();
        EXPECT_FALSE(g_editor.editor_objlist.count("x"));
    }
    // An entry written again under its own key keeps its name.
    const std::string key1 = "1";
    const auto alerts = runmod("editor_objlist[1] = {name = editor_objlist[1].name, layer = 3}");
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(catalogue_entry(key1)->layer, 3);
}

} // namespace
} // namespace rg
