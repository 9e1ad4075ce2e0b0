#pragma once

#include <string>

#include "engine/scene/AtlasNode.h"
#include "engine/text/LabelProtocol.h"

namespace engine {

class Texture2D;

// A light text node over a character map: one quad per byte of its text, written
// straight into its texture atlas, without font, atlas store or layout. Digit strips
// of coins, scores and timers, and the Director's statistics.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Empty; set up with initWithString before use.
    static LabelAtlas* create();
    // The char map image through the texture cache; null (logged) without it.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
        int startCharMap);

    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // Grows the atlas when the text is longer than it; a shorter text keeps the quads
    // allocated and draws fewer.
    void setString(const std::string& label) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    std::string getDescription() const override;

protected:
    void updateColor() override;

private:
    std::string _string;
    int _mapStartChar = 0;
};

} // namespace engine
