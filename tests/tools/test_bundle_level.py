"""The bundle holds what the play screen of a level, its pause menu and its result
pop-ups look up:
every widget of "SavlenUI_gamelayer_1.ExportJson" by name, of the class the game treats it as and where
the game expects it; every armature movement the level plays; every sprite frame,
picture file and sound it loads by a name made from the data tables; and a layout whose
geometry works with the level's code (the belt strips wrap without a gap, a plate
passing a seat reaches that seat's guest, no layout child carries a tag the game
reserves)."""
import json
import os
import plistlib
import sys
import unittest
import xml.etree.ElementTree as ElementTree

root, bundle = sys.argv[1], sys.argv[2]
del sys.argv[1:]

CONTAINERS = {"Panel", "ScrollView", "ListView", "PageView"}
SEATS = range(6)


def load_json(name):
    with open(os.path.join(bundle, name), encoding="utf-8") as f:
        return json.load(f)


def table(name):
    return [row.attrib for row in ElementTree.parse(os.path.join(bundle, "xml", name)).getroot().findall("RECORD")]


def frames(plist):
    with open(os.path.join(bundle, plist), "rb") as f:
        return set(plistlib.load(f)["frames"])


def assert_movements(test, file, armature, names):
    """The movements of an armature, by name, holding every one of names."""
    document = load_json(f"animation/{file}.ExportJson")
    found = next(({m["name"]: m for m in a["mov_data"]} for a in document["animation_data"] if a["name"] == armature),
                 None)
    test.assertIsNotNone(found, f"no armature {armature} in {file}")
    for name in names:
        test.assertIn(name, found, f"{armature} has no movement {name}")
    return found


class Widget:
    """A node of the layout with its place in design space: position in the parent's node
    space (children of other widgets than containers are placed from the parent's anchor
    point), scale and the origin of its own node space in the screen."""

    def __init__(self, node, parent=None):
        self.node, self.parent = node, parent
        o = node["options"]
        self.cls, self.name, self.tag = node["classname"], o["name"], o["tag"]
        self.size = (o.get("width", 0), o.get("height", 0))
        self.anchor = (o.get("anchorPointX", 0), o.get("anchorPointY", 0))
        self.scale = (o.get("scaleX", 1), o.get("scaleY", 1))
        shift = (0, 0) if parent is None or parent.cls in CONTAINERS else parent.anchor_in_points()
        self.x, self.y = o.get("x", 0) + shift[0], o.get("y", 0) + shift[1]
        self.children = [Widget(child, self) for child in node.get("children", [])]

    def anchor_in_points(self):
        return self.anchor[0] * self.size[0], self.anchor[1] * self.size[1]

    def world_scale(self):
        sx, sy = self.scale
        if self.parent is not None:
            px, py = self.parent.world_scale()
            sx, sy = sx * px, sy * py
        return sx, sy

    def to_world(self, x, y):
        """A point of this widget's node space in screen coordinates."""
        sx, sy = self.scale
        ax, ay = self.anchor_in_points()
        px, py = self.x + (x - ax) * sx, self.y + (y - ay) * sy
        return self.parent.to_world(px, py) if self.parent is not None else (px, py)

    def to_node(self, wx, wy):
        ox, oy = self.to_world(0, 0)
        sx, sy = self.world_scale()
        return (wx - ox) / sx, (wy - oy) / sy

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def child(self, name):
        return next((c for c in self.children if c.name == name), None)


class PlayLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.document = load_json("SavlenUI_gamelayer_1.ExportJson")
        cls.root = Widget(cls.document["widgetTree"])
        cls.widgets = {}
        for widget in cls.root.walk():
            cls.widgets.setdefault(widget.name, widget)
        cls.materials = table("cailiao.xml")

    def find(self, name, cls=None):
        widget = self.widgets.get(name)
        self.assertIsNotNone(widget, f"no widget {name}")
        if cls:
            self.assertEqual(widget.cls, cls, name)
        return widget

    def test_every_widget_the_level_looks_up_is_there_with_its_class(self):
        wanted = {
            "Panel": ["Panel_chuansongdai", "Panel_chuansongdai_0", "Panel_9", "Panel_huoguo"],
            "LoadingBar": ["ProgressBar_zhizuo", "ProgressBar_djs", "ProgressBar_"]
            + [f"ProgressBar_{i}_5" for i in SEATS],
            "LabelAtlas": ["AtlasLabel_daojishi", "AtlasLabel_jinbi_", "AtlasLabel_manyi", "AtlasLabel_bumanyi",
                           "AtlasLabel_zhuanshi1_4"]
            + [f"AtlasLabel_220_{i}" for i in range(1, 13)],
            "Label": ["Label_guankashu"],
            "CheckBox": ["CheckBox_guaji", "CheckBox_anniu_1", "CheckBox_zhiliang_1", "CheckBox_zhiliang_2"],
            "Button": ["Button_pause"] + [f"Button_anniu_{n}" for n in (2, 4, 5, 6, 7, 8)]
            + [f"Button_shicai_{i}" for i in range(1, 13)] + [f"Button_daoju0{k}" for k in range(1, 5)],
            "ImageView": ["Image_112_huoguodi", "Image_movehuoguo", "Image_tsgk", "Image_shijian_kuang",
                          "Image_jinbi_39", "Image_manyi_2", "Image_dayang", "Image_dcl", "Image_cbz01", "Image_bjds",
                          "Image_beijing", "Image_zcm", "Image_bjdd", "Image_diban", "Image_113"]
            + [f"Image_mbdctp_{k}" for k in (1, 2, 3)] + [f"Image_gkx_0{k}" for k in (1, 2, 3)]
            + [f"Image_23_{i}{part}" for i in SEATS for part in ("", "_1", "_2", "_3")]
            + [f"Image_shicaizd_0{i}" for i in range(1, 13)] + [f"Image_cbzs0{k}" for k in range(1, 7)]
            + [f"Image_csd_{s}_{k}" for s in (1, 2) for k in range(1, 9)],
        }
        for cls, names in wanted.items():
            for name in names:
                with self.subTest(name=name):
                    self.find(name, cls)

    def test_children_the_level_finds_through_their_parents(self):
        for k in range(1, 5):
            button = self.find(f"Button_daoju0{k}")
            badge, tip = button.child("Image_djs01"), button.child("Image_82")
            self.assertIsNotNone(badge, button.name)
            self.assertIsNotNone(tip, button.name)
            self.assertEqual(badge.child("AtlasLabel_djs02").cls, "LabelAtlas")
            self.assertEqual(tip.child("Label_83").cls, "Label")
            self.assertFalse(tip.node["options"]["visible"], "the tip bubble shows only after a press")
        tray = self.find("Image_cbz01")
        self.assertEqual([c.name for c in tray.children if c.name.startswith("Image_cbzs")],
                         [f"Image_cbzs0{k}" for k in range(1, 7)])
        self.assertIs(self.find("Image_112_huoguodi").parent, self.find("Image_dcl"))
        self.assertIs(self.find("Image_movehuoguo").parent, self.find("Panel_huoguo"))
        for i in SEATS:
            seat = self.find(f"Image_23_{i}")
            self.assertIs(self.find(f"Image_23_{i}_1").parent, seat)
            bubble = self.find(f"Image_23_{i}_2")
            self.assertIn(seat, list(self.ancestors(bubble)))
            # Hiding the bubble hides the order and the patience bar with it.
            self.assertIn(bubble, list(self.ancestors(self.find(f"Image_23_{i}_3"))))
            self.assertIn(bubble, list(self.ancestors(self.find(f"ProgressBar_{i}_5"))))
        # The star marks are placed by their x between the coin icon and the third mark.
        parent = self.find("Image_jinbi_39").parent
        for k in (1, 2, 3):
            self.assertIs(self.find(f"Image_gkx_0{k}").parent, parent)
        self.assertLess(self.find("Image_jinbi_39").x, self.find("Image_gkx_03").x)

    @staticmethod
    def ancestors(widget):
        while widget.parent is not None:
            widget = widget.parent
            yield widget

    def test_no_layout_child_carries_a_tag_the_game_gives_meaning(self):
        # A seat's child tagged with the seat is its guest; the pot's children tagged 1
        # to 12 are ingredients that clearing the pot removes.
        for i in SEATS:
            for widget in self.find(f"Image_23_{i}").walk():
                if widget.parent is not None:
                    self.assertNotEqual(widget.tag, i, widget.name)
        for widget in self.find("Image_dcl").children:
            self.assertNotIn(widget.tag, range(1, 13), widget.name)

    def test_the_belt_strips_wrap_without_a_gap(self):
        first, second = self.find("Panel_chuansongdai"), self.find("Panel_chuansongdai_0")
        width = self.document["designWidth"]
        # A strip going past its start - 1022 moves to the other's x + 1000.
        self.assertEqual(second.x - first.x, 1000)
        self.assertGreaterEqual(first.size[0], 1000)
        self.assertLessEqual(first.x, 22)
        self.assertGreaterEqual(first.x + 1000 - 1022 + first.size[0], width)
        for s, strip in ((1, first), (2, second)):
            pieces = sorted(c.x for c in strip.children if c.name.startswith(f"Image_csd_{s}_"))
            self.assertEqual(len(pieces), 8)
            self.assertEqual([b - a for a, b in zip(pieces, pieces[1:])], [125] * 7)

    def test_a_plate_passing_a_seat_is_taken_in_front_of_its_guest(self):
        entry_y = self.find("Panel_huoguo").to_world(0, self.find("Image_movehuoguo").y)[1]
        belt = self.find("Panel_chuansongdai")
        belt_bottom, belt_top = belt.to_world(0, 0)[1], belt.to_world(0, belt.size[1])[1]
        self.assertTrue(belt_bottom <= entry_y <= belt_top, "plates ride on the belt")
        for i in SEATS:
            picture = self.find(f"Image_23_{i}_3")
            seat = self.find(f"Image_23_{i}")
            # The plate is taken while its x in the picture's node space lies within
            # (sx - 10, sx + 15), sx being the picture's x in its parent.
            taken = [x / 2 for x in range(0, 2 * 850) if picture.x - 10 < picture.to_node(x / 2, entry_y)[0] <
                     picture.x + 15]
            self.assertTrue(taken, picture.name)
            left, right = seat.to_world(0, 0)[0], seat.to_world(seat.size[0], 0)[0]
            self.assertTrue(left <= min(taken) and max(taken) <= right,
                            f"seat {i} spans {left}..{right}, its plates are taken at {min(taken)}..{max(taken)}")

    def box(self, widget):
        (x0, y0), (x1, y1) = widget.to_world(0, 0), widget.to_world(*widget.size)
        return x0, y0, x1, y1

    def test_the_guides_frames_hold_what_they_explain(self):
        # The tutorial lights up the drinks through "Image_113" and the props through
        # "Image_diban": each must hold its buttons.
        for frame, buttons in (("Image_113", [f"Button_anniu_{n}" for n in (5, 6, 7)]),
                               ("Image_diban", [f"Button_daoju0{k}" for k in range(1, 5)])):
            x0, y0, x1, y1 = self.box(self.find(frame))
            for name in buttons:
                bx0, by0, bx1, by1 = self.box(self.find(name))
                self.assertTrue(x0 <= bx0 and bx1 <= x1 and y0 <= by0 and by1 <= y1, f"{name} outside {frame}")

    def test_the_cooking_bar_carries_its_steam_at_its_tip(self):
        bar = self.find("ProgressBar_zhizuo")
        # The steam rides at bar x + 68 (full) down to bar x - 68.5 (empty) in the bar's node space.
        self.assertAlmostEqual(bar.x + 68, bar.size[0], delta=4)
        self.assertAlmostEqual(bar.x - 68.5, 0, delta=4)

    def test_pictures_of_the_layout_are_loaded_with_it(self):
        loaded = set()
        for sheet in self.document["textures"]:
            loaded |= frames(sheet)
        # The patience bars' two pictures: calm and running out.
        for frame in ("qita/qita1.png", "guanka/gk027.png", "guanka/gk027_1.png", "ui/game/bar_green.png",
                      "ui/game/bar_red.png"):
            self.assertIn(frame, loaded)


