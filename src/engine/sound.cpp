/*
 * Keeps sounds and music as decoded clips and mixes them into stereo whenever sound_render is
 * called. sound_play finds or synthesizes a clip and adds a voice; sound_frame works out the
 * wanted track and switchmusic queues it as `next`; mixvoices and mixmusic then advance both as
 * they render. The clip maps and cutscene fields belong to the main thread, while voices, tracks,
 * fades and volumes are shared with the audio thread under one lock. Clips are looked up and
 * decoded before that lock is taken, so a slow file does not hold up the audio. The level's music
 * follows only if sound_frame runs every frame.
 */
#include "engine/sound.hpp"

#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "engine/settings.hpp"
#include "engine/synth.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace rg {

namespace {

namespace fs = std::filesystem;

// A clip is const once behind a ClipRef, so caches, voices and tracks share one copy, and a
// playing voice keeps its clip alive after the cache entry is replaced. `channels` must not be 0,
// as frames() divides by it; the decoders accept only 1 or 2.
struct Clip {
    std::vector<float> samples; // interleaved
    int channels = 1;
    int rate = SYNTH_RATE;
    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
};
using ClipRef = std::shared_ptr<const Clip>;

struct Voice {
    ClipRef clip;
    std::string name;
    double pos = 0;  // in the clip's frames
    double step = 1; // clip frames a mixer frame
    double gain = 1;
    int channel = EFFECT_CHANNEL;
};

// The name outlives the clip: a track played once drops its clip at the end but keeps its name, so
// switchmusic still finds it in place and does not start it again on the next frame.
struct Track {
    std::string name; // what was asked for; the clip is null for silence
    ClipRef clip;
    bool loop = true;
    double pos = 0;
};

// Sounds and tracks start and stop softly, over these times.
constexpr double FADE_OUT = 0.5, FADE_IN = 0.3, DUCK_TIME = 0.6;
constexpr double DUCKED = 0.35;     // the music while no player is left
constexpr double MUSIC_LEVEL = 0.5; // music sits under the sounds
constexpr size_t MAX_VOICES = 32;
// A sound asked for again this soon after it started is not doubled (a win reported twice
// in one turn, or a family played by several units at once).
constexpr double RETRIGGER = 0.03;

struct SoundState {
    // The main thread's: what is made or loaded, and what the music should be.
    bool enabled = false;
    // Filled by findclip from synthesize. sound_reset leaves these in place, while it empties the
    // two maps below.
    std::map<std::string, ClipRef> clips;
    std::map<std::string, ClipRef> loaded; // mods' sounds, by name
    // The key is the name asked for. A null entry stands for a track that could not be loaded.
    std::map<std::string, ClipRef> tracks; // decoded music, by file
    std::set<std::string> reported;        // names already logged as unknown
    std::string cutscene;                  // music a cutscene started, over the level's
    bool cutsceneloop = true;
    // Shared with the audio thread, under `lock`.
    std::mutex lock;
    // Oldest first: voices are added at the back and removal keeps the order, which sound_play
    // relies on when it makes room.
    std::vector<Voice> voices;
    Track current;
    // While this is set, `current` is fading out to make way for it.
    std::optional<Track> next;
    // `fade` carries the change of tracks and `duck` the stepping back; they are separate factors,
    // so both can move at once. `duck` nears `ducktarget` a little with every mixed frame.
    double fade = 0, duck = 1, ducktarget = 1;
    double musicvolume = 1, soundvolume = 1;
    std::array<double, SOUND_CHANNELS> channelvolume{1, 1, 1};
};

SoundState g_sound;

void notice(const std::string& line) {
    host_print(line);
}

// ---- Files ---------------------------------------------------------------------------------

uint32_t le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    // Starts from the highest byte: the bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

bool decodewav(const std::string& bytes, std::vector<float>& out, int& channels, int& rate,
               std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    // The length is tested first because compare throws when its start lies past the end of the
    // string.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) {
        error = "not a WAV file";
        return false;
    }
    int format = 0, bits = 0;
    channels = 0;
    // The first "data" chunk ends the walk, so "fmt " has to come before it; otherwise `format` is
    // still 0 and the file is refused. Chunks with other names are stepped over.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = le(d + at + 4, 4);
        const size_t body = at + 8;
        // The loop's condition keeps `body` within the file, so this subtraction cannot wrap
        // around.
        if (size > bytes.size() - body) {
            error = "a WAV chunk runs past the end";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            format = static_cast<int>(le(d + body, 2));
            channels = static_cast<int>(le(d + body + 2, 2));
            rate = static_cast<int>(le(d + body + 4, 4));
            bits = static_cast<int>(le(d + body + 14, 2));
        } else if (id == "data") {
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool real = format == 3 && bits == 32;
            if ((!pcm && !real) || channels < 1 || channels > 2 || rate < 4000 || rate > 192000) {
                error = "a WAV format we do not play";
                return false;
            }
            const size_t width = static_cast<size_t>(bits / 8);
            out.clear();
            out.reserve(size / width);
            // A last sample cut short by the chunk's end is left out.
            for (size_t i = body; i + width <= body + size; i += width) {
                float v = 0;
                if (real) {
                    const uint32_t u = le(d + i, 4);
                    std::memcpy(&v, &u, 4);
                } else if (bits == 8) {
                    // Samples of 8 bits are unsigned with silence at 128: 0 becomes -1, and 255
                    // becomes about 0.992.
                    v = (static_cast<float>(d[i]) - 128.0f) / 128.0f;
                } else {
                    const uint32_t u = le(d + i, static_cast<int>(width));
                    // Moves the sample's sign bit to the top and back down, which fills the upper
                    // bits with it. For 24 bits the shift is 8: 0xFFFFFF becomes 0xFFFFFF00 and
                    // then -1.
                    const int shift = 32 - bits;
                    const auto s = static_cast<int32_t>(u << shift) >> shift;
                    v = static_cast<float>(s / std::pow(2.0, bits - 1));
                }
                // clamp lets a NaN through, and a float file can hold one; it would spoil each sum
                // it is mixed into.
                out.push_back(std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f);
            }
            return true;
        }
        // Chunks start at even offsets, so one of odd size has a padding byte: a body at 20 with 5
        // bytes puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    error = "a WAV file without samples";
    return false;
}

