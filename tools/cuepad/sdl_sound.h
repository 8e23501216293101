// The sound device over SDL audio (platform/sound.h): WAV files decoded by
// SDL, each sound on an output of its own opened in the file's format and fed
// from SDL's queue. Without SDL audio, or without an output device, there is
// no device and sounds are silent.
#pragma once

#include "platform/sound.h"

// Null when the program is built without SDL audio.
platform::SoundDeviceFactory SdlSoundDeviceFactory();
