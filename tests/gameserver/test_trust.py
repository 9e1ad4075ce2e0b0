"""What keeps accounts trustworthy: sessions on every player path, a start-over that never
wipes a player with data, friends removed as shown and held to the limit, passwords
counted in bytes, paid paths that pay from the balance the server holds, the client's
name rules, and hostile forms and requests answered."""
import base64
import contextlib
import hashlib
import json
import os
import socket
import sqlite3
import sys
import threading
import time
import xml.etree.ElementTree as ET

from gameserver_process import GameServerProcess
from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import gameserver  # noqa: E402
import names  # noqa: E402
import passwords  # noqa: E402
import store  # noqa: E402
from store import Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
NICKNAMES = os.path.join(os.path.dirname(__file__), "..", "fixtures", "nicknames.json")
EXPIRED = "登录已失效，请重新登录"
DAY = 86400
# (coins, diamonds) of each market offer, by page and id.
MARKET_PRICES = [{int(row.get("id")): (int(row.get("jinbi")), int(row.get("zuanshi")))
                  for row in ET.parse(os.path.join(RESOURCES, "xml", "jishi_%d.xml" % page)).getroot()}
                 for page in (1, 2, 3)]
# The ingredient chest's prize rows (type 209: coins).
PRIZES = {int(row.get("id")): row.attrib for row in ET.parse(os.path.join(RESOURCES, "xml", "prize.xml")).getroot()}


def player_paths():
    """Every path of a server with every option, less the open ones: from its own table."""
    store = Store(":memory:", Tables(RESOURCES))
    try:
        routes = gameserver.GameServer(store, 2, test_clock=True).routes
    finally:
        store.close()
    return sorted(path for path in routes if gameserver.is_player_path(path))


def nickname_table():
    """The nickname cases the game's own tests check too."""
    with open(NICKNAMES, encoding="utf-8") as table:
        return json.load(table)


def token_bits(token):
    return len(base64.urlsafe_b64decode(token + "=" * (-len(token) % 4))) * 8


class TrustSteps:
    """The steps of these tests; each test class names ServerTest itself, as the build
    registers test classes by that line."""
    arguments = ("--test-clock", "--channel-id", "555")

    def account(self, name, uuid=77, start=True):
        """A registered, logged-in player (started over unless start is False)."""
        user = self.register(name, "pot4rice1")["userData"]["userID"]
        self.login(name, "pot4rice1", uuid=uuid)
        if start:
            self.assertEqual(self.server.first("user/newdata.lua", userID=user)["status"], 1)
        return user

    def snapshot(self):
        """Every row of every table of the server's database."""
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            return list(db.iterdump())

    def seed(self, sql, rows):
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db, db:
            db.executemany(sql, rows)

    def data(self, user):
        return self.server.first("user/data.lua", userID=user)


