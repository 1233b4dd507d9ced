/*
 * Checks how numbers, flags and lists pass to and from the text stores, and how a store is tied to
 * a file. Stores hold text only, so the typed readers parse on each read and fall back to the
 * caller's default when the value is missing or does not fit. A store name such as "level" means
 * the file last given to host_setfile, which makes the order of binding and reading matter.
 */
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

using StoresTest = GameTest;

TEST(Stores, NumbersParseOnlyWhenWhole) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The whole text must be a plain decimal number: leading spaces, trailing letters, hex and
    // "nan" are refused, and so is 1e400, which is beyond a double. A plus sign and leading zeros
    // are accepted.
    const Case cases[] = {{"12", true, 12},  {"-3", true, -3},   {"2.5", true, 2.5},
                          {"+4", true, 4},   {"", false, 0},     {"12a", false, 0},
                          {" 1", false, 0},  {"x", false, 0},    {"1e400", false, 0},
                          {"nan", false, 0}, {"0x10", false, 0}, {"007", true, 7}};
    for (const Case& c : cases) {
        auto v = parsenumber(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    EXPECT_EQ(numbertext(3), "3");
    EXPECT_EQ(numbertext(-2), "-2");
    EXPECT_EQ(numbertext(0.5), "0.5");
    EXPECT_EQ(listtext({"a", "b"}), "a,b,");
}

TEST_F(StoresTest, TypedReadsFallBackToTheirDefaults) {
    host_setfile("level", "Data/Worlds/p/l.ld");
    host_store("level", "general", "leveltype", "1");
    host_store("level", "general", "selectorX", "abc");
    host_store("level", "general", "flag", "yes");
    // A valid number, but too large for a 32-bit int, so readint gives the default 7 instead of a
    // cut-off value.
    host_store("level", "general", "big", "99999999999");
    EXPECT_EQ(readint("level", "general", "leveltype", 0), 1);
    EXPECT_EQ(readint("level", "general", "selectorX", 0), 0);
    EXPECT_EQ(readint("level", "general", "missing", 4), 4);
    EXPECT_EQ(readint("level", "general", "big", 7), 7);
    EXPECT_DOUBLE_EQ(readnumber("level", "general", "selectorX", 9999), 9999);
    EXPECT_EQ(readbool("level", "general", "flag", true), true);
    EXPECT_EQ(readbool("level", "general", "leveltype", false), true);
    EXPECT_EQ(readtext("level", "general", "name", "unnamed"), "unnamed");
    storebool("level", "general", "b", false);
    EXPECT_EQ(host_read("level", "general", "b"), "0");
    storenumber("level", "general", "n", 12);
    EXPECT_EQ(readint("level", "general", "n", 0), 12);
    // Stored lists end in a comma, as listtext writes them; the reader must not turn that ending
    // into an empty third item.
    host_store("level", "tiles", "changed_short", "001,117,");
    EXPECT_EQ(readlist("level", "tiles", "changed_short"),
              (std::vector<std::string>{"001", "117"}));
}

TEST_F(StoresTest, AStoreReadsWhateverFileItWasLastBoundTo) {
    g_load.generaldata->strings[WORLD] = "pack";
    writeuserfile("Worlds/pack/current.ld", "[general]\nname=Current\n");
    writeuserfile("Worlds/pack/other.ld", "[general]\nname=Other\n");
    host_setfile("level", levelfilepath("current"));
    host_setfile("level", levelfilepath("other")); // a look into another level
    EXPECT_EQ(host_read("level", "general", "name"), "Other");
    // Looking into another level leaves the store on that level's file, so the caller has to bind
    // it back before reading its own level again.
    host_setfile("level", levelfilepath("current"));
    EXPECT_EQ(host_read("level", "general", "name"), "Current");
    EXPECT_EQ(packfilepath(), "Data/Worlds/pack/world_data.txt");
    // A slot number goes in front of the file name, while -1 stands for no slot and adds nothing.
    EXPECT_EQ(savefilepath(1), "Data/Saves/1qo.qo");
    EXPECT_EQ(savefilepath(-1), "Data/Saves/qo.qo");
}

} // namespace
} // namespace rg