bool decodeogg(const std::string& path, std::vector<float>& out, int& channels, int& rate,
               std::string& error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        error = "not an OGG Vorbis file";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info ? info->channels : 0;
    rate = info ? static_cast<int>(info->rate) : 0;
    if (channels < 1 || channels > 2 || rate < 4000 || rate > 192000) {
        ov_clear(&vf);
        error = "an OGG format we do not play";
        return false;
    }
    out.clear();
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Returns the number of frames read, 0 at the end of the stream and a negative number on
        // an error. The buffers belong to the library and hold one array for each channel, so the
        // loop below interleaves them.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ov_clear(&vf);
            error = "a broken OGG file";
            return false;
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                out.push_back(std::clamp(pcm[c][i], -1.0f, 1.0f));
    }
    ov_clear(&vf);
    return true;
}

ClipRef loadclip(const std::string& path, std::string& error) {
    Clip clip;
    if (!sound_decode(path, clip.samples, clip.channels, clip.rate, error)) return nullptr;
    return std::make_shared<const Clip>(std::move(clip));
}

// ---- Sounds --------------------------------------------------------------------------------

ClipRef findclip(const std::string& name) {
    // Loaded sounds are looked up first, so a mod's file replaces a built-in sound of the same
    // name.
    if (auto it = g_sound.loaded.find(name); it != g_sound.loaded.end()) return it->second;
    if (auto it = g_sound.clips.find(name); it != g_sound.clips.end()) return it->second;
    auto made = synthesize(name);
    if (!made) {
        // insert tells whether the name is new to the set, which keeps a sound asked for every
        // turn from filling the log.
        if (g_sound.reported.insert(name).second) notice("Sound not found: " + name);
        return nullptr;
    }
    Clip clip;
    // The rate and channel count keep Clip's defaults: the samples are taken as mono at
    // SYNTH_RATE.
    clip.samples = std::move(*made);
    auto ref = std::make_shared<const Clip>(std::move(clip));
    g_sound.clips[name] = ref;
    return ref;
}

