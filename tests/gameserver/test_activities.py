"""The test game server's activities: seven-day claims (one a day, seven in all, within
the event's 11 days) and the day's five diamond slot draws, both in the login data."""
import os
import unittest
import xml.etree.ElementTree as ET

from test_gameserver import ServerTest

DAY = 86400
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "xml")
SEVEN = {int(row.get("id")): row.get("shicaishuliang") for row in
         ET.parse(os.path.join(RESOURCES, "qitiandenglu.xml")).getroot()}
SLOTS = {int(row.get("id")): row.attrib for row in ET.parse(os.path.join(RESOURCES, "chouzuanshi.xml")).getroot()}


class ActivitiesTest(ServerTest):
    arguments = ("--test-clock",)

    def setUp(self):
        super().setUp()
        self.user = self.register()["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=self.user)

    def seven(self, action):
        return self.server.first("user/qitiandenglu.lua", userID=self.user, qiandao_id=action)

    def draw(self):
        return self.server.first("caipu/chouzuanshi.lua", userID=self.user, caozuo=1)

    def advance(self, seconds):
        self.server.first("test/clock.lua", advance=seconds)

    def netdata(self):
        return self.server.first("user/data.lua", userID=self.user)["netdata"]

    def test_seven_day_claims_one_a_day_up_to_seven(self):
        asked = self.seven(1)
        self.assertEqual((asked["status"], asked["qitiandenglucishu"], asked["shifouqiandao"]), (1, 0, 0))
        self.assertIn("month", asked["time_data"])
        claimed = self.seven(2)
        self.assertEqual((claimed["status"], claimed["qitiandenglucishu"], claimed["shifouqiandao"]), (1, 1, 1))
        again = self.seven(2)
        self.assertEqual((again["status"], again["qitiandenglucishu"]), (0, 1), "one claim a day")
        for day in range(2, 8):
            self.advance(DAY)
            self.assertEqual(self.seven(1)["shifouqiandao"], 0, "a new day is open")
            self.assertEqual(self.seven(2)["qitiandenglucishu"], day)
        self.advance(DAY)
        self.assertEqual(self.seven(2)["status"], 0, "seven days are all")
        self.assertEqual(self.netdata()["qitiandenglucishu"], 7)

    def test_each_seven_day_claim_books_its_days_rewards(self):
        for day in range(1, 8):
            with self.subTest(day=day):
                before = self.server.first("user/data.lua", userID=self.user)
                claimed = self.seven(2)
                self.assertEqual((claimed["status"], claimed["qitiandenglucishu"]), (1, day))
                goods = {}
                for piece in SEVEN[day].split(";"):
                    item, count = (int(n) for n in piece.split(","))
                    group, member = {8: ("gamedata", "jileivipzuanshi"), 9: ("gamedata", "jinbi"),
                                     10: ("gamedata", "zuanshi")}.get(item, ("daoju", str(item)))
                    goods.setdefault(group, {})[member] = count
                self.assertEqual(claimed["booked"], goods)
                after = self.server.first("user/data.lua", userID=self.user)
                for group, members in goods.items():
                    for member, count in members.items():
                        self.assertEqual(after[group][member], before[group].get(member, 0) + count)
                # An older game reads its VIP experience from the login data's "netdata".
                self.assertEqual(after["netdata"]["vipjinyan"], after["gamedata"].get("jileivipzuanshi", 0))
                # A second claim the same day is refused and books nothing.
                again = self.seven(2)
                self.assertEqual((again["status"], again.get("booked")), (0, None))
                self.assertEqual(self.server.first("user/data.lua", userID=self.user)["gamedata"], after["gamedata"])
                self.advance(DAY)

    def test_the_seven_day_event_ends_after_eleven_days(self):
        self.advance(11 * DAY)
        late = self.seven(2)
        self.assertEqual((late["status"], late["qitiandenglucishu"]), (0, 0))

    def diamonds(self):
        return self.server.first("user/data.lua", userID=self.user)["gamedata"]["zuanshi"]

    def test_five_slot_draws_a_day_counted_in_the_login_data(self):
        self.fund(self.user, zuanshi=10000)
        self.assertEqual(self.netdata()["chouzuanshi_num"], 0)
        for count in range(1, 6):
            before = self.diamonds()
            answer = self.draw()
            row = SLOTS[count]
            self.assertEqual((answer["status"], answer["chouzuanshi_num"], answer["stake"]),
                             (1, count, int(row["consume"])))
            # The prize is drawn from the row's list, and stake and prize are booked together.
            self.assertIn(answer["prize"], [int(n) for n in row["jiangli"].split(",")])
            self.assertEqual(answer["booked"], {"gamedata": {"zuanshi": answer["prize"] - answer["stake"]}})
            self.assertEqual(self.diamonds(), before - answer["stake"] + answer["prize"])
        refused = self.draw()
        self.assertEqual((refused["status"], refused["chouzuanshi_num"]), (0, 5))
        self.assertEqual(refused["message"], "今日抽奖次数已用完")
        self.assertEqual(self.netdata()["chouzuanshi_num"], 5)
        self.advance(DAY)
        self.assertEqual(self.netdata()["chouzuanshi_num"], 0, "a new day, new draws")
        self.assertEqual(self.draw()["chouzuanshi_num"], 1)

    def test_a_slot_draw_short_of_its_stake_books_nothing(self):
        self.fund(self.user, zuanshi=int(SLOTS[1]["consume"]) - 1)
        refused = self.draw()
        self.assertEqual((refused["status"], refused["message"], refused.get("booked")), (0, "钻石不足", None))
        self.assertEqual(self.diamonds(), int(SLOTS[1]["consume"]) - 1)
        self.assertEqual(self.netdata()["chouzuanshi_num"], 0, "a refused draw is not counted")

    def test_bad_requests_are_refused(self):
        for path, fields in (("user/qitiandenglu.lua", {"userID": self.user, "qiandao_id": 3}),
                             ("user/qitiandenglu.lua", {"userID": "x", "qiandao_id": 1}),
                             ("caipu/chouzuanshi.lua", {"userID": self.user, "caozuo": 2}),
                             ("caipu/chouzuanshi.lua", {"userID": 999, "caozuo": 1})):
            self.assertEqual(self.server.first(path, **fields)["status"], 0, (path, fields))

    def test_the_sign_in_query_still_answers(self):
        signed = self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=2)
        self.assertEqual((signed["status"], signed["qiandaocishu"], signed["shifouqiandao"]), (1, 1, 1))


if __name__ == "__main__":
    unittest.main()
