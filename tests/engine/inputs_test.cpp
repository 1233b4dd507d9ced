// Files from outside: whatever is given as a level, map, sketch or store is read within bounds,
// in either line-end convention, and a bad one ends in one line naming it.
#include "app/command.hpp"
#include "engine/storefile.hpp"
#include "fixture.hpp"
#include "menus/menu.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace rg {
namespace {

namespace fs = std::filesystem;

// Puts a carriage return before each newline, so "a\nb" becomes "a\r\nb". It expects plain text: a
// line that already ends in "\r\n" would get a second carriage return.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Binary mode keeps every byte as stored, carriage returns included. A file that cannot be opened
// gives an empty string rather than an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A complete level in one text, with no map file beside it. The first grid row spells the rule
// that makes vazu the player and the second holds vazu itself, so it has four units. Legend
// letters are case sensitive: V is the object and v its word.
const char* const SKETCH = "sketch\n[general]\nname=Tiny\n[legend]\nV = vazu:down\nv = text_vazu\n"
                           "i = text_is\ny = text_you\n[grid]\nviy\n.V.\n";

class Inputs : public SketchTest {
  protected:
    // The stream is a temporary, so the file is flushed and closed when the statement ends.
    // Callers can therefore resize or read it as soon as they have the path.
    fs::path put(const std::string& name, const std::string& text) {
        std::ofstream(user / name, std::ios::binary) << text;
        return user / name;
    }
    // A sparse file of this many bytes: no disk space, but every byte counts towards the limit.
    fs::path sized(const std::string& name, const std::string& head, long bytes) {
        // The head is written first and the file then stretched, so everything after the head
        // reads as zero bytes.
        fs::path p = put(name, head);
        fs::resize_file(p, static_cast<uintmax_t>(bytes));
        return p;
    }
};

TEST_F(Inputs, TheReaderTakesOnlyRegularFilesWithinTheLimit) {
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // The reader has to find out the file's kind without waiting on it.
    const fs::path fifo = user / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        ReadStatus status;
        std::string error;
    };
    const std::string over = (user / "over").string(), dir = (user / "dir").string();
    fs::create_directories(dir);
    // One byte over the limit and exactly at it: together they pin the limit as inclusive.
    sized("over", "sketch\n", MAX_INPUT_FILE_BYTES + 1);
    sized("at", "sketch\n", MAX_INPUT_FILE_BYTES);
    // Each refusal begins with the path as it was given, so the expected text is built from the
    // same string that is passed in.
    const Case cases[] = {
        {(user / "nothing").string(), ReadStatus::Missing,
         (user / "nothing").string() + ": no such file"},
        {dir, ReadStatus::Refused, dir + ": is a directory"},
        {"/dev/zero", ReadStatus::Refused, "/dev/zero: is not a regular file"},
        {fifo.string(), ReadStatus::Refused, fifo.string() + ": is not a regular file"},
        {over, ReadStatus::Refused, over + ": is larger than 16 MiB"},
        {(user / "at").string(), ReadStatus::Ok, ""},
    };
    for (const Case& c : cases) {
        // The text starts with a marker, so a refusal that clears or partly fills the caller's
        // string shows up below.
        std::string text = "untouched", error;
        EXPECT_EQ(read_file(c.path, text, error), c.status) << c.path;
        if (c.status == ReadStatus::Ok) {
            // Only the first 7 bytes of this file are text and the rest are zeros, so a
            // full-length result also shows that a zero byte does not end the read.
            EXPECT_EQ(text.size(), static_cast<size_t>(MAX_INPUT_FILE_BYTES)) << c.path;
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(text, "untouched") << c.path;
        }
    }
}

