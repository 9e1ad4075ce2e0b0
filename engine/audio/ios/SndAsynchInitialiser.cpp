#include "engine/audio/ios/SndAsynchInitialiser.h"

#include "engine/audio/ios/SndAudioManager.h"
#include "hostkit/SndfileLibrary.h"

namespace audio {

void SndAsynchInitialiser::main()
{
    SndAudioManager::sharedManager();
    // The sound-file decoder and its codec libraries load here too, beside the GL
    // driver's start, not on the main thread with the first music.
    hostkit::SndfileLibrary::get();
}

} // namespace audio
