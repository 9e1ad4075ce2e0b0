#pragma once

#include <map>
#include <string>

#include "game/player/UploadSnapshot.h"

// The members of a device's base that bookings changed since the server's copy the base
// was taken from, with the base's values. The server keeps the copies it sent, not what
// each device booked into its base since: that copy with these members is the base again.
class BookedSinceCopy {
public:
    // The members as stored (empty text: none); false when the text is unreadable.
    bool read(const std::string& stored);
    // Keeps base's value of a member a booking named (a decoration's timer with its time).
    void keep(const UploadSnapshot& base, const std::string& group, const std::string& member);
    // Sets the kept members' values in copy.
    void applyTo(UploadSnapshot& copy) const;
    // The kept members as stored; empty when none.
    std::string document() const;

private:
    // group -> member -> value; a decoration's timer is "sj" and its index.
    std::map<std::string, std::map<std::string, int>> _members;
};
