#pragma once

// The wait before the next upload try: none while uploads go through; after a failure
// the first wait, doubled with each further failure up to the longest, so a server that
// is down is not asked every second.
class UploadBackoff {
public:
    static constexpr float kFirstSeconds = 2.0f;
    static constexpr float kLongestSeconds = 60.0f;

    // dt seconds passed; true when a try may go now.
    bool ready(float dt);
    void failed();
    void succeeded();
    // The wait after the last failure (0 after a success).
    float delay() const { return _delay; }

private:
    float _delay = 0.0f;
    float _left = 0.0f;
};
