#include "engine/audio/ios/SndAsynchInitialiser.h"

#include "engine/audio/ios/SndAudioManager.h"

namespace audio {

void SndAsynchInitialiser::main()
{
    SndAudioManager::sharedManager();
}

} // namespace audio
