/*
 * Shows text by drawing it into a texture and holding that in one child sprite. init stores the
 * font settings and calls setString, which passes a changed text to redraw; redraw replaces the
 * sprite and fits the node's size to it.
 */
#include "game/StandInLabel.h"

#include "engine/core/Log.h"
#include "engine/platform/FontDefinition.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

StandInLabel* StandInLabel::create(const std::string& text, int fontSize, const engine::Color3B& colour)
{
    return engine::createAutoreleased<StandInLabel>(text, fontSize, colour);
}

bool StandInLabel::init(const std::string& text, int fontSize, const engine::Color3B& colour)
{
    if (!engine::Node::init()) {
        return false;
    }
    // Size and colour must be set before setString, because redraw reads them.
    _fontSize = fontSize;
    _colour = colour;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setString(text);
    return true;
}

void StandInLabel::setString(const std::string& text)
{
    // Without a sprite the same text is drawn again, so a failed draw can be retried.
    if (text == _text && _sprite != nullptr) {
        return;
    }
    _text = text;
    redraw();
}

void StandInLabel::redraw()
{
    if (_sprite != nullptr) {
        _sprite->removeFromParent();
        _sprite = nullptr;
    }
    // Empty or undrawable text leaves the label with no size.
    setContentSize(engine::Size());
    if (_text.empty()) {
        return;
    }
    engine::FontDefinition font;
    font.fontName = "WenQuanYi Micro Hei"; // the game's own face, Chinese included
    font.fontSize = _fontSize;
    font.fontFillColor = _colour;
    engine::Texture2D* texture = new engine::Texture2D();
    const bool drawn = texture->initWithString(_text.c_str(), font);
    if (drawn) {
        _sprite = engine::Sprite::createWithTexture(texture);
    }
    // Gives up the reference from new; a sprite made above holds its own.
    texture->release();
    if (_sprite == nullptr) {
        engine::log("StandInLabel: could not draw the text '%s'", _text.c_str());
        return;
    }
    const engine::Size size = _sprite->getContentSize();
    setContentSize(size);
    _sprite->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    addChild(_sprite);
}
