#!/usr/bin/env python3
"""A game server of the client's protocol, for the tests and for local play.

Listens on 127.0.0.1 only and answers the paths under PREFIX ("/zrelease/"): form-encoded
POST bodies (or a GET), JSON replies {"result": [...]}. Its state lives in SQLite
(--db, in memory by default); passwords are kept only as salted scrypt hashes.

Prints "PORT <n>" once it listens (--port 0 picks a free port), then serves until it is
sent SIGTERM or SIGINT.

    gameserver.py [--port N] [--db FILE] [--resources DIR] [--state N]
                  [--channel-id ID ...] [--announcement TEXT] [--test-clock] [--verbose]

Topic modules (friends, mail, ...) each add their paths through register(game).

Sessions: every login reply (register, user_login, youkedenglu, a channel's login)
carries a new random token in "token", which ends the player's session before. Every
path but the open ones (OPEN_PATHS, and the test paths of --test-clock) is a player path:
it is answered only when its form's "token" is the current session of its "userID".
Tokens are never logged; the database keeps only their hashes.

Login replies carry no password but a guest's, which the server made. Only a password
found wrong counts against a login: at most WRONG_PER_ADDRESS_AND_NAME of one name from
one client address and WRONG_PER_NAME of one name from all, checks of one name running at
once only while they could all still count (the rest wait for their outcome). New
accounts (registrations, guests, a channel player's first login) have a budget per
address and one for the whole server; a refusal says how long to wait. A loopback client
may send from any 127.x.y.z address, hence the limits of all addresses. Password hashes
run at most passwords.HASH_SLOTS at once; a request whose hash finds no slot before its
deadline is answered "busy".

Connections: at most Server.max_connections at once (below the process's file limit,
with room for the store), the rest wait in the listen backlog; while more than half are
open, a connection that waits for its next request is closed after a second. A request
must be read whole within REQUEST_DEADLINE seconds, or its connection is closed. A
malformed request line, header or target, a Host other than the server's own loopback
name or address, and an Origin of another site are answered with an HTTP error and one
log line.
"""
import argparse
import collections
import contextlib
import io
import json
import os
import re
import resource
import selectors
import signal
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import activities  # noqa: E402
import chest  # noqa: E402
import friends  # noqa: E402
import garden  # noqa: E402
import market  # noqa: E402
from clock import Clock  # noqa: E402
from forms import parse_int, quoted  # noqa: E402
from store import Refused, Store, WrongPassword  # noqa: E402
from tables import Tables  # noqa: E402
from throttle import Throttle  # noqa: E402
import mail  # noqa: E402
import vip  # noqa: E402

HOST = "127.0.0.1"
# The names a request's Host (and Origin) may give for this server, with its port or none.
OWN_HOST_NAMES = ("127.0.0.1", "localhost")
PREFIX = "/zrelease/"
MAX_BODY = 1024 * 1024
MAX_FIELDS = 64
# Bytes of a request line (the standard library's own bound).
MAX_REQUEST_LINE = 65536
# Seconds one read of a connection may wait, and a whole request may take to arrive.
READ_TIMEOUT = 10
REQUEST_DEADLINE = 30
# Seconds a connection waits for its next request while the server is busy (more than
# half of its connections open); also the step in which that wait checks it.
BUSY_IDLE_TIMEOUT = 1.0
# Seconds a connection that sent nothing is kept open for the next one when all are open.
GIVE_WAY_AFTER = 0.25
# Connections waiting to be accepted beyond the open ones (the kernel may hold fewer).
LISTEN_BACKLOG = 4096
# Open connections at most, and the files kept free for the store (SQLite's database and
# journals), the standard streams and the listening socket.
MAX_CONNECTIONS = 512
FILE_HEADROOM = 64
# Wrong passwords of one name from one address, and of one name from every address,
# each within its window of seconds.
WRONG_PER_ADDRESS_AND_NAME = (5, 300)
WRONG_PER_NAME = (20, 300)
# New accounts (registrations, guests, channel players' first logins) per address and
# for the whole server, each within its window of seconds.
NEW_ACCOUNTS_PER_ADDRESS = (20, 60)
NEW_ACCOUNTS_PER_SERVER = (60, 60)
# Seconds a refusal to wait is held back: a client that keeps trying spends its time,
# not the server's (a flood of instant refusals would hold up every other request).
THROTTLED_PAUSE = 1.0
# Characters of a user name the login limits key on (no account name is longer).
NAME_KEY = 64
# The form keys of the client's address and of the request's deadline (a monotonic
# time): no form field's name is a tuple.
PEER = ("peer",)
DEADLINE = ("deadline",)
# Refused upload members named in one log line.
MAX_LOGGED = 5
PASSWORD_WAIT = "密码错误次数过多，请%d秒后再试"
ACCOUNTS_WAIT = "新账号创建太频繁，请%d秒后再试"
GUESTS_WAIT = "游客账号创建太频繁，请%d秒后再试"
BUSY = "服务器繁忙，请稍后再试"
# Paths answered without a session: the clock, the logins and the announcement.
OPEN_PATHS = frozenset({"ios/time.lua", "user/register.lua", "user/user_login.lua", "user/youkedenglu.lua",
                        "user/gonggao.lua"})
