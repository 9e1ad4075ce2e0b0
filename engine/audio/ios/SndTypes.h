#pragma once

#include <cstdint>

namespace audio {

// Sound ids answered instead of a playing sound.
// Not played: the file cannot be loaded, or the engine is disabled or not functioning,
// the buffer is not loaded, or the source group is silenced.
constexpr uint32_t kSndSoundNotPlayed = 0xFEEDBAB;
// No source of the group was free, or starting the source failed.
constexpr uint32_t kSndNoSourceAvailable = 0xFEEDFAC;

// Notifications of the audio back end on the default notification centre.
constexpr const char* kSndN_AudioManagerInitialised = "kSndN_AudioManagerInitialised";
constexpr const char* kSndN_BadAlContext = "kSndN_BadAlContext";
constexpr const char* kSndN_AsynchLoadComplete = "kSndN_AsynchLoadComplete";

} // namespace audio
