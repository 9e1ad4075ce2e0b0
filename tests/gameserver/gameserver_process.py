"""Starts tools/gameserver on a free port of 127.0.0.1 for one test and talks to it.

Like the game, it keeps the session token of each player's last login reply and sends
it with that player's requests (a request given its own "token" sends that one; token
None sends none). The tokens live in SESSIONS, beside the processes, so a restarted
server (whose sessions survive in its database) is talked to as before; a test clears
it when it starts.

A process made with file_limit=N runs under a limit of N open files (ulimit -n N).

A process made with take_over=True (the end-to-end tests, whose players the game logs
in) takes over a player's session when the server says it has ended: it writes a new
one into the server's database (--db) and sends the request again."""
import contextlib
import copy
import hashlib
import http.client
import json
import os
import resource
import secrets
import sqlite3
import subprocess
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SERVER = os.path.join(ROOT, "tools", "gameserver", "gameserver.py")
# Debian's own python3, which serves the server's python3-icu, whatever runs the tests.
SERVER_PYTHON = "/usr/bin/python3"
# The current session token of each user id this test logged in.
SESSIONS = {}
# The server's answer to a request whose session is not the player's current one.
ENDED_SESSION = "登录已失效，请重新登录"


def _keep_session(reply):
    for answer in reply.get("result", []) if isinstance(reply, dict) else []:
        account = answer.get("userData") if isinstance(answer, dict) else None
        if isinstance(account, dict) and "token" in answer and "userID" in account:
            SESSIONS[account["userID"]] = answer["token"]


class GameServerProcess:
    def __init__(self, *arguments, take_over=False, file_limit=None):
        arguments = [str(argument) for argument in arguments]
        self.db = arguments[arguments.index("--db") + 1] if "--db" in arguments else None
        self.take_over = take_over and self.db is not None
        limit = None if file_limit is None else lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (file_limit,) * 2)
        self.process = subprocess.Popen([SERVER_PYTHON, SERVER, "--port", "0", *arguments], preexec_fn=limit,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The log is read as it comes, so a test can wait for a line the server writes
        # on a thread of its own (a connection's end) before it stops the server.
        self._log_parts = []
        self._log_changed = threading.Condition()
        self._log_reader = threading.Thread(target=self._read_log, daemon=True)
        self._log_reader.start()
        line = self.process.stdout.readline()
        if not line.startswith("PORT "):
            raise RuntimeError("the game server did not start: %r %s" % (line, self.stop()))
        self.port = int(line.split()[1])
        # The loopback address requests are sent from (None: the system's choice).
        self.source = None
        self.base = "http://127.0.0.1:%d/zrelease/" % self.port

    def _read_log(self):
        for line in self.process.stderr:
            with self._log_changed:
                self._log_parts.append(line)
                self._log_changed.notify_all()

    def wait_for_log(self, text, timeout=10):
        """True once the server's log holds text; False when it does not within timeout."""
        deadline = time.monotonic() + timeout
        with self._log_changed:
            while text not in "".join(self._log_parts):
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._log_changed.wait(remaining)
            return True

    def stop(self):
        """Stops the server (once); returns what it wrote to stderr."""
        if self.process.stderr.closed:
            return self.log
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=10)
        self._log_reader.join(timeout=10)
        with self._log_changed:
            self.log = "".join(self._log_parts)
        self.process.stdout.close()
        self.process.stderr.close()
        return self.log

    def at(self, address):
        """This server as a client at another loopback address (127.x.y.z) talks to it."""
        other = copy.copy(self)
        other.source = address
        return other

    def raw(self, path, body=None, base=None):
        """(HTTP status, body bytes) of a POST of body (a GET when None)."""
        data = body.encode() if isinstance(body, str) else body
        if self.source is not None:
            return self._raw_from(self.source, (base or self.base) + path, data)
        request = urllib.request.Request((base or self.base) + path, data=data)
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                return response.status, response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def _raw_from(self, address, url, data):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10, source_address=(address, 0))
        try:
            headers = {} if data is None else {"Content-Type": "application/x-www-form-urlencoded"}
            connection.request("GET" if data is None else "POST", urllib.parse.urlsplit(url).path, data, headers)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def post(self, path, **fields):
        """The reply's "result" of a form POST, with the player's session token."""
        if "token" not in fields and "userID" in fields:
            try:
                token = SESSIONS.get(int(fields["userID"]))
            except (TypeError, ValueError):
                token = None
            fields["token"] = token
        if fields.get("token", "") is None:
            del fields["token"]
        status, body = self.raw(path, urllib.parse.urlencode(fields))
        assert status == 200, (path, status, body)
        reply = json.loads(body)
        _keep_session(reply)
        first = reply["result"][0] if reply.get("result") else None
        if self.take_over and isinstance(first, dict) and first.get("message") == ENDED_SESSION:
            fields["token"] = self.new_session(int(fields["userID"]))
            status, body = self.raw(path, urllib.parse.urlencode(fields))
            assert status == 200, (path, status, body)
            reply = json.loads(body)
        return reply["result"]

    def new_session(self, user_id):
        """A session of the player made in the server's database, ending the game's; it
        was last used now on the server's clock."""
        token = secrets.token_urlsafe(32)
        now = self.post("ios/time.lua")[0]
        with contextlib.closing(sqlite3.connect(self.db, timeout=10)) as db, db:
            db.execute("INSERT OR REPLACE INTO sessions (user_id, token_hash, last_used) VALUES (?, ?, ?)",
                       (user_id, hashlib.sha256(token.encode()).digest(), now))
        SESSIONS[user_id] = token
        return token

    def first(self, path, **fields):
        return self.post(path, **fields)[0]
