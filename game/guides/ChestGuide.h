#pragma once

class GuideManage;

// Map guide 10010: one chest draw (open the chest, draw once, claim, close), then
// renovation on the upgrade screen: the decoration storehouse opened from it and the
// first listed decoration equipped. It ends with the upgrade screen open.
class ChestGuide {
public:
    static constexpr int kGuideId = 10010;

    static void registerWith(GuideManage* guide);
    static bool guide_10010(GuideManage* guide);
};
