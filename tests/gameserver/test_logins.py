"""Logins under attack: password hashing holds up no other player's request and runs at
most one per core, only wrong passwords count (per name and address, and per name from
every address; the refusal says how long, and the right password works after the wait),
a burst of right passwords never waits, and new accounts have a budget per address and
one for the whole server."""
import asyncio
import base64
import contextlib
import hashlib
import hmac
import math
import os
import re
import sqlite3
import statistics
import sys
import threading
import time

from gameserver_process import GameServerProcess
from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import gameserver  # noqa: E402
import passwords  # noqa: E402
import throttle  # noqa: E402
import store as store_module  # noqa: E402
from store import Refused, Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
WRONG = "用户名或密码不正确"
BUSY = "服务器繁忙，请稍后再试"
PASSWORD_WAIT = re.compile(r"密码错误次数过多，请(\d+)秒后再试")
GUEST_WAIT = re.compile(r"游客账号创建太频繁，请(\d+)秒后再试")
ACCOUNTS_WAIT = re.compile(r"新账号创建太频繁，请(\d+)秒后再试")


def peak_memory(pid):
    """The most memory (resident, bytes) the process has held."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmHWM in /proc/%d/status" % pid)


def run_for(seconds, clients, step):
    """Runs step(n) in a loop in each of clients threads until seconds have passed."""
    stop = time.monotonic() + seconds

    def loop(n):
        while time.monotonic() < stop:
            step(n)

    threads = [threading.Thread(target=loop, args=(n,)) for n in range(clients)]
    for thread in threads:
        thread.start()
    return threads


def join_all(threads):
    for thread in threads:
        thread.join(60)


class ThrottleTest(ServerTest):
    arguments = ("--test-clock", "--channel-id", "555")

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

    def test_one_clients_wrong_passwords_lock_out_no_other_account(self):
        names = ["chefadr%d" % n for n in range(6)]
        for name in names:
            self.assertEqual(self.register(name)["status"], 1)
        # Four wrong passwords for each of five accounts from one address: no account
        # reaches its limit, and the address (every loopback player's) locks out no one.
        for n in range(20):
            self.assertEqual(self.login(names[n % 5], "wrong-%d" % n)["message"], WRONG)
        for name in names:
            with self.subTest(name=name):
                self.assertEqual(self.login(name)["status"], 1)

    def test_wrong_passwords_of_an_account_from_every_address_wait(self):
        self.register("chefmany")
        # Four loopback addresses, each at its own limit of five: the account's twenty.
        for address in range(2, 6):
            client = self.server.at("127.0.0.%d" % address)
            for n in range(5):
                answer = client.first("user/user_login.lua", username="chefmany", password="wrong-%d" % n, uuid=1)
                self.assertEqual(answer["message"], WRONG)
        fresh = self.server.at("127.0.0.9")
        wait = self.wait_of(fresh.first("user/user_login.lua", username="chefmany", password="pot4rice1", uuid=1))
        self.assertTrue(290 <= wait <= 300, wait)
        self.advance(wait)
        answer = fresh.first("user/user_login.lua", username="chefmany", password="pot4rice1", uuid=1)
        self.assertEqual(answer["status"], 1)

    def guess_from_everywhere(self, name, **fields):
        """Five wrong passwords from each of four addresses: the name is locked out from
        each of them and from everywhere."""
        for address in range(1, 5):
            client = self.server.at("127.0.0.%d" % address)
            for n in range(5):
                answer = client.first("user/user_login.lua", username=name, password="wrong-%d" % n, **fields)
                self.assertEqual(answer["message"], WRONG)

    def test_the_owners_device_is_never_locked_out(self):
        self.register("chefowner")
        key = self.login("chefowner", uuid=77)["device_key"]
        # The guessers send the owner's device id, which is no secret, and keys of their own.
        self.guess_from_everywhere("chefowner", uuid=77, device_key=key[:-2] + "AA")
        self.assertGreater(self.wait_of(self.login("chefowner", uuid=78)), 0)
        self.assertGreater(self.wait_of(self.login("chefowner", uuid=77)), 0)
        # The device that last logged in with the right password sends its key: no guess
        # holds it, and it keeps its key.
        answer = self.login("chefowner", uuid=77, device_key=key)
        self.assertEqual(answer["status"], 1)
        self.assertNotIn("device_key", answer)
        # Its own wrong passwords hold it: five, then it waits, and its right one after.
        for n in range(5):
            self.assertEqual(self.login("chefowner", "owner-typo-%d" % n, device_key=key)["message"], WRONG)
        wait = self.wait_of(self.login("chefowner", device_key=key))
        self.assertTrue(290 <= wait <= 300, wait)
        self.advance(wait)
        self.assertEqual(self.login("chefowner", device_key=key)["status"], 1)

    def test_an_owner_is_trusted_on_each_of_their_devices(self):
        phone = self.register("chefowner")["device_key"]
        tablet = self.login("chefowner", uuid=2)["device_key"]
        for guesses in range(2):
            with self.subTest(guesses=guesses):
                self.guess_from_everywhere("chefowner", uuid=1, device_key=phone[:-2] + "AA")
                self.assertGreater(self.wait_of(self.login("chefowner", uuid=3)), 0)
                # Neither device waits, nor is given a new key: the other's login moved nothing.
                for uuid, key in ((1, phone), (2, tablet), (1, phone)):
                    answer = self.login("chefowner", uuid=uuid, device_key=key)
                    self.assertEqual((answer["status"], "device_key" in answer), (1, False))
                self.advance(300)
        # One device's own typos hold only that device.
        for n in range(5):
            self.assertEqual(self.login("chefowner", "typo-%d" % n, uuid=2, device_key=tablet)["message"], WRONG)
        self.assertGreater(self.wait_of(self.login("chefowner", uuid=2, device_key=tablet)), 0)
        self.assertEqual(self.login("chefowner", uuid=1, device_key=phone)["status"], 1)

    def test_the_last_few_devices_stay_trusted(self):
        keys = [self.register("chefowner")["device_key"]]
        for uuid in range(1, store_module.TRUSTED_DEVICES + 1):
            self.advance(60)
            if uuid == 3:
                # The first device logs in again: it is among the recent ones.
                self.assertNotIn("device_key", self.login("chefowner", uuid=0, device_key=keys[0]))
            keys.append(self.login("chefowner", uuid=uuid)["device_key"])
        # The least recent device (the second) gave way; the rest are trusted.
        for key in (keys[0], *keys[2:]):
            self.assertNotIn("device_key", self.login("chefowner", uuid=9, device_key=key))
        self.assertIn("device_key", self.login("chefowner", uuid=1, device_key=keys[1]))

    def test_an_older_servers_trusted_device_stays_trusted(self):
        self.register("chefolder")
        self.server.stop()
        # An older server kept the one device it trusted in the account's row.
        key = "older-servers-key"
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            db.execute("DROP TABLE trusted_devices")
            db.execute("ALTER TABLE accounts ADD COLUMN device_key_hash BLOB")
            db.execute("UPDATE accounts SET device_key_hash = ?", (hashlib.sha256(key.encode()).digest(),))
        self.server = GameServerProcess("--db", self.db, *self.arguments)
        self.guess_from_everywhere("chefolder", uuid=77)
        answer = self.login("chefolder", uuid=77, device_key=key)
        self.assertEqual((answer["status"], "device_key" in answer), (1, False))

    def test_guesses_after_registering_never_hold_the_owners_first_login(self):
        registered = self.register("chefowner")
        self.guess_from_everywhere("chefowner", uuid=77)
        self.assertGreater(self.wait_of(self.login("chefowner", uuid=77)), 0)
        # The registering device is trusted from the start.
        self.assertEqual(self.login("chefowner", uuid=77, device_key=registered.get("device_key"))["status"], 1)

    def test_each_trusted_key_is_new_random_and_kept_only_hashed(self):
        keys = [self.register("chefanna")["device_key"], self.login("chefanna", uuid=1)["device_key"],
                self.login("chefanna", uuid=2)["device_key"],
                self.server.first("user/youkedenglu.lua", uuid=3)["device_key"]]
        self.assertEqual(len(set(keys)), len(keys))
        for key in keys:
            self.assertGreaterEqual(len(base64.urlsafe_b64decode(key + "=" * (-len(key) % 4))) * 8, 128)
        # Each device keeps its own key: a later login elsewhere untrusts none of them.
        self.assertNotIn("device_key", self.login("chefanna", uuid=2, device_key=keys[2]))
        self.assertNotIn("device_key", self.login("chefanna", uuid=1, device_key=keys[1]))
        with contextlib.closing(sqlite3.connect(self.db)) as db:
            dump = "\n".join(db.iterdump())
        log = self.server.stop()
        for key in keys:
            self.assertNotIn(key, dump)
            self.assertNotIn(key, log)

    def test_an_older_database_opens_and_its_clients_log_in_untrusted_until_given_a_key(self):
        self.server.stop()
        os.remove(self.db)
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            # An older server's accounts: a device id, no upload serial, no device key.
            db.execute("CREATE TABLE accounts (user_id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL "
                       "UNIQUE, password_salt BLOB NOT NULL, password_hash BLOB NOT NULL, kind TEXT NOT NULL, "
                       "mail TEXT NOT NULL DEFAULT '', device INTEGER, registered INTEGER NOT NULL, "
                       "has_data INTEGER NOT NULL DEFAULT 0)")
            db.execute("INSERT INTO accounts (username, password_salt, password_hash, kind, device, registered) "
                       "VALUES ('chefolder', ?, ?, 'account', 77, 1)", passwords.make("pot4rice1"))
        self.server = GameServerProcess("--db", self.db, *self.arguments)
        # The device id it kept trusts no one: guesses sending it hold that device too.
        self.guess_from_everywhere("chefolder", uuid=77)
        self.assertGreater(self.wait_of(self.login("chefolder", uuid=77)), 0)
        self.advance(300)
        # An older client (no key) logs in, and is given a key that trusts it from then on.
        answer = self.login("chefolder", uuid=77)
        self.assertEqual(answer["status"], 1)
        self.guess_from_everywhere("chefolder", uuid=77)
        self.assertEqual(self.login("chefolder", uuid=77, device_key=answer["device_key"])["status"], 1)

    def test_a_key_is_checked_in_the_same_time_right_or_wrong(self):
        store = Store(":memory:", Tables(RESOURCES))
        compared = []
        real = hmac.compare_digest

        def compare(first, second):
            compared.append((len(first), len(second)))
            return real(first, second)

        try:
            user, _, key = store.register("chefanna", "pot4rice1", "")
            older = store.register("chefbert", "pot4rice1", "")[0]
            with store.transaction() as db:
                db.execute("DELETE FROM trusted_devices WHERE user_id = ?", (older,))
            # A second trusted device: the check costs the same whichever it is.
            store.login("chefanna", "pot4rice1", 2)
            hmac.compare_digest = compare
            for name, sent, answer in (("chefanna", key, (user, True)), ("chefanna", key[:-1] + "x", (user, False)),
                                       ("chefanna", "", (user, False)), ("chefanna", key * 2, (user, False)),
                                       ("chefbert", key, (older, False)), ("chefbert", "", (older, False)),
                                       ("nobody99", key, None)):
                with self.subTest(name=name, sent=sent[:4]):
                    compared.clear()
                    found = store.login_account(name, sent)
                    self.assertEqual(found and (found[0], found[1] is not None), answer)
                    # As many compares of two digests, whatever is sent or stored.
                    self.assertEqual(compared, [(32, 32)] * store_module.TRUSTED_DEVICES)
        finally:
            hmac.compare_digest = real
            store.close()

    def test_guesses_at_a_name_before_it_is_registered_do_not_carry_over(self):
        for n in range(5):
            self.assertEqual(self.login("chefnew01", "wrong-%d" % n, uuid=3)["message"], WRONG)
        self.assertGreater(self.wait_of(self.login("chefnew01", uuid=3)), 0)
        self.assertEqual(self.register("chefnew01")["status"], 1)
        self.assertEqual(self.login("chefnew01", uuid=3)["status"], 1)

    def test_a_burst_of_wrong_passwords_is_held_to_the_limit(self):
        self.register()
        answers = []
        guessers = [threading.Thread(target=lambda n=n: answers.append(self.login(password="wrong-%d" % n)["message"]))
                    for n in range(16)]
        for guesser in guessers:
            guesser.start()
        join_all(guessers)
        self.assertEqual(answers.count(WRONG), 5, answers)
        self.assertEqual(sum(1 for message in answers if PASSWORD_WAIT.fullmatch(message)), 11, answers)

    def test_new_accounts_wait_per_address_and_for_the_whole_server(self):
        # Guests, registrations and channel players' first logins share the budgets.
        # The window runs on wall time too: what a loaded machine spends creating the
        # accounts shortens the wait it reports.
        started = time.monotonic()
        for uuid in range(18):
            self.assertEqual(self.server.first("user/youkedenglu.lua", uuid=uuid)["status"], 1)
        self.assertEqual(self.register("chefbudget")["status"], 1)
        self.assertEqual(self.login("kit-player-1", "555")["status"], 1)
        guest_wait = self.wait_of(self.server.first("user/youkedenglu.lua", uuid=99), GUEST_WAIT)
        spent = math.ceil(time.monotonic() - started)
        self.assertTrue(60 - spent - 1 <= guest_wait <= 60, (guest_wait, spent))
        self.assertLessEqual(self.wait_of(self.register("chefbudget2"), ACCOUNTS_WAIT), guest_wait)
        self.assertLessEqual(self.wait_of(self.login("kit-player-2", "555"), ACCOUNTS_WAIT), guest_wait)
        # A known player's login makes no account.
        self.assertEqual(self.login("kit-player-1", "555")["status"], 1)
        # Other addresses have budgets of their own, until the server's is spent: 60.
        for address in (2, 3):
            client = self.server.at("127.0.0.%d" % address)
            for uuid in range(20):
                self.assertEqual(client.first("user/youkedenglu.lua", uuid=uuid)["status"], 1)
        late = self.server.at("127.0.0.4")
        self.assertTrue(0 < self.wait_of(late.first("user/youkedenglu.lua", uuid=1), GUEST_WAIT) <= 60)
        self.advance(60)
        self.assertEqual(late.first("user/youkedenglu.lua", uuid=1)["status"], 1)
        self.assertEqual(self.server.first("user/youkedenglu.lua", uuid=99)["status"], 1)
        with sqlite3.connect(self.db) as db:
            kinds = dict(db.execute("SELECT kind, COUNT(*) FROM accounts GROUP BY kind").fetchall())
        self.assertEqual(kinds, {"guest": 60, "account": 1, "channel": 1})


class LookedUpKey:
    """A limiter's key that counts how often it is looked up."""
    lookups = 0

    def __init__(self, n):
        self.n = n

    def __hash__(self):
        LookedUpKey.lookups += 1
        return hash(self.n)

    def __eq__(self, other):
        return isinstance(other, LookedUpKey) and self.n == other.n