// The same text saved with Windows line ends reads the same, in every kind of file.
TEST_F(Inputs, WindowsLineEndsReadAsPlainOnes) {
    std::string text;
    // Covers each kind of line end at once: "\r\n" shrinks to "\n", a plain "\n" stays, and a
    // carriage return with no newline after it is kept. Nine bytes become seven.
    ASSERT_TRUE(read_file(put("mixed", "a\r\nb\n\r\nc\r").string(), text));
    EXPECT_EQ(text, "a\nb\n\nc\r");

    const std::string demo = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/1level";
    // An empty map marks a sketch, which stands alone. Otherwise the text goes to a .ld file and
    // the map to a .l file.
    struct Level {
        std::string name, text, map;
    };
    const Level levels[] = {
        {"sketch", SKETCH, ""},
        {"level", slurp(demo + ".ld"), slurp(demo + ".l")},
    };
    for (const Level& l : levels) {
        std::string error;
        // Slot 0 holds the plain reading and slot 1 the one with Windows line ends, so the loop
        // variable serves as both index and switch.
        std::optional<LevelSource> read[2];
        for (int windows = 0; windows < 2; ++windows) {
            const std::string base = l.name + (windows ? "_crlf" : "_lf");
            const std::string ext = l.map.empty() ? ".txt" : ".ld";
            auto level = put(base + ext, windows ? crlf(l.text) : l.text);
            // The map gets the level's base name, because readlevel is handed only the level's
            // path and looks for the map beside it.
            if (!l.map.empty()) put(base + ".l", windows ? crlf(l.map) : l.map);
            read[windows] = readlevel(level.string(), error);
            ASSERT_TRUE(read[windows]) << error;
        }
        // Levels are compared through their written form, which covers the whole content without
        // naming fields.
        EXPECT_EQ(read[1]->ld.serialize(), read[0]->ld.serialize()) << l.name;
        EXPECT_EQ(writemap(read[1]->map), writemap(read[0]->map)) << l.name;
        // Two empty maps would also compare equal, so this makes sure that something was read.
        EXPECT_FALSE(read[1]->map.objects.empty()) << l.name;
    }

    // The reading is a function so that it runs after the file has been written, not while the
    // table is being built.
    struct Store {
        std::string rel, text, want;
        std::function<std::string()> value;
    };
    // The first two stores are chosen with host_setfile under a "Data/" path, while the file is
    // written without that prefix. The language text is looked up directly and needs no such step.
    const Store stores[] = {
        {"Saves/0qo.qo", "[pack]\nlevel1=3\n", "3",
         [] {
             host_setfile("save", "Data/Saves/0qo.qo");
             return host_read("save", "pack", "level1");
         }},
        {"Worlds/mine/world_data.txt", "[general]\nfirstlevel=start\n", "start",
         [] {
             host_setfile("world", "Data/Worlds/mine/world_data.txt");
             return host_read("world", "general", "firstlevel");
         }},
        {"Languages/lang_en.txt", "[texts]\nprobe=Hello there\n", "Hello there",
         [] { return langtext("probe", true, false); }},
    };
    // A carriage return left on a line would end up in the value, giving "3\r" instead of "3".
    for (const Store& s : stores) {
        writeuserfile(s.rel, crlf(s.text));
        EXPECT_EQ(s.value(), s.want) << s.rel;
    }
}

// A store that is there but cannot be read is reported once, reads as empty, and is never
// replaced by a write made from that empty reading.
TEST_F(Inputs, AStoreThatCannotBeReadIsNotReplaced) {
    const fs::path pack = user / "Worlds/big/world_data.txt";
    writeuserfile("Worlds/big/world_data.txt", "[general]\nfirstlevel=a\n");
    // The valid lines stay at the front of the grown file, so the empty answer below shows that
    // the file is refused as a whole and not read up to the limit.
    fs::resize_file(pack, MAX_INPUT_FILE_BYTES + 1);
    // The log is emptied before the store is first touched, so its front entry can only come from
    // what follows.
    engine().log.clear();
    host_setfile("world", "Data/Worlds/big/world_data.txt");
    EXPECT_EQ(host_read("world", "general", "firstlevel"), "");
    host_store("world", "general", "firstlevel", "b");
    // A replacement would hold a few short lines, so the unchanged size shows that the write did
    // not reach the disk.
    EXPECT_EQ(fs::file_size(pack), static_cast<uintmax_t>(MAX_INPUT_FILE_BYTES + 1));
    ASSERT_FALSE(engine().log.empty());
    EXPECT_EQ(engine().log.front(), pack.string() + ": is larger than 16 MiB");

    // A directory in the store's place is the second way to be unreadable. Here the write comes
    // without any reading by the test before it.
    fs::create_directories(user / "Saves/0qo.qo");
    host_setfile("save", "Data/Saves/0qo.qo");
    host_store("save", "pack", "level1", "3");
    EXPECT_TRUE(fs::is_directory(user / "Saves/0qo.qo"));
    // The log already holds the message about the other store, so this one is searched for instead
    // of being taken from the front.
    EXPECT_NE(std::find(engine().log.begin(), engine().log.end(),
                        (user / "Saves/0qo.qo").string() + ": is a directory"),
              engine().log.end());
}