// ---- Music ---------------------------------------------------------------------------------

std::string currentpack() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

// The track's file: the pack's own music first, then the game's.
ClipRef findtrack(const std::string& name) {
    // Null means silence here and is not logged, unlike a file that fails to load.
    if (name.empty() || name == "silent") return nullptr;
    if (auto it = g_sound.tracks.find(name); it != g_sound.tracks.end()) return it->second;
    std::vector<std::string> paths;
    if (is_safe_name(currentpack()))
        paths.push_back("Data/Worlds/" + currentpack() + "/Music/" + name + ".ogg");
    paths.push_back("Data/Music/" + name + ".ogg");
    ClipRef clip;
    std::string error = "no such file";
    for (const std::string& p : paths) {
        auto file = resolve_game_path(p, false);
        std::error_code ec;
        if (!file || !fs::is_regular_file(*file, ec)) continue;
        // A pack file that does not decode is not the end: the game's own file is tried next. If
        // that one is absent, the logged error is still the pack file's.
        clip = loadclip(*file, error);
        if (clip) break;
    }
    if (!clip) notice("Music not played: " + name + " (" + error + ")");
    // A failure is stored as well. sound_frame asks for the track every frame, and without the
    // null entry it would search the disk and log the line each time.
    g_sound.tracks[name] = clip;
    return clip;
}

// What should be heard now.
std::string wantedmusic() {
    // The order decides: a cutscene's music wins over everything, then the editor's choice unless
    // a level is being tested, then the menu's when no level is loaded, and last the level's own.
    if (!g_sound.cutscene.empty()) return g_sound.cutscene;
    if (g_editorhost.open && !g_editorhost.testing) {
        const bool on = g_load.generaldata5 && g_load.generaldata5->values[EDITOR_MUSICTYPE] != 0;
        const std::string chosen = g_load.editor2 ? g_load.editor2->strings[LEVELMUSIC] : "";
        return !on ? "" : chosen.empty() ? DEFAULT_MUSIC : chosen;
    }
    const LevelSource* level = engine_currentlevel();
    if (!level) return MENU_MUSIC;
    const std::string named = level->ld.get("general", "music");
    return named.empty() ? DEFAULT_MUSIC : named;
}

void switchmusic(const std::string& name, bool loop) {
    ClipRef clip = findtrack(name);
    std::lock_guard<std::mutex> hold(g_sound.lock);
    // The track being headed for is the queued one if there is one. Asking for it again changes
    // nothing, so this can be called every frame without restarting the music.
    const std::string& heading = g_sound.next ? g_sound.next->name : g_sound.current.name;
    if (heading == name) return;
    if (g_sound.current.name == name) {
        g_sound.next.reset(); // turned back before the fade was over
        return;
    }
    // Replaces a track still waiting its turn, which is then never heard. `current` goes on fading
    // out from where it is.
    g_sound.next = Track{name, clip, loop, 0};
}

double volumesetting(const char* key) {
    const std::string text = settings_get("settings", key);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // A missing setting or one that is no number means full volume, while "0" is a real value and
    // mutes.
    if (text.empty() || end == text.c_str()) return 1;
    const double f = std::clamp(v / 100.0, 0.0, 1.0);
    // A setting of 50 gives 0.5 and so a factor of 0.25.
    return f * f; // the ear hears loudness roughly so
}

// ---- Mixing --------------------------------------------------------------------------------

