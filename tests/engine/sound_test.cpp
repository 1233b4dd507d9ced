// The host's sound rendered offline: the turn's sounds reach the mixer as their own samples,
// the volume settings scale them at once, PLAY sounds at its note's pitch, every sound the
// game names is ours and numbered variants differ, music follows the level with its fades,
// and a mod's sound comes only from its own folder.
#include "engine/buttons.hpp"
#include "engine/editorhost.hpp"
#include "engine/run.hpp"
#include "engine/settings.hpp"
#include "engine/sound.hpp"
#include "engine/synth.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "menus/menufixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>

namespace rg {
namespace {

namespace fs = std::filesystem;

// The left channel of the next `seconds` of the mix.
std::vector<float> listen(double seconds) {
    const int n = static_cast<int>(seconds * MIX_RATE);
    std::vector<float> stereo(static_cast<size_t>(n) * 2);
    sound_render(stereo.data(), n);
    std::vector<float> left(static_cast<size_t>(n));
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = stereo[2 * i];
    return left;
}

class SoundTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        sound_enable(true);
    }
    void TearDown() override {
        sound_enable(false);
        SketchTest::TearDown();
    }
    static double rms(const std::vector<float>& w, size_t from = 0, size_t to = SIZE_MAX) {
        double sum = 0;
        to = std::min(to, w.size());
        for (size_t i = from; i < to; ++i)
            sum += double(w[i]) * w[i];
        return to > from ? std::sqrt(sum / double(to - from)) : 0;
    }
    // The names of host_playsound since the mark.
    static std::vector<std::string> played(size_t mark) {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_playsound") out.push_back(c.text(0));
        return out;
    }
    static void setvolume(const std::string& key, int v) {
        host_store("settings", "settings", key, std::to_string(v));
    }
    size_t lognotices(const std::string& part) const {
        size_t n = 0;
        for (const std::string& line : engine().log)
            n += line.find(part) != std::string::npos;
        return n;
    }
};

// The strongest frequency between lo and hi Hz (a plain DFT scan in 1 Hz steps).
double pitch(const std::vector<float>& w, double lo, double hi) {
    const size_t n = std::min<size_t>(w.size(), MIX_RATE / 10);
    double best = 0, at = 0;
    for (double f = lo; f <= hi; f += 1) {
        std::complex<double> sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum += double(w[i]) * std::polar(1.0, -2 * M_PI * f * double(i) / MIX_RATE);
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            at = f;
        }
    }
    return at;
}

const char* const PUSHING = R"(sketch
[legend]
V = vazu
R = rock
F = flag
K = skull
v = text_vazu
r = text_rock
f = text_flag
k = text_skull
i = text_is
y = text_you
p = text_push
w = text_win
d = text_defeat
[grid]
viy.....
rip.....
fiw.....
kid.....
.VR.....
........
.F.K....
)";

TEST_F(SoundTest, ATurnsSoundsAreMixedAsTheirOwnSamples) {
    play(PUSHING);
    struct Turn {
        const char* key;
        const char* family; // the sound the turn plays, variant number aside
    };
    const Turn turns[] = {
        {"right", "push"}, // the rock goes ahead
        {"left", "move"},  // a plain step
        {"down", "move"},  // beside the flag
        {"down", "win"},   // onto it: the host's win
    };
    for (const Turn& t : turns) {
        const size_t mark = engine().calls.mark();
        playkey({t.key, 1});
        std::vector<std::string> names = played(mark);
        if (std::string(t.family) == "win") names.push_back("win");
        ASSERT_FALSE(names.empty()) << t.key;
        const std::string& name = names.back();
        EXPECT_EQ(name.substr(0, std::strlen(t.family)), t.family) << t.key;
        auto want = synthesize(name);
        ASSERT_TRUE(want) << name;
        const std::vector<float> heard = listen(double(want->size()) / MIX_RATE);
        // Only this turn's sounds play; the last of them is heard on its own when it is
        // the only one, and within the sum otherwise.
        if (names.size() == 1) {
            double worst = 0;
            for (size_t i = 0; i < want->size(); ++i)
                worst = std::max(worst, double(std::abs(heard[i] - (*want)[i])));
            EXPECT_LT(worst, 1e-5) << name;
        }
        EXPECT_GT(rms(heard), 0.01) << name;
        listen(2.0); // the turn's sounds end
    }
}

