#pragma once

#include <memory>
#include <string>

#include "engine/audio/ios/SndAudioInterruptProtocol.h"

namespace hostkit {
class AudioPlayer;
}

namespace audio {

class SndLongAudioSourceDelegate;

// One long sound (music) played by a streaming file player, with a volume that is kept
// while muted, enable and mute switches, pause and stop bookkeeping, a loop count and a
// delegate. A file that cannot be opened leaves no player: the commands then do
// nothing and isPlaying answers false. Main thread; the end of a file is reported on
// the main thread through the Director's Scheduler.
class SndLongAudioSource : public SndAudioInterruptProtocol {
public:
    enum State { STATE_EMPTY = 0, STATE_LOADED = 1 };

    // Not autoreleased: owned by its creator (the audio manager).
    static SndLongAudioSource* create();
    ~SndLongAudioSource() override;

    // Opens the file (a relative path is looked up in the bundle) without starting it.
    // The file already loaded goes back to its start instead, and plays on from there
    // only if it was playing.
    void load(const std::string& filePath);
    // Only when enabled.
    void play();
    void stop();
    void pause();
    // Back to the start, playing.
    void rewind();
    // Only when not stopped.
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    int numberOfLoops() const { return _numberOfLoops; }
    // -1 loops without end, 0 plays once.
    void setNumberOfLoops(int numberOfLoops);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling pauses the source at its start; play refuses a disabled source.
    void setEnabled(bool enabled) override;

    int state() const { return _state; }
    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    SndLongAudioSourceDelegate* delegate() const { return _delegate; }
    // Not owned.
    void setDelegate(SndLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    hostkit::AudioPlayer* audioSourcePlayer() const { return _audioSourcePlayer.get(); }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }

    // The player's reports, on the main thread.
    void audioPlayerDidFinishPlaying(bool successfully);
    void audioPlayerBeginInterruption();
    void audioPlayerEndInterruption();

private:
    struct FinishRelay;

    SndLongAudioSource();
    // Sends the player's end of file to the main thread.
    void relayFinishOf(hostkit::AudioPlayer& player);
    void startPlayer();

    int _state = STATE_EMPTY;
    std::unique_ptr<hostkit::AudioPlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    float _volume = 1.0f;
    int _numberOfLoops = 0;
    bool _mute = false;
    bool _enabled = true;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    bool _backgroundMusic = false;
    SndLongAudioSourceDelegate* _delegate = nullptr;
    std::shared_ptr<FinishRelay> _relay;
};

} // namespace audio
