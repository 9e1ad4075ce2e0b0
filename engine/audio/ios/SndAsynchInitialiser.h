#pragma once

namespace audio {

// Brings up the shared audio manager and the sound-file decoder on the thread that runs main.
class SndAsynchInitialiser {
public:
    void main();
};

} // namespace audio
