"""The screen tour's layout rules (tests/e2e/tour_screens.py) on small layout reports:
each rule finds its fault and keeps quiet on the mended layout.

    test_tour_layout_rules.py SOURCE_DIR [BUNDLE_DIR]
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(sys.argv[1] if len(sys.argv) > 1 else ".", "tests", "e2e"))
import tour_screens  # noqa: E402
from layout_report import layout_reports  # noqa: E402
from picture_areas import PictureAreas  # noqa: E402
from tour_screens import BELOW, layout_problems, shot_problems  # noqa: E402

# The built bundle's pictures: boards with their rims, char maps with their letters.
PICTURES = PictureAreas(sys.argv[2]) if len(sys.argv) > 2 else None
BOARD = "pic=ui/panel_cream.png;cap=40,30,120,90;scale=100,100"
PURSE = "pic=ui/panel_dark.png;cap=20,20,80,60;scale=100,100"

# The menu underneath: a top bar with a counter; the pop-up's cover, its panel and
# whatever a case adds. Lines: index parent class name x y w h flags.
MENU = """\
0 -1 Layout Panel_menu 0 0 850 510 tb
1 0 ImageView Image_tili_bar 658 456 180 40 -
2 1 TextAtlas AtlasLabel_tili 714 465 80 22 -
3 -1 Layout Panel_popup 0 0 850 510 tb
4 3 ImageView Image_board 145 86 560 360 -
"""


def report_of(text):
    lines = [f"layout: {line}" for line in text.strip().splitlines()] + ["layout: end 0"]
    return layout_reports("\n".join(lines))[0]


def report(extra):
    return report_of(MENU + extra)


class LayoutRules(unittest.TestCase):
    # (what, the pop-up's widgets with the fault, the same mended, words of the problem)
    CASES = [
        ("a counter on its cell's bottom border",
         "5 4 ImageView Image_cell 208 251 64 70 -\n6 5 TextAtlas AtlasLabel_num 212 252 55 19 -",
         "5 4 ImageView Image_cell 208 251 64 70 -\n6 5 TextAtlas AtlasLabel_num 212 258 55 19 -",
         "AtlasLabel_num at 212,252 55x19 is not wholly inside its ImageView Image_cell"),
        ("a prize count below its picture, past the panel's side",
         "5 4 ImageView Image_prize 150 222 80 80 -\n6 5 TextAtlas AtlasLabel_num 140 200 60 21 -",
         "5 4 ImageView Image_prize 160 222 80 80 -\n6 5 TextAtlas AtlasLabel_num 160 200 60 21 -",
         "AtlasLabel_num at 140,200 60x21 is not wholly inside its ImageView Image_board"),
        ("a button over the panel's left edge",
         "5 4 Button Button_fanbei 140 146 200 52 tg",
         "5 4 Button Button_fanbei 165 146 200 52 tg",
         "Button_fanbei at 140,146 200x52 reaches past its panel ImageView Image_board"),
        ("a button into the panel's rim",
         "5 4 Button Button_next 578 247 124 50 t",
         "5 4 Button Button_next 572 247 124 50 t",
         "Button_next at 578,247 124x50 reaches past its panel"),
        ("the panel's top edge across the counter of the menu",
         "5 3 ImageView Image_top 600 440 150 40 -",
         "5 3 ImageView Image_top 600 400 150 40 -",
         BELOW + "TextAtlas AtlasLabel_tili at 714,465 80x22 is"),
        ("a close button over the menu's counter",
         "5 3 Button Button_guanbi 739 433 52 52 t",
         "5 3 Button Button_guanbi 650 400 52 52 t",
         BELOW + "close Button Button_guanbi at 739,433 52x52 covers TextAtlas AtlasLabel_tili"),
        ("a close button over the pop-up's own picture",
         "5 4 ImageView Image_lantern 666 396 48 48 -\n6 3 Button Button_guanbi 685 400 50 50 t",
         "5 4 ImageView Image_lantern 600 396 48 48 -\n6 3 Button Button_guanbi 685 400 50 50 t",
         "close Button Button_guanbi at 685,400 50x50 covers ImageView Image_lantern"),
        ("an animation's board across the counter of the menu",
         "5 3 Armature dbaoxiang 600 440 200 80 -\n6 5 Bone body 600 440 200 80 - pic=dbaoxiang/body.png",
         "5 3 Armature dbaoxiang 600 340 200 80 -\n6 5 Bone body 600 340 200 80 - pic=dbaoxiang/body.png",
         BELOW + "TextAtlas AtlasLabel_tili at 714,465 80x22 is"),
        ("a purse bar on the board's bottom rim",
         f"5 3 ImageView Image_market 200 100 400 300 - {BOARD}\n6 5 ImageView Image_purse 260 102 150 30 - {PURSE}"
         "\n7 6 TextAtlas AtlasLabel_jinbi 290 108 60 18 - glyph=30.0;lines=1;last=1",
         f"5 3 ImageView Image_market 200 100 400 300 - {BOARD}\n6 5 ImageView Image_purse 260 118 150 30 - {PURSE}"
         "\n7 6 TextAtlas AtlasLabel_jinbi 290 124 60 18 - glyph=30.0;lines=1;last=1",
         "ImageView Image_purse at 260,102 150x30 is not wholly inside the drawn area of ImageView Image_market"),
        ("a button on the board's side rim",
         f"5 3 ImageView Image_market 200 100 400 300 - {BOARD}\n6 5 Button Button_buy 207 200 120 40 t",
         f"5 3 ImageView Image_market 200 100 400 300 - {BOARD}\n6 5 Button Button_buy 214 200 120 40 t",
         "Button Button_buy at 207,200 120x40 is not wholly inside the drawn area"),
        ("a price too small to read",
         "5 4 ImageView Image_tag 300 200 80 60 -\n6 5 TextAtlas AtlasLabel_price 310 215 40 16 - "
         "pic=ui/digits_white.png;glyph=14.0;lines=1;last=1",
         "5 4 ImageView Image_tag 300 200 80 60 -\n6 5 TextAtlas AtlasLabel_price 310 208 40 24 - "
         "pic=ui/digits_white.png;glyph=24.0;lines=1;last=1",
         "TextAtlas AtlasLabel_price at 310,215 40x16 has letters"),
        ("a tip wrapped with two letters alone",
         "5 4 Label Label_tip 300 200 140 48 a glyph=18.0;lines=2;last=2",
         "5 4 Label Label_tip 300 200 108 48 a glyph=18.0;lines=2;last=4",
         "Label Label_tip at 300,200 140x48 leaves 2 letter(s) alone on the last of its 2 lines"),
        ("a button's title wrapped with one letter alone",
         "5 4 Button Button_go 300 200 120 50 t glyph=20.0;lines=2;last=1",
         "5 4 Button Button_go 300 200 120 50 t glyph=20.0;lines=2;last=3",
         "Button Button_go at 300,200 120x50 leaves 1 letter(s) alone on the last of its 2 lines"),
        ("a star mark over the coin count beside it",
         "5 4 TextAtlas AtlasLabel_jinbi 200 300 60 22 - glyph=22.0;lines=1;last=3\n"
         "6 4 ImageView Image_gkx_01 225 285 34 34 - pic=guanka/gk027_1.png",
         "5 4 TextAtlas AtlasLabel_jinbi 200 300 60 22 - glyph=22.0;lines=1;last=3\n"
         "6 4 ImageView Image_gkx_01 270 285 34 34 - pic=guanka/gk027_1.png",
         "covered by ImageView Image_gkx_01"),
        ("a guide's hand over a screen no mask dims",
         "5 3 Armature guide_hand 330 150 60 60 -",
         "5 3 Mask ? 0 0 850 510 - dim=160\n6 3 Armature guide_hand 330 150 60 60 -",
         "guide Armature guide_hand at 330,150 60x60 points at a screen no mask dims"),
        ("a guide's mask too faint for the lit level to stand out",
         "5 3 Mask ? 0 0 850 510 - dim=120\n6 3 Armature guide_hand 330 150 60 60 -",
         "5 3 Mask ? 0 0 850 510 - dim=160\n6 3 Armature guide_hand 330 150 60 60 -",
         "guide Armature guide_hand at 330,150 60x60 points at a screen no mask dims"),
        ("a guide's mask that leaves the screen clear",
         "5 3 Mask ? 0 0 850 510 - dim=160;hole=0.0,0.0,850.0,510.0\n6 3 Armature guide_hand 330 150 60 60 -",
         "5 3 Mask ? 0 0 850 510 - dim=160;hole=300.0,200.0,80.0,80.0\n6 3 Armature guide_hand 330 150 60 60 -",
         "its mask leaves 100% of the window clear"),
    ]
    # The switch that turns each newer rule off: without it, its case's fault goes unseen.
    SWITCHES = {
        "an animation's board across the counter of the menu": ("PICTURES", ("ImageView",)),
        "a purse bar on the board's bottom rim": ("RULES", "off_board_problems"),
        "a button on the board's side rim": ("RULES", "off_board_problems"),
        "a price too small to read": ("RULES", "tiny_text_problems"),
        "a tip wrapped with two letters alone": ("RULES", "lone_line_problems"),
        "a button's title wrapped with one letter alone": ("READ", tour_screens.TEXTS),
        "a star mark over the coin count beside it": ("RULES", "covered_text_problems"),
        "a guide's hand over a screen no mask dims": ("RULES", "guide_mask_problems"),
        "a guide's mask too faint for the lit level to stand out": ("RULES", "guide_mask_problems"),
        "a guide's mask that leaves the screen clear": ("RULES", "guide_mask_problems"),
    }

    def test_each_rule_finds_its_fault_and_passes_the_mended_layout(self):
        for what, faulty, mended, words in self.CASES:
            with self.subTest(what):
                found = layout_problems(report(faulty), PICTURES)
                self.assertTrue(any(words in problem for problem in found), f"{what}: {found}")
                self.assertEqual([], layout_problems(report(mended), PICTURES), what)

    def test_each_newer_rule_switched_off_misses_its_fault(self):
        cases = {what: (faulty, words) for what, faulty, _, words in self.CASES}
        for what, (name, off) in self.SWITCHES.items():
            with self.subTest(what):
                faulty, words = cases[what]
                kept = getattr(tour_screens, name)
                value = [rule for rule in kept if rule.__name__ != off] if name == "RULES" else off
                setattr(tour_screens, name, value)
                try:
                    found = layout_problems(report(faulty), PICTURES)
                finally:
                    setattr(tour_screens, name, kept)
                self.assertFalse(any(words in problem for problem in found), f"{what} still found: {found}")

    # Rule 1, a covered button: a widget drawn after it hides a quarter of it or more.
    COVERED = [
        ("a ribbon over most of a button",
         "5 4 Button Button_ok 300 150 120 50 t\n6 4 ImageView Image_ribbon 330 140 120 60 -",
         "5 4 Button Button_ok 300 150 120 50 t\n6 4 ImageView Image_ribbon 440 140 120 60 -",
         "Button Button_ok at 300,150 120x50 is covered by ImageView Image_ribbon"),
        ("a panel with a background over a quarter of a check box",
         "5 4 CheckBox CheckBox_auto 300 150 40 40 t\n6 4 Layout Panel_tip 320 170 200 100 b",
         "5 4 CheckBox CheckBox_auto 300 150 40 40 t\n6 4 Layout Panel_tip 345 195 200 100 b",
         "CheckBox CheckBox_auto at 300,150 40x40 is covered by Layout Panel_tip"),
        ("a button over an image that takes touches",
         "5 4 ImageView Image_stone 300 150 80 80 t\n6 4 Button Button_go 300 190 100 50 t",
         "5 4 ImageView Image_stone 300 150 80 80 t\n6 4 Button Button_go 390 190 100 50 t",
         "ImageView Image_stone at 300,150 80x80 is covered by Button Button_go"),
    ]

    def test_a_covered_button_is_found_and_its_own_parts_are_not_covers(self):
        for what, faulty, mended, words in self.COVERED:
            with self.subTest(what):
                found = layout_problems(report(faulty))
                self.assertTrue(any(words in problem for problem in found), f"{what}: {found}")
                self.assertEqual([], layout_problems(report(mended)), what)
        # Its icon, a badge drawn within it, a panel without a background: no covers.
        for what, extra in (("its own icon", "6 5 ImageView Image_icon 310 155 100 40 -"),
                            ("a badge inside it", "6 4 ImageView Image_badge 395 180 20 20 -"),
                            ("a bare panel", "6 4 Layout Panel_bare 300 150 120 50 -")):
            with self.subTest(what):
                self.assertEqual([], layout_problems(report("5 4 Button Button_ok 300 150 120 50 t\n" + extra)))

    def test_a_paid_button_under_a_finger_of_the_screen_below_is_a_fault(self):
        # Rule 3: the shop's button of the menu, where the pop-up's paid button comes.
        def shop(buy_y, flags="tg", menu_flags="t"):
            return report_of(f"""\
