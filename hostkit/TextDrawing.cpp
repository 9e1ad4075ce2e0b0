/*
 * Measures text and draws it with FreeType glyphs into premultiplied RGBA pixels. Each public
 * function builds its own TextLayout through layOut; textBitmapSize and drawText then share
 * planBitmap, so their sizes and refusals agree. drawText turns the plan into a Placement, lets
 * paint collect glyph coverage in a fill plane and an optional outline plane, and has compose mix
 * both with the style's colours. Horizontal positions are 26.6 fixed point (64 units to a pixel),
 * while line tops and baselines are whole pixels.
 */
#include "hostkit/TextDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <memory>

#include "hostkit/CoveragePlane.h"
#include "hostkit/FontFaces.h"
#include "hostkit/HostLog.h"
#include "hostkit/TextLayout.h"

namespace hostkit {

namespace {

struct StrokerDeleter {
    void operator()(FT_StrokerRec_* stroker) const { FT_Stroker_Done(stroker); }
};
using StrokerPtr = std::unique_ptr<FT_StrokerRec_, StrokerDeleter>;

bool layOut(const std::u32string& text, const TextStyle& style, TextLayout& layout)
{
    if (style.fontSize <= 0) {
        hostkit::log("hostkit: refused text in \"%s\" at size %d: the size must be above 0", style.fontName.c_str(),
            style.fontSize);
        return false;
    }
    return layout.build(text, style.fontName, style.fontSize, std::max(style.boundsWidth, 0));
}

TextSize clippedSize(const TextLayout& layout, const TextStyle& style)
{
    // A single glyph can be wider than the wrapping width, so the laid-out size may exceed the
    // bounds and is cut here.
    TextSize size{layout.width(), layout.height()};
    if (style.boundsWidth > 0) {
        size.width = std::min(size.width, style.boundsWidth);
    }
    if (style.boundsHeight > 0) {
        size.height = std::min(size.height, style.boundsHeight);
    }
    return size;
}

// Where each line of the layout goes in the bitmap.
struct Placement {
    FT_Pos left = 0; // 26.6: the box's left edge
    int boxWidth = 0;
    int top = 0; // the first line's top
    TextHAlign align = TextHAlign::Left;

    FT_Pos lineStart(const TextLine& line) const
    {
        // The masks below drop the fraction, so a line is shifted by whole pixels: a box of 100
        // pixels (6400) and a line of 3232 leave 3168, half is 1584, and masking gives 1536, or 24
        // pixels. A line wider than the box has negative spare and can start before the left edge.
        const FT_Pos spare = static_cast<FT_Pos>(boxWidth) * 64 - line.width;
        switch (align) {
        case TextHAlign::Center:
            return left + ((spare / 2) & ~FT_Pos(63));
        case TextHAlign::Right:
            return left + (spare & ~FT_Pos(63));
        case TextHAlign::Left:
            break;
        }
        return left;
    }
};

void paint(const TextLayout& layout, const Placement& placement, FT_Stroker stroker, CoveragePlane& fill,
    CoveragePlane* outline)
{
    int top = placement.top;
    for (const TextLine& line : layout.lines()) {
        const FT_Pos start = placement.lineStart(line);
        const int baseline = top + line.ascent;
        for (const PlacedGlyph& placed : line.glyphs) {
            FT_Glyph glyph = FontFaces::shared().outlineGlyph(placed.face, placed.index, layout.pixelSize());
            if (glyph == nullptr) {
                continue;
            }
            if (outline != nullptr) {
                FT_Glyph border = nullptr;
                if (FT_Glyph_Copy(glyph, &border) == 0) {
                    // On success the border glyph replaces the copy, which FreeType frees (last
                    // argument 1); on failure border is still the copy and must be released here.
                    // Working on a copy keeps the original glyph whole for the fill.
                    if (FT_Glyph_StrokeBorder(&border, stroker, 0, 1) == 0) {
                        outline->addGlyph(border, start + placed.x, baseline);
                    } else {
                        FT_Done_Glyph(border);
                    }
                }
            }
            fill.addGlyph(glyph, start + placed.x, baseline);
        }
        // Lines without glyphs advance the top too, so blank lines keep their space.
        top += line.height;
    }
}

uint8_t scaled(uint8_t channel, unsigned coverage)
{
    // Adding 127 rounds to the nearest value: channel 200 at coverage 128 gives 25727 / 255 = 100,
    // and full coverage gives the channel back unchanged.
    return static_cast<uint8_t>((channel * coverage + 127) / 255);
}

// The fill laid over the outline, premultiplied.
void compose(const CoveragePlane& fill, const CoveragePlane* outline, const TextStyle& style, TextBitmap& out)
{
    const size_t pixels = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned f = fill.at(static_cast<int>(i));
        // The outline shows only through what the fill leaves open: with f = 100 and outline 255,
        // s = 255 * 155 / 255 = 155. So f + s stays at or below 255, and neither alpha nor a
        // colour sum can overflow its byte.
        const unsigned s = outline != nullptr ? outline->at(static_cast<int>(i)) * (255 - f) / 255 : 0;
        uint8_t* pixel = &out.rgba[i * 4];
        pixel[0] = static_cast<uint8_t>(scaled(style.fill.r, f) + scaled(style.strokeColor.r, s));
        pixel[1] = static_cast<uint8_t>(scaled(style.fill.g, f) + scaled(style.strokeColor.g, s));
        pixel[2] = static_cast<uint8_t>(scaled(style.fill.b, f) + scaled(style.strokeColor.b, s));
        pixel[3] = static_cast<uint8_t>(f + s);
    }
}

// The bitmap drawText makes of a laid-out text: its box, its stroke margin and its
// sides. False (logged) when a side is over the limit.
struct BitmapPlan {
    TextSize measured;
    int boxWidth = 0;
    int boxHeight = 0;
    bool stroked = false;
    float margin = 0.0f;
    int width = 0;
    int height = 0;
};

bool planBitmap(const TextLayout& layout, const TextStyle& style, BitmapPlan& plan)
{
    plan.measured = clippedSize(layout, style);
    // White space alone still gives a (transparent) bitmap.
    plan.boxWidth = std::max({style.boundsWidth, plan.measured.width, 1});
    plan.boxHeight = std::max({style.boundsHeight, plan.measured.height, 1});
    plan.stroked = style.strokeEnabled && style.strokeSize > 0.0f;
    plan.margin = plan.stroked ? std::ceil(style.strokeSize) : 0.0f;
    // Sides are worked out in float so that huge bounds or strokes are refused before the
    // conversion to int. A box 200 wide with a stroke of 1.5 has a margin of 2 and a side of 204.
    const float width = static_cast<float>(plan.boxWidth) + 2.0f * plan.margin;
    const float height = static_cast<float>(plan.boxHeight) + 2.0f * plan.margin;
    if (!(width <= kMaxTextBitmapSide && height <= kMaxTextBitmapSide)) {
        hostkit::log("hostkit: refused a text bitmap of %.0f x %.0f pixels (at most %d a side)",
            static_cast<double>(width), static_cast<double>(height), kMaxTextBitmapSide);
        return false;
    }
    plan.width = static_cast<int>(width);
    plan.height = static_cast<int>(height);
    return true;
}

} // namespace

