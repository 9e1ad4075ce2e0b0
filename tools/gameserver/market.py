"""The mystery market and the daily promotions.

The market ("caipu/shenmi.lua", "caipu/shenmishuaxin.lua", "caipu/shenmigoumai.lua"):
each player has three pages of six offers, drawn from the rows of "xml/jishi_1..3.xml",
for one market period (the server time divided by the refresh interval). Asking for
the market while its period is over draws a new one (status 2: nothing is charged); the
paid refresh draws a new one at once (status 1: the client takes its 5 diamonds). A
purchase names its slot as "index=3", "index=s3" or "index=ss3" (pages 1, 2, 3); the
server keeps what was bought and sells each offer of a period once. A paid refresh or a
purchase pays its price out of the coins and diamonds the server holds for the player
(store.charge) and is refused when they fall short; a purchase books its goods (the
offer's ingredients or props) with its price, and both answer as "booked", which the
game stores as they are.

The promotions ("caipu/guanggao.lua", caozuo 1): status 1 on a player's first request
of a day (a new day's sequence), else 0, with the days since registration
("newuserdlsj", 1 on that day) and the server's date ("month", "day")."""
import random
import re
import time

from forms import parse_int
from store import book, booked_serial, charge
from tables import _int, _rows

SCHEMA = """
CREATE TABLE IF NOT EXISTS market_periods (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    period INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS market_slots (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    page INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    offer INTEGER NOT NULL,
    bought INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (user_id, page, slot)
);
CREATE TABLE IF NOT EXISTS promotion_days (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    day TEXT NOT NULL
);
"""

INTERVAL = 10800
PAGES = 3
SLOTS = 6
PAGE_PREFIX = ("", "s", "ss")
SLOT_PATTERN = re.compile(r"(s{0,2})([1-6])")
DAY = 86400
REFRESH_PRICE = 5
# An offer's type: 1 ingredients, 2 props.
OFFER_GROUPS = {1: "cailiao", 2: "daoju"}


def _form_int(form, name):
    return parse_int(form.get(name, ""))


