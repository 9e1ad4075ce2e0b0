#pragma once

#include <string>

#include "engine/widgets/Widget.h"

namespace engine {
class ParticleSystemQuad;
} // namespace engine

// A widget showing a particle system made from a particle file, with its emitter at the
// widget's origin. Layout files place it under the class name "CustomParticleWidget".
class CustomParticleWidget : public engine::ui::Widget {
public:
    static CustomParticleWidget* create();
    static engine::Ref* createInstance() { return create(); }

    std::string getDescription() const override { return "CustomParticleWidget"; }

    // Replaces the particle system with one made from file; a file that makes none
    // leaves the widget without particles (logged).
    void setPlist(const char* file);
    engine::ParticleSystemQuad* getParticleSystem() const { return _particle; }
    const std::string& getPlist() const { return _plist; }

protected:
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    void removeParticleSystem();

    engine::ParticleSystemQuad* _particle = nullptr; // a protected child
    std::string _plist;
};
