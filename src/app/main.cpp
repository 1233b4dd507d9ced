// The rulegrid command: starts the game and offers its modes.
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "level/metadata.hpp"

#include <cstdio>
#include <string>

namespace {

const char* usage = R"(usage: rulegrid [command]

commands:
  objects     list the object catalogue (class, name, word type)
  --help      show this text
)";

int listobjects() {
    for (const auto& [cls, def] : rg::g_metadata.tileslist)
        std::printf("%s %s %d\n", cls.c_str(), def.name_or_default().c_str(), def.type);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    rg::EngineOptions options;
    rg::engine_reset(options);
    rg::engine_boot();
    if (cmd == "objects") return listobjects();
    if (!cmd.empty()) {
        std::fprintf(stderr, "rulegrid: unknown command %s\n%s", cmd.c_str(), usage);
        return 2;
    }
    std::printf("rulegrid started: %zu object kinds in the catalogue.\n",
                rg::g_metadata.tileslist.size());
    return 0;
}