class SessionTest(TrustSteps, ServerTest):
    def test_every_login_answers_a_new_token_of_at_least_128_bits(self):
        registered = self.register("chefanna", "pot4rice1")
        logins = [registered, self.login("chefanna", "pot4rice1"),
                  self.server.first("user/youkedenglu.lua", uuid=5),
                  self.login("kit-account-1", "555", uuid=6)]
        tokens = [answer["token"] for answer in logins]
        for answer in logins:
            self.assertEqual(answer["status"], 1)
            self.assertGreaterEqual(token_bits(answer["token"]), 128)
        self.assertEqual(len(set(tokens)), len(tokens))

    def test_a_session_ends_after_30_days_without_use(self):
        user = self.account("chefanna", uuid=1)
        # Each use keeps the session another 30 days. The server's clock is wall time plus
        # the test's advance, so the last idle keeps a minute for a loaded machine.
        for idle in (29 * DAY, 29 * DAY, 30 * DAY - 60):
            self.server.first("test/clock.lua", advance=idle)
            self.assertEqual(self.data(user)["status"], 1)
        self.server.first("test/clock.lua", advance=30 * DAY)
        ended = self.data(user)
        self.assertEqual((ended["status"], ended["message"]), (0, EXPIRED))
        self.login("chefanna", "pot4rice1", uuid=1)
        self.assertEqual(self.data(user)["status"], 1)

    def test_a_login_elsewhere_ends_the_old_session(self):
        user = self.account("chefanna", uuid=1)
        first = self.login("chefanna", "pot4rice1", uuid=1)["token"]
        self.assertEqual(self.server.first("user/data.lua", userID=user, token=first)["status"], 1)
        second = self.login("chefanna", "pot4rice1", uuid=2)["token"]
        ended = self.server.first("user/data.lua", userID=user, token=first)
        self.assertEqual((ended["status"], ended["message"]), (0, EXPIRED))
        self.assertEqual(self.server.first("user/data.lua", userID=user, token=second)["status"], 1)
        for token in (None, "", second[:-1], second + "x"):
            with self.subTest(token=token):
                self.assertEqual(self.server.first("user/data.lua", userID=user, token=token)["status"], 0)

    def test_no_player_path_acts_for_another_player(self):
        paths = player_paths()
        # The table is the server's own: a new path is in it without this test naming it.
        for known in ("user/data.lua", "user/newdata.lua", "user/email_lingqu.lua", "caipu/shenmishuaxin.lua"):
            self.assertIn(known, paths)
        for open_path in ("ios/time.lua", "user/user_login.lua", "user/register.lua", "user/youkedenglu.lua"):
            self.assertNotIn(open_path, paths)

        victim = self.account("victim01", uuid=11)
        intruder = self.account("intrude1", uuid=12)
        self.fund(victim, uuid=11)
        self.seed("INSERT INTO friend_requests (from_id, to_id, sent) VALUES (?, ?, 1)", [(intruder, victim)])
        self.server.first("user/duihuanma.lua", userID=victim, duihuama="ZUANSHI50")
        self.server.first("user/email.lua", userID=victim)
        self.server.first("user/contact_list.lua", userID=victim)
        intruder_token = self.login("intrude1", "pot4rice1", uuid=12)["token"]
        # A form with every field some path reads, each set to do the most harm.
        form = {"userID": victim, "token": intruder_token, "uuid": 11, "ver": "9",
                "data": json.dumps({"gamedata": {"jinbi": 0, "level": 1}}), "key": "vipjinyan", "value": 99999,
                "qiandao_id": 2, "duihuama": "SAVLEN2026", "str": "0,", "haoyou_id": str(intruder),
                "new_contact_userID": intruder, "haoyouID": intruder, "eamil_type": "email_jiahaoyou",
                "caozuo": 1, "index": 0, "pid": 5201, "paystate": 1, "sjtype": 1, "amount": 500}
        before = self.snapshot()
        for path in paths:
            for caozuo in ("1", "tongyi", "all_lingqu"):
                with self.subTest(path=path, caozuo=caozuo):
                    answer = self.server.first(path, **dict(form, caozuo=caozuo))
                    self.assertEqual((answer["status"], answer["message"]), (0, EXPIRED))
                    self.assertNotIn("userData", answer)
        self.assertEqual(self.snapshot(), before)
        # The same form with the victim's own session does act: the fields are not inert.
        own = self.server.first("user/tongbunetdata.lua", **{k: v for k, v in form.items() if k != "token"})
        self.assertEqual(own["status"], 1)
        self.assertEqual(self.data(victim)["netdata"]["vipjinyan"], 99999)


