/*
 * Draws a text either as quads from a font atlas (TrueType, bitmap font or char map) or, without
 * an atlas, as one sprite whose texture is drawn with the system font. Most setters just raise
 * _contentDirty or _systemFontDirty; visit and getContentSize then run updateFont before
 * updateContent, because updateFont drops the atlas on which updateContent chooses its path. With
 * an atlas, alignText lays the letters out into _lettersInfo and writes their quads page by page,
 * where _batchNodes[0] is the label itself and later pages are its children. Plain labels are
 * queued as batched quads, while effects, distance fields and shadows draw through a custom
 * command. The label holds one atlas reference and returns it to FontAtlasStore.
 */
#include "engine/text/Label.h"

#include <algorithm>

#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/UnicodeUtils.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/MatrixStackScope.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Font.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasStore.h"
#include "engine/text/LabelTextFormatter.h"

namespace engine {

namespace {

// Distance-field atlases are rasterised at this size and scaled to the font size.
constexpr float kDistanceFieldFontSize = 50.0f;

Color4F toColor4F(const Color4B& color)
{
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// The quads into out with their vertex colours times the colour; returns out.
const TexturedQuad* tintQuads(const TexturedQuad* quads, ssize_t count, const Color4B& colour, TexturedQuad* out)
{
    // Adding 127 before the division rounds to nearest, and 255 leaves a channel as it is: 200 x
    // 255 gives 51127 / 255 = 200, and 128 x 128 gives 16511 / 255 = 64.
    const auto times = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    for (ssize_t i = 0; i < count; ++i) {
        out[i] = quads[i];
        for (TexturedVertex* vertex : {&out[i].tl, &out[i].bl, &out[i].tr, &out[i].br}) {
            Color4B& c = vertex->colors;
            c = Color4B(times(c.r, colour.r), times(c.g, colour.g), times(c.b, colour.b), times(c.a, colour.a));
        }
    }
    return out;
}

float contentScaleFactor()
{
    return Director::getInstance()->getContentScaleFactor();
}

} // namespace

// Creation

Label* Label::create()
{
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (!FileUtils::getInstance()->isFileExist(fontFile)) {
        log("Label: font file '%s' not found; no label made", fontFile.c_str());
        return nullptr;
    }
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    // The size is cut to whole points, so 24.9 asks for 24. DYNAMIC prepares no letters here;
    // alignText has the atlas add those the text needs.
    const TTFConfig config(fontFile, static_cast<int>(fontSize), GlyphCollection::DYNAMIC);
    if (!label->setTTFConfig(config)) {
        // The label is not in the autorelease pool yet, so it can be deleted directly;
        // autoreleasing it earlier would leave the pool with a dangling pointer.
        delete label;
        return nullptr;
    }
    label->setDimensions(dimensions);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    // The name and size raise _systemFontDirty when they differ from the defaults that reset has
    // set; the text is measured and drawn later, at the first refresh.
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions);
    label->setString(text);
    label->autorelease();
    return label;
}

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
    bool useA8Shader)
    : _fontAtlas(atlas)
    , _hAlignment(hAlignment)
    , _vAlignment(vAlignment)
    , _useDistanceField(useDistanceField)
    , _useA8Shader(useA8Shader)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
}

// Runs for each accepted TrueType configuration but registers one listener, since a second would
// lay the text out twice for each purge. Without a dispatcher the flag stays down, so a later call
// tries again.
void Label::listenForAtlasPurge()
{
    if (_listensForAtlasPurge || _eventDispatcher == nullptr) {
        return;
    }
    _listensForAtlasPurge = true;
    auto* listener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS,
        [this](EventCustom* event) { onFontAtlasPurged(event->getUserData()); });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