class LevelResources(unittest.TestCase):
    def test_picture_files_named_from_the_tables(self):
        names = ["daojushengji/jia5.png", "daojushengji/zhuangxiu01_b.jpg", "daojushengji/dayang.jpg"]
        for row in table("cailiao.xml"):
            names += [f"daojushengji/dm/{row['imageyou']}_0{state}.png" for state in (1, 2, 3)]
            names.append(f"shouji/sj0{row['id']}.png")
        utensils = {row["id"]: row["image"] for row in table("daoju.xml")}
        for n in ("1002", "1003", "1006", "1009"):
            names += [f"daojushengji/{utensils[n]}0{stage}_b.png" for stage in range(1, 6)]
        names += [f"daojushengji/{utensils['1008']}0{band}_b.png" for band in (1, 2, 3)]
        names += [row["tupian"] for row in table("zhuangshi.xml")]
        for name in names:
            with self.subTest(name=name):
                self.assertTrue(os.path.isfile(os.path.join(bundle, name)))

    def test_dish_frames_of_the_level_sheet(self):
        sheet = frames("animation/dhuoguo_010.plist")
        for row in table("caipu.xml"):
            self.assertIn(f"dhuoguo/{row['tupian']}.png", sheet)
        self.assertIn("dhuoguo/laguo023.png", sheet)

    def assertMovements(self, file, armature, names):
        return assert_movements(self, file, armature, names)

    def test_movements_the_level_plays(self):
        self.assertMovements("dhuoguo_02", "dhuoguo_02", [
            "diliaola", "diliaoqt", "clroupian", "clxia", "clyu", "clyudoufu", "clxiebang", "clxianggu", "clqingcai",
            "clxilanhua", "clluobo", "clxiangchang"])
        self.assertMovements("dqita", "dqita", [
            "dzhishi", "shijiandaoshu", "dayangle1", "guoguan", "djinbi_fei", "djinbi", "djinbixiao",
            "djinbixiao_fei", "dxiushoujinbi", "shicaibm"])
        self.assertMovements("dbaoxiang", "dbaoxiang", ["jdx01", "bx01", "bx02", "bx03", "bx04", "aqg01", "aqgk01"])

    def test_every_guest_has_its_moods_and_a_three_course_guest_its_courses(self):
        found = self.assertMovements("rwdongzuo", "rwdongzuo", ["yindao01", "yindaomeishi", "shibai"])
        for guest in table("NPC.xml"):
            image = guest["image"]
            names = [f"{image}0{k}" for k in range(1, 7)]
            if guest["leixing"] == "2":
                names += [f"{image}{c}_0{k}" for c in range(3) for k in (1, 2, 3, 4, 6)]
            for name in names:
                self.assertIn(name, found, f"guest {guest['id']}")
            # The game counts the loops of the watching movement and acts when eating,
            # pleasure and disappointment end.
            self.assertTrue(found[f"{image}04"]["lp"])
            for k in (3, 5, 6):
                self.assertFalse(found[f"{image}0{k}"]["lp"], f"{image}0{k}")

    def test_sounds_and_effects_of_the_level(self):
        for name in ("shicai", "anjian1", "anjian2", "zhizuo", "chenggong", "zuocuo", "jinbi", "shijinbi", "guoguan", "dayang"):
            self.assertTrue(os.path.isfile(os.path.join(bundle, "sounds", f"{name}.wav")), name)
        self.assertTrue(os.path.isfile(os.path.join(bundle, "beijing.mp3")))
        self.assertTrue(os.path.isfile(os.path.join(bundle, "animation/effect/zhizuot.plist")))



