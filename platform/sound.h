// The sound seam: a device that plays short sound files (the doorbell of a
// staff call). The system's own code sees only these interfaces; the program
// supplies a device over the audio library it links (the SDL one lives with
// the cuepad program), and without one, or without an audio device on the
// machine, sounds are silent.
//
// Window thread only; nothing throws.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// One loaded sound.
class Sound {
 public:
  Sound() = default;
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
  virtual ~Sound() = default;  // stops it

  // Starts playing from the beginning. False when it cannot be played.
  virtual bool Play() = 0;
  virtual bool IsPlaying() = 0;
};

class SoundDevice {
 public:
  SoundDevice() = default;
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;
  virtual ~SoundDevice() = default;  // releases the device; its sounds must be gone

  // Loads a WAV file read through platform::CurrentEnv(). Null when it cannot
  // be read or decoded.
  virtual std::unique_ptr<Sound> Load(const std::string& path) = 0;
};

// Opens the machine's audio output. Null when there is none.
using SoundDeviceFactory = std::function<std::unique_ptr<SoundDevice>()>;

}  // namespace platform