class StartOverTest(TrustSteps, ServerTest):
    def test_a_second_device_gets_the_progress_and_the_first_is_refused(self):
        user = self.account("chefanna", uuid=1)
        progress = {"gamedata": {"level": 20, "jinbi": 5000, "zuanshi": 300}, "chuju": {"7": 3},
                    "guanka_xing": {"1": 3, "2": 2}}
        self.assertEqual(self.server.first("user/updatedata.lua", userID=user, uuid=1,
                                           data=json.dumps(progress))["status"], 1)
        second = self.login("chefanna", "pot4rice1", uuid=2)
        self.assertIs(second["newdata"], False)
        # Even a start-over asked by the second device answers the stored progress.
        for path in ("user/newdata.lua", "user/data.lua"):
            with self.subTest(path=path):
                data = self.server.first(path, userID=user)
                self.assertEqual((data["status"], data["gamedata"]["level"], data["gamedata"]["jinbi"],
                                  data["gamedata"]["zuanshi"], data["chuju"]["7"]), (1, 20, 5000, 300, 3))
                self.assertEqual(data["guanka_xing"], {"1": 3, "2": 2})
        stale = self.server.first("user/updatedata.lua", userID=user, uuid=1,
                                  data=json.dumps({"gamedata": {"level": 1}}))
        self.assertEqual(stale["status"], 0)
        self.assertEqual(self.data(user)["gamedata"]["level"], 20)

    def test_an_upload_makes_progress_no_second_device_can_reset(self):
        user = self.register("chefanna", "pot4rice1")["userData"]["userID"]
        self.assertIs(self.login("chefanna", "pot4rice1", uuid=11)["newdata"], True)
        self.assertEqual(self.data(user)["status"], 1)
        # Nothing the server keeps is not yet data.
        self.server.first("user/updatedata.lua", userID=user, uuid=11, data=json.dumps({"other": {"1": 1}}))
        self.assertIs(self.login("chefanna", "pot4rice1", uuid=11)["newdata"], True)
        self.server.first("user/updatedata.lua", userID=user, uuid=11,
                          data=json.dumps({"gamedata": {"level": 40, "jinbi": 999}}))
        second = self.login("chefanna", "pot4rice1", uuid=22)
        self.assertIs(second["newdata"], False)
        data = self.server.first("user/newdata.lua", userID=user)
        self.assertEqual((data["status"], data["gamedata"]["level"], data["gamedata"]["jinbi"]), (1, 40, 999))
        self.assertEqual((self.data(user)["gamedata"]["level"], self.data(user)["gamedata"]["jinbi"]), (40, 999))

    def test_a_start_over_initialises_every_table_of_a_player_without_data(self):
        user = self.account("chefanna", start=False)
        # Coins for the upgrade and seeds for the tree, held without an upload (which would
        # make this a player with data).
        self.seed("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, ?, ?, ?)",
                  [(user, "gamedata", "jinbi", 10 ** 6), (user, "daoju", "7", 10)])
        # Tables a client touched before its first start-over.
        self.assertEqual(self.server.first("caipu/zhuangyuanshengji.lua", userID=user, sjtype=1)["status"], 1)
        self.assertEqual(self.server.first("caipu/mianfeichoujiang.lua", userID=user, caozuo=1)["status"], 1)
        self.assertEqual(self.server.first("caipu/zhufushu.lua", userID=user, caozuo=1)["status"], 1)
        self.assertEqual(self.server.first("caipu/shenmi.lua", userID=user)["status"], 2)
        self.server.first("user/tongbunetdata.lua", userID=user, key="vipjinyan", value=70)
        data = self.server.first("user/newdata.lua", userID=user)
        self.assertEqual((data["gamedata"]["jinbi"], data["gamedata"]["zuanshi"], data["gamedata"]["level"]),
                         (0, 10, 1))
        self.assertEqual((data["zhuangyuan"]["zhuanyuan_num_level"], data["zhuangyuan"]["zhuanyuan_sudu_level"]),
                         (1, 1))
        netdata = data["netdata"]
        self.assertEqual((netdata["zhufutime"], netdata["sccjcs"], netdata["sccjtime"], netdata["vipjinyan"]),
                         (-1, 5, 0, 70))
        self.assertEqual(data["shenmi"]["shenmiid"], -1)