class ResultLayouts(unittest.TestCase):
    BOTH = ["Button_ck011", "CheckBox_bxzb", "Label_sanxingkq", "AtlasLabel_sljb02", "AtlasLabel_myb01",
            "AtlasLabel_bmyb01", "AtlasLabel_16_jinbi3", "Image_sljb01", "Image_my01", "Image_bmy01", "AtlasLabel_mys01",
            "AtlasLabel_bmys01", "AtlasLabel_14_guanshu", "Button_14_guanbi", "AtlasLabel_17_tili",
            "AtlasLabel_wjzssz01", "AtlasLabel_jinbi", "AtlasLabel_vipjiacheng"]
    WON = ["Panel_zedang", "AtlasLabel_16_zuanshi", "Button_16_next", "Button_16_congwan", "Image_180", "Image_zuobiao",
           "Button_lingqu", "Button_fanbei"] + [f"Image_xx0{n}" for n in (1, 2, 3)] + \
        [f"Image_prizewenli_{i}" for i in range(3)] + [f"Image_erzuobiao{i}" for i in range(3)]
    LOST = ["Button_17_congwan", "Label_tiaojian"]

    def widgets(self, name):
        root = Widget(load_json(name + ".ExportJson")["widgetTree"])
        found = {}
        for widget in root.walk():
            found.setdefault(widget.name, widget)
        return found

    def test_both_results_hold_their_widgets(self):
        for name, wanted in (("SavlenUI_shengli01", self.BOTH + self.WON), ("SavlenUI_shibai01", self.BOTH + self.LOST)):
            found = self.widgets(name)
            for widget in wanted:
                self.assertIn(widget, found, name)
            for widget, cls in found.items():
                prefix = widget.split("_")[0]
                expected = {"AtlasLabel": "LabelAtlas", "Button": "Button", "CheckBox": "CheckBox", "Label": "Label",
                            "Panel": "Panel"}.get(prefix)
                if expected:
                    self.assertEqual(cls.cls, expected, f"{name} {widget}")

    def test_the_chest_and_its_prizes_share_one_frame(self):
        found = self.widgets("SavlenUI_shengli01")
        panel = found["Panel_zedang"]
        # The chest is placed in the panel at the chest icon's position, the prizes move to
        # the storehouse button's position: the three share a frame.
        for other in ("CheckBox_bxzb", "Button_ck011"):
            self.assertEqual(found[other].parent.to_world(0, 0), panel.to_world(0, 0), other)
        for i in range(3):
            for icon in (f"Image_prizewenli_{i}", f"Image_erzuobiao{i}"):
                self.assertIs(found[icon].parent, panel)
                self.assertEqual(found[icon].child("AtlasLabel_num").cls, "LabelAtlas")
        self.assertIs(found["Image_zuobiao"].parent, panel)
        for n in (1, 2, 3):
            self.assertIs(found[f"Image_xx0{n}"].parent, found["Image_180"])
            self.assertFalse(found[f"Image_xx0{n}"].node["options"]["visible"])

    def test_the_result_pictures_movements_and_sounds(self):
        for row in table("prize.xml"):
            self.assertTrue(os.path.isfile(os.path.join(bundle, f"jishi/js0{row['type']}.png")), row)
        self.assertTrue(os.path.isfile(os.path.join(bundle, "jishi/js00.png")))
        assert_movements(self, "dqita", "dqita", ["kaixing01", "kaixing02", "kaixing03", "vip2"])
        for name in ("shibai", "xx1", "xx2", "xx3", "suanfen1", "suanfen2", "baoxiang"):
            self.assertTrue(os.path.isfile(os.path.join(bundle, "sounds", f"{name}.wav")), name)



