"""Sprite sheets ship as premultiplied BGRA pixels in a TXZ-wrapped PVR file, which the
engine uploads without decoding: those pixels must be exactly what the engine made from
the PNG it read before (alpha premultiplied as (c * (a + 1)) >> 8, then B, G, R, A), and
every sheet of the built bundle must be such a file, named by its property list."""
import glob
import os
import plistlib
import struct
import sys
import unittest
import zlib

from PIL import Image

root, bundle = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(root, "tools", "bundle"))
del sys.argv[1:]

from bundlegen.output import premultiplied_bgra, pvr_txz_bytes  # noqa: E402


def engine_premultiplied(pixels):
    out = bytearray()
    for r, g, b, a in pixels:
        scale = a + 1
        out += bytes(((b * scale) >> 8, (g * scale) >> 8, (r * scale) >> 8, a))
    return bytes(out)


def unpack(data):
    """(width, height, flags, pixel format, pixels) of a TXZ-wrapped PVR v3 file."""
    assert data[:4] == b"TXZ!", data[:4]
    compression, version, _, declared = struct.unpack(">HHII", data[4:16])
    assert compression == 0 and version <= 2
    pvr = zlib.decompress(data[16:])
    assert len(pvr) == declared
    assert pvr[:4] == b"PVR\x03"
    flags, = struct.unpack("<I", pvr[4:8])
    height, width, depth, surfaces, faces, levels, metadata = struct.unpack("<IIIIIII", pvr[24:52])
    assert (depth, surfaces, faces, levels) == (1, 1, 1, 1)
    return width, height, flags, pvr[8:16], pvr[52 + metadata:]


class SheetTextures(unittest.TestCase):
    def test_every_alpha_is_premultiplied_as_the_engine_does(self):
        # Every alpha value with colours near both ends, where rounding differs.
        pixels = [(c, 255 - c, (c * 7) % 256, a) for a in range(256) for c in (0, 1, 127, 128, 254, 255, a)]
        image = Image.new("RGBA", (len(pixels) // 16, 16))
        image.putdata(pixels)
        self.assertEqual(premultiplied_bgra(image), engine_premultiplied(pixels))

        width, height, flags, pixel_format, data = unpack(pvr_txz_bytes(image))
        self.assertEqual((width, height), image.size)
        self.assertEqual(flags & 2, 2, "marked premultiplied")
        self.assertEqual(pixel_format, b"bgra" + bytes((8, 8, 8, 8)))
        self.assertEqual(data, engine_premultiplied(pixels))

    def test_the_bundle_sheets_are_premultiplied_bgra_files(self):
        plists = [p for p in glob.glob(os.path.join(bundle, "**", "*.plist"), recursive=True)]
        sheets = 0
        for path in plists:
            with open(path, "rb") as f:
                document = plistlib.load(f)
            metadata = document.get("metadata") if isinstance(document, dict) else None
            if not isinstance(metadata, dict) or "frames" not in document:
                continue
            texture = os.path.join(os.path.dirname(path), metadata["textureFileName"])
            with self.subTest(sheet=os.path.relpath(path, bundle)):
                self.assertTrue(texture.endswith(".pvr.txz"), texture)
                with open(texture, "rb") as f:
                    width, height, flags, pixel_format, data = unpack(f.read())
                self.assertEqual(metadata["size"], f"{{{width},{height}}}")
                self.assertEqual(len(data), width * height * 4)
                self.assertEqual(flags & 2, 2)
                # Premultiplied: no colour channel exceeds its alpha.
                self.assertFalse(any(max(data[i], data[i + 1], data[i + 2]) > data[i + 3]
                                     for i in range(0, len(data), 4 * 97)))
                self.assertFalse(os.path.exists(texture[:-len(".pvr.txz")] + ".png"))
                sheets += 1
        self.assertGreater(sheets, 0, "the bundle has sprite sheets")


if __name__ == "__main__":
    unittest.main()
