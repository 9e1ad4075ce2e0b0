"""The hand-editable sources: the line format, and the clear error (file and line)
that a bad source gives."""
import os
import sys
import unittest

root = sys.argv[1]
sys.path.insert(0, os.path.join(root, "tools", "bundle"))
del sys.argv[1:]

from bundlegen import armatures, catalogue, layouts, records  # noqa: E402
from bundlegen.output import Bundle, BundleError, png_bytes  # noqa: E402


class Refusals(unittest.TestCase):
    def assertRefused(self, make, cases):
        """Each (source text, message): make(text) raises an error naming it and the file."""
        for text, message in cases:
            with self.subTest(text=text), self.assertRaises(BundleError) as caught:
                make(text)
            self.assertIn(message, str(caught.exception))


class LineFormat(Refusals):
    def test_words_pairs_quotes_comments_and_nesting(self):
        top = records.parse('Panel root size=1,2 # a comment\n'
                            '  Button "b=c" text="a # b" colour=#ff0000\n'
                            '  Text t\n'
                            'Other o\n', "s.txt")
        self.assertEqual([r.words for r in top], [["Panel", "root"], ["Other", "o"]])
        button, text = top[0].children
        self.assertEqual(button.words, ["Button", "b=c"])
        self.assertEqual(button.attrs, {"text": "a # b", "colour": "#ff0000"})
        self.assertEqual((text.line, text.words), (3, ["Text", "t"]))

    def test_bad_lines_name_file_and_line(self):
        cases = [
            ('a x="open\n', "s.txt:1: unterminated quote"),
            ("a k=1 k=2\n", "s.txt:1: 'k' given twice"),
            ("a k=1 word\n", "s.txt:1: 'word' must come before"),
            ("a\n\tb\n", "s.txt:2: indent with spaces"),
        ]
        self.assertRefused(lambda text: records.parse(text, "s.txt"), cases)

    def test_typed_values(self):
        record = records.parse("x size=3,4 n=2.5 flag=1 bad=q\n", "s.txt")[0]
        self.assertEqual(record.numbers("size", 2, kind=int), [3, 4])
        self.assertEqual(record.number("n"), 2.5)
        self.assertTrue(record.flag("flag"))
        for read in (lambda: record.number("bad"), lambda: record.numbers("n", 2), lambda: record.text("absent")):
            with self.assertRaises(BundleError) as caught:
                read()
            self.assertIn("s.txt:1:", str(caught.exception))
        unread = records.parse("x size=3,4 wobble=2\n", "s.txt")[0]
        unread.numbers("size", 2)
        with self.assertRaises(BundleError) as caught:
            unread.check_used()
        self.assertIn("s.txt:1: unknown key wobble", str(caught.exception))