class PaidButtonsAtALevelsEnd(unittest.TestCase):
    """A button that spends diamonds and comes up as a level ends (the won result's double
    collect, the revive offer, which pulses to 1.1) lies over none of the level's own
    buttons: a finger still tapping the level cannot press it."""
    PAID = [("SavlenUI_shengli01", "Button_fanbei", 1.0), ("SavlenUI_tishi", "Button_15_jixu", 1.1)]
    PRESSABLE = {"Button", "CheckBox"}

    @staticmethod
    def box(widget, grow=1.0):
        """The widget's box in design points (left, bottom, right, top), grown about its centre."""
        corners = [widget.to_world(x, y) for x in (0, widget.size[0]) for y in (0, widget.size[1])]
        xs, ys = [c[0] for c in corners], [c[1] for c in corners]
        cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
        hw, hh = (max(xs) - min(xs)) * grow / 2, (max(ys) - min(ys)) * grow / 2
        return cx - hw, cy - hh, cx + hw, cy + hh

    @staticmethod
    def visible(widget):
        while widget is not None:
            if not widget.node["options"].get("visible", True):
                return False
            widget = widget.parent
        return True

    def test_no_paid_button_lies_over_a_button_of_the_level(self):
        level = Widget(load_json("SavlenUI_gamelayer_1.ExportJson")["widgetTree"])
        buttons = [(w.name, self.box(w)) for w in level.walk() if w.cls in self.PRESSABLE and self.visible(w)]
        self.assertIn("Button_shicai_8", dict(buttons))
        for layout, name, grow in self.PAID:
            paid = next((w for w in Widget(load_json(layout + ".ExportJson")["widgetTree"]).walk() if w.name == name),
                        None)
            self.assertIsNotNone(paid, f"{layout} has no {name}")
            left, bottom, right, top = self.box(paid, grow)
            for other, (l, b, r, t) in buttons:
                self.assertFalse(left < r and l < right and bottom < t and b < top,
                                 f"{name} of {layout} at {left:.0f},{bottom:.0f} to {right:.0f},{top:.0f} lies over "
                                 f"the level's {other} at {l:.0f},{b:.0f} to {r:.0f},{t:.0f}")