class FriendsTrustTest(TrustSteps, ServerTest):
    def players(self, count, prefix="pal"):
        """count accounts made straight in the database (no password hashing): their ids."""
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db, db:
            return [db.execute("INSERT INTO accounts (username, password_salt, password_hash, kind, registered, "
                               "has_data) VALUES (?, x'00', x'00', 'account', 1, 1)",
                               ("%s%05d" % (prefix, n),)).lastrowid for n in range(count)]

    def befriend(self, user, others):
        self.seed("INSERT INTO friends (user_id, friend_id, since) VALUES (?, ?, ?)",
                  [row for n, other in enumerate(others) for row in ((user, other, n), (other, user, n))])

    def request(self, to_id, from_ids):
        self.seed("INSERT INTO friend_requests (from_id, to_id, sent) VALUES (?, ?, ?)",
                  [(other, to_id, n) for n, other in enumerate(from_ids)])

    def set_level(self, user, level):
        self.seed("INSERT OR REPLACE INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', 'level', ?)",
                  [(user, level)])

    def test_removal_follows_the_list_as_it_was_shown(self):
        me = self.account("chefmain")
        low, high = self.players(2)
        self.set_level(low, 3)
        self.set_level(high, 5)
        self.befriend(me, [low, high])
        # Removing before any list was shown removes nothing.
        self.assertEqual(self.server.first("user/contact_remove.lua", userID=me, str="0,")["status"], 0)
        shown = [f["userID"] for f in self.server.first("user/contact_list.lua", userID=me)["haoyou_list"]]
        self.assertEqual(shown, [high, low])
        # The lower friend levels past the other while the pop-up is open.
        self.set_level(low, 9)
        answer = self.server.first("user/contact_remove.lua", userID=me, str="0,")
        self.assertEqual([f["userid"] for f in answer["haoyou_list"]], [low])
        # The reply is what the client shows now: a second removal maps through it.
        self.assertEqual(self.server.first("user/contact_remove.lua", userID=me, str="1,")["status"], 0)
        self.assertEqual(self.server.first("user/contact_remove.lua", userID=me, str="0,")["haoyou_list"], [])

    def accept(self, user, answer="tongyi", index=0):
        self.server.first("user/email.lua", userID=user)
        return self.server.first("user/email_caozuo.lua", userID=user, eamil_type="email_jiahaoyou",
                                 caozuo=answer, index=index)

    def friends_of(self, user):
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            return db.execute("SELECT COUNT(*) FROM friends WHERE user_id = ?", (user,)).fetchone()[0]

    def test_the_limit_holds_at_every_acceptance(self):
        me = self.account("chefmain")
        asking = self.players(34)
        self.request(me, asking)
        refused = self.accept(me, "all_tongyi")
        self.assertEqual(refused["status"], 0)
        self.assertEqual(self.friends_of(me), 0)
        # VIP level 1 allows five more: 35.
        self.seed("INSERT OR REPLACE INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', 'vip_level', 1)",
                  [(me,)])
        self.assertEqual(self.accept(me, "all_tongyi")["status"], 1)
        self.assertEqual(self.friends_of(me), 34)
        # One more fits, the next does not: accepting one at a time holds too.
        late = self.players(2, "late")
        self.request(me, late)
        self.assertEqual(self.accept(me, index=0)["status"], 1)
        self.assertEqual(self.accept(me, index=0)["status"], 0)
        self.assertEqual(self.friends_of(me), 35)

    def test_friend_requests_waiting_for_a_player_are_capped(self):
        me = self.account("chefmain")
        waiting = self.players(50)
        self.request(me, waiting)
        late = self.players(1, "late")[0]
        self.server.new_session(late)
        answer = self.server.first("user/contact_new.lua", userID=late, new_contact_userID=me)
        self.assertEqual((answer["status"], answer["message"]), (0, "对方待处理的好友申请太多了，请稍后再试"))
        # A request already out is answered as sent, the box full or not.
        self.server.new_session(waiting[0])
        self.assertEqual(self.server.first("user/contact_new.lua", userID=waiting[0], new_contact_userID=me)["status"], 1)
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM friend_requests WHERE to_id = ?", (me,)).fetchone()[0], 50)

    def test_a_requester_whose_list_is_full_is_not_made_a_friend(self):
        me = self.account("chefmain")
        full = self.account("cheffull")
        self.befriend(full, self.players(30))
        self.request(me, [full])
        self.assertEqual(self.accept(me)["status"], 0)
        self.assertEqual((self.friends_of(me), self.friends_of(full)), (0, 30))


class PasswordTest(TrustSteps, ServerTest):
    def test_passwords_are_counted_in_utf8_bytes(self):
        for name, password, accepted in (("chefutf1", "四个汉字", True), ("chefutf2", "两字", True),
                                         ("chefutf3", "五个汉字啊", False), ("chefutf4", "汉a", False),
                                         ("chefutf5", "abcdefghijkl", True), ("chefutf6", "abcdefghijklm", False)):
            with self.subTest(password=password):
                answer = self.register(name, password)
                self.assertEqual(answer["status"], 1 if accepted else 0)
                if accepted:
                    self.assertEqual(self.login(name, password)["status"], 1)
                else:
                    self.assertIn("密码", answer["message"])


