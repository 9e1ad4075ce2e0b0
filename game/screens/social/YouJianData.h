#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One row of the mail box's pages 0 to 2: a friend request, a friend's ask for stamina,
// or a friend to ask. state: 0 waiting, 1 answer sent, 2 accepted, 3 ignored (the last
// two as the server sends them back).
struct YouJianData {
    int userID = 0;
    int touxiang = 0;
    std::string name;
    int state = 0;
    // The server's number of a friend (page 2 only).
    int index = 0;
};

// One system mail (page 3) with the reward it carries: state 0 claimable, 1 claim sent,
// then what the server answers (4 claimed).
struct JiangliData {
    int userID = 0;
    std::string name;
    std::string info;
    int id = 0;
    int num = 1;
    int state = 0;
};

// A reply's outcome for the rows whose answer or claim was sent (state 1): they take
// the server's state and move to the bottom, the one that stood lowest first, as the
// server moves them, so a position names the same row on both sides.
template <class Row>
void settleAnswered(std::vector<Row>& rows, int state)
{
    std::vector<Row> taken;
    for (size_t i = rows.size(); i-- > 0;) {
        if (rows[i].state == 1) {
            rows[i].state = state;
            taken.push_back(rows[i]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    rows.insert(rows.end(), taken.begin(), taken.end());
}
