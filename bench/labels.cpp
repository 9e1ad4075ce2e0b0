// What text costs to draw, on a headless GL context (run with EGL_PLATFORM=surfaceless)
// at 850 x 510 through the engine's visit and renderer, every frame finished with
// glFinish:
//  - hud: N TrueType labels of the game font (20 px) whose numbers change every frame,
//    next to the same letters drawn as N x L plain sprites from the same atlas page
//    (their rectangles changing the same way). The two alternate in runs of ten frames,
//    so the load of a shared machine falls on both alike; prints ms per frame, draw
//    calls per frame and the ratio of the two.
//  Each time is split into the visit (where labels lay out), the queueing of GL calls
//  and the rasterisation that glFinish waits for.
//  - paragraph: the game's Chinese texts as one long paragraph (18 px) wrapped at a
//    fixed width: drawn as laid out, and laid out again (wrap included) every frame.
//
//   bench_labels [--frames F] [--warmup W] [--counts 200]

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchOptions.h"
#include "bench/BenchTiming.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/ios/EngEAGLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "hostkit/GLSurface.h"
#include "hostkit/HeapSettings.h"

namespace {

constexpr int kWidth = 850;
constexpr int kHeight = 510;
constexpr const char* kFont = "fonts/wqy-microhei.ttc";
constexpr int kColumns = 8;
constexpr float kRowHeight = 20.0f;

using Clock = std::chrono::steady_clock;

// The HUD's text of label i in frame f: a caption and a seven-digit number.
std::string hudText(int label, int frame)
{
    char text[32];
    std::snprintf(text, sizeof(text), "金币 %07d", (frame * 7919 + label * 104729) % 10000000);
    return text;
}

engine::Vec2 hudPosition(int label)
{
    return engine::Vec2(6.0f + static_cast<float>(label % kColumns) * (kWidth / kColumns),
        kHeight - 4.0f - static_cast<float>(label / kColumns % 25) * kRowHeight);
}

// Where a program's frames went: the visit (labels lay out there), queueing the GL
// calls (render) and the rasterisation that glFinish waits for. Milliseconds, summed.
struct Phases {
    double visit = 0.0;
    double submit = 0.0;
    double finish = 0.0;
    int frames = 0;
};

double millisecondsSince(Clock::time_point& mark)
{
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
}

void drawFrame(engine::Scene* scene, Phases& phases)
{
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    glClearColor(0.2f, 0.1f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Clock::time_point mark = Clock::now();
    scene->visit(renderer, engine::Mat4::IDENTITY, 0);
    phases.visit += millisecondsSince(mark);
    renderer->render();
    phases.submit += millisecondsSince(mark);
    glFinish();
    phases.finish += millisecondsSince(mark);
    ++phases.frames;
}

std::string describe(const Phases& phases)
{
    char text[96];
    const double frames = phases.frames > 0 ? phases.frames : 1.0;
    std::snprintf(text, sizeof(text), "visit %.3f + submit %.3f + finish %.3f", phases.visit / frames,
        phases.submit / frames, phases.finish / frames);
    return text;
}

// N labels whose text changes every frame.
BenchFrame hudLabels(engine::Scene* scene, int count, Phases& phases)
{
    auto labels = std::make_shared<std::vector<engine::Label*>>();
    for (int i = 0; i < count; ++i) {
        engine::Label* label = engine::Label::createWithTTF(hudText(i, 0), kFont, 20.0f);
        label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        label->setPosition(hudPosition(i));
        scene->addChild(label);
        labels->push_back(label);
    }
    auto frame = std::make_shared<int>(0);
    return [scene, labels, frame, &phases] {
        ++*frame;
        for (size_t i = 0; i < labels->size(); ++i) {
            (*labels)[i]->setString(hudText(static_cast<int>(i), *frame));
        }
        drawFrame(scene, phases);
    };
}

// The same letters as plain sprites cut from the labels' atlas page, one per letter,
// their rectangles following the same numbers.
BenchFrame hudSprites(engine::Scene* scene, const std::vector<engine::Label*>& models, int count, Phases& phases)
{
    engine::FontAtlas* atlas = models.front()->getFontAtlas();
    engine::Texture2D* page = atlas->getTexture(0);
    struct Letter {
        engine::Sprite* sprite;
        int label;
        size_t position;
    };
    auto letters = std::make_shared<std::vector<Letter>>();
    for (int i = 0; i < count; ++i) {
        const engine::Label* model = models[static_cast<size_t>(i) % models.size()];
        const engine::Vec2 origin = hudPosition(i) - engine::Vec2(0.0f, model->getContentSize().height);
        for (int j = 0; j < model->getLimitShowCount(); ++j) {
            const engine::Label::LetterInfo& info = model->getLettersInfo()[static_cast<size_t>(j)];
            engine::Sprite* sprite = engine::Sprite::createWithTexture(page,
                engine::Rect(info.def.u, info.def.v, info.def.width, info.def.height));
            sprite->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
            sprite->setPosition(origin + info.position);
            scene->addChild(sprite);
            letters->push_back({sprite, i, static_cast<size_t>(j)});
        }
    }
    auto frame = std::make_shared<int>(0);
    return [scene, letters, atlas, frame, &phases] {
        ++*frame;
        std::u16string text;
        int label = -1;
        for (const Letter& letter : *letters) {
            if (letter.label != label) {
                label = letter.label;
                engine::UnicodeUtils::UTF8ToUTF16(hudText(label, *frame), text);
            }
            engine::LetterDefinition def;
            if (letter.position < text.size() && atlas->getLetterDefinition(text[letter.position], def)) {
                letter.sprite->setTextureRect(engine::Rect(def.u, def.v, def.width, def.height));
            }
        }
        drawFrame(scene, phases);
    };
}

uint64_t drawCallsOf(const BenchFrame& frame)
{
    frame();
    return engine::Director::getInstance()->getRenderer()->getDrawnBatches();
}

void benchHud(int count, const BenchOptions& options)
{
    Phases labelPhases;
    Phases spritePhases;
    engine::Scene* labelScene = engine::Scene::create();
    labelScene->retain();
    const BenchFrame labels = hudLabels(labelScene, count, labelPhases);
    labels();
    std::vector<engine::Label*> models;
    for (engine::Node* child : labelScene->getChildren()) {
        models.push_back(static_cast<engine::Label*>(child));
    }
    engine::Scene* spriteScene = engine::Scene::create();
    spriteScene->retain();
    const BenchFrame sprites = hudSprites(spriteScene, models, count, spritePhases);
    const size_t letters = spriteScene->getChildrenCount();

    // The first frame rasterised the letters into the atlas.
    labelPhases = Phases();
    const auto [labelMs, spriteMs] = timeInterleaved(labels, sprites, options);
    const uint64_t labelCalls = drawCallsOf(labels);
    const uint64_t spriteCalls = drawCallsOf(sprites);
    std::printf("hud: %d labels, %zu letters\n"
                "  labels  %7.3f ms/frame (%s), %llu draw calls\n"
                "  sprites %7.3f ms/frame (%s), %llu draw calls\n"
                "  ratio labels/sprites %.2f\n",
        count, letters, labelMs, describe(labelPhases).c_str(), static_cast<unsigned long long>(labelCalls), spriteMs,
        describe(spritePhases).c_str(), static_cast<unsigned long long>(spriteCalls), labelMs / spriteMs);
    labelScene->release();
    spriteScene->release();
}

// Every text of the game's word table, one after the other.
std::string gameParagraph()
{
    const std::string table = engine::FileUtils::getInstance()->getStringFromFile("xml/words.xml");
    std::string paragraph;
    const std::string key = "name=\"";
    for (size_t at = table.find(key); at != std::string::npos; at = table.find(key, at)) {
        at += key.size();
        const size_t end = table.find('"', at);
        if (end == std::string::npos) {
            break;
        }
        paragraph += table.substr(at, end - at);
        at = end;
    }
    return paragraph;
}

void benchParagraph(const BenchOptions& options)
{
    const std::string text = gameParagraph();
    engine::Scene* scene = engine::Scene::create();
    scene->retain();
    engine::Label* label = engine::Label::createWithTTF(text, kFont, 18.0f, engine::Size(820.0f, 0.0f));
    label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    label->setPosition(15.0f, kHeight - 5.0f);
    scene->addChild(label);
    Phases stillPhases;
    Phases relaidPhases;
    const BenchFrame still = [scene, &stillPhases] { drawFrame(scene, stillPhases); };
    auto flip = std::make_shared<bool>(false);
    const BenchFrame relaid = [scene, label, text, flip, &relaidPhases] {
        *flip = !*flip;
        label->setString(*flip ? text + "。" : text);
        drawFrame(scene, relaidPhases);
    };
    const auto [stillMs, relaidMs] = timeInterleaved(still, relaid, options);
    std::printf("paragraph: %d characters in %d lines at 820 points, %llu draw call\n"
                "  drawn              %7.3f ms/frame (%s)\n"
                "  laid out and drawn %7.3f ms/frame (%s)\n",
        label->getStringLength(), label->getStringNumLines(), static_cast<unsigned long long>(drawCallsOf(still)),
        stillMs, describe(stillPhases).c_str(), relaidMs, describe(relaidPhases).c_str());
    scene->release();
}

} // namespace

int main(int argc, char** argv)
{
    hostkit::applyHeapSettings();
    const BenchOptions options = parseBenchOptions(argc, argv, BenchOptions{300, 30, {200}});
    hostkit::GLSurfaceConfig config;
    config.width = kWidth;
    config.height = kHeight;
    std::unique_ptr<hostkit::GLSurface> surface = hostkit::createHeadlessSurface(config);
    if (surface == nullptr || !surface->makeCurrent()) {
        std::fprintf(stderr, "no headless OpenGL ES 2 context (set EGL_PLATFORM=surfaceless)\n");
        return 1;
    }
    engine::Director* director = engine::Director::getInstance();
    auto view = engine::EngEAGLView::viewBorrowingSurface(surface.get(), engine::EngEAGLView::kEAGLColorFormatRGBA8,
        GL_DEPTH24_STENCIL8_OES);
    director->setOpenGLView(engine::GLView::createWithEAGLView(std::move(view)));
    director->getOpenGLView()->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
    director->setProjection(engine::Director::Projection::_2D);
    if (!engine::FileUtils::getInstance()->isFileExist(kFont)) {
        std::fprintf(stderr, "the game font %s is missing (build the game_font target)\n", kFont);
        return 1;
    }

    std::printf("labels: %dx%d, %d frames after %d of warm-up\n", kWidth, kHeight, options.frames, options.warmup);
    for (const int count : options.counts) {
        benchHud(count, options);
        std::fflush(stdout);
    }
    benchParagraph(options);

    director->end();
    director->mainLoop();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