class PaidPathsTest(TrustSteps, ServerTest):
    def test_paid_paths_refuse_a_player_short_of_the_price(self):
        user = self.account("chefanna")
        # A new player: 0 coins, 10 diamonds. (path, fields, what is short)
        for path, fields, short in (("caipu/mianfeichoujiang.lua", {"caozuo": 3}, "钻石不足"),
                                    ("caipu/mianfeichoujiang.lua", {"caozuo": 5}, "钻石不足"),
                                    ("caipu/zhuangyuanshengji.lua", {"sjtype": 1}, "金币不足")):
            with self.subTest(path=path, fields=fields):
                before = self.snapshot()
                answer = self.server.first(path, userID=user, **fields)
                self.assertEqual((answer["status"], answer["message"]), (0, short))
                self.assertEqual(self.snapshot(), before)
        # The refresh costs 5 diamonds: 4 are short, 5 are enough.
        self.fund(user, jinbi=0, zuanshi=4)
        self.assertEqual(self.server.first("caipu/shenmishuaxin.lua", userID=user)["message"], "钻石不足")
        self.fund(user, jinbi=0, zuanshi=5)
        self.assertEqual(self.server.first("caipu/shenmishuaxin.lua", userID=user)["status"], 1)
        self.assertEqual(self.server.first("caipu/mianfeichoujiang.lua", userID=user, caozuo=3)["status"], 0)
        self.fund(user, jinbi=600, zuanshi=16)
        self.assertEqual(self.server.first("caipu/mianfeichoujiang.lua", userID=user, caozuo=3)["status"], 1)
        self.assertEqual(self.server.first("caipu/zhuangyuanshengji.lua", userID=user, sjtype=1)["status"], 1)

    def test_a_market_purchase_needs_its_price(self):
        user = self.account("chefanna")
        self.fund(user, jinbi=0, zuanshi=0)
        market = self.server.first("caipu/shenmi.lua", userID=user)["shenmi"]
        answer = self.server.first("caipu/shenmigoumai.lua", userID=user, index="1")
        self.assertEqual(answer["status"], 0)
        self.assertIn(answer["message"], ("金币不足", "钻石不足"))
        self.fund(user)
        bought = self.server.first("caipu/shenmigoumai.lua", userID=user, index="1")
        self.assertEqual((bought["status"], market["1"]["id"] > 0), (1, True))


