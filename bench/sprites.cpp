// N moving 32 x 32 alpha-blended sprites from one sheet (premultiplied alpha, nearest
// filtering), drawn headless at 850 x 510 by three programs:
//   engine  the engine's full frame (Scheduler step, visit, render, present) on its
//           headless surface;
//   sdl2    SDL2's own 2D renderer (GLES2 back end, batching on) on an offscreen window
//           without depth or stencil;
//   limit   a plain GLES2 loop written for llvmpipe's fast 2D path, the practical
//           limit: an EGL pbuffer as its default frame buffer (8-bit BGRA, no depth or
//           stencil), a BGRA texture with nearest filtering and clamped edges, a highp
//           fragment shader and sampler, no vertex colour, 6-vertex quads in unindexed
//           draws of at most 682, a viewport 512 pixels wider than the frame buffer on
//           every side (no sprite is ever clipped), at most two frames in flight.
// Each program runs in a process of its own (this program started again with --side),
// with the same heap settings, so that none pays for another's heap or driver state.
// A program's time is the wall time of its measured frames, after its warm-up, until
// its GL work has finished (one glFinish after the last frame: each may keep frames in
// flight as its present allows). Prints milliseconds per frame (and the process's CPU
// time per frame, rasteriser threads included), the engine's draw calls per frame and
// the ratios for each N.
//
//   bench_sprites [--frames F] [--warmup W] [--counts 1000,10000,50000] [--rounds R]
//
// Each program runs R times per N (3 unless given), the three taking turns, and its
// best round counts: on a shared machine other work only ever adds time.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/HeadlessBench.h"
#include "bench/SelfRun.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"
#include "hostkit/GLSurface.h"
#include "hostkit/HeapSettings.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 510;
constexpr int kTile = 32;
constexpr int kTilesPerRow = 4;
constexpr int kFrames = kTilesPerRow * kTilesPerRow;
constexpr int kSheetSide = kTile * kTilesPerRow;
constexpr float kStep = 1.0f / 60.0f;
// Quads per draw of the plain loop: 4092 vertices, the most llvmpipe takes in one piece
// while every piece still holds whole quads (which it can draw as rectangles).
constexpr int kLimitQuadsPerDraw = 682;
// Pixels the plain loop's viewport reaches past each edge of its frame buffer.
constexpr int kLimitMargin = 512;

const char* const kSides[] = {"engine", "sdl2", "limit"};

// One program's result for one N.
struct SideResult {
    bool ok = false;
    double wallMs = 0.0;
    double cpuMs = 0.0;
    unsigned long long drawCalls = 0;
};

// The sheet: 16 soft discs of different colours, straight alpha, RGBA rows top first.
std::vector<uint8_t> sheetPixels()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetSide) * kSheetSide * 4, 0);
    for (int frame = 0; frame < kFrames; ++frame) {
        const int ox = (frame % kTilesPerRow) * kTile;
        const int oy = (frame / kTilesPerRow) * kTile;
        const uint8_t r = static_cast<uint8_t>(80 + frame * 11);
        const uint8_t g = static_cast<uint8_t>(255 - frame * 13);
        const uint8_t b = static_cast<uint8_t>(40 + (frame * 37) % 200);
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                const float dx = x + 0.5f - kTile / 2.0f;
                const float dy = y + 0.5f - kTile / 2.0f;
                const float edge = kTile / 2.0f - std::sqrt(dx * dx + dy * dy);
                const float alpha = std::min(1.0f, std::max(0.0f, edge / 4.0f)) * 0.85f;
                uint8_t* p = &rgba[(static_cast<size_t>(oy + y) * kSheetSide + ox + x) * 4];
                p[0] = r;
                p[1] = g;
                p[2] = b;
                p[3] = static_cast<uint8_t>(alpha * 255.0f);
            }
        }
    }
    return rgba;
}

// The sheet as the engine keeps it after loading: colours multiplied by alpha.
std::vector<uint8_t> premultiplied(std::vector<uint8_t> rgba)
{
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * alpha + 127) / 255);
        }
    }
    return rgba;
}