TextSize measureText(const std::u32string& text, const TextStyle& style)
{
    TextLayout layout;
    if (!layOut(text, style, layout)) {
        return {};
    }
    return clippedSize(layout, style);
}

TextSize textBitmapSize(const std::u32string& text, const TextStyle& style)
{
    TextLayout layout;
    BitmapPlan plan;
    if (!layOut(text, style, layout) || !planBitmap(layout, style, plan)) {
        return {};
    }
    return {plan.width, plan.height};
}

TextLines describeText(const std::u32string& text, const TextStyle& style)
{
    TextLayout layout;
    TextLines found;
    if (!layOut(text, style, layout)) {
        return found;
    }
    FontFaces& faces = FontFaces::shared();
    for (const TextLine& line : layout.lines()) {
        // A line of spaces or a bare line break has no glyphs, so it neither counts nor replaces
        // the last line's figure.
        if (line.glyphs.empty()) {
            continue;
        }
        ++found.lines;
        found.lastLineLetters = static_cast<int>(line.glyphs.size());
        for (const PlacedGlyph& placed : line.glyphs) {
            // Only letters and digits are loaded and measured; punctuation still counts in
            // lastLineLetters above.
            FT_Glyph glyph = placed.letter ? faces.outlineGlyph(placed.face, placed.index, layout.pixelSize()) : nullptr;
            if (glyph == nullptr) {
                continue;
            }
            FT_BBox box{};
            FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
            FT_Done_Glyph(glyph);
            found.tallestLetter = std::max(found.tallestLetter, static_cast<int>(box.yMax - box.yMin));
        }
    }
    return found;
}

bool drawText(const std::u32string& text, const TextStyle& style, TextBitmap& out)
{
    out = TextBitmap();
    TextLayout layout;
    BitmapPlan plan;
    if (!layOut(text, style, layout) || !planBitmap(layout, style, plan)) {
        return false;
    }
    out.width = plan.width;
    out.height = plan.height;
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);

    const int pad = static_cast<int>(plan.margin);
    // Never negative, as the box is at least as high as the measured text. A box of 100 and text
    // of 40 leave 60: bottom alignment adds 60 to the top, centre 30. Text cut to its bounds
    // leaves 0.
    const int spare = plan.boxHeight - plan.measured.height;
    Placement placement;
    placement.left = static_cast<FT_Pos>(pad) * 64;
    placement.boxWidth = plan.boxWidth;
    placement.align = style.hAlign;
    placement.top = pad
        + (style.vAlign == TextVAlign::Bottom        ? spare
                : style.vAlign == TextVAlign::Center ? spare / 2
                                                     : 0);

    CoveragePlane fill(out.width, out.height);
    std::unique_ptr<CoveragePlane> outline;
    StrokerPtr stroker;
    if (plan.stroked) {
        FT_Stroker made = nullptr;
        // Without a stroker the outline stays null and the text is drawn with its fill alone,
        // inside the same margin.
        if (FT_Stroker_New(FontFaces::shared().library(), &made) == 0) {
            stroker.reset(made);
            // The radius is in 26.6 units: a stroke of 1.5 pixels is 96.
            FT_Stroker_Set(made, static_cast<FT_Fixed>(std::lround(style.strokeSize * 64.0f)), FT_STROKER_LINECAP_ROUND,
                FT_STROKER_LINEJOIN_ROUND, 0);
            outline = std::make_unique<CoveragePlane>(out.width, out.height);
        }
    }
    paint(layout, placement, stroker.get(), fill, outline.get());
    compose(fill, outline.get(), style, out);
    return true;
}

} // namespace hostkit