class PaidOnceTest(TrustSteps, ServerTest):
    def held(self, user):
        gamedata = self.data(user)["gamedata"]
        return gamedata["jinbi"], gamedata["zuanshi"]

    def mails(self, user):
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            return db.execute("SELECT COUNT(*) FROM mails WHERE user_id = ?", (user,)).fetchone()[0]

    def test_every_paid_path_pays_its_price_out_of_the_held_balance(self):
        user = self.account("chefanna")
        offer = self.server.first("caipu/shenmi.lua", userID=user)["shenmi"]["1"]["id"]
        # (path, fields, coins, diamonds); the market's offers are bought before its refresh
        # draws new ones.
        for path, fields, jinbi, zuanshi in (("user/email_jiangli.lua", {"pid": 5003}, 0, 680),
                                             ("caipu/shenmigoumai.lua", {"index": "1"}, *MARKET_PRICES[0][offer]),
                                             ("caipu/mianfeichoujiang.lua", {"caozuo": 3}, 0, 16),
                                             ("caipu/mianfeichoujiang.lua", {"caozuo": 4}, 0, 68),
                                             ("caipu/mianfeichoujiang.lua", {"caozuo": 5}, 0, 650),
                                             ("caipu/shenmishuaxin.lua", {}, 0, 5),
                                             ("caipu/zhuangyuanshengji.lua", {"sjtype": 1}, 600, 0),
                                             ("caipu/zhuangyuanshengji.lua", {"sjtype": 2}, 800, 0)):
            with self.subTest(path=path, fields=fields):
                # The game's upload carries its own balance; the price leaves 7 coins, 1 diamond.
                self.fund(user, jinbi=jinbi + 7, zuanshi=zuanshi + 1)
                paid = self.server.first(path, userID=user, **fields)
                self.assertNotEqual(paid["status"], 0)
                # An ingredient draw may win coins, which join the balance with the price.
                won = sum(int(PRIZES[row]["amount"]) for row in paid.get("prizeID_table", [])
                          if fields.get("caozuo") == 3 and PRIZES[row]["type"] == "209")
                self.assertEqual(self.held(user), (7 + won, 1))
                # Paid, the same price (or the next offer's, the next level's) is short.
                again = dict(fields, index="2") if "index" in fields else fields
                answer = self.server.first(path, userID=user, **again)
                self.assertEqual(answer["status"], 0)
                self.assertIn(answer["message"], ("金币不足", "钻石不足"))
                self.assertEqual(self.held(user), (7 + won, 1))

    def test_one_uploaded_price_buys_one_pack_in_a_row_or_at_once(self):
        user = self.account("chefanna")
        self.fund(user, jinbi=0, zuanshi=680)
        answers = []

        def buy():
            answers.append(self.server.first("user/email_jiangli.lua", userID=user, pid=5003)["status"])

        buyers = [threading.Thread(target=buy) for _ in range(8)]
        for buyer in buyers:
            buyer.start()
        for buyer in buyers:
            buyer.join(30)
        for _ in range(5):
            buy()
        self.assertEqual(sorted(answers), [0] * 12 + [1])
        self.assertEqual((self.mails(user), self.held(user)), (1, (0, 0)))

    def test_a_player_who_never_uploaded_holds_the_first_run_balance(self):
        user = self.account("chefanna", start=False)
        # No coins and 10 diamonds: no 60-diamond pack, no coin upgrade, two refreshes of 5.
        self.assertEqual(self.server.first("user/email_jiangli.lua", userID=user, pid=5001)["message"], "钻石不足")
        self.assertEqual(self.server.first("caipu/zhuangyuanshengji.lua", userID=user, sjtype=1)["message"], "金币不足")
        self.assertEqual([self.server.first("caipu/shenmishuaxin.lua", userID=user)["status"] for _ in range(3)],
                         [1, 1, 0])
        self.assertEqual(self.mails(user), 0)


class NamesTest(TrustSteps, ServerTest):
    def test_the_server_and_the_game_agree_on_every_nickname(self):
        table = nickname_table()
        rules = names.Nicknames(table["banned"], "", names.font_coverage(RESOURCES))
        for group in table["groups"]:
            for name, expected in group["cases"]:
                with self.subTest(group=group["about"][:40], name=name):
                    fault = rules.fault(name)
                    said = "ok" if fault is None else "length" if fault.endswith(" bytes") else "refused"
                    self.assertEqual(said, expected, fault)
        for text, reads in table["folded"]:
            with self.subTest(text=text):
                self.assertEqual(names.folded(text), reads)

    def test_a_nickname_keeps_the_rules_and_cannot_pose(self):
        user = self.account("chefanna", uuid=1)
        before = "厨师小王"
        table = nickname_table()
        # The shared table's banned words are the game's own.
        self.assertLessEqual(set(table["banned"]), set(Tables(RESOURCES).banned_words))
        cases = [(name, expected == "ok") for group in table["groups"] for name, expected in group["cases"]]
        # What only an upload can carry: no text, a lone surrogate; the game's default
        # nickname, past 14 bytes, passes as it is.
        cases += [(1234, False), ("ab\ud800cd", False), ("\u0301" * 61, False), ("火锅小掌柜", True)]
        for name, accepted in cases:
            with self.subTest(name=name):
                for upload in (before, name):
                    self.assertEqual(self.server.first("user/updatedata.lua", userID=user, uuid=1,
                                                       data=json.dumps({"gamedata": {"name": upload}}))["status"], 1)
                self.assertEqual(self.data(user)["gamedata"]["name"], name if accepted else before)

    def test_a_channel_login_stores_only_a_name_of_the_kits_form(self):
        for name, accepted in (("kit-player_7", True), ("lk" + "0" * 62, True), ("k" * 65, False),
                               ("p" * 500000, False), ("kit\nplayer", False), ("kit player", False),
                               ("厨师", False), ("kit\u202e7", False)):
            with self.subTest(name=name[:20]):
                answer = self.login(name, "555", uuid=5)
                self.assertEqual(answer["status"], 1 if accepted else 0)
                if not accepted:
                    self.assertNotIn(name, json.dumps(answer, ensure_ascii=False))
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM accounts").fetchone()[0], 2)

    def test_a_user_name_is_matched_whole(self):
        self.assertEqual(self.register("abcdef", "pot4rice1")["status"], 1)
        for name in ("abcdef\n", "abcdefg\n", "\nabcdef", "abcdef "):
            with self.subTest(name=name):
                self.assertEqual(self.register(name, "pot4rice1")["status"], 0)
                self.assertEqual(self.login(name, "pot4rice1")["status"], 0)


