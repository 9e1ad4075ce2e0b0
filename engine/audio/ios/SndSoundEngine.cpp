/*
 * Plays short sounds from preloaded OpenAL buffers on a fixed pool of sources. init opens the
 * device and context, creates the buffers and finds out how many sources exist; if that fails the
 * engine stays usable but silent, with _functioning false. Sounds are loaded into numbered
 * buffers, and playSound then picks a source from a source group and returns a sound id with which
 * that one start can be stopped, paused or resumed. _mutexBufferLoad guards the buffer records, so
 * loading on one thread and playing on another do not clash.
 */
#include "engine/audio/ios/SndSoundEngine.h"

#include <algorithm>
#include <numeric>

#include "engine/audio/ios/SndAsynchBufferLoader.h"
#include "engine/audio/ios/SndAudioFileReaders.h"
#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndTypes.h"
#include "engine/audio/ios/SndUtilities.h"
#include "engine/core/Log.h"
#include "hostkit/AudioDevice.h"
#include "hostkit/NotificationCenter.h"

namespace audio {

namespace {

constexpr float kDefaultMixerRate = 44100.0f;
// A sound id carries the source index in its low 5 bits and that source's start count in the other
// 27. The index can thus be 0 to 31, and kMaxSources must not exceed 32.
constexpr int kSourceIndexBits = 5;
constexpr uint32_t kSourceIndexMask = (1u << kSourceIndexBits) - 1;
constexpr uint32_t kStartsMask = 0xFFFFFFFFu >> kSourceIndexBits;

// Shared by all engines. Without set, the context is created with no attributes and the device
// chooses its rate.
struct MixerRate {
    bool set = false;
    float rate = kDefaultMixerRate;
};

MixerRate& mixerRate()
{
    static MixerRate rate;
    return rate;
}

// These two values are playSound's failure answers, so no real sound may have them as its id.
bool isReserved(uint32_t soundId)
{
    return soundId == kSndSoundNotPlayed || soundId == kSndNoSourceAvailable;
}

// The inverse of the bytes in one sample frame: stereo with 16 bits takes 4 bytes, hence 0.25. An
// unknown format yields 0, and so a duration of 0.
float durationFactor(ALenum format)
{
    switch (format) {
    case AL_FORMAT_MONO8:
        return 1.0f;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        return 0.5f;
    case AL_FORMAT_STEREO16:
        return 0.25f;
    default:
        return 0.0f;
    }
}

} // namespace

// An engine whose init failed is returned all the same; its calls then do nothing or answer with a
// failure.
SndSoundEngine* SndSoundEngine::create()
{
    SndSoundEngine* engine = new SndSoundEngine();
    engine->init();
    engine->autorelease();
    return engine;
}

// Read when a context is created, so it has no effect on an engine that already exists.
void SndSoundEngine::setMixerSampleRate(float rate)
{
    mixerRate().set = true;
    mixerRate().rate = rate;
}

SndSoundEngine::SndSoundEngine() = default;

bool SndSoundEngine::init()
{
    // The records must exist before _initOpenAL, which writes the buffer names into them.
    _buffers.resize(kInitialBufferTotal);
    if (!_initOpenAL()) {
        _functioning = false;
        return false;
    }
    // Starts with a single group, id 0, that holds every source.
    _setUpSourceGroups({_sourceTotal});
    // Must come before masterGain, which asks OpenAL for the gain only on a functioning engine.
    _functioning = true;
    _preMuteGain = masterGain();
    _mute = false;
    _enabled = true;
    _testGetGain();
    return true;
}

bool SndSoundEngine::_initOpenAL()
{
    if (!mixerRate().set) {
        mixerRate().rate = kDefaultMixerRate;
    }
    _device = hostkit::AudioDevice::acquire();
    if (!_device) {
        return false;
    }
    // Without Apple's mixer-rate extension the rate is asked of the context.
    const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(mixerRate().rate), 0};
    _context = alcCreateContext(_device.get(), mixerRate().set ? attributes : nullptr);
    if (_context == nullptr) {
        engine::log("audio: no OpenAL context on the audio device (error 0x%x); sound is off",
            alcGetError(_device.get()));
        // With no context the destructor returns early, so the device is given back here.
        _device.reset();
        return false;
    }
    // OpenAL calls act on the current context, so this precedes the creation of buffers and
    // sources.
    alcMakeContextCurrent(_context);
    _generateBuffers(0, kInitialBufferTotal - 1);
    _generateSources();
    // Clears an error left by the probing, so that it is not blamed on a later call.
    alGetError();
    // The context stays in place here, unused; the destructor destroys it.
    if (_sourceTotal == 0) {
        engine::log("audio: the audio device gives no sources; sound is off");
        return false;
    }
    return true;
}

