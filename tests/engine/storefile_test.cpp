/*
 * Checks how section/key/value text files are parsed, written and found on disk, first on a bare
 * document in memory and then through the host calls a game makes. The document tests turn text
 * into a StoreDocument and back and compare lookups, order and cost. The StoreTest cases run on a
 * new engine whose data and user folders sit under one temporary root. There a host test binds a
 * slot such as "level" to a "Data/..." path with host_setfile before it stores or reads through
 * that slot. Binding the slot again is how a test looks at what reached the disk.
 */
#include "../growth.hpp"
#include "engine/engine.hpp"
#include "engine/storefile.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace rg {
namespace {

namespace fs = std::filesystem;

// A fresh engine over an empty data folder and an empty user folder.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("rulegrid_store_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left files under the same name, and these would
        // break tests that expect a missing file.
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "user");
        EngineOptions o;
        o.data_root = (root / "data").string();
        o.user_root = (root / "user").string();
        o.log_to_stderr = false;
        engine_reset(o);
    }
    void TearDown() override { fs::remove_all(root); }
    // The parent folders come first because an ofstream does not create them. Binary mode keeps
    // "\n" as one byte on platforms that would translate it.
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Parent of both engine folders, so a test can also place or look for files outside them, and
    // TearDown removes everything at once.
    fs::path root;
};

TEST(StoreDocument, HostileTextRoundTripsExactly) {
    // The texts are distinct and none equals "general", so each gets a section of its own and the
    // counts at the end stay exact. The length 8 is given because a plain literal would stop at
    // the NUL.
    const std::vector<std::string> texts = {
        "plain",
        "a=b",
        "[section]",
        "]",
        "[",
        "line\nbreak",
        "cr\r\nlf",
        "tab\there",
        "back\\slash",
        "\\n not a newline",
        "ends with \\",
        "comma,list,",
        "Ünïcödé ✓ 字",
        "",
        "  padded  ",
        std::string("nul\0byte", 8),
        "=leading",
        "trailing=",
        "\x7f\x01",
    };
    StoreDocument doc;
    for (size_t i = 0; i < texts.size(); ++i) {
        doc.set(texts[i], texts[i], texts[i]); // as section, key and value at once
        doc.set("general", "k" + std::to_string(i), texts[i]);
    }
    const StoreDocument back = StoreDocument::parse(doc.serialize());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(back.get(texts[i], texts[i]), texts[i]) << "text " << i;
        EXPECT_EQ(back.get("general", "k" + std::to_string(i)), texts[i]) << "text " << i;
    }
    // Equal counts show that no text was split into extra sections or merged with another, which
    // the lookups alone would not reveal.
    EXPECT_EQ(back.sections().size(), doc.sections().size());
    EXPECT_EQ(back.keys("general").size(), texts.size());
}

TEST(StoreDocument, ValueCannotAddKeyOrSection) {
    StoreDocument doc;
    // Written out raw, this value would open a [tiles] section and add two keys, so its line
    // breaks have to be escaped.
    doc.set("general", "name", "x\n[tiles]\nobject000_name=evil\nother=1");
    const StoreDocument back = StoreDocument::parse(doc.serialize());
    EXPECT_EQ(back.sections(), std::vector<std::string>{"general"});
    EXPECT_EQ(back.keys("general"), std::vector<std::string>{"name"});
    EXPECT_EQ(back.get("tiles", "object000_name"), "");
}

TEST(StoreDocument, DamagedTextReadsAsMissingKeys) {
    const std::string good =
        "[general]\nname=First steps\nleveltype=1\n[tiles]\nchanged=object001,\n";
    // Cut at every byte, and add lines that are not section or key lines.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        // A cut after 20 bytes leaves "[general]\nname=First", which reads as "First"; a cut after
        // 14 leaves "name" without its "=", which is no key.
        StoreDocument d = StoreDocument::parse(good.substr(0, cut));
        std::string name = d.get("general", "name");
        EXPECT_TRUE(name.empty() || std::string("First steps").rfind(name, 0) == 0);
    }
    // The header "[general" is never closed, so name=x must not land in "general". "[]" is a valid
    // header for the section with the empty name, which then holds k.
    StoreDocument junk = StoreDocument::parse("garbage\n=orphan\n[general\nname=x\n[]\nk=v\n\\");
    EXPECT_EQ(junk.get("general", "name"), "");
    EXPECT_EQ(junk.get("", "k"), "v");
    EXPECT_EQ(StoreDocument::parse("").sections().size(), 0u);
}

