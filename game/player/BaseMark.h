#pragma once

#include <string>
#include <vector>

// A mark of a base's content, group by group (each group's length and checksum; the
// shop's, which a copy cannot rebuild, whole), kept beside the base: a base rebuilt from
// the server's copy it was taken from is taken only where it bears the mark.
class BaseMark {
public:
    BaseMark() = delete;

    // The mark of a base's document (UploadSnapshot::document); empty when unreadable.
    static std::string of(const std::string& document);
    // A document whose every group is one of the candidates' that bears its part of the
    // mark; empty when a group of the mark bears it in none.
    static std::string assemble(const std::string& mark, const std::vector<std::string>& candidates);
};
