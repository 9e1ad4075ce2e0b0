#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"

namespace engine {

class GLProgram;

// The engine's shader programs by name. The first getInstance builds the eighteen
// built-in programs (a GL context must be current then).
class GLProgramCache : public Ref {
public:
    // Built-in program types, in creation order.
    enum {
        TYPE_POSITION_TEXTURE_COLOR,
        TYPE_POSITION_TEXTURE_COLOR_NO_MVP,
        TYPE_POSITION_TEXTURE_COLOR_ALPHA_TEST,
        TYPE_POSITION_TEXTURE_COLOR_ALPHA_TEST_NO_MV,
        TYPE_POSITION_COLOR,
        TYPE_POSITION_COLOR_NO_MVP,
        TYPE_POSITION_TEXTURE,
        TYPE_POSITION_TEXTURE_U_COLOR,
        TYPE_POSITION_TEXTURE_A8_COLOR,
        TYPE_POSITION_U_COLOR,
        TYPE_POSITION_LENGTH_TEXTURE_COLOR,
        TYPE_LABEL_DISTANCE_FIELD_NORMAL,
        TYPE_LABEL_DISTANCE_FIELD_GLOW,
        TYPE_LABEL_NORMAL,
        TYPE_LABEL_OUTLINE,
        TYPE_3D_POSITION,
        TYPE_3D_POSITION_TEXTURE,
        TYPE_3D_SKIN_POSITION_TEXTURE,
        TYPE_POSITION_TEXTURE_A8_COLOR_NO_MVP,
        TYPE_MAX,
    };

    static GLProgramCache* getInstance();
    static void destroyInstance();

    // Map key of a built-in type; null outside 0..TYPE_MAX-1.
    static const char* nameOfType(int type);

    // The program of that name, or null. No reference is handed over. A built-in program
    // is compiled the first time it is asked for: a run uses a few of them, and each
    // costs start-up time.
    GLProgram* getGLProgram(const std::string& name) const;

    // Compiles every built-in program not compiled yet.
    void loadDefaultGLPrograms();
    // Compiles and links the built-in program of the type into program; false (logged)
    // when it fails. A type outside the table leaves the program untouched.
    bool loadDefaultGLProgram(GLProgram* program, int type) const;

private:
    GLProgramCache() = default;
    ~GLProgramCache() override;

    // Compiles the built-in program of the type and keeps it.
    GLProgram* addDefaultGLProgram(int type) const;

    mutable std::unordered_map<std::string, GLProgram*> _programs;
};

} // namespace engine
