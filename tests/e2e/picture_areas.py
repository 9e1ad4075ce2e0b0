"""What the bundle's pictures draw, for the tour's layout check: a board's inner area
inside its rim (read from its pixels) and the share of a char map's cells its letters
fill. Pictures are PNG or JPEG files of the bundle or frames of its sprite sheets
(a property list beside a premultiplied BGRA PVR texture in a TXZ container)."""
import glob
import io
import os
import plistlib
import re
import struct
import zlib

from PIL import Image

# A pixel at least this opaque is drawn, not shadow.
SOLID_ALPHA = 200
# A rim pixel differs from the board's middle by more than this in a channel.
RIM_COLOUR = 24
# A rim is at most this share of the picture's side; a longer run is the picture itself
# (an emoji, a gradient), whose drawn area ends at its opaque pixels.
RIM_SHARE = 0.25
TXZ_HEADER = 16
PVR_HEADER = 52


def _numbers(text):
    return [int(float(n)) for n in re.findall(r"-?\d+(?:\.\d+)?", text)]


class PictureAreas:
    def __init__(self, bundle):
        self.bundle = bundle
        self._frames = None
        self._textures = {}
        self._pictures = {}

    def _index(self):
        if self._frames is None:
            self._frames = {}
            for path in glob.glob(os.path.join(self.bundle, "**", "*.plist"), recursive=True):
                try:
                    with open(path, "rb") as f:
                        sheet = plistlib.load(f)
                except Exception:  # noqa: BLE001 - not every property list is a sheet
                    continue
                frames = sheet.get("frames") if isinstance(sheet, dict) else None
                texture = sheet.get("metadata", {}).get("textureFileName") if isinstance(sheet, dict) else None
                if not isinstance(frames, dict) or not texture:
                    continue
                for name, frame in frames.items():
                    x, y, w, h = _numbers(frame.get("frame", ""))[:4]
                    self._frames.setdefault(name, (os.path.join(os.path.dirname(path), texture), (x, y, w, h)))
        return self._frames

    def _texture(self, path):
        if path not in self._textures:
            with open(path, "rb") as f:
                data = f.read()
            if data[:4] == b"TXZ!":
                pvr = zlib.decompress(data[TXZ_HEADER:])
                height, width = struct.unpack("<II", pvr[24:32])
                meta = struct.unpack("<I", pvr[48:52])[0]
                pixels = pvr[PVR_HEADER + meta:PVR_HEADER + meta + width * height * 4]
                self._textures[path] = Image.frombytes("RGBA", (width, height), pixels, "raw", "BGRA")
            else:
                self._textures[path] = Image.open(io.BytesIO(data)).convert("RGBA")
        return self._textures[path]

    def picture(self, name):
        """The picture of a file or sheet frame name, None when the bundle lacks it."""
        if name not in self._pictures:
            found = None
            path = os.path.join(self.bundle, name)
            if name in self._index():
                texture, (x, y, w, h) = self._frames[name]
                found = self._texture(texture).crop((x, y, x + w, y + h))
            elif os.path.isfile(path):
                found = Image.open(path).convert("RGBA")
            self._pictures[name] = found
        return self._pictures[name]

    def inner_insets(self, name):
        """(left, top, right, bottom) pixels from each side of the picture to its drawn
        inner area (inside the rim when it has one), its size, and whether a rim was
        found on every side; None when unknown."""
        picture = self.picture(name)
        if picture is None or picture.width < 3 or picture.height < 3:
            return None
        w, h = picture.size
        pixels = picture.load()
        middle = pixels[w // 2, h // 2]
        row = [pixels[x, h // 2] for x in range(w)]
        column = [pixels[w // 2, y] for y in range(h)]
        found = [_inset(line, middle) for line in (row, column, row[::-1], column[::-1])]
        return tuple(inset for inset, _ in found), (w, h), all(rim for _, rim in found)

    def _opaque_box(self, name):
        """(picture, the box of its opaque pixels); None when unknown or wholly clear."""
        picture = self.picture(name)
        if picture is None:
            return None
        box = picture.getchannel("A").point(lambda a: 255 if a >= SOLID_ALPHA else 0).getbbox()
        return None if box is None else (picture, box)

    def opaque_share(self, name):
        """(left, top, right, bottom) shares of the picture where its opaque pixels lie,
        None when unknown or wholly clear (a glow, a shine)."""
        found = self._opaque_box(name)
        if found is None:
            return None
        picture, box = found
        return box[0] / picture.width, box[1] / picture.height, box[2] / picture.width, box[3] / picture.height

    def ink_share(self, name):
        """(top, bottom) shares of a char map's height where its letters start and end."""
        found = self._opaque_box(name)
        if found is None:
            return None
        picture, box = found
        return box[1] / picture.height, box[3] / picture.height


def _inset(line, middle):
    """(pixels from the start of a line through the middle to the drawn area's inner
    edge, whether a rim lies before it)."""
    half = len(line) // 2
    edge = next((i for i in range(half) if line[i][3] >= SOLID_ALPHA), half)
    for i in range(edge, min(half, edge + int(len(line) * RIM_SHARE) + 1)):
        if line[i][3] >= SOLID_ALPHA and max(abs(line[i][c] - middle[c]) for c in range(3)) <= RIM_COLOUR:
            return i, i > edge
    return edge, False
