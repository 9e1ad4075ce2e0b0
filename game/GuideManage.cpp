#include "game/GuideManage.h"

#include "game/UserData.h"

void GuideManage::resetGuide()
{
    ++_resets;
    UserData::getInstance()->setIsYinDao(false);
}

void GuideManage::startMapGuide(int level)
{
    _lastMapGuide = level;
}
