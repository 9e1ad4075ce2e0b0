"""Sprite sheets: pictures packed into one texture with its property list (the
frame format 2 that the engine's sprite frame cache reads)."""
import posixpath

from PIL import Image

from .output import BundleError

PADDING = 2     # transparent pixels between frames; each frame's edge is repeated into it
MAX_WIDTH = 2048
# The texture's file: premultiplied BGRA pixels the engine loads without decoding
# (output.pvr_txz_bytes); a reader asking for "<sheet>.png" finds it as well.
TEXTURE_SUFFIX = ".pvr.txz"


def _place(sizes, width):
    """Shelf packing: rows left to right, tallest pictures first; x, y per picture and the height used."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    places = [None] * len(sizes)
    x = y = row = 0
    for i in order:
        w, h = sizes[i][0] + 2 * PADDING, sizes[i][1] + 2 * PADDING
        if x + w > width:
            x, y, row = 0, y + row, 0
        places[i] = (x + PADDING, y + PADDING)
        x += w
        row = max(row, h)
    return places, y + row


def _extrude(sheet, picture, x, y):
    """The picture's edge pixels repeated one pixel outwards, so filtering at a frame's
    border never reads a neighbour."""
    w, h = picture.size
    sheet.paste(picture.crop((0, 0, w, 1)), (x, y - 1))
    sheet.paste(picture.crop((0, h - 1, w, h)), (x, y + h))
    sheet.paste(picture.crop((0, 0, 1, h)), (x - 1, y))
    sheet.paste(picture.crop((w - 1, 0, w, h)), (x + w, y))


def pack(name, pictures):
    """pictures: [(frame name, image)] -> (sheet image, plist dictionary). The texture
    is named after the sheet: ui/common gives ui/common.pvr.txz beside ui/common.plist."""
    if not pictures:
        raise BundleError(f"the sheet {name} holds no pictures")
    sizes = [image.size for _, image in pictures]
    widest = max(w for w, _ in sizes) + 2 * PADDING
    if widest > MAX_WIDTH:
        raise BundleError(f"the sheet {name} holds a picture wider than {MAX_WIDTH - 2 * PADDING} pixels")
    area = sum((w + 2 * PADDING) * (h + 2 * PADDING) for w, h in sizes)
    width = 64
    while width < MAX_WIDTH and (width < widest or width * width < area * 1.15):
        width *= 2
    places, height = _place(sizes, width)
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    frames = {}
    for (frame, image), (x, y) in zip(pictures, places):
        sheet.paste(image, (x, y))
        _extrude(sheet, image, x, y)
        w, h = image.size
        frames[frame] = {
            "frame": f"{{{{{x},{y}}},{{{w},{h}}}}}",
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": f"{{{{0,0}},{{{w},{h}}}}}",
            "sourceSize": f"{{{w},{h}}}",
        }
    texture = posixpath.basename(name) + TEXTURE_SUFFIX
    plist = {
        "frames": frames,
        "metadata": {
            "format": 2,
            "realTextureFileName": texture,
            "size": f"{{{width},{height}}}",
            "textureFileName": texture,
        },
    }
    return sheet, plist
