#include "app/audio.hpp"

#include "engine/sound.hpp"
#include "host/host.hpp"

#include <dlfcn.h>

#include <string>

namespace rg {

namespace {

void pull(void*, Uint8* stream, int bytes) {
    sound_render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void silent(const std::string& why) {
    host_print("No sound: " + why);
}

// ALSA writes its complaints about a machine without a sound card straight to standard
// error; SDL opens it through the same library, so its error handler is set quiet first.
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void quietalsa(const char*, int, const char*, int, const char*, ...) {}

void hushalsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(quietalsa);
    // The library stays loaded: SDL uses it from here on.
}

} // namespace

AudioDevice::AudioDevice() {
    hushalsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silent(SDL_GetError());
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = MIX_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // about 21 ms: a key's sound follows the key at once
    want.callback = pull;
    SDL_AudioSpec have{};
    // SDL converts to what the device takes, so the mixer always renders its own format.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id_ == 0) {
        silent(SDL_GetError());
        return;
    }
    sound_enable(true);
    SDL_PauseAudioDevice(id_, 0);
}

AudioDevice::~AudioDevice() {
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    if (id_ != 0) sound_enable(false);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace rg
