#pragma once

#include <string>
#include <unordered_map>

namespace audio {

// Names whose load failed, and when each may be tried again. A failure may be temporary
// (a full buffer table, an OpenAL error, a file that is still being written), so a failed
// name is not given up for the run; but a file that stays missing must not be looked for
// at every play either. After a failure the name's next requests are refused (1 after the
// first failure, twice as many after each further one, at most kMaxWait), and the request
// after them tries again. Forgetting a name (it loaded, or it was unloaded or preloaded
// on purpose) lets the next request try at once. Main thread.
class LoadBackoff {
public:
    static constexpr int kMaxWait = 32;

    // Whether the name may be tried now; a refusal counts as one request waited.
    bool mayTry(const std::string& name);
    // Records a failed try; true the first time, so that the caller logs it once.
    bool failed(const std::string& name);
    void forget(const std::string& name);

private:
    struct Wait {
        int failures = 0;
        int left = 0;
    };
    std::unordered_map<std::string, Wait> _waits;
};

} // namespace audio
