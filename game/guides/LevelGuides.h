#pragma once

class GuideManage;

// The guides that teach the play layer while a level runs: the first levels (1, 2, 3, 5,
// 7), the hint for a hesitant player on level 1 (1002), restocking an ingredient that is
// running out (1003) and the restock prop (1006). Each builder runs one sub-step of its
// guide on the driver and says whether it knows that sub-step. Every step pauses the
// level; only the steps that hand the level back to the player resume it.
class LevelGuides {
public:
    static constexpr int kDrinkGuide = 3;
    static constexpr int kHintGuide = 1002;
    static constexpr int kRestockGuide = 1003;
    static constexpr int kPropGuide = 1006;
    // Spawn interval while the first pot cooks, so the second guest waits for it.
    static constexpr float kFirstPotSpawn = 20.0f;
    static constexpr float kPropWait = 2.0f;
    static constexpr int kRestockUnits = 10;
    static constexpr int kRestockDiamonds = 3;

    // Gives the driver every builder of this file.
    static void registerWith(GuideManage* guide);

    static bool guide_1(GuideManage* guide);
    static bool guide_2(GuideManage* guide);
    static bool guide_3(GuideManage* guide);
    static bool guide_5(GuideManage* guide);
    static bool guide_7(GuideManage* guide);
    static bool guide_1002(GuideManage* guide);
    static bool guide_1003(GuideManage* guide);
    static bool guide_1006(GuideManage* guide);
};
