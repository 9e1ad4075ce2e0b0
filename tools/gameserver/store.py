"""The server's state in SQLite: accounts (with salted password hashes), sessions (only a
hash of each token), each player's uploaded values, sign-ins. Every statement takes
outside values as bound parameters."""
import contextlib
import hashlib
import hmac
import json
import secrets
import sqlite3
import string
import threading
import time

from forms import log
import ledger
import names
import passwords

SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (
    user_id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    password_salt BLOB NOT NULL,
    password_hash BLOB NOT NULL,
    kind TEXT NOT NULL,
    mail TEXT NOT NULL DEFAULT '',
    device INTEGER,
    registered INTEGER NOT NULL,
    has_data INTEGER NOT NULL DEFAULT 0,
    upload_serial INTEGER NOT NULL DEFAULT 0,
    upload_device INTEGER
);
CREATE TABLE IF NOT EXISTS trusted_devices (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    key_hash BLOB NOT NULL,
    last_login INTEGER NOT NULL,
    PRIMARY KEY (user_id, key_hash)
);
CREATE TABLE IF NOT EXISTS sessions (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    token_hash BLOB NOT NULL,
    last_used INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS player_values (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    grp TEXT NOT NULL,
    member TEXT NOT NULL,
    value NOT NULL,
    PRIMARY KEY (user_id, grp, member)
);
CREATE TABLE IF NOT EXISTS uploads_applied (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    device INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    answer TEXT NOT NULL,
    digest TEXT,
    document TEXT,
    base TEXT,
    found TEXT,
    found_seq INTEGER,
    PRIMARY KEY (user_id, device)
);
CREATE INDEX IF NOT EXISTS uploads_applied_by_device ON uploads_applied (device, seq);
CREATE TABLE IF NOT EXISTS device_joins (
    device INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    found TEXT
);
CREATE TABLE IF NOT EXISTS later_joins (
    device INTEGER NOT NULL,
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    found TEXT NOT NULL,
    PRIMARY KEY (device, user_id)
);
CREATE TABLE IF NOT EXISTS kept_landed (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    device INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    PRIMARY KEY (user_id, device)
);
CREATE TABLE IF NOT EXISTS copies_sent (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    device INTEGER NOT NULL,
    serial INTEGER NOT NULL,
    copy TEXT NOT NULL,
    PRIMARY KEY (user_id, device, serial)
);
CREATE TABLE IF NOT EXISTS signins (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    day TEXT NOT NULL,
    PRIMARY KEY (user_id, day)
);
CREATE TABLE IF NOT EXISTS redeem_codes (
    code TEXT PRIMARY KEY,
    reward TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS redemptions (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    code TEXT NOT NULL REFERENCES redeem_codes(code),
    PRIMARY KEY (user_id, code)
);
CREATE TABLE IF NOT EXISTS friends (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    friend_id INTEGER NOT NULL REFERENCES accounts(user_id),
    since INTEGER NOT NULL,
    PRIMARY KEY (user_id, friend_id)
);
CREATE TABLE IF NOT EXISTS friend_requests (
    from_id INTEGER NOT NULL REFERENCES accounts(user_id),
    to_id INTEGER NOT NULL REFERENCES accounts(user_id),
    sent INTEGER NOT NULL,
    PRIMARY KEY (from_id, to_id)
);
CREATE TABLE IF NOT EXISTS mails (
    mail_id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    sent INTEGER NOT NULL
);
"""

# Redeem codes every server knows, with the reward each sends by mail.
SEEDED_CODES = {"SAVLEN2026": "jinbi:500", "ZUANSHI50": "zuanshi:50"}
MAX_CODE_LENGTH = 64

INT_MIN, INT_MAX = -2 ** 31, 2 ** 31 - 1
# A session token's random bytes (256 bits), and a trusted device's key's.
TOKEN_BYTES = 32
DEVICE_KEY_BYTES = 32
# Devices each account trusts at most: those of its last logins with the right password.
TRUSTED_DEVICES = 5
# What a key is compared with when the account has none: every check costs the same.
_NO_KEY_HASH = bytes(32)
# Seconds a session lasts without a request, and the steps in which its last use is kept
# (a write per step, not per request).
SESSION_LIFETIME = 30 * 86400
SESSION_USE_STEP = 3600
# A channel player's account name: the channel id and the kit's account id. No account
# or guest name holds the separator, so no registered name is a channel player's.
CHANNEL_SEPARATOR = ":"
# Friends every player may have, before the VIP allowance.
FRIENDS_LIMIT = 30
# Friend requests that may wait for one player (more only fill the mail box).
MAX_PENDING_REQUESTS = 50
PASSWORD_LENGTH = (6, 12)
# The copies of a player's values each device id was last sent (login data, upload
# answers) that the server keeps: a device that lost the copy it holds as its base asks
# for it again by its serial.
COPIES_SENT_KEPT = 8
MAX_LEVEL = 100
DECORATIONS = 33
VIP_PACKS = 20

# The upload path's answer to a different record under a number the device used: nothing
# is applied, and "applied" says the last number of the device the server applied.
RECORD_DIFFERS = 3
RECORD_DIFFERS_TEXT = "这个编号的上传已经用过了，内容不同，未保存"

# Upload groups: allowed members and the range of each value.
COUNT = (0, INT_MAX)
# The VIP experience (points toward the VIP levels): a "gamedata" count. An older server
# kept it apart as "netdata"."vipjinyan", the name the login data still answers it by.
VIP_POINTS = "jileivipzuanshi"


def _numbered(first, last, value_range, prefix=""):
    return {"%s%d" % (prefix, n): value_range for n in range(first, last + 1)}


UPLOAD_GROUPS = {
    "daoju": _numbered(1, 7, COUNT),
    "chuju": _numbered(1, 14, COUNT),
    "cailiao": _numbered(1, 12, COUNT),
    "guanka_xing": _numbered(1, MAX_LEVEL, (0, 3)),
    "zhuangshi": {**_numbered(0, DECORATIONS - 1, COUNT), **_numbered(0, DECORATIONS - 1, (INT_MIN, INT_MAX), "sj")},
    # What the game's own shop sold on the device: VIP packs (1 may be bought, 2 bought)
    # and the purchases left today (day * 100 + left).
    "shop": {**_numbered(1, VIP_PACKS, (0, 2), "lingquVIP_"), **_numbered(1, 9, COUNT, "djgmsxid_")},
    # Each utensil's upgrade: running (1) or not, its start on the device clock, its length.
    "shengji": {**_numbered(1, 14, (0, 1), "index_"), **_numbered(1, 14, (INT_MIN, INT_MAX), "kaishi_"),
                **_numbered(1, 14, COUNT, "time_")},
    "gamedata": {
        "vip_level": COUNT,
        "tili": COUNT,
        "level": (1, MAX_LEVEL),
        "jinbi": COUNT,
        "touxiang": (1, 12),
        "name": names.Nicknames,
        "allstars": COUNT,
        "zuanshi": COUNT,
        VIP_POINTS: COUNT,
    },
}

# Login data groups in reply order.
REPLY_GROUPS = ("gamedata", "cailiao", "daoju", "chuju", "zhuangshi", "guanka_xing", "shop", "shengji", "zhuangyuan",
                "shenmi")


# A player's coins and diamonds before any upload: the game's own first-run values.
FIRST_RUN_BALANCE = {"jinbi": 0, "zuanshi": 10}


# The status of an upload numbered past the device's applied number plus one.
UPLOAD_AHEAD = 4


class Refused(Exception):
    """A request the rules refuse; the message goes to the player."""


class WrongPassword(Refused):
    """A login whose name or password does not match an account."""

    def __init__(self):
        super().__init__("用户名或密码不正确")


def _token_hash(token):
    return hashlib.sha256(token.encode("utf-8")).digest()


def _key_matches(stored_hash, device_key):
    """True when device_key is the one of stored_hash. The hashes are compared in
    constant time, and a missing key or hash is compared too, so the time of the
    answer tells nothing of the key."""
    sent = _token_hash(device_key if isinstance(device_key, str) else "")
    stored = stored_hash if isinstance(stored_hash, bytes) and len(stored_hash) == len(sent) else _NO_KEY_HASH
    same = hmac.compare_digest(stored, sent)
    # Every part is evaluated: no short cut tells a right key apart.
    return same & (stored is not _NO_KEY_HASH) & bool(device_key)


def uploaded_value(db, user_id, member):
    """A "gamedata" member of the player's last upload; None when there is none."""
    row = db.execute("SELECT value FROM player_values WHERE user_id = ? AND grp = 'gamedata' AND member = ?",
                     (user_id, member)).fetchone()
    return row[0] if row is not None and _valid_int(row[0], 0, 2 ** 63 - 1) else None


def held_balance(db, user_id, member):
    """The coins or diamonds the server holds for the player: the last uploaded value
    less what paid paths charged since; the first-run value when nothing was stored."""
    row = db.execute("SELECT value FROM player_values WHERE user_id = ? AND grp = 'gamedata' AND member = ?",
                     (user_id, member)).fetchone()
    if row is None:
        return FIRST_RUN_BALANCE[member]
    return row[0] if _valid_int(row[0], 0, 2 ** 63 - 1) else 0


def charge(db, user_id, jinbi=0, zuanshi=0, booked=None):
    """Pays a price out of the balance the server holds, inside the caller's transaction:
    the refusal text when the coins or diamonds are short (nothing paid), else None.
    The price joins booked (the reply's "booked"), which the game takes into its values
    and its base alike, so no later upload pays it again or gives it back."""
    prices = (("zuanshi", zuanshi, "钻石不足"), ("jinbi", jinbi, "金币不足"))
    held = {member: held_balance(db, user_id, member) for member, price, _ in prices if price > 0}
    for member, price, text in prices:
        if price > 0 and held[member] < price:
            return text
    book(db, user_id, {"gamedata": {member: -price for member, price, _ in prices if price > 0}}, booked)
    return None


def held_count(db, user_id, group, member):
    """A count the server holds for the player (a "gamedata" balance never stored is
    the first-run one, any other 0)."""
    row = db.execute("SELECT value FROM player_values WHERE user_id = ? AND grp = ? AND member = ?",
                     (user_id, group, member)).fetchone()
    if row is None:
        return FIRST_RUN_BALANCE.get(member, 0) if group == "gamedata" else 0
    return row[0] if _valid_int(row[0], INT_MIN, 2 ** 63 - 1) else 0


# The sign-in rewards' types: 1 an ingredient, 2 coins (9), diamonds (10) or a prop.
SIGNIN_INGREDIENT, SIGNIN_OTHER, SIGNIN_COINS, SIGNIN_DIAMONDS = 1, 2, 9, 10


def book(db, user_id, changes, booked=None):
    """Books counts on the player's copy inside the caller's transaction: changes is
    {group: {member: amount}}, each amount added (a count never goes below 0; time added
    to a decoration makes it owned again when it was not or had expired). The booked
    amounts are added into booked, the reply's "booked" (returned; a new dict when None),
    and the copy's serial moves on."""
    booked = {} if booked is None else booked
    for group, members in changes.items():
        for member, amount in members.items():
            if amount == 0:
                continue
            value = max(0, held_count(db, user_id, group, member) + amount)
            _store_value(db, user_id, group, member, value)
            if group == "zhuangshi" and amount > 0 and not member.startswith("sj"):
                timer = held_count(db, user_id, group, "sj" + member)
                if timer in (ledger.DECORATION_UNOWNED, ledger.DECORATION_EXPIRED):
                    _store_value(db, user_id, group, "sj" + member, ledger.DECORATION_OWNED)
            kept = booked.setdefault(group, {})
            kept[member] = kept.get(member, 0) + amount
    if booked:
        db.execute("UPDATE accounts SET upload_serial = upload_serial + 1 WHERE user_id = ?", (user_id,))
    return booked


def booked_serial(db, user_id):
    """The copy's serial as the caller's bookings left it, read inside their transaction
    and answered beside "booked": a device whose base is a copy of this serial or later
    holds the booking already (an answer overtaken by an upload's)."""
    return db.execute("SELECT upload_serial FROM accounts WHERE user_id = ?", (user_id,)).fetchone()[0]


def _store_value(db, user_id, group, member, value):
    db.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, ?, ?, ?) "
               "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value",
               (user_id, group, member, value))


