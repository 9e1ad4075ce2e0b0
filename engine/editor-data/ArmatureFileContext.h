#pragma once

#include <string>

namespace editor {

// The state of one armature file while it is decoded.
struct ArmatureFileContext {
    // Editor data versions at which the formats changed.
    static constexpr float kVersionCombined = 0.3f;          // frame indexes; poses relative to the rest pose
    static constexpr float kVersionRotationUnwrapped = 1.0f; // rotations already unwrapped
    static constexpr float kVersionColorMember = 1.1f;       // a pose's colour is its "color" member
    static constexpr float kDefaultDataVersion = 0.1f;
    // XML tool version from which positions and pivots are the "engine_" attributes.
    static constexpr float kToolVersionEngineNames = 2.0f;

    // The path as given: every record of the file is registered under it.
    std::string fileName;
    // The path up to and including its last "/"; empty when there is none.
    std::string basePath;
    // Multiplies positions read from JSON.
    float contentScale = 1.0f;
    // The XML root's "version".
    float toolVersion = 0.0f;
    // The "version" of the armature read last; it governs what follows it in the file.
    float dataVersion = kDefaultDataVersion;
};

} // namespace editor
