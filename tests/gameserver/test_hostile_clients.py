"""The server against a web page and busy local clients: a GET changes nothing and another
site's requests are refused, hostile uploads cost bounded memory, every log line is one
record, a refusal's pause holds no place of another request, and connections kept busy
shut no honest request out."""
import contextlib
import http.client
import json
import os
import re
import selectors
import signal
import socket
import sqlite3
import statistics
import sys
import threading
import time
import urllib.parse
from unittest import mock

import gameserver_process
from test_gameserver import ServerTest
from test_logins import peak_memory
from test_requests import IdleConnections, SelectorClients, raise_file_limit, threads_of

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import forms  # noqa: E402
import gameserver  # noqa: E402
import serving  # noqa: E402
from store import Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
PASSWORD_WAIT = re.compile(r"密码错误次数过多，请(\d+)秒后再试")
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


def every_path():
    store = Store(":memory:", Tables(RESOURCES))
    try:
        return sorted(gameserver.GameServer(store, 2, test_clock=True).routes)
    finally:
        store.close()


def request(port, method, path, body=None, headers=None, timeout=30, address=None):
    """(HTTP status, body) of one request on a connection of its own (from a loopback
    address of its own, when given)."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout,
                                            source_address=None if address is None else (address, 0))
    try:
        connection.request(method, "/zrelease/" + path, body, headers or {})
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


class HostileSteps:
    arguments = ("--test-clock", "--verbose")

    def player(self, name="chefweb1", uuid=1):
        user = self.register(name)["userData"]["userID"]
        self.assertEqual(self.login(name, uuid=uuid)["status"], 1)
        self.assertEqual(self.server.first("user/newdata.lua", userID=user)["status"], 1)
        return user

    def snapshot(self):
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db:
            return list(db.iterdump())

    def lock(self, name):
        """Five wrong passwords of a registered name from 127.0.0.1: its logins from there
        (but its trusted device's) are refused, each refusal held back."""
        self.register(name)
        for n in range(5):
            self.login(name, "wrong-%d" % n, uuid=5)
        return urllib.parse.urlencode({"username": name, "password": "pot4rice1", "uuid": 5})


class WebPageTest(HostileSteps, ServerTest):
    def test_a_get_changes_nothing_and_another_sites_request_is_refused(self):
        user = self.player()
        form = {"username": "chefweb2", "password": "pot4rice1", "mail": "", "uuid": 1, "userID": user,
                "token": gameserver_process.SESSIONS[user], "advance": 86400, "channel": "web",
                "data": json.dumps({"gamedata": {"jinbi": 99}}), "qiandao_id": 2, "duihuama": "SAVLEN2026"}
        query = urllib.parse.urlencode(form)
        clock = self.server.post("ios/time.lua")[0]
        before = self.snapshot()
        for path in every_path():
            with self.subTest(path=path):
                status, _ = request(self.server.port, "GET", path + "?" + query)
                self.assertEqual(status, 200 if path in gameserver.GET_PATHS else 405)
                # A browser's request of another page, whatever it asks.
                for site in ("cross-site", "same-site"):
                    for method, body in (("GET", None), ("POST", query)):
                        headers = dict(FORM, **{"Sec-Fetch-Site": site})
                        status, _ = request(self.server.port, method, path, body, headers)
                        self.assertEqual(status, 403, (site, method))
                # A body that is no form (a page's plain-text post).
                status, _ = request(self.server.port, "POST", path, query, {"Content-Type": "text/plain"})
                self.assertEqual(status, 415)
        self.assertEqual(self.snapshot(), before)
        self.assertLess(self.server.post("ios/time.lua")[0] - clock, 600)
        # The game's own requests: a form posted, the clock read with a GET.
        for site in ((), (("Sec-Fetch-Site", "same-origin"),), (("Sec-Fetch-Site", "none"),)):
            self.assertEqual(request(self.server.port, "GET", "ios/time.lua", headers=dict(site))[0], 200)
        status, body = request(self.server.port, "POST", "user/register.lua", urllib.parse.urlencode(
            {"username": "chefweb3", "password": "pot4rice1", "mail": ""}), FORM)
        self.assertEqual((status, json.loads(body)["result"][0]["status"]), (200, 1))


class HostileUploadTest(HostileSteps, ServerTest):
    CLIENTS = 16

    def test_parallel_hostile_uploads_cost_bounded_memory(self):
        users = [self.player("chefup%02d" % n, uuid=n + 1) for n in range(self.CLIENTS)]
        budget = serving.MAX_BODY - 300
        # Deep nesting, and a flat list of many values: 1 MiB bodies each.
        documents = ("%5B" * (budget // 6) + "%5D" * (budget // 6), "%5B" + "0%2C" * (budget // 4 - 1) + "0%5D")
        answers = []

        def upload(n):
            body = urllib.parse.urlencode({"userID": users[n], "uuid": n + 1,
                                           "token": gameserver_process.SESSIONS[users[n]]})
            body += "&data=" + documents[n % 2]
            self.assertLessEqual(len(body), serving.MAX_BODY)
            status, reply = request(self.server.port, "POST", "user/updatedata.lua", body, FORM)
            answers.append((status, json.loads(reply)["result"][0]["status"]))

        before = peak_memory(self.server.process.pid)
        clients = [threading.Thread(target=upload, args=(n,)) for n in range(self.CLIENTS)]
        for client in clients:
            client.start()
        for client in clients:
            client.join(120)
        peak = peak_memory(self.server.process.pid)
        print("%d parallel 1 MiB hostile uploads: server peak %.0f MB (%.0f MB before them)"
              % (self.CLIENTS, peak / 2 ** 20, before / 2 ** 20), file=sys.stderr)
        self.assertEqual(answers, [(200, 0)] * self.CLIENTS)
        self.assertLess(peak, 150 * 2 ** 20)
        # A real upload still goes through.
        answer = self.server.first("user/updatedata.lua", userID=users[0], uuid=1,
                                   data=json.dumps({"gamedata": {"jinbi": 7},
                                                    "cailiao": {str(n): 5 for n in range(1, 13)}}))
        self.assertEqual(answer["status"], 1)


class LogLinesTest(HostileSteps, ServerTest):
    CONNECTIONS = 2000

    def test_every_line_is_one_record_with_2000_connections_at_once(self):
        raise_file_limit(self, self.CONNECTIONS + 256)
        own = b"Host: 127.0.0.1:%d\r\n" % self.server.port
        # Each writes a line: a request line (verbose), or a refusal.
        kinds = (b"GET /zrelease/ios/time.lua HTTP/1.1\r\n" + own + b"Connection: close\r\n\r\n",
                 b"GET /zrelease/user/data.lua HTTP/1.1\r\n" + own + b"Connection: close\r\n\r\n",
                 b"GET /zrelease/ios/time.lua HTTP/1.1\r\n" + own + b"Origin: http://evil.example\r\n\r\n",
                 b"GARBAGE\r\n\r\n")
        # Each sends at once (one that sends nothing may give way to the next), and all
        # are read only once all have sent.
        connections = []
        for n in range(self.CONNECTIONS):
            connection = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
            connection.sendall(kinds[n % len(kinds)])
            connections.append(connection)
        answered = 0
        for connection in connections:
            with connection:
                answered += connection.makefile("rb").readline().startswith(b"HTTP/1.")
        self.assertEqual(answered, self.CONNECTIONS)
        log = self.server.stop()
        # One record a line: no line blank, none holding two.
        record = re.compile(r"gameserver: (?:(?!gameserver:)[ -~])+")
        lines = log.split("\n")
        self.assertEqual(lines[-1], "")
        broken = [line for line in lines[:-1] if not record.fullmatch(line)]
        self.assertEqual(broken, [])
        self.assertGreaterEqual(len(lines) - 1, self.CONNECTIONS)


class FormsTest(ServerTest):
    def test_a_form_reads_as_the_standard_library_reads_it(self):
        step = forms.UNQUOTE_CHUNK
        bodies = ("", "a=1&b=2", "a=1&a=2", "a&b=&=c&&", "name=%E5%A4%A7%E5%8E%A8+GM", "x=%zz%4&y=%",
                  "k=%E4%B8%AD+%F0%9F%98%80", "&".join("f%d=1" % n for n in range(64)),
                  # Escapes across the steps in which a long value is decoded.
                  "data=" + "a" * (step - 7) + "%E4%B8%AD" * 3 + "%5B" * step,
                  "data=" + "b" * (step - 6) + "%5B%5D" + "c" * step)
        for body in bodies:
            with self.subTest(body=body[:40]):
                expected = {name: values[0] for name, values in
                            urllib.parse.parse_qs(body, keep_blank_values=True, max_num_fields=64).items()}
                self.assertEqual(forms.read_form(body, 64), expected)
        with self.assertRaises(ValueError):
            forms.read_form("&".join("f%d=1" % n for n in range(65)), 64)

    def test_a_document_is_bounded_before_objects_are_built(self):
        snapshot = {"gamedata": {"k%d" % n: n for n in range(1000)}, "cailiao": {str(n): n for n in range(999)}}
        cases = ((json.dumps(snapshot), True), ("[" * 8 + "]" * 8, True), ("[" * 9 + "]" * 9, False),
                 ('{"a": "' + "[" * 50 + '"}', True), ('"\\\"[[[[[[[[[["', True),
                 ("[" + "0," * forms.MAX_ITEMS + "0]", False), ("[" + "0," * (forms.MAX_ITEMS - 2) + "0]", True),
                 ("[" * 400000, False), ("{" + '"a":{' * 9 + "}" * 10, False))
        for text, accepted in cases:
            with self.subTest(text=text[:30]), mock.patch.object(forms.json, "loads", wraps=json.loads) as loads:
                if accepted:
                    self.assertEqual(forms.read_document(text), json.loads(text))
                else:
                    with self.assertRaises(ValueError):
                        forms.read_document(text)
                    loads.assert_not_called()


class CyclingClients(SelectorClients):
    """count keep-alive connections, each sending request (bytes) again as soon as its
    reply is in, and opening a new connection when the server closes one, until stop()."""

    def __init__(self, port, count, request):
        self.request = request
        self.replies = 0
        super().__init__(port, count)

    def _open(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        connection.setblocking(False)
        connection.sendall(self.request)
        self._selector.register(connection, selectors.EVENT_READ, bytearray())

    def _run(self, count):
        for _ in range(count):
            self._open()
        while not self._stop.is_set():
            for key, _ in self._selector.select(0.1):
                try:
                    chunk = key.fileobj.recv(65536)
                except (BlockingIOError, InterruptedError):
                    continue
                except OSError:
                    chunk = b""
                key.data.extend(chunk)
                while self._take_reply(key.data):
                    self.replies += 1
                    try:
                        key.fileobj.sendall(self.request)
                    except OSError:
                        chunk = b""
                if not chunk:
                    self._selector.unregister(key.fileobj)
                    key.fileobj.close()
                    self.reopened += 1
                    self._open()

    @staticmethod
    def _take_reply(data):
        end = data.find(b"\r\n\r\n")
        if end < 0:
            return False
        length = re.search(rb"Content-Length: (\d+)", bytes(data[:end]))
        whole = end + 4 + (int(length.group(1)) if length else 0)
        if len(data) < whole:
            return False
        del data[:whole]
        return True


class HeldRefusalTest(HostileSteps, ServerTest):
    # A low file limit: few connections may be open at once.
    file_limit = serving.FILE_HEADROOM + 40

    @staticmethod
    def watch(connections, arrivals):
        """Notes when each connection's reply begins to arrive."""
        with selectors.DefaultSelector() as selector:
            for connection in connections:
                selector.register(connection, selectors.EVENT_READ)
            deadline = time.monotonic() + 20
            while len(arrivals) < len(connections) and time.monotonic() < deadline:
                for key, _ in selector.select(0.1):
                    arrivals[key.fileobj] = time.monotonic()
                    selector.unregister(key.fileobj)

    def test_a_refusals_pause_holds_no_place_of_another_request(self):
        user = self.player()
        form = self.lock("chefheld")
        places = 40 - max(1, 40 // 4)
        request_bytes = ("POST /zrelease/user/user_login.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s"
                         % (len(form), form)).encode()
        refusals = []
        for _ in range(places):
            connection = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
            connection.sendall(request_bytes)
            refusals.append(connection)
        sent = time.monotonic()
        arrivals = {}
        watcher = threading.Thread(target=self.watch, args=(refusals, arrivals))
        watcher.start()
        time.sleep(0.2)
        # Every place is taken by a refusal being held; an honest request comes in.
        self.assertEqual(self.server.first("user/data.lua", userID=user)["status"], 1)
        honest = time.monotonic() - sent
        watcher.join(30)
        for connection in refusals:
            with connection:
                reply = connection.makefile("rb").read()
                self.assertIn(b"Connection: close", reply)
                self.assertRegex(json.loads(reply.split(b"\r\n\r\n", 1)[1])["result"][0]["message"], PASSWORD_WAIT)
        held = [when - sent for when in arrivals.values()]
        self.assertEqual(len(held), places)
        # The honest reply came before the held ones, which came after their pause.
        self.assertLess(honest, min(held))
        self.assertGreaterEqual(max(held), gameserver.THROTTLED_PAUSE)


class BusyClientsTest(HostileSteps, ServerTest):
    CYCLERS, SAMPLES = 600, 10
    # Seconds an honest request may take: generous, as the machine may be busy too.
    PATIENCE = 60
    # Server threads at most while connections cycle quick reads: no connection kept
    # alive holds one (hundreds of threads took turns with the honest request's).
    MOST_THREADS = 64

    def test_600_cycling_connections_shut_no_honest_request_out(self):
        raise_file_limit(self, self.CYCLERS + 512)
        user = self.player()
        form = self.lock("chefbusy")
        honest = urllib.parse.urlencode({"userID": user, "token": gameserver_process.SESSIONS[user]})
        # Quick reads and refusals (each held back a second), sent again at each reply;
        # the reads first, so the threads counted are theirs.
        kinds = (("clock reads", "GET /zrelease/ios/time.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
                 ("held refusals", "POST /zrelease/user/user_login.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s"
                  % (len(form), form)))
        for what, cycled in kinds:
            with self.subTest(what):
                cyclers = CyclingClients(self.server.port, self.CYCLERS, cycled.encode())
                times, threads = [], 0
                try:
                    time.sleep(2)
                    # Honest requests while the cyclers have not gone round once (a held
                    # refusal takes a second), SAMPLES at least.
                    give_up = time.monotonic() + self.PATIENCE
                    while len(times) < self.SAMPLES or (cyclers.replies <= self.CYCLERS
                                                        and time.monotonic() < give_up):
                        threads = max(threads, threads_of(self.server.process.pid))
                        start = time.monotonic()
                        # Its own connection, as the game's.
                        status, reply = request(self.server.port, "POST", "user/data.lua", honest, FORM,
                                                self.PATIENCE)
                        self.assertEqual((status, json.loads(reply)["result"][0]["status"]), (200, 1))
                        times.append(time.monotonic() - start)
                        time.sleep(0.05)
                finally:
                    cyclers.stop()
                print("%d keep-alive connections cycling %s (%d replies, %d opened again): honest requests "
                      "%.2f s median, %.2f s at most; server threads at most %d"
                      % (self.CYCLERS, what, cyclers.replies, cyclers.reopened, statistics.median(times),
                         max(times), threads), file=sys.stderr)
                self.assertGreater(cyclers.replies, self.CYCLERS)
                # Every honest request is answered (none is shut out until its time-out).
                self.assertLess(max(times), self.PATIENCE)
                if what == "clock reads":
                    self.assertLess(threads, self.MOST_THREADS)


class QuietCyclingClients(CyclingClients):
    """Cycling clients that stop opening connections once the server is gone."""

    def _open(self):
        try:
            super()._open()
        except OSError:
            pass


class StopTest(HostileSteps, ServerTest):
    # Seconds from SIGTERM to the exit: the server's own bound is two, the rest is room
    # for a loaded machine.
    PATIENCE = 5
    HELD = 20
    LATE = 20

    def test_sigterm_in_a_busy_moment_stops_the_server_with_what_it_holds_sent(self):
        raise_file_limit(self, 2048)
        user = self.player()
        refused = self.lock("chefstop")
        refusal = ("POST /zrelease/user/user_login.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s"
                   % (len(refused), refused)).encode()
        stopping = threading.Event()

        def guess(n):
            # Names nobody has: each guess takes a hash, none is held back by a limit.
            client = self.server.at("127.0.3.%d" % (n + 1))
            for tries in range(10 ** 6):
                if stopping.is_set():
                    return
                with contextlib.suppress(Exception):
                    client.first("user/user_login.lua", username="chefnone%d_%d" % (n, tries), password="guess",
                                 uuid=n)

        guessers = [threading.Thread(target=guess, args=(n,)) for n in range(24)]
        for guesser in guessers:
            guesser.start()
        busy = (QuietCyclingClients(self.server.port, 100, refusal),
                QuietCyclingClients(self.server.port, 600,
                                    b"GET /zrelease/ios/time.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
                IdleConnections(self.server.port, 300))
        held = []
        try:
            time.sleep(2)
            # Answered just before the signal: it must be in the database after.
            answer = self.server.first("user/updatedata.lua", userID=user, uuid=1,
                                       data=json.dumps({"gamedata": {"jinbi": 4321}}))
            self.assertEqual(answer["status"], 1)
            # Refusals the server holds back a second when the signal comes.
            for _ in range(self.HELD):
                connection = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
                connection.sendall(refusal)
                held.append(connection)
            time.sleep(0.5)
            # And refusals sent just before it: the loop may not have read them yet.
            for _ in range(self.LATE):
                connection = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
                connection.sendall(refusal)
                held.append(connection)
            sent = time.monotonic()
            self.server.process.send_signal(signal.SIGTERM)
            try:
                code = self.server.process.wait(60)
            finally:
                took = time.monotonic() - sent
            replies = []
            for connection in held:
                with contextlib.suppress(OSError):
                    replies.append(connection.makefile("rb").read())
        finally:
            stopping.set()
            for clients in busy:
                clients.stop()
            for guesser in guessers:
                guesser.join(30)
            for connection in held:
                connection.close()
        print("SIGTERM while busy: the server exited %d after %.2f s" % (code, took), file=sys.stderr)
        self.assertEqual(code, 0)
        self.assertLess(took, self.PATIENCE)
        # Each refusal was answered before the server went: the reply it held, or 503
        # when its answer had not begun.
        self.assertEqual(len(replies), self.HELD + self.LATE)
        for reply in replies:
            head, _, body = reply.partition(b"\r\n\r\n")
            if head.startswith(b"HTTP/1.1 503"):
                self.assertEqual(body, b"server stopping\n")
            else:
                self.assertRegex(json.loads(body)["result"][0]["message"], PASSWORD_WAIT)
        print("held refusals answered: %d, answered 503: %d"
              % (sum(not reply.startswith(b"HTTP/1.1 503") for reply in replies),
                 sum(reply.startswith(b"HTTP/1.1 503") for reply in replies)), file=sys.stderr)
        self.server.stop()
        self.server = gameserver_process.GameServerProcess("--db", self.db)
        self.assertEqual(self.server.first("user/data.lua", userID=user)["gamedata"]["jinbi"], 4321)