class Market:
    """Markets and promotion days of one store's players; every statement binds its values."""

    def __init__(self, store, rng=None):
        self._store = store
        self._random = rng or random.SystemRandom()
        store.add_schema(SCHEMA)
        rows = [_rows(store.resources, "jishi_%d" % page) for page in range(1, PAGES + 1)]
        self.offers = [[_int(row.get("id")) for row in page] for page in rows]
        # (coins, diamonds) of each page's offers by id.
        self.prices = [{_int(row.get("id")): (_int(row.get("jinbi")), _int(row.get("zuanshi"))) for row in page}
                       for page in rows]
        # What each page's offers give by id, as a booking.
        self.goods = [{_int(row.get("id")): self._goods(row) for row in page} for page in rows]

    @staticmethod
    def _goods(row):
        group = OFFER_GROUPS.get(_int(row.get("type")))
        count = _int(row.get("num"))
        if group is None or count <= 0:
            return {}
        return {group: {str(_int(row.get("propid"))): count}}

    @staticmethod
    def period(now):
        return now // INTERVAL

    def _draw(self, db, user_id, period):
        """A new market of that period for the player."""
        db.execute("INSERT INTO market_periods (user_id, period) VALUES (?, ?) "
                   "ON CONFLICT (user_id) DO UPDATE SET period = excluded.period", (user_id, period))
        db.execute("DELETE FROM market_slots WHERE user_id = ?", (user_id,))
        for page, ids in enumerate(self.offers):
            picked = self._random.sample(ids, min(SLOTS, len(ids)))
            for slot, offer in enumerate(picked, 1):
                db.execute("INSERT INTO market_slots (user_id, page, slot, offer, bought) VALUES (?, ?, ?, ?, 0)",
                           (user_id, page, slot, offer))

    @staticmethod
    def _stored_period(db, user_id):
        row = db.execute("SELECT period FROM market_periods WHERE user_id = ?", (user_id,)).fetchone()
        return None if row is None else row[0]

    def _group(self, db, user_id):
        """The market as the client's "shenmi" group."""
        period = self._stored_period(db, user_id)
        group = {"shenmiid": -1 if period is None else period, "shenmijiange": INTERVAL}
        for page in range(PAGES):
            for slot in range(1, SLOTS + 1):
                group["%s%d" % (PAGE_PREFIX[page], slot)] = {"id": 0, "isbuy": 0}
        for page, slot, offer, bought in db.execute(
                "SELECT page, slot, offer, bought FROM market_slots WHERE user_id = ?", (user_id,)):
            group["%s%d" % (PAGE_PREFIX[page], slot)] = {"id": offer, "isbuy": bought}
        return group

    def login_group(self, user_id, now):
        """The login data's "shenmi" group: the player's market, whatever its period."""
        with self._store.transaction() as db:
            return self._group(db, user_id)

    def market(self, user_id, now, paid):
        if not self._store.exists(user_id):
            return {"status": 0, "message": "用户不存在"}
        booked = {}
        with self._store.transaction() as db:
            short = charge(db, user_id, zuanshi=REFRESH_PRICE, booked=booked) if paid else None
            if short is not None:
                return {"status": 0, "message": short}
            if paid or self._stored_period(db, user_id) != self.period(now):
                self._draw(db, user_id, self.period(now))
            group = self._group(db, user_id)
            serial = booked_serial(db, user_id)
        return {"status": 1 if paid else 2, "message": "刷新成功" if paid else "", "shenmi": group, "time": now,
                "booked": booked, "serial": serial}

    def buy(self, user_id, index, now):
        match = SLOT_PATTERN.fullmatch(index)
        if match is None:
            return {"status": 0, "message": "没有这件商品"}
        page, slot = len(match.group(1)), int(match.group(2))
        if not self._store.exists(user_id):
            return {"status": 0, "message": "用户不存在"}
        with self._store.transaction() as db:
            if self._stored_period(db, user_id) != self.period(now):
                return {"status": 0, "message": "集市已经换了一批货，请重新打开"}
            row = db.execute("SELECT offer, bought FROM market_slots WHERE user_id = ? AND page = ? AND slot = ?",
                             (user_id, page, slot)).fetchone()
            if row is None or row[0] == 0:
                return {"status": 0, "message": "没有这件商品"}
            if row[1]:
                return {"status": 0, "message": "这件商品已经买过了"}
            jinbi, zuanshi = self.prices[page].get(row[0], (0, 0))
            booked = {}
            short = charge(db, user_id, jinbi=jinbi, zuanshi=zuanshi, booked=booked)
            if short is not None:
                return {"status": 0, "message": short}
            db.execute("UPDATE market_slots SET bought = 1 WHERE user_id = ? AND page = ? AND slot = ?",
                       (user_id, page, slot))
            book(db, user_id, self.goods[page].get(row[0], {}), booked)
            serial = booked_serial(db, user_id)
        return {"status": 1, "message": "购买成功", "type": page + 1, "index": slot, "booked": booked,
                "serial": serial}

    def promotions(self, user_id, now):
        local = time.localtime(now)
        today = time.strftime("%Y-%m-%d", local)
        with self._store.transaction() as db:
            account = db.execute("SELECT registered FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
            if account is None:
                return {"status": 0, "message": "用户不存在"}
            seen = db.execute("SELECT day FROM promotion_days WHERE user_id = ?", (user_id,)).fetchone()
            db.execute("INSERT INTO promotion_days (user_id, day) VALUES (?, ?) "
                       "ON CONFLICT (user_id) DO UPDATE SET day = excluded.day", (user_id, today))
        days = max(0, (now - account[0]) // DAY) + 1
        return {"status": 0 if seen is not None and seen[0] == today else 1, "message": "",
                "guanggaotime": now, "newuserdlsj": days, "month": local.tm_mon, "day": local.tm_mday}


def _seeded(game, offset):
    """The game server's seeded generator for this module, or None (the system's)."""
    seed = getattr(game, "seed", None)
    return random.Random(seed + offset) if seed is not None else None


def register(game):
    """The market's and the promotions' paths; the market joins the login data."""
    market = Market(game.store, _seeded(game, 1))
    game.store.group_hooks["shenmi"] = market.login_group

    def start_over(db, user_id):
        db.execute("DELETE FROM market_periods WHERE user_id = ?", (user_id,))
        db.execute("DELETE FROM market_slots WHERE user_id = ?", (user_id,))
    game.store.start_over_hooks.append(start_over)

    def refused(message):
        return {"result": [{"status": 0, "message": message}]}

    def asker(paid):
        def answer(form):
            user_id = _form_int(form, "userID")
            if user_id is None:
                return refused("userID is a number")
            return {"result": [market.market(user_id, game.clock.now(), paid)]}
        return answer

    def buy(form):
        user_id = _form_int(form, "userID")
        if user_id is None:
            return refused("userID is a number")
        return {"result": [market.buy(user_id, form.get("index", ""), game.clock.now())]}

    def promotions(form):
        user_id = _form_int(form, "userID")
        if user_id is None or _form_int(form, "caozuo") != 1:
            return refused("userID is a number and caozuo is 1")
        return {"result": [market.promotions(user_id, game.clock.now())]}

    game.routes["caipu/shenmi.lua"] = asker(False)
    game.routes["caipu/shenmishuaxin.lua"] = asker(True)
    game.routes["caipu/shenmigoumai.lua"] = buy
    game.routes["caipu/guanggao.lua"] = promotions