// A file of many short keys (a hostile upload, a long save) reads in time linear in its size,
// keeping the keys in file order and a repeated key's last value at its first place.
TEST(StoreDocument, ManyKeysReadInLinearTimeAndKeepTheirOrder) {
    const auto text = [](int n) {
        std::string t = "[a]\n";
        for (int i = 0; i < n; ++i)
            t += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        // Repeats k0 and opens [a] a second time, so 1000 numbered keys give 1001 in all: the
        // repeat adds none and "last" joins the first [a].
        return t + "k0=again\n[b]\nx=1\n[a]\nlast=1\n";
    };
    const StoreDocument doc = StoreDocument::parse(text(1000));
    const auto keys = doc.keys("a");
    ASSERT_EQ(keys.size(), 1001u);
    EXPECT_EQ(keys.front(), "k0");
    EXPECT_EQ(keys[999], "k999");
    EXPECT_EQ(keys.back(), "last");
    EXPECT_EQ(doc.get("a", "k0"), "again");
    EXPECT_EQ(doc.get("a", "k500"), "500");
    EXPECT_EQ(doc.sections(), (std::vector<std::string>{"a", "b"}));

    std::vector<std::string> texts(2);
    const double g = test::growth(
        [&](int n) {
            // Slot 0 holds the text for 4000 keys, slot 1 the one for 32000. Building happens in
            // the first round alone, and since growth() takes the best of its rounds, that cost
            // drops out of the ratio.
            std::string& t = texts[n > 4000];
            if (t.empty()) t = text(n);
            const StoreDocument d = StoreDocument::parse(t);
            EXPECT_EQ(d.get("a", "k1"), "1");
        },
        4000, 8);
    // Linear work gives about 8 and quadratic about 64; 24 leaves room for noise while still
    // telling them apart.
    EXPECT_LT(g, 24) << "8 times the keys cost " << g << " times the time";
}

