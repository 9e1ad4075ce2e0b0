/*
 * Streams a decoded file through a small set of OpenAL buffers on one source. fillQueue decodes
 * into free buffers and queues them, unqueueProcessed takes the played ones back, and _queue
 * mirrors what the source holds, in the same order. The player's thread does this through service
 * while music plays; callers' threads use the same helpers for preparing, playing and seeking.
 * _mutex guards the stream's state, and the OpenAL calls need the music context current on the
 * calling thread, which the player's thread sets once and the others set through ContextScope.
 */
#include "hostkit/AudioPlayer.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "hostkit/AudioDevice.h"
#include "hostkit/AudioFileDecoder.h"
#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

// At 44100 Hz one buffer lasts about 186 ms, and four of them about 743 ms.
constexpr int64_t kBufferFrames = 8192;
// How often a playing stream is looked at; the queue holds far more than this.
constexpr std::chrono::milliseconds kServiceInterval{20};

struct ThreadContextCalls {
    PFNALCSETTHREADCONTEXTPROC set = nullptr;
    PFNALCGETTHREADCONTEXTPROC get = nullptr;
};

// Looks the calls up once, at first use. Both pointers stay null without the extension, and open
// refuses to make a player then, so the code that runs on a player can call them unchecked.
const ThreadContextCalls& threadContextCalls()
{
    static const ThreadContextCalls calls = [] {
        ThreadContextCalls found;
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE) {
            found.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            found.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        return found;
    }();
    return calls;
}