TEST_F(SoundTest, TheVolumeSettingsApplyAtOnce) {
    play(PUSHING);
    struct Case {
        int volume;
        double gain; // of the sound as made
    };
    const Case cases[] = {{100, 1.0}, {0, 0.0}, {50, 0.25}, {100, 1.0}};
    for (const Case& c : cases) {
        setvolume("sound", c.volume);
        sound_frame();
        listen(1.0); // the music fades in and the last sound ends
        setvolume("music", 0);
        sound_frame();
        listen(1.0);
        host_playsound("push1");
        const std::vector<float> heard = listen(0.15);
        const std::vector<float> want = *synthesize("push1");
        EXPECT_NEAR(rms(heard), c.gain * rms(want, 0, heard.size()), 1e-4) << c.volume;
        setvolume("music", 100);
    }
    // The music setting scales the music the same way.
    setvolume("sound", 100);
    setvolume("music", 100);
    sound_frame();
    listen(1.0);
    const double full = rms(listen(2.0));
    setvolume("music", 0);
    sound_frame();
    EXPECT_GT(full, 0.01);
    EXPECT_EQ(rms(listen(0.5)), 0.0);
}

TEST_F(SoundTest, PlaySoundsItsNoteAtTheNotesPitch) {
    struct Case {
        const char* note;
        double hz;
    };
    const Case cases[] = {{"a5", 440}, {"a4", 220}, {"e5", 329.6}, {"c6", 1046.5}};
    for (const Case& c : cases) {
        // TOVI PLAY note: the tovi's tune, "beep5".
        play(std::string("sketch\n[legend]\nT = tovi\nt = text_tovi\ni = text_is\np = text_play\n"
                         "n = text_") +
             c.note + "\nv = vazu\nV = text_vazu\ny = text_you\n[grid]\ntpn.\nViy.\nT.v.\n");
        listen(3.0);
        const size_t mark = engine().calls.mark();
        playkey({"idle", 1});
        bool asked = false;
        for (const HostCall& call : engine().calls.since(mark))
            asked |= call.fn == "host_playsound_freq" && call.text(0) == "beep5";
        ASSERT_TRUE(asked) << c.note;
        const std::vector<float> heard = listen(0.1);
        EXPECT_NEAR(pitch(heard, c.hz * 0.7, c.hz * 1.3), c.hz, c.hz * 0.01) << c.note;
    }
}

TEST_F(SoundTest, EverySoundTheGameNamesIsOurs) {
    std::vector<std::string> names{"silent",
                                   "infinity",
                                   "bonus",
                                   "doneall_c",
                                   "rule",
                                   "roll",
                                   "clear",
                                   "winnery_fast",
                                   "pop3",
                                   "gate",
                                   "whoooooosh",
                                   "whoooooosh_loud",
                                   "burn3_short",
                                   "ending_rumble_quiet",
                                   "ending_reverse_tovi_loop_start",
                                   "ending_reverse_tovi_loop_end",
                                   "dididi",
                                   "themetune",
                                   "intro_reverse_tovi",
                                   "win",
                                   "beep"};
    for (const auto& [id, entry] : soundnames)
        for (int k = 1; k <= entry.count.value_or(1); ++k) {
            const std::string n = entry.name + (entry.count ? std::to_string(k) : "");
            names.push_back(n);
            if (n != "silent") names.push_back(n + "_short");
        }
    for (const auto& [object, tune] : play_data.tunes)
        names.push_back(tune);
    for (int k = 1; k <= 5; ++k)
        for (const char* family : {"rule", "whoosh_alt", "whoosh_quiet"})
            names.push_back(family + std::to_string(k));
    for (int k = 1; k <= 7; ++k)
        names.push_back("intro_flower_" + std::to_string(k));
    for (int k = 1; k <= 4; ++k) {
        names.push_back("done" + std::to_string(k));
        names.push_back("intro_reveal_" + std::to_string(k) + "f");
        names.push_back("intro_disappear_" + std::to_string(k));
    }
    for (const std::string& n : names) {
        auto w = synthesize(n);
        ASSERT_TRUE(w) << n;
        if (n == "silent") {
            EXPECT_TRUE(w->empty());
            continue;
        }
        float peak = 0;
        for (float v : *w)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << n;
        EXPECT_LE(peak, 0.6f) << n; // room for several at once before the limiter
    }
    // A name of no recipe is logged once and plays nothing.
    for (int i = 0; i < 3; ++i)
        host_playsound("no_such_sound");
    EXPECT_EQ(lognotices("no_such_sound"), 1u);
    EXPECT_EQ(rms(listen(0.5)), 0.0);
}