// Erasing keeps the order and the lookups of what stays.
TEST(StoreDocument, EraseKeepsOrderAndLookups) {
    StoreDocument d = StoreDocument::parse("[s]\na=1\nb=2\nc=3\n[t]\nx=1\n[u]\ny=2\n");
    d.erase("s", "b");
    d.erasesection("t");
    EXPECT_EQ(d.keys("s"), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(d.get("s", "c"), "3");
    EXPECT_FALSE(d.has("s", "b"));
    EXPECT_EQ(d.sections(), (std::vector<std::string>{"s", "u"}));
    EXPECT_EQ(d.get("u", "y"), "2");
    d.set("s", "b", "4");
    d.set("t", "z", "5");
    // An erased name that is set again counts as new and goes to the end: b follows c, and [t]
    // follows [u].
    EXPECT_EQ(d.serialize(), "[s]\na=1\nc=3\nb=4\n[u]\ny=2\n[t]\nz=5\n");
}

TEST_F(StoreTest, ReadsWritesAndMissingKeys) {
    host_setfile("level", "Data/Worlds/pack/level1.ld");
    EXPECT_EQ(host_read("level", "general", "name"), ""); // no file yet
    host_store("level", "general", "name", "Tricky = [name], with commas");
    EXPECT_EQ(host_read("level", "general", "name"), "Tricky = [name], with commas");
    host_setfile("level", "Data/Worlds/pack/level1.ld"); // read back from disk
    EXPECT_EQ(host_read("level", "general", "name"), "Tricky = [name], with commas");
    EXPECT_EQ(host_read("level", "general", "missing"), "");
    EXPECT_EQ(host_read("level", "nosection", "name"), "");
    EXPECT_EQ(host_read("world", "general", "name"), ""); // never bound
    EXPECT_TRUE(fs::exists(root / "user/Worlds/pack/level1.ld"));
}

TEST_F(StoreTest, WritesGoToTheUserFolderOverShippedFiles) {
    write(root / "data/Worlds/pack/world_data.txt", "[general]\nfirstlevel=a\nstart=map\n");
    host_setfile("world", "Data/Worlds/pack/world_data.txt");
    EXPECT_EQ(host_read("world", "general", "firstlevel"), "a");
    host_store("world", "general", "firstlevel", "b");
    // A key that was not stored must still be readable once the user's copy takes over from the
    // shipped file.
    EXPECT_EQ(host_read("world", "general", "start"), "map");
    std::string shipped;
    ASSERT_TRUE(read_file((root / "data/Worlds/pack/world_data.txt").string(), shipped));
    EXPECT_NE(shipped.find("firstlevel=a"), std::string::npos);
    host_setfile("world", "Data/Worlds/pack/world_data.txt"); // the user's copy wins now
    EXPECT_EQ(host_read("world", "general", "firstlevel"), "b");
}

TEST_F(StoreTest, InterruptedWriteKeepsTheOldFile) {
    host_setfile("save", "Data/Saves/0qo.qo");
    host_store("save", "pack", "level1", "3");
    host_store("save", "pack", "level2", "2");
    std::string before;
    ASSERT_TRUE(read_file((root / "user/Saves/0qo.qo").string(), before));

    // The fault hits one write: the later store of level3 succeeds without it being cleared.
    set_write_fault_after(5); // the process "dies" five bytes into the next write
    host_store("save", "pack", "level3", "3");
    std::string after;
    ASSERT_TRUE(read_file((root / "user/Saves/0qo.qo").string(), after));
    EXPECT_EQ(after, before);
    // Binding again makes the next reads come from the file instead of from what the failed store
    // may have left in memory.
    host_setfile("save", "Data/Saves/0qo.qo");
    EXPECT_EQ(host_read("save", "pack", "level1"), "3");
    EXPECT_EQ(host_read("save", "pack", "level2"), "2");
    // The next write goes through whole, despite the partial file left beside.
    host_store("save", "pack", "level3", "3");
    host_setfile("save", "Data/Saves/0qo.qo");
    EXPECT_EQ(host_read("save", "pack", "level3"), "3");
}

// Two games sharing a player folder save the same file at once while a third reads it: every
// write goes through, a reader only ever sees one whole version, the last write wins, and no
// temporary file is left behind.
TEST_F(StoreTest, RacingWritersNeverTearTheFileOrFail) {
    const std::string path = (root / "user/shared.qo").string();
    constexpr int WRITES = 150;
    // The text depends on nothing but its two arguments, so the reader can rebuild the whole file
    // from the writer and n it finds. The 30000-byte pad makes a mix of two versions or a cut more
    // likely to show.
    auto version = [](int writer, int n) {
        StoreDocument d;
        d.set("save", "writer", std::to_string(writer));
        d.set("save", "n", std::to_string(n));
        d.set("save", "pad", std::string(30000, static_cast<char>('a' + writer)));
        d.set("save", "end", "1");
        return d.serialize();
    };
    // The file must exist before the threads start, or an early read would count as unread.
    ASSERT_TRUE(write_file_atomic(path, version(0, 0)));
    std::atomic<int> failed{0}, torn{0}, unread{0}, writing{2};
    auto writer = [&](int w) {
        for (int n = 0; n < WRITES; ++n)
            if (!write_file_atomic(path, version(w, n))) ++failed;
        --writing;
    };
    std::thread a(writer, 1), b(writer, 2);
    int reads = 0;
    // Reads on until both writers are done, and at least 50 times even if they finish sooner.
    while (writing > 0 || reads < 50) {
        ++reads;
        std::string text;
        if (!read_file(path, text)) {
            ++unread;
            continue;
        }
        const StoreDocument d = StoreDocument::parse(text);
        const int w = std::atoi(d.get("save", "writer").c_str());
        // Comparing whole texts also catches a cut file: missing numbers read as 0, and the
        // rebuilt version then differs.
        if (text != version(w, std::atoi(d.get("save", "n").c_str()))) ++torn;
    }
    a.join();
    b.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(unread, 0);
    std::string last;
    ASSERT_TRUE(read_file(path, last));
    // Either thread may finish last, but the final write overall is the last one of its own
    // thread, n = 149.
    EXPECT_TRUE(last == version(1, WRITES - 1) || last == version(2, WRITES - 1));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root / "user"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"shared.qo"});
}

