"""The test game server's ingredient garden: growth on the server clock by the game's own
garden tables, collecting into the stock, capacity and speed upgrades; the blessing tree."""
import json
import os
import sys
import types
import unittest
import xml.etree.ElementTree as ET

from test_gameserver import TOOLS, ServerTest

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "xml")


def table(name):
    return {int(row.get("id")): row.attrib for row in ET.parse(os.path.join(RESOURCES, name + ".xml")).getroot()}


SLACK = 10
CAPACITY = table("shoucaishu")
SPEED = table("shoucaisudu")
OPENS = table("shoucaikaiqi")
WORDS = {row.get("id"): row.get("name") for row in ET.parse(os.path.join(RESOURCES, "words.xml")).getroot()}
BLESSINGS = table("zhufujiangli")


def seconds(material, level=1):
    return int(SPEED[level]["shicai%d" % material])


def capacity(material, level=1):
    return int(CAPACITY[level]["shicai%d" % material])


class GardenTest(ServerTest):
    arguments = ("--test-clock",)

    def setUp(self):
        super().setUp()
        self.user = self.register()["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=self.user)

    def assertNear(self, dtime, expected):
        # The server clock is the wall clock moved on: a second or two may pass meanwhile.
        self.assertTrue(expected - SLACK <= dtime <= expected, (dtime, expected))

    def set_level(self, level):
        document = {"gamedata": {"level": level}}
        self.server.first("user/updatedata.lua", userID=self.user, uuid=1, data=json.dumps(document))

    def garden(self):
        return self.server.first("user/data.lua", userID=self.user)["zhuangyuan"]

    def advance(self, seconds_on):
        self.server.first("test/clock.lua", advance=seconds_on)

    def collect(self):
        return self.server.first("caipu/cailiaoshouji.lua", userID=self.user)

    def stock(self, material):
        return int(self.server.first("user/data.lua", userID=self.user)["cailiao"][str(material)])

    def test_the_garden_grows_on_the_server_clock_up_to_its_capacity(self):
        start = self.garden()
        self.assertEqual((start["zhuanyuan_num_level"], start["zhuanyuan_sudu_level"]), (1, 1))
        self.assertEqual(start["4"]["num"], 0)
        self.assertNear(start["4"]["dtime"], seconds(4))
        self.advance(seconds(4) + 5)
        grown = self.garden()
        self.assertEqual(grown["4"]["num"], 1)
        self.assertNear(grown["4"]["dtime"], seconds(4) - 5)
        self.advance(seconds(4) * (capacity(4) + 3))
        full = self.garden()
        self.assertEqual(full["4"], {"num": capacity(4), "dtime": 0}, "a full plot waits")

    def test_collecting_takes_the_open_materials_into_the_stock(self):
        self.set_level(6)
        before = {m: self.stock(m) for m in (4, 12)}
        self.collect_refused_when_nothing_grew()
        self.advance(600)
        answer = self.collect()
        self.assertEqual(answer["status"], 1)
        grown_4 = 600 // seconds(4)
        self.assertEqual(answer["cailiaonum"]["4"], grown_4)
        self.assertGreaterEqual(grown_4, 1)
        self.assertEqual(answer["cailiaonum"]["12"], 0, "material 12 opens at level %s" % OPENS[12]["kaiqi"])
        self.assertEqual(answer["zhuangyuan"]["4"]["num"], 0)
        self.assertEqual(answer["zhuangyuan"]["12"]["num"], 600 // seconds(12), "a closed plot keeps growing")
        self.assertEqual(self.stock(4), before[4] + grown_4)
        self.assertEqual(self.stock(12), before[12])
        # The unit under way keeps its progress.
        self.assertNear(answer["zhuangyuan"]["4"]["dtime"], seconds(4) - 600 % seconds(4))

    def collect_refused_when_nothing_grew(self):
        answer = self.collect()
        self.assertEqual((answer["status"], answer["message"]), (0, WORDS["meiyoukeshouji"]))
        self.assertTrue(all(amount == 0 for amount in answer["cailiaonum"].values()))

    def test_upgrades_raise_capacity_and_speed_to_the_top_level(self):
        self.fund(self.user)
        self.advance(seconds(4) * (capacity(4) + 1))
        capacity_up = self.server.first("caipu/zhuangyuanshengji.lua", userID=self.user, sjtype=1)
        self.assertEqual(capacity_up["status"], 1)
        self.assertEqual(capacity_up["zhuangyuan"]["zhuanyuan_num_level"], 2)
        # A plot that was full grows again, a unit from now.
        self.assertEqual(capacity_up["zhuangyuan"]["4"], {"num": capacity(4), "dtime": seconds(4)})
        speed_up = self.server.first("caipu/zhuangyuanshengji.lua", userID=self.user, sjtype=2)
        self.assertEqual((speed_up["status"], speed_up["zhuangyuan"]["zhuanyuan_sudu_level"]), (2, 2))
        self.assertNear(speed_up["zhuangyuan"]["4"]["dtime"], seconds(4, 2))
        for _ in range(13):
            self.assertEqual(self.server.first("caipu/zhuangyuanshengji.lua", userID=self.user, sjtype=2)["status"], 2)
        top = self.server.first("caipu/zhuangyuanshengji.lua", userID=self.user, sjtype=2)
        self.assertEqual((top["status"], top["message"]), (0, WORDS["dengjiyiman"]))
        self.assertEqual(self.garden()["zhuanyuan_sudu_level"], 15)

    def test_bad_requests_are_refused(self):
        for fields in ({"sjtype": 3}, {"sjtype": "x"}, {"sjtype": 1, "userID": 99999}):
            with self.subTest(fields=fields):
                form = dict({"userID": self.user}, **fields)
                self.assertEqual(self.server.first("caipu/zhuangyuanshengji.lua", **form)["status"], 0)
        self.assertEqual(self.server.first("caipu/cailiaoshouji.lua", userID="x")["status"], 0)
        self.assertEqual(self.server.first("caipu/cailiaoshouji.lua", userID=99999)["status"], 0)


class BlessingTreeTest(ServerTest):
    arguments = ("--test-clock",)

    def setUp(self):
        super().setUp()
        self.user = self.register()["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=self.user)

    def tree(self, caozuo, user=None):
        return self.server.first("caipu/zhufushu.lua", userID=user or self.user, caozuo=caozuo)

    def data(self):
        return self.server.first("user/data.lua", userID=self.user)

    def test_plant_ripen_harvest_on_the_server_clock(self):
        self.assertEqual(self.data()["netdata"]["zhufutime"], -1)
        early = self.tree(0)
        self.assertEqual((early["status"], early["message"], early["zhufutime"]), (0, WORDS["chongfucaozuo"], -1))
        # A new player's one seed plants nothing.
        short = self.tree(1)
        self.assertEqual((short["status"], short["message"], short["zhufutime"], short.get("booked")),
                         (0, WORDS["zhongzibuzu"], -1, None))
        self.assertEqual(self.data()["daoju"]["7"], 1)
        self.assertEqual(self.server.first("user/updatedata.lua", userID=self.user, uuid=77,
                                           data=json.dumps({"daoju": {"7": 25}}))["status"], 1)
        planted = self.tree(1)
        self.assertEqual((planted["status"], planted["message"], planted["booked"]),
                         (1, WORDS["zhongzhichenggong"], {"daoju": {"7": -10}}))
        self.assertEqual(self.data()["daoju"]["7"], 15, "the seeds are taken with the planting")
        self.assertGreater(planted["zhufutime"], planted["time"])
        again = self.tree(1)
        self.assertEqual((again["status"], again["message"], again["zhufutime"]),
                         (0, WORDS["chongfucaozuo"], planted["zhufutime"]))
        self.assertEqual(self.tree(0)["message"], WORDS["shijianweidao"])
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["netdata"]["zhufutime"],
                         planted["zhufutime"])
        self.server.first("test/clock.lua", advance=planted["zhufutime"] - planted["time"])
        before = self.data()
        harvest = self.tree(0)
        self.assertEqual((harvest["status"], harvest["message"], harvest["zhufutime"]),
                         (1, WORDS["shouhuochenggong"], -1))
        # The drawn row's prize, booked with the harvest.
        self.assertIn((str(harvest["prizeid"]), str(harvest["num"])),
                      {(row["prizeid"], row["num"]) for row in BLESSINGS.values()})
        group, member = {9: ("gamedata", "jinbi"), 10: ("gamedata", "zuanshi")}.get(
            harvest["prizeid"], ("daoju", str(harvest["prizeid"])))
        self.assertEqual(harvest["booked"], {group: {member: harvest["num"]}})
        self.assertEqual(self.data()[group][member], before[group].get(member, 0) + harvest["num"])
        again = self.tree(0)
        self.assertEqual((again["message"], again.get("booked")), (WORDS["chongfucaozuo"], None),
                         "one harvest per planting")

    def test_the_harvest_draws_a_row_by_the_tables_odds(self):
        sys.path.insert(0, TOOLS)
        import garden

        class Roll:
            value = 0

            def randrange(self, stop):
                assert stop == 100
                return self.value

        roll = Roll()
        tree = garden.Tree(types.SimpleNamespace(resources=os.path.dirname(RESOURCES)), roll)
        # The game's table: odds 13, 8, 4, 10, ... summing to 100.
        for value, row in ((0, 1), (12, 1), (13, 2), (20, 2), (21, 3), (99, 17)):
            with self.subTest(roll=value):
                roll.value = value
                self.assertEqual(tree._reward(), (int(BLESSINGS[row]["prizeid"]), int(BLESSINGS[row]["num"])))

    def test_bad_requests_are_refused(self):
        for fields in ({"caozuo": 2}, {"caozuo": "x"}, {"caozuo": 1, "userID": 99999}):
            with self.subTest(fields=fields):
                form = dict({"userID": self.user}, **fields)
                self.assertEqual(self.server.first("caipu/zhufushu.lua", **form)["status"], 0)


if __name__ == "__main__":
    unittest.main()