void SndSoundEngine::_generateBuffers(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        BufferRecord& record = _buffers[static_cast<size_t>(i)];
        record = BufferRecord();
        alGenBuffers(1, &record.name);
        // One failure does not end the loop. A later load into a failed record first gets it a new
        // name through unloadBufferLocked.
        record.state = alGetError() != AL_NO_ERROR ? BUFFER_FAILED : BUFFER_EMPTY;
    }
}

void SndSoundEngine::_generateSources()
{
    _sourceTotal = 0;
    alGetError();
    // The number of sources is not known beforehand: they are created one by one until OpenAL
    // refuses or kMaxSources is reached.
    while (_sourceTotal < kMaxSources) {
        SourceRecord& record = _sources[_sourceTotal];
        alGenSources(1, &record.name);
        if (alGetError() != AL_NO_ERROR) {
            record.usable = false;
            break;
        }
        // Tests the new source by giving it the empty buffer. A source that refuses is deleted and
        // ends the search.
        alSourcei(record.name, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &record.name);
            break;
        }
        record.usable = true;
        ++_sourceTotal;
    }
    // Records past the last good source go back to their defaults, including the one that failed.
    for (int i = _sourceTotal; i < kMaxSources; ++i) {
        _sources[i] = SourceRecord();
    }
}

void SndSoundEngine::_testGetGain()
{
    const ALuint source = _sources[0].name;
    // Writing 0 first makes sure that the 0.7 read back comes from the second write. Source 0
    // keeps this gain until playSound or soundSourceForSound sets its own.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    _getGainWorks = gain == 0.7f;
}

SndSoundEngine::~SndSoundEngine()
{
    // Loader threads hold a pointer to this engine, so they must end before anything is taken
    // down.
    for (std::thread& loader : _loaders) {
        loader.join();
    }
    if (_context == nullptr) {
        return;
    }
    // The engine's own context has to be current for the calls below; another one that was current
    // is put back at the end.
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(_context);
    stopAllSounds();
    _sourceGroups.clear();
    for (int i = 0; i < _sourceTotal; ++i) {
        // OpenAL refuses to delete a buffer that is still attached to a source, so the sources let
        // go of theirs before the buffers are deleted.
        alSourcei(_sources[i].name, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[i].name);
        recordError();
    }
    for (BufferRecord& record : _buffers) {
        alDeleteBuffers(1, &record.name);
    }
    // A context must not be current when it is destroyed, so ours is replaced by none.
    alcMakeContextCurrent(previous == _context ? nullptr : previous);
    alcDestroyContext(_context);
    _context = nullptr;
}

// ---- Source groups ------------------------------------------------------------------

void SndSoundEngine::_setUpSourceGroups(const std::vector<int>& sizes)
{
    // Flags and search positions of the former groups are not carried over.
    _sourceGroups.clear();
    int first = 0;
    for (const int size : sizes) {
        SourceGroup group;
        group.sources.resize(static_cast<size_t>(size));
        // Groups take consecutive sources: sizes 8 and 24 give indices 0 to 7 and 8 to 31.
        std::iota(group.sources.begin(), group.sources.end(), first);
        first += size;
        _sourceGroups.push_back(std::move(group));
    }
}

bool SndSoundEngine::defineSourceGroups(const int* sizes, int total)
{
    if (sizes == nullptr || total <= 0) {
        // An empty list is refused there, so the present groups stay.
        return _redefineSourceGroups({});
    }
    return _redefineSourceGroups(std::vector<int>(sizes, sizes + total));
}

