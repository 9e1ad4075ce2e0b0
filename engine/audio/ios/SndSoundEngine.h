#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/audio/ios/SndAudioInterruptProtocol.h"
#include "engine/audio/ios/SndBufferLoadRequest.h"
#include "engine/core/Variant.h"

namespace audio {

class SndSoundSource;

// Plays short sounds through OpenAL: one context on the shared output device, up to 32
// sources made once at start and divided into source groups, and a table of buffers
// addressed by id (64 at first, grown in steps of 16).
//
// A started sound is answered with a sound id: the source's index in the low five bits
// and, above them, a count of the starts on that source. Stopping, pausing or resuming
// an id acts only while its source still plays that start, so a stale id never touches
// a newer sound that took the source over.
//
// Main thread, except buffer loading, which may also run on a loader thread: the buffer
// table and the sources' attached buffers are only touched under the buffer-load lock.
class SndSoundEngine : public SndAudioInterruptProtocol {
public:
    static constexpr int kMaxSources = 32;
    static constexpr int kInitialBufferTotal = 64;
    static constexpr int kBufferTotalIncrement = 16;
    // Buffer ids from here on are refused instead of growing the table.
    static constexpr int kMaxBufferTotal = 4096;

    enum BufferState { BUFFER_EMPTY = 0, BUFFER_LOADED = 1, BUFFER_FAILED = 2 };

    // Autoreleased. When no device or context can be had the engine exists but is not
    // functioning: every sound is refused.
    static SndSoundEngine* create();
    // The output rate asked of the device by engines created afterwards (44100 unless
    // set).
    static void setMixerSampleRate(float rate);

    // Owned by the caller (one reference), not autoreleased: the audio manager may
    // build it off the main thread. Check functioning afterwards.
    SndSoundEngine();
    bool init();
    ~SndSoundEngine() override;

    // Groups of consecutive sources, sized in order. Refused (false, logged, the groups
    // unchanged) unless every size is at least 1 and they name no more sources than
    // exist. Redefining stops every sound.
    bool defineSourceGroups(const int* sizes, int total);
    // The same from a list of numbers; an entry that is not a number counts 0.
    bool defineSourceGroups(const engine::VariantVector& sizes);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // True silences the group (and stops its sources); false lets it play again.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // Whether the group is silenced.
    bool sourceGroupEnabled(int sourceGroupId) const;
    int sourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }
    int sourceTotal() const { return _sourceTotal; }
    // Records in the buffer table.
    int bufferTotal() const;

    // Decodes the file (a relative path is looked up in the bundle) into the buffer.
    bool loadBuffer(int bufferId, const std::string& filePath);
    // OpenAL copies the data; the caller keeps it.
    bool loadBufferFromData(int bufferId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    // Loads the files on a thread of their own, moving asynchLoadProgress from 0 to 1,
    // then posts kSndN_AsynchLoadComplete from that thread.
    void loadBuffersAsynchronously(const std::vector<SndBufferLoadRequest>& loadRequests);
    bool unloadBuffer(int bufferId);
    bool validateBufferId(int bufferId);
    // -1 for an id that is not loaded.
    float bufferDurationInSeconds(int bufferId);
    ALsizei bufferSizeInBytes(int bufferId);
    ALsizei bufferFrequencyInHertz(int bufferId);

    // Starts the buffer on a source of the group: the sound id, kSndSoundNotPlayed or
    // kSndNoSourceAvailable.
    uint32_t playSound(int bufferId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source of the group, locked against the engine's own choice until the object
    // goes, attached to the buffer; null when none is free or the buffer cannot be
    // attached. Autoreleased.
    SndSoundSource* soundSourceForSound(int bufferId, int sourceGroupId);
    void stopSound(uint32_t soundId);
    void pauseSound(uint32_t soundId);
    // Only a paused sound starts again.
    void resumeSound(uint32_t soundId);
    void stopSourceGroup(int sourceGroupId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    // The OpenAL source a sound id still plays on, 0 when the id is stale or reserved.
    ALuint sourceForSound(uint32_t soundId) const;

    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops every sound; a disabled engine refuses to play.
    void setEnabled(bool enabled) override;

    ALCcontext* openALContext() const { return _context; }
    ALenum lastErrorCode() const { return _lastErrorCode; }
    bool functioning() const { return _functioning; }
    float asynchLoadProgress() const { return _asynchLoadProgress; }
    void setAsynchLoadProgress(float progress) { _asynchLoadProgress = progress; }
    bool getGainWorks() const { return _getGainWorks; }

    // For SndSoundSource.
    bool _soundSourceAttachToBuffer(SndSoundSource* soundSource, int bufferId);
    void _soundSourcePreRelease(SndSoundSource* soundSource);
    void _lockSource(int sourceIndex, bool lock);

private:
    struct SourceRecord {
        bool usable = false;
        bool locked = false;
        ALuint name = 0;
        ALuint attachedBuffer = 0;
        // Starts on this source; part of the sound ids it answers.
        uint32_t starts = 0;
    };

    struct BufferRecord {
        ALuint name = 0;
        int state = BUFFER_EMPTY;
        ALenum format = 0;
        ALsizei size = 0;
        ALsizei frequency = 0;
    };

    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        bool silenced = false;
        bool nonInterruptible = false;
        // Source indices of the members.
        std::vector<int> sources;
    };

    bool _initOpenAL();
    void _generateBuffers(int first, int last);
    void _generateSources();
    void _testGetGain();
    void _setUpSourceGroups(const std::vector<int>& sizes);
    bool _redefineSourceGroups(const std::vector<int>& sizes);
    uint32_t _getSourceIndexForSourceGroup(int sourceGroupId);
    bool _resizeBuffers(int increment);
    bool loadBufferLocked(int bufferId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    bool unloadBufferLocked(int bufferId);
    bool isLoadedLocked(int bufferId) const;
    // The index of the source the id still plays on, or -1.
    int sourceIndexForSound(uint32_t soundId) const;
    uint32_t nextSoundId(int sourceIndex);
    // The OpenAL source the id still plays on; 0 when not functioning or stale (logged
    // with what was refused).
    ALuint liveSource(uint32_t soundId, const char* refused) const;
    static void resumeIfPaused(ALuint source);
    bool isSourcePlaying(const SourceRecord& source) const;
    void recordError();
    void reportBadContextIfLost();

    ALCcontext* _context = nullptr;
    std::shared_ptr<ALCdevice> _device;
    SourceRecord _sources[kMaxSources];
    int _sourceTotal = 0;
    std::vector<BufferRecord> _buffers; // under _mutexBufferLoad
    std::vector<SourceGroup> _sourceGroups;
    float _preMuteGain = 1.0f;
    bool _mute = false;
    bool _enabled = true;
    bool _functioning = false;
    bool _getGainWorks = false;
    std::atomic<ALenum> _lastErrorCode{AL_NO_ERROR};
    std::atomic<float> _asynchLoadProgress{0.0f};
    // Held while a buffer loads, the table grows or attachments change.
    mutable std::mutex _mutexBufferLoad;
    // Held while an asynchronous load starts; guards _loaders.
    std::mutex _engineLock;
    std::vector<std::thread> _loaders;
};

} // namespace audio
