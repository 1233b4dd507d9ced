// The window's audio device: opened with the window (never for `run`, `serve` or a
// screenshot), it pulls the host's mixer on SDL's audio thread. Without a device the game
// plays on silently, with one line in the log.
#pragma once

#include <SDL.h>

namespace rg {

class AudioDevice {
  public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    bool open() const { return id_ != 0; }

  private:
    SDL_AudioDeviceID id_ = 0;
    bool subsystem_ = false;
};

} // namespace rg