Label::~Label()
{
    if (_fontAtlas != nullptr) {
        FontAtlasStore::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
}

// Puts the label back to an empty system-font state. The font name and size are assigned directly
// instead of through their setters, so that this does not itself raise _systemFontDirty.
void Label::reset()
{
    _fontConfig = TTFConfig();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;
    removeAllChildrenWithCleanup(true);
    // The further pages were children and have just been removed, so their pointers must leave the
    // list too; the label stays as page 0.
    _batchNodes.assign(1, this);
    if (_fontAtlas != nullptr) {
        FontAtlasStore::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    // Both sprites were children removed above, so these pointers must not outlive that call.
    _textSprite = nullptr;
    _textSpritePending = false;
    _shadowNode = nullptr;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);
    _blendFuncDirty = false;
}

// Fonts

bool Label::acceptAtlas(FontAtlas* atlas, const std::string& what)
{
    if (atlas != nullptr && atlas->getTexture(0) != nullptr) {
        return true;
    }
    log("Label: no font atlas for %s; the label shows the system font", what.c_str());
    FontAtlasStore::releaseFontAtlas(atlas);
    reset();
    return false;
}

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    FontAtlas* atlas = FontAtlasStore::getFontAtlasTTF(ttfConfig);
    if (!acceptAtlas(atlas, "the TrueType font '" + ttfConfig.fontFilePath + "'")) {
        return false;
    }
    // A system font change still waiting would make the next visit run updateFont, which would
    // drop the atlas set below.
    _systemFontDirty = false;
    // The type is set before setFontAtlas, which resets the effect and picks the program for other
    // types; for TrueType both depend on the outline and are settled below.
    _currentLabelType = LabelType::TTF;
    listenForAtlasPurge();
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    if (_fontConfig.outlineSize < 1) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
        if (ttfConfig.distanceFieldEnabled) {
            // Takes the atlas size to the wanted size: font size 25 at content scale factor 2
            // gives 25 / 50 x 2 = 1. The node scale is set directly, so getScaleX and getScaleY
            // then report 1.
            _fontScale = static_cast<float>(_fontConfig.fontSize) / kDistanceFieldFontSize * contentScaleFactor();
            Node::setScale(_fontScale);
        }
    } else {
        // An outline takes precedence over a distance field. The stored configuration drops the
        // flag as well, so a later enableGlow knows that it must ask for a distance-field atlas.
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
        updateShaderProgram();
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset)
{
    FontAtlas* atlas = FontAtlasStore::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!acceptAtlas(atlas, "the bitmap font '" + bmfontFilePath + "'")) {
        return false;
    }
    _bmFontPath = bmfontFilePath;
    // Set before setFontAtlas, which reads the type to decide whether it should reset the effect
    // and choose the program itself.
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = FontAtlasStore::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!acceptAtlas(atlas, "the char map '" + charMapFile + "'")) {
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = FontAtlasStore::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!acceptAtlas(atlas, "a char-map texture")) {
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    FontAtlas* atlas = FontAtlasStore::getFontAtlasCharMap(plistFile);
    if (!acceptAtlas(atlas, "the char map '" + plistFile + "'")) {
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

void Label::setSystemFontName(const std::string& systemFont)
{
    if (systemFont == _systemFont) {
        return;
    }
    _systemFont = systemFont;
    // Raises a flag and leaves the current atlas in place. The next refresh runs updateFont, which
    // turns even an atlas label into a system-font label.
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (fontSize == _systemFontSize) {
        return;
    }
    _systemFontSize = fontSize;
    _systemFontDirty = true;
}

// Takes over the caller's reference to the atlas, and rebuilds what depends on it: page nodes,
// texture, blend function, line height and, except for TrueType, the program.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas == _fontAtlas) {
        // The label already holds a reference to this atlas, so the one the caller has just
        // fetched is surplus and goes back; keeping both would leave the atlas with a reference
        // nobody returns.
        FontAtlasStore::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas != nullptr) {
        FontAtlasStore::releaseFontAtlas(_fontAtlas);
    }
    _fontAtlas = atlas;
    // Pages of the old atlas hold its textures.
    removePageBatchNodes();

    Texture2D* firstPage = atlas != nullptr ? atlas->getTexture(0) : nullptr;
    // Kept across the texture change, so that a blend function chosen through setBlendFunc can be
    // put back afterwards; without such a choice, whatever the texture change leaves is used.
    const BlendFunc chosenBlend = _blendFunc;
    if (_textureAtlas != nullptr) {
        setTexture(firstPage);
    } else {
        // Sized to the text: the layout makes room for more.
        initWithTexture(firstPage, std::max<ssize_t>(1, static_cast<ssize_t>(_utf16String.size())));
    }
    if (_blendFuncDirty) {
        _blendFunc = chosenBlend;
    }
    // Premultiplied pages need premultiplied vertex colours, or fading brightens them.
    _isOpacityModifyRGB = firstPage != nullptr && firstPage->hasPremultipliedAlpha();

    _commonLineHeight = atlas != nullptr ? atlas->getCommonLineHeight() : 0.0f;
    _contentDirty = true;
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // setTTFConfig does this itself for TrueType, after it has looked at the outline size.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::removePageBatchNodes()
{
    // Starts at 1 because entry 0 is the label, which is not its own child.
    for (size_t page = 1; page < _batchNodes.size(); ++page) {
        removeChild(_batchNodes[page], true);
    }
    _batchNodes.assign(1, this);
}

// Turns the label into a system-font label: with _fontAtlas null, the next updateContent measures
// the text instead of laying out letters. The page nodes and the label's own quads go first, so
// nothing of the old atlas is left to draw.
void Label::updateFont()
{
    if (_fontAtlas != nullptr) {
        removePageBatchNodes();
        if (_textureAtlas != nullptr) {
            _textureAtlas->removeAllQuads();
        }
        FontAtlasStore::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    if (_useDistanceField) {
        // The text sprite is drawn at its own size: the distance field's scale goes.
        const float scaleX = getScaleX();
        // Both scales are read while _useDistanceField is still set, because the getters then
        // divide by _fontScale. A node scale of 1.5 at font scale 0.5 reads as 3, and 3 becomes
        // the node's own scale below.
        const float scaleY = getScaleY();
        _useDistanceField = false;
        _fontScale = 1.0f;
        Node::setScaleX(scaleX);
        Node::setScaleY(scaleY);
    }
    // Must be raised here: callers test _contentDirty after updateFont, and the text has to be
    // measured anew for the system font.
    _contentDirty = true;
    _systemFontDirty = false;
}

// Text and geometry

void Label::setString(const std::string& text)
{
    if (text == _utf8String) {
        return;
    }
    // Converted into a local first, so a text that is not valid UTF-8 leaves both stored forms of
    // the old text matching each other.
    std::u16string converted;
    if (!UnicodeUtils::UTF8ToUTF16(text, converted)) {
        log("Label: a text of %zu bytes is not valid UTF-8; the label keeps '%s'", text.size(), _utf8String.c_str());
        return;
    }
    _utf8String = text;
    _utf16String.swap(converted);
    _contentDirty = true;
}

int Label::getStringNumLines()
{
    if (_contentDirty) {
        updateContent();
    }
    return _currNumLines;
}

void Label::setDimensions(unsigned int width, unsigned int height)
{
    if (width == _labelWidth && height == _labelHeight) {
        return;
    }
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(static_cast<float>(width), static_cast<float>(height));
    // The wrapping limit follows the width; at 0 alignText does not wrap.
    _maxLineWidth = width;
    _contentDirty = true;
}

void Label::setDimensions(const Size& dimensions)
{
    // Casting a negative, NaN or huge side to unsigned is undefined: those are unbounded or capped.
    const auto whole = [](float side) { return side > 0.0f ? static_cast<unsigned>(std::min(side, 1.0e9f)) : 0u; };
    // Fractions are cut, so 100.7 x 50.2 becomes 100 x 50. A NaN side fails the comparison with 0
    // and so becomes 0, like a negative one.
    setDimensions(whole(dimensions.width), whole(dimensions.height));
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) {
        return;
    }
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setTextColor(const Color4B& color)
{
    if (color == _textColor) {
        return;
    }
    _textColor = color;
    _textColorF = toColor4F(color);
    // The system font bakes the colour into its texture; atlas labels take it as a uniform.
    if (_fontAtlas == nullptr && !_compatibleMode) {
        // In compatible mode the colour comes from the definition given to setFontDefinition, so a
        // new text colour would not change the texture.
        _contentDirty = true;
    }
}

const Size& Label::getContentSize() const
{
    // The size is the laid-out text's: a pending change is laid out first.
    auto* self = const_cast<Label*>(this);
    if (_systemFontDirty) {
        // This raises _contentDirty, so the layout below follows. In the other order the text
        // would be laid out with an atlas that is about to be dropped.
        self->updateFont();
    }
    if (_contentDirty) {
        self->updateContent();
    }
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const
{
    // Called for its refresh, not its result: the base method then works with the size of the
    // current text.
    getContentSize();
    return Node::getBoundingBox();
}

std::string Label::getDescription() const
{
    std::string text;
    // Converted from the UTF-16 form, so line breaks added by wrapping appear here although
    // _utf8String does not have them.
    UnicodeUtils::UTF16ToUTF8(_utf16String, text);
    return formatString("<Label | Tag = %d, Label = '%s'>", _tag, text.c_str());
}

// Scale: a distance-field atlas is drawn at fontScale of its size.

void Label::setScale(float scale)
{
    // Callers give and read scales relative to the font size, while the node stores the product.
    // With a font scale of 0.5, a scale of 2 is stored as 1, and getScaleX gives back 1 / 0.5 = 2.
    Node::setScale(_useDistanceField ? scale * _fontScale : scale);
}

void Label::setScaleX(float scaleX)
{
    Node::setScaleX(_useDistanceField ? scaleX * _fontScale : scaleX);
}

float Label::getScaleX() const
{
    return _useDistanceField ? _scaleX / _fontScale : _scaleX;
}

void Label::setScaleY(float scaleY)
{
    Node::setScaleY(_useDistanceField ? scaleY * _fontScale : scaleY);
}

float Label::getScaleY() const
{
    return _useDistanceField ? _scaleY / _fontScale : _scaleY;
}

// A sprite among the label's direct children with a tag of 0 or more counts as the letter of that
// index, as getLetter tags them. A foreign child with such a tag would be moved or removed by
// refreshLetterSprites, so none is taken.
void Label::addChild(Node* child, int /*localZOrder*/, int tag)
{
    log("Label::addChild: a label takes no child with a tag (%d); ignored", tag);
    (void)child;
}

void Label::addChild(Node* child, int localZOrder, const std::string& name)
{
    Node::addChild(child, localZOrder, name);
}

// Layout

void Label::updateContent()
{
    // Undoes the line breaks of an earlier wrap.
    UnicodeUtils::UTF8ToUTF16(_utf8String, _utf16String);
    computeStringNumLines();
    if (_fontAtlas != nullptr) {
        computeHorizontalKernings(_utf16String);
    }
    // The text sprite shows the old text and its shadow shares that texture, so both go together.
    // Both are made again at drawing time if the label still uses the system font.
    if (_textSprite != nullptr) {
        removeChild(_textSprite, true);
        _textSprite = nullptr;
        if (_shadowNode != nullptr) {
            removeChild(_shadowNode, true);
            _shadowNode = nullptr;
        }
    }
    // Cancels a drawing still pending from an earlier measurement; measureSystemFontText asks for
    // it again if there is something to draw.
    _textSpritePending = false;
    if (_fontAtlas == nullptr) {
        measureSystemFontText();
    } else {
        alignText();
    }
    _contentDirty = false;
}

void Label::computeStringNumLines()
{
    if (_utf16String.empty()) {
        _currNumLines = 0;
        return;
    }
    // A trailing newline opens no line.
    _currNumLines = 1 + static_cast<int>(std::count(_utf16String.begin(), _utf16String.end() - 1, u'\n'));
}

// Replaces the kernings of the previous text. The count is 0 whenever the array is null, so a
// reader bounded by the count does not touch a missing array.
bool Label::computeHorizontalKernings(const std::u16string& text)
{
    _horizontalKernings.reset();
    _kerningCount = 0;
    const Font* font = _fontAtlas != nullptr ? _fontAtlas->getFont() : nullptr;
    if (font == nullptr) {
        return false;
    }
    _horizontalKernings = font->getHorizontalKerningForTextUTF16(text, _kerningCount);
    if (_horizontalKernings == nullptr) {
        _kerningCount = 0;
    }
    return _horizontalKernings != nullptr;
}

// Stores a letter's glyph and position under its index for updateQuads. The vector grows but is
// not shrunk here, so entries past _limitShowCount may belong to a longer, earlier text; loops
// must stop at that count, not at size().
bool Label::recordLetterInfo(const Vec2& position, const LetterDefinition& letterDef, int letterIndex)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    }
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.def = letterDef;
    info.position = position;
    info.contentSize = Size(letterDef.width, letterDef.height);
    ++_limitShowCount;
    return letterDef.valid;
}

// Records a character without a quad, so that the indexes of the letters after it still match.
// Just the valid flag is cleared; the rest of the entry may be left from an earlier layout and
// must not be read.
bool Label::recordPlaceholderInfo(int letterIndex)
{
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    }
    _lettersInfo[static_cast<size_t>(letterIndex)].def.valid = false;
    ++_limitShowCount;
    return false;
}