TEST_F(SoundTest, NumberedVariantsSoundDifferent) {
    struct Family {
        const char* prefix;
        int count;
        const char* tail;
    };
    const Family families[] = {
        {"move", 5, ""},          {"push", 5, ""},           {"destroy", 5, ""},
        {"vanish", 3, ""},        {"sink", 4, ""},           {"tele", 3, ""},
        {"open", 4, ""},          {"melt", 3, ""},           {"done", 4, ""},
        {"rule", 5, ""},          {"whoosh_alt", 5, ""},     {"whoosh_quiet", 5, ""},
        {"intro_flower_", 7, ""}, {"intro_reveal_", 4, "f"}, {"intro_disappear_", 4, ""}};
    std::map<std::string, std::vector<float>> cache;
    auto made = [&](const std::string& name) -> const std::vector<float>& {
        if (!cache.count(name)) cache[name] = *synthesize(name);
        return cache[name];
    };
    for (const Family& f : families)
        for (int a = 1; a <= f.count; ++a)
            for (int b = a + 1; b <= f.count; ++b) {
                const std::vector<float>& x = made(f.prefix + std::to_string(a) + f.tail);
                const std::vector<float>& y = made(f.prefix + std::to_string(b) + f.tail);
                // Alike sounds correlate near 1; ours must not, at any small shift.
                double xx = 0, yy = 0, best = 0;
                const size_t n = std::min(x.size(), y.size());
                for (size_t i = 0; i < n; ++i) {
                    xx += double(x[i]) * x[i];
                    yy += double(y[i]) * y[i];
                }
                for (size_t lag = 0; lag < 48; lag += 8) {
                    double xy = 0;
                    for (size_t i = 0; i + lag < n; ++i)
                        xy += double(x[i + lag]) * y[i];
                    best = std::max(best, std::abs(xy) / std::sqrt(xx * yy));
                }
                EXPECT_LT(best, 0.8) << f.prefix << a << " and " << b;
            }
    // The damped repeat is shorter and softer than its sound.
    const auto full = *synthesize("destroy2"), damped = *synthesize("destroy2_short");
    EXPECT_LT(damped.size(), full.size() / 2);
    EXPECT_LT(rms(damped), rms(full));
}

TEST_F(SoundTest, TheMusicFollowsTheLevelWithItsFades) {
    auto level = [&](const std::string& music) {
        play("sketch\n[general]\nname=m\n" + (music.empty() ? "" : "music=" + music + "\n") +
             "[legend]\nV = vazu\nv = text_vazu\ni = text_is\ny = text_you\n[grid]\nviy\n.V.\n");
        sound_frame();
    };
    level("grotto");
    EXPECT_EQ(sound_music(), "grotto");
    listen(0.5);
    const double loud = rms(listen(1.0));
    EXPECT_GT(loud, 0.01);
    // No player: the music steps back, and comes again with one.
    host_musicstate(1);
    listen(1.0);
    EXPECT_LT(rms(listen(1.0)), loud * 0.6);
    host_musicstate(0);
    listen(1.0);
    EXPECT_GT(rms(listen(1.0)), loud * 0.6);
    // A map has no player, and its music plays on at full volume.
    play("sketch\n[general]\nname=map\nleveltype=1\nmusic=grotto\n[legend]\nr = rock\n"
         "[grid]\nr..\n");
    sound_frame();
    host_musicstate(1);
    listen(1.0);
    EXPECT_GT(rms(listen(1.0)), loud * 0.6);
    // Another level's music (a level naming none plays the default): the old fades out
    // before the new one starts.
    level("");
    const std::vector<float> fading = listen(0.5);
    EXPECT_LT(rms(fading, fading.size() - 2400), rms(fading, 0, 2400));
    EXPECT_EQ(sound_music(), DEFAULT_MUSIC);
    // "silent" is silence.
    level("silent");
    listen(1.0);
    EXPECT_EQ(sound_music(), "");
    EXPECT_EQ(rms(listen(0.5)), 0.0);
    // The editor plays the level's chosen music only with its music setting on.
    struct Editing {
        int setting;
        const char* chosen;
        const char* heard;
    };
    const Editing editing[] = {{0, "grotto", ""}, {1, "grotto", "grotto"}, {1, "", DEFAULT_MUSIC}};
    g_editorhost.open = true;
    for (const Editing& e : editing) {
        g_load.generaldata5->values[EDITOR_MUSICTYPE] = e.setting;
        g_load.editor2->strings[LEVELMUSIC] = e.chosen;
        sound_frame();
        listen(1.0);
        EXPECT_EQ(sound_music(), e.heard) << e.setting << " " << e.chosen;
    }
    g_editorhost.open = false;
    // A missing track is one line in the log and silence.
    level("no_such_track");
    level("no_such_track");
    EXPECT_EQ(lognotices("no_such_track"), 1u);
    // The ending's music plays once and stops at its end; its channels go quiet.
    host_playmusic("menu", 0, 1, 1);
    host_channelvolume(1, 0);
    host_playsound("bonus");
    EXPECT_EQ(sound_music(), "menu");
    listen(1.0);
    EXPECT_GT(rms(listen(1.0)), 0.01);
    listen(30.0);
    EXPECT_EQ(rms(listen(0.5)), 0.0);
    // Another level gives the channels back.
    level("silent");
    listen(1.0);
    host_playsound("bonus");
    EXPECT_GT(rms(listen(0.3)), 0.01);
}