std::string sheetPlist()
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (int frame = 0; frame < kFrames; ++frame) {
        char entry[256];
        std::snprintf(entry, sizeof(entry),
            "<key>disc%02d.png</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{%d,%d}</string>"
            "<key>rotated</key><false/></dict>\n",
            frame, (frame % kTilesPerRow) * kTile, (frame / kTilesPerRow) * kTile, kTile, kTile, kTile, kTile);
        text += entry;
    }
    text += "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer></dict>\n</dict>\n</plist>\n";
    return text;
}

// Where each sprite starts and how fast it moves; the same for every program.
struct Mover {
    float x, y, vx, vy;
    int frame;
};

std::vector<Mover> makeMovers(int count)
{
    std::vector<Mover> movers(static_cast<size_t>(count));
    uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (Mover& m : movers) {
        m.x = next() * kWidth;
        m.y = next() * kHeight;
        m.vx = (next() - 0.5f) * 240.0f;
        m.vy = (next() - 0.5f) * 240.0f;
        m.frame = static_cast<int>(next() * kFrames) % kFrames;
    }
    return movers;
}

void step(Mover& m, float dt)
{
    m.x += m.vx * dt;
    m.y += m.vy * dt;
    if (m.x < 0.0f || m.x > kWidth) {
        m.vx = -m.vx;
        m.x = std::min(std::max(m.x, 0.0f), static_cast<float>(kWidth));
    }
    if (m.y < 0.0f || m.y > kHeight) {
        m.vy = -m.vy;
        m.y = std::min(std::max(m.y, 0.0f), static_cast<float>(kHeight));
    }
}

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Runs the warm-up, then times the measured frames until their GL work is done.
SideResult timeFrames(const std::function<void()>& frame, const BenchOptions& options)
{
    for (int i = 0; i < options.warmup; ++i) {
        frame();
    }
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuMs();
    for (int i = 0; i < options.frames; ++i) {
        frame();
    }
    glFinish();
    SideResult result;
    result.ok = true;
    result.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / options.frames;
    result.cpuMs = (processCpuMs() - cpuStart) / options.frames;
    return result;
}

// ---- engine ----

// The sprites are children of the scene; this node moves them in its scheduled update.
class MoverNode : public engine::Node {
public:
    static MoverNode* create(engine::Scene* scene, int count)
    {
        auto* node = new MoverNode();
        node->init();
        node->autorelease();
        node->_movers = makeMovers(count);
        node->_sprites.reserve(static_cast<size_t>(count));
        char name[32];
        for (const Mover& m : node->_movers) {
            std::snprintf(name, sizeof(name), "disc%02d.png", m.frame);
            engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
            sprite->setPosition(m.x, m.y);
            scene->addChild(sprite);
            node->_sprites.push_back(sprite);
        }
        scene->addChild(node);
        node->scheduleUpdate();
        return node;
    }

    void update(float dt) override
    {
        for (size_t i = 0; i < _movers.size(); ++i) {
            step(_movers[i], dt);
            _sprites[i]->setPosition(_movers[i].x, _movers[i].y);
        }
    }

private:
    std::vector<Mover> _movers;
    std::vector<engine::Sprite*> _sprites; // held by the scene
};

SideResult runEngine(int count, const BenchOptions& options)
{
    std::unique_ptr<hostkit::GLSurface> surface = bench::headlessSurface(kWidth, kHeight);
    if (!surface) {
        return {};
    }
    const std::string dir = bench::writeSheet("discs", kSheetSide, sheetPixels(), sheetPlist());
    if (dir.empty()) {
        std::fprintf(stderr, "cannot write the sprite sheet\n");
        return {};
    }
    hostkit::Bundle::setResourceRoot(dir);
    engine::FileUtils::destroyInstance();
    bench::StepClock clock;
    engine::Director* director = bench::startDirector(surface.get(), &clock, kWidth, kHeight);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("discs.plist");
    engine::Texture2D* sheet = engine::TextureCache::getInstance()->getTextureForKey("discs.png");
    SideResult result;
    if (sheet != nullptr) {
        sheet->setAliasTexParameters();
        engine::Scene* scene = engine::Scene::create();
        MoverNode::create(scene, count);
        director->runWithScene(scene);
        // The new scene starts at the Director's next frame, which steps no time.
        director->mainLoop();
        result = timeFrames(
            [&clock, director] {
                clock.advance();
                director->mainLoop();
            },
            options);
        // Every frame draws the same: the last one's count stands for all.
        result.drawCalls = director->getRenderer()->getDrawnBatches();
    } else {
        std::fprintf(stderr, "the engine could not load the sheet\n");
    }
    director->end();
    director->mainLoop();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return result;
}

