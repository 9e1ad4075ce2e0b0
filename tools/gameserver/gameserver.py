#!/usr/bin/python3
"""A game server of the client's protocol, for the tests and for local play.

Listens on 127.0.0.1 only and answers the paths under serving.PREFIX ("/zrelease/"):
form-encoded POST bodies (a GET only for the paths that change nothing, GET_PATHS), JSON
replies {"result": [...]}. Its state lives in
SQLite (--db, in memory by default); passwords are kept only as salted scrypt hashes.
How connections and requests are taken, and which are refused: serving.py.

Prints "PORT <n>" once it listens (--port 0 picks a free port), then serves until it is
sent SIGTERM or SIGINT: then it stops accepting, closes the connections it reads, sends
its held replies, gives the requests being answered a second, closes the store and exits
0, within two seconds whatever it was doing.

    gameserver.py [--port N] [--db FILE] [--resources DIR] [--state N]
                  [--channel-id ID ...] [--announcement TEXT] [--test-clock] [--verbose]

Topic modules (friends, mail, ...) each add their paths through register(game).

Sessions: every login reply (register, user_login, youkedenglu, a channel's login)
carries a new random token in "token", which ends the player's session before. Every
path but the open ones (OPEN_PATHS, and the test paths of --test-clock) is a player path:
it is answered only when its form's "token" is the current session of its "userID" and
that session had a request within store.SESSION_LIFETIME. Tokens are never logged; the
database keeps only their hashes. Channel players have names of their own (the channel
id and the kit's account id): no registered name takes or locks out one.

Trusted devices: a registration, a new guest and a login with the right password from
any other device answer a new random key in "device_key" (256 bits; the database keeps
only its hash, it is never logged), which makes that device one of the account's
trusted ones (the last store.TRUSTED_DEVICES of them): a new device's login untrusts
none of the others but the least recent beyond them. The game keeps the key and sends
it back as the login form's "device_key"; a login that sends a trusted key gets no new
one. Keys are compared in constant time; a login without one (an older client) is any
other device's.

Login replies carry no password but a guest's, which the server made. Only a password
found wrong counts against a login: each of the account's trusted devices at most
WRONG_PER_DEVICE of its own, and no other login's count holds it; any other login at most
WRONG_PER_ADDRESS_AND_NAME of one name from one client address and WRONG_PER_NAME of one
name from all. Counts are of the account (a name not yet registered counts apart), checks
of one count running at once only while they could all still count (the rest wait for
their outcome); a limit whose every key is waiting answers a new key "busy". New
accounts (registrations, guests, a channel player's first login) have a budget per
address and one for the whole server; a refusal says how long to wait. A loopback client
may send from any 127.x.y.z address, hence the limits of all addresses. Password hashes
run at most passwords.HASH_SLOTS at once, a trusted device's login's before any other,
then new accounts', then the others' by account in turn; a request whose hash finds no
turn before its deadline is answered "busy". A name no account has costs no hash, its
reply coming when a check's would.

Logins, registrations and guests (the coroutine routes, reply_login) run on the serving
loop: waiting for other logins' outcome, for a hash's turn or for their reply's time,
they hold no thread. The other paths touch the store on the serving layer's workers.
"""
import argparse
import asyncio
import contextlib
import functools
import hmac
import os
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import activities  # noqa: E402
import chest  # noqa: E402
import friends  # noqa: E402
import garden  # noqa: E402
import market  # noqa: E402
from clock import Clock  # noqa: E402
from forms import log, parse_int, quoted, read_document, read_form  # noqa: E402
from serving import HOST, REQUEST_DEADLINE, Server, raise_file_limit  # noqa: E402
from store import Refused, Store, WrongPassword  # noqa: E402
from tables import Tables  # noqa: E402
import throttle  # noqa: E402
from throttle import Full, Throttle  # noqa: E402
import mail  # noqa: E402
import passwords  # noqa: E402
import vip  # noqa: E402

