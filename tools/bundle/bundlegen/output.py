"""The bundle being written: every file goes through here, so the output is
reproducible (same input, same bytes) and files whose bytes did not change keep
their modification time."""
import io
import json
import os
import plistlib
import struct
import zlib

from PIL import Image, ImageMath

MANIFEST = ".bundle-manifest"


class BundleError(Exception):
    """A source that cannot be turned into a resource; the message names file and line."""


class Bundle:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.written = {}  # bundle path -> bytes written this run
        self.images = {}  # bundle path -> picture, for files the tools cannot read back (sheets)

    def path(self, name):
        return os.path.join(self.root, name)

    def write(self, name, data):
        if name in self.written:
            raise BundleError(f"{name} is generated twice")
        if os.path.isabs(name) or ".." in name.split("/"):
            raise BundleError(f"{name} would leave the bundle")
        self.written[name] = data
        path = self.path(name)
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    return
        except OSError:
            pass
        os.makedirs(os.path.dirname(path), exist_ok=True)
        temp = path + ".part"
        with open(temp, "wb") as f:
            f.write(data)
        os.replace(temp, path)

    def write_png(self, name, image):
        self.write(name, png_bytes(image))

    def write_jpeg(self, name, image):
        self.write(name, jpeg_bytes(image))

    def write_json(self, name, value):
        self.write(name, json_bytes(value))

    def write_plist(self, name, value):
        self.write(name, plistlib.dumps(value, fmt=plistlib.FMT_XML, sort_keys=True))

    def finish(self):
        """Removes what an earlier run wrote and this one did not; files the
        generators never wrote (copied by others into the bundle) stay."""
        manifest = self.path(MANIFEST)
        try:
            with open(manifest, encoding="utf-8") as f:
                earlier = set(f.read().split("\n")) - {""}
        except OSError:
            earlier = set()
        for name in sorted(earlier - set(self.written)):
            try:
                os.remove(self.path(name))
            except OSError:
                pass
        text = "".join(name + "\n" for name in sorted(self.written))
        with open(manifest + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(manifest + ".part", manifest)


# Colour type of each mode the bundle writes (8 bits a channel).
PNG_COLOUR_TYPES = {"L": 0, "RGB": 2, "LA": 4, "RGBA": 6}
# Fast deflate and no row filters: the engine inflates every sheet at load, and such a
# stream inflates several times faster than an adaptively filtered, denser one, for a
# file of about the same size.
PNG_DEFLATE_LEVEL = 1


def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(image):
    """PNG without time or text chunks, every row unfiltered, at a fixed compression level."""
    if image.mode not in PNG_COLOUR_TYPES:
        image = image.convert("RGBA")
    width, height = image.size
    raw = image.tobytes()
    stride = len(raw) // height if height else 0
    rows = bytearray()
    for y in range(height):
        rows += b"\0"
        rows += raw[y * stride:(y + 1) * stride]
    header = struct.pack(">IIBBBBB", width, height, 8, PNG_COLOUR_TYPES[image.mode], 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header)
            + _png_chunk(b"IDAT", zlib.compress(bytes(rows), PNG_DEFLATE_LEVEL)) + _png_chunk(b"IEND", b""))


# Sprite sheets ship as PVR v3 BGRA8888 with premultiplied alpha in a TXZ container:
# exactly the pixels the engine made from the PNG (BGRA, alpha premultiplied as
# (c * (a + 1)) >> 8), so loading one is an inflate and a copy. Same deflate level as
# the PNGs, so about the same size.
PVR3_BGRA8888 = b"bgra" + bytes((8, 8, 8, 8))
PVR3_PREMULTIPLIED = 2


def premultiplied_bgra(image):
    """The picture's pixels as the engine premultiplies them, in B, G, R, A order."""
    image = image.convert("RGBA")
    red, green, blue, alpha = image.split()

    def scaled(channel):
        return ImageMath.eval("(c * (a + 1)) >> 8", c=channel, a=alpha).convert("L")

    return Image.merge("RGBA", (scaled(blue), scaled(green), scaled(red), alpha)).tobytes()


def pvr_txz_bytes(image):
    """One-level PVR v3 file of premultiplied BGRA8888 pixels inside a TXZ container."""
    width, height = image.size
    header = (b"PVR\x03" + struct.pack("<I", PVR3_PREMULTIPLIED) + PVR3_BGRA8888
              + struct.pack("<IIIIIIIII", 0, 0, height, width, 1, 1, 1, 1, 0))
    pvr = header + premultiplied_bgra(image)
    return (b"TXZ!" + struct.pack(">HHII", 0, 0, 0, len(pvr))
            + zlib.compress(pvr, PNG_DEFLATE_LEVEL))


def jpeg_bytes(image):
    """Baseline JPEG at a fixed quality, without EXIF or JFIF density data that could vary."""
    out = io.BytesIO()
    image.convert("RGB").save(out, "JPEG", quality=90, optimize=False, progressive=False, subsampling=0)
    return out.getvalue()


def json_bytes(value):
    return (json.dumps(value, ensure_ascii=False, indent=2, sort_keys=True) + "\n").encode("utf-8")