// Runs the atlas layout in a fixed order: clear the old quads, have the atlas prepare the letters,
// add nodes for new pages, place the letters, write the quads, then update the letter sprites and
// colours that depend on those quads.
void Label::alignText()
{
    if (_fontAtlas == nullptr || _textureAtlas == nullptr || _utf16String.empty()) {
        return;
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->removeAllQuads();
    }
    _fontAtlas->prepareLetters(_utf16String);
    // Preparing letters may have added pages. With one node and three atlas pages, nodes for pages
    // 1 and 2 are added; existing nodes are kept.
    for (auto page = static_cast<int64_t>(_batchNodes.size()); page < static_cast<int64_t>(_fontAtlas->getPageCount());
         ++page) {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(_fontAtlas->getTexture(page));
        if (batch == nullptr) {
            log("Label: atlas page %lld cannot be drawn; its letters will not show", static_cast<long long>(page));
            // Stops instead of skipping the page, because the index in _batchNodes must equal the
            // page number. Letters on this page and later ones are then left out by the range
            // check in updateQuads.
            break;
        }
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        Node::addChild(batch, 0, std::string());
        _batchNodes.push_back(batch);
    }

    // The first pass measures the text unwrapped. If it comes out wider than the limit, say 350
    // against 200, and multilineText succeeds, a second pass places the letters again with the new
    // line breaks.
    LabelTextFormatter::createStringSprites(*this);
    if (_maxLineWidth > 0 && Node::getContentSize().width > static_cast<float>(_maxLineWidth)
        && LabelTextFormatter::multilineText(*this)) {
        LabelTextFormatter::createStringSprites(*this);
    }
    // A single line without a set width has nothing to be aligned against, and several
    // left-aligned lines without one already start where they should.
    if (_labelWidth > 0 || (_currNumLines > 1 && _hAlignment != TextHAlignment::LEFT)) {
        LabelTextFormatter::alignText(*this);
    }
    reserveQuads();
    updateQuads();
    // Needs the atlas indexes that updateQuads has just assigned. The colours come last, since the
    // new quads do not have theirs yet.
    refreshLetterSprites();
    updateColor();
}