# Paths only a --test-clock server has; the tests call them beside the game's own session.
TEST_PREFIX = "test/"
DEFAULT_ANNOUNCEMENT = ("欢迎来到食客小馆！\n"
                        "每天登录可领取体力和金币，新菜谱陆续上架。\n"
                        "祝各位老板生意兴隆！")
DEFAULT_RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


# The modules of the paths beyond accounts and player data; each has register(game).
TOPIC_MODULES = (friends, chest, mail, vip, market, activities, garden)


class BadRequest(Exception):
    """A request that is not of the protocol; answered with status 0."""


def _int_field(form, name):
    value = parse_int(form.get(name, ""))
    if value is None:
        raise BadRequest("%s is not a number" % name)
    return value


def is_player_path(path):
    """True when the path acts for a player and so needs the player's session."""
    return path not in OPEN_PATHS and not path.startswith(TEST_PREFIX)


def _refusal(message):
    return {"result": [{"status": 0, "message": message}]}


def _text_field(form, name):
    return form.get(name, "")


class GameServer:
    """The paths of the protocol, each a function of the form fields."""

    def __init__(self, store, state, announcement=DEFAULT_ANNOUNCEMENT, test_clock=False, seed=None):
        self.store = store
        # With a seed, the topic modules' draws (chests, market) repeat run after run;
        # tokens and passwords stay random whatever it is.
        self.seed = seed
        self.state = state
        self.announcement = announcement
        self.clock = Clock()
        self.wrong_by_address_and_name = Throttle(*WRONG_PER_ADDRESS_AND_NAME)
        self.wrong_by_name = Throttle(*WRONG_PER_NAME)
        self.new_by_address = Throttle(*NEW_ACCOUNTS_PER_ADDRESS)
        self.new_by_server = Throttle(*NEW_ACCOUNTS_PER_SERVER)
        self.routes = {
            "ios/time.lua": self.time,
            "user/register.lua": self.register,
            "user/user_login.lua": self.login,
            "user/youkedenglu.lua": self.guest,
            "user/gengxinjiangli.lua": self.news,
            "user/data.lua": self.data,
            "user/newdata.lua": self.new_data,
            "user/updatedata.lua": self.upload,
            "user/tongbunetdata.lua": self.sync_net_value,
            "user/qiandao.lua": self.signin,
            "user/gonggao.lua": self.notice,
            "user/duihuanma.lua": self.redeem,
        }
        if test_clock:
            self.routes["test/clock.lua"] = self.move_clock
        # Topic modules: each adds its own paths (and tables) here.
        for module in TOPIC_MODULES:
            module.register(self)

    def answer(self, path, form, address="", deadline=None):
        """The reply object of a known path for a client at address; None for an unknown
        path. Whatever goes wrong in a path is a status-0 reply (its transaction rolled
        back); the server goes on. Waits (for a hashing slot, for a name's running
        logins) end at deadline, a monotonic time (REQUEST_DEADLINE from now by default)."""
        route = self.routes.get(path)
        if route is None:
            return None
        form = dict(form)
        form[PEER] = address
        form[DEADLINE] = time.monotonic() + REQUEST_DEADLINE if deadline is None else deadline
        try:
            if is_player_path(path):
                self.check_session(form)
            return route(form)
        except (Refused, BadRequest) as refusal:
            return _refusal(str(refusal))
        except TimeoutError:
            print("gameserver: %s waited past its deadline for a password check" % path, file=sys.stderr, flush=True)
            return _refusal(BUSY)
        except Exception as error:  # noqa: BLE001 - one request's fault never stops the server
            # The type only: a message could quote the form, which holds the token.
            print("gameserver: %s failed: %s" % (path, type(error).__name__), file=sys.stderr, flush=True)
            return _refusal("请求无法处理")

    def check_session(self, form):
        user_id = _int_field(form, "userID")
        if user_id < 1:
            raise BadRequest("userID is out of range")
        if not self.store.session_holds(user_id, form.get("token", ""), self.clock.now()):
            raise Refused("登录已失效，请重新登录")

    def time(self, form):
        return {"result": [self.clock.now(), self.state]}

    def move_clock(self, form):
        try:
            now = self.clock.advance(_int_field(form, "advance"))
        except ValueError as error:
            raise BadRequest(str(error))
        return {"result": [{"status": 1, "message": "", "time": now}]}

    def notice(self, form):
        # One announcement for every channel; the channel field is only read for its presence.
        if not _text_field(form, "channel"):
            raise BadRequest("channel is missing")
        return {"result": [{"status": 1, "message": "", "info": self.announcement}]}

    def register(self, form):
        username, password = _text_field(form, "username"), _text_field(form, "password")
        now, address = self.clock.now(), form[PEER]
        with self._new_account(address, now, ACCOUNTS_WAIT):
            user_id, token = self.store.register(username, password, _text_field(form, "mail"), now, form[DEADLINE])
        return {"result": [{"status": 1, "message": "", "token": token,
                            "userData": {"userID": user_id, "username": username}}]}

    def login(self, form):
        username, password = _text_field(form, "username"), _text_field(form, "password")
        device = _int_field(form, "uuid")
        if self.store.is_channel_id(password):
            user_id, has_data, token = self._channel_login(password, username, device, form)
        else:
            user_id, has_data, token = self._password_login(username, password, device, form)
        return {"result": [{"status": 1, "message": "", "newdata": not has_data, "token": token,
                            "userData": {"userID": user_id, "username": username}}]}

    def _password_login(self, username, password, device, form):
        name, now = username[:NAME_KEY], self.clock.now()
        limits = ((self.wrong_by_address_and_name, (form[PEER], name)), (self.wrong_by_name, name))
        running = self._start_login_checks(limits, now, form[DEADLINE])
        wrong = False
        try:
            login = self.store.login(username, password, device, now, form[DEADLINE])
        except WrongPassword:
            wrong = True
            raise
        finally:
            for throttle, key in running:
                throttle.settle(key, wrong, now)
            if wrong:
                self._note_locked(limits, now)
        # A right password starts the name's counts anew.
        for throttle, key in limits:
            throttle.clear(key)
        return login

    def _start_login_checks(self, limits, now, deadline):
        """Reserves a check of the login under each of its limits (in this order, so two
        logins never wait for each other); refused, after a pause, when one must wait."""
        running = []
        try:
            for throttle, key in limits:
                wait = throttle.reserve(key, now, deadline)
                if wait:
                    break
                running.append((throttle, key))
            else:
                return running
        except TimeoutError:
            wait = None
        for throttle, key in running:
            throttle.settle(key, False, now)
        if wait is None:
            raise TimeoutError("the name's running logins did not end in time")
        time.sleep(THROTTLED_PAUSE)
        raise Refused(PASSWORD_WAIT % wait)

    def _note_locked(self, limits, now):
        (pair, pair_key), (everywhere, name) = limits
        for throttle, key, whence in ((pair, pair_key, "from address %s" % quoted(pair_key[0])),
                                      (everywhere, name, "from any address")):
            wait = throttle.wait(key, now)
            if wait:
                print("gameserver: %d wrong passwords for account %s %s: its logins from there wait %d s"
                      % (throttle.limit, quoted(name), whence, wait), file=sys.stderr, flush=True)

    def _channel_login(self, channel, name, device, form):
        """A channel player's login; the first one makes the account, within the budget
        of new accounts."""
        now, deadline = self.clock.now(), form[DEADLINE]
        login = self.store.channel_login(channel, name, device, now, deadline, create=False)
        if login is None:
            with self._new_account(form[PEER], now, ACCOUNTS_WAIT):
                login = self.store.channel_login(channel, name, device, now, deadline)
        return login

    @contextlib.contextmanager
    def _new_account(self, address, now, refusal):
        """Takes one new account of the budgets of address and of the whole server, given
        back when the block raises (no account was made). Refused, after a pause, when
        either is spent."""
        budgets = ((self.new_by_address, address, "address %s" % quoted(address)),
                   (self.new_by_server, "", "the whole server"))
        taken = []
        for throttle, key, what in budgets:
            wait = throttle.take(key, now)
            if wait:
                for spent, spent_key, _ in taken:
                    spent.give_back(spent_key)
                time.sleep(THROTTLED_PAUSE)
                raise Refused(refusal % wait)
            taken.append((throttle, key, what))
            if throttle.wait(key, now):
                print("gameserver: %d new accounts from %s: the next ones wait"
                      % (throttle.limit, what), file=sys.stderr, flush=True)
        try:
            yield
        except BaseException:
            for throttle, key, _ in taken:
                throttle.give_back(key)
            raise

    def guest(self, form):
        device = _int_field(form, "uuid")
        now = self.clock.now()
        with self._new_account(form[PEER], now, GUESTS_WAIT):
            user_id, username, password, token = self.store.guest(device, now, form[DEADLINE])
        # A guest's password exists only here: the game keeps it to log in again.
        return {"result": [{"status": 1, "message": "", "newdata": True, "token": token,
                            "userData": {"userID": user_id, "username": username, "password": password}}]}

    def news(self, form):
        self.store.note_version(_int_field(form, "userID"), _text_field(form, "ver"))
        return {"result": [{"status": 1, "message": ""}]}

    def data(self, form):
        return {"result": [self.store.data(_int_field(form, "userID"), self.clock.now())]}

    def new_data(self, form):
        return {"result": [self.store.new_data(_int_field(form, "userID"), self.clock.now())]}

    def upload(self, form):
        try:
            document = json.loads(_text_field(form, "data"))
        except (ValueError, RecursionError):
            raise BadRequest("data is not JSON")
        if not isinstance(document, dict):
            raise BadRequest("data is not a JSON object")
        user_id = _int_field(form, "userID")
        refused, unknown = self.store.upload(user_id, _int_field(form, "uuid"), document)
        if refused or unknown:
            # Refused names are the protocol's own; unknown ones are outside text, only counted.
            print("gameserver: upload of player %d: %d members refused for their values%s, %d unknown"
                  % (user_id, len(refused), ": " + ", ".join(refused[:MAX_LOGGED]) if refused else "", unknown),
                  file=sys.stderr, flush=True)
        return {"result": [{"status": 1, "message": "", "isemail": False}]}

    def sync_net_value(self, form):
        self.store.sync_net_value(_int_field(form, "userID"), _text_field(form, "key"), _int_field(form, "value"))
        return {"result": [{"status": 1, "message": ""}]}

    def signin(self, form):
        action = _int_field(form, "qiandao_id")
        if action not in (1, 2):
            raise BadRequest("qiandao_id is 1 (ask) or 2 (sign)")
        return {"result": [self.store.signin(_int_field(form, "userID"), self.clock.now(), action == 2)]}


    def redeem(self, form):
        return {"result": [self.store.redeem(_int_field(form, "userID"), _text_field(form, "duihuama"),
                                             self.clock.now())]}


