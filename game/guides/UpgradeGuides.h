#pragma once

#include "engine/core/Vec2.h"

class GuideManage;

// The map guides that teach the upgrade screen: open it from the main menu, pick a
// furnishing, start its upgrade, finish it at once and read the result (parts U1 to U7).
// 10003 (the drinks counter) then walks into level 3; 10004, 10005 and 10007 leave the
// player on the upgrade screen.
class UpgradeGuides {
public:
    static constexpr int kDrinksGuide = 10003;
    static constexpr int kCounterGuide = 10004;
    static constexpr int kChairsGuide = 10005;
    static constexpr int kCashDeskGuide = 10007;

    // What one guide does differently along the walk-through.
    struct Walk {
        const char* panel = "";   // the kind's panel on the upgrade screen
        const char* picture = ""; // the kind's picture P in it
        int firstStep = 1;        // the sub-step of U1
        engine::Vec2 pictureOffset; // of U2's dialogue
        bool pictureBand = false;   // U2 takes the window-wide band at P's height
        engine::Vec2 upgradeOffset; // of U3's dialogue
        bool dropUpgradeBadge = true;
        engine::Vec2 finishOffset;  // of U4's dialogue
        // The hand's anchor: low enough on the hand that it stays below the countdown.
        float finishAnchorY = 0.85f;
        float holeLowered = 20.0f;
        float holeTaller = 50.0f;
    };

    static void registerWith(GuideManage* guide);

    static bool guide_10003(GuideManage* guide);
    static bool guide_10004(GuideManage* guide);
    static bool guide_10005(GuideManage* guide);
    static bool guide_10007(GuideManage* guide);

    // Part `part` (1 to 7) of the walk-through; U3 and U7 show no dialogue of their own
    // (each guide shows its own first).
    static void walkPart(GuideManage* guide, const Walk& walk, int part, bool darkClosing = false);
    // Sub-steps 1 to 7 walk through, 8 leaves the player on the upgrade screen; false past it.
    static bool walkOrStay(GuideManage* guide, const Walk& walk);
};