void Label::reserveQuads()
{
    // Grown once to the laid-out letters instead of step by step as they are inserted.
    std::vector<ssize_t> quads(_batchNodes.size(), 0);
    for (int i = 0; i < _limitShowCount; ++i) {
        const LetterDefinition& def = _lettersInfo[static_cast<size_t>(i)].def;
        // The same conditions as in updateQuads, so the counts match the quads inserted there. For
        // 100 letters with 70 on page 0 and 30 on page 1, the atlases get room for at least 70 and
        // 30.
        if (def.valid && def.page >= 0 && static_cast<size_t>(def.page) < quads.size()) {
            ++quads[static_cast<size_t>(def.page)];
        }
    }
    for (size_t page = 0; page < quads.size(); ++page) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        if (atlas->getCapacity() < quads[page]) {
            atlas->resizeCapacity(quads[page]);
        }
    }
}

void Label::updateQuads()
{
    // Each letter is an upright box hanging from its position, written straight into its
    // page's atlas: no sprite and no transform per letter. Its vertex colours are set by
    // updateColor.
    TexturedQuad quad{};
    for (int i = 0; i < _limitShowCount; ++i) {
        LetterInfo& letter = _lettersInfo[static_cast<size_t>(i)];
        const LetterDefinition& def = letter.def;
        if (!def.valid) {
            continue;
        }
        if (def.page < 0 || static_cast<size_t>(def.page) >= _batchNodes.size()) {
            continue;
        }
        TextureAtlas* atlas = _batchNodes[static_cast<size_t>(def.page)]->getTextureAtlas();
        const float left = letter.position.x;
        // The position is the box's top left corner with y up: at (10, 40) a letter of 8 x 12
        // spans x from 10 to 18 and y from 28 to 40.
        const float bottom = letter.position.y - def.height;
        quad.bl.vertices = Vec3(left, bottom, 0.0f);
        quad.br.vertices = Vec3(def.width + left, bottom, 0.0f);
        quad.tl.vertices = Vec3(left, def.height + bottom, 0.0f);
        quad.tr.vertices = Vec3(def.width + left, def.height + bottom, 0.0f);
        // Texture coordinates are taken against the page's texture.
        Sprite::writeTextureCoords(quad, atlas->getTexture(), Rect(def.u, def.v, def.width, def.height));
        // The quad goes to the end of its page's atlas, so the index is the count before the
        // insertion, beginning at 0 on each page. It differs from the letter's index in the text
        // as soon as a letter is skipped or lies on another page.
        letter.atlasIndex = static_cast<int>(atlas->getTotalQuads());
        atlas->insertQuad(&quad, letter.atlasIndex);
    }
}

