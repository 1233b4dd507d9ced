/*
 * Draws the random numbers of the game logic from the one generator in g_random, and also answers
 * noun and save-section questions and builds the note table. The seeding type must be set before
 * setfixedrandom, which picks the start seed by it; overrideundoseeding then copies that seed into
 * the front undo record, and each chained fixedrandom call moves it on. findnoun reads the lists
 * that setupnounlists fills and matches nothing before that.
 */
#include "level/random.hpp"

#include "host/host.hpp"
#include "host/uniform.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/rules.hpp"

#include <cmath>

namespace rg {

RandomState g_random;

namespace {

constexpr int SEED_MAX = 2147483647;

int draw(int low, int high) {
    return uniform_draw(g_random.generator, low, high);
}

void seed(int value) {
    g_random.generator.seed(static_cast<std::mt19937::result_type>(value));
}

} // namespace

int plainrandom(int low, int high) {
    return draw(low, high);
}

int fixedrandom(int low, int high) {
    if (g_random.Seedingtype <= 0) return draw(low, high);
    // The general generator goes on from a seed drawn from itself, so draws outside the
    // chain never disturb it, and the chain depends only on Fixedseed.
    g_random.Seed = draw(0, SEED_MAX);
    seed(g_random.Fixedseed);
    int result = draw(low, high);
    // The next seed is taken while the generator still runs on the old one. Drawn after the reseed
    // below, it would depend on the general sequence, and a replay from the same Fixedseed would
    // diverge.
    g_random.Fixedseed = draw(0, SEED_MAX);
    seed(g_random.Seed);
    return result;
}

void setseedingtype(int type) {
    g_random.Seedingtype = type;
}

void setfixedrandom(const std::string& text) {
    if (g_random.Seedingtype == 2) {
        // Only the length of the text and the number of units count, not the wording: 300 bytes
        // and 40 units give seed 12000. The product is formed in 64 bits, and the remainder brings
        // it back into 0..SEED_MAX.
        int64_t v = static_cast<int64_t>(text.size()) * static_cast<int64_t>(g_units.units.size());
        g_random.Fixedseed = static_cast<int>(v % (int64_t{SEED_MAX} + 1));
    } else if (g_random.Seedingtype == 1) {
        g_random.Fixedseed = host_random(1, SEED_MAX);
    }
}

void overrideundoseeding() {
    if (!g_undo.undobuffer.empty()) g_undo.undobuffer.front().fixedseed = g_random.Fixedseed;
}

std::pair<bool, std::string> checkerasesafety(const std::string& header) {
    std::string name = header.size() >= 2 ? header.substr(1, header.size() - 2) : "";
    host_alert(header + ", " + name);
    auto starts = [&](const std::string& p) { return name.compare(0, p.size(), p) == 0; };
    auto ends = [&](const std::string& s) {
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    // The length test asks for more than prefix and suffix sharing an underscore: "tovi_a_convert"
    // has 14 characters and is refused, "tovi_convert" has 12 and goes on to the exact names
    // below.
    if ((starts("tovi_") || starts("new_adv_") || starts("museum_")) && ends("_convert") &&
        name.size() > 13)
        return {false, name};
    static const char* packs[] = {"tovi", "tovi_m", "new_adv", "museum"};
    static const char* suffixes[] = {
        "",          "_prize",           "_clears",     "_bonus",      "_complete",
        "_converts", "_converts_single", "_end_single", "_done_single"};
    for (const char* p : packs)
        for (const char* s : suffixes)
            if (name == std::string(p) + s) return {false, name};
    return {true, name};
}

bool findnoun(const std::string& word, NounList list) {
    const NounLists& n = g_random.nlist;
    const std::vector<std::string>* l = &n.full;
    switch (list) {
    case NounList::Full:
        l = &n.full;
        break;
    case NounList::Short:
        l = &n.short_;
        break;
    case NounList::Brief:
        l = &n.brief;
        break;
    case NounList::Objects:
        l = &n.objects;
        break;
    case NounList::Conversions:
        l = &n.conversions;
        break;
    }
    for (const auto& entry : *l) {
        if (word == entry) return true;
        // In a list that holds "group", every word beginning with it matches, so "group2" is found
        // too. The other entries need an exact match.
        if (entry == "group" && word.compare(0, 5, "group") == 0) return true;
    }
    return false;
}

void generatefreqs() {
    static const char* notes[] = {"c",      "csharp", "d",      "dsharp", "e",      "f",
                                  "fsharp", "g",      "gsharp", "a",      "asharp", "b"};
    auto& f = play_data.freqs;
    f.clear();
    for (int k = 1; k <= 3; ++k) {
        std::string digit = std::to_string(g_random.base_octave + k - 1);
        for (int n = 0; n < 12; ++n) {
            // Equal temperament around a (n = 9), which is 24000 in the lowest octave and doubles
            // with each k. With base_octave 4, a4 is 24000, a5 48000 and c4 14270 after rounding
            // down.
            double v = 24000.0 * std::pow(2.0, (n - 9) / 12.0) * std::pow(2.0, k - 1);
            f[notes[n] + digit] = static_cast<int>(std::floor(v));
        }
    }
    // Notes without an octave sound as octave 5.
    const std::string mid = std::to_string(g_random.base_octave + 1);
    for (const char* n : notes)
        f[n] = f[n + mid];
    // Flats: the sharp of the natural note below; cflat is b and fflat is e.
    struct Flat {
        const char* name;
        const char* source;
    };
    static const Flat flats[] = {{"cflat", "b"},     {"dflat", "csharp"}, {"eflat", "dsharp"},
                                 {"fflat", "e"},     {"gflat", "fsharp"}, {"aflat", "gsharp"},
                                 {"bflat", "asharp"}};
    for (const Flat& fl : flats) {
        f[fl.name] = f[fl.source];
        for (int k = 1; k <= 3; ++k) {
            std::string digit = std::to_string(g_random.base_octave + k - 1);
            auto src = f.find(fl.source + digit);
            // Flats at 100000 or above get no entry: with base_octave 4, asharp6 is 101708, so
            // there is no bflat6.
            if (src != f.end() && src->second < 100000) f[fl.name + digit] = src->second;
        }
    }
    f["bsharp"] = f["c"];
    f["esharp"] = f["f"];
    for (int k = 1; k <= 2; ++k) {
        std::string digit = std::to_string(g_random.base_octave + k - 1);
        f["bsharp" + digit] = f["c" + digit];
        f["esharp" + digit] = f["f" + digit];
    }
    std::string top = std::to_string(g_random.base_octave + 2);
    f["esharp" + top] = f["f" + top];
}

void setupnounlists() {
    NounLists& n = g_random.nlist;
    n.full = {"group", "all", "text", "empty", "level"};
    n.short_ = {"group", "all", "text", "empty"};
    n.brief = {"group", "all"};
    n.objects = {"text", "empty"};
    n.conversions = {"createall", "empty", "revert"};
}

void update_cleanup() {
    g_rules.HACK_INFINITY = 0;
}

} // namespace rg
