#pragma once

class GuideManage;

// The guides of the main menu: each walks a new player to what opens with the highest
// level reached, pressing the real screens' buttons when the player taps the lit widget.
// Three of them end with the level-start sequence: the next level's image on the map,
// its level panel, then its start button.
class MapGuides {
public:
    static constexpr int kFirstLevelGuide = 10001;

    // Gives the driver every builder of this file.
    static void registerWith(GuideManage* guide);

    static bool guide_10001(GuideManage* guide);

    // The level-start sequence for level `level`, parts 1 to 4.
    struct LevelStart {
        int level = 1;
        int copyZ = 11;         // of the level image's copy on the guide layer
        int yinDaoNum = 0;      // stored when the level starts
        bool holeOnStart = false; // the start button alone lit, else the screen clear
        bool hideDialogueAtStart = false;
    };
    static void levelImageStep(GuideManage* guide, const LevelStart& start);
    static void openLevelStep(GuideManage* guide, const LevelStart& start);
    static void startButtonStep(GuideManage* guide, const LevelStart& start);
    // Presses start for the player; the guide ends.
    static void startStep(GuideManage* guide, const LevelStart& start);
};
