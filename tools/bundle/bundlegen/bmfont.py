"""Bitmap fonts (".fnt" text descriptions with their page picture) for the bitmap
font labels: the characters rendered with an outline by the generator."""
import posixpath

from PIL import Image, ImageDraw, ImageFont

from .output import BundleError

PADDING = 2


def make(name, chars, size, fill, outline, font_path):
    """(fnt text, page image) for name ("ui/score.fnt" -> page "score.png")."""
    if not name.endswith(".fnt"):
        raise BundleError(f"'{name}': bitmap font names end in .fnt")
    try:
        font = ImageFont.truetype(font_path, size)
    except OSError as error:
        raise BundleError(f"cannot open {font_path}: {error}")
    stroke = max(1, size // 14)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent + 2 * stroke
    glyphs, x, width = [], PADDING, 0
    for c in sorted(set(chars), key=chars.index):
        left, top, right, bottom = font.getbbox(c, stroke_width=stroke)
        w, h = max(1, right - left), max(1, bottom - top)
        glyphs.append((c, x, w, h, left, top, round(font.getlength(c)) + stroke))
        x += w + PADDING
    width = x
    height = line_height + 2 * PADDING
    page = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(page)
    lines = []
    for c, gx, w, h, left, top, advance in glyphs:
        draw.text((gx - left, PADDING - top), c, font=font, fill=fill + (255,), stroke_width=stroke,
                  stroke_fill=outline + (255,))
        lines.append(f"char id={ord(c)} x={gx} y={PADDING} width={w} height={h} xoffset={left} "
                     f"yoffset={top} xadvance={advance} page=0 chnl=15")
    page_name = posixpath.basename(name)[:-4] + ".png"
    text = "\n".join([
        f'info face="{font.getname()[0]}" size={size} bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 '
        f"aa=1 padding=0,0,0,0 spacing=1,1",
        f"common lineHeight={line_height} base={ascent + stroke} scaleW={width} scaleH={height} pages=1 packed=0",
        f'page id=0 file="{page_name}"',
        f"chars count={len(glyphs)}",
    ] + lines) + "\n"
    return text, page
