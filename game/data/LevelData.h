#pragma once

#include <string>
#include <vector>

// One level of "xml/guanka.xml". The chapter of a level is guanka_id / 10.
struct LevelData {
    int guanka_id = 0;
    int shijian = 0;
    int tiaojian_jinbi = 0;
    int tiaojianhaoping = 0;
    int tiaojian_chaping = 0;
    // 1 coins, 2 good reviews, 3 bad reviews (a limit); 0 when the row has no goal.
    int goalKind = 0;
    int goalTarget = 0;
    std::string huoguoleixing;
    std::vector<int> huoguoList;
    std::string gukesudu;
    std::vector<float> gukesuduList;
    std::string NPCleixing;
    std::vector<int> npcList;
    int pingjia1 = 0;
    int pingjia2 = 0;
    int pingjia3 = 0;
    int fuhuojinbi = 0;
    int kaiqileixing = 0;
    bool hasYiboguai = false;
    int yiboguai1 = 0;
    int yiboguai2 = 0;
    int daweiwang = 0;
    int guankaleixing = 0;
    // False when the table's goal or star thresholds for the level cannot be read: such
    // a level is refused at its start, never won (or starred) by any play.
    bool rulesRead = true;
};
