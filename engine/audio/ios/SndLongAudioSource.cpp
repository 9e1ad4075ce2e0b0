/*
 * Plays one long file through a host player and keeps the wanted volume, loop count and switches
 * itself, so they outlast the player and reach the next file. Commands change the bookkeeping
 * flags first or last as needed and meet in startPlayer, which starts the sound. The end of a file
 * travels from the player's finish handler through the shared FinishRelay to the Director's
 * Scheduler, then to the delegate on the main thread.
 */
#include "engine/audio/ios/SndLongAudioSource.h"

#include <mutex>

#include "engine/audio/ios/SndAudioManager.h"
#include "engine/audio/ios/SndLongAudioSourceDelegate.h"
#include "engine/audio/ios/SndUtilities.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "hostkit/AudioPlayer.h"

namespace audio {

// What the player's thread and the main thread share to report the end of a file.
struct SndLongAudioSource::FinishRelay {
    std::mutex mutex;
    // Retained; changed and released on the main thread, used under the mutex.
    engine::Scheduler* scheduler = nullptr;
    // Main thread only: null once the source is gone.
    SndLongAudioSource* source = nullptr;

    // Main thread: reports go to this Scheduler from now on.
    void useScheduler(engine::Scheduler* next)
    {
        // The old Scheduler is released after the mutex is given up, since that release may
        // destroy it and run more code.
        engine::Scheduler* previous = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (next == scheduler) {
                return;
            }
            previous = scheduler;
            scheduler = next;
            if (next != nullptr) {
                // Retained while the mutex is still held, so post cannot meet a Scheduler that the
                // relay does not own.
                next->retain();
            }
        }
        if (previous != nullptr) {
            previous->release();
        }
    }

    // Any thread.
    static void post(const std::shared_ptr<FinishRelay>& relay)
    {
        const std::lock_guard<std::mutex> lock(relay->mutex);
        if (relay->scheduler == nullptr) {
            return;
        }
        // The queued function holds the relay itself, not the source. If the source dies before
        // the function runs, it finds a null source and does nothing.
        relay->scheduler->performFunctionInMainThread([relay] {
            if (relay->source != nullptr) {
                relay->source->audioPlayerDidFinishPlaying(true);
            }
        });
    }
};

SndLongAudioSource* SndLongAudioSource::create()
{
    return new SndLongAudioSource();
}

SndLongAudioSource::SndLongAudioSource()
    : _relay(std::make_shared<FinishRelay>())
{
    _relay->source = this;
}

SndLongAudioSource::~SndLongAudioSource()
{
    // The player's thread ends with the player, so nothing is posted after this.
    _audioSourcePlayer.reset();
    // Functions already queued on the Scheduler may still run after this destructor; the null
    // tells them to stop.
    _relay->source = nullptr;
    _relay->useScheduler(nullptr);
}

void SndLongAudioSource::relayFinishOf(hostkit::AudioPlayer& player)
{
    // The handler keeps no relay alive: once the source and the queued functions have let go of
    // it, a report is dropped.
    std::weak_ptr<FinishRelay> relay = _relay;
    player.setFinishHandler([relay] {
        if (const std::shared_ptr<FinishRelay> alive = relay.lock()) {
            FinishRelay::post(alive);
        }
    });
}

void SndLongAudioSource::load(const std::string& filePath)
{
    if (_state == STATE_LOADED && filePath == _audioSourceFilePath) {
        // Back to the start; a file that was not playing is not started here.
        if (isPlaying()) {
            // rewind starts the player again and clears the paused flag that pause has set.
            pause();
            rewind();
        } else if (_audioSourcePlayer) {
            _audioSourcePlayer->setCurrentTime(0.0);
        }
    } else {
        _audioSourcePlayer.reset();
        _audioSourceFilePath = filePath;
        _audioSourcePlayer = hostkit::AudioPlayer::open(SndUtilities::fullPathFromRelativePath(filePath));
        if (_audioSourcePlayer) {
            _audioSourcePlayer->prepareToPlay();
            relayFinishOf(*_audioSourcePlayer);
            // Told before the volume and loop count are applied below, so changes the delegate
            // makes to them here still reach the new player.
            if (_delegate != nullptr) {
                _delegate->sndAudioSourceFileDidChange(this);
            }
        }
    }
    if (_audioSourcePlayer) {
        // A muted source stays silent with its new file.
        _audioSourcePlayer->setVolume(_mute ? 0.0f : _volume);
        _audioSourcePlayer->setNumberOfLoops(_numberOfLoops);
    }
    // Set even when the file did not open, which is why isPlaying tests the player as well as the
    // state.
    _state = STATE_LOADED;
}

void SndLongAudioSource::startPlayer()
{
    if (!_audioSourcePlayer || !_enabled) {
        return;
    }
    // Renewed at each start, so reports go to the Scheduler the Director has now. Until the first
    // start there is none, and post drops the report.
    _relay->useScheduler(engine::Director::getInstance()->getScheduler());
    _audioSourcePlayer->play();
}

void SndLongAudioSource::play()
{
    // Refused before the flags change, so a disabled source keeps its paused and stopped state.
    if (!_enabled) {
        return;
    }
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    startPlayer();
}

void SndLongAudioSource::stop()
{
    _paused = false;
    _stopped = true;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->stop();
    }
}

void SndLongAudioSource::pause()
{
    _paused = true;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->pause();
    }
}

void SndLongAudioSource::rewind()
{
    _paused = false;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setCurrentTime(0.0);
    }
    startPlayer();
    _stopped = false;
}

void SndLongAudioSource::resume()
{
    // A stopped source needs play or rewind, which clear the flag.
    if (_stopped) {
        return;
    }
    _paused = false;
    startPlayer();
}

bool SndLongAudioSource::isPlaying() const
{
    return _state == STATE_LOADED && _audioSourcePlayer && _audioSourcePlayer->isPlaying();
}

void SndLongAudioSource::setVolume(float volume)
{
    _volume = volume;
    // While muted the value is just stored: volume 0.5, mute, setVolume(0.8), unmute gives the
    // player 0.8.
    if (_state == STATE_LOADED && !_mute && _audioSourcePlayer) {
        _audioSourcePlayer->setVolume(volume);
    }
}

void SndLongAudioSource::setNumberOfLoops(int numberOfLoops)
{
    _numberOfLoops = numberOfLoops;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setNumberOfLoops(numberOfLoops);
    }
}

void SndLongAudioSource::setMute(bool mute)
{
    if (mute == _mute) {
        return;
    }
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setVolume(mute ? 0.0f : _volume);
    }
    _mute = mute;
}

void SndLongAudioSource::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    if (!enabled) {
        // Enabling again starts nothing. pause leaves _stopped as it was, so a source that was not
        // stopped can then be resumed from its start.
        pause();
        if (_audioSourcePlayer) {
            _audioSourcePlayer->setCurrentTime(0.0);
        }
    }
}

void SndLongAudioSource::audioPlayerDidFinishPlaying(bool successfully)
{
    (void)successfully;
    if (_delegate != nullptr) {
        _delegate->sndAudioSourceDidFinishPlaying(this);
    }
}

void SndLongAudioSource::audioPlayerBeginInterruption() {}

void SndLongAudioSource::audioPlayerEndInterruption()
{
    // The state is tested first because sharedManager would create a manager if there were none.
    if (_backgroundMusic && SndAudioManager::sharedManagerState() == SndAudioManager::kStateInitialised
        && !SndAudioManager::sharedManager()->willPlayBackgroundMusic()) {
        return;
    }
    startPlayer();
}

} // namespace audio