class FullLimiterTest(ServerTest):
    def test_a_running_lock_is_never_dropped_to_make_room(self):
        # (acts of the keys kept, then the new key's): a key with all its acts in the
        # window is locked; one with fewer, or with acts past the window, may go.
        cases = (("every key locked", [5, 5, 5], "full"),
                 ("one key not locked", [5, 2, 5], "room"),
                 ("one key's acts are over", [5, 5, -5], "room"))
        for what, acts, outcome in cases:
            with self.subTest(what):
                limiter = throttle.Throttle(5, 300, max_keys=3)
                for key, count in enumerate(acts):
                    for _ in range(abs(count)):
                        self.assertEqual(limiter.take(key, 0 if count > 0 else -1000), 0)
                if outcome == "full":
                    with self.assertRaises(throttle.Full):
                        asyncio.run(limiter.reserve("new", 10, time.monotonic() + 1))
                else:
                    self.assertEqual(asyncio.run(limiter.reserve("new", 10, time.monotonic() + 1)), 0)
                    limiter.settle("new", True, 10)
                for key, count in enumerate(acts):
                    if count == 5:
                        self.assertGreater(limiter.wait(key, 10), 0, "a running lock was dropped")

    def test_a_full_limiters_cost_per_act_does_not_grow_with_its_size(self):
        # Cost counted as lookups of keys; (state of the kept keys, acts of each).
        for what, acts in (("every key locked", 5), ("every key acted once", 1)):
            for size in (200, 2000):
                with self.subTest(what, size=size):
                    limiter = throttle.Throttle(5, 300, max_keys=size)
                    for n in range(size):
                        for _ in range(acts):
                            limiter.take(LookedUpKey(n), 0)
                    LookedUpKey.lookups = 0
                    for n in range(size):
                        try:
                            limiter.take(LookedUpKey(size + n), 10)
                        except throttle.Full:
                            pass
                    self.assertLess(LookedUpKey.lookups / size, 30)
                    self.assertLessEqual(len(limiter._times), size)

    def test_memory_stays_bounded_and_a_full_limit_answers_busy(self):
        limiter = throttle.Throttle(5, 300, max_keys=100)
        for key in range(1000):
            limiter.take(key, 0)
        self.assertLessEqual(len(limiter._times), 100)
        store = Store(":memory:", Tables(RESOURCES))
        try:
            game = gameserver.GameServer(store, 2)
            store.register("chefanna", "pot4rice1", "")
            game.wrong_by_address_and_name = throttle.Throttle(*gameserver.WRONG_PER_ADDRESS_AND_NAME, max_keys=1)
            for n in range(5):
                answer = game.answer("user/user_login.lua", {"username": "chefanna", "password": "wrong-%d" % n,
                                                             "uuid": "5"}, "127.0.0.1")
                self.assertEqual(answer["result"][0]["message"], WRONG)
            # The only key is locked: another name's login is told the server is busy,
            # and the locked name still waits.
            answer = game.answer("user/user_login.lua", {"username": "chefbert", "password": "pot4rice1",
                                                         "uuid": "5"}, "127.0.0.1")
            self.assertEqual(answer["result"][0], {"status": 0, "message": BUSY})
            answer = game.answer("user/user_login.lua", {"username": "chefanna", "password": "pot4rice1",
                                                         "uuid": "5"}, "127.0.0.1")
            self.assertRegex(answer["result"][0]["message"], PASSWORD_WAIT)
        finally:
            store.close()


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
            other = store.register("chefcarl", "pot4rice1", "")[0]
            # A channel player of an older server: named as the kit's account, its
            # password hash the channel id's; its first login here checks that hash.
            with store.transaction() as db:
                db.execute("INSERT INTO accounts (username, password_salt, password_hash, kind, registered) "
                           "VALUES ('kit-player-9', ?, ?, 'channel', 1)", passwords.make("555"))
            passwords._scrypt = held
            for what, call in (("registration", lambda: store.register("chefbert", "pot4rice1", "")),
                               ("right password", lambda: store.login("chefanna", "pot4rice1", 1)),
                               ("wrong password", lambda: store.login("chefanna", "wrong-one", 1)),
                               ("older channel player", lambda: store.channel_login("555", "kit-player-9", 1)),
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
            # A name no account has costs no hash: nothing could succeed.
            hashing.clear()
            with self.assertRaises(store_module.WrongPassword):
                store.login("nobody99", "pot4rice1", 1)
            self.assertFalse(hashing.is_set())
        finally:
            passwords._scrypt = real
            release.set()
            store.close()

    def test_a_trusted_devices_login_goes_before_every_queued_guess(self):
        store = Store(":memory:", Tables(RESOURCES))
        game = gameserver.GameServer(store, 2)
        real = passwords._scrypt
        started, release = [], threading.Semaphore(0)
        changed = threading.Condition()

        def held(password, salt):
            with changed:
                started.append(password)
                changed.notify_all()
            release.acquire(timeout=10)
            return real(password, salt)

        def login(name, password, uuid, address, device_key=""):
            game.answer("user/user_login.lua", {"username": name, "password": password, "uuid": str(uuid),
                                                "device_key": device_key}, address)

        # The registering device is the trusted one.
        key = store.register("chefowner", "pot4rice1", "")[2]
        guesses = passwords.HASH_SLOTS * 3
        # Guessed names have accounts: a name without one costs no hash.
        for n in range(guesses):
            store.register("chefguess%d" % n, "pot4rice1", "")
        # Guesses at many names from many addresses: no limit holds them back.
        threads = [threading.Thread(target=login, args=("chefguess%d" % n, "guess-%d" % n, 5, "127.0.2.%d" % n))
                   for n in range(guesses)]
        passwords._scrypt = held
        try:
            for thread in threads:
                thread.start()
            with changed:
                self.assertTrue(changed.wait_for(lambda: len(started) == passwords.HASH_SLOTS, 10))
            give_up = time.monotonic() + 10
            while passwords._jobs.qsize() < guesses - passwords.HASH_SLOTS and time.monotonic() < give_up:
                time.sleep(0.01)
            owner = threading.Thread(target=login, args=("chefowner", "owner-pass", 77, "127.0.0.1", key))
            threads.append(owner)
            owner.start()
            while passwords._jobs.qsize() < guesses - passwords.HASH_SLOTS + 1 and time.monotonic() < give_up:
                time.sleep(0.01)
            # One hashing thread comes free: the owner's hash is the next to run.
            release.release()
            with changed:
                self.assertTrue(changed.wait_for(lambda: len(started) > passwords.HASH_SLOTS, 10))
            self.assertEqual(started[passwords.HASH_SLOTS], "owner-pass", started)
        finally:
            for _ in range(guesses + 1):
                release.release()
            join_all(threads)
            passwords._scrypt = real
            store.close()

    def test_hashes_run_at_most_one_per_core_and_wait_within_the_deadline(self):
        self.assertLessEqual(passwords.HASH_SLOTS, len(os.sched_getaffinity(0)))
        store = Store(":memory:", Tables(RESOURCES))
        game = gameserver.GameServer(store, 2)
        real = passwords._scrypt
        counting, release = threading.Condition(), threading.Event()
        running, most = [0], [0]

        def counted(password, salt):
            with counting:
                running[0] += 1
                most[0] = max(most[0], running[0])
                counting.notify_all()
            release.wait(10)
            try:
                return real(password, salt)
            finally:
                with counting:
                    running[0] -= 1

        guests = [threading.Thread(target=store.guest, args=(n,)) for n in range(passwords.HASH_SLOTS * 3)]
        passwords._scrypt = counted
        try:
            for guest in guests:
                guest.start()
            with counting:
                self.assertTrue(counting.wait_for(lambda: running[0] == passwords.HASH_SLOTS, 10))
            time.sleep(0.2)
            self.assertEqual(most[0], passwords.HASH_SLOTS)
            # Every slot is taken: a request whose deadline comes first is answered busy.
            form = {"username": "chefbusy1", "password": "pot4rice1", "mail": ""}
            started = time.monotonic()
            answer = game.answer("user/register.lua", form, "127.0.0.1", started + 0.3)
            self.assertEqual(answer, {"result": [{"status": 0, "message": BUSY}]})
            self.assertLess(time.monotonic() - started, 2)
            release.set()
            join_all(guests)
            self.assertEqual(most[0], passwords.HASH_SLOTS)
            # A slot free, the same registration goes through: the busy one took no budget.
            self.assertEqual(game.answer("user/register.lua", form, "127.0.0.1")["result"][0]["status"], 1)
        finally:
            passwords._scrypt = real
            release.set()
            store.close()


class LoginTurnsTest(ServerTest):
    def test_a_name_no_account_has_costs_no_hash_and_answers_in_a_checks_time(self):
        store = Store(":memory:", Tables(RESOURCES))
        game = gameserver.GameServer(store, 2)
        real, hashes = passwords._scrypt, []
        store.register("chefanna", "pot4rice1", "")
        # What a check takes now, made long enough to be told apart from no wait.
        took_before = passwords._hash_time[0]
        passwords._hash_time[0] = 0.4
        passwords._scrypt = lambda password, salt: hashes.append(password) or real(password, salt)
        try:
            for name, hashed in (("nobody99", []), ("chefanna", ["wrong-one"])):
                with self.subTest(name):
                    del hashes[:]
                    started = time.monotonic()
                    answer = game.answer("user/user_login.lua", {"username": name, "password": "wrong-one",
                                                                 "uuid": "5"}, "127.0.0.1")
                    self.assertEqual(answer["result"][0], {"status": 0, "message": WRONG})
                    self.assertEqual(hashes, hashed)
                    if not hashed:
                        self.assertGreaterEqual(time.monotonic() - started, 0.4)
        finally:
            passwords._scrypt = real
            passwords._hash_time[0] = took_before
            store.close()


def _quietly(call):
    try:
        call()
    except Refused:
        pass


class RightPasswordBurstTest(ServerTest):
    ACCOUNTS, CLIENTS, SECONDS = 4, 32, 8

    def test_a_burst_of_right_passwords_is_never_told_to_wait(self):
        names = ["burst%04d" % n for n in range(self.ACCOUNTS)]
        for name in names:
            self.assertEqual(self.register(name)["status"], 1)
        answers = []
        # Eight clients for each account: more than the five checks of one name at once.
        join_all(run_for(self.SECONDS, self.CLIENTS,
                         lambda n: answers.append(self.login(names[n % self.ACCOUNTS], uuid=n))))
        print("%d right-password logins by %d clients in %d s" % (len(answers), self.CLIENTS, self.SECONDS),
              file=sys.stderr)
        self.assertGreaterEqual(len(answers), self.CLIENTS)
        refused = [answer["message"] for answer in answers if answer["status"] != 1]
        self.assertEqual(refused, [])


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
            join_all(guessers)
        median = statistics.median(times)
        print("data.lua while %d clients guess: median %.1f ms, max %.1f ms over %d requests; %d guesses"
              % (self.GUESSERS, median * 1000, max(times) * 1000, len(times), len(said)), file=sys.stderr)
        self.assertLess(median, 0.1)
        self.assertTrue(any(PASSWORD_WAIT.fullmatch(message) for message in said))


class RegistrationLoadTest(ServerTest):
    CLIENTS, SECONDS = 48, 8

    def test_48_registering_clients_hold_up_no_other_player(self):
        other = self.register("player02")["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=other)
        said = []

        # Each client at an address of its own: only the whole server's budget holds them.
        def register(n, tries=iter(range(10 ** 6))):
            client = self.server.at("127.0.1.%d" % (n + 1))
            said.append(client.first("user/register.lua", username="reg%05d" % next(tries), password="pot4rice1",
                                     mail="")["message"])

        clients = run_for(self.SECONDS, self.CLIENTS, register)
        times = []
        try:
            time.sleep(0.5)
            while any(client.is_alive() for client in clients) and len(times) < 100:
                start = time.monotonic()
                self.assertEqual(self.server.first("user/data.lua", userID=other)["status"], 1)
                times.append(time.monotonic() - start)
                time.sleep(0.05)
        finally:
            join_all(clients)
        median = statistics.median(times)
        peak = peak_memory(self.server.process.pid)
        made = said.count("")
        print("data.lua while %d clients register: median %.1f ms, max %.1f ms over %d requests; "
              "%d registrations, %d accounts made; server peak %.0f MB"
              % (self.CLIENTS, median * 1000, max(times) * 1000, len(times), len(said), made, peak / 2 ** 20),
              file=sys.stderr)
        self.assertLess(median, 0.1)
        self.assertLess(peak, 300 * 2 ** 20)
        self.assertLessEqual(made, gameserver.NEW_ACCOUNTS_PER_SERVER[0] - 1)
        self.assertTrue(all(message == "" or ACCOUNTS_WAIT.fullmatch(message) for message in said), set(said))