double sampleat(const Clip& c, double pos, int channel) {
    const size_t i = static_cast<size_t>(pos);
    const size_t n = c.frames();
    if (i >= n) return 0;
    const double t = pos - static_cast<double>(i);
    // A mono clip has only channel 0, so both sides get the same sample.
    const size_t ch = static_cast<size_t>(std::min(channel, c.channels - 1));
    const size_t stride = static_cast<size_t>(c.channels);
    const double a = c.samples[i * stride + ch];
    // Between two frames the value is a straight line: at 2.25 it is three quarters of frame 2 and
    // one quarter of frame 3. Past the last frame it runs towards zero.
    const double b = i + 1 < n ? c.samples[(i + 1) * stride + ch] : 0.0;
    return a + (b - a) * t;
}

// Loud sums are bent smoothly under 1 instead of cut.
float limit(double x) {
    const double knee = 0.8, a = std::abs(x);
    if (a <= knee) return static_cast<float>(x);
    // The curve leaves the knee with the same slope as the straight part, so there is no audible
    // corner. A sum of 1.2 gives 0.8 + 0.2 * tanh(2), about 0.993.
    const double bent = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
    return static_cast<float>(x < 0 ? -bent : bent);
}

void mixvoices(std::vector<double>& mix, int count) {
    SoundState& s = g_sound;
    for (Voice& v : s.voices) {
        // Sounds on MUSICSOUND_CHANNEL follow the player's music setting, but not the music's fade
        // or duck.
        const double volume = v.gain * s.channelvolume[static_cast<size_t>(v.channel)] *
                              (v.channel == MUSICSOUND_CHANNEL ? s.musicvolume : s.soundvolume);
        const Clip& c = *v.clip;
        for (int i = 0; i < count && v.pos < static_cast<double>(c.frames()); ++i) {
            mix[2 * i] += volume * sampleat(c, v.pos, 0);
            mix[2 * i + 1] += volume * sampleat(c, v.pos, 1);
            v.pos += v.step;
        }
    }
    // Finished voices go only after the loop, as erasing inside it would upset the iteration.
    std::erase_if(s.voices,
                  [](const Voice& v) { return v.pos >= static_cast<double>(v.clip->frames()); });
}

void mixmusic(std::vector<double>& mix, int count) {
    SoundState& s = g_sound;
    // Steps for one mixed frame: a full fade out takes 24000 frames and a full fade in 14400.
    const double out = 1.0 / (FADE_OUT * MIX_RATE), in = 1.0 / (FADE_IN * MIX_RATE);
    const double duckstep = 1.0 / (DUCK_TIME * MIX_RATE);
    for (int i = 0; i < count; ++i) {
        if (s.next) {
            // The old track has to reach zero before the new one takes its place, then the other
            // branch raises the new one. After a reset `fade` is already 0, so the first track
            // takes over at once.
            s.fade = std::max(0.0, s.fade - out);
            if (s.fade == 0) {
                s.current = std::move(*s.next);
                s.next.reset();
            }
        } else {
            s.fade = std::min(1.0, s.fade + in);
        }
        // Both steps stop at the target instead of passing it, so `duck` comes to rest there.
        // Going from 1 down to 0.35 takes about 0.39 seconds, as DUCK_TIME is for a full unit.
        if (s.duck < s.ducktarget) s.duck = std::min(s.ducktarget, s.duck + duckstep);
        if (s.duck > s.ducktarget) s.duck = std::max(s.ducktarget, s.duck - duckstep);
        Track& t = s.current;
        // Tested only after the fades have moved, so a change from silence to a track still
        // completes.
        if (!t.clip) continue;
        const double frames = static_cast<double>(t.clip->frames());
        if (t.pos >= frames) {
            if (!t.loop || frames == 0) {
                t.clip.reset(); // played once: it stops at its end
                continue;
            }
            // Subtracting instead of setting 0 keeps the fraction, so the loop does not drift:
            // 100.4 in a clip of 100 frames goes on at 0.4.
            t.pos -= frames;
        }
        const double volume =
            MUSIC_LEVEL * s.fade * s.duck * s.musicvolume * s.channelvolume[MUSIC_CHANNEL];
        mix[2 * i] += volume * sampleat(*t.clip, t.pos, 0);
        mix[2 * i + 1] += volume * sampleat(*t.clip, t.pos, 1);
        // A clip at 44100 moves on by 0.91875 of its frames for each mixed frame, which keeps its
        // pitch.
        t.pos += static_cast<double>(t.clip->rate) / MIX_RATE;
    }
}

} // namespace