void Label::refreshLetterSprites()
{
    // Sprites handed out by getLetter follow their letter's new quad, or go with it.
    for (size_t page = 0; page < _batchNodes.size(); ++page) {
        SpriteBatchNode* batch = _batchNodes[page];
        // A copy, because removeChild below changes the batch's own list during the loop.
        const Vector<Node*> children = batch->getChildren();
        for (Node* child : children) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            // The tag is the letter's index in the text, set by getLetter. Children with a
            // negative tag, or that are not sprites, are not letters and are left alone.
            const int index = child->getTag();
            if (sprite == nullptr || index < 0) {
                continue;
            }
            // A letter may now be beyond the end of the text, have no quad, or have moved to
            // another page; in each case this sprite can no longer stand for it here.
            const bool drawn = index < _limitShowCount && _lettersInfo[static_cast<size_t>(index)].def.valid
                && static_cast<size_t>(_lettersInfo[static_cast<size_t>(index)].def.page) == page;
            if (!drawn) {
                // Without its batch the sprite takes no quad out of the atlas.
                sprite->setBatchNode(nullptr);
                batch->removeChild(sprite, true);
            }
        }
        for (Node* child : batch->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            const int index = child->getTag();
            if (sprite == nullptr || index < 0) {
                continue;
            }
            // The index is in range, because the loop above removed the sprites whose index was
            // not.
            const LetterInfo& letter = _lettersInfo[static_cast<size_t>(index)];
            const LetterDefinition& def = letter.def;
            sprite->setTextureRect(Rect(def.u, def.v, def.width, def.height), false, Size(def.width, def.height));
            sprite->setAtlasIndex(letter.atlasIndex);
            // The stored position is the top left corner and the sprite is placed by its centre:
            // (10, 40) with 8 x 12 gives (14, 34).
            sprite->setPosition(letter.position + Vec2(def.width / 2.0f, -def.height / 2.0f));
            sprite->setDirty(true);
        }
    }
}

// Returns a sprite that stands for one letter's existing quad, so that the letter can be changed
// on its own. The result is null for the system font, an index outside the laid-out text, or a
// character without a quad. A later layout may remove the sprite, so callers should not keep the
// pointer without holding a reference.
Sprite* Label::getLetter(int letterIndex)
{
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) {
        return nullptr;
    }
    if (_contentDirty) {
        updateContent();
    }
    if (_textSprite != nullptr || _fontAtlas == nullptr || letterIndex < 0 || letterIndex >= _limitShowCount) {
        return nullptr;
    }
    const LetterInfo& letter = _lettersInfo[static_cast<size_t>(letterIndex)];
    const LetterDefinition& def = letter.def;
    if (!def.valid || def.page < 0 || static_cast<size_t>(def.page) >= _batchNodes.size()) {
        return nullptr;
    }
    SpriteBatchNode* batch = _batchNodes[static_cast<size_t>(def.page)];
    // Asking again for the same letter finds the sprite by its tag; a second sprite would compete
    // for the same quad.
    if (auto* handedOut = dynamic_cast<Sprite*>(batch->getChildByTag(letterIndex))) {
        return handedOut;
    }
    Sprite* sprite =
        Sprite::createWithTexture(_fontAtlas->getTexture(def.page), Rect(def.u, def.v, def.width, def.height));
    if (sprite == nullptr) {
        return nullptr;
    }
    sprite->setBatchNode(batch);
    sprite->setPosition(letter.position + Vec2(def.width / 2.0f, -def.height / 2.0f));
    sprite->setOpacity(_realOpacity);
    // The letter's quad is already in the atlas, so the sprite is tied to that index instead of
    // adding another, which would draw the letter twice.
    batch->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

// Chooses the program for the current effect and atlas kind and looks its uniforms up again, since
// locations belong to one program. It must run after a change of _currLabelEffect,
// _useDistanceField or _useA8Shader. A missing uniform has location -1, which OpenGL ignores when
// it is set.
void Label::updateShaderProgram()
{
    const auto useProgram = [this](const char* name) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(name));
    };
    const auto location = [this](const char* name) {
        const GLProgram* program = getGLProgram();
        return program != nullptr ? program->getUniformLocation(name) : -1;
    };
    switch (_currLabelEffect) {
    case LabelEffect::NORMAL:
        if (_useDistanceField) {
            useProgram("ShaderLabelDFNormal");
        } else if (_useA8Shader) {
            useProgram("ShaderLabelNormal");
        } else {
            useProgram("ShaderPositionTextureColor");
        }
        _uniformTextColor = location("u_textColor");
        break;
    case LabelEffect::OUTLINE:
        useProgram("ShaderLabelOutline");
        _uniformEffectColor = location("u_effectColor");
        _uniformTextColor = location("u_textColor");
        break;
    case LabelEffect::GLOW:
        if (_useDistanceField) {
            useProgram("ShaderLabelDFGlow");
            _uniformEffectColor = location("u_effectColor");
        }
        _uniformTextColor = location("u_textColor");
        break;
    }
}