bool SndSoundEngine::_redefineSourceGroups(const std::vector<int>& sizes)
{
    const bool allFilled = std::all_of(sizes.begin(), sizes.end(), [](int size) { return size >= 1; });
    const long total = std::accumulate(sizes.begin(), sizes.end(), 0L);
    // Checked before anything is stopped, so a refused layout leaves sounds and groups as they
    // were. A smaller total is accepted: with 32 sources, sizes 8 and 16 leave sources 24 to 31
    // outside all groups, where playSound does not reach them.
    if (sizes.empty() || !allFilled || total > _sourceTotal) {
        engine::log("audio: refused %zu source groups of %ld sources: each needs one source and only %d exist",
            sizes.size(), total, _sourceTotal);
        return false;
    }
    stopAllSounds();
    _setUpSourceGroups(sizes);
    return true;
}

bool SndSoundEngine::defineSourceGroups(const engine::VariantVector& sizes)
{
    std::vector<int> counts;
    counts.reserve(sizes.size());
    for (const engine::Variant& size : sizes) {
        const engine::Variant::Type type = size.getType();
        const bool number = type == engine::Variant::Type::BYTE || type == engine::Variant::Type::INTEGER
            || type == engine::Variant::Type::FLOAT || type == engine::Variant::Type::DOUBLE;
        // A value that is not a number counts as 0, which makes the whole layout refused.
        counts.push_back(number ? size.asInt() : 0);
    }
    return _redefineSourceGroups(counts);
}

// In a non-interruptible group a new sound does not cut off a playing one; when all sources are
// busy it gets none. An unknown group is ignored.
void SndSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    if (sourceGroupId >= 0 && sourceGroupId < sourceGroupTotal()) {
        _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
    }
}

void SndSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    _sourceGroups[static_cast<size_t>(sourceGroupId)].silenced = enabled;
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

bool SndSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return false;
    }
    return _sourceGroups[static_cast<size_t>(sourceGroupId)].silenced;
}

bool SndSoundEngine::isSourcePlaying(const SourceRecord& source) const
{
    // Preset so that a failed query answers false.
    ALint state = AL_STOPPED;
    alGetSourcei(source.name, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Searches the group in a circle from the place after the last choice, so sources are reused in
// turn. With 4 sources and startIndex 2 the order is 2, 3, 0, 1; if 2 is locked, 3 is taken and
// the next search starts at 0. The result is an index into _sources, not into the group.
uint32_t SndSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return kSndNoSourceAvailable;
    }
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    const int total = static_cast<int>(group.sources.size());
    group.currentIndex = group.startIndex;
    do {
        const int sourceIndex = group.sources[static_cast<size_t>(group.currentIndex)];
        const SourceRecord& source = _sources[sourceIndex];
        // Locked sources are skipped in any group. Playing ones are skipped just in
        // non-interruptible groups; elsewhere the caller cuts them off.
        if (!source.locked && (!group.nonInterruptible || !isSourcePlaying(source))) {
            group.startIndex = (group.currentIndex + 1) % total;
            return static_cast<uint32_t>(sourceIndex);
        }
        group.currentIndex = (group.currentIndex + 1) % total;
    } while (group.currentIndex != group.startIndex);
    group.startIndex %= total;
    return kSndNoSourceAvailable;
}

// A locked source belongs to a SndSoundSource and is passed over by the search until
// _soundSourcePreRelease unlocks it.
void SndSoundEngine::_lockSource(int sourceIndex, bool lock)
{
    if (sourceIndex >= 0 && sourceIndex < _sourceTotal) {
        _sources[sourceIndex].locked = lock;
    }
}

// ---- Buffers ------------------------------------------------------------------------

bool SndSoundEngine::_resizeBuffers(int increment)
{
    const int oldTotal = static_cast<int>(_buffers.size());
    const int newTotal = oldTotal + increment;
    if (increment <= 0 || newTotal > kMaxBufferTotal) {
        engine::log("audio: refused to grow the sound buffers to %d (at most %d)", newTotal, kMaxBufferTotal);
        return false;
    }
    // Growing may move the records, so a reference to one must not be held across this call.
    // Existing ids stay valid.
    _buffers.resize(static_cast<size_t>(newTotal));
    _generateBuffers(oldTotal, newTotal - 1);
    return true;
}

