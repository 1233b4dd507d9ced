// scripts/unwired.py lists the functions of src/ that nothing calls: first on small trees
// that show each way a function is reached, then on the game's own tree.
#include "app/command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// RULEGRID_DATA_DIR is taken to sit directly under the project root, so one step up from it
// reaches scripts/. The last test relies on the same layout.
const std::string script = std::string(RULEGRID_DATA_DIR) + "/../scripts/unwired.py";

// Standard error is joined to the output, so r.out holds messages as well as the list. The exact
// comparisons below therefore also fail on a stray warning, and the test of a missing src/ can
// find its message on either stream.
CommandResult unwired(const fs::path& root) {
    return runcommand("python3 '" + script + "' --root '" + root.string() + "' 2>&1");
}

class UnwiredTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the folder name, hence the removal before it is built again.
        root = fs::temp_directory_path() / ("rulegrid_unwired_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src" / "level");
    }
    void TearDown() override { fs::remove_all(root); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the script starts. The folder must exist already, as ofstream creates none.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / "src" / "level" / name) << text;
    }
    fs::path root;
};

// Each case: a source file, and the unwired names the script must list for it ("" = none).
struct WiringCase {
    const char* what;
    const char* source;
    // Compared with the whole output: one line per function with the path from the root, the line
    // counted from 1, and the name.
    const char* listed;
};

// Most sources end a chain of calls with a function marked "uncalled: entry". Without the mark
// that top function would be listed too and hide what the case is about.
const WiringCase cases[] = {
    {"a direct call wires",
     "void a() {}\nvoid b() { a(); }\n// uncalled: entry\nvoid c() { b(); }\n", ""},
    {"a definition with no caller is listed", "int lone(int x) {\n    return x;\n}\n",
     "src/level/a.cpp:1: lone\n"},
    {"a declaration in a header is no call",
     "namespace rg {\nvoid lone();\nvoid lone() {}\n} // namespace rg\n",
     "src/level/a.cpp:3: lone\n"},
    {"calling itself is no call", "int down(int n) { return n ? down(n - 1) : 0; }\n",
     "src/level/a.cpp:1: down\n"},
    {"a comment naming it is no call", "void quiet() {}\n// quiet() is for later\n",
     "src/level/a.cpp:1: quiet\n"},
    {"a table of pointers wires",
     "static int f1(int) { return 1; }\nstruct Reg { const char* n; int (*f)(int); };\n"
     "const Reg regs[] = {{\"one\", f1}};\n// uncalled: entry\nint use() { return regs[0].f(2); "
     "}\n",
     ""},
    {"a name in a string wires (a table of names)",
     "void menu_open() {}\n// uncalled: entry\nconst char* pick() { return \"menu_open\"; }\n", ""},
    {"a member initializer and a default argument wire",
     "int seed() { return 1; }\nint step() { return 2; }\nstruct S { int v; S(); void "
     "go(int n = step()); };\nS::S() : v(seed()) {}\n// uncalled: entry\nvoid S::go(int) {}\n",
     ""},
    {"the marked definition is skipped, an unmarked one two lines down is not",
     "// uncalled: kept for mods\nvoid kept() {}\n\n// uncalled: not directly above\n\nvoid "
     "far() {}\n",
     "src/level/a.cpp:6: far\n"},
    {"a reason may wrap onto the next comment line",
     "// uncalled: a reason long enough\n// to wrap\nvoid kept() {}\n// plain words\nvoid lost() "
     "{}\n",
     "src/level/a.cpp:5: lost\n"},
    {"a member defined in its class is listed",
     "struct Box {\n    int width() const { return 1; }\n    int height() const { return "
     "width(); }\n};\n// uncalled: entry\nint area(const Box& b) { return b.height(); }\n",
     ""},
};

TEST_F(UnwiredTree, ListsEveryFunctionNothingCalls) {
    for (const WiringCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "src" / "level");
        fs::create_directories(root / "src" / "level");
        write("a.cpp", c.source);
        const CommandResult r = unwired(root);
        EXPECT_EQ(r.out, c.listed);
        // The status follows the list: 0 when it is empty, 1 when it names a function. Status 2 is
        // kept for a tree that cannot be read, as the next test shows.
        EXPECT_EQ(r.status, std::string(c.listed).empty() ? 0 : 1);
    }
}

// A tree with no src/ is an error, not a clean list.
TEST_F(UnwiredTree, ATreeWithoutSourcesIsAnError) {
    // The root itself stays, so the error comes from the absent src/ and not from an absent root.
    fs::remove_all(root / "src");
    const CommandResult r = unwired(root);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("no src/"), std::string::npos) << r.out;
}

// Every function of the game is called from the game, or says why nothing calls it.
TEST(Unwired, TheGameHasNoUnwiredFunction) {
    const CommandResult r = unwired(fs::path(RULEGRID_DATA_DIR).parent_path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << "functions nothing in src/ calls; call each where the game "
                            "should, or mark it with a \"// uncalled:\" line saying why";
}

} // namespace