// Effects

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/)
{
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowColor = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a / 255.0f;
    const float scale = contentScaleFactor();
    // At a content scale factor of 2, an offset of (2, -2) becomes (4, -4).
    _shadowOffset = Size(offset.width * scale, offset.height * scale);
    // No blur is drawn: the shadow is a hard copy of the text.
    _shadowBlurRadius = 0;
    // A shadow sprite that already exists is restyled at once. Otherwise drawTextSprite styles it
    // when it makes it, and an atlas label picks the change up in visit through _shadowDirty.
    if (_textSprite != nullptr && _shadowNode != nullptr) {
        styleShadowSprite();
    }
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    _effectColor = outlineColor;
    _effectColorF = toColor4F(outlineColor);
    if (outlineSize <= 0) {
        return;
    }
    _outlineSize = outlineSize;
    // The outline is rasterised into the glyphs, so another size needs another atlas. With the
    // same size just the colour changes, and onDraw passes that as a uniform.
    if (_currentLabelType == LabelType::TTF && _fontConfig.outlineSize != outlineSize) {
        TTFConfig config = _fontConfig;
        config.outlineSize = outlineSize;
        if (!setTTFConfig(config)) {
            return;
        }
        updateShaderProgram();
    }
    // For the system font, updateFontDefinition reads this effect and turns it into a stroke at
    // the next measurement.
    _currLabelEffect = LabelEffect::OUTLINE;
    _contentDirty = true;
}

void Label::enableGlow(const Color4B& glowColor)
{
    if (_currentLabelType != LabelType::TTF) {
        return;
    }
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.distanceFieldEnabled = true;
        // The glow program needs a distance field, and setTTFConfig would switch the field off
        // again if an outline size of 1 or more were left in the configuration.
        config.outlineSize = 0;
        if (!setTTFConfig(config)) {
            return;
        }
        _contentDirty = true;
    }
    // Set after setTTFConfig, which puts the effect back to NORMAL for a font without an outline.
    _currLabelEffect = LabelEffect::GLOW;
    _effectColor = glowColor;
    _effectColorF = toColor4F(glowColor);
    updateShaderProgram();
}

void Label::disableEffect()
{
    // The atlas of an outlined font has the border in its glyphs, so removing the effect means
    // fetching the plain atlas. A glow is just a program and goes with updateShaderProgram below.
    if (_currentLabelType == LabelType::TTF && _currLabelEffect == LabelEffect::OUTLINE) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        setTTFConfig(config);
    }
    _currLabelEffect = LabelEffect::NORMAL;
    updateShaderProgram();
    _contentDirty = true;
    _shadowEnabled = false;
    if (_shadowNode != nullptr) {
        removeChild(_shadowNode, true);
        _shadowNode = nullptr;
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition)
{
    _fontDefinition = textDefinition;
    if (textDefinition.shadow.shadowEnabled) {
        // The label draws the shadow as a sprite of its own. Left enabled in the definition as
        // well, it could also be drawn into the text's texture and appear twice.
        _fontDefinition.shadow.shadowEnabled = false;
        // An opacity of 0.5 becomes 127, because 127.5 is cut. The shadow is black whatever the
        // definition says.
        const auto alpha = static_cast<uint8_t>(textDefinition.shadow.shadowOpacity * 255);
        enableShadow(Color4B(0, 0, 0, alpha), textDefinition.shadow.shadowOffset,
            static_cast<int>(textDefinition.shadow.shadowBlur));
    }
    // From now on measureSystemFontText uses this definition as given, instead of overwriting it
    // with the label's own font, colour and alignment.
    _compatibleMode = true;
    // A new definition is a new look: it shows at the next refresh.
    _contentDirty = true;
}

// System font

void Label::updateFontDefinition()
{
    _fontDefinition.fontName = _systemFont;
    _fontDefinition.fontSize = static_cast<int>(_systemFontSize);
    _fontDefinition.alignment = _hAlignment;
    _fontDefinition.vertAlignment = _vAlignment;
    _fontDefinition.dimensions = Size(static_cast<float>(_labelWidth), static_cast<float>(_labelHeight));
    _fontDefinition.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    // Cleared because the shadow is a separate sprite; the stroke is filled in again below when an
    // outline is set.
    _fontDefinition.shadow = FontShadow();
    _fontDefinition.stroke = FontStroke();
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        _fontDefinition.stroke.strokeEnabled = true;
        _fontDefinition.stroke.strokeSize = static_cast<float>(_outlineSize);
        _fontDefinition.stroke.strokeColor = Color3B(_effectColor.r, _effectColor.g, _effectColor.b);
    }
}

// Gives the label its size without making a texture; visit makes the texture when the label is
// first drawn. This keeps getContentSize cheap for texts that are measured but not shown.
void Label::measureSystemFontText()
{
    _currentLabelType = LabelType::STRING_TEXTURE;
    if (!_compatibleMode) {
        updateFontDefinition();
    }
    // The size is the texture's to be: a text that is never drawn is never rasterised.
    const Size size =
        _utf8String.empty() ? Size::ZERO : Texture2D::contentSizeForString(_utf8String.c_str(), _fontDefinition);
    Node::setContentSize(size);
    // With a zero side there is nothing to draw, so no texture is asked for.
    _textSpritePending = size.width > 0.0f && size.height > 0.0f;
}

