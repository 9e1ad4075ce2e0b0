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

Login replies carry no password but a guest's, which the server made. Wrong passwords
are throttled per account and per client address, and so are new guest accounts per
address (a refusal says how long to wait). A request must be read whole within
REQUEST_DEADLINE seconds, or its connection is closed.
"""
import argparse
import io
import json
import os
import signal
import sys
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
PREFIX = "/zrelease/"
MAX_BODY = 1024 * 1024
MAX_FIELDS = 64
# Seconds one read of a connection may wait, and a whole request may take to arrive.
READ_TIMEOUT = 10
REQUEST_DEADLINE = 30
# Connections waiting to be accepted (the standard library's 5 turns a burst away).
LISTEN_BACKLOG = 128
# Wrong passwords per account and per address, and new guest accounts per address,
# each within its window of seconds.
WRONG_PER_ACCOUNT = (5, 300)
WRONG_PER_ADDRESS = (20, 300)
GUESTS_PER_ADDRESS = (10, 3600)
# Seconds a refusal to wait is held back: a client that keeps trying spends its time,
# not the server's (a flood of instant refusals would hold up every other request).
THROTTLED_PAUSE = 1.0
# Characters of a user name the account throttle keys on (no account name is longer).
NAME_KEY = 64
# The form key of the client's address: no form field's name is a tuple.
PEER = ("peer",)
# Refused upload members named in one log line.
MAX_LOGGED = 5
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
        self.wrong_by_account = Throttle(*WRONG_PER_ACCOUNT)
        self.wrong_by_address = Throttle(*WRONG_PER_ADDRESS)
        self.guests_by_address = Throttle(*GUESTS_PER_ADDRESS)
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

    def answer(self, path, form, address=""):
        """The reply object of a known path for a client at address; None for an unknown
        path. Whatever goes wrong in a path is a status-0 reply (its transaction rolled
        back); the server goes on."""
        route = self.routes.get(path)
        if route is None:
            return None
        form = dict(form)
        form[PEER] = address
        try:
            if is_player_path(path):
                self.check_session(form)
            return route(form)
        except (Refused, BadRequest) as refusal:
            return _refusal(str(refusal))
        except Exception as error:  # noqa: BLE001 - one request's fault never stops the server
            # The type only: a message could quote the form, which holds the token.
            print("gameserver: %s failed: %s" % (path, type(error).__name__), file=sys.stderr, flush=True)
            return _refusal("请求无法处理")

    def check_session(self, form):
        user_id = _int_field(form, "userID")
        if user_id < 1:
            raise BadRequest("userID is out of range")
        if not self.store.session_holds(user_id, form.get("token", "")):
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
        user_id, token = self.store.register(username, password, _text_field(form, "mail"))
        return {"result": [{"status": 1, "message": "", "token": token,
                            "userData": {"userID": user_id, "username": username}}]}

    def login(self, form):
        username, password = _text_field(form, "username"), _text_field(form, "password")
        device = _int_field(form, "uuid")
        account, address, now = username[:NAME_KEY], form.get(PEER, ""), self.clock.now()
        self._take_login_try(account, address, now)
        try:
            user_id, has_data, token = self.store.login(username, password, device)
        except WrongPassword:
            self._note_locked(account, address, now)
            raise
        except Exception:
            self.wrong_by_account.give_back(account)
            self.wrong_by_address.give_back(address)
            raise
        # A right password does not count, and it starts the account's count anew.
        self.wrong_by_account.clear(account)
        self.wrong_by_address.give_back(address)
        return {"result": [{"status": 1, "message": "", "newdata": not has_data, "token": token,
                            "userData": {"userID": user_id, "username": username}}]}

    def _take_login_try(self, account, address, now):
        """Counts a try against the account and the address before its password is
        checked, so a burst of tries at once is held to the limits too. Refused, after a
        pause, when either must wait."""
        wait = self.wrong_by_account.take(account, now)
        if not wait:
            wait = self.wrong_by_address.take(address, now)
            if wait:
                self.wrong_by_account.give_back(account)
        if wait:
            time.sleep(THROTTLED_PAUSE)
            raise Refused("密码错误次数过多，请%d秒后再试" % wait)

    def _note_locked(self, account, address, now):
        for throttle, what, key in ((self.wrong_by_account, "account", account),
                                    (self.wrong_by_address, "address", address)):
            wait = throttle.wait(key, now)
            if wait:
                print("gameserver: %d wrong passwords for %s %s: its logins wait %d s"
                      % (throttle.limit, what, quoted(key), wait), file=sys.stderr, flush=True)

    def guest(self, form):
        device = _int_field(form, "uuid")
        address = form.get(PEER, "")
        now = self.clock.now()
        wait = self.guests_by_address.take(address, now)
        if wait:
            time.sleep(THROTTLED_PAUSE)
            raise Refused("游客账号创建太频繁，请%d秒后再试" % wait)
        if self.guests_by_address.wait(address, now):
            print("gameserver: %d guest accounts from address %s: its next ones wait"
                  % (self.guests_by_address.limit, quoted(address)), file=sys.stderr, flush=True)
        user_id, username, password, token = self.store.guest(device)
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
    the deadline of the request being read (None: no deadline)."""

    def __init__(self, connection, read_timeout):
        self._connection = connection
        self._read_timeout = read_timeout
        self.deadline = None

    def readable(self):
        return True

    def readinto(self, buffer):
        wait = self._read_timeout
        if self.deadline is not None:
            wait = min(wait, self.deadline - time.monotonic())
            if wait <= 0:
                raise TimeoutError("the request was not complete within its deadline")
        self._connection.settimeout(wait)
        return self._connection.recv_into(buffer)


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
        self._reader = _DeadlineReader(self.connection, self.timeout)
        self.rfile = io.BufferedReader(self._reader)

    def handle_one_request(self):
        self._reader.deadline = time.monotonic() + self.deadline
        super().handle_one_request()

    def send_response_only(self, code, message=None):
        # The request is in (or refused): the reply is written with the plain timeout.
        self._reader.deadline = None
        self.connection.settimeout(self.timeout)
        super().send_response_only(code, message)

    def log_message(self, format, *args):
        # The path only: bodies and query strings (passwords, tokens) are never logged.
        if self.server.verbose:
            sys.stderr.write("gameserver: %s %s\n" % (getattr(self, "command", "-"),
                                                       quoted(urlsplit(getattr(self, "path", "")).path)))

    def do_GET(self):
        url = urlsplit(self.path)
        self.respond(url.path, url.query)

    def do_POST(self):
        declared = self.headers.get("Content-Length")
        length = parse_int(declared) if declared else 0
        if length is None or length < 0 or length > MAX_BODY:
            self.send_plain(413, b"body too large")
            return
        body = self.rfile.read(length)
        self.respond(urlsplit(self.path).path, body.decode("utf-8", errors="replace"))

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
                                            self.client_address[0])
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


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = LISTEN_BACKLOG

    def handle_error(self, request, client_address):
        # A client that closes its connection before reading all of a reply resets it:
        # the client's doing, worth a line, not a traceback.
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            if getattr(self, "verbose", False):
                print("gameserver: connection from %s dropped by the client (%s)"
                      % (client_address[0], type(error).__name__), file=sys.stderr, flush=True)
            return
        super().handle_error(request, client_address)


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
