#pragma once

#include <string>

// The records the player state keeps in its lists. Plain data: the rules that change
// them are UserData's.

// A prop (id 0 to 7) and how many the player has.
struct daojuData {
    int id = 0;
    int num = 0;
};

// A kitchen utensil or furnishing (id 0 to 14) and its level.
struct chujuData {
    int id = 0;
    int level = 0;
};

// A food material (id 0 to 12) and the player's stock of it.
struct cailiaoData {
    int id = 0;
    int num = 0;
};

// A decoration (id 2001 to 2033). start: 0 not owned, 1 acquired and not started,
// 2 expired, any other value the server time at which its rental started.
struct zhuangshiData {
    int id = 0;
    int type = 0;
    int secs = 0;
    int start = 0;
    int placed = 0;
};

// One food material of the garden: grown units, capacity, seconds to the next unit
// and seconds per unit.
struct zhuangyuanData {
    int id = 0;
    int num = 0;
    int capacity = 0;
    int countdown = 0;
    int interval = 0;
};

// One row of "xml/viplevel.xml"; the n-th row is VIP level n.
struct VIPData {
    int id = 0;
    int viplevel = 0;
    std::string viplibao;
    int czzhuanshi = 0;
    std::string xstq;
    int viptq_1 = 0;
    float viptq_2 = 0.0f;
    int viptq_3 = 0;
    int viptq_4 = 0;
    int viptq_5 = 0;
    int viptq_6 = 0;
    int viptq_7 = 0;
    int viptq_8 = 0;
    int viptq_9 = 0;
    int viptq_10 = 0;
    int viptq_11 = 0;
    // The privilege pack's diamond price; SXml::kNoPrice when the table gives none.
    int tqlbjg = 0;
};

// A daily top-up gift of "xml/richonglibao.xml"; state 1 can be claimed.
struct everydaypayData {
    int id = 0;
    int needpay = 0;
    int value = 0;
    int wuping = 0;
    int state = 0;
    std::string content;
    std::string emailname;
};

// A map chest: 0 locked, 2 ready to claim, 1 claimed. Its prize: type 1 a prop (9:
// coins), 2 a decoration, 3 an ingredient; id and count.
struct ditubaoxiangData {
    int id = 0;
    int needstars = 0;
    int zhuanshi = 0;
    int state = 0;
    int prizeType = 0;
    int prizeId = 0;
    int prizeCount = 0;
};

// One offer slot of the mystery market: offer id (0 empty) and whether it was bought.
struct marketSlot {
    int id = 0;
    int isbuy = 0;
};