class ChannelNamesTest(TrustSteps, ServerTest):
    arguments = ("--test-clock", "--channel-id", "555", "--channel-id", "linux01")

    def test_no_registered_name_takes_or_locks_out_a_channel_player(self):
        # A name registered first: the channel player of that kit account is another player.
        squatter = self.register("kitplay01", "squat4me")["userData"]["userID"]
        player = self.login("kitplay01", "555", uuid=5)
        self.assertEqual(player["status"], 1)
        self.assertNotEqual(player["userData"]["userID"], squatter)
        # The channel player first: a registration of its name is a player of its own.
        first = self.login("kitplay02", "555", uuid=6)["userData"]["userID"]
        registered = self.register("kitplay02", "pot4rice1")
        self.assertEqual(registered["status"], 1)
        self.assertNotEqual(registered["userData"]["userID"], first)
        for name, password, user in (("kitplay01", "555", player["userData"]["userID"]),
                                     ("kitplay01", "squat4me", squatter), ("kitplay02", "555", first),
                                     ("kitplay02", "pot4rice1", registered["userData"]["userID"])):
            with self.subTest(name=name, password=password):
                self.assertEqual(self.login(name, password, uuid=7)["userData"]["userID"], user)
        # Each channel has its own players; no password opens one, not even the channel's
        # stored name; a channel id is no password to register with.
        self.assertNotEqual(self.login("kitplay02", "linux01", uuid=8)["userData"]["userID"], first)
        self.assertEqual(self.login("555:kitplay02", "555", uuid=8)["status"], 0)
        self.assertEqual(self.login("555:kitplay02", "pot4rice1", uuid=8)["message"], "用户名或密码不正确")
        refused = self.register("kitplay03", "linux01")
        self.assertEqual((refused["status"], refused["message"]), (0, "密码不能是渠道号"))

    def test_an_older_servers_players_keep_their_sessions_and_channel_accounts(self):
        self.server.stop()
        os.remove(self.db)
        token = "an-older-servers-session"
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            # Its accounts table as now; its sessions without their last use.
            db.execute(next(line for line in store.SCHEMA.split(";") if "TABLE IF NOT EXISTS accounts" in line))
            db.execute("CREATE TABLE sessions (user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id), "
                       "token_hash BLOB NOT NULL)")
            # A channel player named as its kit account, its password hash the channel id's.
            db.execute("INSERT INTO accounts (user_id, username, password_salt, password_hash, kind, registered) "
                       "VALUES (1, 'kitplayer7', ?, ?, 'channel', 1)", passwords.make("555"))
            db.execute("INSERT INTO sessions (user_id, token_hash) VALUES (1, ?)",
                       (hashlib.sha256(token.encode()).digest(),))
        self.server = GameServerProcess("--db", self.db, *self.arguments)
        # Its session holds, 30 days counted from the upgrade.
        self.assertEqual(self.server.first("user/data.lua", userID=1, token=token)["status"], 1)
        self.server.first("test/clock.lua", advance=30 * DAY)
        self.assertEqual(self.server.first("user/data.lua", userID=1, token=token)["message"], EXPIRED)
        # Its channel's login finds it, and its kit account's name is free now.
        self.assertEqual(self.login("kitplayer7", "555", uuid=3)["userData"]["userID"], 1)
        self.assertEqual(self.register("kitplayer7", "pot4rice1")["status"], 1)
        self.assertEqual(self.login("kitplayer7", "555", uuid=3)["userData"]["userID"], 1)


