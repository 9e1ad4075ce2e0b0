#pragma once

#include <string>

#include "game/StandInScreen.h"

// Stand-in for the tutorial's dialogue layer until it is built: its page and the text
// pieces the root layer shows on it.
class YinDaoLayer : public StandInScreen {
public:
    static YinDaoLayer* create();

    bool init() override;

    void setLayer(int page);
    int getPage() const { return _page; }
    void showDuiHua(bool hint, const std::string& text, int page);
    void showDuiHua(bool hint, const std::string& a, const std::string& b);
    void showDuiHua(bool hint, const std::string& a, const std::string& b, const std::string& c);
    void showDuiHua(bool hint, const std::string& movement, const std::string& a, const std::string& b,
        const std::string& c);

private:
    int _page = 0;
};