class PauseLayout(unittest.TestCase):
    PANELS = (1, 2, 3, 4, 11, 13, 14, 15, 18, 19)
    NAMES = {
        1: ["Button_jixuyouxi", "Button_guanbi", "Button_tuichu", "Button_guaji", "CheckBox_yinyue", "Image_yinyue_kai",
            "Image_yinyue_guan"],
        2: ["Button_szxtan01", "Button_shezhi_guanbi", "Button_shezhi_guanyu", "Button_dhm03", "CheckBox_shezhi_yinyue",
            "Image_shezhi_kai", "Image_shezhi_guan", "Button_2_tuichu", "Label_szyxh01", "TextField_wzmz01",
            "TextField_dhm04", "Image_sztp01", "Image_scroll_454", "ScrollView_454", "CheckBox_sztx01",
            "CheckBox_sztx02", "CheckBox_sztx03"],
        3: ["Button_guanyu_guanbi", "Label_1_4_0_1_2"],
        4: ["Button_4_guanbi", "Button_4_kaishi", "Button_4_shouji", "Button_4_shangdian", "Image_13"],
        11: ["Button_11_quxiao", "Button_11_queding"],
        13: ["Button_13_guanbi", "ScrollView_sd01", "Image_sdk01", "Image_sdk02", "Image_sdk03"],
        14: ["Panel_kstj01", "Panel_kstj02", "Image_tili", "AtlasLabel_saodao_cishu"],
        15: ["Button_15_guanbi", "Button_15_jixu", "Image_15_nvpu", "AtlasLabel_15_zuanshi"],
        18: ["AtlasLabel_18_tili", "ScrollView_guanka", "Button_18_guanbi"] + [f"Panel_18_{u}" for u in range(1, 11)],
        19: ["Button_19_quding", "Button_19_guanbi", "Image_shicai_tupian", "AtlasLabel_shicai_num"],
    }

    @classmethod
    def setUpClass(cls):
        cls.root = Widget(load_json("SavlenUI_tishi.ExportJson")["widgetTree"])
        cls.view = next(w for w in cls.root.walk() if w.name == "Panel_view")

    def panel(self, n):
        found = self.view.child(f"Panel_view_{n}")
        self.assertIsNotNone(found, f"no Panel_view_{n} inside Panel_view")
        return found

    def test_each_panel_holds_its_widgets(self):
        for n in self.PANELS:
            names = {w.name for w in self.panel(n).walk()}
            for name in self.NAMES[n]:
                self.assertIn(name, names, f"panel {n}")

    def test_both_level_start_versions_carry_their_own_buttons_and_labels(self):
        for sub in ("Panel_kstj01", "Panel_kstj02"):
            container = self.panel(14).child(sub)
            names = {w.name for w in container.walk()}
            for name in ["Button_14_guanbi", "Button_14_sd1", "Button_14_sd2", "Button_14_quding",
                         "AtlasLabel_14_guanshu"] + [f"Image_xx0{i}" for i in (1, 2, 3)] + \
                    [f"Image_gamb0{j}" for j in (1, 2, 3)]:
                self.assertIn(name, names, sub)
            for j in (1, 2, 3):
                goal = next(w for w in container.walk() if w.name == f"Image_gamb0{j}")
                self.assertIsNotNone(goal.child("Label_14_jinbi"))
        dish = next(w for w in self.panel(14).child("Panel_kstj01").walk() if w.name == "Panel_14_xincai")
        self.assertIsNotNone(dish.child("Image_14_1").child("Image_14_2"))
        self.assertEqual({w.name for w in dish.walk()} >= {f"Image_14_{k}" for k in range(3, 7)}, True)
        self.assertIsNotNone(self.panel(14).child("Image_tili").child("AtlasLabel_17_tili"))

    def test_templates_the_game_clones(self):
        cells = self.panel(4).walk()
        grid = next(w for w in cells if w.name == "Image_13")
        for name in ("Image_sck01", "Image_sck02", "Image_sck03"):
            cell = grid.child(name)
            self.assertIsNotNone(cell, name)
        first = grid.child("Image_sck01")
        self.assertIsNotNone(first.child("Image_sck02"))
        self.assertIsNotNone(first.child("AtlasLabel_scsz01"))
        rows = next(w for w in self.panel(13).walk() if w.name == "ScrollView_sd01")
        row = rows.child("Image_sdk01")
        self.assertGreater(row.y - rows.child("Image_sdk02").y, 0, "rows go down")
        reward = row.child("Image_sdsc01")
        self.assertIsNotNone(row.child("Label_sds01"))
        self.assertIsNotNone(reward.child("AtlasLabel_sl01"))
        self.assertIsNotNone(reward.child("Image_sdsc03").child("AtlasLabel_sl01"))
        grid = next(w for w in self.panel(2).walk() if w.name == "ScrollView_454")
        boxes = [grid.child(f"CheckBox_sztx0{k}") for k in (1, 2, 3)]
        for box in boxes:
            self.assertIsNotNone(box.child("Image_sztxtp01"))
            self.assertIsNotNone(box.child("Image_sztxxz01"))
        # Twelve avatars in three columns and four rows stay inside the chooser.
        x1, x2, y1, y3 = boxes[0].x, boxes[1].x, boxes[0].y, boxes[2].y
        self.assertTrue(0 < x1 and 2 * x2 - x1 < grid.size[0] and 0 < 3 * y3 - 2 * y1 and y1 < grid.size[1])

    def test_the_chapter_page_shows_ten_cells_without_scrolling(self):
        page = next(w for w in self.panel(18).walk() if w.name == "ScrollView_guanka")
        for u in range(1, 11):
            cell = page.child(f"Panel_18_{u}")
            self.assertIsNotNone(cell, u)
            self.assertTrue(0 <= cell.x and cell.x + cell.size[0] <= page.size[0], u)
            self.assertTrue(0 <= cell.y and cell.y + cell.size[1] <= page.size[1], u)
            names = {c.name for c in cell.children}
            self.assertTrue({"Image_18_tubiao_1", "Image_18_tubiao_2", "AtlasLabel_18_guan", "Image_tl01",
                             "Image_tl02"} | {f"Image_18_xing_{k}" for k in range(1, 10)} <= names, u)
        for chapter in range(0, 11):
            for kind in (1, 2):
                self.assertTrue(os.path.isfile(os.path.join(bundle, f"guanka_icon/guanka{chapter}_{kind}.png")))

    def test_the_restock_panel_slides_in_from_the_right_to_x_zero(self):
        self.assertEqual((self.panel(19).x, self.panel(19).anchor), (0, (0, 0)))


if __name__ == "__main__":
    unittest.main()
