// libFuzzer target: any bytes as a particle list, read as the file layer reads it, then
// configured (embedded textures decoded) and run for a few frames, long and short, so
// whatever numbers the list holds reach the emission and movement code.
// Failures log a line each: run with -close_fd_mask=1 to keep the output quiet.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/scene/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/particle-list-fuzz-" + std::to_string(getpid()) + ".plist";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    auto* system = new engine::ParticleSystem();
    if (system->initWithFile(path)) {
        for (const float dt : {1.0f / 60.0f, 0.5f, 1.0f / 60.0f, 30.0f, 0.0f}) {
            system->update(dt);
        }
    }
    system->release();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