0 -1 Layout Panel_menu 0 0 850 510 tb
1 0 Button Button_shop 380 200 90 90 {menu_flags}
2 -1 Layout Panel_popup 0 0 850 510 tb
3 2 ImageView Image_board 145 86 560 360 -
4 3 Button Button_buy 360 {buy_y} 130 50 {flags}
""")
        found = layout_problems(shop(220))
        self.assertIn("paid Button Button_buy at 360,220 130x50 lies under Button Button_shop at 380,200 90x90 "
                      "of the screen below", found)
        for what, layout in (("clear of it", shop(120)), ("a button that does not spend", shop(220, "t")),
                             ("under what takes no touch", shop(220, menu_flags="-")),
                             ("sharing a point's edge", shop(149))):
            with self.subTest(what):
                self.assertEqual([], layout_problems(layout), what)

    def test_a_paid_button_of_the_table_must_be_shown_with_its_wait(self):
        # Rule 7, as the tour checks each shot against tests/fixtures/paid_buttons.txt.
        def popup(flags):
            return report(f"5 4 Button Button_buy 300 150 130 50 {flags}")
        self.assertEqual(["paid Button Button_buy at 300,150 130x50 does not wait before it takes taps"],
                         shot_problems(popup("t"), {"Button_buy"}))
        self.assertEqual(["paid button Button_buy is not shown"], shot_problems(report(""), {"Button_buy"}))
        self.assertEqual([], shot_problems(popup("tg"), {"Button_buy"}))
        self.assertEqual([], shot_problems(popup("t"), set()), "a shot the table does not name it in")

    def test_a_figure_wholly_covered_or_clear_is_no_fault(self):
        for what, cover in (("wholly", "5 3 ImageView Image_ribbon 690 440 140 80 -"),
                            ("clear", "5 3 ImageView Image_ribbon 500 440 140 80 -")):
            with self.subTest(what):
                self.assertEqual([], layout_problems(report(cover)), what)

    def test_a_plain_label_half_covered_is_a_fault(self):
        # The menu's VIP level, a plain label beside its badge, under a pop-up's board.
        def menu(board_top):
            return report_of(f"""\
