// JSON the game reads from packs, mods and servers: refused past a nesting depth with one
// line instead of overflowing the stack, and a long pack catalogue read in linear time.
#include "../editor/palette_fixture.hpp"
#include "../growth.hpp"

#include "Editor/editor_objectlist.hpp"
#include "level/jsonread.hpp"
#include "level/metadata.hpp"

namespace rg {
namespace {

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonRead, DepthCountsBracketsOutsideStrings) {
    struct Case {
        std::string text;
        int depth;
    } cases[] = {
        {"1", 0},
        {"[]", 1},
        {R"({"a": [1, {"b": []}], "c": {}})", 4},
        {R"(["[[[[", "\"[[", "{"])", 1},
        {R"({"k\\": [[]]})", 3},
        {nested(5), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsondepth(c.text), c.depth) << c.text;
    EXPECT_GT(jsondepth(nested(100000)), JSON_MAX_DEPTH);
}

TEST(JsonRead, DeepTextIsRefusedAndShallowTextIsRead) {
    std::string why;
    EXPECT_TRUE(parsejson(nested(100000), nullptr, &why).is_discarded());
    EXPECT_NE(why.find("nested deeper"), std::string::npos) << why;
    const nlohmann::json ok = parsejson(nested(JSON_MAX_DEPTH));
    ASSERT_FALSE(ok.is_discarded());
    nlohmann::json copy = ok; // the copy that recursed once a level and overflowed
    EXPECT_EQ(copy, ok);
    EXPECT_TRUE(parsejson("{\"a\":", nullptr, &why).is_discarded());
    EXPECT_EQ(why, "not valid JSON");
}

using CatalogueJson = PaletteTest;

// Each reader of a pack's or the game's JSON refuses a 100,000-deep text with one line and
// keeps what it had.
TEST_F(CatalogueJson, EveryReaderRefusesDeepNestingWithOneLine) {
    const std::string deep = "{\"entries\": [" + nested(100000) + "]}";
    const size_t entries = g_editor.editor_objlist.size();
    struct Case {
        const char* reader;
        std::function<void()> read;
    } cases[] = {
        {"pack catalogue", [&] { EXPECT_EQ(addcatalogueentries_text(deep), 0); }},
        {"editor catalogue", [&] { EXPECT_FALSE(loadeditorcatalogue_text(deep)); }},
        {"object catalogue",
         [&] { EXPECT_FALSE(loadtileslist("{\"a\": " + nested(100000) + "}")); }},
    };
    for (const Case& c : cases) {
        const auto alerts = alertsof(c.read);
        EXPECT_EQ(alerts.size(), 1u) << c.reader;
        EXPECT_EQ(g_editor.editor_objlist.size(), entries) << c.reader;
    }
}

TEST_F(CatalogueJson, APackCatalogueOfManyEntriesLoadsInLinearTime) {
    const auto text = [](int n) {
        std::string t = "{\"entries\": [";
        for (int i = 0; i < n; ++i)
            t += std::string(i ? "," : "") + "{\"name\": \"gizmo" + std::to_string(i) + "\"}";
        return t + "]}";
    };
    std::vector<std::string> texts(2);
    const double g = test::growth(
        [&](int n) {
            std::string& t = texts[n > 1500];
            if (t.empty()) t = text(n);
            loadpackcatalogue("none");
            EXPECT_EQ(addcatalogueentries_text(t), n);
            for (int i = 0; i < n; ++i)
                g_editor.packentries.push_back("gizmo" + std::to_string(i));
            loadpackcatalogue("none"); // unloads them again
        },
        1500, 8);
    EXPECT_FALSE(catalogue_entry("gizmo1"));
    EXPECT_LT(g, 24 * test::sanitizerslack) << "8 times the entries cost " << g << " times the time";
}

} // namespace
} // namespace rg
