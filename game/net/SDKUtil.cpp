/*
 * Fills the class's statics in one pass: analytics starts first, its online switches are read
 * next, and the view's frame size and the controller come last. Until initUtil runs, the getters
 * give false, a default size and null.
 */
#include "game/net/SDKUtil.h"

#include <string>

#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "hostkit/ServiceSettings.h"
#include "hostkit/UsageAnalytics.h"

bool SDKUtil::_offers = false;
bool SDKUtil::_ischa = false;
bool SDKUtil::_isbanner = false;
engine::Size SDKUtil::_frameSize;
RootViewController* SDKUtil::_controller = nullptr;

void SDKUtil::initUtil(RootViewController* controller)
{
    using hostkit::UsageAnalytics;
    UsageAnalytics::startWithAppkey(hostkit::ServiceSettings::shared().value(kAppKeySetting));
    UsageAnalytics::updateOnlineConfig();
    _offers = UsageAnalytics::getConfigParams("offers") == "1";
    _ischa = UsageAnalytics::getConfigParams("ischa") == "1";
    _isbanner = UsageAnalytics::getConfigParams("isbanner") == "1";

    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // With no GL view yet, the size stays a default engine::Size instead of dereferencing null.
    _frameSize = view != nullptr ? view->getFrameSize() : engine::Size();
    _controller = controller;
}