// The command end to end: every bad input is one line on standard error naming the file (and
// line) and status 2, within a bounded time.
class InputsRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep runs side by side out of each other's files. Clearing
        // the directory first covers leftovers from an earlier process with the same id.
        dir = fs::temp_directory_path() /
              ("rulegrid_inputs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Returns a string instead of a path because the result goes into command lines and expected
    // messages.
    std::string put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    struct Outcome {
        int status = -1;
        std::string out, err;
    };
    // The time bound turns a reader that waits on a pipe or reads without end into a failure.
    Outcome rulegrid(const std::string& args) {
        // Standard error goes to its own file, which keeps it apart from the output that
        // runcommand returns.
        const std::string errfile = (dir / "stderr").string();
        // Paths stand in single quotes, so they must not contain one. When the time runs out,
        // timeout ends with status 124, which matches neither the 2 nor the 0 that the tests
        // expect.
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' timeout 60 " +
                                RULEGRID_BINARY + " " + args + " 2>'" + errfile + "'";
        const CommandResult c = runcommand(cmd);
        return {c.status, c.out, slurp(errfile)};
    }
    fs::path dir;
};

TEST_F(InputsRun, BadFilesAreOneLineAndStatusTwo) {
    const std::string ld = "[general]\nname=x\n";
    const std::string folder = (dir / "alevel").string();
    fs::create_directories(folder);
    const std::string fifo = (dir / "fifo.txt").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = put("huge.txt", SKETCH);
    fs::resize_file(huge, static_cast<uintmax_t>(MAX_INPUT_FILE_BYTES + 1));
    const std::string mapdir = put("mapdir.ld", ld);
    // Here the level file itself is fine and the fault lies in the map beside it, so the error has
    // to name the .l file instead of the path on the command line.
    fs::create_directories(dir / "mapdir.l");
    const std::string zeromap = put("zeromap.ld", ld);
    // The check must look through the link to the device behind it, yet the message names the
    // link, which is the path the user can recognise.
    fs::create_symlink("/dev/zero", dir / "zeromap.l");
    const std::string notile = put("notile.ld", ld);
    put("notile.l", "rulegrid map 1\nsize 5 5\n1 1 0 right 1,0\n2 2 0 right 250,250\n");
    const std::string zerotile = put("zerotile.ld", ld);
    put("zerotile.l", "rulegrid map 1\nsize 5 5\n\n1 1 0 right 0,0\n");
    const std::string badname =
        put("badname.txt", "sketch\n[legend]\nV = nosuchthing\n[grid]\nV\n");
    struct Case {
        std::string level, error;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: is not a regular file"},
        {folder, folder + ": is a directory"},
        {fifo, fifo + ": is not a regular file"},
        {huge, huge + ": is larger than 16 MiB"},
        {mapdir, (dir / "mapdir.l").string() + ": is a directory"},
        {zeromap, (dir / "zeromap.l").string() + ": is not a regular file"},
        {notile, (dir / "notile.l").string() + ":4: no object has tile 250,250"},
        {zerotile, (dir / "zerotile.l").string() + ":4: no object has tile 0,0"},
        {badname, badname + ":3: unknown object \"nosuchthing\""},
    };
    for (const Case& c : cases) {
        Outcome r = rulegrid("run '" + c.level + "' --json");
        EXPECT_EQ(r.status, 2) << c.level;
        EXPECT_EQ(r.err, c.error + "\n") << c.level;
        // Although JSON was asked for, nothing goes to standard output on failure, so a program
        // reading it gets no half result.
        EXPECT_EQ(r.out, "") << c.level;
    }
}

TEST_F(InputsRun, ASketchWithWindowsLineEndsRuns) {
    const std::string level = put("windows.txt", crlf(SKETCH));
    // The path is quoted as above. A key is played as well, so the level has to work and not
    // merely load.
    Outcome r = rulegrid("run '" + level + "' --keys right --json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // The exact name also shows that no carriage return stuck to the value.
    EXPECT_EQ(j["level"], "Tiny");
    // Three words and vazu make four units; a carriage return taken for a grid cell would have
    // been refused or added to them.
    EXPECT_EQ(j["units"].size(), 4u);
}

} // namespace
} // namespace rg