class Catalogue(Refusals):
    def build(self, text, contents=False):
        """The catalogue of one source file and the names it wrote (or their bytes)."""
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            art = os.path.join(tmp, "art")
            os.makedirs(art)
            with open(os.path.join(art, "pics.txt"), "w") as f:
                f.write(text)
            bundle = Bundle(os.path.join(tmp, "out"))
            pictures = catalogue.Catalogue().build(art, bundle)
            return pictures, (dict(bundle.written) if contents else sorted(bundle.written))

    def dishes(self, dish):
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            art = os.path.join(tmp, "art")
            os.makedirs(art)
            with open(os.path.join(art, "food.txt"), "w") as f:
                f.write("sheet d\n  dsucai/xia.png emoji size=20,20 char=1F990\n  dishes size=40,36\n")
            bundle = Bundle(os.path.join(tmp, "out"))
            bundle.write("xml/cailiao.xml", b'<RECORDS><RECORD id="1" imagelie="lawei"/>'
                                            b'<RECORD id="4" imagelie="xia"/><RECORD id="9" imagelie="qingcai"/>'
                                            b'</RECORDS>')
            bundle.write("xml/caipu.xml", b"<RECORDS>" + dish + b"</RECORDS>")
            return catalogue.Catalogue().build(art, bundle)

    def test_a_pot_per_dish_of_the_table(self):
        pictures = self.dishes(b'<RECORD id="7" tupian="hg7" guodi="1" peiliao1="4" peiliao2="0"/>')
        self.assertEqual(pictures.index["dhuoguo/hg7.png"], ("frame", "d.plist"))
        self.assertEqual(pictures.sizes["dhuoguo/hg7.png"], (40, 36))
        self.assertRefused(self.dishes, [
            (b'<RECORD id="7" tupian="hg7" guodi="1" peiliao1="9"/>', "no picture dsucai/qingcai.png"),
            (b'<RECORD id="7" tupian="hg7" guodi="4" peiliao1="4"/>', "soup base 4"),
        ])

    def test_sheets_and_files(self):
        pictures, written = self.build("sheet ui/a\n  ui/p.png panel size=40,30\n  ui/s.png emoji size=20,20 char=2B50\n"
                                       "x/file.png button size=50,20 fill=leaf\n")
        self.assertEqual(written, ["ui/a.plist", "ui/a.pvr.txz", "x/file.png"])
        self.assertEqual(pictures.index["ui/p.png"], ("frame", "ui/a.plist"))
        self.assertEqual(pictures.index["x/file.png"], ("file", None))

    def test_jpeg_files_are_opaque_and_reproducible(self):
        import io
        from PIL import Image
        text = "x/wall.jpg wall size=60,40 pattern=2B50\nx/sign.jpg sign size=60,30 text=打烊\n"
        written = [self.build(text, contents=True)[1] for _ in range(2)]
        self.assertEqual(written[0], written[1])
        picture = Image.open(io.BytesIO(written[0]["x/wall.jpg"]))
        self.assertEqual((picture.format, picture.mode, picture.size), ("JPEG", "RGB", (60, 40)))

    def test_bad_pictures(self):
        cases = [
            ("p.png blob size=1,1\n", "unknown kind 'blob'"),
            ("p.png panel size=1,1 fill=mauve\n", "'mauve' is no palette colour"),
            ("p.png panel size=1,1 wobble=2\n", "unknown key wobble"),
            ("p.png emoji size=9,9 char=zz\n", "not a list of hexadecimal code points"),
            ("p.png clipart size=9,9 svg=none/such.svg\n", "no clipart"),
            ("p.gif panel size=4,4\n", "picture names end in .png or .jpg"),
            ("sheet s\n  p.jpg panel size=4,4\n", "picture names end in .png in a sheet"),
            ("p.png panel size=4,4\np.png panel size=4,4\n", "already made elsewhere"),
            ("sheet s\n", "holds no pictures"),
            ("sheet s\n  dishes size=10,10 table=xml/none.xml\n", "no table xml/none.xml"),
        ]
        self.assertRefused(self.build, cases)
        self.assertRefused(self.build, [(text, "pics.txt:") for text, _ in cases])



class PngFiles(unittest.TestCase):
    def chunks(self, data):
        """The (kind, body) chunks after the signature, each CRC checked."""
        import struct
        import zlib
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        found, at = [], 8
        while at < len(data):
            length, = struct.unpack(">I", data[at:at + 4])
            kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
            crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
            self.assertEqual(crc, zlib.crc32(kind + body) & 0xFFFFFFFF, kind)
            found.append((kind, body))
            at += 12 + length
        return found

    def test_every_mode_reads_back_unfiltered_and_the_same(self):
        import io
        import zlib
        from PIL import Image
        # (mode of the picture, mode of the file, bytes a pixel); an odd width, so rows
        # are no multiple of a word.
        cases = [("L", "L", 1), ("LA", "LA", 2), ("RGB", "RGB", 3), ("RGBA", "RGBA", 4), ("P", "RGBA", 4)]
        for mode, stored, bpp in cases:
            with self.subTest(mode=mode):
                picture = Image.new(mode, (13, 7))
                if mode == "P":
                    picture.putpalette(bytes(range(256)) * 3)
                picture.putdata([(i * 37) % 256 if len(mode) == 1 else tuple((i * 37 + 91 * c) % 256 for c in range(len(mode)))
                                 for i in range(13 * 7)])
                data = png_bytes(picture)
                read = Image.open(io.BytesIO(data))
                self.assertEqual((read.mode, read.size), (stored, (13, 7)))
                self.assertEqual(read.tobytes(), picture.convert(stored).tobytes())
                chunks = self.chunks(data)
                self.assertEqual([kind for kind, _ in chunks], [b"IHDR", b"IDAT", b"IEND"])
                rows = zlib.decompress(chunks[1][1])
                self.assertEqual(len(rows), 7 * (1 + 13 * bpp))
                self.assertEqual({rows[y * (1 + 13 * bpp)] for y in range(7)}, {0})
                self.assertEqual(png_bytes(picture), data)