bool SndSoundEngine::loadBuffer(int bufferId, const std::string& filePath)
{
    const std::string path = SndUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) {
        engine::log("audio: no file to load into sound buffer %d", bufferId);
        return false;
    }
    // The file is decoded before _mutexBufferLoad is taken, so a slow load does not hold up
    // playSound, which needs the same mutex.
    SndDecodedSound sound;
    if (!sndloadAudioData(path, sound)) {
        const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
        // An id beyond the present buffers has no record to mark; growing is left to a load that
        // has data.
        if (bufferId >= 0 && bufferId < static_cast<int>(_buffers.size())) {
            _buffers[static_cast<size_t>(bufferId)].state = BUFFER_FAILED;
        }
        return false;
    }
    return loadBufferFromData(bufferId, sound.data.data(), sound.format, static_cast<ALsizei>(sound.data.size()),
        sound.frequency);
}

bool SndSoundEngine::loadBufferFromData(int bufferId, const void* soundData, ALenum format, ALsizei size, ALsizei freq)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return loadBufferLocked(bufferId, soundData, format, size, freq);
}

// The caller holds _mutexBufferLoad. That mutex is not recursive, so code in here must use the
// Locked variants; unloadBuffer would deadlock.
bool SndSoundEngine::loadBufferLocked(int bufferId, const void* soundData, ALenum format, ALsizei size, ALsizei freq)
{
    if (!_functioning || bufferId < 0) {
        return false;
    }
    const int total = static_cast<int>(_buffers.size());
    if (bufferId >= total) {
        // Rounds up to whole steps. Were the step 10 and the total 50, id 63 would give (13 / 10 +
        // 1) * 10 = 20, making ids up to 69 valid.
        const int increment = ((bufferId - total) / kBufferTotalIncrement + 1) * kBufferTotalIncrement;
        if (!_resizeBuffers(increment)) {
            return false;
        }
    }
    BufferRecord& record = _buffers[static_cast<size_t>(bufferId)];
    if (soundData == nullptr || size <= 0) {
        record.state = BUFFER_FAILED;
        return false;
    }
    // A loaded or failed record is emptied and given a new name first, which also stops the
    // sources still playing the old sound.
    if (record.state != BUFFER_EMPTY && !unloadBufferLocked(bufferId)) {
        return false;
    }
    // Drops older errors, so that the check below speaks of alBufferData alone.
    alGetError();
    alBufferData(record.name, format, soundData, size, freq);
    const ALenum error = alGetError();
    _lastErrorCode = error;
    if (error != AL_NO_ERROR) {
        engine::log("audio: OpenAL refused sound buffer %d (format 0x%x, %d bytes, %d Hz): error 0x%x", bufferId,
            format, size, freq, error);
        record.state = BUFFER_FAILED;
        return false;
    }
    record.format = format;
    record.size = size;
    record.frequency = freq;
    record.state = BUFFER_LOADED;
    return true;
}

void SndSoundEngine::loadBuffersAsynchronously(const std::vector<SndBufferLoadRequest>& loadRequests)
{
    const std::lock_guard<std::mutex> lock(_engineLock);
    _asynchLoadProgress = 0.0f;
    // The thread owns its loader and its requests, but uses this engine by pointer. It stays in
    // _loaders, even when finished, until the destructor joins it.
    _loaders.emplace_back([loader = SndAsynchBufferLoader(loadRequests, this)]() mutable { loader.main(); });
}

bool SndSoundEngine::unloadBuffer(int bufferId)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return unloadBufferLocked(bufferId);
}

