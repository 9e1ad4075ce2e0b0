/*
 * Records the tutorial dialogue calls as text. setLayer also keeps the page for getPage, and each
 * showDuiHua overload joins its pieces into one entry.
 */
#include "game/YinDaoLayer.h"

YinDaoLayer* YinDaoLayer::create()
{
    return engine::createAutoreleased<YinDaoLayer>();
}

bool YinDaoLayer::init()
{
    // Adds no close button and no touch blocking, unlike the pop-ups, so whoever shows this layer
    // has to remove it.
    return initStandIn("YinDaoLayer", engine::Size(600.0f, 140.0f), engine::Color4B(250, 240, 220, 235));
}

void YinDaoLayer::setLayer(int page)
{
    _page = page;
    record("setLayer " + std::to_string(page));
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& text, int)
{
    // The unnamed number is neither recorded nor stored in _page.
    record(std::string("showDuiHua ") + (hint ? "hint " : "") + text);
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& a, const std::string& b)
{
    // With hint set, pieces "x" and "y" give "showDuiHua hint x|y".
    record(std::string("showDuiHua ") + (hint ? "hint " : "") + a + "|" + b);
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& a, const std::string& b, const std::string& c)
{
    record(std::string("showDuiHua ") + (hint ? "hint " : "") + a + "|" + b + "|" + c);
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& movement, const std::string& a, const std::string& b,
    const std::string& c)
{
    record(std::string("showDuiHua ") + (hint ? "hint " : "") + movement + ": " + a + "|" + b + "|" + c);
}
