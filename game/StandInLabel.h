#pragma once

#include <string>

#include "engine/core/Color3B.h"
#include "engine/scene/Node.h"
#include "engine/text/LabelProtocol.h"

namespace engine {
class Sprite;
}

// A line of system-font text for the stand-in screens, drawn into a texture whenever
// it changes; its node's anchor is its centre. It answers LabelProtocol, as the text
// widgets of the real screens will.
class StandInLabel : public engine::Node, public engine::LabelProtocol {
public:
    static StandInLabel* create(const std::string& text, int fontSize, const engine::Color3B& colour);

    bool init(const std::string& text, int fontSize, const engine::Color3B& colour);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _text; }

private:
    void redraw();

    std::string _text;
    int _fontSize = 0;
    engine::Color3B _colour;
    engine::Sprite* _sprite = nullptr; // a child
};
