"""The mail box's four paths: friend requests answered, stamina asked for and given, system
mail claimed, each list keeping the client's order."""
import contextlib
import sqlite3

from test_gameserver import ServerTest


class MailTest(ServerTest):
    def setUp(self):
        super().setUp()
        self.anna, self.bert, self.cara = [self.register(name, "pot4rice1")["userData"]["userID"]
                                           for name in ("chefanna", "chefbert", "chefcara")]

    def seed(self, sql, *rows):
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            with db:
                db.executemany(sql, rows)

    def befriend(self, one, other):
        self.seed("INSERT INTO friends (user_id, friend_id, since) VALUES (?, ?, 1)", (one, other), (other, one))

    def box(self, user_id):
        return self.server.first("user/email.lua", userID=user_id)

    def test_friend_requests_answered_one_and_all_in_the_clients_order(self):
        self.seed("INSERT INTO friend_requests (from_id, to_id, sent) VALUES (?, ?, ?)",
                  (self.anna, self.bert, 10), (self.cara, self.bert, 20))
        listed = self.box(self.bert)
        self.assertEqual([row["userID"] for row in listed["email_jiahaoyou"]], [self.anna, self.cara])
        self.assertEqual(listed["email_jiahaoyou_count"], 2)
        self.assertEqual(listed["email_jiahaoyou"][0]["name"], "玩家%d" % self.anna)

        accepted = self.server.first("user/email_caozuo.lua", userID=self.bert, eamil_type="email_jiahaoyou",
                                     caozuo="tongyi", index=0)
        self.assertEqual((accepted["status"], accepted["email_jiahaoyou"]), (1, 2))
        self.assertEqual(self.box(self.anna)["haoyou_list"][0]["userID"], self.bert)
        # Anna moved to the bottom, as on the client: her row is index 1 now, and answered.
        again = self.server.first("user/email_caozuo.lua", userID=self.bert, eamil_type="email_jiahaoyou",
                                  caozuo="hulue", index=1)
        self.assertEqual(again["status"], 0)
        ignored = self.server.first("user/email_caozuo.lua", userID=self.bert, eamil_type="email_jiahaoyou",
                                    caozuo="all_hulue", index=0)
        self.assertEqual((ignored["status"], ignored["email_jiahaoyou"]), (1, 3))
        listed = self.box(self.bert)
        self.assertEqual((listed["email_jiahaoyou"], [f["userID"] for f in listed["haoyou_list"]]), ([], [self.anna]))
        self.assertEqual(self.box(self.cara)["haoyou_list"], [])

    def test_stamina_asked_of_a_friend_given_and_claimed(self):
        self.befriend(self.anna, self.bert)
        self.befriend(self.anna, self.cara)
        friends = self.box(self.anna)["haoyou_list"]
        self.assertEqual([(f["userID"], f["index"]) for f in friends], [(self.bert, 0), (self.cara, 1)])
        asked = self.server.first("user/email_fasong.lua", userID=self.anna, haoyouID=self.bert, index=0)
        self.assertEqual((asked["status"], asked["index"]), (1, 0))
        twice = self.server.first("user/email_fasong.lua", userID=self.anna, haoyouID=self.bert, index=0)
        self.assertEqual(twice["status"], 0)
        self.assertTrue(twice["message"])
        stranger = self.server.first("user/email_fasong.lua", userID=self.bert, haoyouID=self.cara, index=0)
        self.assertEqual(stranger["status"], 0)
        self.server.first("user/email_fasong.lua", userID=self.anna, haoyouID=self.cara, index=1)
        self.assertEqual(self.box(self.anna)["haoyou_list"], [], "asked once a day")

        asks = self.box(self.bert)["email_zengtili"]
        self.assertEqual([a["userID"] for a in asks], [self.anna])
        given = self.server.first("user/email_caozuo.lua", userID=self.bert, eamil_type="email_zengtili",
                                  caozuo="tongyi", index=0)
        self.assertEqual((given["status"], given["email_zengtili"]), (1, 2))
        # Cara ignores all through the stamina page's own field name.
        ignored = self.server.first("user/email_caozuo.lua", userID=self.cara, eamil_type="email_zengtili",
                                    hl_or_ty="all_hulue", index=0)
        self.assertEqual((ignored["status"], ignored["email_zengtili"]), (1, 3))

        mails = self.box(self.anna)["email_jiangli"]
        self.assertEqual(len(mails), 1, "only Bert gave")
        self.assertEqual((mails[0]["id"], mails[0]["num"], mails[0]["name"]), (0, 5, "玩家%d送来的体力" % self.bert))
        claimed = self.server.first("user/email_lingqu.lua", userID=self.anna, caozuo="lingqu", index=0)
        self.assertEqual(claimed["email_jiangli"], 4)
        self.assertEqual(claimed["lingqulist"], [{"type": "tili", "id": 0, "num": 5}])
        self.assertEqual(claimed["booked"], {"gamedata": {"tili": 5}})
        self.assertEqual(self.server.first("user/email_lingqu.lua", userID=self.anna, caozuo="lingqu",
                                           index=0)["status"], 0, "claimed once")

    def test_system_mail_claimed_one_then_all(self):
        self.server.first("user/newdata.lua", userID=self.bert)
        for code in ("ZUANSHI50", "SAVLEN2026"):
            self.assertEqual(self.server.first("user/duihuanma.lua", userID=self.bert, duihuama=code)["status"], 1)
        self.seed("INSERT INTO mails (user_id, title, body, sent) VALUES (?, ?, ?, ?)",
                  (self.bert, "礼包", "5202:1", 5), (self.bert, "公告", "欢迎光临", 6))
        mails = self.box(self.bert)["email_jiangli"]
        self.assertEqual([(m["id"], m["num"]) for m in mails], [(10, 50), (9, 500), (5202, 1), (0, 1)])
        self.assertEqual(mails[3]["info"], "欢迎光临")
        one = self.server.first("user/email_lingqu.lua", userID=self.bert, caozuo="lingqu", index=1)
        self.assertEqual(one["lingqulist"], [{"type": "jiangli", "id": 9, "num": 500}])
        self.assertEqual(one["booked"], {"gamedata": {"jinbi": 500}})
        # The client's list is now diamonds, pack, letter, coins: index 1 is the pack
        # ("5201,3;2,2;9,2000": three random-ingredient units, 2 of prop 2, 2000 coins).
        before = self.server.first("user/data.lua", userID=self.bert)
        pack = self.server.first("user/email_lingqu.lua", userID=self.bert, caozuo="lingqu", index=1)
        [line] = pack["lingqulist"]
        self.assertEqual((line["type"], line["id"], line["num"]), ("libao", 5202, 1))
        drawn = [cell for cell in line["cells"] if cell.get("cailiao")]
        self.assertEqual(line["cells"][len(drawn):], [{"id": 2, "num": 2}, {"id": 9, "num": 2000}])
        self.assertEqual(len(line["cells"]), 5, "one cell per random unit")
        ingredients = {}
        for cell in drawn:
            self.assertIn(cell["id"], range(3, 13))
            self.assertIn(cell["num"], (1, 2, 3))
            ingredients[str(cell["id"])] = ingredients.get(str(cell["id"]), 0) + cell["num"]
        expected = {"daoju": {"2": 2}, "gamedata": {"jinbi": 2000}}
        if ingredients:
            expected["cailiao"] = ingredients
        self.assertEqual(pack["booked"], expected)
        after = self.server.first("user/data.lua", userID=self.bert)
        self.assertEqual(after["gamedata"]["jinbi"], before["gamedata"]["jinbi"] + 2000)
        self.assertEqual(after["daoju"]["2"], before["daoju"]["2"] + 2)
        for member, amount in ingredients.items():
            self.assertEqual(after["cailiao"][member], before["cailiao"][member] + amount)
        rest = self.server.first("user/email_lingqu.lua", userID=self.bert, caozuo="all_lingqu", index=0)
        self.assertEqual((rest["lingqulist"], rest["lingqulist_count"]), ([{"type": "jiangli", "id": 10, "num": 50}], 1))
        self.assertEqual(rest["booked"], {"gamedata": {"zuanshi": 50}})
        self.assertEqual(self.box(self.bert)["email_jiangli"], [])
        # A refused claim (nothing waiting) books nothing.
        before = self.server.first("user/data.lua", userID=self.bert)["gamedata"]
        refused = self.server.first("user/email_lingqu.lua", userID=self.bert, caozuo="lingqu", index=0)
        self.assertEqual((refused["status"], refused.get("booked")), (0, None))
        self.assertEqual(self.server.first("user/data.lua", userID=self.bert)["gamedata"], before)

    def test_login_data_and_uploads_say_whether_mail_waits(self):
        self.server.first("user/newdata.lua", userID=self.bert)
        self.assertIs(self.server.first("user/data.lua", userID=self.bert)["netdata"]["isemail"], False)
        self.server.first("user/duihuanma.lua", userID=self.bert, duihuama="ZUANSHI50")
        self.assertIs(self.server.first("user/data.lua", userID=self.bert)["netdata"]["isemail"], True)
        upload = self.server.first("user/updatedata.lua", userID=self.bert, uuid=0, data='{"gamedata": {"tili": 20}}')
        self.assertIs(upload["isemail"], True)
        self.box(self.bert)
        self.server.first("user/email_lingqu.lua", userID=self.bert, caozuo="all_lingqu", index=0)
        self.assertIs(self.server.first("user/data.lua", userID=self.bert)["netdata"]["isemail"], False)
        self.assertEqual(self.server.first("user/data.lua", userID=999)["status"], 0)

    def test_refusals(self):
        cases = [("user/email.lua", {"userID": 999}),
                 ("user/email.lua", {"userID": "x"}),
                 ("user/email_caozuo.lua", {"userID": self.bert, "eamil_type": "email_other", "caozuo": "tongyi",
                                            "index": 0}),
                 ("user/email_caozuo.lua", {"userID": self.bert, "eamil_type": "email_jiahaoyou", "caozuo": "maybe",
                                            "index": 0}),
                 ("user/email_caozuo.lua", {"userID": self.bert, "eamil_type": "email_jiahaoyou", "caozuo": "tongyi",
                                            "index": 5}),
                 ("user/email_lingqu.lua", {"userID": self.bert, "caozuo": "lingqu", "index": -1}),
                 ("user/email_lingqu.lua", {"userID": self.bert, "caozuo": "steal", "index": 0})]
        self.box(self.bert)
        for path, fields in cases:
            with self.subTest(path=path, fields=fields):
                self.assertEqual(self.server.first(path, **fields)["status"], 0)
