#pragma once

namespace engine {
class Scene;
}

// --show-touches: a white square above everything that follows the touch, so input can
// be seen (and tested) on any screen. It never takes a touch from the game.
class TouchMarker {
public:
    static constexpr float kSide = 12.0f;

    // Adds the marker to the scene; false when it could not be made.
    static bool addTo(engine::Scene* scene);
};
