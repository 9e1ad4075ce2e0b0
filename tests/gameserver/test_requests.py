"""Requests as the server reads and logs them: a whole request within its deadline, and
log lines that show outside text escaped and cut, or only counted."""
import json
import os
import select
import socket
import struct
import sys
import threading
import time

from test_gameserver import ServerTest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "gameserver"))
import gameserver  # noqa: E402
from store import Store  # noqa: E402
from tables import Tables  # noqa: E402

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "..", "resources")


class DeadlineTest(ServerTest):
    class QuickHandler(gameserver.Handler):
        # One second for a request, five for each read: a byte every quarter second
        # keeps every read alive.
        timeout = 5
        deadline = 1

    def open_for(self, connection, head, trickle, seconds=4):
        """Sends head, then one byte of trickle every quarter second; the seconds until
        the server closed the connection (None when it stayed open)."""
        start = time.monotonic()
        connection.sendall(head)
        for byte in trickle:
            if time.monotonic() - start > seconds:
                return None
            readable, _, _ = select.select([connection], [], [], 0.25)
            if readable:
                try:
                    if connection.recv(4096) == b"":
                        return time.monotonic() - start
                except ConnectionError:
                    return time.monotonic() - start
            try:
                connection.sendall(bytes([byte]))
            except ConnectionError:
                return time.monotonic() - start
        return None

    def test_a_request_trickling_in_is_cut_off_at_its_deadline(self):
        store = Store(":memory:", Tables(RESOURCES))
        server = gameserver.Server(("127.0.0.1", 0), self.QuickHandler)
        server.game = gameserver.GameServer(store, 2)
        server.verbose = False
        serving = threading.Thread(target=server.serve_forever)
        serving.start()
        try:
            line = b"POST /zrelease/ios/time.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            for what, head, trickle in (("headers", line, b"X-Slow: " + b"a" * 100),
                                        ("body", line + b"Content-Length: 100\r\n\r\n", b"b" * 100)):
                with self.subTest(what), socket.create_connection(server.server_address, timeout=10) as connection:
                    closed = self.open_for(connection, head, trickle)
                    self.assertIsNotNone(closed, "the connection stayed open")
                    self.assertLess(closed, 2.5)
            # A request sent at once is answered as ever.
            with socket.create_connection(server.server_address, timeout=10) as connection:
                connection.sendall(line + b"Content-Length: 0\r\n\r\n")
                self.assertTrue(connection.recv(4096).startswith(b"HTTP/1.1 200"))
        finally:
            server.shutdown()
            server.server_close()
            serving.join(10)
            store.close()


class LogTest(ServerTest):
    arguments = ("--verbose",)

    def test_outside_text_reaches_the_log_escaped_and_cut(self):
        self.register()
        user = self.login(uuid=1)["userData"]["userID"]
        forged = "\ngameserver: forged \x1b[2J"
        members = {"level": 500, "name" + forged: 1}
        members.update({"k%d" % n: n for n in range(25000)})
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

        log = self.server.stop()
        lines = log.splitlines()
        self.assertTrue(all(line.startswith("gameserver: ") for line in lines), lines)
        self.assertNotIn("\x1b", log)
        self.assertLess(max(len(line) for line in lines), 300)
        self.assertIn("gameserver: connection from 127.0.0.1 dropped by the client (ConnectionResetError)", lines)
        self.assertIn("gameserver: upload of player %d: 1 members refused for their values: "
                      "gamedata.level (not an integer within 1..100), 25002 unknown\n" % user, log)
        self.assertIn("wrong passwords for account 'x\\ngameserver: forged \\x1b[2Jyyy", log)
        self.assertIn("GET '/zrelease/path\\x1b[2Jzzz", log)