// Whatever is planted at a temporary name beside a save (the old fixed name, or a name the
// writer is about to try) is neither followed nor replaced.
TEST_F(StoreTest, AWriteNeverFollowsALinkAtATemporaryName) {
    const fs::path victim = root / "victim.txt";
    write(victim, "precious");
    const fs::path save = root / "user/Saves/0qo.qo";
    fs::create_directories(save.parent_path());
    const fs::path planted = save.string() + ".planted";
    fs::create_symlink(victim, save.string() + ".tmp");
    fs::create_symlink(victim, planted);
    // Both names offered to the writer are already taken by links, so the store has to get past
    // them and still succeed under another name.
    set_write_temp_names({save.string() + ".tmp", planted.string()});
    host_setfile("save", "Data/Saves/0qo.qo");
    host_store("save", "pack", "level1", "3");
    std::string text;
    ASSERT_TRUE(read_file(victim.string(), text));
    EXPECT_EQ(text, "precious");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_TRUE(fs::is_symlink(save.string() + ".tmp"));
    host_setfile("save", "Data/Saves/0qo.qo");
    EXPECT_EQ(host_read("save", "pack", "level1"), "3");
    // Had a planted link been moved into place as the save, the save itself would now be a link.
    EXPECT_FALSE(fs::is_symlink(save));
}

TEST_F(StoreTest, UnsafePathsAreRefused) {
    // Covers parent steps, an absolute path, an empty part, a backslash, a missing "Data/" prefix,
    // a "." part and a control character.
    const char* bad[] = {
        "Data/../escape.txt", "/etc/passwd", "Data/Worlds/../../x", "Data//x", "Data/Worlds/a\\b",
        "Worlds/x.ld",        "Data/./x",    "Data/x\n.ld"};
    for (const char* p : bad) {
        EXPECT_FALSE(resolve_game_path(p, true)) << p;
        host_setfile("level", p);
        host_store("level", "general", "name", "x");
        EXPECT_EQ(host_read("level", "general", "name"), "") << p;
    }
    // This is where "Data/../escape.txt" would end up if "Data" were simply replaced by the user
    // or data folder.
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
    // A well-formed path resolves even though no such file was created.
    EXPECT_TRUE(resolve_game_path("Data/Worlds/pack/level.ld", false));
    EXPECT_FALSE(is_safe_name(".."));
    EXPECT_FALSE(is_safe_name("a/b"));
    EXPECT_TRUE(is_safe_name("level 1"));
}

TEST_F(StoreTest, ParsestringKeepsLeadingZerosAndDropsTheTrailingField) {
    EXPECT_EQ(host_parsestring("001,020,3,"), (std::vector<std::string>{"001", "020", "3"}));
    // An empty field between commas is kept; just the one after a final comma is dropped.
    EXPECT_EQ(host_parsestring("a,,b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(host_parsestring("").empty());
}

TEST_F(StoreTest, FileAndFolderListsMergeBothFolders) {
    write(root / "data/Worlds/pack/b.ld", "");
    write(root / "data/Worlds/pack/a.l", "");
    write(root / "user/Worlds/pack/c.ld", "");
    write(root / "user/Worlds/mine/world_data.txt", "");
    EXPECT_EQ(host_filelist("Data/Worlds/pack/", "*.ld"),
              (std::vector<std::string>{"b.ld", "c.ld"}));
    // "pack" exists in both folders but is listed once, and folder names come back in brackets.
    EXPECT_EQ(host_dirlist("Data/Worlds/*"), (std::vector<std::string>{"[mine]", "[pack]"}));
    EXPECT_TRUE(host_findfile("Data/Worlds/pack/a.l"));
    EXPECT_FALSE(host_findfile("Data/Worlds/pack/zzz.l"));
    EXPECT_TRUE(host_filelist("Data/../", "*").empty());
}

} // namespace
} // namespace rg
