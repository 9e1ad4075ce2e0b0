"""The digit strips of the atlas labels draw what the game means by its signs.

The game writes only the characters from "0" on into an atlas label, so a label's strip
decides what ':', ';' and '<' look like: a slash in "have:limit" counters, a colon in clocks,
an "x" before prize counts. Each case names a label, a text the game writes into it and what
the player must read; every cell of the text is matched against glyphs drawn afresh in the
strips' font, and the closest one must be the sign meant."""
import json
import os
import sys
import unittest

from PIL import Image

root, bundle = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(root, "tools", "bundle"))
del sys.argv[1:]

from bundlegen import art  # noqa: E402
from bundlegen.catalogue import DIGIT_FONT  # noqa: E402

# (layout, label, what the game writes, what the player reads)
CASES = [
    ("SavlenUI_mainlayer", "AtlasLabel_tili", "30:30", "30/30"),
    ("SavlenUI_haoyou", "AtlasLabel_hysxs01", "0:30", "0/30"),
    ("SavlenUI_youjian", "AtlasLabel_hysxs01", "12:30", "12/30"),
    ("SavlenUI_baoxiang01", "AtlasLabel_72", "17:30", "17/30"),
    ("SavlenduUI.json", "AtlasLabel_bxx01", "0:10", "0/10"),
    ("SavlenUI_djsj", "AtlasLabel_410", "09:58", "09:58"),
    ("SavlenUI_kaishi", "AtlasLabel_daojishi", "59:07", "59:07"),
    ("SavlenUI_tishi", "AtlasLabel_18_tili", "30:30", "30/30"),
    ("SavlenUI_tishi", "AtlasLabel_17_tili", "25:30", "25/30"),
    ("SavlenUI_tishi", "AtlasLabel_18_guan", "2<7", "2-7"),
    ("SavlenUI_shengli01", "AtlasLabel_17_tili", "30:30", "30/30"),
    ("SavlenUI_shibai01", "AtlasLabel_17_tili", "4:30", "4/30"),
    ("SavlenUI_shengli01", "AtlasLabel_num", ":3000", "x3000"),
    ("SavlenUI_baoxiang", "AtlasLabel_237", ":5", "x5"),
    ("SavlenUI_cztc", "AtlasLabel_hdcs01", ":20", "x20"),
    ("SavlenUI_mrjl", "AtlasLabel_hdcs01", ":2", "x2"),
    ("SavlenUI_vip1", "AtlasLabel_djs01", ";3", "x3"),
    ("SavlenUI_vip1", "AtlasLabel_czz02", "80:100", "80/100"),
    ("SavlenUI_vip1", "AtlasLabel_czz01", "6:60", "6/60"),
    ("SavlenUI_fl", "AtlasLabel_czz02", "0:60", "0/60"),
    ("SavlenUI_tilibuzu", "AtlasLabel_tidqzi", "3:30", "3/30"),
    ("SavlenUI_djsj", "AtlasLabel_sjs1", "5:", "5%"),
    ("SavlenUI_djsj", "AtlasLabel_sjs2", ";8:", "\u21928%"),
    ("SavlenUI_shouji", "AtlasLabel_jia", ";60", "+60"),
]
# Every sign a strip could draw in place of another.
CANDIDATES = "0123456789/:x+-%\u2192"


def labels(node, name, found):
    options = node.get("options", {})
    if node.get("classname") == "LabelAtlas" and options.get("name") == name:
        found.append(options)
    for child in node.get("children", []):
        labels(child, name, found)
    return found


def coverage(picture):
    """The cell's alpha as a list of 0..1 values."""
    return [a / 255 for a in picture.getchannel("A").getdata()]


class References:
    """The candidate signs drawn in the strips' font at one cell size."""

    def __init__(self):
        self.cache = {}

    def closest(self, cell, item):
        if item not in self.cache:
            strip = art.digits(CANDIDATES, item, (255, 255, 255), (0, 0, 0), DIGIT_FONT)
            w, h = item
            self.cache[item] = [(c, coverage(strip.crop((i * w, 0, i * w + w, h)))) for i, c in enumerate(CANDIDATES)]
        have = coverage(cell)
        return min(self.cache[item], key=lambda ref: sum(abs(a - b) for a, b in zip(have, ref[1])))[0]


class DigitStrips(unittest.TestCase):
    def test_every_sign_draws_what_the_game_means(self):
        references = References()
        for layout, name, written, meant in CASES:
            with self.subTest(layout=layout, label=name, text=written):
                file = layout if layout.endswith(".json") else layout + ".ExportJson"
                with open(os.path.join(bundle, file), encoding="utf-8") as f:
                    found = labels(json.load(f)["widgetTree"], name, [])
                self.assertTrue(found, f"{layout} has no atlas label {name}")
                for options in found:
                    w, h = options["itemWidth"], options["itemHeight"]
                    start = ord(options["startCharMap"])
                    with Image.open(os.path.join(bundle, options["charMapFileData"]["path"])) as strip:
                        strip = strip.convert("RGBA")
                        per_row = strip.width // w
                        read = ""
                        for c in written:
                            index = ord(c) - start
                            self.assertGreaterEqual(index, 0, f"{c!r} lies before the strip's first cell")
                            column, row = index % per_row, index // per_row
                            self.assertLessEqual((row + 1) * h, strip.height, f"{c!r} lies past the strip's cells")
                            read += references.closest(strip.crop((column * w, row * h, column * w + w, row * h + h)),
                                                       (w, h))
                    self.assertEqual(read, meant, options["charMapFileData"]["path"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
