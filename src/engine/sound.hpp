// The host's sound: the sounds the game plays, the music loop of the level or map, and the
// mixer that renders both into a stereo buffer. The window's audio device pulls from
// sound_render on its own thread; tests call it directly. Until a front end switches the
// mixer on (sound_enable), every call here is a no-op, so `run`, `serve` and screenshots
// make no sound and pay nothing for it.
#pragma once

#include <string>
#include <vector>

namespace rg {

inline constexpr int MIX_RATE = 48000; // frames a second, two channels

// Channels the ending addresses by number (host_channelvolume): the music, the sounds,
// and the sounds played at music volume.
enum SoundChannel { MUSIC_CHANNEL = 0, EFFECT_CHANNEL = 1, MUSICSOUND_CHANNEL = 2 };
inline constexpr int SOUND_CHANNELS = 3;

// The shipped music a level without a music of its own plays, and the menus' music.
inline constexpr const char* DEFAULT_MUSIC = "meadow";
inline constexpr const char* MENU_MUSIC = "menu";
// The largest sound file a mod may load.
inline constexpr long MOD_SOUND_LIMIT = 4L << 20;

// Switches the mixer on or off; off empties it. Starting the game (engine_reset) leaves it
// as it was, with nothing playing.
void sound_enable(bool on);
bool sound_enabled();
// Empties the voices, the music and the mod sounds (a new engine).
void sound_reset();

// Plays a sound once on a channel at a playback frequency (NORMAL_FREQUENCY plays it as
// made). An unknown name is logged once and plays nothing.
void sound_play(const std::string& name, int frequency, int channel = EFFECT_CHANNEL,
                double gain = 1.0);
void sound_stop(const std::string& name);
// Music the cutscenes start themselves: it stands over the level's until another level
// is played. `loop` false plays it once and ends in silence.
void sound_playmusic(const std::string& name, bool loop);
// 1: no player is left, and the music steps back (not on a map, which has none); 0: it
// comes back.
void sound_musicstate(int state);
void sound_channelvolume(int channel, double volume);
// Loads a mod's sound from the current pack's mod folder ("Data/Worlds/PACK/Lua/", or
// "Data/Lua/" outside a pack): NAME.ogg or NAME.wav, a plain file there, no link, at most
// MOD_SOUND_LIMIT bytes. A refusal is one log line. The name then plays that file.
bool sound_load(const std::string& name);

// Once a frame: the volume settings, and the music that should play now (the level's or
// map's "music", the editor's choice, the menus' or the cutscene's), faded over.
void sound_frame();
// Another level is played (not a restart): what a cutscene started ends, the channels and
// the music are at their full volume again.
void sound_newlevel();
// The name of the music playing or fading in now, "" for none.
std::string sound_music();

// Mixes `count` frames into `out` (interleaved left, right; out holds 2 * count floats),
// always within -1..1.
void sound_render(float* out, int count);

// Decodes an OGG Vorbis or WAV file into interleaved floats; false (with `error`) when
// the file is neither or is broken.
bool sound_decode(const std::string& path, std::vector<float>& samples, int& channels, int& rate,
                  std::string& error);

} // namespace rg
