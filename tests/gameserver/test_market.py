"""The test game server's mystery market (a market per period, sold once per offer) and
its daily promotion answer."""
import os
import time
import unittest
import xml.etree.ElementTree as ET

from test_gameserver import ServerTest

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "xml")
ROWS = [{int(row.get("id")): row.attrib for row in ET.parse(os.path.join(RESOURCES, "jishi_%d.xml" % page)).getroot()}
        for page in (1, 2, 3)]
OFFERS = [set(rows) for rows in ROWS]
INTERVAL = 10800


class MarketTest(ServerTest):
    arguments = ("--test-clock",)

    def setUp(self):
        super().setUp()
        self.user = self.register()["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=self.user)

    def slots(self, group):
        return [[group["%s%d" % (prefix, slot)] for slot in range(1, 7)] for prefix in ("", "s", "ss")]

    def test_a_market_per_period_its_offers_from_the_pages_tables(self):
        login = self.server.first("user/data.lua", userID=self.user)["shenmi"]
        self.assertEqual(login["shenmiid"], -1, "no market yet")
        first = self.server.first("caipu/shenmi.lua", userID=self.user)
        self.assertEqual(first["status"], 2, "the automatic ask charges nothing")
        self.assertEqual(first["shenmi"]["shenmiid"], first["time"] // INTERVAL)
        self.assertEqual(first["shenmi"]["shenmijiange"], INTERVAL)
        for page, slots in enumerate(self.slots(first["shenmi"])):
            ids = [slot["id"] for slot in slots]
            self.assertEqual(len(set(ids)), 6)
            self.assertTrue(set(ids) <= OFFERS[page])
            self.assertTrue(all(slot["isbuy"] == 0 for slot in slots))
        # Within the period the same market comes back, at login too.
        self.assertEqual(self.server.first("caipu/shenmi.lua", userID=self.user)["shenmi"], first["shenmi"])
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["shenmi"], first["shenmi"])
        # The next period draws a new one.
        self.server.first("test/clock.lua", advance=INTERVAL)
        later = self.server.first("caipu/shenmi.lua", userID=self.user)
        self.assertEqual(later["shenmi"]["shenmiid"], first["shenmi"]["shenmiid"] + 1)

    def test_each_offer_sells_once_and_the_paid_refresh_starts_again(self):
        self.fund(self.user)
        market = self.server.first("caipu/shenmi.lua", userID=self.user)
        serials = []
        for index, page, slot in (("3", 1, 3), ("s1", 2, 1), ("ss6", 3, 6)):
            bought = self.server.first("caipu/shenmigoumai.lua", userID=self.user, index=index)
            self.assertEqual((bought["status"], bought["type"], bought["index"]), (1, page, slot), index)
            serials.append(bought["serial"])
        self.assertEqual(serials, sorted(set(serials)), "each booking moves the copy's serial on")
        again = self.server.first("caipu/shenmigoumai.lua", userID=self.user, index="3")
        self.assertEqual((again["status"], again["message"]), (0, "这件商品已经买过了"))
        state = self.slots(self.server.first("caipu/shenmi.lua", userID=self.user)["shenmi"])
        self.assertEqual((state[0][2]["isbuy"], state[1][0]["isbuy"], state[2][5]["isbuy"], state[0][0]["isbuy"]),
                         (1, 1, 1, 0))
        for bad in ("0", "7", "sss1", "s", "1 OR 1=1", ""):
            self.assertEqual(self.server.first("caipu/shenmigoumai.lua", userID=self.user, index=bad)["status"], 0, bad)

        paid = self.server.first("caipu/shenmishuaxin.lua", userID=self.user)
        self.assertEqual(paid["status"], 1)
        self.assertEqual(paid["shenmi"]["shenmiid"], market["shenmi"]["shenmiid"])
        self.assertTrue(all(slot["isbuy"] == 0 for page in self.slots(paid["shenmi"]) for slot in page))
        # A copy of that serial or later holds the refresh's price (a device that took one
        # before this answer came does not take the price again).
        self.assertEqual(paid["serial"], self.server.first("user/data.lua", userID=self.user)["serial"])
        self.assertGreater(paid["serial"], serials[-1])

        # A purchase from a market whose period is over is refused.
        self.server.first("test/clock.lua", advance=INTERVAL)
        late = self.server.first("caipu/shenmigoumai.lua", userID=self.user, index="1")
        self.assertEqual(late["status"], 0)

    def held(self):
        data = self.server.first("user/data.lua", userID=self.user)
        return {(group, member): value for group in ("gamedata", "cailiao", "daoju")
                for member, value in data.get(group, {}).items() if isinstance(value, int)}

    def test_a_purchase_books_its_price_and_goods_together(self):
        self.fund(self.user, jinbi=100000, zuanshi=1000)
        market = self.slots(self.server.first("caipu/shenmi.lua", userID=self.user)["shenmi"])
        for index, page, slot in (("1", 0, 0), ("s2", 1, 1), ("ss3", 2, 2), ("4", 0, 3)):
            with self.subTest(index=index):
                row = ROWS[page][market[page][slot]["id"]]
                expected = {"cailiao" if row["type"] == "1" else "daoju": {row["propid"]: int(row["num"])}}
                for member in ("jinbi", "zuanshi"):
                    if int(row[member]):
                        expected.setdefault("gamedata", {})[member] = -int(row[member])
                before = self.held()
                bought = self.server.first("caipu/shenmigoumai.lua", userID=self.user, index=index)
                self.assertEqual((bought["status"], bought["booked"]), (1, expected))
                after = self.held()
                for group, members in expected.items():
                    for member, amount in members.items():
                        self.assertEqual(after[(group, member)] - before.get((group, member), 0), amount)
                self.assertEqual({key for key in after if after[key] != before.get(key)},
                                 {(group, member) for group, members in expected.items() for member in members})

    def test_a_refused_purchase_books_nothing(self):
        self.fund(self.user, jinbi=0, zuanshi=0)
        self.server.first("caipu/shenmi.lua", userID=self.user)
        before = self.held()
        for index in ("1", "s1", "ss1"):
            refused = self.server.first("caipu/shenmigoumai.lua", userID=self.user, index=index)
            self.assertEqual((refused["status"], refused.get("booked")), (0, None), index)
        self.assertEqual(self.held(), before)

    def test_promotions_start_a_sequence_once_a_day(self):
        first = self.server.first("caipu/guanggao.lua", userID=self.user, caozuo=1)
        local = time.localtime(first["guanggaotime"])
        self.assertEqual((first["status"], first["newuserdlsj"], first["month"], first["day"]),
                         (1, 1, local.tm_mon, local.tm_mday))
        self.assertEqual(self.server.first("caipu/guanggao.lua", userID=self.user, caozuo=1)["status"], 0)
        self.server.first("test/clock.lua", advance=86400)
        next_day = self.server.first("caipu/guanggao.lua", userID=self.user, caozuo=1)
        self.assertEqual((next_day["status"], next_day["newuserdlsj"]), (1, 2))
        self.assertEqual(self.server.first("caipu/guanggao.lua", userID=self.user, caozuo=2)["status"], 0)
        self.assertEqual(self.server.first("caipu/guanggao.lua", userID=99999, caozuo=1)["status"], 0)
        self.assertEqual(self.server.first("caipu/shenmi.lua", userID=99999)["status"], 0)


if __name__ == "__main__":
    unittest.main()
