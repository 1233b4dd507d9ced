// scripts/play.sh as a player on a fresh clone runs it, with a stand-in for cmake so that no
// real build runs.
#include "app/command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PlayScript : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rulegrid_script_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        // The stand-in prints progress as cmake does and "builds" a rulegrid that says
        // what it was given.
        write(dir / "bin" / "cmake",
              "#!/bin/sh\n"
              "case \"$*\" in *--build*) ;; *) exit 0 ;; esac\n"
              "echo '[ 40%] Building CXX object src/level/units.cpp.o'\n"
              "echo '[100%] Linking CXX executable rulegrid'\n"
              "echo '[100%] Built target rulegrid'\n"
              "mkdir -p \"$BUILD_DIR\"\n"
              "printf '#!/bin/sh\\necho played \"$@\"\\n' >\"$BUILD_DIR/rulegrid\"\n"
              "chmod +x \"$BUILD_DIR/rulegrid\"\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    static void write(const fs::path& p, const std::string& text) {
        std::ofstream(p) << text;
        fs::permissions(p, fs::perms::owner_all);
    }
    // Standard output; standard error goes to `err`.
    std::string run(const std::string& args, std::string& err) {
        const std::string script = std::string(RULEGRID_DATA_DIR) + "/../scripts/play.sh";
        const std::string cmd = "PATH='" + (dir / "bin").string() + "':\"$PATH\" BUILD_DIR='" +
                                (dir / "build").string() + "' '" + script + "' " + args + " 2>'" +
                                (dir / "err").string() + "'";
        const CommandResult r = runcommand(cmd);
        status = r.status;
        std::ifstream in(dir / "err");
        err.assign(std::istreambuf_iterator<char>(in), {});
        return r.out;
    }
    fs::path dir;
    int status = -1;
};

// The first run says that it builds and shows the build's progress on standard error;
// standard output stays the game's.
TEST_F(PlayScript, FirstRunShowsTheBuild) {
    std::string err;
    EXPECT_EQ(run("--help", err), "played --help\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(err.find("Building rulegrid; this takes a minute or two the first time.\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[ 40%] Building CXX object src/level/units.cpp.o\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("Built target"), std::string::npos) << "only work being done is shown";
    // Built already: no word about a first build.
    EXPECT_EQ(run("play x", err), "played play x\n");
    EXPECT_EQ(err.find("the first time"), std::string::npos) << err;
}

} // namespace