// ---- SDL2's renderer ----

SideResult runSdl(int count, const BenchOptions& options)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "opengles2", 0);
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no SDL video: %s\n", SDL_GetError());
        return {};
    }
    // A 2D renderer needs neither depth nor stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("bench_sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
        kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* sdl = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (sdl == nullptr) {
        std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
        return {};
    }
    const std::vector<uint8_t> pixels = premultiplied(sheetPixels());
    SDL_Texture* sheet =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSheetSide, kSheetSide);
    SDL_UpdateTexture(sheet, nullptr, pixels.data(), kSheetSide * 4);
    const SDL_BlendMode premultipliedBlend = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    SDL_SetTextureBlendMode(sheet, premultipliedBlend);

    std::vector<Mover> movers = makeMovers(count);
    const SideResult result = timeFrames(
        [sdl, sheet, &movers] {
            for (Mover& m : movers) {
                step(m, kStep);
            }
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            for (const Mover& m : movers) {
                const SDL_Rect source{(m.frame % kTilesPerRow) * kTile, (m.frame / kTilesPerRow) * kTile, kTile,
                    kTile};
                // SDL's y grows downwards; the engine's upwards, from the sprite's centre.
                const SDL_FRect target{m.x - kTile / 2.0f, kHeight - m.y - kTile / 2.0f, kTile, kTile};
                SDL_RenderCopyF(sdl, sheet, &source, &target);
            }
            SDL_RenderPresent(sdl);
        },
        options);
    SDL_DestroyTexture(sheet);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
}

// ---- the plain loop ----

