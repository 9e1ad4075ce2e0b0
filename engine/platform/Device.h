#pragma once

#include <string>

#include "engine/core/ByteBuffer.h"
#include "engine/core/Size.h"
#include "engine/platform/FontDefinition.h"

namespace engine {

// Platform device services: the screen's dots per inch, the accelerometer switch (this
// machine has no motion sensor: calls are accepted and kept, no sample ever comes) and
// text drawn with an installed font for system-font labels.
class Device {
public:
    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal (1 left,
    // 2 right, 3 centre).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // What a reader sees of a text as getTextureDataForText lays it out: its lines that
    // hold letters, the letters of the last one and the tallest letter's ink in pixels.
    struct TextLines {
        int lines = 0;
        int lastLineLetters = 0;
        float tallestLetter = 0.0f;
    };

    static int getDPI();

    static void setAccelerometerEnabled(bool isEnabled);
    static bool isAccelerometerEnabled();
    // Seconds between samples; a value that is not above 0 is refused and logged.
    static void setAccelerometerInterval(float interval);
    static float getAccelerometerInterval();

    // The text drawn in the definition's font (a name such as "Helvetica" or a font
    // file's path, reduced to its base name; a font that is not installed falls back to
    // the default one) at its whole-pixel size, filled with its colour and outlined by
    // its stroke, word-wrapped in its dimensions (0: unbounded) and aligned by align.
    // The result is width x height RGBA8888 pixels with premultiplied alpha, rows top
    // first; an empty buffer (logged) for null or malformed text or text that cannot be
    // drawn. The definition's shadow is not drawn here.
    static ByteBuffer getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
        int& width, int& height, bool& hasPremultipliedAlpha);
    // The width and height in pixels getTextureDataForText would give, found without
    // drawing; false (logged) where it would give an empty buffer.
    static bool getTextureSizeForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
        int& width, int& height);
    // The lines of the text as getTextureDataForText lays them out; all 0 for null or
    // malformed text or text that cannot be drawn.
    static TextLines getTextLines(const char* text, const FontDefinition& textDefinition);
    // The size the text takes in the definition's font, wrapped in its dimensions (0:
    // unbounded), in whole pixels rounded up; (0, 0) when it cannot be drawn.
    static Size calculateStringSize(const std::string& text, const FontDefinition& textDefinition);

private:
    Device() = delete;
};

} // namespace engine