class _DeadlineReader(io.RawIOBase):
    """A connection's bytes, each read waiting at most the read timeout and never past
    the deadline of the request being read (None: no deadline). Before a request's first
    byte the connection is idle: it waits in steps of BUSY_IDLE_TIMEOUT and gives up at
    the first step that ends while give_way() is true."""

    def __init__(self, connection, read_timeout, give_way):
        self._connection = connection
        self._read_timeout = read_timeout
        self._give_way = give_way
        self.deadline = None
        # When the wait for the request's first byte began; None once it came.
        self.idle_since = None

    def readable(self):
        return True

    def start_request(self, deadline):
        self.deadline = deadline
        self.idle_since = time.monotonic()

    def readinto(self, buffer):
        while True:
            wait = BUSY_IDLE_TIMEOUT if self.idle_since is not None else self._read_timeout
            if self.deadline is not None:
                wait = min(wait, self.deadline - time.monotonic())
                if wait <= 0:
                    raise TimeoutError("the request was not complete within its deadline")
            self._connection.settimeout(wait)
            try:
                count = self._connection.recv_into(buffer)
            except TimeoutError:
                if self.idle_since is None or self._give_way() \
                        or time.monotonic() - self.idle_since >= self._read_timeout:
                    raise
                continue
            self.idle_since = None
            return count