// Stops and detaches the sources that use the buffer, deletes it, and creates a new name under the
// same id, ready for another load. The caller holds _mutexBufferLoad.
bool SndSoundEngine::unloadBufferLocked(int bufferId)
{
    if (!_functioning || bufferId < 0 || bufferId >= static_cast<int>(_buffers.size())) {
        return false;
    }
    BufferRecord& record = _buffers[static_cast<size_t>(bufferId)];
    for (int i = 0; i < _sourceTotal; ++i) {
        SourceRecord& source = _sources[i];
        if (source.attachedBuffer != record.name) {
            continue;
        }
        alSourceStop(source.name);
        recordError();
        alSourcei(source.name, AL_BUFFER, 0);
        // A source that would not let go keeps its mark, so a later unload tries again.
        if (alGetError() == AL_NO_ERROR) {
            source.attachedBuffer = 0;
        }
    }
    // Clears a detaching error, so that the next check is about the deletion.
    alGetError();
    alDeleteBuffers(1, &record.name);
    if (alGetError() != AL_NO_ERROR) {
        record.state = BUFFER_FAILED;
        return false;
    }
    record = BufferRecord();
    alGenBuffers(1, &record.name);
    if (alGetError() != AL_NO_ERROR) {
        record.state = BUFFER_FAILED;
        return false;
    }
    return true;
}

int SndSoundEngine::bufferTotal() const
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return static_cast<int>(_buffers.size());
}

// The caller holds _mutexBufferLoad; the answer holds good as long as the mutex does.
bool SndSoundEngine::isLoadedLocked(int bufferId) const
{
    return bufferId >= 0 && bufferId < static_cast<int>(_buffers.size())
        && _buffers[static_cast<size_t>(bufferId)].state == BUFFER_LOADED;
}

bool SndSoundEngine::validateBufferId(int bufferId)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return isLoadedLocked(bufferId);
}

float SndSoundEngine::bufferDurationInSeconds(int bufferId)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!isLoadedLocked(bufferId)) {
        return -1.0f;
    }
    const BufferRecord& record = _buffers[static_cast<size_t>(bufferId)];
    // Bytes over frames per second, times the seconds-per-byte factor: 176400 bytes of 16-bit
    // stereo at 44100 Hz give 4 * 0.25 = 1 second.
    return static_cast<float>(record.size) / static_cast<float>(record.frequency) * durationFactor(record.format);
}

ALsizei SndSoundEngine::bufferSizeInBytes(int bufferId)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return isLoadedLocked(bufferId) ? _buffers[static_cast<size_t>(bufferId)].size : -1;
}

ALsizei SndSoundEngine::bufferFrequencyInHertz(int bufferId)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    return isLoadedLocked(bufferId) ? _buffers[static_cast<size_t>(bufferId)].frequency : -1;
}

// ---- Playing ------------------------------------------------------------------------

uint32_t SndSoundEngine::nextSoundId(int sourceIndex)
{
    SourceRecord& source = _sources[sourceIndex];
    uint32_t soundId = 0;
    do {
        // Each start gets a new count: source 3 at its second start has id (2 << 5) | 3 = 67. The
        // count wraps within 27 bits, and count 0 and the two reserved ids are passed over.
        source.starts = (source.starts + 1) & kStartsMask;
        soundId = (source.starts << kSourceIndexBits) | static_cast<uint32_t>(sourceIndex);
    } while (source.starts == 0 || isReserved(soundId));
    return soundId;
}

int SndSoundEngine::sourceIndexForSound(uint32_t soundId) const
{
    if (isReserved(soundId)) {
        return -1;
    }
    const int sourceIndex = static_cast<int>(soundId & kSourceIndexMask);
    // A differing count means the source has since been started for another sound: after id 67,
    // source 3 next gives 99, and 67 is refused. A sound that has merely ended keeps a valid id
    // until then.
    if (sourceIndex >= _sourceTotal || (soundId >> kSourceIndexBits) != _sources[sourceIndex].starts) {
        return -1;
    }
    return sourceIndex;
}

ALuint SndSoundEngine::sourceForSound(uint32_t soundId) const
{
    const int sourceIndex = sourceIndexForSound(soundId);
    return sourceIndex < 0 ? 0 : _sources[sourceIndex].name;
}

