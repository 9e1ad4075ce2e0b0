#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

namespace hostkit {

class AudioFileDecoder;

// Plays one sound file streamed from disk: the stand-in for the platform's music
// player. The file is decoded a little ahead into a few OpenAL buffers queued on one
// source, in a context of the player's own on the shared audio device; a thread of the
// player's own keeps the queue filled, loops the file and notices its end. Its context
// is only ever current per thread, so the effects' context stays the current one.
// Every operation may be called from any thread.
class AudioPlayer {
public:
    // Null (logged) when the file cannot be decoded or there is no audio device.
    static std::unique_ptr<AudioPlayer> open(const std::string& path);

    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::string& path() const { return _path; }
    // Decodes the start of the file into the queue, so play starts at once.
    bool prepareToPlay();
    // Starts, or goes on from where it was paused or stopped; true when playing.
    bool play();
    // Holds the position.
    void pause();
    // Stops playing; like the platform's player it keeps the position.
    void stop();
    bool isPlaying() const;
    // Seconds from the start of the file.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    float volume() const;
    void setVolume(float volume);
    // 0 plays once, n plays n + 1 times, a negative count loops until stopped.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    // Called on the player's thread once the last loop has played out; the position is
    // then back at the start.
    void setFinishHandler(std::function<void()> handler);

private:
    struct Queued {
        ALuint buffer;
        int64_t startFrame;
        int64_t frames;
    };

    AudioPlayer() = default;
    bool setUp(std::unique_ptr<AudioFileDecoder> decoder);
    void run();
    // All below: under _mutex, with the player's context current on the thread.
    void fillQueue();
    void unqueueProcessed();
    void clearQueue();
    void seekTo(int64_t frame);
    // One look at the stream; true when it has just finished.
    bool service();

    static constexpr int kBufferCount = 4;

    std::string _path;
    std::shared_ptr<ALCdevice> _device;
    ALCcontext* _context = nullptr;
    std::unique_ptr<AudioFileDecoder> _decoder;
    ALenum _format = 0;
    int _channels = 0;
    int _rate = 0;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
    bool _quit = false;
    ALuint _source = 0;
    ALuint _buffers[kBufferCount] = {};
    std::vector<ALuint> _freeBuffers;
    std::deque<Queued> _queue;
    std::vector<int16_t> _pcm;
    // The file frame the decoder reads next.
    int64_t _decodeFrame = 0;
    bool _decoderAtEnd = false;
    bool _playing = false;
    int _numberOfLoops = 0;
    int _loopsLeft = 0;
    float _volume = 1.0f;
    std::function<void()> _finishHandler;
};

} // namespace hostkit
