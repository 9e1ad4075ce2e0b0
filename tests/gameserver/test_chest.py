"""The test game server's treasure chest draws: free counts and times per player, prizes
from the game's own tables, the words texts the client compares."""
import os
import time
import unittest
import xml.etree.ElementTree as ET

from test_gameserver import ServerTest

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "xml")


def table(name):
    return {int(row.get("id")): row.attrib for row in ET.parse(os.path.join(RESOURCES, name + ".xml")).getroot()}


WORDS = {key: row["name"] for key, row in
         ((row.get("id"), row.attrib) for row in ET.parse(os.path.join(RESOURCES, "words.xml")).getroot())}
PRIZES = table("prize")
DECORATIONS = table("prize_zs")


class ChestTest(ServerTest):
    arguments = ("--test-clock",)

    def setUp(self):
        super().setUp()
        user = self.register()["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=user)
        self.user = user

    def draw(self, caozuo, user=None):
        return self.server.first("caipu/mianfeichoujiang.lua", userID=user or self.user, caozuo=caozuo)

    def test_the_draw_tables_odds_add_up_to_100(self):
        # The game draws rand() % 100 over the same odds: any shortfall is a draw without a prize.
        for name in ("prize", "prize_zs", "zhufujiangli"):
            with self.subTest(table=name):
                odds = [int(row["odds"]) for row in table(name).values()]
                self.assertEqual(sum(odds), 100)
                self.assertTrue(all(o > 0 for o in odds))
        for row in table("chouzuanshi").values():
            self.assertEqual(sum(int(o) for o in row["odds"].split(",")), 100, row["id"])

    def test_a_new_players_first_free_draws_then_the_timers(self):
        before = int(time.time())
        netdata = self.server.first("user/data.lua", userID=self.user)["netdata"]
        self.assertEqual((netdata["sccjcs"], netdata["sccjtime"], netdata["zscjtime"], netdata["zscjcs"]), (5, 0, 0, 0))

        shicai = self.draw(1)
        self.assertEqual((shicai["status"], shicai["caozuo"], shicai["message"]), (1, 1, WORDS["shicaimianfeichenggong"]))
        self.assertIn(shicai["lengthID"], (2, 3))
        self.assertEqual(len(shicai["prizeID_table"]), shicai["lengthID"])
        self.assertTrue(all(prize in PRIZES for prize in shicai["prizeID_table"]))
        self.assertEqual(shicai["sccjcs"], 4)
        self.assertGreaterEqual(shicai["sccjtime"], before + 600)
        self.assertGreaterEqual(shicai["time"], before)

        again = self.draw(1)
        self.assertEqual((again["status"], again["message"], again["prizeID_table"]),
                         (0, WORDS["mianfeishijianweidao"], []))
        self.assertEqual(again["sccjcs"], 4)

        single = self.draw(2)
        self.assertEqual((single["status"], single["message"], single["lengthID"]),
                         (1, WORDS["zhuangshimianfeichenggong"], 1))
        self.assertIn(single["prizeID_table"][0], DECORATIONS)
        self.assertGreaterEqual(single["zscjtime"], before + 86400)
        self.assertEqual(self.draw(2)["message"], WORDS["mianfeishijianweidao"])

        # The login data carries the new state.
        netdata = self.server.first("user/data.lua", userID=self.user)["netdata"]
        self.assertEqual((netdata["sccjcs"], netdata["zscjcs"]), (4, 1))
        self.assertEqual(netdata["zscjtime"], single["zscjtime"])

    def test_paid_draws_and_the_sure_rare_tenth(self):
        self.fund(self.user)
        for caozuo, count in ((3, (2, 3)), (4, (1,))):
            answer = self.draw(caozuo)
            self.assertEqual((answer["status"], answer["caozuo"]), (1, caozuo))
            self.assertIn(answer["lengthID"], count)
        ten = self.draw(5)
        self.assertEqual((ten["status"], ten["lengthID"], len(ten["prizeID_table"])), (1, 11, 11))
        self.assertEqual(ten["zscjcs"], 12)
        # Draws 10 (the ninth of this ten) and 20 are rare ones.
        qualities = [int(DECORATIONS[prize]["quality"]) for prize in ten["prizeID_table"]]
        self.assertGreaterEqual(qualities[8], 4, qualities)
        for prize in ten["prizeID_table"]:
            self.assertTrue(2001 <= int(DECORATIONS[prize]["zsid"]) <= 2033)
        second = self.draw(5)["prizeID_table"]
        self.assertGreaterEqual(int(DECORATIONS[second[7]]["quality"]), 4, second)

    def test_the_free_draws_open_again_on_the_clock(self):
        # The free ingredient draws are counted per day: their 50 minutes must not span midnight.
        self.start_a_day()
        self.assertEqual(self.draw(1)["status"], 1)
        self.assertEqual(self.draw(2)["status"], 1)
        self.server.first("test/clock.lua", advance=300)
        self.assertEqual(self.draw(1)["status"], 0)
        self.server.first("test/clock.lua", advance=300)
        self.assertEqual(self.draw(1)["sccjcs"], 3)
        for _ in range(3):
            self.server.first("test/clock.lua", advance=600)
            self.draw(1)
        self.server.first("test/clock.lua", advance=600)
        spent = self.draw(1)
        self.assertEqual((spent["status"], spent["message"], spent["sccjcs"]), (0, WORDS["mianfeicishuyongjing"], 0))
        self.assertEqual(self.draw(2)["status"], 0)
        # A day later both chests are free again, five ingredient draws with them.
        self.server.first("test/clock.lua", advance=86400)
        self.assertEqual(self.draw(1)["sccjcs"], 4)
        self.assertEqual(self.draw(2)["status"], 1)

    def held(self):
        """{(group, member): value} of the player's copy, as the login data carries it."""
        data = self.server.first("user/data.lua", userID=self.user)
        return {(group, member): value for group in ("gamedata", "cailiao", "zhuangshi")
                for member, value in data.get(group, {}).items() if isinstance(value, int)}

    @staticmethod
    def goods(caozuo, prizes):
        """The booking the drawn rows give, read from the tables here."""
        booked = {}
        for prize in prizes:
            if caozuo in (1, 3):
                kind, amount = int(PRIZES[prize]["type"]), int(PRIZES[prize]["amount"])
                group, member = ("gamedata", "jinbi") if kind == 209 else ("cailiao", str(kind))
            else:
                row = DECORATIONS[prize]
                group, member = "zhuangshi", str(int(row["zsid"]) - 2001)
                amount = int(row["maxtime"]) * 86400
            booked.setdefault(group, {}).setdefault(member, 0)
            booked[group][member] += amount
        return booked

    def test_every_draw_books_its_price_and_prizes_together(self):
        self.fund(self.user, zuanshi=2000)
        for caozuo, price in ((1, 0), (2, 0), (3, 16), (4, 68), (5, 650)):
            with self.subTest(caozuo=caozuo):
                before = self.held()
                answer = self.draw(caozuo)
                self.assertEqual(answer["status"], 1)
                expected = self.goods(caozuo, answer["prizeID_table"])
                if price:
                    expected.setdefault("gamedata", {})["zuanshi"] = -price
                self.assertEqual(answer["booked"], expected)
                after = self.held()
                for group, members in expected.items():
                    for member, amount in members.items():
                        self.assertEqual(after[(group, member)] - before.get((group, member), 0), amount,
                                         (group, member))
                changed = {key for key in after if after[key] != before.get(key)}
                owned = {("zhuangshi", "sj" + member) for member in expected.get("zhuangshi", {})}
                self.assertEqual(changed - owned, {(group, member) for group, members in expected.items()
                                                   for member in members})
                self.assertTrue(all(after[key] == 1 for key in changed & owned))

    def test_a_refused_draw_books_nothing(self):
        self.fund(self.user, zuanshi=15)
        self.assertEqual(self.draw(1)["status"], 1)
        before = self.held()
        for caozuo in (1, 3, 4, 5):
            with self.subTest(caozuo=caozuo):
                answer = self.draw(caozuo)
                self.assertEqual((answer["status"], answer.get("booked", {})), (0, {}))
        self.assertEqual(self.held(), before)

    def test_bad_draws_are_refused(self):
        self.assertEqual(self.draw(6)["status"], 0)
        self.assertEqual(self.draw(1, user=99999)["status"], 0)
        self.assertEqual(self.server.first("caipu/mianfeichoujiang.lua", userID=self.user, caozuo="x")["status"], 0)


if __name__ == "__main__":
    unittest.main()