// Answers kSndSoundNotPlayed when the request itself is refused, and kSndNoSourceAvailable when
// the group has no source to give or OpenAL does not start the sound.
uint32_t SndSoundEngine::playSound(int bufferId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    if (!_enabled || !_functioning) {
        return kSndSoundNotPlayed;
    }
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        engine::log("audio: refused to play in source group %d of %d", sourceGroupId, sourceGroupTotal());
        return kSndSoundNotPlayed;
    }
    if (_sourceGroups[static_cast<size_t>(sourceGroupId)].silenced) {
        return kSndSoundNotPlayed;
    }
    // Held until the sound has started, so that no load or unload on another thread replaces the
    // buffer between the check and its use.
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!isLoadedLocked(bufferId)) {
        engine::log("audio: refused to play sound buffer %d: it is not loaded", bufferId);
        return kSndSoundNotPlayed;
    }
    const uint32_t chosen = _getSourceIndexForSourceGroup(sourceGroupId);
    if (chosen == kSndNoSourceAvailable) {
        return kSndNoSourceAvailable;
    }
    const int sourceIndex = static_cast<int>(chosen);
    SourceRecord& source = _sources[sourceIndex];
    const ALuint bufferName = _buffers[static_cast<size_t>(bufferId)].name;
    alGetError();
    // A source from an interruptible group may still be playing, and OpenAL does not let a playing
    // source change its buffer.
    if (isSourcePlaying(source)) {
        alSourceStop(source.name);
    }
    alSourcei(source.name, AL_BUFFER, static_cast<ALint>(bufferName));
    alSourcef(source.name, AL_PITCH, pitch);
    alSourcei(source.name, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.name, AL_GAIN, gain);
    // Pan is the x coordinate of the source's position. OpenAL positions mono buffers; stereo ones
    // play without panning.
    alSource3f(source.name, AL_POSITION, pan, 0.0f, 0.0f);
    // Errors from the settings above are dropped: the result of alSourcePlay alone decides whether
    // the sound counts as played.
    alGetError();
    alSourcePlay(source.name);
    const ALenum error = alGetError();
    _lastErrorCode = error;
    if (error != AL_NO_ERROR) {
        reportBadContextIfLost();
        return kSndNoSourceAvailable;
    }
    // Lets unloadBufferLocked find the sources it must stop before deleting this buffer.
    source.attachedBuffer = bufferName;
    return nextSoundId(sourceIndex);
}

void SndSoundEngine::reportBadContextIfLost()
{
    // Posts the notification when there is no current context; other playing errors are just kept
    // in _lastErrorCode.
    if (alcGetCurrentContext() == nullptr) {
        hostkit::NotificationCenter::defaultCenter().post(kSndN_BadAlContext);
    }
}

void SndSoundEngine::recordError()
{
    const ALenum error = alGetError();
    // A success does not wipe the last error that was recorded.
    if (error != AL_NO_ERROR) {
        _lastErrorCode = error;
    }
}

// Gives a locked source its buffer without starting it. The buffer must be loaded, and the mutex
// keeps it so until it is attached.
bool SndSoundEngine::_soundSourceAttachToBuffer(SndSoundSource* soundSource, int bufferId)
{
    const std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (!isLoadedLocked(bufferId)) {
        engine::log("audio: refused to attach sound buffer %d: it is not loaded", bufferId);
        return false;
    }
    SourceRecord& source = _sources[soundSource->sourceIndex()];
    if (isSourcePlaying(source)) {
        alSourceStop(source.name);
    }
    const ALuint bufferName = _buffers[static_cast<size_t>(bufferId)].name;
    alGetError();
    alSourcei(source.name, AL_BUFFER, static_cast<ALint>(bufferName));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        _lastErrorCode = error;
        return false;
    }
    source.attachedBuffer = bufferName;
    soundSource->_setAttachedSoundId(bufferId);
    return true;
}

SndSoundSource* SndSoundEngine::soundSourceForSound(int bufferId, int sourceGroupId)
{
    if (!_functioning) {
        return nullptr;
    }
    const uint32_t chosen = _getSourceIndexForSourceGroup(sourceGroupId);
    if (chosen == kSndNoSourceAvailable) {
        return nullptr;
    }
    const int sourceIndex = static_cast<int>(chosen);
    SndSoundSource* soundSource = SndSoundSource::create(_sources[sourceIndex].name, sourceIndex, this);
    if (soundSource == nullptr) {
        return nullptr;
    }
    // Locked once the object exists, so a failed creation leaves the source in its group's
    // rotation.
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(soundSource, bufferId)) {
        soundSource->release();
        return nullptr;
    }
    // The source still has the settings of whatever used it before, so they are reset to neutral.
    soundSource->setPitch(1.0f);
    soundSource->setPan(0.0f);
    soundSource->setGain(1.0f);
    soundSource->setLooping(false);
    soundSource->autorelease();
    return soundSource;
}

