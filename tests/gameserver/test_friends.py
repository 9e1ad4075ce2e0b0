"""The friends paths: list, removal by shown place, search by id, nearby players and
friend requests that wait for the other player's mail box."""
import contextlib
import json
import os
import sqlite3
import sys
import threading
import time

from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
from store import Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")


class FriendSteps:
    """Players with data and friendships between them."""
    arguments = ("--test-clock",)

    def player(self, name, level=1, stars=0, avatar=1, vip=0, uuid=50):
        user = self.register(name, "pot4rice1")["userData"]["userID"]
        self.login(name, "pot4rice1", uuid=uuid)
        self.server.first("user/newdata.lua", userID=user)
        document = {"gamedata": {"name": "厨师" + name[-1], "level": level, "allstars": stars,
                                 "touxiang": avatar, "vip_level": vip}}
        self.assertEqual(self.server.first("user/updatedata.lua", userID=user, uuid=uuid,
                                           data=json.dumps(document))["status"], 1)
        return user

    def befriend(self, first, *others):
        store = Store(self.db, Tables(RESOURCES))
        try:
            for n, other in enumerate(others):
                store.make_friends(first, other, 100 + n)
        finally:
            store.close()


class FriendsTest(FriendSteps, ServerTest):
    def listed(self, user):
        answer = self.server.first("user/contact_list.lua", userID=user)
        self.assertEqual(answer["status"], 1)
        self.assertEqual(answer["haoyou_list_count"], len(answer["haoyou_list"]))
        return answer["haoyou_list"]

    def test_the_list_is_sorted_as_shown_and_removal_maps_shown_places(self):
        me = self.player("chefmain", level=4)
        # Levels 5, 9, 9 with stars 30, 10, 20, in the order they became friends.
        a, b, c = (self.player("chefone1", 5, 30, 2), self.player("cheftwo2", 9, 10, 3, vip=2),
                   self.player("chefthr3", 9, 20, 4))
        self.befriend(me, a, b, c)
        shown = self.listed(me)
        self.assertEqual([(f["level"], f["allstars"]) for f in shown], [(9, 20), (9, 10), (5, 30)])
        self.assertEqual(shown[1], {"userID": b, "name": "厨师2", "level": 9, "allstars": 10, "touxiang": 3,
                                    "vip_level": 2, "logintime": shown[1]["logintime"]})
        self.assertLessEqual(shown[1]["logintime"], 5)

        # Shown places 2 and 0: the level-5 friend and the 20-star one, on both sides.
        answer = self.server.first("user/contact_remove.lua", userID=me, str="2,0,")
        self.assertEqual(answer["status"], 1)
        self.assertEqual([(f["userid"], f["name"]) for f in answer["haoyou_list"]], [(b, "厨师2")])
        self.assertEqual(answer["haoyou_list_count"], 1)
        self.assertEqual([f["userID"] for f in self.listed(me)], [b])
        self.assertEqual(self.listed(a), [])
        self.assertEqual(self.listed(c), [])

        # An empty selection removes nothing; a place past the list or a bad piece removes nothing.
        self.assertEqual(self.server.first("user/contact_remove.lua", userID=me, str="")["haoyou_list_count"], 1)
        for bad in ("1,", "0,x,", "-1,", "0;1"):
            with self.subTest(str=bad):
                self.assertEqual(self.server.first("user/contact_remove.lua", userID=me, str=bad)["status"], 0)
        self.assertEqual([f["userID"] for f in self.listed(me)], [b])

    def test_idle_time_counts_from_the_last_request_of_a_playing_client(self):
        me, friend = self.player("chefmain"), self.player("chefpal1")
        self.befriend(me, friend)
        self.server.first("test/clock.lua", advance=86400)
        self.assertGreaterEqual(self.listed(me)[0]["logintime"], 86400)
        self.server.first("user/data.lua", userID=friend)
        self.assertLessEqual(self.listed(me)[0]["logintime"], 5)

    def test_search_finds_a_player_by_id_only(self):
        me, other = self.player("chefmain"), self.player("chefpal1", level=7, avatar=5)
        found = self.server.first("user/chazhaohaoyou.lua", userID=me, haoyou_id=str(other))
        self.assertEqual(found, {"status": 1, "message": "",
                                 "userData": {"userID": other, "name": "厨师1", "touxiang": 5, "level": 7}})
        for wanted in ("", "99999", str(me), "7 OR 1=1", "12345678901"):
            with self.subTest(haoyou_id=wanted):
                self.assertEqual(self.server.first("user/chazhaohaoyou.lua", userID=me, haoyou_id=wanted)["status"], 0)

    def test_a_request_waits_in_the_other_players_mail_until_answered(self):
        me, other = self.player("chefmain"), self.player("chefpal1")
        sent = self.server.first("user/contact_new.lua", userID=me, new_contact_userID=other)
        self.assertEqual(sent["status"], 1)
        # Sent again while it waits: still answered as sent, kept once.
        self.assertEqual(self.server.first("user/contact_new.lua", userID=me, new_contact_userID=other)["status"], 1)
        self.server.stop()
        with sqlite3.connect(self.db) as db:
            self.assertEqual(db.execute("SELECT from_id, to_id FROM friend_requests").fetchall(), [(me, other)])
        self.server = type(self.server)("--db", self.db)
        self.befriend(me, other)
        refused = [self.server.first("user/contact_new.lua", userID=me, new_contact_userID=other),
                   self.server.first("user/contact_new.lua", userID=me, new_contact_userID=me),
                   self.server.first("user/contact_new.lua", userID=me, new_contact_userID=99999),
                   self.server.first("user/contact_new.lua", userID=me, new_contact_userID="x")]
        for answer in refused:
            self.assertEqual(answer["status"], 0)
            self.assertTrue(answer["message"])

    def test_nearby_players_are_others_not_yet_friends_most_recently_active_first(self):
        me = self.player("chefmain")
        others = [self.player("chefno%02d" % n, level=n + 1) for n in range(9)]
        self.register("nodata01", "pot4rice1")  # never started a game
        self.befriend(me, others[0])
        self.server.first("test/clock.lua", advance=60)
        self.server.first("user/data.lua", userID=others[3])
        answer = self.server.first("user/fujinhaoyou.lua", userID=me)
        self.assertEqual(answer["status"], 1)
        self.assertIsInstance(answer["message"], str)
        ids = [p["userID"] for p in answer["nearby_list"]]
        self.assertEqual(answer["count"], 7)
        self.assertEqual(ids[0], others[3])
        self.assertNotIn(me, ids)
        self.assertNotIn(others[0], ids)
        self.assertEqual(set(answer["nearby_list"][0]), {"userID", "name", "touxiang", "level"})

    def test_an_older_servers_players_are_listed_nearby(self):
        me, active, idle = self.player("chefmain"), self.player("chefact1"), self.player("chefidl2")
        self.server.first("test/clock.lua", advance=60)
        self.server.first("user/data.lua", userID=active)
        self.server.stop()
        # An older server's activity table, which had no row for a player who never came back.
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            db.execute("DROP INDEX friend_activity_listed")
            db.execute("ALTER TABLE friend_activity DROP COLUMN listed")
            db.execute("DELETE FROM friend_activity WHERE user_id = ?", (idle,))
        self.server = type(self.server)("--db", self.db, *self.arguments)
        answer = self.server.first("user/fujinhaoyou.lua", userID=me)
        self.assertEqual([p["userID"] for p in answer["nearby_list"]], [active, idle])

    def test_unknown_players_are_refused_on_every_path(self):
        for path in ("user/contact_list.lua", "user/contact_remove.lua", "user/chazhaohaoyou.lua",
                     "user/contact_new.lua", "user/fujinhaoyou.lua"):
            with self.subTest(path=path):
                self.assertEqual(self.server.first(path, userID=99999, str="", haoyou_id="1",
                                                   new_contact_userID=1)["status"], 0)
                self.assertEqual(self.server.first(path, userID="me")["status"], 0)