class Armatures(Refusals):
    """Movements repeated over values and table rows, and patterns used with fillings."""

    INDEX = {"a/p.png": ("frame", "animation/a.plist"), "a/q.png": ("frame", "animation/a.plist"),
             "a/r.png": ("frame", "animation/a.plist")}
    SIZES = {name: (10, 10) for name in INDEX}

    def build(self, text):
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            bundle = Bundle(os.path.join(tmp, "out"))
            bundle.write("xml/g.xml", b'<RECORDS><RECORD id="1" image="p" kind="1"/><RECORD id="2" image="q" kind="2"/>'
                                      b'<RECORD id="3" image="r" kind="1"/></RECORDS>')
            return armatures.armature_file(records.parse(text, "arm.txt"), self.INDEX, self.SIZES,
                                           "animation/a.ExportJson", bundle)

    def test_each_pattern_and_table_bones(self):
        document = self.build(
            "armature a\n"
            "  bone b table=xml/g.xml image=a/{image}.png pos=0,5\n"
            "  pattern mood\n"
            "    movement {name}01 duration=4 loop=1\n"
            "      track b\n"
            "        frame 0 display={display}\n"
            "  each g table=xml/g.xml\n"
            "    use mood name={g.image} display={g.#}\n"
            "  each g table=xml/g.xml where=kind:2\n"
            "    each c values=0,1\n"
            "      use mood name={g.image}{c}_ display={g.#}\n")
        bone = document["armature_data"][0]["bone_data"][0]
        self.assertEqual([d["name"] for d in bone["display_data"]], ["a/p.png", "a/q.png", "a/r.png"])
        moves = {m["name"]: m["mov_bone_data"][0]["frame_data"][0]["dI"]
                 for m in document["animation_data"][0]["mov_data"]}
        self.assertEqual(moves, {"p01": 0, "q01": 1, "r01": 2, "q0_01": 1, "q1_01": 1})

    def test_bad_templates_name_the_line(self):
        self.assertRefused(self.build, [
            ("armature a\n  use nothing\n", "arm.txt:2: expected 'use <pattern>"),
            ("armature a\n  each g table=xml/none.xml\n    bone b\n", "arm.txt:2: no table xml/none.xml"),
            ("armature a\n  each g table=xml/g.xml where=kind:9\n    bone b\n", "arm.txt:2: repeats nothing"),
            ("armature a\n  bone b image=a/p.png\n  movement {x}1 duration=2\n", "arm.txt:3: nothing to fill in"),
            ("armature a\n  bone b image=a/p.png\n  each c values=1,1\n    movement m{c} duration=2\n",
             "a second movement named m1"),
        ])


class Layouts(Refusals):
    def build(self, text):
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            return layouts.layout(records.parse(text, "l.txt"), {}, Bundle(os.path.join(tmp, "out")), "l.txt")[0]

    def test_names_repeat_only_as_children_found_through_their_parent(self):
        document = self.build("Panel root size=10,10\n"
                              "  Button a\n    ImageView badge local=1\n"
                              "  Button b\n    ImageView badge local=1\n")
        self.assertEqual([c["children"][0]["options"]["name"] for c in document["widgetTree"]["children"]],
                         ["badge", "badge"])
        self.assertRefused(self.build, [
            ("Panel root\n  Button a\n    ImageView x\n  Button b\n    ImageView x\n",
             "l.txt:5: the name x is already used on line 3"),
            ("Panel root\n  Button a\n    ImageView x\n  Button b\n    ImageView x local=1\n",
             "already used on line 3 without local=1"),
            ("Panel root\n  Button a\n    ImageView x local=1\n    ImageView x local=1\n",
             "l.txt:2: two of its children share a name"),
        ])


if __name__ == "__main__":
    unittest.main()
