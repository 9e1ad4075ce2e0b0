"""The server under bursts: thousands of logins at once, clients that never read their
replies, slow bodies from one address and a stop in the midst of it all hold back no
honest request, and every request read gets a reply."""
import asyncio
import itertools
import json
import os
import re
import selectors
import signal
import socket
import statistics
import sys
import threading
import time
import urllib.parse

import gameserver_process
from test_gameserver import ServerTest
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import serving  # noqa: E402
import throttle  # noqa: E402
from test_hostile_clients import FORM, PASSWORD_WAIT, request
from test_requests import raise_file_limit

WRONG = "用户名或密码不正确"
BUSY = "服务器繁忙，请稍后再试"
_LENGTH = re.compile(rb"content-length: *(\d+)", re.IGNORECASE)


def post_bytes(path, fields):
    body = urllib.parse.urlencode(fields)
    return ("POST /zrelease/%s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: %d\r\n\r\n%s" % (path, len(body), body)).encode()


def whole_reply(data):
    """The length of the first whole reply in data; None while it is not whole."""
    end = data.find(b"\r\n\r\n")
    if end < 0:
        return None
    length = _LENGTH.search(bytes(data[:end]))
    whole = end + 4 + (int(length.group(1)) if length else 0)
    return whole if len(data) >= whole else None


class Burst:
    """One connection per request, all opened at once from one thread; each reads its
    reply (kept in replies, b"" for none) and closes."""

    def __init__(self, port, requests):
        self.port = port
        self.requests = requests
        self.replies = [None] * len(requests)
        self.sent = threading.Event()
        self._thread = threading.Thread(target=self._run)
        self._thread.start()

    def join(self, timeout):
        self._thread.join(timeout)
        return not self._thread.is_alive()

    def _run(self):
        with selectors.DefaultSelector() as selector:
            for n, data in enumerate(self.requests):
                connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
                connection.sendall(data)
                connection.setblocking(False)
                selector.register(connection, selectors.EVENT_READ, (n, bytearray()))
            self.sent_at = time.monotonic()
            self.sent.set()
            give_up = time.monotonic() + 120
            while selector.get_map() and time.monotonic() < give_up:
                for key, _ in selector.select(0.2):
                    n, data = key.data
                    try:
                        chunk = key.fileobj.recv(65536)
                    except (BlockingIOError, InterruptedError):
                        continue
                    except OSError:
                        chunk = b""
                    data += chunk
                    if not chunk or whole_reply(data) is not None:
                        self.replies[n] = bytes(data)
                        selector.unregister(key.fileobj)
                        key.fileobj.close()
            for key in list(selector.get_map().values()):
                key.fileobj.close()

    def unanswered(self):
        return [n for n, reply in enumerate(self.replies) if not reply or whole_reply(reply) is None]


def answer_of(reply):
    """(HTTP status, the first result's message or the body) of a whole reply."""
    head, _, body = reply.partition(b"\r\n\r\n")
    status = int(head.split(b" ", 2)[1])
    if status != 200:
        return status, body.decode()
    return status, json.loads(body)["result"][0]["message"]