def is_own_host(host, port):
    """True when a Host value names this server: a loopback name of OWN_HOST_NAMES, with
    the server's port or none."""
    name, colon, given = host.strip().rpartition(":")
    if not colon:
        name, given = host.strip(), str(port)
    return name.lower() in OWN_HOST_NAMES and given == str(port)


def is_own_origin(origin, port):
    scheme, separator, host = origin.strip().partition("://")
    return separator != "" and scheme.lower() == "http" and "/" not in host and is_own_host(host, port)


# Characters no header value holds (line breaks of a folded line among them).
_CONTROL = re.compile(r"[\x00-\x08\x0a-\x1f\x7f]")


def _path_of(target):
    """The part of a request target a log line may show: never its query (tokens)."""
    return target.split("?", 1)[0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "savlen-gameserver"
    timeout = READ_TIMEOUT
    deadline = REQUEST_DEADLINE

    def setup(self):
        super().setup()
        # Reads go through the deadline: a client sending a byte now and then, each
        # within the read timeout, is still cut off.
        self.rfile.close()
        self._reader = _DeadlineReader(self.connection, self.timeout, self.server.busy)
        self.rfile = io.BufferedReader(self._reader)
        self._refused = False

    def handle_one_request(self):
        """One request, as the standard library's, but every refusal is an HTTP error
        with one log line, and a connection closed while idle is not logged."""
        self._request_deadline = time.monotonic() + self.deadline
        self._reader.start_request(self._request_deadline)
        self.command, self.path, self.requestline, self._refused = None, "", "", False
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.send_error(414)
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            refusal = self.refusal()
            if refusal is not None:
                self.refuse(*refusal)
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.refuse(501, "unsupported method", self.command)
                return
            method()
            self.wfile.flush()
        except TimeoutError:
            self.close_connection = True
            if self._reader.idle_since is None:
                print("gameserver: connection from %s timed out within a request; closed" % self.client_address[0],
                      file=sys.stderr, flush=True)

    def refusal(self):
        """(HTTP status, why, outside text to show) refusing a parsed request; None when
        it may be answered. Sets the target's path and query, and the body's length."""
        if self.headers.defects or any(_CONTROL.search(value) for value in self.headers.values()):
            return 400, "malformed header", None
        lengths = self.headers.get_all("Content-Length") or ["0"]
        self._length = parse_int(lengths[0].strip()) if len(lengths) == 1 else None
        if self._length is None or self._length < 0:
            return 400, "malformed Content-Length", lengths[0]
        if "Transfer-Encoding" in self.headers:
            return 501, "Transfer-Encoding is not read", self.headers["Transfer-Encoding"]
        hosts = self.headers.get_all("Host") or []
        if len(hosts) != 1:
            return 400, "not one Host header", None
        port = self.server.server_address[1]
        if not is_own_host(hosts[0], port):
            return 421, "Host is not this server", hosts[0]
        origins = self.headers.get_all("Origin") or []
        if any(not is_own_origin(origin, port) for origin in origins):
            return 403, "Origin is another site", origins[0]
        try:
            target = urlsplit(self.path)
        except ValueError:
            return 400, "malformed target", _path_of(self.path)
        if target.netloc and not is_own_host(target.netloc, port):
            return 421, "target is not this server", _path_of(self.path)
        self._target = target
        return None

    def refuse(self, code, why, shown=None):
        """An HTTP error reply, closing the connection, and its one log line (outside
        text escaped and cut)."""
        self._refused = True
        # An HTTP/0.9 reply has no status line: a refusal always has one.
        self.request_version = self.protocol_version
        print("gameserver: %d to %s: %s%s" % (code, self.client_address[0], why,
                                               "" if shown is None else " " + quoted(shown)),
              file=sys.stderr, flush=True)
        super().send_error(code, why)

    def send_error(self, code, message=None, explain=None):
        # The standard library's own refusals (request line, version, headers) quote the
        # request line in their message: it may hold a token, so only the reason is kept.
        reason = (message or self.responses.get(code, ("error",))[0]).split(" (", 1)[0]
        self.refuse(code, reason)

    def send_response_only(self, code, message=None):
        # The request is in (or refused): the reply is written with the plain timeout.
        self._reader.deadline = None
        self.connection.settimeout(self.timeout)
        super().send_response_only(code, message)

    def log_request(self, code="-", size="-"):
        # The path only: bodies and query strings (passwords, tokens) are never logged.
        if self.server.verbose and not self._refused:
            print("gameserver: %s %s" % (self.command or "-", quoted(_path_of(self.path))),
                  file=sys.stderr, flush=True)

    def log_error(self, format, *args):
        # Every error is logged where it is refused (refuse) or cut off.
        pass

    def log_message(self, format, *args):
        # Nothing of a request reaches the log unescaped.
        pass

    def do_GET(self):
        # A body is not read: the connection ends with the reply.
        self.close_connection = self.close_connection or self._length > 0
        self.respond(self._target.path, self._target.query)

    def do_POST(self):
        if self._length > MAX_BODY:
            # The body is not read: the connection ends with the reply.
            self.close_connection = True
            self.send_plain(413, b"body too large")
            return
        body = self.rfile.read(self._length)
        self.respond(self._target.path, body.decode("utf-8", errors="replace"))

    def respond(self, path, form_text):
        if not path.startswith(PREFIX):
            self.send_plain(404, b"unknown path")
            return
        path = path[len(PREFIX):]
        if path not in self.server.game.routes:
            self.send_plain(404, b"unknown path")
            return
        try:
            fields = parse_qs(form_text, keep_blank_values=True, max_num_fields=MAX_FIELDS)
        except ValueError:
            reply = _refusal("too many form fields")
        else:
            reply = self.server.game.answer(path, {name: values[0] for name, values in fields.items()},
                                            self.client_address[0], self._request_deadline)
        body = json.dumps(reply, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_plain(self, code, body):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def connection_cap():
    """Connections open at once: MAX_CONNECTIONS, or fewer when the file limit leaves
    less beside FILE_HEADROOM."""
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return MAX_CONNECTIONS
    return max(1, min(MAX_CONNECTIONS, soft - FILE_HEADROOM))


class Server(ThreadingHTTPServer):
    """At most max_connections open at once; the rest wait in the listen backlog.

    A new connection waits for its first byte in the accepting thread, with no thread of
    its own; only then does a thread answer it (and its next requests). A connection that
    sent nothing is closed after READ_TIMEOUT, after BUSY_IDLE_TIMEOUT while the server is
    busy, and when every connection is open, the one that has waited longest (at least
    GIVE_WAY_AFTER) is closed for the next: idle connections cannot keep a request out."""
    daemon_threads = True
    request_queue_size = LISTEN_BACKLOG

    def __init__(self, address, handler, max_connections=None):
        self.max_connections = connection_cap() if max_connections is None else max_connections
        self._open = 0
        self._open_lock = threading.Lock()
        # Connections waiting for their first byte, oldest first: socket -> (since, address).
        self._waiting = collections.OrderedDict()
        self._selector = None
        self._stopping = threading.Event()
        self._stopped = threading.Event()
        self._stopped.set()
        super().__init__(address, handler)
        self.socket.setblocking(False)

    def busy(self):
        """True while more than half of the connections are open: a connection waiting
        for its next request gives way sooner."""
        return self._open * 2 > self.max_connections

    def _count_open(self, change):
        with self._open_lock:
            self._open += change

    def serve_forever(self, poll_interval=0.5):
        self._stopping.clear()
        self._stopped.clear()
        try:
            with selectors.DefaultSelector() as self._selector:
                try:
                    self._serve(poll_interval)
                finally:
                    for connection in list(self._waiting):
                        self._close_waiting(connection)
        finally:
            self._selector = None
            self._stopped.set()

    def _serve(self, poll_interval):
        accepting = False
        while not self._stopping.is_set():
            may_accept = self._open < self.max_connections or self._oldest_may_give_way()
            if may_accept != accepting:
                if may_accept:
                    self._selector.register(self.socket, selectors.EVENT_READ)
                else:
                    self._selector.unregister(self.socket)
                accepting = may_accept
            # While full, a thread's end frees room without waking the selector.
            for key, _ in self._selector.select(poll_interval if accepting else 0.05):
                if key.fileobj is self.socket:
                    self._accept_all()
                elif key.fileobj in self._waiting:
                    # (Not one that gave way to a connection accepted meanwhile.)
                    self._first_byte(key.fileobj)
            self._close_idle()

    def shutdown(self):
        self._stopping.set()
        self._stopped.wait()

    def _oldest_may_give_way(self):
        return bool(self._waiting) and time.monotonic() - next(iter(self._waiting.values()))[0] >= GIVE_WAY_AFTER

    def _accept_all(self):
        while True:
            if self._open >= self.max_connections:
                if not self._oldest_may_give_way():
                    return
                self._close_waiting(next(iter(self._waiting)))
            try:
                connection, address = self.socket.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as error:
                print("gameserver: cannot accept a connection: %s" % type(error).__name__, file=sys.stderr, flush=True)
                return
            self._count_open(1)
            self._waiting[connection] = (time.monotonic(), address)
            self._selector.register(connection, selectors.EVENT_READ)

    def _close_waiting(self, connection):
        del self._waiting[connection]
        self._selector.unregister(connection)
        self.shutdown_request(connection)
        self._count_open(-1)

    def _first_byte(self, connection):
        """A waiting connection is readable: its request (or its end) has come."""
        try:
            came = connection.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            came = b""
        if not came:
            self._close_waiting(connection)
            return
        _, address = self._waiting.pop(connection)
        self._selector.unregister(connection)
        self.process_request(connection, address)

    def _close_idle(self):
        limit = BUSY_IDLE_TIMEOUT if self.busy() else READ_TIMEOUT
        now = time.monotonic()
        while self._waiting:
            connection, (since, _) = next(iter(self._waiting.items()))
            if now - since < limit:
                return
            self._close_waiting(connection)

    def process_request(self, request, client_address):
        try:
            super().process_request(request, client_address)
        except Exception as error:  # noqa: BLE001 - no thread for it: the connection closes
            print("gameserver: connection from %s not answered: %s" % (client_address[0], type(error).__name__),
                  file=sys.stderr, flush=True)
            self.shutdown_request(request)
            self._count_open(-1)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._count_open(-1)

    def handle_error(self, request, client_address):
        # One line, never a traceback: a client that closes its connection before
        # reading all of a reply resets it (the client's doing, logged only when verbose).
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            if getattr(self, "verbose", False):
                print("gameserver: connection from %s dropped by the client (%s)"
                      % (client_address[0], type(error).__name__), file=sys.stderr, flush=True)
            return
        print("gameserver: connection from %s failed: %s" % (client_address[0], type(error).__name__),
              file=sys.stderr, flush=True)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    parser.add_argument("--db", default=":memory:", help="SQLite file of the server's state")
    parser.add_argument("--resources", default=DEFAULT_RESOURCES, help="the game's resource folder")
    parser.add_argument("--state", type=int, default=2, help="server state of the time reply (2: online)")
    parser.add_argument("--channel-id", action="append", default=[], help="a channel whose players log in by id")
    parser.add_argument("--announcement", default=DEFAULT_ANNOUNCEMENT, help="text of the announcement reply")
    parser.add_argument("--test-clock", action="store_true",
                        help="let tests move the server's clock forward (path test/clock.lua)")
    parser.add_argument("--verbose", action="store_true", help="log each request line on stderr")
    parser.add_argument("--seed", type=int, default=None,
                        help="seed the chests' and the market's draws (tests); tokens stay random")
    options = parser.parse_args(argv)

    store = Store(options.db, Tables(options.resources), options.channel_id)
    server = Server((HOST, options.port), Handler)
    server.game = GameServer(store, options.state, options.announcement, options.test_clock,
                             options.seed)
    server.verbose = options.verbose
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        server.server_close()
        store.close()


if __name__ == "__main__":
    main()