void Label::createSpriteWithFontDefinition()
{
    // Cleared before the attempt, so a text that cannot be drawn is not tried again on each visit,
    // but after the next content change.
    _textSpritePending = false;
    auto* texture = new Texture2D();
    // A text the platform cannot draw leaves an empty texture: the label shows nothing.
    texture->initWithString(_utf8String.c_str(), _fontDefinition);
    _textSprite = Sprite::createWithTexture(texture);
    // Gives back the reference from new; from here the texture lives through the sprite that uses
    // it.
    texture->release();
    if (_textSprite == nullptr) {
        return;
    }
    _textSprite->setAnchorPoint(Vec2::ZERO);
    if (!_textSprite->getContentSize().equals(Node::getContentSize())) {
        // The drawing failed or the content scale changed since the text was measured.
        log("Label: the text '%s' was drawn at another size than measured; the label takes the drawn size",
            _utf8String.c_str());
        Node::setContentSize(_textSprite->getContentSize());
    }
    if (_blendFuncDirty) {
        _textSprite->setBlendFunc(_blendFunc);
    }
    Node::addChild(_textSprite, 0, std::string());
    // The label's colour and opacity may have been set before this sprite existed, so they are
    // handed over once here; later changes arrive through updateDisplayedColor and
    // updateDisplayedOpacity.
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

void Label::styleShadowSprite()
{
    _shadowNode->setColor(_shadowColor);
    // Its own opacity is the shadow's; the label's fade reaches it as for the text.
    _shadowNode->setOpacity(static_cast<uint8_t>(_shadowOpacity * 255));
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
}

void Label::drawTextSprite(Renderer* renderer, uint32_t parentFlags)
{
    if (_shadowEnabled && _shadowNode == nullptr) {
        // Uses the text's texture again, so the shadow costs no second drawing of the text. It is
        // made on the first draw with a shadow enabled and kept until the content changes or the
        // effect is disabled.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
        if (_shadowNode != nullptr) {
            if (_blendFuncDirty) {
                _shadowNode->setBlendFunc(_blendFunc);
            }
            _shadowNode->setAnchorPoint(Vec2::ZERO);
            Node::addChild(_shadowNode, 0, std::string());
            styleShadowSprite();
        }
    }
    // The shadow is queued first, beneath the text.
    if (_shadowNode != nullptr) {
        _shadowNode->visit(renderer, _modelViewTransform, parentFlags);
    }
    _textSprite->visit(renderer, _modelViewTransform, parentFlags);
}

// Draws the atlas quads once in the shadow's colour and matrix, then restores the label's values.
// It runs inside onDraw, where the quads are drawn at once, so changing the shared vertex colours
// for a moment does not affect the text drawn afterwards.
void Label::drawShadowWithoutBlur(GLProgram* program)
{
    const uint8_t displayedOpacity = _displayedOpacity;
    const Color3B realColor = _realColor;
    // Set before setColor, here and when restoring, because updateColor combines the colour with
    // this opacity. A shadow opacity of 0.5 on a label shown at 200 gives 100.
    _displayedOpacity = static_cast<uint8_t>(_shadowOpacity * displayedOpacity);
    setColor(_shadowColor);
    program->setUniformsForBuiltins(_shadowTransform);
    drawAtlasQuads();
    _displayedOpacity = displayedOpacity;
    setColor(realColor);
}

// Lets the sprites handed out by getLetter bring their quads up to date before the atlas is drawn
// or queued, so a caller's changes to a single letter show in this frame. The tag check passes
// over the page nodes and other children.
void Label::refreshHandedOutLetters()
{
    for (SpriteBatchNode* batch : _batchNodes) {
        for (Node* child : batch->getChildren()) {
            if (child->getTag() >= 0) {
                child->updateTransform();
            }
        }
    }
}

void Label::drawAtlasQuads()
{
    refreshHandedOutLetters();
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->drawQuads();
    }
}

// Drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Returns before the refresh, so a hidden or empty label keeps its changes pending and does no
    // layout work.
    if (!_visible || _utf8String.empty()) {
        return;
    }
    if (_systemFontDirty) {
        updateFont();
    }
    if (_contentDirty) {
        updateContent();
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (_shadowEnabled && _shadowBlurRadius <= 0 && (_shadowDirty || (flags & FLAGS_DIRTY_MASK) != 0)) {
        // The node's transform with the shadow's offset in the parent's space, worked out
        // without moving the node (a move would dirty its transform every frame).
        Mat4 offset;
        offset.translate(_shadowOffset.width, _shadowOffset.height, 0.0f);
        // The offset stands between the parent's and the node's transform, so the label's rotation
        // and scale do not turn or stretch it.
        _shadowTransform = parentTransform * offset * getNodeToParentTransform();
        _shadowDirty = false;
    }

    const ModelViewScope modelView(_modelViewTransform);
    // Done here, after the refresh, so the texture is drawn from the latest text and definition,
    // and just when the label is really visited.
    if (_textSpritePending) {
        createSpriteWithFontDefinition();
    }
    if (_textSprite != nullptr) {
        drawTextSprite(renderer, flags);
    } else {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (renderer == nullptr || _fontAtlas == nullptr) {
        return;
    }
    // Visibility is worked out again when the transform has changed; in other frames the last
    // answer is used.
    if ((flags & FLAGS_TRANSFORM_DIRTY) != 0) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) {
        return;
    }
    if (queueBatchedQuads(renderer, transform)) {
        return;
    }
    _customCommand.init(_globalZOrder);
    // The command runs later, when the renderer gets to it, so the transform and flags are
    // captured by value. The label and its _customCommand must still exist then.
    _customCommand.func = [this, transform, flags] { onDraw(transform, (flags & FLAGS_TRANSFORM_DIRTY) != 0); };
    renderer->addCommand(&_customCommand);
}