MAX_FIELDS = 64
# Wrong passwords of one account from its trusted device, of one name from one address,
# and of one name from every address, each within its window of seconds.
WRONG_PER_DEVICE = (5, 300)
WRONG_PER_ADDRESS_AND_NAME = (5, 300)
WRONG_PER_NAME = (20, 300)
# New accounts (registrations, guests, channel players' first logins) per address and
# for the whole server, each within its window of seconds.
NEW_ACCOUNTS_PER_ADDRESS = (20, 60)
NEW_ACCOUNTS_PER_SERVER = (60, 60)
# Seconds a refusal to wait is held back: a client that keeps trying spends its time,
# not the server's (a flood of instant refusals would hold up every other request). The
# serving layer holds the reply, not a worker.
THROTTLED_PAUSE = 1.0
# Characters of a user name the login limits key on (no account name is longer).
NAME_KEY = 64
# The form keys of the client's address and of the request's deadline (a monotonic
# time): no form field's name is a tuple.
PEER = ("peer",)
DEADLINE = ("deadline",)
# The form key of the login's loop (Logins).
LOGINS = ("logins",)
# Seconds a thread holds the interpreter's lock while others wait for it.
SWITCH_INTERVAL = 0.001
# Seconds the store may take to close once the server has stopped.
STORE_CLOSE_WAIT = 0.5
# The member of a login reply, and the login's form field, of the trusted device's key.
DEVICE_KEY = "device_key"
# Refused upload members named in one log line.
MAX_LOGGED = 5
PASSWORD_WAIT = "密码错误次数过多，请%d秒后再试"
ACCOUNTS_WAIT = "新账号创建太频繁，请%d秒后再试"
GUESTS_WAIT = "游客账号创建太频繁，请%d秒后再试"
BUSY = "服务器繁忙，请稍后再试"
TOO_MANY_FIELDS = "too many form fields"
# Paths answered without a session: the clock, the logins and the announcement.
OPEN_PATHS = frozenset({"ios/time.lua", "user/register.lua", "user/user_login.lua", "user/youkedenglu.lua",
                        "user/gonggao.lua"})
# Paths that change nothing: the only ones a GET is answered on (any page may send one).
GET_PATHS = frozenset({"ios/time.lua", "user/gonggao.lua"})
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


class Throttled(Refused):
    """A refusal to wait; its reply is held back THROTTLED_PAUSE seconds."""


class HeldReply(dict):
    """A reply the server sends only after pause seconds (the serving layer holds it
    without a worker)."""

    def __init__(self, reply, pause):
        super().__init__(reply)
        self.pause = pause


def _end_pause(pause, stopped):
    if not pause.done():
        pause.set_result(stopped)


class Logins:
    """The pauses of logins (a refusal's, a name no account has): each a timer and a
    future on the loop that runs the login, so thousands at once hold no thread. A login
    answered outside a loop (answer()) runs on a loop of a thread of its own."""

    def __init__(self):
        self._lock = threading.Lock()
        self._stopping = False
        # The pauses running: each a future, done when its time has come.
        self._pauses = set()
        self._loop = None

    def start(self, coroutine):
        """Runs coroutine on this object's own loop; returns a concurrent.futures.Future of
        its result."""
        with self._lock:
            if self._loop is None:
                self._loop = asyncio.new_event_loop()
                threading.Thread(target=self._loop.run_forever, name="logins", daemon=True).start()
        return asyncio.run_coroutine_threadsafe(coroutine, self._loop)

    def stop(self):
        """Ends every pause (throttle.Stopping): the server stops."""
        with self._lock:
            self._stopping = True
            pauses = list(self._pauses)
        for pause in pauses:
            pause.get_loop().call_soon_threadsafe(_end_pause, pause, True)

    async def pause(self, seconds, deadline):
        """Waits seconds (at most until deadline, a monotonic time); throttle.Stopping
        when the server stops meanwhile."""
        loop = asyncio.get_running_loop()
        pause = loop.create_future()
        with self._lock:
            if self._stopping:
                raise throttle.Stopping()
            self._pauses.add(pause)
        timer = loop.call_later(max(0.0, min(seconds, deadline - time.monotonic())), _end_pause, pause, False)
        try:
            stopped = await pause
        finally:
            timer.cancel()
            with self._lock:
                self._pauses.discard(pause)
        if stopped:
            raise throttle.Stopping()


def _int_field(form, name):
    value = parse_int(form.get(name, ""))
    if value is None:
        raise BadRequest("%s is not a number" % name)
    return value


def is_player_path(path):
    """True when the path acts for a player and so needs the player's session."""
    return path not in OPEN_PATHS and not path.startswith(TEST_PREFIX)


def _read_form(text):
    """The fields of a form-encoded body; None when it has more than MAX_FIELDS."""
    try:
        return read_form(text, MAX_FIELDS)
    except ValueError:
        return None