// The player's context current on this thread for the scope's life.
class ContextScope {
public:
    explicit ContextScope(ALCcontext* context)
        : _previous(threadContextCalls().get())
    {
        threadContextCalls().set(context);
    }
    // Putting the previous context back lets scopes nest, also on the player's own thread. A null
    // previous context returns the thread to the process-wide one.
    ~ContextScope() { threadContextCalls().set(_previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* _previous;
};

} // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::open(const std::string& path)
{
    std::unique_ptr<AudioFileDecoder> decoder = AudioFileDecoder::open(path);
    if (!decoder) {
        return nullptr;
    }
    // setUp picks between a mono and a stereo buffer format only, so more channels have to be
    // turned away here.
    if (decoder->channels() > 2) {
        hostkit::log("hostkit: refused music %s: %d channels (mono and stereo are played)", path.c_str(),
            decoder->channels());
        return nullptr;
    }
    if (threadContextCalls().set == nullptr || threadContextCalls().get == nullptr) {
        hostkit::log("hostkit: the OpenAL library has no per-thread contexts; music is off");
        return nullptr;
    }
    std::unique_ptr<AudioPlayer> player(new AudioPlayer());
    player->_path = path;
    if (!player->setUp(std::move(decoder))) {
        return nullptr;
    }
    return player;
}

// A false return leaves a half-built player, which open then destroys. The destructor copes
// because the thread, the context and the source each keep an empty value until they are made.
bool AudioPlayer::setUp(std::unique_ptr<AudioFileDecoder> decoder)
{
    _device = AudioDevice::acquire();
    if (!_device) {
        return false;
    }
    _context = AudioDevice::musicContext(_device);
    if (_context == nullptr) {
        hostkit::log("hostkit: no OpenAL context for music %s", _path.c_str());
        return false;
    }
    _decoder = std::move(decoder);
    _channels = _decoder->channels();
    _rate = _decoder->sampleRate();
    _format = _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    _pcm.resize(static_cast<size_t>(kBufferFrames * _channels));
    {
        const ContextScope scope(_context);
        // Clears an error left over from earlier calls in this shared context, so the check below
        // does not blame it on the new source and buffers.
        alGetError();
        alGenSources(1, &_source);
        alGenBuffers(kBufferCount, _buffers);
        if (alGetError() != AL_NO_ERROR) {
            hostkit::log("hostkit: no OpenAL source for music %s", _path.c_str());
            return false;
        }
        alSourcef(_source, AL_GAIN, _volume);
    }
    _freeBuffers.assign(std::begin(_buffers), std::end(_buffers));
    // The thread starts last, since run uses the context, decoder, source and buffers without
    // checking them.
    _thread = std::thread([this] { run(); });
    return true;
}

// Joins the thread before touching the source, so nothing else is using the stream. A finish
// handler must not destroy its own player: it runs on that very thread, and a thread cannot join
// itself.
AudioPlayer::~AudioPlayer()
{
    if (_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(_mutex);
            // Set under the lock so that the thread cannot check _quit, miss the change and then
            // sleep through the notification.
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    if (_context == nullptr) {
        return;
    }
    {
        const ContextScope scope(_context);
        if (_source != 0) {
            alSourceStop(_source);
            // OpenAL does not delete a buffer that is still attached to a source, so the queue is
            // detached and the source deleted before the buffers go.
            alSourcei(_source, AL_BUFFER, 0);
            alDeleteSources(1, &_source);
        }
        alDeleteBuffers(kBufferCount, _buffers);
        alGetError();
    }
    // The context is the device's: it goes when the device closes.
}

void AudioPlayer::run()
{
    threadContextCalls().set(_context);
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        // An idle player sleeps until play or the destructor wakes it. A pause sends no wake-up:
        // the timed wait runs out, service finds nothing playing, and the next wait has no time
        // limit. Spurious wake-ups are harmless for the same reason.
        if (_playing) {
            _wake.wait_for(lock, kServiceInterval);
        } else {
            _wake.wait(lock);
        }
        if (_quit || !service() || !_finishHandler) {
            continue;
        }
        // The handler runs from a copy with the lock released, so it can call the player's
        // methods, which take the same non-recursive mutex, or set another handler while this one
        // runs.
        const std::function<void()> handler = _finishHandler;
        lock.unlock();
        handler();
        lock.lock();
    }
    threadContextCalls().set(nullptr);
}

// Tops the queue up until no buffer is free or the decoder has ended. Looping happens here, ahead
// of what is heard, so the queue can hold the end of one pass followed by the start of the next. A
// read error ends the stream without looping.
void AudioPlayer::fillQueue()
{
    bool justSought = false;
    while (!_freeBuffers.empty() && !_decoderAtEnd) {
        const int64_t frames = _decoder->read(_pcm.data(), kBufferFrames);
        if (frames <= 0) {
            // A file that gives nothing right after a seek to its start has nothing to loop.
            if (frames == 0 && _loopsLeft != 0 && !justSought && _decoder->seek(0)) {
                // A negative count is left as it is and so loops on. With a count of 2, the first
                // end leaves 1, the second leaves 0 and the third ends the stream: three passes.
                _loopsLeft -= _loopsLeft > 0 ? 1 : 0;
                _decodeFrame = 0;
                justSought = true;
                continue;
            }
            _decoderAtEnd = true;
            break;
        }
        justSought = false;
        const ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        // The size is in bytes, two per sample: a full stereo buffer is 8192 x 2 x 2 = 32768.
        // alBufferData copies the samples, so _pcm can be reused for the next buffer.
        alBufferData(buffer, _format, _pcm.data(), static_cast<ALsizei>(frames * _channels * 2), _rate);
        alSourceQueueBuffers(_source, 1, &buffer);
        _queue.push_back({buffer, _decodeFrame, frames});
        _decodeFrame += frames;
    }
}

void AudioPlayer::unqueueProcessed()
{
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL gives buffers back in the order they were queued, so each one matches the front of
    // _queue.
    for (; processed > 0 && !_queue.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _freeBuffers.push_back(buffer);
        _queue.pop_front();
    }
}

void AudioPlayer::clearQueue()
{
    // The source has to be stopped before its queue can be detached. After that none of the
    // buffers is in use, so the free list is rebuilt from the whole set instead of being added to.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    _queue.clear();
    _freeBuffers.assign(std::begin(_buffers), std::end(_buffers));
}

// Drops what was queued and moves the decoder. While not playing, the queue stays empty until the
// next prepareToPlay or play, and currentTime answers from _decodeFrame. The loops left are not
// changed.
void AudioPlayer::seekTo(int64_t frame)
{
    clearQueue();
    const int64_t target = std::min(std::max<int64_t>(frame, 0), _decoder->frames());
    _decoder->seek(target);
    _decodeFrame = target;
    _decoderAtEnd = false;
    if (_playing) {
        fillQueue();
        alSourcePlay(_source);
    }
}

bool AudioPlayer::service()
{
    if (!_playing) {
        return false;
    }
    // Played buffers come back first, so that fillQueue has something to refill. If the queue is
    // still empty after that and the source has stopped, the decoder has nothing more to give and
    // the stream has finished.
    unqueueProcessed();
    fillQueue();
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        return false;
    }
    if (!_queue.empty()) {
        // The queue ran dry for a moment; go on.
        alSourcePlay(_source);
        return false;
    }
    // Cleared before seekTo, which would otherwise fill the queue and start the music again. The
    // loop count is restored so that the next play repeats as often as this one.
    _playing = false;
    _loopsLeft = _numberOfLoops;
    seekTo(0);
    return true;
}

