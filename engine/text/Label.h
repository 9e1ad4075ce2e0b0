#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color3B.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/platform/FontDefinition.h"
#include "engine/platform/TextAlignment.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/TexturedQuad.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/LabelProtocol.h"
#include "engine/text/LetterDefinition.h"
#include "engine/text/TTFConfig.h"

namespace engine {

class FontAtlas;
class GLProgram;
class Sprite;
class Texture2D;

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    GLOW = 3,
};

// The engine's text node. TrueType, bitmap-font and char-map labels lay their text out
// letter by letter from a shared font atlas and draw one quad per letter: the label is
// the batch node of atlas page 0 and keeps one child batch node per further page, all
// drawn by one custom command with the label's own program and text colour. A label
// without an atlas shows its text in the system font through a child sprite. Changes
// only mark the content dirty; the next visit or size query lays it out once.
class Label : public SpriteBatchNode, public LabelProtocol {
public:
    enum class LabelType {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    // One text position: its letter, the letter's top-left corner and size in points in
    // the label's space, and its quad's index in the batch node of its page.
    struct LetterInfo {
        LetterDefinition def;
        Vec2 position;
        Size contentSize;
        int atlasIndex = 0;
    };

    // A system-font label ("Helvetica" 12) without text, aligned left and top.
    static Label* create();
    // Null (logged) when the font file is missing or no atlas can be made of it.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
        TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
        TextVAlignment vAlignment = TextVAlignment::TOP);

