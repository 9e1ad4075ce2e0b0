#pragma once

#include <string>

// A guest kind of "xml/NPC.xml"; in the play layer also one seated guest.
struct NPCData {
    int id = 0;
    std::string name;
    // Name of the guest's armature movements and pictures.
    std::string image;
    // Restaurant level from which the kind comes.
    int kaiqidengji = 0;
    std::string details;
    int weight = 0;
    // 2: a guest who eats three courses.
    int leixing = 0;

    // Filled by the play layer when the guest sits down.
    int dish = 0;
    int seat = 0;
    int price = 0;
    int course = 0;
    int dish2 = 0;
    int price2 = 0;
    int dish3 = 0;
    int price3 = 0;
    int collected = 0;
};
