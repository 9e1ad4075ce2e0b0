"""Logins under attack: password hashing holds up no other player's request, wrong
passwords wait per account and per address (the refusal says how long, and the right
password works after the wait), and new guest accounts wait per address."""
import os
import re
import sqlite3
import statistics
import sys
import threading
import time

from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import passwords  # noqa: E402
from store import Refused, Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
WRONG = "用户名或密码不正确"
PASSWORD_WAIT = re.compile(r"密码错误次数过多，请(\d+)秒后再试")
GUEST_WAIT = re.compile(r"游客账号创建太频繁，请(\d+)秒后再试")


class ThrottleTest(ServerTest):
    arguments = ("--test-clock",)

    def wait_of(self, answer, pattern=PASSWORD_WAIT):
        """The seconds a refusal says to wait."""
        self.assertEqual(answer["status"], 0)
        said = pattern.fullmatch(answer["message"])
        self.assertIsNotNone(said, answer["message"])
        return int(said.group(1))

    def advance(self, seconds):
        self.server.first("test/clock.lua", advance=seconds)

    def test_wrong_passwords_of_an_account_wait_then_the_right_one_works(self):
        self.register()
        for n in range(5):
            answer = self.login(password="wrong-%d" % n)
            self.assertEqual((answer["status"], answer["message"]), (0, WRONG))
        wait = self.wait_of(self.login(password="wrong-5"))
        self.assertTrue(290 <= wait <= 300, wait)
        # The right password waits too: a guesser learns nothing during the wait.
        self.assertLessEqual(self.wait_of(self.login()), wait)
        self.advance(wait)
        self.assertEqual(self.login()["status"], 1)
        # A login starts the count anew.
        self.assertEqual(self.login(password="wrong-6")["message"], WRONG)

    def test_wrong_passwords_from_one_address_wait_across_accounts(self):
        names = ["chefadr%d" % n for n in range(6)]
        for name in names:
            self.assertEqual(self.register(name)["status"], 1)
        # Four wrong passwords for each of five accounts: no account reaches its limit.
        for n in range(20):
            self.assertEqual(self.login(names[n % 5], "wrong-%d" % n)["message"], WRONG)
        wait = self.wait_of(self.login(names[5]))
        self.advance(wait)
        self.assertEqual(self.login(names[5])["status"], 1)

    def test_guest_accounts_wait_per_address(self):
        for uuid in range(10):
            self.assertEqual(self.server.first("user/youkedenglu.lua", uuid=uuid)["status"], 1)
        wait = self.wait_of(self.server.first("user/youkedenglu.lua", uuid=10), GUEST_WAIT)
        self.assertTrue(3590 <= wait <= 3600, wait)
        self.advance(wait)
        self.assertEqual(self.server.first("user/youkedenglu.lua", uuid=10)["status"], 1)
        with sqlite3.connect(self.db) as db:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM accounts WHERE kind = 'guest'").fetchone()[0], 11)


class HashingTest(ServerTest):
    def test_no_password_hashing_holds_up_another_players_request(self):
        store = Store(":memory:", Tables(RESOURCES), ["555"])
        hashing, release = threading.Event(), threading.Event()
        real = passwords._scrypt

        def held(password, salt):
            hashing.set()
            release.wait(10)
            return real(password, salt)

        try:
            store.register("chefanna", "pot4rice1", "")
            other, _ = store.register("chefcarl", "pot4rice1", "")
            passwords._scrypt = held
            for what, call in (("registration", lambda: store.register("chefbert", "pot4rice1", "")),
                               ("right password", lambda: store.login("chefanna", "pot4rice1", 1)),
                               ("wrong password", lambda: store.login("chefanna", "wrong-one", 1)),
                               ("unknown name", lambda: store.login("nobody99", "pot4rice1", 1)),
                               ("channel's first login", lambda: store.login("kit-player-9", "555", 1)),
                               ("guest", lambda: store.guest(2))):
                with self.subTest(what):
                    hashing.clear()
                    release.clear()
                    login = threading.Thread(target=_quietly, args=(call,))
                    login.start()
                    self.assertTrue(hashing.wait(10))
                    answered = []
                    data = threading.Thread(target=lambda: answered.append(store.data(other, 0)["status"]))
                    data.start()
                    data.join(2)
                    self.assertEqual(answered, [1], "the data request waited for the hashing")
                    release.set()
                    login.join(10)
                    data.join(10)
        finally:
            passwords._scrypt = real
            release.set()
            store.close()


def _quietly(call):
    try:
        call()
    except Refused:
        pass


class GuessingLoadTest(ServerTest):
    GUESSERS = 16
    SAMPLES = 15

    def test_sixteen_guessing_clients_hold_up_no_other_player(self):
        self.register("victim01")
        other = self.register("player02")["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=other)
        stop, said = threading.Event(), []

        def guess(n):
            for tries in range(200):
                if stop.is_set():
                    break
                said.append(self.login("victim01", "guess%d-%d" % (n, tries), uuid=n)["message"])

        guessers = [threading.Thread(target=guess, args=(n,)) for n in range(self.GUESSERS)]
        for guesser in guessers:
            guesser.start()
        times = []
        try:
            give_up = time.monotonic() + 20
            while len(times) < self.SAMPLES and time.monotonic() < give_up:
                start = time.monotonic()
                self.assertEqual(self.server.first("user/data.lua", userID=other)["status"], 1)
                times.append(time.monotonic() - start)
                time.sleep(0.05)
        finally:
            stop.set()
            for guesser in guessers:
                guesser.join(30)
        median = statistics.median(times)
        print("data.lua while %d clients guess: median %.1f ms, max %.1f ms over %d requests; %d guesses"
              % (self.GUESSERS, median * 1000, max(times) * 1000, len(times), len(said)), file=sys.stderr)
        self.assertLess(median, 0.1)
        self.assertTrue(any(PASSWORD_WAIT.fullmatch(message) for message in said))