void SndSoundEngine::_soundSourcePreRelease(SndSoundSource* soundSource)
{
    _lockSource(soundSource->sourceIndex(), false);
}

// Turns a sound id into its OpenAL source, or 0 when the engine is off or the source has been
// started again since. The word in refused completes the log line.
ALuint SndSoundEngine::liveSource(uint32_t soundId, const char* refused) const
{
    if (!_functioning) {
        return 0;
    }
    const int sourceIndex = sourceIndexForSound(soundId);
    if (sourceIndex < 0) {
        engine::log("audio: not %s: sound id 0x%x no longer plays", refused, soundId);
        return 0;
    }
    return _sources[sourceIndex].name;
}

void SndSoundEngine::resumeIfPaused(ALuint source)
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // alSourcePlay would restart a playing source from its beginning and start a stopped one
    // again, so other states are left alone.
    if (state == AL_PAUSED) {
        alSourcePlay(source);
    }
}

void SndSoundEngine::stopSound(uint32_t soundId)
{
    if (const ALuint source = liveSource(soundId, "stopped")) {
        alSourceStop(source);
        recordError();
    }
}

void SndSoundEngine::pauseSound(uint32_t soundId)
{
    if (const ALuint source = liveSource(soundId, "paused")) {
        alSourcePause(source);
        recordError();
    }
}

void SndSoundEngine::resumeSound(uint32_t soundId)
{
    if (const ALuint source = liveSource(soundId, "resumed")) {
        resumeIfPaused(source);
        recordError();
    }
}

void SndSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!_functioning || sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) {
        return;
    }
    // Includes locked sources of the group, so sounds held through a SndSoundSource stop too.
    for (const int sourceIndex : _sourceGroups[static_cast<size_t>(sourceGroupId)].sources) {
        alSourceStop(_sources[sourceIndex].name);
    }
    recordError();
}

void SndSoundEngine::stopAllSounds()
{
    if (!_functioning) {
        return;
    }
    for (int i = 0; i < _sourceTotal; ++i) {
        alSourceStop(_sources[i].name);
    }
    recordError();
}

void SndSoundEngine::pauseAllSounds()
{
    if (!_functioning) {
        return;
    }
    for (int i = 0; i < _sourceTotal; ++i) {
        // OpenAL ignores a pause for a source that is not playing, so no state check is needed.
        alSourcePause(_sources[i].name);
    }
    recordError();
}

void SndSoundEngine::resumeAllSounds()
{
    if (!_functioning) {
        return;
    }
    for (int i = 0; i < _sourceTotal; ++i) {
        // Nothing records who paused a source, so sounds paused one by one with pauseSound resume
        // as well.
        resumeIfPaused(_sources[i].name);
    }
    recordError();
}

// ---- Gain, mute, enable -------------------------------------------------------------

// Without a device the gain is only kept, as it is while muted.
float SndSoundEngine::masterGain() const
{
    // While muted the listener's gain is 0, so the kept value is the one callers expect.
    if (_mute || !_functioning) {
        return _preMuteGain;
    }
    ALfloat gain = 1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void SndSoundEngine::setMasterGain(float gain)
{
    // Kept for later: with gain 0.8, mute, setMasterGain(0.5) and unmute, the listener gets 0.5.
    if (_mute || !_functioning) {
        _preMuteGain = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
    recordError();
}

void SndSoundEngine::setMute(bool mute)
{
    if (mute == _mute) {
        return;
    }
    if (mute) {
        // Read before _mute is set; afterwards masterGain would answer with the old kept value.
        _preMuteGain = masterGain();
        _mute = true;
        if (_functioning) {
            alListenerf(AL_GAIN, 0.0f);
        }
    } else {
        // Cleared first, or setMasterGain would store the gain again without applying it.
        _mute = false;
        setMasterGain(_preMuteGain);
    }
}

void SndSoundEngine::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    // Enabling again brings no stopped sound back; it lets playSound accept new ones.
    if (!enabled) {
        stopAllSounds();
    }
}

} // namespace audio
