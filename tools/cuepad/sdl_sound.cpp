/*
 * Plays WAV files through SDL's queued audio. The factory starts the audio subsystem and hands out
 * a device object that shuts it down again. Load decodes a file and opens a separate output for
 * it, and the resulting sound owns both that output and the samples.
 */
#include "tools/cuepad/sdl_sound.h"

#ifdef CUEPAD_HAVE_SDL_AUDIO

#include <SDL.h>

#include "platform/env.h"

namespace {

class SdlSound : public platform::Sound {
 public:
  SdlSound(SDL_AudioDeviceID device, Uint8* samples, Uint32 length)
      : device_(device), samples_(samples), length_(length) {}
  ~SdlSound() override {
    SDL_CloseAudioDevice(device_);
    SDL_FreeWAV(samples_);
  }
  bool Play() override {
    // Dropping what is still queued makes a second Play start from the beginning instead of adding
    // a repeat.
    SDL_ClearQueuedAudio(device_);
    if (SDL_QueueAudio(device_, samples_, length_) != 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  // Counts only bytes still queued, so it can turn false just before the last samples are heard.
  bool IsPlaying() override { return SDL_GetQueuedAudioSize(device_) > 0; }

 private:
  SDL_AudioDeviceID device_;
  Uint8* samples_;
  Uint32 length_;
};

class SdlSoundDevice : public platform::SoundDevice {
 public:
  ~SdlSoundDevice() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  std::unique_ptr<platform::Sound> Load(const std::string& path) override {
    std::string bytes;
    if (!platform::CurrentEnv()->ReadFile(path, &bytes) || bytes.empty()) return nullptr;
    // The RWops reads bytes in place; the load below closes it, on failure too, and decodes into a
    // separate buffer.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return nullptr;
    SDL_AudioSpec wav_format{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &wav_format, &samples, &length) == nullptr) return nullptr;
    wav_format.callback = nullptr;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wav_format, nullptr, 0);
    if (device == 0) {
      SDL_FreeWAV(samples);
      return nullptr;
    }
    return std::make_unique<SdlSound>(device, samples, length);
  }
};

}  // namespace

platform::SoundDeviceFactory SdlSoundDeviceFactory() {
  return []() -> std::unique_ptr<platform::SoundDevice> {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    if (SDL_GetNumAudioDevices(0) == 0) {  // -1: unknown, the default may still work
      // No SdlSoundDevice will exist to undo the init above.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    return std::make_unique<SdlSoundDevice>();
  };
}

#else

platform::SoundDeviceFactory SdlSoundDeviceFactory() { return {}; }

#endif