def _record_digest(document, base):
    """The mark of a record's content (its data and base as sent, whatever the order of
    their members): the same record sent again has the same one."""
    content = json.dumps([document, base], sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    return hashlib.sha256(content.encode("utf-8")).hexdigest()


def _rebased(document, base, moment, first_run):
    """A join's base from moment on: each count the document sends leaves out what the
    play before (from a new player's values to moment) brought, so it counts nothing here
    again; progress (the larger of each) shows in every account the play joined."""
    out = {group: dict(members) if isinstance(members, dict) else members for group, members in base.items()}
    for group, members in document.items():
        held, fresh, into = moment.get(group), first_run.get(group, {}), out.get(group)
        if not isinstance(members, dict) or not isinstance(held, dict) or not isinstance(into, dict):
            continue
        for member in members:
            if ledger.kind(group, member) != ledger.COUNT or member not in into:
                continue
            if _valid_int(into[member], INT_MIN, INT_MAX) and _valid_int(held.get(member), INT_MIN, INT_MAX):
                into[member] += held[member] - fresh.get(member, 0)
    return _without_upgrades_before(document, out, moment), out


def _without_upgrades_before(document, base, moment):
    """A join's document without the upgrades that run as they ran at moment: bought with
    coins the rebase leaves out, each stays with the account that paid, and the join
    leaves it at its base. One started since is the join's own."""
    sent, held, bases = document.get("shengji"), moment.get("shengji"), base.get("shengji")
    if not isinstance(sent, dict) or not isinstance(held, dict) or not isinstance(bases, dict):
        return document
    kept = dict(sent)
    for unit in ledger.changed_units(sent, bases):
        members = [member for member in sent if ledger.upgrade_unit(member) == unit]
        if all(member in held and member in bases and held[member] == sent[member] for member in members):
            kept.update({member: bases[member] for member in members})
    return dict(document, shengji=kept)


def _moments(found):
    """The values a store held at each of its finds, the first first, as a join or a
    catch-up names them ({"1": ..., "2": ...}; "0" is a catch-up's start, no find)."""
    moments = []
    while isinstance(found, dict) and isinstance(found.get(str(len(moments) + 1)), dict):
        moments.append(found[str(len(moments) + 1)])
    return moments


def _progress(moment):
    """A moment's progress (levels, stars, utensil levels, the VIP level), which only grows
    within one store's history: member to value."""
    out = {}
    gamedata = moment.get("gamedata") if isinstance(moment, dict) else None
    for member in ("level", "vip_level"):
        if isinstance(gamedata, dict) and _valid_int(gamedata.get(member), INT_MIN, INT_MAX):
            out["gamedata." + member] = gamedata[member]
    for group in ("guanka_xing", "chuju"):
        members = moment.get(group) if isinstance(moment, dict) else None
        for member, value in (members.items() if isinstance(members, dict) else ()):
            if _valid_int(value, INT_MIN, INT_MAX):
                out[group + "." + member] = value
    return out


def _behind(a, b):
    """Whether moment a is behind moment b in some progress and ahead in none."""
    mine, theirs = _progress(a), _progress(b)
    less = any(value < theirs.get(member, value) for member, value in mine.items())
    more = any(value > theirs.get(member, value) for member, value in mine.items())
    return less and not more


def _shared_moment(mine, theirs):
    """The moment two stores of one device id shared their play at, by the finds each
    names (as the game's own rule for a copy): where the lists part, the copy's next find
    is the moment it was copied at; with no find in common, the first find of the two that
    is behind the other in progress (a store restored to before the other was copied, or
    a copy the other went on from), else this store's first; None when neither names any."""
    shared = 0
    while shared < len(mine) and shared < len(theirs) and mine[shared] == theirs[shared]:
        shared += 1
    if shared == len(theirs) and shared < len(mine):
        return mine[shared]
    if shared == len(mine) and shared < len(theirs):
        return theirs[shared]
    if shared > 0:
        return mine[shared - 1]
    if mine and theirs and _behind(theirs[0], mine[0]):
        return theirs[0]
    if mine:
        return mine[0]
    return theirs[0] if theirs else None


def _now(now):
    return int(time.time()) if now is None else now


def _valid_int(value, low, high):
    return isinstance(value, int) and not isinstance(value, bool) and low <= value <= high


class Store:
    def __init__(self, path, tables, channel_ids=(), redeem_codes=None):
        self._lock = threading.Lock()
        self._db = sqlite3.connect(path, check_same_thread=False)
        self._db.execute("PRAGMA foreign_keys = ON")
        self._db.executescript(SCHEMA)
        self._migrate()
        with self._db:
            self._db.executemany("INSERT OR IGNORE INTO redeem_codes (code, reward) VALUES (?, ?)",
                                 sorted((SEEDED_CODES if redeem_codes is None else redeem_codes).items()))
        self._tables = tables
        self._channel_ids = set(channel_ids)
        self.upload_groups = dict(UPLOAD_GROUPS)
        self.upload_groups["gamedata"] = dict(UPLOAD_GROUPS["gamedata"], **_numbered(1, tables.chests, (0, 2), "baoxiang"))
        # For the topic modules: the game's tables they read, and what they add to the
        # login data's "netdata" (functions of user id and time returning a dict).
        self.resources = tables.resources
        self.netdata_hooks = []
        # Login data groups a topic module answers itself: group name to a function of
        # user id and time returning the group.
        self.group_hooks = {}
        # What a topic module clears of a player who starts over: functions of the
        # database (inside the start-over's transaction) and the user id.
        self.start_over_hooks = []
        self.vip_friends = tables.vip_friends
        self.nicknames = names.Nicknames(tables.banned_words, tables.default_nickname,
                                         names.font_coverage(tables.resources))

    def _migrate(self):
        """Brings a database of an older server to this schema."""
        columns = {row[1] for row in self._db.execute("PRAGMA table_info(sessions)")}
        if "last_used" not in columns:
            # Sessions opened before they ended count from now.
            with self._db:
                self._db.execute("ALTER TABLE sessions ADD COLUMN last_used INTEGER NOT NULL DEFAULT 0")
                self._db.execute("UPDATE sessions SET last_used = ?", (int(time.time()),))
        columns = {row[1] for row in self._db.execute("PRAGMA table_info(accounts)")}
        if "upload_serial" not in columns:
            # No upload is known to come from any device: the next one starts serial 1.
            with self._db:
                self._db.execute("ALTER TABLE accounts ADD COLUMN upload_serial INTEGER NOT NULL DEFAULT 0")
                self._db.execute("ALTER TABLE accounts ADD COLUMN upload_device INTEGER")
        if "device_key_hash" in columns:
            # An older server trusted one device per account, kept in the account's row.
            with self._db:
                self._db.execute("INSERT OR IGNORE INTO trusted_devices (user_id, key_hash, last_login) "
                                 "SELECT user_id, device_key_hash, 0 FROM accounts WHERE device_key_hash IS NOT NULL")
                self._db.execute("UPDATE accounts SET device_key_hash = NULL")
        columns = {row[1] for row in self._db.execute("PRAGMA table_info(uploads_applied)")}
        if "digest" not in columns:
            # A record applied before its content was kept: any record under its number
            # is taken for it, as that server did.
            with self._db:
                self._db.execute("ALTER TABLE uploads_applied ADD COLUMN digest TEXT")
        if "document" not in columns:
            # A record applied before its values were kept carries none a login can tell.
            with self._db:
                self._db.execute("ALTER TABLE uploads_applied ADD COLUMN document TEXT")
                self._db.execute("ALTER TABLE uploads_applied ADD COLUMN base TEXT")
        if "found" not in columns:
            # A record applied before a found store's catch-up named its moments names none.
            with self._db:
                self._db.execute("ALTER TABLE uploads_applied ADD COLUMN found TEXT")
        if "found_seq" not in columns:
            # Which record named the finds is not known for one applied before: none says.
            with self._db:
                self._db.execute("ALTER TABLE uploads_applied ADD COLUMN found_seq INTEGER")
        # VIP experience an older server kept apart is the ledger's count from now on.
        with self._db:
            self._db.execute(
                "INSERT INTO player_values (user_id, grp, member, value) SELECT user_id, 'gamedata', ?, value "
                "FROM player_values WHERE grp = 'netdata' AND member = 'vipjinyan' "
                "ON CONFLICT (user_id, grp, member) DO NOTHING", (VIP_POINTS,))
            self._db.execute("DELETE FROM player_values WHERE grp = 'netdata' AND member = 'vipjinyan'")

    def close(self):
        with self._lock:
            self._db.close()

    # --- for the topic modules ------------------------------------------------------

    def add_schema(self, sql):
        """Creates a topic module's tables (CREATE TABLE IF NOT EXISTS ...)."""
        with self._lock:
            self._db.executescript(sql)

    @contextlib.contextmanager
    def transaction(self):
        """The database under the store's lock; committed when the block ends, rolled
        back when it raises. Bind every outside value as a parameter."""
        with self._lock, self._db:
            yield self._db

    def exists(self, user_id):
        with self._lock:
            return self._db.execute("SELECT 1 FROM accounts WHERE user_id = ?", (user_id,)).fetchone() is not None

    # --- accounts ------------------------------------------------------------------

    # Password hashing (scrypt, tens of milliseconds) never runs under the store's lock:
    # a login that hashes holds up no other player's request. Every hash waits for its
    # turn until deadline (passwords.Busy after it); now is the server's clock.

    def is_channel_id(self, text):
        return text in self._channel_ids

    def register(self, username, password, mail, now=None, deadline=None):
        self.check_registration(username, password)
        salt, digest = passwords.make(password, deadline)
        return self.create_account(username, salt, digest, mail, now)

    def check_registration(self, username, password):
        """Refused when a registration of that name and password cannot be made."""
        if not names.is_account_name(username):
            raise Refused("账号只能是6到12位英文或数字")
        # Counted in UTF-8 bytes, as the client counts it.
        if not PASSWORD_LENGTH[0] <= len(password.encode("utf-8")) <= PASSWORD_LENGTH[1]:
            raise Refused("密码长度为6到12个字节（一个汉字占3个字节）")
        # A login with a channel id for its password is a channel player's.
        if self.is_channel_id(password):
            raise Refused("密码不能是渠道号")
        with self._lock:
            taken = self._find(username) is not None
        if taken:
            raise Refused("用户名已经存在")

    def create_account(self, username, salt, digest, mail, now=None):
        """The registered account (its password's salt and hash made); returns (user_id,
        token, device key)."""
        with self._lock, self._db:
            user_id = self._create(username, salt, digest, "account", mail[:128])
            if user_id is None:
                raise Refused("用户名已经存在")
            # The registering device is trusted from the start: no guess made before its
            # first login holds that login up.
            return user_id, self._open_session(user_id, _now(now)), self._trust_new_device(user_id, _now(now))

    def login_account(self, username, device_key):
        """(user_id, the trusted device device_key is, None when it is none of the
        account's) of a registered account or guest of that name; None when there is
        none. The key is checked in the same time whether it is right, wrong or missing,
        and whatever number of devices the account trusts."""
        with self._lock:
            account = self._find(username)
            trusted = self._trusted_device(None if account is None else account[0], device_key)
        return None if account is None else (account[0], trusted)

    def login_password(self, username):
        """(user_id, salt, hash) of the password of a registered account or guest of that
        name; None when there is none."""
        with self._lock:
            account = self._find(username)
        return None if account is None else tuple(account[:3])

    def login(self, username, password, device, device_key="", now=None, deadline=None):
        """Returns (user_id, has_data, token, new device key) of a registered account or a
        guest. The new session ends any other of the player. A device that sent one of its
        account's trusted keys keeps it (no new key, None); any other becomes trusted too,
        with a new key (the least recent beyond TRUSTED_DEVICES is trusted no more).
        WrongPassword when the name or the password does not match (no hash is spent on a
        name no account has: the server times that reply)."""
        account = self.login_password(username)
        if account is None:
            raise WrongPassword()
        user_id, salt, digest = account
        if not passwords.matches(password, salt, digest, deadline):
            raise WrongPassword()
        return self.open_login(user_id, digest, device, device_key, now)

    def open_login(self, user_id, digest, device, device_key="", now=None):
        """The login of an account whose password matched digest (login returns it);
        WrongPassword when the password changed meanwhile."""
        with self._lock, self._db:
            row = self._db.execute("SELECT has_data FROM accounts WHERE user_id = ? AND password_hash = ?",
                                   (user_id, digest)).fetchone()
            if row is None:
                raise WrongPassword()
            self._db.execute("UPDATE accounts SET device = ? WHERE user_id = ?", (device, user_id))
            trusted = self._trusted_device(user_id, device_key)
            if trusted is None:
                new_key = self._trust_new_device(user_id, _now(now))
            else:
                new_key = None
                self._db.execute("UPDATE trusted_devices SET last_login = ? WHERE rowid = ?", (_now(now), trusted))
            return user_id, bool(row[0]), self._open_session(user_id, _now(now)), new_key

    def _trusted_device(self, user_id, device_key):
        """The row of the account's trusted device whose key device_key is; None for none.
        Every check compares TRUSTED_DEVICES hashes, stored or not."""
        rows = self._db.execute("SELECT rowid, key_hash FROM trusted_devices WHERE user_id = ? "
                                "ORDER BY last_login DESC, rowid DESC LIMIT ?", (user_id, TRUSTED_DEVICES)).fetchall()
        rows += [(None, None)] * (TRUSTED_DEVICES - len(rows))
        found = None
        for rowid, stored in rows:
            if _key_matches(stored, device_key) and found is None:
                found = rowid
        return found

    def _trust_new_device(self, user_id, now):
        """A new key for the device the player logs in on, which the account trusts from
        now on beside its other recent devices; only its hash is kept."""
        key = secrets.token_urlsafe(DEVICE_KEY_BYTES)
        self._db.execute("INSERT INTO trusted_devices (user_id, key_hash, last_login) VALUES (?, ?, ?)",
                         (user_id, _token_hash(key), now))
        self._db.execute("DELETE FROM trusted_devices WHERE user_id = ? AND rowid NOT IN (SELECT rowid FROM "
                         "trusted_devices WHERE user_id = ? ORDER BY last_login DESC, rowid DESC LIMIT ?)",
                         (user_id, user_id, TRUSTED_DEVICES))
        return key

    def channel_login(self, channel, name, device, now=None, deadline=None, create=True):
        """Returns (user_id, has_data, token) of the channel's player of that kit account,
        made on its first login; None when it has none and create is False. The kit's
        protocol sends no secret: the channel id and the account id are the login.
        Channel players live apart from registered names (CHANNEL_SEPARATOR)."""
        if not self.is_channel_id(channel):
            raise WrongPassword()
        if not names.is_channel_name(name):
            raise Refused("渠道账号只能是1到64位英文、数字、-或_")
        key = channel + CHANNEL_SEPARATOR + name
        self._adopt_older_channel_account(channel, name, key, deadline)
        salt, digest = passwords.unusable()
        with self._lock, self._db:
            account = self._db.execute("SELECT user_id, has_data FROM accounts WHERE username = ? AND kind = 'channel'",
                                       (key,)).fetchone()
            if account is None:
                if not create:
                    return None
                account = (self._create(key, salt, digest, "channel", ""), False)
            user_id, has_data = account
            self._db.execute("UPDATE accounts SET device = ? WHERE user_id = ?", (device, user_id))
            return user_id, bool(has_data), self._open_session(user_id, _now(now))

    def _adopt_older_channel_account(self, channel, name, key, deadline):
        """A channel player this store made before channel players had names of their
        own (named as the kit's account, its password hash the channel id's) is that
        channel's player: it takes the new name."""
        with self._lock:
            older = self._db.execute("SELECT user_id, password_salt, password_hash FROM accounts "
                                     "WHERE username = ? AND kind = 'channel'", (name,)).fetchone()
        if older is None or not passwords.matches(channel, older[1], older[2], deadline):
            return
        with self._lock, self._db:
            self._db.execute("UPDATE OR IGNORE accounts SET username = ? WHERE user_id = ? AND username = ?",
                             (key, older[0], name))

    def guest(self, device, now=None, deadline=None):
        """A new guest account; returns (user_id, username, password, token, device key) -
        the only time the password exists outside the device, whose key makes it the
        guest's trusted device."""
        password = self.guest_password()
        salt, digest = passwords.make(password, deadline)
        return self.create_guest(password, salt, digest, device, now)

    @staticmethod
    def guest_password():
        alphabet = string.ascii_letters + string.digits
        return "".join(secrets.choice(alphabet) for _ in range(12))

    def create_guest(self, password, salt, digest, device, now=None):
        """The guest account of password (its salt and hash made); returns what guest does."""
        with self._lock, self._db:
            user_id = None
            while user_id is None:
                username = "yk%08d" % secrets.randbelow(10 ** 8)
                user_id = self._create(username, salt, digest, "guest", "")
            self._db.execute("UPDATE accounts SET device = ? WHERE user_id = ?", (device, user_id))
            return (user_id, username, password, self._open_session(user_id, _now(now)),
                    self._trust_new_device(user_id, _now(now)))

    def _open_session(self, user_id, now):
        """A new session of the player, ending the one before; only its hash is kept."""
        token = secrets.token_urlsafe(TOKEN_BYTES)
        self._db.execute("INSERT INTO sessions (user_id, token_hash, last_used) VALUES (?, ?, ?) "
                         "ON CONFLICT (user_id) DO UPDATE SET token_hash = excluded.token_hash, "
                         "last_used = excluded.last_used",
                         (user_id, _token_hash(token), now))
        return token

    def session_holds(self, user_id, token, now=None):
        """True when token is the player's current session and it was used within
        SESSION_LIFETIME; a use keeps it (to within SESSION_USE_STEP)."""
        if not token:
            return False
        now = _now(now)
        with self._lock:
            row = self._db.execute("SELECT token_hash, last_used FROM sessions WHERE user_id = ?",
                                   (user_id,)).fetchone()
            if row is None or not hmac.compare_digest(row[0], _token_hash(token)):
                return False
            if row[1] + SESSION_LIFETIME <= now:
                return False
            if now - row[1] >= SESSION_USE_STEP:
                with self._db:
                    self._db.execute("UPDATE sessions SET last_used = ? WHERE user_id = ?", (now, user_id))
            return True

    def _find(self, username):
        """A registered account or guest of that name; a channel player is never one."""
        return self._db.execute(
            "SELECT user_id, password_salt, password_hash, has_data FROM accounts "
            "WHERE username = ? AND kind != 'channel'", (username,)).fetchone()

    def _create(self, username, salt, digest, kind, mail):
        """The new account's id; None when the name is taken."""
        cursor = self._db.execute(
            "INSERT OR IGNORE INTO accounts (username, password_salt, password_hash, kind, mail, registered) "
            "VALUES (?, ?, ?, ?, ?, ?)", (username, salt, digest, kind, mail, int(time.time())))
        return cursor.lastrowid if cursor.rowcount == 1 else None

    def _account(self, user_id):
        row = self._db.execute("SELECT registered, device FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
        if row is None:
            raise Refused("用户不存在")
        return row

    # --- player values ---------------------------------------------------------------

    def _set(self, user_id, group, member, value):
        _store_value(self._db, user_id, group, member, value)

    def _groups(self, user_id):
        groups = {}
        for group, member, value in self._db.execute(
                "SELECT grp, member, value FROM player_values WHERE user_id = ?", (user_id,)):
            groups.setdefault(group, {})[member] = value
        return groups

    def note_version(self, user_id, version):
        with self._lock, self._db:
            self._account(user_id)
            self._set(user_id, "client", "ver", version[:32])

    def new_data(self, user_id, now, device=None):
        """Starts a player who has no data yet with the first-run values, every table of
        the player included (the topic modules' start_over_hooks). A player with data
        keeps it: the answer is the stored data, so a second device never wipes it."""
        with self._lock, self._db:
            self._account(user_id)
            has_data = self._db.execute("SELECT has_data FROM accounts WHERE user_id = ?", (user_id,)).fetchone()[0]
            if not has_data:
                self._start_over(user_id)
        if has_data:
            log("gameserver: player %d asked to start over but has data; the stored data is answered" % user_id)
        return self.data(user_id, now, device)

    def _first_run(self):
        """A new player's values."""
        return {
            "gamedata": dict({"vip_level": 0, "tili": 30, "level": 1}, **FIRST_RUN_BALANCE,
                             **{"baoxiang%d" % n: 0 for n in range(1, self._tables.chests + 1)}),
            "daoju": {str(n): 0 if n == 3 else 1 for n in range(1, 8)},
            "chuju": {str(n): 0 for n in range(1, 15)},
            "cailiao": {str(n): stock for n, stock in self._tables.ingredients.items()},
            "guanka_xing": {"1": 0},
            "zhuangyuan": {"zhuanyuan_num_level": 1, "zhuanyuan_sudu_level": 1},
            "shenmi": {"shenmiid": 0, "shenmijiange": 10800},
        }

    def _start_over(self, user_id):
        # The nickname and avatar stay, and so do the client version and VIP experience.
        self._db.execute(
            "DELETE FROM player_values WHERE user_id = ? AND grp != 'client' "
            "AND NOT (grp = 'gamedata' AND member IN ('name', 'touxiang', ?))", (user_id, VIP_POINTS))
        for group, members in self._first_run().items():
            for member, value in members.items():
                self._set(user_id, group, member, value)
        for hook in self.start_over_hooks:
            hook(self._db, user_id)
        self._db.execute("UPDATE accounts SET has_data = 1 WHERE user_id = ?", (user_id,))

    def data(self, user_id, now, device=None):
        """The login data; the copy in it is kept as sent to device (a device id)."""
        with self._lock, self._db:
            registered, _ = self._account(user_id)
            groups = self._groups(user_id)
            # The serial read with the values it marks.
            serial = self._db.execute("SELECT upload_serial FROM accounts WHERE user_id = ?",
                                      (user_id,)).fetchone()[0]
            if device is not None:
                self._note_copy_sent(user_id, device, serial,
                                     {group: groups[group] for group in self.upload_groups if group in groups})
        stored = groups.get("netdata", {})
        local = time.localtime(now)
        netdata = {
            "zhucetime": registered,
            "isemail": False,
            # An older game reads its VIP experience here.
            "vipjinyan": groups.get("gamedata", {}).get(VIP_POINTS, 0),
            "zhufutime": stored.get("zhufutime", -1),
            "nowdaytime": local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec,
        }
        for hook in self.netdata_hooks:
            netdata.update(hook(user_id, now))
        answer = {"status": 1, "message": "", "netdata": netdata}
        for group in REPLY_GROUPS:
            if group in groups:
                answer[group] = groups[group]
        for group, hook in self.group_hooks.items():
            answer[group] = hook(user_id, now)
        answer["serial"] = serial
        return answer

    def _note_copy_sent(self, user_id, device, serial, copy):
        """Keeps copy as sent to device at serial (inside the caller's transaction), with the
        few sent to it before."""
        self._db.execute("INSERT OR REPLACE INTO copies_sent (user_id, device, serial, copy) VALUES (?, ?, ?, ?)",
                         (user_id, device, serial, json.dumps(copy)))
        self._db.execute("DELETE FROM copies_sent WHERE user_id = ? AND device = ? AND rowid NOT IN "
                         "(SELECT rowid FROM copies_sent WHERE user_id = ? AND device = ? ORDER BY rowid DESC "
                         "LIMIT ?)", (user_id, device, user_id, device, COPIES_SENT_KEPT))

    def copy_sent(self, user_id, device, serial):
        """The copy of the player's values sent at serial, to device or, when it has none,
        to another device of the player (a store that went on under a new id holds the base
        its old id was sent; a serial marks one copy whichever device it went to); None
        when the server no longer keeps it (or never sent it)."""
        with self._lock:
            row = self._db.execute("SELECT copy FROM copies_sent WHERE user_id = ? AND serial = ? "
                                   "ORDER BY device = ? DESC, rowid DESC LIMIT 1",
                                   (user_id, serial, device)).fetchone()
        return None if row is None else json.loads(row[0])

    def upload_serial(self, user_id):
        """The account's upload serial, the mark of its copy: it moves on with every
        upload that stores values and every booking of a paid path."""
        with self._lock:
            row = self._db.execute("SELECT upload_serial FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
        if row is None:
            raise Refused("用户不存在")
        return row[0]

    def applied_upload(self, user_id, device):
        """The sequence number of the last upload of that device the server applied (0
        for none), so a device whose reply was lost knows whether its upload landed."""
        with self._lock:
            row = self._db.execute("SELECT seq FROM uploads_applied WHERE user_id = ? AND device = ?",
                                   (user_id, device)).fetchone()
        return 0 if row is None else row[0]

    def kept_applied(self, user_id, device):
        """applied_upload of a device id a store left for a new one, counting the records
        of that id it sent again under the new one (a record kept for an account while
        another was logged in): a store restored from a copy made before such a record went
        tells by it that the record is on the server."""
        with self._lock:
            row = self._db.execute("SELECT seq FROM kept_landed WHERE user_id = ? AND device = ?",
                                   (user_id, device)).fetchone()
        return max(self.applied_upload(user_id, device), 0 if row is None else row[0])

    def kept_record(self, user_id, device):
        """The values the player's last applied record of a device id carried, as
        (document, base) as sent; None when none is kept, or when a record kept under that
        id and sent again under another holds the id's last number (kept_applied). Asked
        for an id a store of this player left, for a record of this player it kept under
        that id."""
        with self._lock:
            row = self._db.execute("SELECT seq, document, base FROM uploads_applied WHERE user_id = ? AND device = ?",
                                   (user_id, device)).fetchone()
            resent = self._db.execute("SELECT seq FROM kept_landed WHERE user_id = ? AND device = ?",
                                      (user_id, device)).fetchone()
        if row is None or row[1] is None or row[2] is None or (resent is not None and resent[0] >= row[0]):
            return None
        return json.loads(row[1]), json.loads(row[2])

    def previous_applied(self, user_id, previous, device):
        """applied_upload of the player the device held before the asker; None unless the
        asker's session logged in from that device id and the server applied an upload of
        that player from it, so no one learns anything of an account never held there."""
        with self._lock:
            asker = self._db.execute("SELECT device FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
            row = self._db.execute("SELECT seq FROM uploads_applied WHERE user_id = ? AND device = ?",
                                   (previous, device)).fetchone()
        if asker is None or asker[0] != device:
            log("gameserver: player %d asked for an earlier player's uploads of a device it did not log in from"
                % user_id)
            return None
        return None if row is None else row[0]

    def joins_elsewhere(self, user_id, device):
        """Where a device id's play without an account joined besides this player's
        account, for the device id the player's session logged in from, as (joined, found):
        joined, whether it joined another account first (a store restored to before that
        join holds values that are no moment of this player's; a join goes from where the
        two shared their play); found, where this player's account is the one it joined
        first, the finds the last join of it to another account named (else None)."""
        with self._lock:
            session = self._db.execute("SELECT device FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
            if session is None or session[0] != device:
                return False, None
            first = self._db.execute("SELECT user_id FROM device_joins WHERE device = ?", (device,)).fetchone()
            if first is None or first[0] != user_id:
                return first is not None, None
            row = self._db.execute("SELECT found FROM later_joins WHERE device = ? AND user_id != ? "
                                   "ORDER BY rowid DESC LIMIT 1", (device, user_id)).fetchone()
        return False, None if row is None else json.loads(row[0])

    def applied_record(self, user_id, device):
        """The values the last applied record of that device carried, as (document, base,
        found, found_seq) as it sent them (found: the values a found store held at each of
        its finds, as the id's last record that named them carried them: a catch-up or the
        first record after its login; None when none did; found_seq: that record's number,
        None when another id's store named them); None unless the player's session
        logged in from that device id and such a record is kept. A store copied to another
        machine shares its id: what the id's last record carried tells the other which of its own
        moments is on the server."""
        with self._lock:
            session = self._db.execute("SELECT device FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
            row = self._db.execute("SELECT document, base, found, found_seq FROM uploads_applied "
                                   "WHERE user_id = ? AND device = ?", (user_id, device)).fetchone()
        if session is None or session[0] != device or row is None or row[0] is None or row[1] is None:
            return None
        return json.loads(row[0]), json.loads(row[1]), None if row[2] is None else json.loads(row[2]), row[3]

    def copy(self, user_id):
        """The uploaded groups the server holds for the player."""
        with self._lock:
            return self._copy(user_id)

    def _copy(self, user_id):
        groups = self._groups(user_id)
        return {group: groups[group] for group in self.upload_groups if group in groups}

    def _upload_answer(self, user_id, device, seq, refused):
        """The answer to a record: what was refused, the serial and the merged copy (kept as
        sent to device)."""
        serial = self._db.execute("SELECT upload_serial FROM accounts WHERE user_id = ?", (user_id,)).fetchone()[0]
        copy = self._copy(user_id)
        self._note_copy_sent(user_id, device, serial, copy)
        return {"status": 1, "message": "", "isemail": False, "refused": [member for member, _ in refused],
                "serial": serial, "seq": seq, "copy": copy}

    def upload(self, user_id, device, document, base=None, seq=None, left_device=None, found=None, kept=None,
               join=False):
        """Stores the members of an upload document. Returns (refused, unknown, answer):
        the protocol's members refused for their values, each as ("group.member", why),
        how many members or groups the protocol does not know, and for an upload with a
        sequence number the stored answer of that upload ({"seq", "serial"}).

        With base (the device's values as of its last acknowledged upload, for the members
        it sends) each member is merged with what the server holds (ledger.merge); without
        it (an older game) the device's value is stored as it is. The answer of a record
        (an upload with a sequence number) is stored with it and a digest of its content:
        the same record again (its answer was lost) changes nothing and gets that answer
        as it was; a different record under that number changes nothing and is answered
        RECORD_DIFFERS; an older one changes nothing and is answered with the server's
        copy now.

        A session belongs to the device id its login named. A store that went on under a
        new id in that session (another store uploads under its old one) names the old one
        (left_device): the session is then the new id's. A found store's catch-up names
        the values it held at each of its finds (found, kept with the record): a login of
        another store of the id, or a record refused under its number, is told them. A
        record made under an id the store left (kept: that id and its number there) counts
        as applied under that id too (kept_applied).

        A join (the first record after a device that held no account logged in) brings
        what the device played without one. That play joins one account: a later join of
        the same device id to another (a copy of the store, or a store restored from a copy
        made before its join) goes from the moment its play was shared at (where the finds
        it and the first join name part), so only its own play since counts."""
        with self._lock, self._db:
            _, known_device = self._account(user_id)
            if known_device is not None and known_device != device:
                if left_device is None or known_device != left_device:
                    raise Refused("账号已在其他设备登录")
                self._db.execute("UPDATE accounts SET device = ? WHERE user_id = ?", (device, user_id))
            ahead = self._ahead_of_applied(user_id, device, seq)
            if ahead is not None:
                return [], 0, ahead
            if seq is not None:
                digest = _record_digest(document, base)
                row = self._db.execute("SELECT seq, answer, digest, found FROM uploads_applied "
                                       "WHERE user_id = ? AND device = ?", (user_id, device)).fetchone()
                if row is not None and seq == row[0] and row[2] is not None and row[2] != digest:
                    log("gameserver: upload %d of player %d's device differs from the record applied under that "
                        "number: refused, nothing applied" % (seq, user_id))
                    differs = {"status": RECORD_DIFFERS, "message": RECORD_DIFFERS_TEXT, "applied": row[0]}
                    if row[3] is not None:
                        differs["applied_found"] = json.loads(row[3])
                    return [], 0, differs
                if row is not None and seq <= row[0]:
                    stored = json.loads(row[1])
                    if seq == row[0] and stored.get("status") == 1:
                        log("gameserver: upload %d of player %d's device came again: answered as the first time"
                            % (seq, user_id))
                        return [], 0, stored
                    log("gameserver: upload %d of player %d's device was applied already (last %d): answered again"
                        % (seq, user_id, row[0]))
                    return [], 0, self._upload_answer(user_id, device, row[0], [])
            join_found = None
            sent = (document, base)  # as carried, for another store of the id
            if join and seq is not None and isinstance(base, dict):
                document, base, join_found = self._join_base(user_id, device, document, base, found)
                # A join rebased from a moment another join counted carried only the rest.
                sent = (document, base)
            held = self._groups(user_id)
            refused, unknown, stored = [], 0, False
            repeated = self._repeated_claims(document, base, held)
            upgrades = ledger.repeated_upgrades(base, document, held, self._tables.upgrade_prices) \
                if isinstance(base, dict) else []
            for group, members in document.items():
                allowed = self.upload_groups.get(group)
                if allowed is None:
                    unknown += 1
                    continue
                if not isinstance(members, dict):
                    refused.append((group, "not an object"))
                    continue
                bases = base.get(group) if isinstance(base, dict) else None
                # A running upgrade the device changed is the device's whole.
                whole = ledger.changed_units(members, bases) if group == "shengji" else ()
                for member, value in members.items():
                    rule = allowed.get(member)
                    fault = "unknown" if rule is None else self._fault(rule, value)
                    as_sent = ledger.upgrade_unit(member) in whole
                    if fault is None and not as_sent and isinstance(bases, dict) and member in bases:
                        value, fault = self._merged(group, member, rule, bases[member], value,
                                                    held.get(group, {}).get(member))
                    if fault is None:
                        self._set(user_id, group, member, value)
                        held.setdefault(group, {})[member] = value
                        stored = True
                    elif rule is None:
                        unknown += 1
                    else:
                        refused.append(("%s.%s" % (group, member), fault))
            if stored:
                self._give_back_rewards(user_id, repeated, held)
                self._give_back_prices(user_id, upgrades, held)
                for unit in ledger.upgrades_passed(base, document, held) if isinstance(base, dict) else ():
                    self._set(user_id, "shengji", "index_" + unit, 0)
                    held.setdefault("shengji", {})["index_" + unit] = 0
            if stored and "zhuangshi" in held:
                for member, value in ledger.mend_decorations(dict(held["zhuangshi"])).items():
                    if held["zhuangshi"].get(member) != value:
                        self._set(user_id, "zhuangshi", member, value)
            if stored:
                self._db.execute("UPDATE accounts SET has_data = 1, upload_serial = upload_serial + 1, "
                                 "upload_device = ? WHERE user_id = ?", (device, user_id))
            answer = None
            if seq is not None:
                answer = self._upload_answer(user_id, device, seq, refused)
                carried = tuple(json.dumps(part) for part in sent) if isinstance(base, dict) else (None, None)
                moments = json.dumps(found) if isinstance(found, dict) and isinstance(base, dict) else None
                if left_device is not None and moments is not None:
                    self._name_left_finds(user_id, left_device, found)
                    if "0" not in found:
                        moments = None  # the new id's history starts here
                    # A catch-up goes under the id it shares: its finds are that id's too.
                self._db.execute("INSERT INTO uploads_applied (user_id, device, seq, answer, digest, document, base, "
                                 "found, found_seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, device) "
                                 "DO UPDATE SET seq = excluded.seq, answer = excluded.answer, "
                                 "digest = excluded.digest, document = excluded.document, base = excluded.base, "
                                 "found = COALESCE(excluded.found, uploads_applied.found), "
                                 "found_seq = COALESCE(excluded.found_seq, uploads_applied.found_seq)",
                                 (user_id, device, seq, json.dumps(answer), digest) + carried
                                 + (moments, None if moments is None else seq))
                if join:
                    self._db.execute("INSERT OR IGNORE INTO device_joins (device, user_id, found) VALUES (?, ?, ?)",
                                     (device, user_id, join_found))
                    self._note_later_join(user_id, device, join_found)
                if kept is not None:
                    self._db.execute("INSERT INTO kept_landed (user_id, device, seq) VALUES (?, ?, ?) "
                                     "ON CONFLICT (user_id, device) DO UPDATE SET seq = MAX(seq, excluded.seq)",
                                     (user_id,) + kept)
            return refused, unknown, answer

    def _name_left_finds(self, user_id, left_device, found):
        """A found store that went on under a new id names its finds for the id it left:
        another store of that id found later (the one it was copied from, restored) tells
        by them which of its own finds the play since went up from. Kept where the id's
        last naming is none or a start of these (a later find of the same history)."""
        row = self._db.execute("SELECT found FROM uploads_applied WHERE user_id = ? AND device = ?",
                               (user_id, left_device)).fetchone()
        if row is None:
            return
        named = _moments(None if row[0] is None else json.loads(row[0]))
        mine = _moments(found)
        if len(mine) <= len(named) or mine[:len(named)] != named:
            log("gameserver: player %d's store that left device %d names finds that do not go on from the ones "
                "named there: kept as they were" % (user_id, left_device))
            return
        # Named by another store's record: none of that id's own carried them.
        self._db.execute("UPDATE uploads_applied SET found = ?, found_seq = NULL WHERE user_id = ? AND device = ?",
                         (json.dumps(found), user_id, left_device))

    def _note_later_join(self, user_id, device, found):
        """Keeps the finds a join of the id's play to an account other than the one it
        joined first named: a store of the id restored to before that first join, joining
        it again, is told them (elsewhere_found) and leaves out the play they carried."""
        first = self._db.execute("SELECT user_id FROM device_joins WHERE device = ?", (device,)).fetchone()
        if first is None or first[0] == user_id or found is None:
            return
        self._db.execute("INSERT OR REPLACE INTO later_joins (device, user_id, found) VALUES (?, ?, ?)",
                         (device, user_id, found))

    def _join_base(self, user_id, device, document, base, found):
        """A join's document and base, and the finds it names (kept for a later join of the
        device id): from the moment its play was shared at when the device id's play
        joined another account first."""
        mine = _moments(found)
        named = json.dumps(found) if mine else None
        row = self._db.execute("SELECT user_id, found FROM device_joins WHERE device = ?", (device,)).fetchone()
        if row is None or row[0] == user_id:
            return document, base, named
        shared = _shared_moment(mine, _moments(None if row[1] is None else json.loads(row[1])))
        # Another store of the id (a copy, or the store a copy came from) may have joined
        # since, here or elsewhere: its play up to where the two part is counted there.
        for (later,) in self._db.execute("SELECT found FROM later_joins WHERE device = ?", (device,)).fetchall():
            moment = _shared_moment(mine, _moments(json.loads(later)))
            if shared is not None and moment is not None and _behind(shared, moment):
                shared = moment
        if shared is None:
            log("gameserver: player %d's join from a device whose play joined another account names no moment: "
                "taken as sent" % user_id)
            return document, base, named
        log("gameserver: player %d's join from a device whose play joined another account goes from the moment "
            "it was shared at" % user_id)
        return _rebased(document, base, shared, self._first_run()) + (named,)

    def _ahead_of_applied(self, user_id, device, seq):
        """The status-4 answer to a record numbered past the device id's applied number
        plus one (nothing is applied: a number taken there would answer every later record
        of the device as already applied); None for any other upload. A device numbers its
        records once for every account it holds, so its applied number is the last of any
        account's."""
        if seq is None:
            return None
        applied = self._db.execute("SELECT COALESCE(MAX(seq), 0) FROM uploads_applied WHERE device = ?",
                                   (device,)).fetchone()[0]
        if seq <= applied + 1:
            return None
        log("gameserver: upload %d of player %d's device refused: the server applied up to %d"
            % (seq, user_id, applied))
        return {"status": UPLOAD_AHEAD, "message": "上传编号不连续，请重新上传", "applied": applied}

    def _repeated_claims(self, document, base, held):
        """The map chests this upload claims that another device claimed since its base."""
        claims = document.get("gamedata") if isinstance(document, dict) else None
        bases = base.get("gamedata") if isinstance(base, dict) else None
        if not isinstance(claims, dict) or not isinstance(bases, dict):
            return []
        return ledger.repeated_claims(bases, claims, held.get("gamedata", {}))

    def _give_back_rewards(self, user_id, chests, held):
        """A chest claimed on two devices pays once: the second claim's reward goes."""
        for chest in chests:
            number = int(chest[len("baoxiang"):])
            for group, member, amount in self._tables.chest_rewards.get(number, ()):
                value = held.get(group, {}).get(member)
                if not _valid_int(value, INT_MIN, INT_MAX):
                    continue
                value = max(0, value - amount)
                self._set(user_id, group, member, value)
                held.setdefault(group, {})[member] = value
            log("gameserver: map chest %d of player %d was claimed on another device already: it pays once"
                % (number, user_id))

    def _give_back_prices(self, user_id, upgrades, held):
        """An upgrade bought on two devices from one base is paid once: the second
        start's price goes back."""
        for utensil, level in upgrades:
            coins = held.get("gamedata", {}).get("jinbi")
            if not _valid_int(coins, 0, INT_MAX):
                continue
            coins = min(INT_MAX, coins + self._tables.upgrade_prices[(utensil, level)])
            self._set(user_id, "gamedata", "jinbi", coins)
            held.setdefault("gamedata", {})["jinbi"] = coins
            log("gameserver: utensil %d's upgrade from level %d of player %d was bought on another device already: "
                "it is paid once" % (utensil, level, user_id))

    def _merged(self, group, member, rule, base, value, server):
        """(value, fault): the member's upload merged with what the server holds."""
        # The base is only compared with and counted from: any value of the member's type.
        if rule is names.Nicknames:
            if not isinstance(base, str):
                return None, "base not a text"
        elif not _valid_int(base, INT_MIN, INT_MAX):
            return None, "base not an integer"
        if server is not None and self._fault(rule, server) is not None:
            server = None  # a stored value out of range counts as untouched since the base
        if rule is names.Nicknames:
            return (value if value != base or server is None else server), None
        return ledger.merge(ledger.kind(group, member), base, value, server, rule[0], rule[1]), None

    def _fault(self, rule, value):
        """Why value breaks its member's rule; None when it may be stored."""
        if rule is names.Nicknames:
            return self.nicknames.fault(value)
        return None if _valid_int(value, *rule) else "not an integer within %d..%d" % rule

    def sync_net_value(self, user_id, key, value):
        """An older game's VIP experience total: the ledger's count keeps the larger, so
        points the server booked meanwhile stay."""
        if key != "vipjinyan" or not _valid_int(value, 0, INT_MAX):
            raise Refused("不能同步这个值")
        with self._lock, self._db:
            self._account(user_id)
            if value > held_count(self._db, user_id, "gamedata", VIP_POINTS):
                self._set(user_id, "gamedata", VIP_POINTS, value)
                self._db.execute("UPDATE accounts SET upload_serial = upload_serial + 1 WHERE user_id = ?",
                                 (user_id,))

    # --- sign-in -----------------------------------------------------------------------

    def signin(self, user_id, now, sign):
        """The month's sign-in count and whether today is signed; sign signs today and
        books the day's reward in the same transaction (the reply's "booked")."""
        local = time.localtime(now)
        today = time.strftime("%Y-%m-%d", local)
        month = time.strftime("%Y-%m-", local)
        with self._lock, self._db:
            self._account(user_id)
            signed = self._db.execute(
                "SELECT 1 FROM signins WHERE user_id = ? AND day = ?", (user_id, today)).fetchone() is not None
            if sign:
                if signed:
                    raise Refused("今天已经签到过了")
                self._db.execute("INSERT INTO signins (user_id, day) VALUES (?, ?)", (user_id, today))
                signed = True
            count = self._db.execute(
                "SELECT COUNT(*) FROM signins WHERE user_id = ? AND substr(day, 1, 8) = ?",
                (user_id, month)).fetchone()[0]
            booked = book(self._db, user_id, self._signin_reward(user_id, local.tm_mon, count)) if sign else None
            serial = booked_serial(self._db, user_id)
        answer = {"status": 1, "message": "",
                  "time_data": {"year": local.tm_year, "month": local.tm_mon, "day": local.tm_mday},
                  "qiandaocishu": count, "shifouqiandao": 1 if signed else 0}
        if booked is not None:
            answer.update(booked=booked, serial=serial)
        return answer

    def _signin_reward(self, user_id, month, count):
        """The booking of the month's count-th sign-in: the calendar row of the month's
        group, doubled from its VIP level on."""
        reward = self._tables.signin_rewards.get((month % 3) * 100 + count)
        if reward is None:
            log("gameserver: sign-in %d of month %d has no reward row" % (count, month))
            return {}
        number, kind, item, vip_from = reward
        amount = number * (2 if held_count(self._db, user_id, "gamedata", "vip_level") >= vip_from else 1)
        if kind == SIGNIN_INGREDIENT:
            return {"cailiao": {str(item): amount}}
        if kind == SIGNIN_OTHER:
            member = {SIGNIN_COINS: ("gamedata", "jinbi"), SIGNIN_DIAMONDS: ("gamedata", "zuanshi")}.get(
                item, ("daoju", str(item)))
            return {member[0]: {member[1]: amount}}
        log("gameserver: sign-in reward type %d grants nothing" % kind)
        return {}

    # --- redeem codes -------------------------------------------------------------------

    def redeem(self, user_id, code, now):
        """Redeems code once for the player; the reward goes out as a system mail."""
        if not code or len(code) > MAX_CODE_LENGTH:
            raise Refused("兑换码无效")
        with self._lock, self._db:
            self._account(user_id)
            row = self._db.execute("SELECT reward FROM redeem_codes WHERE code = ?", (code,)).fetchone()
            if row is None:
                raise Refused("兑换码无效")
            used = self._db.execute(
                "SELECT 1 FROM redemptions WHERE user_id = ? AND code = ?", (user_id, code)).fetchone()
            if used is not None:
                raise Refused("兑换码已经用过了")
            self._db.execute("INSERT INTO redemptions (user_id, code) VALUES (?, ?)", (user_id, code))
            self._db.execute("INSERT INTO mails (user_id, title, body, sent) VALUES (?, ?, ?, ?)",
                             (user_id, "兑换码奖励", row[0], now))
        return {"status": 1, "message": "兑换成功，奖励已发到邮箱"}

    def mails(self, user_id):
        """The player's mails, oldest first, as (title, body)."""
        with self._lock:
            return self._db.execute(
                "SELECT title, body FROM mails WHERE user_id = ? ORDER BY mail_id", (user_id,)).fetchall()

    # --- friends --------------------------------------------------------------------------

    def friend_ids(self, user_id):
        """The player's friends, in the order they became friends."""
        with self._lock:
            return [row[0] for row in self._db.execute(
                "SELECT friend_id FROM friends WHERE user_id = ? ORDER BY since, friend_id", (user_id,))]

    def make_friends(self, first, second, now):
        """Both players become each other's friends; any request between them is spent.
        Refused when either has no room left."""
        if first == second:
            raise Refused("不能加自己为好友")
        with self._lock, self._db:
            self._account(first)
            self._account(second)
            self.befriend(self._db, first, second, now)

    def friends_limit(self, db, user_id):
        """30 friends, plus the allowance of the VIP level the player last uploaded."""
        vip = uploaded_value(db, user_id, "vip_level") or 0
        return FRIENDS_LIMIT + self.vip_friends.get(vip, 0)

    @staticmethod
    def friend_count(db, user_id):
        return db.execute("SELECT COUNT(*) FROM friends WHERE user_id = ?", (user_id,)).fetchone()[0]

    def befriend(self, db, first, second, now):
        """make_friends inside a transaction; Refused, with nothing changed, when either
        player would pass the friends limit."""
        if db.execute("SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?", (first, second)).fetchone() is None:
            for one in (first, second):
                if self.friend_count(db, one) >= self.friends_limit(db, one):
                    raise Refused("好友数量已达上限")
        for one, other in ((first, second), (second, first)):
            db.execute("INSERT OR IGNORE INTO friends (user_id, friend_id, since) VALUES (?, ?, ?)", (one, other, now))
            db.execute("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", (one, other))

    def remove_friend(self, user_id, friend_id):
        """Ends the friendship on both sides; False when there was none."""
        with self._lock, self._db:
            removed = 0
            for one, other in ((user_id, friend_id), (friend_id, user_id)):
                removed += self._db.execute("DELETE FROM friends WHERE user_id = ? AND friend_id = ?",
                                            (one, other)).rowcount
            return removed > 0

    def request_friend(self, from_id, to_id, now):
        """A friend request from one player to another, kept for the other's mail box;
        False when they are friends already or the request is out. Refused when
        MAX_PENDING_REQUESTS already wait for the other player."""
        if from_id == to_id:
            raise Refused("不能加自己为好友")
        with self._lock, self._db:
            self._account(from_id)
            self._account(to_id)
            if self._db.execute("SELECT 1 FROM friends WHERE user_id = ? AND friend_id = ?",
                                (from_id, to_id)).fetchone() is not None:
                return False
            if self._db.execute("SELECT 1 FROM friend_requests WHERE from_id = ? AND to_id = ?",
                                (from_id, to_id)).fetchone() is not None:
                return False
            waiting = self._db.execute("SELECT COUNT(*) FROM friend_requests WHERE to_id = ?", (to_id,)).fetchone()[0]
            if waiting >= MAX_PENDING_REQUESTS:
                raise Refused("对方待处理的好友申请太多了，请稍后再试")
            return self._db.execute("INSERT OR IGNORE INTO friend_requests (from_id, to_id, sent) VALUES (?, ?, ?)",
                                    (from_id, to_id, now)).rowcount > 0

    def friend_requests(self, to_id):
        """Requests waiting for the player, oldest first, as (from_id, sent)."""
        with self._lock:
            return self._db.execute("SELECT from_id, sent FROM friend_requests WHERE to_id = ? ORDER BY sent, from_id",
                                    (to_id,)).fetchall()

    def drop_friend_request(self, from_id, to_id):
        """A request ignored; False when there was none."""
        with self._lock, self._db:
            return self._db.execute("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?",
                                    (from_id, to_id)).rowcount > 0
