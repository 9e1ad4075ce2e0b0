"""Pictures drawn by the generator: panels, buttons, bars, pots, chests, and
pictures taken from Debian's free art (colour emoji, openclipart)."""
import io
import math
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

from .output import BundleError
from .palette import colour, darker, lighter

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
EMOJI_SIZE = 109  # the one size of the font's colour bitmaps
CLIPART_ROOT = "/usr/share/openclipart/svg"
SUPERSAMPLE = 4

_emoji_font = None


def _emoji():
    global _emoji_font
    if _emoji_font is None:
        try:
            _emoji_font = ImageFont.truetype(EMOJI_FONT, EMOJI_SIZE, layout_engine=ImageFont.Layout.RAQM)
        except OSError as error:
            raise BundleError(f"cannot open {EMOJI_FONT} (fonts-noto-color-emoji): {error}")
    return _emoji_font


def emoji_text(codes, where):
    """'1F468-200D-1F373' -> the characters."""
    try:
        return "".join(chr(int(part, 16)) for part in codes.split("-"))
    except ValueError:
        raise BundleError(f"{where}: '{codes}' is not a list of hexadecimal code points")


def emoji(codes, size, where):
    """An emoji picture fitted into size (w, h), centred, transparent around."""
    text = emoji_text(codes, where)
    canvas = Image.new("RGBA", (EMOJI_SIZE * 3, EMOJI_SIZE * 2), (0, 0, 0, 0))
    ImageDraw.Draw(canvas).text((EMOJI_SIZE // 2, EMOJI_SIZE // 4), text, font=_emoji(), embedded_color=True)
    box = canvas.getbbox()
    if box is None:
        raise BundleError(f"{where}: the emoji font has no picture for {codes}")
    return fit(canvas.crop(box), size)


def clipart(name, size, where):
    """An openclipart drawing rendered to fit into size (w, h)."""
    import cairosvg

    path = os.path.join(CLIPART_ROOT, name)
    if not os.path.isfile(path):
        raise BundleError(f"{where}: no clipart {path} (openclipart-svg)")
    try:
        png = cairosvg.svg2png(url=path, output_width=max(size) * 2)
    except Exception as error:  # cairosvg raises many kinds
        raise BundleError(f"{where}: cannot render {path}: {error}")
    picture = Image.open(io.BytesIO(png)).convert("RGBA")
    box = picture.getbbox()
    return fit(picture.crop(box) if box else picture, size)


def fit(picture, size):
    """picture scaled (keeping its shape) to fit into size, centred on a transparent canvas."""
    w, h = size
    scale = min(w / picture.width, h / picture.height)
    scaled = picture.resize((max(1, round(picture.width * scale)), max(1, round(picture.height * scale))),
                            Image.LANCZOS)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(scaled, ((w - scaled.width) // 2, (h - scaled.height) // 2))
    return out


class Canvas:
    """A supersampled RGBA drawing surface; finish() gives the picture at its size."""

    def __init__(self, size):
        self.size = size
        self.image = Image.new("RGBA", (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE), (0, 0, 0, 0))

    def box(self, x0, y0, x1, y1):
        s = SUPERSAMPLE
        return (round(x0 * s), round(y0 * s), round(x1 * s) - 1, round(y1 * s) - 1)

    def layer(self):
        return Image.new("RGBA", self.image.size, (0, 0, 0, 0))

    def rounded(self, rect, radius, fill, outline=None, width=0, layer=None):
        target = layer if layer is not None else self.image
        draw = ImageDraw.Draw(target)
        draw.rounded_rectangle(self.box(*rect), radius=round(radius * SUPERSAMPLE),
                               fill=fill, outline=outline, width=round(width * SUPERSAMPLE))

    def ellipse(self, rect, fill, outline=None, width=0, layer=None):
        draw = ImageDraw.Draw(layer if layer is not None else self.image)
        draw.ellipse(self.box(*rect), fill=fill, outline=outline, width=round(width * SUPERSAMPLE))

    def polygon(self, points, fill, layer=None):
        draw = ImageDraw.Draw(layer if layer is not None else self.image)
        draw.polygon([(x * SUPERSAMPLE, y * SUPERSAMPLE) for x, y in points], fill=fill)

    def shadow(self, shape, offset, blur, alpha):
        """A soft shadow of a layer's shape, drawn under what is there."""
        mask = shape.getchannel("A").point(lambda a: a * alpha // 255)
        mask = ImageChops.offset(mask, 0, round(offset * SUPERSAMPLE))
        mask = mask.filter(ImageFilter.GaussianBlur(blur * SUPERSAMPLE))
        dark = Image.new("RGBA", self.image.size, (60, 30, 10, 0))
        dark.putalpha(mask)
        self.image = Image.alpha_composite(dark, self.image)

    def put(self, layer):
        self.image = Image.alpha_composite(self.image, layer)

    def paste(self, picture, x, y):
        big = picture.resize((picture.width * SUPERSAMPLE, picture.height * SUPERSAMPLE), Image.LANCZOS)
        self.image.alpha_composite(big, (round(x * SUPERSAMPLE), round(y * SUPERSAMPLE)))

    def finish(self):
        return self.image.resize(self.size, Image.LANCZOS)


def _gloss(canvas, rect, radius, amount):
    """A light band over the upper half of a shape."""
    x0, y0, x1, y1 = rect
    band = canvas.layer()
    canvas.rounded((x0 + 3, y0 + 3, x1 - 3, y0 + (y1 - y0) * 0.5), max(1, radius - 3), (255, 255, 255, amount),
                   layer=band)
    canvas.put(band)


def panel(size, fill, border, radius, border_width, shadow):
    """A rounded panel with a border and a soft shadow below it."""
    w, h = size
    margin = shadow
    body = (margin, margin * 0.5, w - margin, h - margin * 1.5)
    canvas = Canvas(size)
    shape = canvas.layer()
    canvas.rounded(body, radius, fill + (255,), border + (255,), border_width, layer=shape)
    inner = canvas.layer()
    inset = border_width + 2
    canvas.rounded((body[0] + inset, body[1] + inset, body[2] - inset, body[3] - inset), max(1, radius - inset),
                   None, lighter(fill, 0.5) + (160,), 1.5, layer=inner)
    canvas.put(shape)
    canvas.put(inner)
    if shadow > 0:
        canvas.shadow(shape, shadow * 0.5, shadow * 0.45, 110)
    return canvas.finish()


def button(size, fill, state, radius):
    """A rounded button with a darker lip below, a gloss and a soft shadow; the
    pressed state sits lower, the disabled one is grey."""
    w, h = size
    if state == "disabled":
        fill = colour("ash")
    if state == "pressed":
        fill = darker(fill, 0.88)
    border = darker(fill, 0.62)
    margin = 4
    lip = 2 if state == "pressed" else 5
    top = margin * 0.5 + (3 if state == "pressed" else 0)
    body = (margin, top, w - margin, h - margin - lip + (0 if state != "pressed" else 0))
    canvas = Canvas(size)
    shape = canvas.layer()
    canvas.rounded((body[0], body[1] + lip, body[2], body[3] + lip), radius, border + (255,), layer=shape)
    canvas.rounded(body, radius, fill + (255,), border + (255,), 2.5, layer=shape)
    canvas.put(shape)
    _gloss(canvas, body, radius, 90 if state != "disabled" else 50)
    canvas.shadow(shape, 2, 2.2, 120 if state != "pressed" else 70)
    return canvas.finish()


def bar(size, fill, border, radius):
    """A rounded bar (loading bar fill or track)."""
    canvas = Canvas(size)
    w, h = size
    shape = canvas.layer()
    canvas.rounded((0, 0, w, h), radius, fill + (255,), border + (255,) if border else None, 1.5 if border else 0,
                   layer=shape)
    canvas.put(shape)
    _gloss(canvas, (0, 0, w, h), radius, 70)
    return canvas.finish()


def knob(size, fill):
    """A round slider knob with a border and gloss."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    canvas.ellipse((2, 1, w - 2, h - 3), fill + (255,), darker(fill, 0.6) + (255,), 2, layer=shape)
    canvas.put(shape)
    gloss = canvas.layer()
    canvas.ellipse((w * 0.28, h * 0.14, w * 0.72, h * 0.45), (255, 255, 255, 110), layer=gloss)
    canvas.put(gloss)
    canvas.shadow(shape, 1.5, 1.5, 110)
    return canvas.finish()


def tick(size, fill):
    """A check mark."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    points = [(0.12, 0.52), (0.26, 0.38), (0.42, 0.56), (0.78, 0.14), (0.92, 0.28), (0.42, 0.84)]
    canvas.polygon([(x * w, y * h) for x, y in points], fill + (255,), layer=shape)
    canvas.put(shape)
    canvas.shadow(shape, 1, 1, 90)
    return canvas.finish()


def glow(size, rgb):
    """A round soft glow, white in the middle: a particle texture."""
    w, h = size
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    pixels = out.load()
    for y in range(h):
        for x in range(w):
            dx = (x + 0.5 - w / 2) / (w / 2)
            dy = (y + 0.5 - h / 2) / (h / 2)
            d = math.sqrt(dx * dx + dy * dy)
            if d < 1:
                a = (1 - d) ** 1.6
                mix = max(0.0, 1 - d * 1.6)
                pixels[x, y] = tuple(round(c + (255 - c) * mix) for c in rgb) + (round(255 * a),)
    return out


def pot(size, soup, items, where):
    """A hot pot seen from above: a metal rim, the soup, the side ingredients on it
    (emoji code points, or pictures)."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    rim = (2, 6, w - 2, h - 4)
    canvas.ellipse((rim[0] - 1, rim[1] + 6, rim[2] + 1, rim[3] + 2), (70, 60, 58, 255), layer=shape)  # handles
    canvas.rounded((0, h * 0.42, 8, h * 0.56), 3, (90, 80, 76, 255), layer=shape)
    canvas.rounded((w - 8, h * 0.42, w, h * 0.56), 3, (90, 80, 76, 255), layer=shape)
    canvas.ellipse(rim, (196, 192, 186, 255), (110, 104, 100, 255), 2, layer=shape)
    inset = w * 0.08
    canvas.ellipse((rim[0] + inset, rim[1] + inset, rim[2] - inset, rim[3] - inset), soup + (255,),
                   darker(soup, 0.7) + (255,), 1.5, layer=shape)
    canvas.put(shape)
    shine = canvas.layer()
    canvas.ellipse((w * 0.24, h * 0.2, w * 0.5, h * 0.34), (255, 255, 255, 70), layer=shine)
    canvas.put(shine)
    canvas.shadow(shape, 2, 2, 110)
    picture = canvas.finish()
    # Ingredients on the soup, largest first, around the middle.
    spots = {1: [(0.5, 0.52, 0.5)], 2: [(0.36, 0.5, 0.38), (0.64, 0.56, 0.38)],
             3: [(0.34, 0.44, 0.32), (0.66, 0.46, 0.32), (0.5, 0.7, 0.32)],
             4: [(0.34, 0.42, 0.3), (0.66, 0.42, 0.3), (0.36, 0.68, 0.3), (0.64, 0.68, 0.3)]}
    if len(items) > 4:
        raise BundleError(f"{where}: a pot holds at most four side ingredients")
    for (cx, cy, scale), codes in zip(spots.get(len(items), []), items):
        side = round(w * scale)
        item = emoji(codes, (side, side), where) if isinstance(codes, str) else fit(codes, (side, side))
        picture.alpha_composite(item, (round(cx * w - side / 2), round(cy * h - side / 2)))
    return picture


def chest(size, state):
    """A wooden treasure chest with gold bands: closed, open (full of coins), or one
    part of it for an armature: its body or its closed lid."""
    w, h = size
    wood, dark, gold = colour("wood"), colour("walnut"), colour("gold")
    canvas = Canvas(size)
    shape = canvas.layer()
    body = (w * 0.08, h * 0.42, w * 0.92, h * 0.94)
    lid = (w * 0.06, h * 0.16, w * 0.94, h * 0.5)
    if state == "lid":
        body, lid = None, (w * 0.04, h * 0.08, w * 0.96, h * 0.92)
    if state == "open":
        canvas.rounded((w * 0.1, h * 0.06, w * 0.9, h * 0.36), 8, dark + (255,), darker(dark) + (255,), 2,
                       layer=shape)
        canvas.rounded((w * 0.14, h * 0.3, w * 0.86, h * 0.5), 4, (255, 214, 90, 255), layer=shape)
        for i, codes in enumerate(("1FA99", "1F48E", "1FA99")):
            canvas.paste(emoji(codes, (round(w * 0.26), round(w * 0.26)), "chest"), w * (0.16 + 0.24 * i), h * 0.24)
    if body is not None:
        canvas.rounded(body, 8, wood + (255,), dark + (255,), 2.5, layer=shape)
    if state in ("closed", "lid"):
        canvas.rounded(lid, 14, lighter(wood, 0.12) + (255,), dark + (255,), 2.5, layer=shape)
    for x in (0.22, 0.72):
        top = lid[1] if state in ("closed", "lid") else body[1]
        bottom = lid[3] if state == "lid" else body[3]
        canvas.rounded((w * x, top, w * (x + 0.07), bottom), 2, gold + (255,), darker(gold) + (255,), 1, layer=shape)
    if state != "lid":
        canvas.rounded((w * 0.42, h * 0.4, w * 0.58, h * 0.6), 4, gold + (255,), darker(gold) + (255,), 1.5,
                       layer=shape)
        canvas.ellipse((w * 0.475, h * 0.46, w * 0.525, h * 0.53), dark + (255,), layer=shape)
    canvas.put(shape)
    canvas.shadow(shape, 2.5, 2.5, 120)
    return canvas.finish()


def digits(chars, item, fill, outline, font_path):
    """A character map for a text atlas: one cell of item (w, h) per character, in order."""
    w, h = item
    out = Image.new("RGBA", (w * len(chars), h), (0, 0, 0, 0))
    size = h
    try:
        font = ImageFont.truetype(font_path, size)
    except OSError as error:
        raise BundleError(f"cannot open {font_path}: {error}")
    while size > 6:
        box = font.getbbox("0", stroke_width=2)
        if box[2] - box[0] <= w - 2 and box[3] - box[1] <= h - 2:
            break
        size -= 1
        font = ImageFont.truetype(font_path, size)
    draw = ImageDraw.Draw(out)
    for i, c in enumerate(chars):
        box = font.getbbox(c, stroke_width=2)
        x = i * w + (w - (box[2] - box[0])) / 2 - box[0]
        y = (h - (box[3] - box[1])) / 2 - box[1]
        draw.text((x, y), c, font=font, fill=fill + (255,), stroke_width=2, stroke_fill=outline + (255,))
    return out
