// A real level server for tests: `rulegrid serve --port 0 --db FILE` started on 127.0.0.1
// as a player would start it, its port read from the first line it prints.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace rg::test {

class LevelServerProcess {
  public:
    LevelServerProcess() = default;
    LevelServerProcess(const LevelServerProcess&) = delete;
    LevelServerProcess& operator=(const LevelServerProcess&) = delete;
    ~LevelServerProcess() { stop(); }

    // Starts the server on a free port; false when it did not say which.
    bool start(const std::string& db, const std::vector<std::string>& extra = {}) {
        int out[2];
        if (pipe(out) != 0) return false;
        std::vector<std::string> args = {RULEGRID_BINARY, "serve", "--port", "0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
        try {
            port_ = std::stoi(line);
        } catch (...) {
            port_ = 0;
        }
        return port_ > 0;
    }
    // Ends the server: SIGTERM as an operator would, SIGKILL as a crash would.
    void stop(int sig = SIGTERM) {
        if (pid_ <= 0) return;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        port_ = 0;
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    pid_t pid_ = 0;
    int port_ = 0;
};

inline std::string readtext(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The shipped first level: a level file, its map, and the keys that win it.
struct LevelFiles {
    std::string ld, map;
};
inline LevelFiles firstlevel() {
    const std::string dir = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/";
    return {readtext(dir + "1level.ld"), readtext(dir + "1level.l")};
}
inline constexpr const char* FIRSTLEVEL_WIN = "right,right,right,right,right,right";

// The same level under another name, its map told apart by a comment: n levels, n texts.
inline LevelFiles numberedlevel(const std::string& tag) {
    LevelFiles L = firstlevel();
    const std::string from = "name=First steps";
    L.ld.replace(L.ld.find(from), from.size(), "name=Level " + tag);
    L.map += "# " + tag + "\n";
    return L;
}

// A real PNG of this size (the server decodes a thumbnail whole), with bytes after its end
// to make it longer or tell two apart.
inline std::string tinypng(unsigned w = 8, unsigned h = 8, size_t padding = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    static std::atomic<int> made{0};
    const std::string path =
        std::filesystem::temp_directory_path() /
        ("rulegrid_tinypng_" + std::to_string(getpid()) + "_" + std::to_string(made++) + ".png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::string png = readtext(path);
    std::filesystem::remove(path);
    return png + std::string(padding, 'x');
}

// The signature and a header and nothing else: what a header check alone would take.
inline std::string headeronlypng(unsigned w = 8, unsigned h = 8) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            png.push_back(static_cast<char>((v >> s) & 0xff));
    png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return png;
}

} // namespace rg::test