def _refusal(message):
    return {"result": [{"status": 0, "message": message}]}


def _text_field(form, name):
    return form.get(name, "")


def _document_field(form, name):
    """A form field holding an upload document: a bounded JSON object."""
    try:
        document = read_document(_text_field(form, name))
    except (ValueError, RecursionError) as error:
        raise BadRequest("%s is not a bounded JSON document: %s" % (name, error))
    if not isinstance(document, dict):
        raise BadRequest("%s is not a JSON object" % name)
    return document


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
        self.wrong_by_device = Throttle(*WRONG_PER_DEVICE)
        self.wrong_by_address_and_name = Throttle(*WRONG_PER_ADDRESS_AND_NAME)
        self.wrong_by_name = Throttle(*WRONG_PER_NAME)
        self.new_by_address = Throttle(*NEW_ACCOUNTS_PER_ADDRESS)
        self.new_by_server = Throttle(*NEW_ACCOUNTS_PER_SERVER)
        self.logins = Logins()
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

    def answers_get(self, path):
        """True when a GET of path is answered, False when the path is answered only to a
        POST, None when it is not one of this server's."""
        if path not in self.routes:
            return None
        return path in GET_PATHS

    def stop_waiting(self):
        """The server is stopping: requests waiting for a hash or for other logins'
        outcome are answered busy now, and no hash starts any more."""
        passwords.drop_waiting()
        for limit in (self.wrong_by_device, self.wrong_by_address_and_name, self.wrong_by_name):
            limit.stop()
        self.logins.stop()

    def is_login(self, path):
        """True when path's answer is a coroutine (reply_login), which waits on a loop."""
        return asyncio.iscoroutinefunction(self.routes.get(path))

    def reply(self, path, form_text, address, deadline=None):
        """The reply object of a known path to a form-encoded request; None for an
        unknown path. (A login's: reply_login.)"""
        if path not in self.routes:
            return None
        form = _read_form(form_text)
        return _refusal(TOO_MANY_FIELDS) if form is None else self.answer(path, form, address, deadline)

    async def reply_login(self, path, form_text, address, deadline=None):
        """The reply object of a login path (is_login) to a form-encoded request, on the
        running loop."""
        form = _read_form(form_text)
        if form is None:
            return _refusal(TOO_MANY_FIELDS)
        return await self._answer_login(path, self.routes[path], self._with_request(form, address, deadline))

    @staticmethod
    def _with_request(form, address, deadline):
        form = dict(form)
        form[PEER] = address
        form[DEADLINE] = time.monotonic() + REQUEST_DEADLINE if deadline is None else deadline
        return form

    def answer(self, path, form, address="", deadline=None):
        """The reply object of a known path for a client at address; None for an unknown
        path. Whatever goes wrong in a path is a status-0 reply (its transaction rolled
        back); the server goes on. Waits (for a hashing slot, for a name's running
        logins) end at deadline, a monotonic time (REQUEST_DEADLINE from now by default).
        A login runs on the logins' own loop, waited for here."""
        route = self.routes.get(path)
        if route is None:
            return None
        form = self._with_request(form, address, deadline)
        if asyncio.iscoroutinefunction(route):
            return self.logins.start(self._answer_login(path, route, form)).result()
        try:
            if is_player_path(path):
                self.check_session(form)
            return route(form)
        except Exception as error:  # noqa: BLE001 - one request's fault never stops the server
            return self._refused(path, error)

    async def _answer_login(self, path, route, form):
        form[LOGINS] = self.logins
        try:
            return await route(form)
        except Exception as error:  # noqa: BLE001 - one request's fault never stops the server
            return self._refused(path, error)

    def stopped_reply(self, path):
        """The reply to a login the server stops before it ended."""
        return self._refused(path, throttle.Stopping())

    @staticmethod
    def _refused(path, error):
        """The reply refusing a request for error (logged where it is the server's)."""
        if isinstance(error, Throttled):
            return HeldReply(_refusal(str(error)), THROTTLED_PAUSE)
        if isinstance(error, (Refused, BadRequest)):
            return _refusal(str(error))
        if isinstance(error, Full):
            log("gameserver: %s refused: every key of a login limit is waiting" % path)
            return _refusal(BUSY)
        if isinstance(error, (passwords.Stopping, throttle.Stopping)):
            log("gameserver: %s refused: the server is stopping" % path)
            return _refusal(BUSY)
        if isinstance(error, TimeoutError):
            log("gameserver: %s waited past its deadline for a password check" % path)
            return _refusal(BUSY)
        # The type only: a message could quote the form, which holds the token.
        log("gameserver: %s failed: %s" % (path, type(error).__name__))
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

    async def register(self, form):
        username, password = _text_field(form, "username"), _text_field(form, "password")
        now, address = self.clock.now(), form[PEER]
        with self._new_account(address, now, ACCOUNTS_WAIT):
            self.store.check_registration(username, password)
            salt = passwords.new_salt()
            digest = await passwords.hashed(password, salt, form[DEADLINE], passwords.NEW_LANE)
            user_id, token, device_key = self.store.create_account(username, salt, digest, _text_field(form, "mail"),
                                                                   now)
        return {"result": [{"status": 1, "message": "", "token": token, DEVICE_KEY: device_key,
                            "userData": {"userID": user_id, "username": username}}]}

    async def login(self, form):
        username, password = _text_field(form, "username"), _text_field(form, "password")
        device = _int_field(form, "uuid")
        device_key = None
        if self.store.is_channel_id(password):
            user_id, has_data, token = await self._channel_login(password, username, device, form)
        else:
            user_id, has_data, token, device_key = await self._password_login(username, password, device, form)
        answer = {"status": 1, "message": "", "newdata": not has_data, "token": token,
                  "userData": {"userID": user_id, "username": username}}
        if device_key is not None:
            answer[DEVICE_KEY] = device_key
        return {"result": [answer]}

    async def _password_login(self, username, password, device, form):
        now = self.clock.now()
        device_key = _text_field(form, DEVICE_KEY)
        limits = self._login_limits(username, device_key, form[PEER])
        running = await self._start_login_checks(limits, now, form[DEADLINE])
        wrong = False
        try:
            login = await self._check_password(username, password, device, device_key, limits, now, form)
        except WrongPassword:
            wrong = True
            raise
        finally:
            for throttle, key, _ in running:
                throttle.settle(key, wrong, now)
            if wrong:
                self._note_locked(username, limits, now)
        # A right password starts its counts anew.
        for throttle, key, _ in limits:
            throttle.clear(key)
        return login

    async def _check_password(self, username, password, device, device_key, limits, now, form):
        """The login (store.open_login) when password is the account's; WrongPassword
        else. No hash is spent on a name no account has, but its reply comes when a
        check's would. A trusted device's hash goes before every other; an other login's
        takes its account's turn (the accounts tried least lately first)."""
        deadline = form[DEADLINE]
        found = self.store.login_password(username)
        if found is None:
            await form[LOGINS].pause(passwords.check_time(), deadline)
            raise WrongPassword()
        user_id, salt, digest = found
        if limits[0][0] is self.wrong_by_device:
            lane, level = passwords.TRUSTED_LANE, 0
        else:
            lane, level = passwords.OTHER_LANE, self.wrong_by_name.level(limits[-1][1], now)
        if not hmac.compare_digest(await passwords.hashed(password, salt, deadline, lane, level), digest):
            raise WrongPassword()
        return self.store.open_login(user_id, digest, device, device_key, now)

    def _login_limits(self, username, device_key, address):
        """(limit, key, whose logins it holds) of each count a login is checked under.

        The devices that registered the account or logged in to it with the right
        password lately are trusted, each known by the key the server gave it then: a
        device's logins count only its own wrong passwords, so no one else's guesses
        lock out any of its owner's devices. Any other login counts against the account from its address and from
        everywhere. Counts are of the account (a name not registered counts apart), so
        guesses at a name before it was registered do not lock its new owner out."""
        account = self.store.login_account(username, device_key)
        if account is not None and account[1] is not None:
            return ((self.wrong_by_device, ("trusted", account[0], account[1]),
                     "from one of its trusted devices: that device's logins"),)
        key = ("account", account[0]) if account is not None else ("name", username[:NAME_KEY])
        return ((self.wrong_by_address_and_name, (address, key),
                 "from address %s: its logins from there" % quoted(address)),
                (self.wrong_by_name, key, "from all addresses: its logins"))

    async def _start_login_checks(self, limits, now, deadline):
        """Reserves a check of the login under each of its limits (in this order, so two
        logins never wait for each other); refused, with a held reply, when one must
        wait."""
        running = []
        try:
            for throttle, key, whence in limits:
                wait = await throttle.reserve(key, now, deadline)
                if wait:
                    break
                running.append((throttle, key, whence))
            else:
                return running
        except BaseException:
            for throttle, key, _ in running:
                throttle.settle(key, False, now)
            raise
        for throttle, key, _ in running:
            throttle.settle(key, False, now)
        raise Throttled(PASSWORD_WAIT % wait)

    def _note_locked(self, username, limits, now):
        for throttle, key, whence in limits:
            wait = throttle.wait(key, now)
            if wait:
                log("gameserver: %d wrong passwords for account %s %s wait %d s"
                    % (throttle.limit, quoted(username[:NAME_KEY]), whence, wait))

    async def _channel_login(self, channel, name, device, form):
        """A channel player's login; the first one makes the account, within the budget
        of new accounts. (An older server's channel player is checked by a hash once: on
        a worker thread.)"""
        now, deadline = self.clock.now(), form[DEADLINE]
        run = asyncio.get_running_loop().run_in_executor
        login = await run(None, functools.partial(self.store.channel_login, channel, name, device, now, deadline,
                                                  create=False))
        if login is None:
            with self._new_account(form[PEER], now, ACCOUNTS_WAIT):
                login = await run(None, functools.partial(self.store.channel_login, channel, name, device, now,
                                                          deadline))
        return login

    @contextlib.contextmanager
    def _new_account(self, address, now, refusal):
        """Takes one new account of the budgets of address and of the whole server, given
        back when the block raises (no account was made). Refused, with a held reply,
        when either is spent."""
        budgets = ((self.new_by_address, address, "address %s" % quoted(address)),
                   (self.new_by_server, "", "the whole server"))
        taken = []
        for throttle, key, what in budgets:
            try:
                wait = throttle.take(key, now)
            except Full:
                wait = None
            if wait != 0:
                for spent, spent_key, _ in taken:
                    spent.give_back(spent_key)
                if wait is None:
                    raise Full()
                raise Throttled(refusal % wait)
            taken.append((throttle, key, what))
            if throttle.wait(key, now):
                log("gameserver: %d new accounts from %s: the next ones wait"
                      % (throttle.limit, what))
        try:
            yield
        except BaseException:
            for throttle, key, _ in taken:
                throttle.give_back(key)
            raise

    async def guest(self, form):
        device = _int_field(form, "uuid")
        now = self.clock.now()
        with self._new_account(form[PEER], now, GUESTS_WAIT):
            password, salt = self.store.guest_password(), passwords.new_salt()
            digest = await passwords.hashed(password, salt, form[DEADLINE], passwords.NEW_LANE)
            user_id, username, password, token, device_key = self.store.create_guest(password, salt, digest, device,
                                                                                     now)
        # A guest's password exists only here: the game keeps it to log in again.
        return {"result": [{"status": 1, "message": "", "newdata": True, "token": token, DEVICE_KEY: device_key,
                            "userData": {"userID": user_id, "username": username, "password": password}}]}

    def news(self, form):
        self.store.note_version(_int_field(form, "userID"), _text_field(form, "ver"))
        return {"result": [{"status": 1, "message": ""}]}

    def data(self, form):
        device = _int_field(form, "uuid") if form.get("uuid", "") != "" else None
        answer = self.store.data(_int_field(form, "userID"), self.clock.now(), device)
        return {"result": [self._with_applied(answer, form)]}

    def new_data(self, form):
        device = _int_field(form, "uuid") if form.get("uuid", "") != "" else None
        answer = self.store.new_data(_int_field(form, "userID"), self.clock.now(), device)
        return {"result": [self._with_applied(answer, form)]}

    def _with_applied(self, answer, form):
        """The login data says which of the asking device's uploads the server holds."""
        if form.get("uuid", "") != "":
            device = _int_field(form, "uuid")
            answer["applied"] = self.store.applied_upload(_int_field(form, "userID"), device)
            # What that record carried, for the device id the session logged in from.
            carried = self.store.applied_record(_int_field(form, "userID"), device)
            if carried is not None:
                answer["applied_data"], answer["applied_base"], found, found_seq = carried
                if found is not None:
                    answer["applied_found"] = found
                if found_seq is not None:
                    # The record that named them: only that one carried its later finds too.
                    answer["applied_found_seq"] = found_seq
            joined, elsewhere = self.store.joins_elsewhere(_int_field(form, "userID"), device)
            if joined:
                answer["joined_elsewhere"] = 1
            if elsewhere is not None:
                answer["elsewhere_found"] = elsewhere
            # The player this device held before, whose record still waits for its answer:
            # answered only where the server saw that player upload from this device.
            if form.get("previous", "") != "":
                previous = self.store.previous_applied(_int_field(form, "userID"), _int_field(form, "previous"),
                                                       device)
                if previous is not None:
                    answer["previous_applied"] = previous
            # A record of this player the device kept under the id it held before a new one.
            if form.get("kept_uuid", "") != "":
                answer["kept_applied"] = self.store.kept_applied(_int_field(form, "userID"),
                                                                 _int_field(form, "kept_uuid"))
                # What that id's last record here carried: another store of the id (the
                # one this store left) may have sent a record of its own under the number.
                kept = self.store.kept_record(_int_field(form, "userID"), _int_field(form, "kept_uuid"))
                if kept is not None:
                    answer["kept_data"], answer["kept_base"] = kept
            # A device that lost the copy it holds as its base asks for it by its serial.
            if form.get("base_serial", "") != "":
                copy = self.store.copy_sent(_int_field(form, "userID"), device, _int_field(form, "base_serial"))
                if copy is not None:
                    answer["base_copy"] = copy
        return answer

    def upload(self, form):
        document = _document_field(form, "data")
        base = _document_field(form, "base") if form.get("base", "") != "" else None
        seq = _int_field(form, "seq") if form.get("seq", "") != "" else None
        if seq is not None and seq < 1:
            raise BadRequest("seq counts from 1")
        user_id = _int_field(form, "userID")
        left = _int_field(form, "olduuid") if form.get("olduuid", "") != "" else None
        found = _document_field(form, "found") if form.get("found", "") != "" else None
        kept = None
        if form.get("kept_uuid", "") != "" and form.get("kept_seq", "") != "":
            kept = (_int_field(form, "kept_uuid"), _int_field(form, "kept_seq"))
        join = form.get("join", "") == "1"
        refused, unknown, recorded = self.store.upload(user_id, _int_field(form, "uuid"), document, base, seq, left,
                                                       found, kept, join)
        if refused or unknown:
            # Refused names are the protocol's own; unknown ones are outside text, only counted.
            log("gameserver: upload of player %d: %d members refused for their values%s, %d unknown"
                  % (user_id, len(refused), ": " + ", ".join("%s (%s)" % pair for pair in refused[:MAX_LOGGED])
                     if refused else "", unknown))
        # The game puts back what was refused (a nickname it showed as taken); a record
        # (an upload with a sequence number) takes the merged copy as its values and its
        # new base, and is answered alike however often it comes.
        if recorded is not None:
            return {"result": [recorded]}
        return {"result": [{"status": 1, "message": "", "isemail": False,
                            "refused": [member for member, _ in refused],
                            "serial": self.store.upload_serial(user_id)}]}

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

    raise_file_limit()
    # Threads take turns at the interpreter's lock every millisecond (every five by
    # default): the few steps of a login beside a crowd's each wait a turn, not five.
    sys.setswitchinterval(SWITCH_INTERVAL)
    store = Store(options.db, Tables(options.resources), options.channel_id)
    game = GameServer(store, options.state, options.announcement, options.test_clock, options.seed)
    server = Server((HOST, options.port), game, options.verbose)
    # A signal only asks the server to stop (whichever thread it reaches); it winds down
    # in bounded steps.
    signal.signal(signal.SIGTERM, lambda *_: server.stop())
    signal.signal(signal.SIGINT, lambda *_: server.stop())
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except Exception as error:  # noqa: BLE001 - the server still exits, its store closed
        log("gameserver: serving ended by a fault: %s" % type(error).__name__)
    finally:
        server.server_close()
        # Every answered request's transaction is committed; one still running has
        # STORE_CLOSE_WAIT seconds to end before the store is left to SQLite's journal.
        closing = threading.Thread(target=store.close, name="store closing", daemon=True)
        closing.start()
        closing.join(STORE_CLOSE_WAIT)
    sys.stdout.flush()
    # Threads still waiting (for a hash, for a client) end with the process, not before.
    os._exit(0)


if __name__ == "__main__":
    main()