TEST_F(SoundTest, AModsSoundComesFromItsOwnFolderOnly) {
    // A WAV of one tone, written as a mod would ship it.
    auto wav = [](size_t frames) {
        std::string data;
        for (size_t i = 0; i < frames; ++i) {
            const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 500 * i / MIX_RATE));
            data.push_back(static_cast<char>(v & 0xff));
            data.push_back(static_cast<char>((v >> 8) & 0xff));
        }
        auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
        return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) +
               u16(1) + u32(MIX_RATE) + u32(MIX_RATE * 2) + u16(2) + u16(16) + "data" +
               u32(uint32_t(data.size())) + data;
    };
    g_load.generaldata->strings[WORLD] = "modpack";
    writeuserfile("Worlds/modpack/Lua/chime.wav", wav(4800));
    writeuserfile("Worlds/modpack/elsewhere.wav", wav(4800));
    fs::create_symlink(user / "Worlds/modpack/elsewhere.wav", user / "Worlds/modpack/Lua/link.wav");
    writeuserfile("Worlds/modpack/Lua/huge.wav", wav(4800));
    fs::resize_file(user / "Worlds/modpack/Lua/huge.wav", MOD_SOUND_LIMIT + 1);
    writeuserfile("Worlds/modpack/Lua/noise.wav", "RIFF this is not a sound");
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {{"chime", true}, {"../elsewhere", false}, {"link", false},
                          {"huge", false}, {"noise", false},        {"absent", false}};
    for (const Case& c : cases) {
        const size_t before = lognotices("Mod sound refused: ");
        host_loadsound(c.name);
        EXPECT_EQ(lognotices("Mod sound refused: "), before + (c.loads ? 0 : 1)) << c.name;
        host_playsound(c.name);
        const double heard = rms(listen(0.1));
        if (c.loads)
            EXPECT_NEAR(heard, 8000 / 32768.0 / std::sqrt(2.0), 0.01) << c.name;
        else
            EXPECT_EQ(heard, 0.0) << c.name;
        listen(0.2);
    }
    // The debug pack's example mod ships its own sound.
    g_load.generaldata->strings[WORLD] = "debug";
    EXPECT_TRUE(sound_load("example"));
}

// The menus' own sounds: the cursor's step, a press, the way back and a slider's tick, the
// tick heard at the volume the sound slider just set.
class MenuSounds : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        sound_enable(true);
        host_store("settings", "settings", "music", "0");
        sound_frame();
    }
    void TearDown() override {
        sound_enable(false);
        MenuTest::TearDown();
    }
    static bool same(const std::vector<float>& got, const std::string& name, double gain) {
        const std::vector<float> want = *synthesize(name);
        for (size_t i = 0; i < want.size(); ++i)
            if (std::abs(got[i] - gain * want[i]) > 1e-5) return false;
        return !want.empty();
    }
};

TEST_F(MenuSounds, TheCursorPressesAndSlidersSound) {
    submenu("settings");
    listen(1.0);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* sound;
        double gain;
    };
    const Step steps[] = {
        {"down", [] { engine_movemenucursor(0, 1); }, "menu_move", 1.0},
        // The sound row's slider one step down: 95, heard at its own volume.
        {"left on the sound slider", [] { engine_movemenucursor(-1, 0); }, "menu_slider",
         0.95 * 0.95},
        {"a press",
         [] {
             for (ObjectId id : host_getbutton("shake"))
                 if (getobject(id)->visible) engine_pressbutton(id);
         },
         "menu_select", 0.95 * 0.95},
        {"return",
         [] {
             for (ObjectId id : host_getbutton("return"))
                 if (getobject(id)->visible) engine_pressbutton(id);
         },
         "menu_back", 0.95 * 0.95},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(same(listen(0.3), s.sound, s.gain)) << s.what;
    }
    EXPECT_EQ(settings_get("settings", "sound"), "95");
}

} // namespace
} // namespace rg
