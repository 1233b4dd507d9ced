#include "level/stores.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rg {

std::optional<double> parsenumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first; // "+3" is a number to a player too
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// uncalled: a store reader for mods and host code; the game reads its stores through host_read.
std::string readtext(const std::string& store, const std::string& section, const std::string& key,
                     const std::string& def) {
    std::string v = host_read(store, section, key);
    return v.empty() ? def : v;
}

double readnumber(const std::string& store, const std::string& section, const std::string& key,
                  double def) {
    return parsenumber(host_read(store, section, key)).value_or(def);
}

int readint(const std::string& store, const std::string& section, const std::string& key, int def) {
    auto v = parsenumber(host_read(store, section, key));
    if (!v || *v < -2147483648.0 || *v > 2147483647.0) return def;
    return static_cast<int>(std::floor(*v));
}

// uncalled: a store reader for mods and host code; the game reads its stores through host_read.
bool readbool(const std::string& store, const std::string& section, const std::string& key,
              bool def) {
    std::string v = host_read(store, section, key);
    if (v == "1") return true;
    if (v == "0") return false;
    return def;
}

// uncalled: a store reader for mods and host code; the game reads its stores through host_read.
std::vector<std::string> readlist(const std::string& store, const std::string& section,
                                  const std::string& key) {
    return host_parsestring(host_read(store, section, key));
}

std::string numbertext(double value) {
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

// uncalled: a store writer for mods and host code; the game writes through host_store.
void storenumber(const std::string& store, const std::string& section, const std::string& key,
                 double value) {
    host_store(store, section, key, numbertext(value));
}

// uncalled: a store writer for mods and host code; the game writes through host_store.
void storebool(const std::string& store, const std::string& section, const std::string& key,
               bool value) {
    host_store(store, section, key, value ? "1" : "0");
}

// uncalled: the text form of a stored list, beside readlist.
std::string listtext(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& e : list)
        out += e + ",";
    return out;
}

std::string packfolder() {
    return "Data/Worlds/" + (g_load.generaldata ? g_load.generaldata->strings[WORLD] : "") + "/";
}

std::string levelfilepath(const std::string& level) {
    return packfolder() + level + ".ld";
}

// uncalled: the pack's world_data.txt path for host code; the game builds the path where it reads.
std::string packfilepath() {
    return packfolder() + "world_data.txt";
}

std::string savefilepath(int slot) {
    if (slot >= 0 && slot <= 2) return "Data/Saves/" + std::to_string(slot) + "qo.qo";
    return "Data/Saves/qo.qo";
}

std::string settingsfilepath() {
    return "Data/settings.txt";
}

} // namespace rg