    // An atlas given here goes back to the store: a label starts without one.
    explicit Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
        TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false, bool useA8Shader = false);
    ~Label() override;
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    // Fonts. On failure (logged) the label is reset to a system-font label and false returned.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Takes over the caller's reference to the atlas.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }

    // Text that is not valid UTF-8 is refused (logged): the label keeps its text.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8String; }
    // UTF-16 units of the text as drawn (a wrap adds newlines).
    int getStringLength() const { return static_cast<int>(_utf16String.size()); }
    int getStringNumLines();

    // Width and height in points; 0 leaves that side unbounded. A width wraps the text.
    void setDimensions(unsigned int width, unsigned int height);
    // Sides cut to whole points; a negative side is unbounded.
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return _labelDimensions; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // The "u_textColor" of TrueType labels; the node colour tints every kind.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }

    // Effects. Outline and glow rebuild a TrueType atlas once; a system-font label
    // draws its outline as the text's stroke; bitmap-font and char-map labels show
    // neither. The shadow is the text drawn once more, offset, beneath it, never blurred.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
        int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    const Color4B& getEffectColor() const { return _effectColor; }
    int getOutlineSize() const { return _outlineSize; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Color3B& getShadowColor() const { return _shadowColor; }
    float getShadowOpacity() const { return _shadowOpacity; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlurRadius; }

    // A system-font label drawn exactly as the definition says (its shadow becomes the
    // label's); the label's own font settings no longer apply.
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    const FontDefinition& getFontDefinition() const { return _fontDefinition; }

    // Lays the text out again now (the next visit does it when the content is dirty).
    virtual void updateContent();
    // A sprite that moves, scales and tints one letter's quad; null for a system-font
    // label, an index outside the laid-out text, or a letter the font lacks.
    virtual Sprite* getLetter(int letterIndex);
    virtual void alignText();
    virtual void updateShaderProgram();

    // Node
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    // Refreshes a dirty label first.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    // Children with a tag are refused; children never draw.
    using SpriteBatchNode::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void sortAllChildren() override {}
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    // Layout records, for the formatter and for tests.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    int getLimitShowCount() const { return _limitShowCount; }
    float getCommonLineHeight() const { return _commonLineHeight; }
    // Sprite batch nodes by atlas page; entry 0 is the label.
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    GLint getTextColorUniform() const { return _uniformTextColor; }
    GLint getEffectColorUniform() const { return _uniformEffectColor; }

protected:
    friend class LabelTextFormatter;

    void updateColor() override;
    // Back to an empty system-font label; the bitmap-font path stays.
    void reset();
    // The system font changed: an atlas label gives its atlas back.
    void updateFont();
    void computeStringNumLines();
    bool computeHorizontalKernings(const std::u16string& text);
    bool recordLetterInfo(const Vec2& position, const LetterDefinition& letterDef, int letterIndex);
    bool recordPlaceholderInfo(int letterIndex);
    // Room in each page's atlas for its laid-out letters.
    void reserveQuads();
    void updateQuads();
    void onDraw(const Mat4& transform, bool transformUpdated);
    // The system font's text measured: the label's size, and its sprite made at the
    // next draw.
    void measureSystemFontText();
    // The system font's text drawn into the label's sprite.
    void createSpriteWithFontDefinition();
    void drawTextSprite(Renderer* renderer, uint32_t parentFlags);
    // The definition the system font draws from, rebuilt from the label's settings.
    void updateFontDefinition();
    // The atlas's quads once more, in the shadow colour and offset, beneath the letters.
    void drawShadowWithoutBlur(GLProgram* program);
    void drawAtlasQuads();
    // Plain text (no effect, no shadow, the label's stock program) goes to the renderer
    // as quad commands, one per page, so that labels sharing an atlas page draw together
    // and with sprites. False when the label needs its own draw.
    bool queueBatchedQuads(Renderer* renderer, const Mat4& transform);
    // Letters moved through getLetter rewrite their quads.
    void refreshHandedOutLetters();
    // The shadow sprite takes the shadow's colour, opacity and offset.
    void styleShadowSprite();

    std::string _bmFontPath;
    bool _isOpacityModifyRGB = false;
    bool _contentDirty = false;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    std::vector<SpriteBatchNode*> _batchNodes; // [0] is this; the others are children
    FontAtlas* _fontAtlas = nullptr;           // one reference from the atlas store
    std::vector<LetterInfo> _lettersInfo;
    TTFConfig _fontConfig;
    Sprite* _textSprite = nullptr;   // a child
    bool _textSpritePending = false; // measured, drawn at the next visit
    Sprite* _shadowNode = nullptr;   // a child
    int _limitShowCount = 0;
    float _commonLineHeight = 0.0f;
    std::unique_ptr<int[]> _horizontalKernings;
    int _kerningCount = 0;
    unsigned int _maxLineWidth = 0;
    Size _labelDimensions;
    unsigned int _labelWidth = 0;
    unsigned int _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    int _currNumLines = -1;
    std::u16string _utf16String;
    std::string _utf8String;
    float _fontScale = 1.0f;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4B _effectColor{0, 0, 0, 0};
    Color4F _effectColorF{0.0f, 0.0f, 0.0f, 1.0f};
    GLint _uniformEffectColor = -1;
    GLint _uniformTextColor = -1;
    CustomCommand _customCommand;
    std::vector<QuadCommand> _quadCommands; // one per page when the label batches
    std::vector<TexturedQuad> _tintedQuads; // the pages' quads times the text colour
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;
    bool _blendFuncDirty = false;
    bool _insideBounds = true;
    int _outlineSize = 0;
    FontDefinition _fontDefinition;
    bool _compatibleMode = false; // a caller's definition is drawn as it stands
    bool _shadowEnabled = false;
    bool _shadowDirty = false;
    Color3B _shadowColor = Color3B::BLACK;
    float _shadowOpacity = 1.0f;
    Size _shadowOffset;
    int _shadowBlurRadius = 0;
    Mat4 _shadowTransform;


protected:
    // Its displayed values reach children its own way: a new child updates it whole.
    void cascadeToNewChild(Node* /*child*/) override { cascadeToAllChildren(); }
private:
    // The atlas a font setter got, checked: false (logged, atlas given back, label
    // reset) when it is null or has no first page.
    bool acceptAtlas(FontAtlas* atlas, const std::string& what);
    // Drops the batch nodes of pages beyond the first.
    void removePageBatchNodes();
    // After a layout: letter sprites follow their letters or go.
    void refreshLetterSprites();
    void onFontAtlasPurged(void* atlas);
    // Only a TrueType label lays its letters out again when its atlas is purged: a label
    // listens from the first time it takes a TrueType font.
    void listenForAtlasPurge();

    bool _listensForAtlasPurge = false;
};

} // namespace engine