class BurstSteps:
    arguments = ("--test-clock",)

    def owner(self):
        """The key of a player's trusted device, and its user id (the player has data)."""
        answer = self.register("chefowner")
        user, key = answer["userData"]["userID"], answer["device_key"]
        self.assertEqual(self.server.first("user/newdata.lua", userID=user)["status"], 1)
        return key, user

    def time_honest(self, key, user, until, samples):
        """Seconds each data read and each login of the owner's trusted device took,
        made one after another until until() holds (samples of each at least)."""
        times = self.time_steps(self.honest_steps(key, user), until, samples)
        return times["data reads"], times["trusted logins"]

    def honest_steps(self, key, user, newcomers=False):
        """{what: step} of an honest player's requests, each returning its reply's first
        result: a data read and a login of the owner's trusted device; with newcomers, a
        right-password login from a new device (another account's) and a new guest."""
        token = [gameserver_process.SESSIONS[user]]
        guests = itertools.count(1)

        def ask(path, fields, address=None):
            status, reply = request(self.server.port, "POST", path, urllib.parse.urlencode(fields), FORM, 60,
                                    address)
            self.assertEqual(status, 200)
            return json.loads(reply)["result"][0]

        def trusted_login():
            answer = ask("user/user_login.lua", {"username": "chefowner", "password": "pot4rice1", "uuid": 1,
                                                 "device_key": key})
            token[0] = answer.get("token", token[0])
            return answer

        steps = {"data reads": lambda: ask("user/data.lua", {"userID": user, "token": token[0]}),
                 "trusted logins": trusted_login}
        if newcomers:
            self.assertEqual(self.register("chefnewdev")["status"], 1)
            # Each guest from an address of its own: the budget of one holds twenty a minute.
            steps["new-device logins"] = lambda: ask("user/user_login.lua", {
                "username": "chefnewdev", "password": "pot4rice1", "uuid": 3})
            steps["new guests"] = lambda: ask("user/youkedenglu.lua", {"uuid": 1000 + next(guests)},
                                              "127.0.6.%d" % next(guests))
        return steps

    # Samples of new guests at most: the server makes sixty new accounts a minute.
    MOST_GUESTS = 20

    def time_steps(self, steps, until, samples):
        """{what: seconds each took} of steps made one after another, each answered status
        1, until until() holds (samples of each at least)."""
        times = {what: [] for what in steps}
        while min(map(len, times.values())) < samples or not until():
            for what, step in steps.items():
                if what == "new guests" and len(times[what]) >= self.MOST_GUESTS:
                    continue
                start = time.monotonic()
                answer = step()
                took = time.monotonic() - start
                self.assertEqual(answer["status"], 1, (what, answer))
                times[what].append(took)
        return times


def guesses(count, prefix):
    return [post_bytes("user/user_login.lua", {"username": "%s%d" % (prefix, n), "password": "guess123",
                                                "uuid": n}) for n in range(count)]


class LoginBurstTest(BurstSteps, ServerTest):
    LOGINS, SAMPLES = 2000, 5
    # Seconds an honest request may take during the burst (a loop that stalls, or a
    # line of logins served first come first, makes them wait for most of the burst):
    # the owner's trusted device a second, a new device's login and a new guest three;
    # a data read three (its own bound a second, the rest room for a loaded machine).
    PATIENCE = {"data reads": 3, "trusted logins": 1, "new-device logins": 3, "new guests": 3}

    def test_a_burst_of_logins_at_as_many_names_holds_back_no_other_login(self):
        raise_file_limit(self, self.LOGINS + 512)
        key, user = self.owner()
        steps = self.honest_steps(key, user, newcomers=True)
        burst = Burst(self.server.port, guesses(self.LOGINS, "chefnobody"))
        try:
            self.assertTrue(burst.sent.wait(60))
            times = self.time_steps(steps, lambda: not burst._thread.is_alive(), self.SAMPLES)
        finally:
            self.assertTrue(burst.join(120))
        print("%d logins at as many names at once: %s" % (self.LOGINS, "; ".join(
            "%s %.2f s median, %.2f s at most" % (what, statistics.median(took), max(took))
            for what, took in times.items())), file=sys.stderr)
        self.assertEqual(burst.unanswered(), [])
        for reply in burst.replies:
            self.assertIn(answer_of(reply), ((200, WRONG), (200, BUSY)))
        for what, took in times.items():
            with self.subTest(what):
                self.assertLess(max(took), self.PATIENCE[what])


