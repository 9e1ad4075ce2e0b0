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

    def __init__(self, size, supersample=SUPERSAMPLE):
        self.size = size
        self.scale = supersample
        self.image = Image.new("RGBA", (size[0] * supersample, size[1] * supersample), (0, 0, 0, 0))

    def box(self, x0, y0, x1, y1):
        s = self.scale
        return (round(x0 * s), round(y0 * s), round(x1 * s) - 1, round(y1 * s) - 1)

    def layer(self):
        return Image.new("RGBA", self.image.size, (0, 0, 0, 0))

    def _target(self, layer, fill):
        """Where to draw: a translucent fill straight onto the picture would replace
        what is under it, so it goes through a layer of its own."""
        if layer is not None:
            return layer, False
        if fill is not None and len(fill) == 4 and fill[3] < 255:
            return self.layer(), True
        return self.image, False

    def rounded(self, rect, radius, fill, outline=None, width=0, layer=None):
        target, blend = self._target(layer, fill)
        draw = ImageDraw.Draw(target)
        draw.rounded_rectangle(self.box(*rect), radius=round(radius * self.scale),
                               fill=fill, outline=outline, width=round(width * self.scale))
        if blend:
            self.put(target)

    def ellipse(self, rect, fill, outline=None, width=0, layer=None):
        target, blend = self._target(layer, fill)
        ImageDraw.Draw(target).ellipse(self.box(*rect), fill=fill, outline=outline, width=round(width * self.scale))
        if blend:
            self.put(target)

    def polygon(self, points, fill, layer=None):
        draw = ImageDraw.Draw(layer if layer is not None else self.image)
        draw.polygon([(x * self.scale, y * self.scale) for x, y in points], fill=fill)

    def shadow(self, shape, offset, blur, alpha):
        """A soft shadow of a layer's shape, drawn under what is there."""
        mask = shape.getchannel("A").point(lambda a: a * alpha // 255)
        mask = ImageChops.offset(mask, 0, round(offset * self.scale))
        mask = mask.filter(ImageFilter.GaussianBlur(blur * self.scale))
        dark = Image.new("RGBA", self.image.size, (60, 30, 10, 0))
        dark.putalpha(mask)
        self.image = Image.alpha_composite(dark, self.image)

    def put(self, layer):
        self.image = Image.alpha_composite(self.image, layer)

    def paste(self, picture, x, y):
        big = picture.resize((picture.width * self.scale, picture.height * self.scale), Image.LANCZOS)
        self.image.alpha_composite(big, (round(x * self.scale), round(y * self.scale)))

    def finish(self):
        if self.scale == 1:
            return self.image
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
    return _shine_and_finish(canvas, shape, (w * 0.28, h * 0.14, w * 0.72, h * 0.45), 110, 1.5)


def _shine_and_finish(canvas, shape, shine, alpha, shadow):
    """The shape drawn with an oval shine over it and a soft shadow under it."""
    canvas.put(shape)
    gloss = canvas.layer()
    canvas.ellipse(shine, (255, 255, 255, alpha), layer=gloss)
    canvas.put(gloss)
    canvas.shadow(shape, shadow, shadow, 110)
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


def greyed(picture):
    """The picture in grey, its transparency kept (an item out of stock)."""
    grey = picture.convert("LA").convert("RGBA")
    grey.putalpha(picture.getchannel("A"))
    return grey


def wall(size, fill, stripe, trim, pattern, where):
    """A restaurant's back wall: striped paper above a wooden wainscot, a cornice on
    top, and a sparse pattern of small pictures (emoji code points) on the paper."""
    w, h = size
    canvas = Canvas(size, supersample=1)  # straight edges only: large and quick
    band = max(8, round(w / 26))
    for i in range(0, w // band + 1):
        canvas.rounded((i * band, 0, i * band + band, h), 0, (fill if i % 2 == 0 else stripe) + (255,))
    wainscot = h * 0.7
    canvas.rounded((0, wainscot, w, h), 0, trim + (255,))
    panels = max(1, round(w / 110))
    for i in range(panels):
        x0 = i * w / panels + 10
        canvas.rounded((x0, wainscot + 16, x0 + w / panels - 20, h - 14), 6, None, darker(trim, 0.8) + (255,), 2)
    canvas.rounded((0, wainscot - 6, w, wainscot + 6), 0, darker(trim, 0.82) + (255,))
    canvas.rounded((0, 0, w, 16), 0, darker(trim, 0.9) + (255,))
    canvas.rounded((0, 16, w, 22), 0, lighter(trim, 0.3) + (255,))
    picture = canvas.finish()
    if pattern:
        item = emoji(pattern, (26, 26), where)
        faint = item.copy()
        faint.putalpha(item.getchannel("A").point(lambda a: a * 80 // 255))
        for row, y in enumerate(range(40, round(wainscot) - 30, 64)):
            for x in range(24 + (row % 2) * 48, w - 20, 96):
                picture.alpha_composite(faint, (x, y))
    return picture


def swatch(size, fill, stripe, trim, pattern, where):
    """A wall decoration's prize picture: a piece of that wall (paper, pattern and
    wainscot) in a rounded frame of its trim colour."""
    w, h = size
    piece = wall((w * 3, h * 3), fill, stripe, trim, pattern, where)
    piece = piece.crop((0, 0, w * 3, h * 3)).resize((w, h), Image.LANCZOS)
    if pattern:
        # The wall's pattern is faint and small at this size: one clear motif on the paper.
        motif = emoji(pattern, (round(w * 0.42), round(w * 0.42)), where)
        piece.alpha_composite(motif, ((w - motif.width) // 2, round(h * 0.12)))
    mask = Image.new("L", (w * SUPERSAMPLE, h * SUPERSAMPLE), 0)
    ImageDraw.Draw(mask).rounded_rectangle((3 * SUPERSAMPLE, 3 * SUPERSAMPLE, (w - 3) * SUPERSAMPLE - 1,
                                            (h - 3) * SUPERSAMPLE - 1), radius=12 * SUPERSAMPLE, fill=255)
    mask = mask.resize((w, h), Image.LANCZOS)
    framed = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    framed.paste(piece, (0, 0), mask)
    canvas = Canvas(size)
    canvas.rounded((2, 2, w - 2, h - 2), 13, None, darker(trim, 0.8) + (255,), 3)
    framed.alpha_composite(canvas.finish())
    return framed


def garland(size, char, wire, bulbs, where):
    """A string of lights: a sagging wire across the picture with small pictures (emoji
    code points) hanging from it, brightest in the middle."""
    w, h = size
    canvas = Canvas(size)
    points = []
    for i in range(41):
        t = i / 40
        points.append((w * 0.06 + t * w * 0.88, h * 0.3 + math.sin(math.pi * t) * h * 0.32))
    draw = ImageDraw.Draw(canvas.image)
    draw.line([(x * canvas.scale, y * canvas.scale) for x, y in points], fill=wire + (255,),
              width=max(1, round(2 * canvas.scale)), joint="curve")
    picture = canvas.finish()
    item = round(min(w, h) * 0.24)
    pad = item // 2
    light = Image.new("RGBA", (item + 2 * pad, item + 2 * pad), (0, 0, 0, 0))
    light.alpha_composite(emoji(char, (item, item), where), (pad, pad))
    halo = light.getchannel("A").filter(ImageFilter.GaussianBlur(item / 4))
    glow = Image.new("RGBA", light.size, (255, 230, 140, 0))
    glow.putalpha(halo.point(lambda a: a * 170 // 255))
    for k in range(bulbs):
        t = (k + 0.5) / bulbs
        x, y = points[round(t * 40)]
        at = (round(x - item / 2) - pad, round(y - item * 0.2) - pad)
        picture.alpha_composite(glow, at)
        picture.alpha_composite(light, at)
    return picture


def tiles(size, fill, fill2, grout, tile):
    """A tiled floor: two tile colours in a checker, grout lines and a soft shine."""
    w, h = size
    canvas = Canvas(size, supersample=2)
    canvas.rounded((0, 0, w, h), 0, grout + (255,))
    for row in range(0, h // tile + 1):
        for col in range(0, w // tile + 1):
            colour_ = fill if (row + col) % 2 == 0 else fill2
            x, y = col * tile, row * tile
            canvas.rounded((x + 1.5, y + 1.5, x + tile - 1.5, y + tile - 1.5), 3, colour_ + (255,))
            canvas.rounded((x + 4, y + 4, x + tile * 0.45, y + tile * 0.3), 3, (255, 255, 255, 40))
    return canvas.finish()


def belt(size, fill, accent):
    """One piece of a conveyor belt seen from the front: metal rails above and below,
    the belt's slats between; pieces side by side join without a seam."""
    w, h = size
    canvas = Canvas(size)
    rail = max(4, h * 0.14)
    canvas.rounded((0, rail, w, h - rail), 0, fill + (255,))
    slats = max(1, round(w / 25))
    for i in range(slats):
        x = i * w / slats
        canvas.rounded((x + 1, rail + 2, x + w / slats - 1, h - rail - 2), 2, lighter(fill, 0.12) + (255,))
        canvas.rounded((x + 2, rail + 3, x + w / slats - 2, rail + (h - 2 * rail) * 0.35), 2, (255, 255, 255, 40))
    for y0 in (0, h - rail):
        canvas.rounded((0, y0, w, y0 + rail), 0, (200, 204, 210, 255))
        canvas.rounded((0, y0 + rail * 0.6, w, y0 + rail), 0, (150, 154, 162, 255))
    canvas.rounded((0, rail - 1.5, w, rail + 1), 0, accent + (255,))
    return canvas.finish()


def stove(size, body, ring):
    """An induction cooker with an empty pot on it, seen from the front and a little
    above; the pot's inside is centred at half the width and 40 % of the height from
    the top."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    canvas.rounded((w * 0.06, h * 0.56, w * 0.94, h * 0.96), 12, body + (255,), darker(body, 0.6) + (255,), 2,
                   layer=shape)
    canvas.rounded((w * 0.06, h * 0.56, w * 0.94, h * 0.64), 6, lighter(body, 0.25) + (255,), layer=shape)
    for i, x in enumerate((0.72, 0.82)):
        canvas.ellipse((w * x, h * 0.76, w * (x + 0.06), h * 0.76 + w * 0.06), (ring if i == 0 else
                       (120, 220, 120)) + (255,), layer=shape)
    canvas.rounded((w * 0.16, h * 0.78, w * 0.6, h * 0.86), 4, darker(body, 0.55) + (255,), layer=shape)
    canvas.rounded((0, h * 0.3, w * 0.12, h * 0.4), 4, (80, 72, 70, 255), layer=shape)
    canvas.rounded((w * 0.88, h * 0.3, w, h * 0.4), 4, (80, 72, 70, 255), layer=shape)
    canvas.rounded((w * 0.09, h * 0.3, w * 0.91, h * 0.62), 18, (170, 168, 166, 255), (96, 92, 90, 255), 2,
                   layer=shape)
    canvas.ellipse((w * 0.07, h * 0.14, w * 0.93, h * 0.64), (206, 204, 200, 255), (100, 96, 94, 255), 2,
                   layer=shape)
    canvas.ellipse((w * 0.13, h * 0.19, w * 0.87, h * 0.6), (64, 58, 56, 255), ring + (255,), 2, layer=shape)
    return _shine_and_finish(canvas, shape, (w * 0.2, h * 0.16, w * 0.46, h * 0.22), 90, 2.5)


def bubble(size, fill, border):
    """A speech bubble whose tail points down to the left."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    body = (2, 2, w - 2, h * 0.8)
    canvas.polygon([(w * 0.18, h * 0.7), (w * 0.38, h * 0.7), (w * 0.12, h - 1)], border + (255,), layer=shape)
    canvas.rounded(body, min(w, h) * 0.25, fill + (255,), border + (255,), 2.5, layer=shape)
    canvas.polygon([(w * 0.2, h * 0.72), (w * 0.35, h * 0.72), (w * 0.15, h - 5)], fill + (255,), layer=shape)
    canvas.put(shape)
    canvas.shadow(shape, 1.5, 1.5, 90)
    return canvas.finish()


def text(size, words, font_path, font_size, fill, outline, back=None, radius=0):
    """Words centred on a transparent canvas (or on a rounded backdrop), outlined."""
    w, h = size
    canvas = Canvas(size)
    if back is not None:
        shape = canvas.layer()
        canvas.rounded((3, 3, w - 3, h - 5), radius, back + (255,), darker(back, 0.6) + (255,), 3, layer=shape)
        canvas.put(shape)
        _gloss(canvas, (3, 3, w - 3, h - 5), radius, 60)
        canvas.shadow(shape, 2, 2, 110)
    picture = canvas.finish()
    try:
        font = ImageFont.truetype(font_path, font_size)
    except OSError as error:
        raise BundleError(f"cannot open {font_path}: {error}")
    draw = ImageDraw.Draw(picture)
    stroke = max(1, font_size // 10)
    box = draw.textbbox((0, 0), words, font=font, stroke_width=stroke)
    x = (w - (box[2] - box[0])) / 2 - box[0]
    y = (h - (box[3] - box[1])) / 2 - box[1] - (2 if back is not None else 0)
    draw.text((x, y), words, font=font, fill=fill + (255,), stroke_width=stroke, stroke_fill=outline + (255,))
    return picture


def sign(size, words, font_path, wood, text_colour):
    """A hanging wooden board with a painted text, filling the whole picture (for
    pictures without transparency)."""
    w, h = size
    canvas = Canvas(size)
    canvas.rounded((0, 0, w, h), 0, darker(wood, 0.55) + (255,))
    planks = 4
    for i in range(planks):
        y0 = 8 + i * (h - 16) / planks
        canvas.rounded((8, y0 + 1, w - 8, y0 + (h - 16) / planks - 1), 4,
                       (wood if i % 2 == 0 else lighter(wood, 0.08)) + (255,))
    for x in (0.08, 0.92):
        canvas.ellipse((w * x - 6, 14, w * x + 6, 26), (210, 200, 180, 255), (90, 80, 60, 255), 1.5)
        canvas.ellipse((w * x - 6, h - 26, w * x + 6, h - 14), (210, 200, 180, 255), (90, 80, 60, 255), 1.5)
    picture = canvas.finish()
    size_ = round(h * 0.42)
    font = ImageFont.truetype(font_path, size_)
    draw = ImageDraw.Draw(picture)
    box = draw.textbbox((0, 0), words, font=font, stroke_width=3)
    while box[2] - box[0] > w - 60 and size_ > 10:
        size_ -= 2
        font = ImageFont.truetype(font_path, size_)
        box = draw.textbbox((0, 0), words, font=font, stroke_width=3)
    draw.text(((w - (box[2] - box[0])) / 2 - box[0], (h - (box[3] - box[1])) / 2 - box[1]), words, font=font,
              fill=text_colour + (255,), stroke_width=3, stroke_fill=darker(wood, 0.4) + (255,))
    return picture


def soup(size, fill):
    """The soup in a pot seen from above: an oval with floating drops of oil or fat."""
    w, h = size
    canvas = Canvas(size)
    canvas.ellipse((1, 1, w - 1, h - 1), fill + (255,), darker(fill, 0.75) + (255,), 1.5)
    for cx, cy, r in ((0.3, 0.4, 0.07), (0.62, 0.32, 0.05), (0.7, 0.62, 0.08), (0.42, 0.7, 0.05), (0.5, 0.5, 0.04)):
        canvas.ellipse((w * (cx - r), h * (cy - r * 1.3), w * (cx + r), h * (cy + r * 1.3)),
                       lighter(fill, 0.35) + (200,))
    canvas.ellipse((w * 0.2, h * 0.14, w * 0.45, h * 0.3), (255, 255, 255, 70))
    return canvas.finish()


def seat(size, cushion, frame):
    """The padded back of a counter seat, seen from the front: a wooden frame with a
    rounded top around a cushion with channels and buttons."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    canvas.rounded((2, 2, w - 2, h + w * 0.4), w * 0.42, frame + (255,), darker(frame, 0.7) + (255,), 2, layer=shape)
    canvas.rounded((9, 9, w - 9, h + w * 0.4), w * 0.36, cushion + (255,), darker(cushion, 0.75) + (255,), 1.5,
                   layer=shape)
    canvas.put(shape)
    channels = 4
    for i in range(1, channels):
        x = 9 + i * (w - 18) / channels
        canvas.rounded((x - 1.2, 16, x + 1.2, h - 2), 1, darker(cushion, 0.8) + (255,))
    for row, y in enumerate((h * 0.3, h * 0.58, h * 0.86)):
        for i in range(channels - 1 + row % 2):
            x = 9 + (i + (0.5 if row % 2 else 1)) * (w - 18) / channels
            canvas.ellipse((x - 3, y - 3, x + 3, y + 3), darker(cushion, 0.7) + (255,))
    canvas.rounded((16, 14, w * 0.45, h * 0.4), 12, (255, 255, 255, 50))
    return canvas.finish()


def chair(size, cushion, frame):
    """A whole chair seen from a little above the front: the padded back, the cushioned
    seat and four wooden legs, so a card shows a chair and not its back alone."""
    w, h = size
    canvas = Canvas(size)
    shape = canvas.layer()
    wood, dark_wood = frame + (255,), darker(frame, 0.7) + (255,)
    leg = max(3.0, w * 0.07)
    seat_top, seat_bottom = h * 0.52, h * 0.68
    for x in (w * 0.16, w * 0.84 - leg):
        canvas.rounded((x, seat_bottom - 2, x + leg, h - 2), leg / 3, wood, dark_wood, 1, layer=shape)
    for x in (w * 0.28, w * 0.72 - leg):
        canvas.rounded((x, seat_bottom - 2, x + leg, h * 0.9), leg / 3, dark_wood, dark_wood, 1, layer=shape)
    # The back: a wooden frame around a cushion, standing on the seat's rear edge.
    canvas.rounded((w * 0.2, 2, w * 0.8, seat_top + 4), w * 0.16, wood, dark_wood, 1.5, layer=shape)
    canvas.rounded((w * 0.27, 7, w * 0.73, seat_top - 2), w * 0.12, cushion + (255,), darker(cushion, 0.75) + (255,),
                   1.2, layer=shape)
    # The seat: a cushion on a wooden board, wider than the back.
    canvas.rounded((w * 0.08, seat_top, w * 0.92, seat_bottom + 2), h * 0.06, wood, dark_wood, 1.5, layer=shape)
    canvas.rounded((w * 0.12, seat_top - 3, w * 0.88, seat_bottom - 3), h * 0.07, cushion + (255,),
                   darker(cushion, 0.75) + (255,), 1.2, layer=shape)
    canvas.shadow(shape, 1.5, 1.5, 100)
    canvas.put(shape)
    for x in (w * 0.4, w * 0.6):
        canvas.ellipse((x - 2, h * 0.24 - 2, x + 2, h * 0.24 + 2), darker(cushion, 0.7) + (255,))
    canvas.rounded((w * 0.31, 10, w * 0.45, h * 0.2), 4, (255, 255, 255, 60))
    return canvas.finish()

