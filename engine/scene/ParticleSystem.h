#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Color4F.h"
#include "engine/core/Variant.h"
#include "engine/core/Vec2.h"
#include "engine/render/TextureProtocol.h"
#include "engine/scene/Node.h"

namespace engine {

class Image;
class Texture2D;

// The emitter node: a fixed pool of particles, emitted at a steady rate while active,
// moved every frame in one of two modes (gravity: speed and accelerations; radius: an
// orbit that shrinks or grows), with colour, size and spin interpolated over each
// particle's life. Live particles stay packed at the front of the pool. Drawing
// subclasses receive each live particle through updateQuadWithParticle. Configured in
// code or from a particle property list, whose texture may be embedded (base64 of a
// gzip-compressed image file). Main thread only.
class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // Where live particles go when the emitter moves: FREE particles stay where they
    // were emitted in the world, RELATIVE ones stay put while the parent moves the
    // emitter, GROUPED ones move with the emitter.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    // Emits for ever; as duration.
    static constexpr float DURATION_INFINITY = -1.0f;
    // Particles keep their start size; as end size.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    // Particles keep their start radius; as end radius.
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    // Largest pool: four vertices a particle must stay addressable by 16-bit indices.
    static constexpr int MAX_PARTICLES = 16383;
    // Limits of an embedded image: the base64 text, the inflated file and its pixels.
    static constexpr size_t MAX_EMBEDDED_TEXT = 8u * 1024u * 1024u;
    static constexpr int64_t MAX_EMBEDDED_FILE = 16 * 1024 * 1024;
    static constexpr int MAX_EMBEDDED_SIDE = 2048;
    // The pool a bare init makes.
    static constexpr int DEFAULT_PARTICLES = 150;
    // Priority of the per-frame update.
    static constexpr int UPDATE_PRIORITY = 1;

    // One pool entry. Positions are relative to the emitter origin; colours per second
    // and sizes per second are the deltas of a linear change over the particle's life.
    struct Particle {
        Vec2 pos;
        Vec2 startPos;
        Color4F color;
        Color4F deltaColor;
        float size;
        float deltaSize;
        float rotation;
        float deltaRotation;
        float timeToLive;
        // Gravity mode.
        struct {
            Vec2 dir;
            float radialAccel;
            float tangentialAccel;
        } modeA;
        // Radius mode; angles in radians, degreesPerSecond too despite its name.
        struct {
            float angle;
            float degreesPerSecond;
            float radius;
            float deltaRadius;
        } modeB;
    };

    ParticleSystem();
    ~ParticleSystem() override;

    // Reads the property list at the path (found through the file utilities); texture
    // names in it are relative to the list's folder. False (logged) when the list is
    // missing or malformed.
    bool initWithFile(const std::string& plistFile);
    // The configuration in the dictionary; directory ("" or ending in "/") is where
    // texture names are looked for.
    bool initWithDictionary(const VariantMap& dictionary, const std::string& directory);
    // An empty pool of the size (clamped to MAX_PARTICLES; negative refused), the
    // default blend function, gravity mode, free positions.
    virtual bool initWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(DEFAULT_PARTICLES); }

    // Active again from the start; live particles die in the next update.
    void resetSystem();
    // Emits no more; live particles play out.
    void stopSystem();
    bool isFull() const { return _particleCount >= _totalParticles; }
    // Emits one particle; false when the pool in use is full.
    bool addParticle();

    // Hands a live particle and its drawing position to the drawing subclass.
    virtual void updateQuadWithParticle(Particle* /*particle*/, const Vec2& /*newPosition*/) {}
    // After each update of a visible system.
    virtual void postStep() {}
    virtual void updateWithNoTime() { update(0.0f); }

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode; the accessors work in either mode.
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { _modeA.gravity = gravity; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { _modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { _modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float t) { _modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _modeA.rotationIsDir = t; }

    // Radius mode; the accessors work in either mode.
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float startRadius) { _modeB.startRadius = startRadius; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float v) { _modeB.startRadiusVar = v; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float endRadius) { _modeB.endRadius = endRadius; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float v) { _modeB.endRadiusVar = v; }
    // Degrees per second.
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual int getTotalParticles() const { return _totalParticles; }
    // At most the pool's size here (a larger count is clamped, logged); drawing
    // subclasses grow the pool.
    virtual void setTotalParticles(int totalParticles);

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Matches the opacity handling to the texture: a premultiplied texture drawn with
    // the premultiplied blend gets premultiplied vertex colours; a straight one gets
    // the straight-alpha blend.
    virtual void updateBlendFunc();

    // Emitter properties.
    int getParticleCount() const { return _particleCount; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& position) { _sourcePosition = position; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& variance) { _posVar = variance; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float size) { _startSizeVar = size; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float size) { _endSizeVar = size; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spin) { _startSpinVar = spin; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spin) { _endSpinVar = spin; }
    float getEmissionRate() const { return _emissionRate; }
    // Particles per second; a negative or non-finite rate is refused (logged).
    void setEmissionRate(float rate);
    float getElapsed() const { return _elapsed; }
    float getEmitCounter() const { return _emitCounter; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(int flipped) { _yCoordFlipped = flipped; }
    const std::string& getConfigName() const { return _configName; }
    const std::string& getPlistFile() const { return _plistFile; }
    const Particle* getParticles() const { return _particles.get(); }
    // The particles handed to the drawing subclass in the last update.
    int getParticleIndex() const { return _particleIdx; }

    // The particles' own random sequence, so effects never disturb other draws.
    void setRandomSeed(uint32_t seed) { _random.seed(seed); }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    using Node::setScale;
    void setRotation(float rotation) override;
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // Decodes an embedded texture: base64, then gzip or zlib, then any image format.
    // Null (logged, naming the plist) when a step fails or a limit is passed.
    static Image* decodeEmbeddedImage(const std::string& base64Text, const std::string& plistFile);

protected:
    struct ParticleArray {
        void operator()(Particle* particles) const { delete[] particles; }
    };
    using ParticlePool = std::unique_ptr<Particle[], ParticleArray>;

    // A zeroed pool of the size, or null when it cannot be allocated.
    static ParticlePool allocatePool(int count);
    // Takes the new pool as the whole pool in use; no particle is live afterwards.
    void replacePool(ParticlePool pool, int count);

    // Uniform in [-1, 1).
    float random11();

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } _modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } _modeB;

    ParticlePool _particles;
    std::string _configName;
    float _emitCounter = 0.0f;
    int _particleIdx = 0;
    bool _transformSystemDirty = false;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr; // one reference
    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;

private:
    void initParticle(Particle& particle);
    void emit(float dt);
    void moveParticle(Particle& particle, float dt) const;
    // Copies the last live particle over the one at the index.
    void killParticle(int index);
    // Leaves the parent once the system is finished; true when it did.
    bool finishIfDone();
    Vec2 currentPosition() const;

    void readEmitter(const VariantMap& dictionary);
    // The list's path for log lines.
    const char* sourceName() const;
    bool readModes(const VariantMap& dictionary);
    void readGravityMode(const VariantMap& dictionary);
    void readRadiusMode(const VariantMap& dictionary);
    bool loadTexture(const VariantMap& dictionary, const std::string& directory);
    bool loadEmbeddedTexture(const std::string& base64Text, const std::string& textureName);

    std::mt19937 _random;
};

} // namespace engine