class NonReadingClientsTest(BurstSteps, ServerTest):
    # A long announcement: each reply of it fills 60 KB of the client's buffers.
    arguments = ("--test-clock", "--announcement", "公告" * 10000)
    PIPELINED, SECONDS = 2000, 6
    # Seconds an ordinary request may take: milliseconds alone, while a worker that
    # waits for a client's reading takes ten, and a loop that sends reply after reply
    # of pipelined requests without looking at the others holds it for all of them.
    PATIENCE = 1

    def test_clients_that_never_read_their_replies_hold_back_no_request(self):
        _, user = self.owner()
        # Long replies fill the client's buffers at once; short ones go out one after
        # another, each starting the next pipelined request, until they fill them.
        kinds = (("announcements", b"GET /zrelease/user/gonggao.lua?channel=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
                 ("clock reads", b"GET /zrelease/ios/time.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
        # The first long enough for the server to cut its clients off.
        seconds = serving.WRITE_TIMEOUT + 2
        for what, one in kinds:
            for count in (8, 32):
                with self.subTest(what, clients=count):
                    times, sent = self.beside_non_readers(user, one * self.PIPELINED, count, seconds)
                    seconds = self.SECONDS
                    print("%d clients pipelining %s without reading (%d requests sent in all): ordinary requests "
                          "%.3f s median, %.2f s at most" % (count, what, sent // len(one), statistics.median(times),
                                                             max(times)), file=sys.stderr)
                    self.assertLess(max(times), self.PATIENCE)
        self.assertTrue(self.server.wait_for_log("its client took none of its reply for", 10))

    def beside_non_readers(self, user, pipelined, count, seconds):
        """(seconds each ordinary request took, bytes the clients sent) while count
        clients send pipelined (bytes) as far as the server reads and never read."""
        clients = []
        try:
            for _ in range(count):
                client = socket.socket()
                # A small window: the server's replies fill it and the socket's buffer soon.
                client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                client.connect(("127.0.0.1", self.server.port))
                client.setblocking(False)
                clients.append([client, 0])
            times = []
            stop = time.monotonic() + seconds
            while time.monotonic() < stop:
                for pair in clients:
                    try:
                        pair[1] += pair[0].send(pipelined[pair[1]:pair[1] + 65536])
                    except (BlockingIOError, OSError):
                        pass
                start = time.monotonic()
                self.assertEqual(self.server.first("user/data.lua", userID=user)["status"], 1)
                times.append(time.monotonic() - start)
                time.sleep(0.05)
        finally:
            for client, _ in clients:
                client.close()
        return times, sum(sent for _, sent in clients)


class SlowBodies:
    """count uploads of a mebibyte from one address, each sent at rate bytes a second
    (above the server's floor), opened again whenever the server answers or closes one,
    until stop()."""
    BODY, STEP = 1024 * 1024, 0.25

    def __init__(self, port, count, rate):
        self.port, self.rate = port, rate
        self.refused = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(count,))
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join(30)

    def _open(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        connection.sendall(("POST /zrelease/user/updatedata.lua HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                            "application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" % self.BODY).encode())
        connection.setblocking(False)
        return connection

    def _run(self, count):
        connections = [self._open() for _ in range(count)]
        piece = b"x" * int(self.rate * self.STEP)
        while not self._stop.wait(self.STEP):
            for n, connection in enumerate(connections):
                try:
                    answered = connection.recv(4096) or b"closed"
                except BlockingIOError:
                    answered = None
                except OSError:
                    answered = b"closed"
                if answered is None:
                    try:
                        connection.send(piece)
                        continue
                    except BlockingIOError:
                        continue
                    except OSError:
                        pass
                self.refused += answered is not None and answered.startswith(b"HTTP/1.1 503")
                connection.close()
                try:
                    connections[n] = self._open()
                except OSError:
                    connections[n] = socket.socket()
        for connection in connections:
            connection.close()


class SlowBodiesTest(BurstSteps, ServerTest):
    # 144 places for connections: fewer than the slow clients.
    file_limit = 256
    CLIENTS, SECONDS = 256, 8
    # Seconds an honest read may take (a fraction of one alone): slow bodies holding
    # every place make it wait for their end or cut, six seconds and more.
    PATIENCE = 2.5

    def test_slow_bodies_from_one_address_hold_no_place_of_the_others(self):
        raise_file_limit(self, self.CLIENTS + 512)
        _, user = self.owner()
        read = urllib.parse.urlencode({"userID": user, "token": gameserver_process.SESSIONS[user]})
        # Just above the floor, and never cut for it.
        slow = SlowBodies(self.server.port, self.CLIENTS, 17 * 1024)
        times = []
        try:
            stop = time.monotonic() + self.SECONDS
            while time.monotonic() < stop:
                start = time.monotonic()
                status, reply = request(self.server.port, "POST", "user/data.lua", read, FORM, 60)
                self.assertEqual((status, json.loads(reply)["result"][0]["status"]), (200, 1))
                times.append(time.monotonic() - start)
                time.sleep(0.1)
        finally:
            slow.stop()
        print("%d slow bodies from one address (%d answered 503): honest reads %.2f s median, %.2f s at most"
              % (self.CLIENTS, slow.refused, statistics.median(times), max(times)), file=sys.stderr)
        self.assertLess(max(times), self.PATIENCE)
        self.assertGreater(slow.refused, 0)
        self.assertTrue(self.server.wait_for_log("slow bodies of that address beyond", 1))


class StopUnderLoadTest(BurstSteps, ServerTest):
    # Seconds from SIGTERM to the exit: the server's own bound is two, the rest is room
    # for a loaded machine.
    PATIENCE = 5
    STOPPING = re.compile(r"stopping: (\d+) requests.* answered 503")

    def stop_after(self, burst, seconds):
        """SIGTERM seconds after the burst's requests were all sent; (exit code, seconds
        the exit took, the server's log)."""
        self.assertTrue(burst.sent.wait(60))
        time.sleep(max(0.0, burst.sent_at + seconds - time.monotonic()))
        sent = time.monotonic()
        self.server.process.send_signal(signal.SIGTERM)
        try:
            code = self.server.process.wait(60)
        finally:
            took = time.monotonic() - sent
        self.assertTrue(burst.join(60))
        return code, took, self.server.stop()

    def check_every_reply(self, burst, log, answers):
        """Every request got a whole reply among answers or 503, and the log says why each
        was refused: one line per busy reply, the count of the 503s."""
        self.assertEqual(burst.unanswered(), [])
        said = [answer_of(reply) for reply in burst.replies]
        stopped = [text for status, text in said if status == 503]
        self.assertEqual(set(stopped) | {"server stopping\n"}, {"server stopping\n"})
        for status, text in said:
            if status == 200:
                self.assertTrue(text in answers or PASSWORD_WAIT.fullmatch(text), text)
        self.assertEqual(sum(int(count) for count in self.STOPPING.findall(log)), len(stopped))
        self.assertEqual(log.count("refused: the server is stopping"), said.count((200, BUSY)))
        self.assertNotIn("waited past its deadline", log)
        self.assertNotIn("Traceback", log)

    def test_sigterm_in_a_burst_of_logins_answers_every_one_and_exits_at_once(self):
        raise_file_limit(self, 3000 + 512)
        burst = Burst(self.server.port, guesses(3000, "chefnobody"))
        code, took, log = self.stop_after(burst, 0.05)
        print("SIGTERM as 3000 logins came: exit %d after %.2f s; %d without a reply"
              % (code, took, len(burst.unanswered())), file=sys.stderr)
        self.assertEqual(code, 0)
        self.assertLess(took, self.PATIENCE)
        self.check_every_reply(burst, log, (WRONG, BUSY))

    def test_sigterm_while_logins_wait_on_the_limiter_answers_each(self):
        self.register("chefstop")
        # Guesses at names nobody has fill the hashing line; then logins of one name
        # from one address, five checked at once and the others waiting for them.
        requests = guesses(400, "chefnobody") + [post_bytes("user/user_login.lua", {
            "username": "chefstop", "password": "wrong-%d" % n, "uuid": 5}) for n in range(40)]
        burst = Burst(self.server.port, requests)
        code, took, log = self.stop_after(burst, 0.5)
        print("SIGTERM while 40 logins wait behind 400: exit %d after %.2f s; %d without a reply"
              % (code, took, len(burst.unanswered())), file=sys.stderr)
        self.assertEqual(code, 0)
        self.assertLess(took, self.PATIENCE)
        self.check_every_reply(burst, log, (WRONG, BUSY))

    def test_a_stopping_limit_ends_every_wait(self):
        limit = throttle.Throttle(1, 300)
        loop = asyncio.new_event_loop()
        waiter = threading.Thread(target=loop.run_forever)
        waiter.start()
        try:
            def reserve():
                return asyncio.run_coroutine_threadsafe(limit.reserve("name", 0, time.monotonic() + 30), loop)

            self.assertEqual(reserve().result(10), 0)
            waiting = reserve()
            time.sleep(0.2)
            self.assertFalse(waiting.done())
            stopped = time.monotonic()
            limit.stop()
            with self.assertRaises(throttle.Stopping):
                waiting.result(10)
            self.assertLess(time.monotonic() - stopped, 1)
            with self.assertRaises(throttle.Stopping):
                reserve().result(10)
        finally:
            loop.call_soon_threadsafe(loop.stop)
            waiter.join(10)
            loop.close()


class WaitingFlood:
    """count connections, each sending request (bytes) again as soon as its reply is in
    and opening a new one when the server closes it, until hold(): then no request is
    sent any more, and each connection reads on until its reply is whole or it closes.
    lost counts the requests whose connection closed before their whole reply."""

    def __init__(self, port, count, request):
        self.port, self.request = port, request
        self.replies = self.lost = 0
        self._holding = threading.Event()
        self._selector = selectors.DefaultSelector()
        self._thread = threading.Thread(target=self._run, args=(count,))
        self._thread.start()

    def hold(self):
        self._holding.set()

    def join(self, timeout):
        self._thread.join(timeout)
        return not self._thread.is_alive()

    def _open(self):
        if self._holding.is_set():
            return
        try:
            connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
            connection.sendall(self.request)
        except OSError:
            return  # the server is gone: nothing was sent
        connection.setblocking(False)
        self._selector.register(connection, selectors.EVENT_READ, bytearray())

    def _run(self, count):
        for _ in range(count):
            self._open()
        give_up = None
        while self._selector.get_map():
            if give_up is None and self._holding.is_set():
                give_up = time.monotonic() + 30
            if give_up is not None and time.monotonic() > give_up:
                break
            for key, _ in self._selector.select(0.1):
                try:
                    chunk = key.fileobj.recv(65536)
                except (BlockingIOError, InterruptedError):
                    continue
                except OSError:
                    chunk = b""
                key.data.extend(chunk)
                whole = whole_reply(key.data)
                if whole is not None:
                    self.replies += 1
                    closing = b"connection: close" in bytes(key.data[:whole]).lower()
                    del key.data[:whole]
                    if not self._holding.is_set() and not closing:
                        try:
                            key.fileobj.sendall(self.request)
                            continue
                        except OSError:
                            pass
                    chunk = b""
                elif not chunk:
                    # Each connection open has a request waiting for its reply.
                    self.lost += 1
                if not chunk:
                    self._selector.unregister(key.fileobj)
                    key.fileobj.close()
                    self._open()
        for key in list(self._selector.get_map().values()):
            self.lost += 1
            key.fileobj.close()
        self._selector.close()


class WaitingFloodTest(BurstSteps, ServerTest):
    CONNECTIONS, SECONDS = 1500, 4
    # Seconds an honest request may take beside the flood: its own bound is a second,
    # while workers asleep behind full held-reply places took three and more.
    PATIENCE = 1
    # Seconds from SIGTERM to the exit: the server's own bound is two, the rest is room
    # for a loaded machine.
    STOP_PATIENCE = 5

    def test_a_flood_of_logins_told_to_wait_holds_no_worker_and_a_stop_answers_each(self):
        raise_file_limit(self, self.CONNECTIONS + 512)
        key, user = self.owner()
        steps = self.honest_steps(key, user)
        self.register("chefheld")
        for n in range(5):
            self.assertEqual(self.login("chefheld", "wrong-%d" % n, uuid=5)["message"], WRONG)
        # Each told to wait, its reply held back a second: more than the places for them.
        flood = WaitingFlood(self.server.port, self.CONNECTIONS, post_bytes(
            "user/user_login.lua", {"username": "chefheld", "password": "pot4rice1", "uuid": 5}))
        try:
            time.sleep(1)
            stop = time.monotonic() + self.SECONDS
            timed = self.time_steps(steps, lambda: time.monotonic() > stop, 3)
            replied = flood.replies
            # No more requests, and SIGTERM while the last ones wait for their replies.
            flood.hold()
            time.sleep(0.05)
            sent = time.monotonic()
            self.server.process.send_signal(signal.SIGTERM)
            try:
                code = self.server.process.wait(60)
            finally:
                took = time.monotonic() - sent
            self.assertTrue(flood.join(60))
        finally:
            flood.hold()
            flood.join(60)
        print("%d connections of logins told to wait (%d replies before the stop): %s; SIGTERM: exit %d after "
              "%.2f s, %d requests without a reply" % (self.CONNECTIONS, replied, "; ".join(
                  "%s %.2f s median, %.2f s at most" % (what, statistics.median(seconds), max(seconds))
                  for what, seconds in timed.items()), code, took, flood.lost), file=sys.stderr)
        self.assertGreater(replied, self.CONNECTIONS)
        for what, seconds in timed.items():
            with self.subTest(what):
                self.assertLess(max(seconds), self.PATIENCE)
        self.assertEqual(code, 0)
        self.assertLess(took, self.STOP_PATIENCE)
        self.assertEqual(flood.lost, 0)