class NearbyAtScaleTest(FriendSteps, ServerTest):
    """The nearby list at 100,000 accounts: the same answer as a full scan would give, at
    a cost that holds up nobody."""
    ACCOUNTS = 100000

    def build_accounts(self, first_id, now):
        """ACCOUNTS players with data registered a day or more ago, every tenth active
        since (those ending in 990 an hour from now), and every hundredth without data,
        active two hours from now; the real players are active now."""
        registered = now - 86400
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            ids = range(first_id, first_id + self.ACCOUNTS)
            db.executemany("INSERT INTO accounts (user_id, username, password_salt, password_hash, kind, registered, "
                           "has_data) VALUES (?, ?, x'00', x'00', 'account', ?, ?)",
                           ((n, "bulk%07d" % n, registered - n, 0 if n % 100 == 0 else 1) for n in ids))

            def active(n):
                if n % 100 == 0:
                    return now + 7200
                return now + 3600 if n % 1000 == 990 else registered + n % 1000

            db.executemany("INSERT INTO friend_activity (user_id, last_active) VALUES (?, ?)",
                           ((n, active(n)) for n in ids if n % 10 == 0))

    @staticmethod
    def scanned_nearby(db, user_id):
        """The nearby list as a scan of every account finds it."""
        return [row[0] for row in db.execute(
            "SELECT a.user_id FROM accounts a LEFT JOIN friend_activity f ON f.user_id = a.user_id "
            "WHERE a.user_id != ? AND a.has_data = 1 AND a.user_id NOT IN "
            "(SELECT friend_id FROM friends WHERE user_id = ?) "
            "ORDER BY COALESCE(f.last_active, a.registered) DESC, a.user_id LIMIT 7", (user_id, user_id))]

    def nearby_ids(self, user):
        answer = self.server.first("user/fujinhaoyou.lua", userID=user)
        self.assertEqual(answer["count"], len(answer["nearby_list"]))
        return [p["userID"] for p in answer["nearby_list"]]

    def test_the_list_at_100000_accounts_is_the_full_scans_and_holds_nobody_up(self):
        owner = self.player("chefowner")
        askers = [self.player("chefask%d" % n, uuid=60 + n) for n in range(8)]
        self.befriend(askers[0], askers[1])
        now = self.server.first("test/clock.lua", advance=0)["time"]
        self.server.stop()
        self.build_accounts(10 ** 6, now)
        self.server = type(self.server)("--db", self.db, *self.arguments)
        with contextlib.closing(sqlite3.connect(self.db)) as db:
            for user in (askers[0], owner):
                with self.subTest(user=user):
                    self.assertEqual(self.nearby_ids(user), self.scanned_nearby(db, user))
        # Accounts active since outrank the real players; those without data never show.
        self.assertEqual(self.nearby_ids(owner)[:3], [10 ** 6 + 990, 10 ** 6 + 1990, 10 ** 6 + 2990])

        stop = threading.Event()
        faults = []

        def ask(user):
            while not stop.is_set():
                if self.server.first("user/fujinhaoyou.lua", userID=user)["status"] != 1:
                    faults.append(user)

        threads = [threading.Thread(target=ask, args=(user,)) for user in askers]
        for thread in threads:
            thread.start()
        waits = []
        try:
            for _ in range(40):
                started = time.monotonic()
                self.assertEqual(self.server.first("user/data.lua", userID=owner)["status"], 1)
                waits.append(time.monotonic() - started)
        finally:
            stop.set()
            for thread in threads:
                thread.join()
        self.assertEqual(faults, [])
        self.assertLess(max(waits), 0.3, sorted(waits)[-5:])
