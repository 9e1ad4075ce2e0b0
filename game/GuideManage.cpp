/*
 * Keeps track of which guides were requested, while runGuide both enters a guide and ends it in
 * the same call.
 */
#include "game/GuideManage.h"

#include <cstdio>

#include "game/UserData.h"

void GuideManage::resetGuide()
{
    ++_resets;
    _guideId = -1;
    _subStep = 0;
    _running = false;
    UserData::getInstance()->setIsYinDao(false);
}

void GuideManage::startMapGuide(int level)
{
    _lastMapGuide = level;
}

void GuideManage::startNormalGuide(int id)
{
    char key[32];
    std::snprintf(key, sizeof key, "normalGuide_%d", id);
    // Any stored value above 0 counts as done; such a request leaves lastNormalGuide and the
    // current guide unchanged.
    if (UserData::getInstance()->getIntForKey(key, 0) > 0) {
        return;
    }
    _lastNormalGuide = id;
    runGuide(id, 1);
}

void GuideManage::nextStep()
{
    ++_steps;
    // runGuide clears the running flag, so this branch needs an earlier setRunning(true); the
    // request is counted either way.
    if (_running) {
        runGuide(_guideId, _subStep + 1);
    }
}

void GuideManage::runGuide(int id, int subStep)
{
    _guideId = id;
    _subStep = subStep;
    // No guide has a builder yet: each ends where it starts.
    _running = false;
    UserData::getInstance()->setIsYinDao(false);
}