bool sound_decode(const std::string& path, std::vector<float>& samples, int& channels, int& rate,
                  std::string& error) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    if (!in.read(head, 4)) {
        error = "an empty file";
        return false;
    }
    // The content decides and not the file's extension. The OGG decoder opens the path anew; the
    // WAV decoder gets the whole file, read again from its start.
    if (std::string(head, 4) == "OggS") return decodeogg(path, samples, channels, rate, error);
    in.seekg(0);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodewav(bytes, samples, channels, rate, error);
}

void sound_enable(bool on) {
    // sound_reset does not look at `enabled`, so the voices and tracks are gone before the calls
    // turn into no-ops.
    if (!on) sound_reset();
    g_sound.enabled = on;
}

// uncalled: the front ends know whether they opened a device; the tests ask the mixer.
bool sound_enabled() {
    return g_sound.enabled;
}

void sound_reset() {
    std::lock_guard<std::mutex> hold(g_sound.lock);
    SoundState& s = g_sound;
    s.loaded.clear();
    s.reported.clear();
    s.tracks.clear();
    s.cutscene.clear();
    s.voices.clear();
    s.current = Track{};
    s.next.reset();
    // Makes the next track start in the first mixed frame and fade in from silence.
    s.fade = 0;
    s.duck = s.ducktarget = 1;
    s.channelvolume = {1, 1, 1};
}

void sound_play(const std::string& name, int frequency, int channel, double gain) {
    if (!g_sound.enabled || name == "silent") return;
    ClipRef clip = findclip(name);
    if (!clip || clip->frames() == 0 || frequency <= 0) return;
    const double speed = static_cast<double>(frequency) / NORMAL_FREQUENCY;
    std::lock_guard<std::mutex> hold(g_sound.lock);
    auto& voices = g_sound.voices;
    // `pos` counts the clip's own frames, so the limit is scaled by its rate: 1323 frames at
    // 44100.
    for (const Voice& v : voices)
        if (v.name == name && v.pos < RETRIGGER * clip->rate) return;
    // The front voice is the one started longest ago; it is cut off to make room.
    if (voices.size() >= MAX_VOICES) voices.erase(voices.begin());
    const int ch = std::clamp(channel, 0, SOUND_CHANNELS - 1);
    // A clip at 24000 played at NORMAL_FREQUENCY steps 0.5 frames for each mixed frame, and 1 at
    // twice that frequency, an octave higher. `ch` is clamped above because it indexes
    // `channelvolume`.
    voices.push_back({clip, name, 0, speed * clip->rate / MIX_RATE, gain, ch});
}

void sound_stop(const std::string& name) {
    if (!g_sound.enabled) return;
    std::lock_guard<std::mutex> hold(g_sound.lock);
    std::erase_if(g_sound.voices, [&](const Voice& v) { return v.name == name; });
}

void sound_playmusic(const std::string& name, bool loop) {
    if (!g_sound.enabled) return;
    // An empty name is stored as "silent": an empty `cutscene` would mean that no cutscene music
    // is set, and the level's would come back.
    g_sound.cutscene = name.empty() ? "silent" : name;
    g_sound.cutsceneloop = loop;
    switchmusic(g_sound.cutscene, loop);
}