bool AudioPlayer::prepareToPlay()
{
    const std::lock_guard<std::mutex> lock(_mutex);
    const ContextScope scope(_context);
    fillQueue();
    return !_queue.empty();
}

bool AudioPlayer::play()
{
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_playing) {
            return true;
        }
        const ContextScope scope(_context);
        fillQueue();
        // Nothing could be decoded, for instance when the position is at the end and no loops are
        // left.
        if (_queue.empty()) {
            return false;
        }
        alSourcePlay(_source);
        _playing = true;
    }
    _wake.notify_all();
    return true;
}

void AudioPlayer::pause()
{
    const std::lock_guard<std::mutex> lock(_mutex);
    // Cleared under the same lock as the pause, because service would take a paused source with a
    // filled queue for one that ran dry, and start it again.
    _playing = false;
    const ContextScope scope(_context);
    alSourcePause(_source);
}

void AudioPlayer::stop()
{
    pause();
}

bool AudioPlayer::isPlaying() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    return _playing;
}

double AudioPlayer::currentTime() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    if (_queue.empty()) {
        return static_cast<double>(_decodeFrame) / _rate;
    }
    const ContextScope scope(_context);
    ALint offset = 0;
    // The offset counts from the start of the oldest buffer still queued, not from the start of
    // the file. With buffers starting at frames 8192 and 16384, an offset of 10000 passes the
    // first 8192 frames and lands 1808 into the second: frame 18192, or about 0.41 s at 44100 Hz.
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    int64_t remaining = offset;
    for (const Queued& queued : _queue) {
        if (remaining < queued.frames) {
            return static_cast<double>(queued.startFrame + remaining) / _rate;
        }
        remaining -= queued.frames;
    }
    return static_cast<double>(_decodeFrame) / _rate;
}

void AudioPlayer::setCurrentTime(double seconds)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    const ContextScope scope(_context);
    seekTo(static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * _rate)));
}

double AudioPlayer::duration() const
{
    // Needs no lock: the announced length and the rate are fixed before open hands the player out.
    return static_cast<double>(_decoder->frames()) / _rate;
}

float AudioPlayer::volume() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    return _volume;
}

void AudioPlayer::setVolume(float volume)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    _volume = volume;
    const ContextScope scope(_context);
    alSourcef(_source, AL_GAIN, volume);
}

int AudioPlayer::numberOfLoops() const
{
    const std::lock_guard<std::mutex> lock(_mutex);
    return _numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    _numberOfLoops = loops;
    // Restarts the count even in the middle of playing, so passes already played do not reduce it.
    // Once the decoder has reached its end, a new count no longer extends the current run.
    _loopsLeft = loops;
}

void AudioPlayer::setFinishHandler(std::function<void()> handler)
{
    const std::lock_guard<std::mutex> lock(_mutex);
    _finishHandler = std::move(handler);
}

} // namespace hostkit