GLuint compileShader(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Positions in pixels, texture coordinates; highp keeps llvmpipe's 8-bit linear path.
GLuint limitProgram()
{
    static const char* const kVertex = "precision highp float;\n"
                                       "attribute vec2 a_position;\n"
                                       "attribute vec2 a_texCoord;\n"
                                       "varying vec2 v_texCoord;\n"
                                       "void main() {\n"
                                       "  v_texCoord = a_texCoord;\n"
                                       "  gl_Position = vec4((a_position + 512.0) * vec2(2.0 / 1874.0, 2.0 / 1534.0) - 1.0, 0.0, 1.0);\n"
                                       "}\n";
    static const char* const kFragment = "precision highp float;\n"
                                         "uniform highp sampler2D u_texture;\n"
                                         "varying vec2 v_texCoord;\n"
                                         "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";
    const GLuint program = glCreateProgram();
    glAttachShader(program, compileShader(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compileShader(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    return program;
}

// The sheet as a BGRA texture, nearest filtering.
GLuint limitTexture()
{
    std::vector<uint8_t> pixels = premultiplied(sheetPixels());
    for (size_t i = 0; i < pixels.size(); i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows go up from the bottom in GL: the sheet's top row lands at t = 0 all the same.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kSheetSide, kSheetSide, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
        pixels.data());
    return texture;
}

// Six vertices (x, y, s, t) per sprite, two triangles of one winding.
void writeQuad(const Mover& m, float* out)
{
    const float x0 = m.x - kTile / 2.0f;
    const float y0 = m.y - kTile / 2.0f;
    const float x1 = x0 + kTile;
    const float y1 = y0 + kTile;
    const float s0 = static_cast<float>(m.frame % kTilesPerRow) / kTilesPerRow;
    const float t0 = static_cast<float>(m.frame / kTilesPerRow) / kTilesPerRow;
    const float s1 = s0 + 1.0f / kTilesPerRow;
    const float t1 = t0 + 1.0f / kTilesPerRow;
    const float quad[6][4] = {
        {x0, y1, s0, t0}, {x0, y0, s0, t1}, {x1, y1, s1, t0}, {x1, y0, s1, t1}, {x1, y1, s1, t0}, {x0, y0, s0, t1}};
    std::memcpy(out, quad, sizeof(quad));
}

// The plain loop's own default frame buffer: an EGL pbuffer of the bench's size with an
// 8-bit BGRA colour buffer and neither depth nor stencil, frames flushed with at most
// two in flight, as a window's swap would keep them.
class LimitSurface {
public:
    bool open()
    {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        _display = getPlatformDisplay != nullptr
            ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
            : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) {
            return false;
        }
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 0,
            EGL_STENCIL_SIZE, 0, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (!eglChooseConfig(_display, configAttributes, &config, 1, &found) || found < 1) {
            return false;
        }
        const EGLint pbufferAttributes[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
        _surface = eglCreatePbufferSurface(_display, config, pbufferAttributes);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttributes);
        _createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        _clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        _destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        return _surface != EGL_NO_SURFACE && _context != EGL_NO_CONTEXT && _createSync != nullptr
            && _clientWaitSync != nullptr && _destroySync != nullptr
            && eglMakeCurrent(_display, _surface, _surface, _context);
    }

    void present()
    {
        _inFlight.push_back(_createSync(_display, EGL_SYNC_FENCE_KHR, nullptr));
        glFlush();
        while (_inFlight.size() > 2) {
            _clientWaitSync(_display, _inFlight.front(), 0, EGL_FOREVER_KHR);
            _destroySync(_display, _inFlight.front());
            _inFlight.erase(_inFlight.begin());
        }
    }

    ~LimitSurface()
    {
        if (_display == EGL_NO_DISPLAY) {
            return;
        }
        for (const EGLSyncKHR fence : _inFlight) {
            _destroySync(_display, fence);
        }
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_context != EGL_NO_CONTEXT) {
            eglDestroyContext(_display, _context);
        }
        if (_surface != EGL_NO_SURFACE) {
            eglDestroySurface(_display, _surface);
        }
        eglTerminate(_display);
    }

private:
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLSurface _surface = EGL_NO_SURFACE;
    EGLContext _context = EGL_NO_CONTEXT;
    PFNEGLCREATESYNCKHRPROC _createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC _clientWaitSync = nullptr;
    PFNEGLDESTROYSYNCKHRPROC _destroySync = nullptr;
    std::vector<EGLSyncKHR> _inFlight;
};

SideResult runLimit(int count, const BenchOptions& options)
{
    LimitSurface surface;
    if (!surface.open()) {
        std::fprintf(stderr, "no EGL pbuffer for the plain loop\n");
        return {};
    }
    const GLuint program = limitProgram();
    const GLuint texture = limitTexture();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    // Every sprite stays inside the viewport: it reaches this far past each edge.
    glViewport(-kLimitMargin, -kLimitMargin, kWidth + 2 * kLimitMargin, kHeight + 2 * kLimitMargin);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    constexpr int kFloatsPerQuad = 6 * 4;
    constexpr GLsizei kStride = 4 * sizeof(float);
    std::vector<Mover> movers = makeMovers(count);
    std::vector<float> vertices(movers.size() * kFloatsPerQuad);
    const SideResult result = timeFrames(
        [&movers, &vertices, buffer, &surface] {
            for (size_t i = 0; i < movers.size(); ++i) {
                step(movers[i], kStep);
                writeQuad(movers[i], &vertices[i * kFloatsPerQuad]);
            }
            glClear(GL_COLOR_BUFFER_BIT);
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                GL_STREAM_DRAW);
            for (size_t first = 0; first < movers.size(); first += kLimitQuadsPerDraw) {
                const size_t quads = std::min<size_t>(kLimitQuadsPerDraw, movers.size() - first);
                const size_t offset = first * 6 * kStride;
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(offset));
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                    reinterpret_cast<const void*>(offset + 2 * sizeof(float)));
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads * 6));
            }
            surface.present();
        },
        options);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    return result;
}

// ---- the driver: one process per program ----

