#pragma once

class GuideManage;

// The map guides of the ingredient garden: 10002 opens it from the main menu, collects
// what grew (online; offline it only shows a notice) and walks into level 2; 10006 shows
// the garden's capacity and speed upgrades, online only.
class GardenGuides {
public:
    static constexpr int kFirstGardenGuide = 10002;
    static constexpr int kUpgradeGardenGuide = 10006;

    static void registerWith(GuideManage* guide);

    // 10002 is built by one of its two builders at every sub-step, as the connection is.
    static bool guide_10002(GuideManage* guide);
    static bool guide_10002_offline(GuideManage* guide);
    static bool guide_10006(GuideManage* guide);
};
