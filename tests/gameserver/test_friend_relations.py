"""The server's clock a test can move, and the friend relations the topic modules share."""
import os
import sys

from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
from store import Refused, Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")


class ClockTest(ServerTest):
    arguments = ("--test-clock",)

    def test_a_test_moves_the_clock_forward_only(self):
        before = self.server.post("ios/time.lua")[0]
        moved = self.server.first("test/clock.lua", advance=3600)
        self.assertEqual(moved["status"], 1)
        self.assertTrue(before + 3600 <= moved["time"] <= before + 3610)
        self.assertTrue(self.server.post("ios/time.lua")[0] >= before + 3600)
        for refused in ("-5", "x", str(10 ** 12)):
            with self.subTest(advance=refused):
                self.assertEqual(self.server.first("test/clock.lua", advance=refused)["status"], 0)


class ClockClosedTest(ServerTest):
    def test_without_the_flag_the_clock_path_does_not_exist(self):
        status, _ = self.server.raw("test/clock.lua", "advance=60")
        self.assertEqual(status, 404)


class FriendRelationsTest(ServerTest):
    def setUp(self):
        super().setUp()
        self.ids = [self.register(name, "pot4rice1")["userData"]["userID"] for name in ("chefanna", "chefbert", "chefcara")]
        self.server.stop()
        self.store = Store(self.db, Tables(RESOURCES))

    def tearDown(self):
        self.store.close()
        super().tearDown()

    def test_requests_then_friendship_on_both_sides(self):
        anna, bert, cara = self.ids
        self.assertTrue(self.store.request_friend(anna, bert, 100))
        self.assertFalse(self.store.request_friend(anna, bert, 101))  # already out
        self.store.request_friend(cara, bert, 90)
        self.assertEqual(self.store.friend_requests(bert), [(cara, 90), (anna, 100)])
        self.store.make_friends(bert, anna, 200)
        self.assertEqual(self.store.friend_requests(bert), [(cara, 90)])
        self.assertEqual((self.store.friend_ids(anna), self.store.friend_ids(bert)), ([bert], [anna]))
        self.assertFalse(self.store.request_friend(anna, bert, 300))  # friends already
        self.assertTrue(self.store.drop_friend_request(cara, bert))
        self.assertFalse(self.store.drop_friend_request(cara, bert))
        self.assertTrue(self.store.remove_friend(anna, bert))
        self.assertEqual((self.store.friend_ids(anna), self.store.friend_ids(bert)), ([], []))
        self.assertFalse(self.store.remove_friend(anna, bert))

    def test_self_and_unknown_players_are_refused(self):
        anna = self.ids[0]
        for call in (lambda: self.store.request_friend(anna, anna, 1), lambda: self.store.make_friends(anna, anna, 1),
                     lambda: self.store.request_friend(anna, 99999, 1), lambda: self.store.make_friends(99999, anna, 1)):
            with self.assertRaises(Refused):
                call()
        self.assertEqual(self.store.friend_ids(anna), [])