// Queues one command for each non-empty page, with a program that takes world-space positions, so
// the renderer can join them with other quads. False means that nothing was queued and draw must
// use its custom command.
bool Label::queueBatchedQuads(Renderer* renderer, const Mat4& transform)
{
    // Effects, distance fields and shadows keep their own draw.
    if (_currLabelEffect != LabelEffect::NORMAL || _useDistanceField || _shadowEnabled) {
        return false;
    }
    // The stock programs have world-space twins; the text colour of the alpha-only one
    // moves into the vertex colour, where the shader would have multiplied it.
    GLProgramCache* programs = GLProgramCache::getInstance();
    const GLProgram* program = getGLProgram();
    int batchedType = -1;
    // The current program must be exactly the stock one: a label given another program would lose
    // its look in the batch, so it keeps its own draw.
    if (_useA8Shader && program == programs->getGLProgram("ShaderLabelNormal")) {
        batchedType = GLProgramCache::TYPE_POSITION_TEXTURE_A8_COLOR_NO_MVP;
    } else if (!_useA8Shader && program == programs->getGLProgram("ShaderPositionTextureColor")) {
        batchedType = GLProgramCache::TYPE_POSITION_TEXTURE_COLOR_NO_MVP;
    }
    GLProgram* batchedProgram =
        batchedType >= 0 ? programs->getGLProgram(GLProgramCache::nameOfType(batchedType)) : nullptr;
    if (batchedProgram == nullptr) {
        return false;
    }
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(batchedProgram);
    refreshHandedOutLetters();
    // White would leave the colours unchanged, so the atlas's own quads are used without a copy.
    const bool tint = _useA8Shader && _textColor != Color4B::WHITE;
    size_t total = 0;
    for (SpriteBatchNode* batch : _batchNodes) {
        total += static_cast<size_t>(batch->getTextureAtlas()->getTotalQuads());
    }
    if (tint) {
        // Sized once for all pages before a pointer is taken: growing it inside the loop could
        // move quads that an already queued command points to. The same holds for _quadCommands,
        // whose addresses the renderer receives.
        _tintedQuads.resize(total);
    }
    _quadCommands.resize(_batchNodes.size());
    size_t first = 0;
    for (size_t page = 0; page < _batchNodes.size(); ++page) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        const ssize_t count = atlas->getTotalQuads();
        if (count <= 0 || atlas->getTexture() == nullptr) {
            continue;
        }
        const TexturedQuad* quads =
            tint ? tintQuads(atlas->getQuads(), count, _textColor, &_tintedQuads[first]) : atlas->getQuads();
        // The next page's tinted quads follow directly: with 70 quads on page 0 and 30 on page 1,
        // the second page begins at 70.
        first += static_cast<size_t>(count);
        _quadCommands[page].init(_globalZOrder, atlas->getTexture()->getName(), state, _blendFunc, quads, count,
            transform);
        renderer->addCommand(&_quadCommands[page]);
    }
    return true;
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/)
{
    if (_batchNodes.size() == 1 && (_textureAtlas == nullptr || _textureAtlas->getTotalQuads() == 0)) {
        return;
    }
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    // OpenGL sets uniforms on the program in use, so this comes before the uniform calls below.
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Other atlas kinds take their colour from the vertex colours alone.
    if (_currentLabelType == LabelType::TTF) {
        program->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g, _textColorF.b,
            _textColorF.a);
    }
    if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
        program->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g, _effectColorF.b,
            _effectColorF.a);
    }
    // Drawn before the text so that it lies beneath. It loads its own matrix into the program,
    // which is why the text's matrix is set after it.
    if (_shadowEnabled && _shadowBlurRadius <= 0) {
        drawShadowWithoutBlur(program);
    }
    program->setUniformsForBuiltins(transform);
    drawAtlasQuads();
}

// Colour and opacity

void Label::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The label's own opacity is scaled by the parent's: 128 under a parent at 128 gives 16384 /
    // 255, cut to 64. The quads and the text sprites are then updated separately, as each carries
    // its own copy.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode != nullptr) {
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Label::updateDisplayedColor(const Color3B& parentColor)
{
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode != nullptr) {
            _shadowNode->updateDisplayedColor(_displayedColor);
        }
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    _isOpacityModifyRGB = isOpacityModifyRGB;
    for (Node* child : _children) {
        child->setOpacityModifyRGB(isOpacityModifyRGB);
    }
    updateColor();
}

void Label::updateColor()
{
    // There is no texture atlas until a font atlas has been set once; the system-font sprites get
    // their colour elsewhere.
    if (_textureAtlas == nullptr) {
        return;
    }
    const Color4B color = vertexColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        const ssize_t count = atlas->getTotalQuads();
        for (ssize_t i = 0; i < count; ++i) {
            TexturedQuad quad = atlas->getQuads()[i];
            // One colour goes to all four corners of each quad, so a colour that a handed-out
            // letter had written into its quad is overwritten too.
            quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
            atlas->updateQuad(&quad, i);
        }
    }
}

void Label::setBlendFunc(const BlendFunc& blendFunc)
{
    _blendFunc = blendFunc;
    // Marks the function as the caller's choice: setFontAtlas then keeps it across a texture
    // change, and text and shadow sprites made later take it over.
    _blendFuncDirty = true;
    if (_textSprite != nullptr) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode != nullptr) {
            _shadowNode->setBlendFunc(blendFunc);
        }
    }
}

// Lays the text out again when the atlas this label uses has been purged. The pointer is just
// compared, so notices about other atlases are passed over.
void Label::onFontAtlasPurged(void* atlas)
{
    if (atlas != _fontAtlas || _currentLabelType != LabelType::TTF) {
        return;
    }
    // The page nodes belong to the purged pages, and the letter sprites to their quads, so all
    // children go. The list must be cut back to the label before alignText, which adds nodes for
    // the pages that the letters need now.
    removeAllChildrenWithCleanup(true);
    _batchNodes.assign(1, this);
    alignText();
}

} // namespace engine