0 -1 Layout Panel_menu 0 0 850 510 tb
1 0 ImageView Image_vip 92 433 60 30 -
2 1 Label Label_vipcd03 160 436 12 24 -
3 -1 Layout Panel_popup 0 0 850 510 tb
4 3 ImageView Image_board 135 28 580 {board_top - 28} -
""")
        found = layout_problems(menu(458))
        self.assertTrue(any(BELOW + "Label Label_vipcd03 at 160,436 12x24 is 67% covered" in p for p in found), found)
        for what, top in (("clear of the board", 428), ("under the board", 480)):
            with self.subTest(what):
                self.assertEqual([], layout_problems(menu(top)), what)
        # A level stone's number moves with the map: some scroll always puts one under an edge.
        on_map = report_of("""\
0 -1 Layout Panel_menu 0 0 850 510 tb
1 0 ScrollView ScrollView_map 0 0 850 510 -
2 1 Label Label_gs01 132 144 10 19 -
3 -1 Layout Panel_popup 0 0 850 510 tb
4 3 ImageView Image_board 135 28 580 430 -
""")
        self.assertEqual([], layout_problems(on_map))

    def test_a_sign_half_covered_is_a_fault_other_animations_are_not(self):
        # The level's closing sign hangs over its clock; the result's purse above it.
        def level(kind, name, purse):
            return report_of(f"""\
0 -1 Layout Panel_level 0 0 850 510 tb
1 0 {kind} {name} 595 454 97 47 -
2 -1 Layout Panel_result 0 0 850 510 tb
3 2 ImageView Image_purse {purse} 466 420 40 -
""")
        found = layout_problems(level("Armature", "shijiandaoshu", 215))
        self.assertTrue(any(BELOW + "Armature shijiandaoshu at 595,454 97x47 is" in p for p in found), found)
        for what, kind, name, purse in (("clear of the purse", "Armature", "shijiandaoshu", 144),
                                        ("a guest walking", "Armature", "rwdongzuo", 215)):
            with self.subTest(what):
                self.assertEqual([], layout_problems(level(kind, name, purse)), what)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