class HostileFormsTest(TrustSteps, ServerTest):
    def raw_status(self, path, body):
        """The status of a reply to a raw body; the HTTP status must be 200."""
        code, reply = self.server.raw(path, body)
        self.assertEqual(code, 200, reply)
        return json.loads(reply)["result"][0]["status"]

    def test_each_hostile_form_is_refused_and_the_server_goes_on(self):
        user = self.account("chefanna", uuid=1)
        token = self.login("chefanna", "pot4rice1", uuid=1)["token"]
        big = str(2 ** 63)
        deep = "[" * 100000 + "]" * 100000
        cases = [
            ("user/data.lua", "userID=%s&token=%s" % (big, token)),
            ("user/data.lua", "userID=-1&token=%s" % token),
            ("user/data.lua", "userID=%s&token=%s" % ("9" * 5000, token)),
            ("user/user_login.lua", "username=chefanna&password=pot4rice1&uuid=%s" % big),
            ("user/youkedenglu.lua", "uuid=%s" % big),
            ("user/youkedenglu.lua", "uuid=-%s1" % big),
            ("user/updatedata.lua", "userID=%d&token=%s&uuid=1&data=%s" % (user, token, deep)),
            ("user/updatedata.lua", "userID=%d&token=%s&uuid=%s&data={}" % (user, token, big)),
            ("user/data.lua", "userID=%d&token=%s&" % (user, token) + "&".join("f%d=1" % n for n in range(63))),
            ("user/contact_new.lua", "userID=%d&token=%s&new_contact_userID=%s" % (user, token, big)),
            ("user/email_fasong.lua", "userID=%d&token=%s&haoyouID=%s&index=0" % (user, token, big)),
            ("caipu/mianfeichoujiang.lua", "userID=%d&token=%s&caozuo=%s" % (user, token, big)),
            ("user/tongbunetdata.lua", "userID=%d&token=%s&key=vipjinyan&value=%s" % (user, token, big)),
            ("user/email_jiangli.lua", "userID=%d&token=%s&pid=%s" % (user, token, big)),
            ("user/data.lua", b"userID=%d&token=\xff\xfe" % user),
            # Numbers int() would take, or str.isdigit() would pass on to it.
            ("user/contact_new.lua", "userID=%d&token=%s&new_contact_userID=%d" % (user, token, 2 ** 64)),
            ("user/contact_new.lua", "userID=%d&token=%s&new_contact_userID=²" % (user, token)),
            ("user/chazhaohaoyou.lua", "userID=%d&token=%s&haoyou_id=²" % (user, token)),
            ("user/contact_remove.lua", "userID=%d&token=%s&str=²," % (user, token)),
            ("user/data.lua", "userID=１&token=%s" % token),
            ("caipu/mianfeichoujiang.lua", "userID=%d&token=%s&caozuo=١" % (user, token)),
            ("caipu/zhuangyuanshengji.lua", "userID=%d&token=%s&sjtype=1_0" % (user, token)),
            ("user/email_lingqu.lua", "userID=%d&token=%s&caozuo=lingqu&index=%%200" % (user, token)),
        ]
        before = self.snapshot()
        for path, body in cases:
            with self.subTest(path=path, body=body[:80]):
                self.assertEqual(self.raw_status(path, body), 0)
                self.assertEqual(self.server.first("user/data.lua", userID=user, token=token)["status"], 1)
        # Only what a served login data request changes may differ (activity, garden growth).
        served = ("friend_activity", "garden_plots")
        self.assertEqual([line for line in self.snapshot() if not any(name in line for name in served)],
                         [line for line in before if not any(name in line for name in served)])
        # A connection that never finishes its request holds nothing up.
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10):
            self.assertEqual(self.server.first("user/data.lua", userID=user, token=token)["status"], 1)
        # Every refusal was the rules' own: no path failed on a form.
        self.assertNotIn("failed", self.server.stop())