void sound_musicstate(int state) {
    if (!g_sound.enabled) return;
    // A map has cursors and no YOU: its music never steps back.
    const LevelSource* level = engine_currentlevel();
    const bool map = level && level->ld.get("general", "leveltype") == "1";
    std::lock_guard<std::mutex> hold(g_sound.lock);
    // Only the target is set; mixmusic moves the volume there gradually.
    g_sound.ducktarget = state == 1 && !map ? DUCKED : 1.0;
}

void sound_channelvolume(int channel, double volume) {
    if (!g_sound.enabled || channel < 0 || channel >= SOUND_CHANNELS) return;
    std::lock_guard<std::mutex> hold(g_sound.lock);
    g_sound.channelvolume[static_cast<size_t>(channel)] = std::clamp(volume, 0.0, 1.0);
}

bool sound_load(const std::string& name) {
    if (!g_sound.enabled) return false;
    const std::string pack = currentpack();
    const std::string folder = is_safe_name(pack) ? "Data/Worlds/" + pack + "/Lua/" : "Data/Lua/";
    auto refuse = [&](const std::string& why) {
        notice("Mod sound refused: " + name + " (" + why + ")");
        return false;
    };
    if (!is_safe_name(name)) return refuse("not a plain file name");
    // The first extension that exists settles it: when NAME.ogg is there but refused, NAME.wav is
    // not tried.
    for (const char* ext : {".ogg", ".wav"}) {
        auto file = resolve_game_path(folder + name + ext, false);
        std::error_code ec;
        if (!file) return refuse("outside the mod's folder");
        // symlink_status looks at the link itself; status would follow it and the test for a link
        // below could not succeed.
        const fs::file_status st = fs::symlink_status(*file, ec);
        if (ec || !fs::exists(st)) continue;
        if (fs::is_symlink(st)) return refuse("a link");
        if (!fs::is_regular_file(st)) return refuse("not a file");
        // Checked before loadclip, which reads the file and holds its samples in memory.
        const auto size = fs::file_size(*file, ec);
        if (ec || size > static_cast<uintmax_t>(MOD_SOUND_LIMIT)) return refuse("too large");
        std::string error;
        ClipRef clip = loadclip(*file, error);
        if (!clip) return refuse(error);
        // A voice already playing an older clip of this name keeps it; the next sound_play takes
        // the new one.
        g_sound.loaded[name] = clip;
        return true;
    }
    return refuse("no " + name + ".ogg or " + name + ".wav in " + folder);
}

void sound_frame() {
    if (!g_sound.enabled) return;
    SoundState& s = g_sound;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.musicvolume = volumesetting("music");
        s.soundvolume = volumesetting("sound");
    }
    // Only a cutscene's music can be played once; the level's, editor's and menu's loop.
    switchmusic(wantedmusic(), s.cutscene.empty() || s.cutsceneloop);
}

void sound_newlevel() {
    // With this empty, the next sound_frame turns back to the level's music. Sounds still playing
    // run to their end.
    g_sound.cutscene.clear();
    std::lock_guard<std::mutex> hold(g_sound.lock);
    g_sound.channelvolume = {1, 1, 1};
    g_sound.ducktarget = 1;
}

// uncalled: nothing in the game asks which track plays; the tests listen for it.
std::string sound_music() {
    std::lock_guard<std::mutex> hold(g_sound.lock);
    const Track& t = g_sound.next ? *g_sound.next : g_sound.current;
    return t.clip ? t.name : "";
}

void sound_render(float* out, int count) {
    if (count <= 0) return;
    // Sums are kept as doubles and bent by limit only at the end, since music and voices together
    // may pass 1 on the way. With nothing playing, the buffer comes out as zeros.
    std::vector<double> mix(static_cast<size_t>(count) * 2, 0.0);
    {
        std::lock_guard<std::mutex> hold(g_sound.lock);
        mixmusic(mix, count);
        mixvoices(mix, count);
    }
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = limit(mix[i]);
}

} // namespace rg