// Runs this program again as one side for one N; its one result line.
SideResult runSide(const std::string& side, int count, const BenchOptions& options)
{
    const SelfRun child = runSelf({"--side", side, "--counts", std::to_string(count), "--frames",
        std::to_string(options.frames), "--warmup", std::to_string(options.warmup)});
    if (!child.ok) {
        return {};
    }
    const std::string& output = child.output;
    SideResult result;
    const size_t line = output.rfind("result ");
    result.ok = line != std::string::npos
        && std::sscanf(output.c_str() + line, "result %lf %lf %llu", &result.wallMs, &result.cpuMs, &result.drawCalls)
            == 3;
    return result;
}

// The round with the least wall time; not ok when any round failed.
SideResult bestOf(const std::vector<SideResult>& rounds)
{
    SideResult best;
    for (const SideResult& round : rounds) {
        if (!round.ok) {
            return {};
        }
        if (!best.ok || round.wallMs < best.wallMs) {
            best = round;
        }
    }
    return best;
}

int runChild(const std::string& side, const BenchOptions& options)
{
    const int count = options.counts.empty() ? 0 : options.counts.front();
    SideResult result;
    if (side == "engine") {
        result = runEngine(count, options);
    } else if (side == "sdl2") {
        result = runSdl(count, options);
    } else if (side == "limit") {
        result = runLimit(count, options);
    } else {
        std::fprintf(stderr, "unknown side %s\n", side.c_str());
    }
    if (!result.ok) {
        return 1;
    }
    std::printf("result %.4f %.4f %llu\n", result.wallMs, result.cpuMs, result.drawCalls);
    return 0;
}

// --side S and --rounds R are taken out of the arguments; the rest are the common ones.
struct DriverArguments {
    std::string side;
    int rounds = 3;
    std::vector<char*> rest;
};

DriverArguments splitArguments(int argc, char** argv)
{
    DriverArguments parsed;
    parsed.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (key == "--side" && i + 1 < argc) {
            parsed.side = argv[++i];
        } else if (key == "--rounds" && i + 1 < argc) {
            parsed.rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            parsed.rest.push_back(argv[i]);
        }
    }
    return parsed;
}

} // namespace

int main(int argc, char** argv)
{
    hostkit::applyHeapSettings();
    DriverArguments arguments = splitArguments(argc, argv);
    const BenchOptions options = parseBenchOptions(static_cast<int>(arguments.rest.size()), arguments.rest.data(),
        BenchOptions{300, 30, {1000, 10000, 50000}});
    if (!arguments.side.empty()) {
        return runChild(arguments.side, options);
    }

    std::printf("sprites: %dx%d, %d frames after %d of warm-up, best of %d round(s); engine, SDL2 renderer "
                "and the plain GLES2 loop, each in its own process\n",
        kWidth, kHeight, options.frames, options.warmup, arguments.rounds);
    std::fflush(stdout);
    int failures = 0;
    for (const int count : options.counts) {
        std::array<std::vector<SideResult>, 3> rounds;
        for (int round = 0; round < arguments.rounds; ++round) {
            for (size_t side = 0; side < rounds.size(); ++side) {
                rounds[side].push_back(runSide(kSides[side], count, options));
            }
        }
        std::array<SideResult, 3> results;
        for (size_t side = 0; side < rounds.size(); ++side) {
            results[side] = bestOf(rounds[side]);
            if (!results[side].ok) {
                std::printf("N=%d: the %s program failed\n", count, kSides[side]);
                ++failures;
            }
        }
        const SideResult& engine = results[0];
        const SideResult& sdl = results[1];
        const SideResult& limit = results[2];
        if (!engine.ok || !sdl.ok || !limit.ok) {
            continue;
        }
        std::printf("N=%-6d engine %8.3f ms/frame (cpu %8.3f)  sdl2 %8.3f ms/frame (cpu %8.3f)  "
                    "limit %8.3f ms/frame (cpu %8.3f)  engine draw calls/frame %llu\n",
            count, engine.wallMs, engine.cpuMs, sdl.wallMs, sdl.cpuMs, limit.wallMs, limit.cpuMs, engine.drawCalls);
        std::printf("ratio engine/sdl2 at %d: %.3f\n", count, engine.wallMs / sdl.wallMs);
        std::printf("ratio engine/limit at %d: %.3f\n", count, engine.wallMs / limit.wallMs);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
