"""The daily top-up rewards and the value packs ("user/email_jiangli.lua"): tier states
by today's top-up, claims and purchases delivered as system mail."""
import json
import sqlite3

from test_gameserver import ServerTest


# The test classes' shared steps (each class names ServerTest itself, as the build
# registers them by that line).
def start_player(test):
    """A registered player past the first login; its id."""
    test.register()
    user = test.login(uuid=5)["userData"]["userID"]
    test.server.first("user/newdata.lua", userID=user)
    return user


def mails(test, user):
    with sqlite3.connect(test.db) as db:
        return db.execute("SELECT title, body FROM mails WHERE user_id = ? ORDER BY mail_id", (user,)).fetchall()


class DailyTopUpTest(ServerTest):
    arguments = ("--test-clock",)

    def setUp(self):
        super().setUp()
        self.user = start_player(self)

    def netdata(self):
        return self.server.first("user/data.lua", userID=self.user)["netdata"]

    def test_the_states_follow_todays_top_up_and_each_tier_is_claimed_once(self):
        data = self.netdata()
        self.assertEqual((data["everydayPay"], data["paystate_1"], data["paystate_2"], data["paystate_3"]),
                         (0, 0, 0, 0))
        self.assertEqual(self.server.first("test/chongzhi.lua", userID=self.user, amount=30)["status"], 1)
        data = self.netdata()
        self.assertEqual((data["everydayPay"], data["paystate_1"], data["paystate_2"], data["paystate_3"]),
                         (30, 1, 1, 0))

        claim = self.server.first("user/email_jiangli.lua", userID=self.user, pid=5005, paystate=2)
        self.assertEqual(claim["status"], 1)
        self.assertEqual((claim["paystate_1"], claim["paystate_2"], claim["paystate_3"]), (1, 2, 0))
        self.assertEqual(mails(self, self.user), [("每日充值奖励", "5005:1")])
        refusals = (
            ("claimed", 5005, 2), ("not reached", 5006, 3), ("gift of another tier", 5006, 1),
            ("no such tier", 5004, 4), ("tier 0", 5004, 0))
        for what, gift, tier in refusals:
            with self.subTest(what):
                answer = self.server.first("user/email_jiangli.lua", userID=self.user, pid=gift, paystate=tier)
                self.assertEqual(answer["status"], 0)
                self.assertEqual((answer["paystate_1"], answer["paystate_2"]), (1, 2))
        self.assertEqual(len(mails(self, self.user)), 1)

        # A new day: nothing topped up, nothing claimed.
        self.server.first("test/clock.lua", advance=86400)
        data = self.netdata()
        self.assertEqual((data["everydayPay"], data["paystate_1"], data["paystate_2"]), (0, 0, 0))

    def test_bad_forms_are_refused(self):
        for fields in ({"userID": self.user, "pid": "x", "paystate": 1}, {"userID": 999, "pid": 5004, "paystate": 1},
                       {"userID": self.user, "pid": 5004, "paystate": "one"}):
            with self.subTest(fields=fields):
                self.assertEqual(self.server.first("user/email_jiangli.lua", **fields)["status"], 0)
        for amount in ("-1", "x", str(10 ** 9)):
            with self.subTest(amount=amount):
                self.assertEqual(self.server.first("test/chongzhi.lua", userID=self.user, amount=amount)["status"], 0)
        self.assertEqual(mails(self, self.user), [])


class TopUpPathClosedTest(ServerTest):
    def test_without_the_test_flag_no_top_up_can_be_set(self):
        status, _ = self.server.raw("test/chongzhi.lua", "userID=1&amount=98")
        self.assertEqual(status, 404)


class ValuePackTest(ServerTest):
    def setUp(self):
        super().setUp()
        self.user = start_player(self)

    def test_a_pack_is_sold_for_its_price_and_arrives_by_mail(self):
        self.server.first("user/updatedata.lua", userID=self.user, uuid=5,
                          data=json.dumps({"gamedata": {"zuanshi": 60}}))
        answer = self.server.first("user/email_jiangli.lua", userID=self.user, pid=5001)
        self.assertEqual(answer["status"], 1)
        self.assertEqual(mails(self, self.user), [("超值套餐", "5001:1")])
        refusals = (("no such pack", 5004), ("too few diamonds", 5002), ("not a number", "x"))
        for what, gift in refusals:
            with self.subTest(what):
                self.assertEqual(self.server.first("user/email_jiangli.lua", userID=self.user, pid=gift)["status"], 0)
        self.assertEqual(len(mails(self, self.user)), 1)
