/*
 * Simulates a pool of short-lived particles for a scene node, set up from a key-value dictionary
 * or by a plain particle count. Sizing the pool resets blending, position type and mode, so the
 * dictionary's settings are read only after it. While the node is on stage, each update emits new
 * particles, ages and moves the living ones, hands each survivor to updateQuadWithParticle and
 * ends with postStep. The living particles fill slots 0 to _particleCount - 1 without gaps, and
 * emission, movement and removal all rely on that.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sys/types.h>

#include "engine/core/Base64.h"
#include "engine/core/InflateUtils.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Each system starts its own sequence; the same run of systems gives the same effects.
uint32_t nextSeed()
{
    static uint32_t counter = 0;
    return 0x5EED0000u + counter++;
}

// Change per second that takes the start value to the end value over the life; a
// particle without life changes nothing (it dies in the next update anyway).
float perSecond(float start, float end, float life)
{
    // For example, a size going from 10 to 4 over 3 seconds changes by -2 per second. The test
    // also keeps a life of 0 from dividing by zero.
    return life > 0.0f ? (end - start) / life : 0.0f;
}

bool hasKey(const VariantMap& dictionary, const char* key)
{
    return dictionary.find(key) != dictionary.end();
}

// The reference points into the dictionary or at the shared null value, so it must not outlive the
// dictionary.
const Variant& valueOf(const VariantMap& dictionary, const char* key)
{
    const auto found = dictionary.find(key);
    return found != dictionary.end() ? found->second : Variant::Null;
}

// A missing key reads as 0; a value that is not a finite number too (logged).
float readFloat(const VariantMap& dictionary, const char* key)
{
    const float value = valueOf(dictionary, key).asFloat();
    if (!std::isfinite(value)) {
        log("ParticleSystem: \"%s\" is not a finite number; 0 used", key);
        return 0.0f;
    }
    return value;
}

int readInt(const VariantMap& dictionary, const char* key)
{
    return valueOf(dictionary, key).asInt();
}

// Joins the prefix with each channel name, so "startColor" reads startColorRed, startColorGreen,
// startColorBlue and startColorAlpha.
Color4F readColor(const VariantMap& dictionary, const char* prefix)
{
    const std::string name(prefix);
    return Color4F(readFloat(dictionary, (name + "Red").c_str()), readFloat(dictionary, (name + "Green").c_str()),
        readFloat(dictionary, (name + "Blue").c_str()), readFloat(dictionary, (name + "Alpha").c_str()));
}

// A real blend factor as a whole number; -1 (no factor) when out of range.
int64_t wholeFactor(float value)
{
    // The range is tested before rounding because llround has no defined result for values that do
    // not fit its type. A NaN fails both comparisons and also gives -1.
    return value >= 0.0f && value <= 65535.0f ? std::llround(value) : -1;
}

// Some editors write the factors as reals: those files carry a "configName".
BlendFunc readBlendFunc(const VariantMap& dictionary, bool realFactors)
{
    const int64_t source =
        realFactors ? wholeFactor(readFloat(dictionary, "blendFuncSource")) : readInt(dictionary, "blendFuncSource");
    const int64_t destination = readInt(dictionary, "blendFuncDestination");
    // Both factors are checked while still 64-bit signed numbers, so a negative value is caught
    // here instead of turning into a large GLenum in the casts below.
    if (!isBlendFactor(source) || !isBlendFactor(destination)) {
        log("ParticleSystem: blend factors %lld, %lld are not GL blend factors; premultiplied blending used",
            static_cast<long long>(source), static_cast<long long>(destination));
        return BlendFunc::PREMULTIPLIED_ALPHA;
    }
    return BlendFunc{static_cast<GLenum>(source), static_cast<GLenum>(destination)};
}

// Texture names in a list are relative to the list's folder, whatever folder the
// editor that wrote it put in front.
std::string textureNameIn(const std::string& name, const std::string& directory)
{
    // With the directory "fx/", both "fire.png" and "old/fire.png" become "fx/fire.png", while
    // "fx/fire.png" stays as it is. With an empty directory the name is returned unchanged. The
    // directory must end in a slash, since it is simply put in front.
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        if (!directory.empty() && name.compare(0, slash + 1, directory) != 0) {
            return directory + name.substr(slash + 1);
        }
        return name;
    }
    return directory.empty() || name.empty() ? name : directory + name;
}

// Lookups of optional files stay quiet for as long as it lives.
class QuietFileLookups {
public:
    // Remembers the earlier setting instead of assuming it was on, so nested use restores the
    // right value. Copying is disabled because a second destructor would restore the setting again
    // at the wrong time.
    QuietFileLookups()
        : _previous(FileUtils::getInstance()->isPopupNotify())
    {
        FileUtils::getInstance()->setPopupNotify(false);
    }
    ~QuietFileLookups() { FileUtils::getInstance()->setPopupNotify(_previous); }
    QuietFileLookups(const QuietFileLookups&) = delete;
    QuietFileLookups& operator=(const QuietFileLookups&) = delete;

private:
    bool _previous;
};

// Buffers from the decoders are released with free, not delete[]. A unique_ptr does not call its
// deleter for null, so a decoder that produced nothing needs no special case.
struct FreeBlock {
    void operator()(unsigned char* block) const { std::free(block); }
};
using MallocBlock = std::unique_ptr<unsigned char, FreeBlock>;

// Base64 of a gzip or zlib stream of an image file; null with the reason otherwise.
Image* decodeImageText(const std::string& text, const char** why)
{
    // Runs before the size is narrowed to 32 bits for base64Decode.
    if (text.size() > ParticleSystem::MAX_EMBEDDED_TEXT) {
        *why = "its text is too long";
        return nullptr;
    }
    unsigned char* decodedBytes = nullptr;
    const uint32_t decodedLength = base64Decode(text.data(), static_cast<uint32_t>(text.size()), &decodedBytes);
    // Takes ownership before the length is looked at, so the early returns below release the
    // buffer too.
    const MallocBlock decoded(decodedBytes);
    if (decodedLength == 0) {
        *why = "it is not base64";
        return nullptr;
    }
    unsigned char* inflatedBytes = nullptr;
    const int64_t inflatedLength = InflateUtils::inflateMemory(decoded.get(), decodedLength, &inflatedBytes);
    const MallocBlock inflated(inflatedBytes);
    if (inflatedLength <= 0) {
        *why = "it is not gzip or zlib data";
        return nullptr;
    }
    if (inflatedLength > ParticleSystem::MAX_EMBEDDED_FILE) {
        *why = "it inflates beyond the size limit";
        return nullptr;
    }
    // On success the caller receives this reference and must release it. On both failure branches
    // it is released here.
    auto* image = new Image();
    if (!image->initWithImageData(inflated.get(), static_cast<ssize_t>(inflatedLength))) {
        *why = "it is not an image";
    } else if (image->getWidth() > ParticleSystem::MAX_EMBEDDED_SIDE
        || image->getHeight() > ParticleSystem::MAX_EMBEDDED_SIDE) {
        *why = "the image is larger than the size limit";
    } else {
        return image;
    }
    image->release();
    return nullptr;
}

} // namespace

ParticleSystem::ParticleSystem()
    : _random(nextSeed())
{
}

ParticleSystem::~ParticleSystem()
{
    // Gives back the reference setTexture holds; the pool is freed by its own smart pointer.
    if (_texture != nullptr) {
        _texture->release();
    }
}

// Configuration

bool ParticleSystem::initWithFile(const std::string& plistFile)
{
    FileUtils* files = FileUtils::getInstance();
    // Stored before anything is parsed, because sourceName uses it in log messages and
    // loadEmbeddedTexture builds its cache key from it.
    _plistFile = files->fullPathForFilename(plistFile);
    const VariantMap dictionary = files->getValueMapFromFile(_plistFile);
    if (dictionary.empty()) {
        log("ParticleSystem: %s holds no particle configuration", plistFile.c_str());
        return false;
    }
    // The folder comes from the name as given, not from the resolved path, and keeps its final
    // slash: "fx/fire.plist" gives "fx/", and a bare "fire.plist" gives an empty string.
    const size_t slash = plistFile.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, directory);
}

bool ParticleSystem::initWithDictionary(const VariantMap& dictionary, const std::string& directory)
{
    // Must come first: it resets the blend function and the emitter mode, which would otherwise
    // wipe out what readEmitter and readModes store.
    if (!initWithTotalParticles(readInt(dictionary, "maxParticles"))) {
        return false;
    }
    // Must be set before readEmitter and readModes, which choose between real and whole number
    // formats by whether this name is empty.
    _configName = valueOf(dictionary, "configName").asString();
    readEmitter(dictionary);
    if (!readModes(dictionary)) {
        return false;
    }
    _life = readFloat(dictionary, "particleLifespan");
    _lifeVar = readFloat(dictionary, "particleLifespanVariance");
    if (_life > 0.0f) {
        // The rate that keeps the pool about full: 100 particles living 2 seconds each give 50 per
        // second, so births balance deaths.
        _emissionRate = static_cast<float>(_totalParticles) / _life;
    } else {
        _emissionRate = 0.0f;
        log("ParticleSystem: %s has a particle lifespan of %g; it emits nothing", sourceName(), _life);
    }
    // Cleared before the texture is loaded, because setTexture may turn it on through
    // updateBlendFunc. That step also needs the blend function that readEmitter has already
    // stored.
    _opacityModifyRGB = false;
    if (!loadTexture(dictionary, directory)) {
        return false;
    }
    _yCoordFlipped = hasKey(dictionary, "yCoordFlipped") ? readInt(dictionary, "yCoordFlipped") : 1;
    return true;
}

void ParticleSystem::readEmitter(const VariantMap& dictionary)
{
    _angle = readFloat(dictionary, "angle");
    _angleVar = readFloat(dictionary, "angleVariance");
    _duration = readFloat(dictionary, "duration");
    _blendFunc = readBlendFunc(dictionary, !_configName.empty());

    _startColor = readColor(dictionary, "startColor");
    _startColorVar = readColor(dictionary, "startColorVariance");
    _endColor = readColor(dictionary, "finishColor");
    _endColorVar = readColor(dictionary, "finishColorVariance");

    _startSize = readFloat(dictionary, "startParticleSize");
    _startSizeVar = readFloat(dictionary, "startParticleSizeVariance");
    _endSize = readFloat(dictionary, "finishParticleSize");
    _endSizeVar = readFloat(dictionary, "finishParticleSizeVariance");

    // Moves the node itself. The separate _sourcePosition, which initParticle adds to each birth
    // position, is left untouched.
    setPosition(readFloat(dictionary, "sourcePositionx"), readFloat(dictionary, "sourcePositiony"));
    _posVar = Vec2(readFloat(dictionary, "sourcePositionVariancex"), readFloat(dictionary, "sourcePositionVariancey"));

    _startSpin = readFloat(dictionary, "rotationStart");
    _startSpinVar = readFloat(dictionary, "rotationStartVariance");
    _endSpin = readFloat(dictionary, "rotationEnd");
    _endSpinVar = readFloat(dictionary, "rotationEndVariance");
}

// The pointer may refer to the characters of _plistFile, so use it at once and do not keep it
// across a change of that string.
const char* ParticleSystem::sourceName() const
{
    return _plistFile.empty() ? "the particle configuration" : _plistFile.c_str();
}

// Stores the mode and reads only that mode's settings; the other mode's fields keep their earlier
// values. An unknown type fails the whole initialisation.
bool ParticleSystem::readModes(const VariantMap& dictionary)
{
    const int mode = readInt(dictionary, "emitterType");
    if (mode == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        readGravityMode(dictionary);
        return true;
    }
    if (mode == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        readRadiusMode(dictionary);
        return true;
    }
    log("ParticleSystem: %s has emitter type %d; only 0 (gravity) and 1 (radius) exist", sourceName(), mode);
    return false;
}

void ParticleSystem::readGravityMode(const VariantMap& dictionary)
{
    _modeA.gravity = Vec2(readFloat(dictionary, "gravityx"), readFloat(dictionary, "gravityy"));
    _modeA.speed = readFloat(dictionary, "speed");
    _modeA.speedVar = readFloat(dictionary, "speedVariance");
    _modeA.radialAccel = readFloat(dictionary, "radialAcceleration");
    _modeA.radialAccelVar = readFloat(dictionary, "radialAccelVariance");
    _modeA.tangentialAccel = readFloat(dictionary, "tangentialAcceleration");
    _modeA.tangentialAccelVar = readFloat(dictionary, "tangentialAccelVariance");
    _modeA.rotationIsDir = valueOf(dictionary, "rotationIsDir").asBool();
}

void ParticleSystem::readRadiusMode(const VariantMap& dictionary)
{
    // Files with a "configName" hold these three as whole numbers.
    const bool whole = !_configName.empty();
    const auto read = [&](const char* key) {
        return whole ? static_cast<float>(readInt(dictionary, key)) : readFloat(dictionary, key);
    };
    // Particles start at the maximum radius and travel towards the minimum, so "max" maps to start
    // and "min" to end. The rotation speed stays in degrees here and is converted for each
    // particle in initParticle.
    _modeB.startRadius = read("maxRadius");
    _modeB.startRadiusVar = readFloat(dictionary, "maxRadiusVariance");
    _modeB.endRadius = read("minRadius");
    _modeB.endRadiusVar = readFloat(dictionary, "minRadiusVariance");
    _modeB.rotatePerSecond = read("rotatePerSecond");
    _modeB.rotatePerSecondVar = readFloat(dictionary, "rotatePerSecondVariance");
}

bool ParticleSystem::loadTexture(const VariantMap& dictionary, const std::string& directory)
{
    // A texture file is tried first and the embedded picture is the fallback. Having neither still
    // counts as success; false is returned only when embedded data is present but cannot be
    // decoded.
    const std::string textureName = textureNameIn(valueOf(dictionary, "textureFileName").asString(), directory);
    if (!textureName.empty()) {
        Texture2D* texture = nullptr;
        {
            // The inner block ends right after the lookup, so the earlier notification setting is
            // back before the result is handled.
            const QuietFileLookups quiet;
            texture = TextureCache::getInstance()->addImage(textureName);
        }
        if (texture != nullptr) {
            setTexture(texture);
            return true;
        }
    }
    const std::string embedded = valueOf(dictionary, "textureImageData").asString();
    if (embedded.empty()) {
        if (!textureName.empty()) {
            log("ParticleSystem: texture %s of %s not found; particles are drawn untextured", textureName.c_str(),
                sourceName());
        }
        return true;
    }
    return loadEmbeddedTexture(embedded, textureName);
}

// Cached under the list's path and the texture name, so lists that share a name (or
// have none) never share a picture by accident, while reloading a list decodes nothing.
bool ParticleSystem::loadEmbeddedTexture(const std::string& base64Text, const std::string& textureName)
{
    TextureCache* cache = TextureCache::getInstance();
    const std::string key = _plistFile + "/" + textureName;
    // Passing no image makes this a pure lookup by key; decoding happens only when nothing is
    // cached.
    Texture2D* texture = cache->addImage(nullptr, key);
    if (texture == nullptr) {
        Image* image = decodeEmbeddedImage(base64Text, sourceName());
        if (image == nullptr) {
            return false;
        }
        texture = cache->addImage(image, key);
        // Drops the reference that came with the decoded image, which is not needed once the cache
        // has handled it.
        image->release();
    }
    setTexture(texture);
    return true;
}

Image* ParticleSystem::decodeEmbeddedImage(const std::string& base64Text, const std::string& plistFile)
{
    const char* why = nullptr;
    Image* image = decodeImageText(base64Text, &why);
    if (image == nullptr) {
        // Each failing path of decodeImageText sets the reason, so why is not null here.
        log("ParticleSystem: the embedded texture of %s cannot be used: %s", plistFile.c_str(), why);
    }
    return image;
}

// Pool

ParticleSystem::ParticlePool ParticleSystem::allocatePool(int count)
{
    // The nothrow form reports a lack of memory as null instead of an exception, and the callers
    // test for it. A count of 0 still yields a non-null, empty array, so null always means
    // failure. The trailing parentheses zero the particles' plain fields.
    return ParticlePool(new (std::nothrow) Particle[static_cast<size_t>(std::max(count, 0))]());
}

// Drops all living particles along with the old pool. _allocatedParticles is the real capacity,
// while _totalParticles is the limit in use, which setTotalParticles may lower later.
void ParticleSystem::replacePool(ParticlePool pool, int count)
{
    _particles = std::move(pool);
    _allocatedParticles = count;
    _totalParticles = count;
    _particleCount = 0;
    _particleIdx = 0;
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    if (numberOfParticles < 0) {
        log("ParticleSystem: a pool of %d particles is refused", numberOfParticles);
        return false;
    }
    if (numberOfParticles > MAX_PARTICLES) {
        log("ParticleSystem: a pool of %d particles is larger than %d; clamped", numberOfParticles, MAX_PARTICLES);
        numberOfParticles = MAX_PARTICLES;
    }
    // Allocated into a local first, so on failure the old pool and all settings stay as they were.
    ParticlePool pool = allocatePool(numberOfParticles);
    if (pool == nullptr) {
        log("ParticleSystem: a pool of %d particles cannot be allocated", numberOfParticles);
        return false;
    }
    replacePool(std::move(pool), numberOfParticles);
    _isActive = true;
    _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

// Moves the limit within the existing pool and never reallocates: with a pool of 200, a request
// for 500 becomes 200. When the limit drops below the number alive, no particle is cut off;
// emission just waits until enough have died.
void ParticleSystem::setTotalParticles(int totalParticles)
{
    if (totalParticles < 0 || totalParticles > _allocatedParticles) {
        log("ParticleSystem: %d particles do not fit a pool of %d; clamped", totalParticles, _allocatedParticles);
        totalParticles = std::clamp(totalParticles, 0, _allocatedParticles);
    }
    _totalParticles = totalParticles;
}

void ParticleSystem::setEmissionRate(float rate)
{
    // Written as a negated comparison so that NaN is refused as well. An infinite rate would make
    // the interval in emit 0, and its loop would then fill the whole pool at once.
    if (!(rate >= 0.0f) || !std::isfinite(rate)) {
        log("ParticleSystem: emission rate %g refused; it stays %g", rate, _emissionRate);
        return;
    }
    _emissionRate = rate;
}

// Emission

float ParticleSystem::random11()
{
    // 24 random bits are exact in a float, so the result never rounds up to 1.
    const float unit = static_cast<float>(_random() >> 8) * (1.0f / 16777216.0f);
    // Maps [0, 1) to [-1, 1): 0 gives -1 and 0.5 gives 0. Multiplied by a variance, it spreads a
    // value to either side of its base.
    return unit * 2.0f - 1.0f;
}

// Starts the particle in the first free slot and counts it only afterwards, which keeps the living
// ones contiguous. Returns false when there is no room.
bool ParticleSystem::addParticle()
{
    if (isFull()) {
        return false;
    }
    initParticle(_particles[static_cast<size_t>(_particleCount)]);
    ++_particleCount;
    return true;
}

// Draws each property as base plus variance times random11, then turns start and end pairs into
// changes per second. Every draw advances the system's random sequence, so adding, removing or
// reordering one changes the effect a given seed produces.
void ParticleSystem::initParticle(Particle& particle)
{
    // A lifespan of 2 with a variance of 0.5 gives lives from 1.5 to just under 2.5 seconds.
    // Negative results become 0.
    particle.timeToLive = std::max(0.0f, _life + _lifeVar * random11());
    const float life = particle.timeToLive;

    // Matters in gravity mode only: in radius mode moveParticle overwrites the position from angle
    // and radius before it is first drawn.
    particle.pos.x = _sourcePosition.x + _posVar.x * random11();
    particle.pos.y = _sourcePosition.y + _posVar.y * random11();

    Color4F start;
    // Both ends are clamped before the slope is taken, because moveParticle does not clamp
    // colours. A particle is moved for less than its life, so apart from rounding its colour stays
    // between the two ends.
    start.r = std::clamp(_startColor.r + _startColorVar.r * random11(), 0.0f, 1.0f);
    start.g = std::clamp(_startColor.g + _startColorVar.g * random11(), 0.0f, 1.0f);
    start.b = std::clamp(_startColor.b + _startColorVar.b * random11(), 0.0f, 1.0f);
    start.a = std::clamp(_startColor.a + _startColorVar.a * random11(), 0.0f, 1.0f);
    Color4F end;
    end.r = std::clamp(_endColor.r + _endColorVar.r * random11(), 0.0f, 1.0f);
    end.g = std::clamp(_endColor.g + _endColorVar.g * random11(), 0.0f, 1.0f);
    end.b = std::clamp(_endColor.b + _endColorVar.b * random11(), 0.0f, 1.0f);
    end.a = std::clamp(_endColor.a + _endColorVar.a * random11(), 0.0f, 1.0f);
    particle.color = start;
    particle.deltaColor = Color4F(perSecond(start.r, end.r, life), perSecond(start.g, end.g, life),
        perSecond(start.b, end.b, life), perSecond(start.a, end.a, life));

    particle.size = std::max(0.0f, _startSize + _startSizeVar * random11());
    // The marker is compared with the configured end size, before any variance. When it is set,
    // the size stays constant and the end variance is ignored.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        particle.deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, _endSize + _endSizeVar * random11());
        particle.deltaSize = perSecond(particle.size, endSize, life);
    }

    const float startSpin = _startSpin + _startSpinVar * random11();
    const float endSpin = _endSpin + _endSpinVar * random11();
    particle.rotation = startSpin;
    particle.deltaRotation = perSecond(startSpin, endSpin, life);

    // Records where the emitter was at birth, in world space for FREE and in the parent's space
    // for RELATIVE. The cases must match currentPosition, because update subtracts one from the
    // other. Grouped particles leave the field alone, as update does not read it for them.
    if (_positionType == PositionType::FREE) {
        particle.startPos = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        particle.startPos = _position;
    }

    const float angle = (_angle + _angleVar * random11()) * kDegreesToRadians;
    if (_emitterMode == Mode::GRAVITY) {
        const float speed = _modeA.speed + _modeA.speedVar * random11();
        // The direction doubles as the velocity: an angle of 90 degrees and a speed of 100 give
        // (0, 100) units per second.
        particle.modeA.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        particle.modeA.radialAccel = _modeA.radialAccel + _modeA.radialAccelVar * random11();
        particle.modeA.tangentialAccel = _modeA.tangentialAccel + _modeA.tangentialAccelVar * random11();
        if (_modeA.rotationIsDir) {
            // atan2 measures counter-clockwise, and the minus sign turns that into a clockwise
            // angle: a particle heading straight up gets -90. It replaces the start spin only at
            // birth; deltaRotation computed above still applies afterwards.
            particle.rotation = std::atan2(particle.modeA.dir.y, particle.modeA.dir.x) * -kRadiansToDegrees;
        }
    } else {
        const float startRadius = _modeB.startRadius + _modeB.startRadiusVar * random11();
        const float endRadius = _modeB.endRadius + _modeB.endRadiusVar * random11();
        particle.modeB.radius = startRadius;
        // The marker is tested on the configured value, not on the randomised end radius. The end
        // radius is drawn in either case, so the random sequence advances equally.
        particle.modeB.deltaRadius =
            _modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS ? 0.0f : perSecond(startRadius, endRadius, life);
        particle.modeB.angle = angle;
        // Despite its name, the field holds radians per second, matching the angle in radians: 180
        // degrees per second are stored as about 3.14.
        particle.modeB.degreesPerSecond =
            (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * random11()) * kDegreesToRadians;
    }
}

// Restarts emission and marks the living particles as expired instead of emptying the pool. The
// next update removes them in its loop, and until then they still occupy their slots while emit
// runs.
void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    for (int i = 0; i < _particleCount; ++i) {
        _particles[static_cast<size_t>(i)].timeToLive = 0.0f;
    }
}

// Stops emission only; living particles carry on until they expire. Clearing the counter keeps
// time saved up before the stop from causing extra births after a restart.
void ParticleSystem::stopSystem()
{
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

// Update

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // Scheduled after the base call, since entries of a node that is not running start paused.
    scheduleUpdateWithPriority(UPDATE_PRIORITY);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// The duration runs whether or not the rate emits anything, so a system that cannot
// emit still finishes.
void ParticleSystem::emit(float dt)
{
    if (_emissionRate > 0.0f) {
        // Despite its name, this is the time between two births. At 50 particles per second it is
        // 0.02; with an empty counter and a frame of 0.05 seconds, two particles are born and 0.01
        // is carried over to the next frame.
        const float rate = 1.0f / _emissionRate;
        // Time is not saved up while the pool is full; otherwise a burst would follow as soon as
        // slots came free.
        if (_particleCount < _totalParticles) {
            _emitCounter += dt;
        }
        // The limit in the condition also bounds the loop, so a very long frame can create no more
        // particles than there are free places.
        while (_particleCount < _totalParticles && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
    }
    _elapsed += dt;
    if (_duration != DURATION_INFINITY && _duration < _elapsed) {
        stopSystem();
    }
}

// The emitter's present origin, in the same space initParticle used for startPos. Grouped systems
// get zero, which update does not use.
Vec2 ParticleSystem::currentPosition() const
{
    switch (_positionType) {
    case PositionType::FREE:
        return convertToWorldSpace(Vec2::ZERO);
    case PositionType::RELATIVE:
        return _position;
    default:
        return Vec2::ZERO;
    }
}

void ParticleSystem::moveParticle(Particle& particle, float dt) const
{
    // Multiplies only the vertical part of the movement, so 1 leaves it alone and -1 mirrors it.
    const float flipped = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == Mode::GRAVITY) {
        // getNormalized leaves (0, 0) as it is: no pull at the origin.
        Vec2 radial = particle.pos.getNormalized();
        // The outward direction turned 90 degrees counter-clockwise, so (1, 0) becomes (0, 1). It
        // must be computed before the next line scales radial, or the radial acceleration would
        // leak into the tangential one.
        const Vec2 tangential = Vec2(-radial.y, radial.x) * particle.modeA.tangentialAccel;
        radial = radial * particle.modeA.radialAccel;
        // Velocity is updated first and the new velocity then moves the particle. The flip applies
        // to the step alone, so the stored velocity keeps its sign from frame to frame.
        particle.modeA.dir = particle.modeA.dir + (radial + tangential + _modeA.gravity) * dt;
        const Vec2 step = particle.modeA.dir * dt;
        particle.pos = particle.pos + Vec2(step.x, step.y * flipped);
    } else {
        // The position is worked out afresh from angle and radius, not accumulated. The minus
        // signs put the particle opposite its angle: angle 0 with radius 10 lies at (-10, 0).
        particle.modeB.angle += particle.modeB.degreesPerSecond * dt;
        particle.modeB.radius += particle.modeB.deltaRadius * dt;
        particle.pos.x = -std::cos(particle.modeB.angle) * particle.modeB.radius;
        particle.pos.y = -std::sin(particle.modeB.angle) * particle.modeB.radius * flipped;
    }
    particle.color.r += particle.deltaColor.r * dt;
    particle.color.g += particle.deltaColor.g * dt;
    particle.color.b += particle.deltaColor.b * dt;
    particle.color.a += particle.deltaColor.a * dt;
    particle.size = std::max(0.0f, particle.size + particle.deltaSize * dt);
    particle.rotation += particle.deltaRotation * dt;
}

// Fills the gap with the last living particle, so removal takes constant time but does not keep
// the order. With 5 alive, killing index 1 copies slot 4 into slot 1 and leaves 4. The index must
// refer to a living particle.
void ParticleSystem::killParticle(int index)
{
    const int last = _particleCount - 1;
    if (index != last) {
        _particles[static_cast<size_t>(index)] = _particles[static_cast<size_t>(last)];
    }
    --_particleCount;
}

void ParticleSystem::update(float dt)
{
    if (_isActive) {
        // Runs before the loop, so particles born in this frame are aged, moved and passed on in
        // this same update.
        emit(dt);
    }
    // The index is a member, not a local variable, so while updateQuadWithParticle runs it tells
    // which slot is being handled.
    _particleIdx = 0;
    // Taken once, so all particles of this frame are placed against the same emitter position.
    const Vec2 current = currentPosition();
    while (_particleIdx < _particleCount) {
        Particle& particle = _particles[static_cast<size_t>(_particleIdx)];
        particle.timeToLive -= dt;
        // The negated test also removes a particle whose remaining life is NaN, which would
        // otherwise never expire.
        if (!(particle.timeToLive > 0.0f)) {
            killParticle(_particleIdx);
            // The index does not advance, because this slot now holds the former last particle,
            // which has not had its step yet. After the removal the reference above no longer
            // means the particle that died.
            continue;
        }
        moveParticle(particle, dt);
        // Subtracts how far the emitter has moved since the birth, so the particle does not follow
        // it. Born with the emitter at x 100 and seen when it is at 130, a particle at x 5 is
        // placed at -25, which is still 105 outside for an unscaled, unrotated node.
        const Vec2 newPosition =
            _positionType == PositionType::GROUPED ? particle.pos : particle.pos - (current - particle.startPos);
        updateQuadWithParticle(&particle, newPosition);
        ++_particleIdx;
    }
    // The system may just have been removed from its parent, so nothing more is done for this
    // frame.
    if (finishIfDone()) {
        return;
    }
    _transformSystemDirty = false;
    // An invisible system keeps simulating and skips only this last step, so it appears in its
    // current state when shown again.
    if (_visible) {
        postStep();
    }
}

// The parent's removal may drop the last reference while this update still runs: the
// system keeps itself alive until the end of the frame.
bool ParticleSystem::finishIfDone()
{
    // Finishing needs both a stopped emitter and no particle left alive, so the last ones fade out
    // before the node goes.
    if (!_isAutoRemoveOnFinish || _isActive || _particleCount > 0) {
        return false;
    }
    // Done even without a parent, so a finished system that is not in a tree stops updating too.
    unscheduleUpdate();
    if (_parent != nullptr) {
        retain();
        removeFromParentAndCleanup(true);
        autorelease();
    }
    return true;
}

// Texture and blending

void ParticleSystem::setTexture(Texture2D* texture)
{
    // Also keeps the blend settings as they are when the same texture is set again.
    if (texture == _texture) {
        return;
    }
    assignRetained(_texture, texture);
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (blendFunc == _blendFunc) {
        return;
    }
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc()
{
    if (_texture == nullptr) {
        return;
    }
    // Ends up true only when premultiplied blending meets a texture with premultiplied alpha.
    // Premultiplied blending adds the texture's colour unscaled, so a texture with straight alpha
    // would come out too bright and is switched to straight blending. Other blend functions are
    // left as chosen.
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::PREMULTIPLIED_ALPHA) {
        if (_texture->hasPremultipliedAlpha()) {
            _opacityModifyRGB = true;
        } else {
            _blendFunc = BlendFunc::STRAIGHT_ALPHA;
        }
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc == BlendFunc::ADDITIVE;
}

// Switching additive blending off does not bring back the earlier function; it picks the one that
// fits the texture's alpha, with premultiplied as the choice when there is no texture.
void ParticleSystem::setBlendAdditive(bool value)
{
    if (value) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture == nullptr || _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    } else {
        _blendFunc = BlendFunc::STRAIGHT_ALPHA;
    }
}

// Transform changes

void ParticleSystem::setScaleX(float scaleX)
{
    // Notes that the transform has changed since the last update. An update clears the flag once
    // it has gone through all the particles, unless the system finished in it. The setters below
    // do the same.
    _transformSystemDirty = true;
    Node::setScaleX(scaleX);
}

void ParticleSystem::setScaleY(float scaleY)
{
    _transformSystemDirty = true;
    Node::setScaleY(scaleY);
}

void ParticleSystem::setScale(float scale)
{
    _transformSystemDirty = true;
    Node::setScale(scale);
}

void ParticleSystem::setRotation(float rotation)
{
    _transformSystemDirty = true;
    Node::setRotation(rotation);
}

} // namespace engine
