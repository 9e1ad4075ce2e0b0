/*
 * Keeps at most one particle system as a protected child, along with the file name it came from.
 * setPlist replaces both together, and cloning goes through it as well, so a copy builds its own
 * particle system from the same file.
 */
#include "game/core/CustomParticleWidget.h"

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/scene/ParticleSystemQuad.h"

namespace {

const engine::ObjectFactory::TypeEntry s_registration("CustomParticleWidget", &CustomParticleWidget::createInstance);

} // namespace

CustomParticleWidget* CustomParticleWidget::create()
{
    return engine::createAutoreleased<CustomParticleWidget>();
}

void CustomParticleWidget::setPlist(const char* file)
{
    // Runs before the checks, so each failure below leaves no particles and an empty _plist. As it
    // clears _plist, file must not point into this widget's own string.
    removeParticleSystem();
    if (file == nullptr || *file == '\0') {
        engine::log("particle widget \"%s\": no particle file given; it shows nothing", getName().c_str());
        return;
    }
    engine::ParticleSystemQuad* particle = engine::ParticleSystemQuad::create(file);
    if (particle == nullptr) {
        engine::log("particle widget \"%s\": %s makes no particle system; it shows nothing", getName().c_str(), file);
        return;
    }
    _particle = particle;
    _plist = file;
    addProtectedChild(particle, getLocalZOrder() + 1, -1);
    particle->setPosition(engine::Vec2::ZERO);
}

void CustomParticleWidget::removeParticleSystem()
{
    if (_particle != nullptr) {
        removeProtectedChild(_particle, true);
        _particle = nullptr;
    }
    _plist.clear();
}

void CustomParticleWidget::copySpecialProperties(Widget* model)
{
    auto* source = dynamic_cast<CustomParticleWidget*>(model);
    // A model without a file is skipped, which avoids the log line setPlist writes for an empty
    // name.
    if (source != nullptr && !source->_plist.empty()) {
        setPlist(source->_plist.c_str());
    }
}
