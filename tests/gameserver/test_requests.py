"""Requests as the server reads and logs them: a whole request within its deadline, idle
connections that keep out no request under a low file limit, an HTTP error and one log
line for each malformed or foreign request, and log lines that show outside text escaped
and cut, or only counted."""
import json
import os
import resource
import select
import selectors
import socket
import statistics
import struct
import sys
import threading
import time

from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import serving  # noqa: E402



class DeadlineTest(ServerTest):
    # Seconds a slow sender may stay: the head's deadline or the body's grace, and room
    # for a loaded machine (a request trickling in had 30 s).
    PATIENCE = 15

    def open_for(self, connection, head, trickle, step=0.25):
        """Sends head, then trickle one piece every step seconds; the seconds until the
        server closed the connection (None when it stayed open PATIENCE seconds, or
        replied instead)."""
        start = time.monotonic()
        connection.sendall(head)
        for piece in trickle:
            if time.monotonic() - start > self.PATIENCE:
                return None
            readable, _, _ = select.select([connection], [], [], step)
            if readable:
                try:
                    if connection.recv(4096) == b"":
                        return time.monotonic() - start
                except ConnectionError:
                    return time.monotonic() - start
                return None
            try:
                connection.sendall(piece)
            except ConnectionError:
                return time.monotonic() - start
        return None

    def test_slow_heads_and_bodies_are_cut_off_and_logged(self):
        line = b"POST /zrelease/ios/time.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        form = b"Content-Type: application/x-www-form-urlencoded\r\n"
        slow = (("headers", line, [b"a"] * 400),
                ("body", line + form + b"Content-Length: 100000\r\n\r\n", [b"b"] * 400))
        for what, head, trickle in slow:
            with self.subTest(what), socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as connection:
                closed = self.open_for(connection, head, trickle)
                self.assertIsNotNone(closed, "the connection stayed open")
                self.assertGreaterEqual(closed, min(serving.HEAD_DEADLINE, serving.BODY_GRACE) - 0.5)
        # A body faster than the floor (four times) is read however long it takes.
        step, seconds = 0.125, serving.BODY_GRACE + 2
        piece = b"b" * (serving.BODY_FLOOR * 4 // 8)
        length = len("pad=") + len(piece) * int(seconds / step)
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as connection:
            connection.sendall(line + form + b"Content-Length: %d\r\n\r\npad=" % length)
            for _ in range(int(seconds / step)):
                time.sleep(step)
                connection.sendall(piece)
            self.assertTrue(connection.recv(4096).startswith(b"HTTP/1.1 200"))
        log = self.server.stop()
        self.assertIn("gameserver: connection from 127.0.0.1 cut off: its request's head took more than %d s"
                      % serving.HEAD_DEADLINE, log)
        self.assertIn("gameserver: connection from 127.0.0.1 cut off: its body came at less than %d bytes a second"
                      % serving.BODY_FLOOR, log)


class LogTest(ServerTest):
    arguments = ("--verbose",)

    def test_outside_text_reaches_the_log_escaped_and_cut(self):
        self.register()
        user = self.login(uuid=1)["userData"]["userID"]
        forged = "\ngameserver: forged \x1b[2J"
        members = {"level": 500, "name" + forged: 1}
        members.update({"k%d" % n: n for n in range(5000)})
        answer = self.server.first("user/updatedata.lua", userID=user, uuid=1,
                                   data=json.dumps({"gamedata": members, "group" + forged: {}}))
        self.assertEqual(answer["status"], 1)
        # Wrong passwords of a name that is all outside text: the throttle's line names it.
        for n in range(5):
            self.login("x" + forged + "y" * 5000, "wrong-%d" % n)
        # A request line cannot hold a line break, but other control characters pass.
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as connection:
            connection.sendall(b"GET /zrelease/path\x1b[2J" + b"z" * 5000 + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            self.assertTrue(connection.recv(4096).startswith(b"HTTP/1.1 404"))
            # Closed with a reset while the server waits for its next request: one line.
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        # The server learns of the reset on the connection's own thread, maybe after the
        # client has gone on.
        dropped = "gameserver: connection from 127.0.0.1 dropped by the client (ConnectionResetError)"
        self.assertTrue(self.server.wait_for_log(dropped))

        log = self.server.stop()
        lines = log.splitlines()
        self.assertTrue(all(line.startswith("gameserver: ") for line in lines), lines)
        self.assertNotIn("\x1b", log)
        self.assertLess(max(len(line) for line in lines), 300)
        self.assertIn("gameserver: connection from 127.0.0.1 dropped by the client (ConnectionResetError)", lines)
        self.assertIn("gameserver: upload of player %d: 1 members refused for their values: "
                      "gamedata.level (not an integer within 1..100), 5002 unknown\n" % user, log)
        self.assertIn("wrong passwords for account 'x\\ngameserver: forged \\x1b[2Jyyy", log)
        self.assertIn("GET '/zrelease/path\\x1b[2Jzzz", log)


class SelectorClients:
    """Connections to a port served by one thread (the subclass's _run(count)) until
    stop(), which closes them all."""

    def __init__(self, port, count):
        self.port = port
        self.reopened = 0
        self._selector = selectors.DefaultSelector()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(count,))
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join(30)
        for key in list(self._selector.get_map().values()):
            key.fileobj.close()
        self._selector.close()


class IdleConnections(SelectorClients):
    """count connections to a port that send nothing, each opened again when the server
    closes it, until stop(): a client holding idle connections open."""

    def _open(self):
        connection = socket.socket()
        connection.setblocking(False)
        connection.connect_ex(("127.0.0.1", self.port))
        self._selector.register(connection, selectors.EVENT_READ)

    def _run(self, count):
        for _ in range(count):
            self._open()
        while not self._stop.is_set():
            for key, _ in self._selector.select(0.1):
                try:
                    closed = key.fileobj.recv(1) == b""
                except (BlockingIOError, InterruptedError):
                    closed = False
                except OSError:
                    closed = True
                if closed:
                    self._selector.unregister(key.fileobj)
                    key.fileobj.close()
                    self._open()
                    self.reopened += 1


def raise_file_limit(test, wanted):
    """Lets this process open wanted files for the test."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft >= wanted:
        return
    if hard != resource.RLIM_INFINITY and hard < wanted:
        test.skipTest("this process may open only %d files" % hard)
    resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    test.addCleanup(resource.setrlimit, resource.RLIMIT_NOFILE, (soft, hard))


def threads_of(pid):
    with open("/proc/%d/status" % pid) as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))


class ConnectionFloodTest(ServerTest):
    file_limit = 1024
    IDLE, REQUESTS = 2000, 8

    def test_honest_requests_succeed_while_2000_idle_connections_are_held(self):
        raise_file_limit(self, self.IDLE + 256)
        self.register()
        user = self.login(uuid=1)["userData"]["userID"]
        self.assertEqual(self.server.first("user/newdata.lua", userID=user)["status"], 1)
        idle = IdleConnections(self.server.port, self.IDLE)
        times, most_threads = [], 0
        try:
            time.sleep(1)
            for n in range(self.REQUESTS):
                start = time.monotonic()
                # Reads, writes (the store's journal is a file too) and a login.
                answers = [self.server.first("user/data.lua", userID=user),
                           self.server.first("user/updatedata.lua", userID=user, uuid=1,
                                             data=json.dumps({"gamedata": {"jinbi": n}}))]
                if n % 4 == 0:
                    answers.append(self.login(uuid=1))
                times.append(time.monotonic() - start)
                most_threads = max(most_threads, threads_of(self.server.process.pid))
                for answer in answers:
                    self.assertEqual(answer["status"], 1, answer)
        finally:
            idle.stop()
        print("%d idle connections held (%d opened again): honest requests took %.2f s median, %.2f s at most; "
              "server threads at most %d" % (self.IDLE, idle.reopened, statistics.median(times), max(times),
                                              most_threads), file=sys.stderr)
        self.assertEqual(self.server.first("user/data.lua", userID=user)["gamedata"]["jinbi"], self.REQUESTS - 1)
        self.assertGreater(idle.reopened, 0)
        # Idle connections take no thread: the hashing threads, the honest request's and a few.
        self.assertLess(most_threads, 32)
        log = self.server.stop()
        self.assertNotIn("Traceback", log)
        self.assertNotIn("failed", log)


def exchange(port, request):
    """The HTTP status of the server's reply to raw request bytes sent on one connection
    (read until the server closes it); None when it sent no reply."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(request)
        reply = b""
        try:
            while chunk := connection.recv(65536):
                reply += chunk
        except ConnectionResetError:
            pass
    return int(reply.split(b" ", 2)[1]) if reply.startswith(b"HTTP/1.") else None


class RequestRefusalTest(ServerTest):
    def requests(self):
        """(request bytes, HTTP status): malformed, foreign, then the server's own."""
        port = self.server.port
        own = b"Host: 127.0.0.1:%d\r\n" % port
        register = (b"POST /zrelease/user/register.lua HTTP/1.1\r\n" + own
                    + b"Content-Length: 44\r\n\r\nusername=chefweb1&password=pot4rice1&mail=a%40b")
        time_at = b"GET /zrelease/ios/time.lua HTTP/1.1\r\n"
        return [
            # Request lines and targets (a token in a query is never logged).
            (b"GET http://[/ HTTP/1.1\r\n" + own + b"\r\n", 400),
            (b"GET http://[::1 HTTP/1.1\r\n" + own + b"\r\n", 400),
            (b"GET /zrelease/user/data.lua?userID=1&token=SECRETTOKEN HTTP/9\r\n" + own + b"\r\n", 400),
            (b"GET /zrelease/user/data.lua?token=SECRETTOKEN HTTP/1.1 extra\r\n" + own + b"\r\n", 400),
            (b"GARBAGE\r\n\r\n", 400),
            (b"POST /zrelease/ios/time.lua\r\n\r\n", 400),
            (b"GET /zrelease/ios/time.lua HTTP/2.0\r\n" + own + b"\r\n", 505),
            # Lines too long, sent only up to where the server stops reading (a close with
            # bytes unread resets the connection, which may cut off the reply).
            (b"GET /" + b"a" * (65537 - 5), 414),
            (b"BREW /zrelease/ios/time.lua HTTP/1.1\r\n" + own + b"\r\n", 501),
            # Headers.
            (time_at + own + b"X-Bad\r\nContent-Length: 5\r\n\r\n", 400),
            (time_at + b" folded: x\r\n" + own + b"\r\n", 400),
            (time_at + own + b"X-Folded: a\r\n b\r\n\r\n", 400),
            (time_at + own + b"X-Nul: a\x00b\r\n\r\n", 400),
            (time_at + own + b"Content-Length: x\r\n\r\n", 400),
            (time_at + own + b"Content-Length: -1\r\n\r\n", 400),
            (time_at + own + b"Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400),
            (time_at + own + b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501),
            (time_at + own + b"X-Long: " + b"a" * (65537 - 8), 431),
            # Hosts and origins of another site: a web page's requests act on nothing.
            (time_at + b"\r\n", 400),
            (time_at + own + own + b"\r\n", 400),
            (time_at + b"Host: evil.example:%d\r\n\r\n" % port, 421),
            (time_at + b"Host: 127.0.0.1.evil.example:%d\r\n\r\n" % port, 421),
            (time_at + b"Host: 127.0.0.1:%d\r\n\r\n" % (port + 1), 421),
            (b"GET http://evil.example/zrelease/ios/time.lua HTTP/1.1\r\n" + own + b"\r\n", 421),
            (register.replace(own, b"Host: evil.example\r\n"), 421),
            (register.replace(b"Content-Length", b"Origin: http://evil.example\r\nContent-Length"), 403),
            (time_at + own + b"Origin: null\r\n\r\n", 403),
            (time_at + own + b"Origin: http://127.0.0.1:%d\r\n\r\n" % (port + 1), 403),
            # An origin is its scheme, host and port, each exact (no port: port 80).
            (time_at + own + b"Origin: http://127.0.0.1\r\n\r\n", 403),
            (time_at + own + b"Origin: https://127.0.0.1:%d\r\n\r\n" % port, 403),
            (time_at + own + b"Origin: http://localhost:%d\r\n\r\n" % port, 403),
            (time_at + own + b"Origin: http://127.0.0.1:%d/\r\n\r\n" % port, 403),
            # The server's own names, with its port or none, and its own origin.
            (time_at + own + b"Connection: close\r\n\r\n", 200),
            (time_at + b"Host: localhost:%d\r\nConnection: close\r\n\r\n" % port, 200),
            (time_at + b"Host: LOCALHOST\r\nConnection: close\r\n\r\n", 200),
            (time_at + own + b"Origin: http://127.0.0.1:%d\r\nConnection: close\r\n\r\n" % port, 200),
            (time_at + b"Host: LocalHost\r\nOrigin: http://localhost:%d\r\nConnection: close\r\n\r\n" % port, 200),
            (b"GET http://127.0.0.1:%d/zrelease/ios/time.lua HTTP/1.1\r\n" % port + own + b"Connection: close\r\n\r\n",
             200),
        ]

    def test_each_refused_request_gets_an_http_error_and_one_log_line(self):
        cases = self.requests()
        for request, status in cases:
            with self.subTest(request=request[:90], status=status):
                self.assertEqual(exchange(self.server.port, request), status)
        # The server goes on, and no request acted.
        self.assertEqual(self.server.post("ios/time.lua")[1], 2)
        self.assertEqual(self.login("chefweb1")["status"], 0)
        lines = self.server.stop().splitlines()
        refused = sum(1 for _, status in cases if status != 200)
        self.assertEqual(len(lines), refused, lines)
        for line in lines:
            self.assertRegex(line, r"^gameserver: \d{3} to 127\.0\.0\.1: [ -~]+$")
            self.assertLess(len(line), 200)
        log = "\n".join(lines)
        self.assertNotIn("SECRETTOKEN", log)
        self.assertIn("gameserver: 400 to 127.0.0.1: malformed target 'http://[/'", lines)
        self.assertIn("gameserver: 421 to 127.0.0.1: Host is not this server 'evil.example'", lines)
