"""The treasure chests' draws ("caipu/mianfeichoujiang.lua"): each player's free-draw
counts and times, and the prizes, drawn by the odds of the game's own prize tables.

Operations ("caozuo"): 1 free ingredient draw, 2 free single decoration draw, 3 paid
ingredient draw, 4 paid single decoration draw, 5 paid ten-draw (eleven decorations).
A paid draw pays its price out of the diamonds the server holds for the player (store.charge)
and is refused when they fall short. Every draw that opens books its prizes (ingredients,
coins, decoration time) with its price in the same transaction and answers both as
"booked", which the game stores as they are. Free draws are answered with the texts of
the game's words table, which the client compares. A new player's first draws of both chests are free (the chest guide
opens one)."""
import random
import time

from forms import number
from store import book, booked_serial, charge
from tables import _int, _rows

SCHEMA = """
CREATE TABLE IF NOT EXISTS chest_draws (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    day TEXT NOT NULL,
    sccjcs INTEGER NOT NULL,
    sccjtime INTEGER NOT NULL,
    zscjtime INTEGER NOT NULL,
    zscjcs INTEGER NOT NULL
);
"""

FREE_SHICAI_PER_DAY = 5
SHICAI_WAIT = 600
ZHUANGSHI_WAIT = 86400
TEN_DRAW = 11
PREMIUM_QUALITY = 4
FIRST_DECORATION, LAST_DECORATION = 2001, 2033
# Diamonds of the paid draws, by operation (as the chest screen charges them).
PRICES = {3: 16, 4: 68, 5: 650}
# An ingredient prize of this type is coins.
COIN_PRIZE = 209
INGREDIENTS = range(1, 13)
DAY = 86400


class ChestDraws:
    """Draws for the players of one store; every statement binds its values."""

    def __init__(self, store, rng=None):
        self._store = store
        self._random = rng or random.SystemRandom()
        store.add_schema(SCHEMA)
        store.netdata_hooks.append(self.netdata)
        resources = store.resources
        self.words = {row.get("id"): row.get("name", "") for row in _rows(resources, "words")}
        # (row id, odds) of the ingredient chest; (row id, odds, quality) of the decorations.
        self.shicai = [(_int(row.get("id")), _int(row.get("odds"))) for row in _rows(resources, "prize")]
        self.zhuangshi = [(_int(row.get("id")), _int(row.get("odds")), _int(row.get("quality")))
                          for row in _rows(resources, "prize_zs")
                          if FIRST_DECORATION <= _int(row.get("zsid")) <= LAST_DECORATION]
        self.premium = [row for row in self.zhuangshi if row[2] >= PREMIUM_QUALITY]
        # What each prize row gives, as a booking ({group: {member: amount}}).
        self.goods = {}
        for row in _rows(resources, "prize"):
            kind, amount = _int(row.get("type")), _int(row.get("amount"))
            if kind == COIN_PRIZE:
                self.goods[("shicai", _int(row.get("id")))] = ("gamedata", "jinbi", amount)
            elif kind in INGREDIENTS:
                self.goods[("shicai", _int(row.get("id")))] = ("cailiao", str(kind), amount)
        for row in _rows(resources, "prize_zs"):
            zsid = _int(row.get("zsid"))
            if FIRST_DECORATION <= zsid <= LAST_DECORATION:
                self.goods[("zhuangshi", _int(row.get("id")))] = (
                    "zhuangshi", str(zsid - FIRST_DECORATION), _int(row.get("maxtime")) * DAY)
        if not self.shicai or not self.premium:
            raise SystemExit("gameserver: the prize tables hold no chest prizes")

    def _pick(self, rows):
        weights = [max(0, row[1]) for row in rows]
        if sum(weights) == 0:
            weights = None
        return self._random.choices(rows, weights=weights)[0][0]

    @staticmethod
    def _state(db, user_id, now):
        """The player's row (made on the first draw), with today's free count restored."""
        today = time.strftime("%Y-%m-%d", time.localtime(now))
        row = db.execute("SELECT day, sccjcs, sccjtime, zscjtime, zscjcs FROM chest_draws WHERE user_id = ?",
                               (user_id,)).fetchone()
        if row is None:
            state = {"day": today, "sccjcs": FREE_SHICAI_PER_DAY, "sccjtime": 0, "zscjtime": 0, "zscjcs": 0}
        else:
            state = dict(zip(("day", "sccjcs", "sccjtime", "zscjtime", "zscjcs"), row))
        if state["day"] != today:
            state["day"], state["sccjcs"] = today, FREE_SHICAI_PER_DAY
        return state

    @staticmethod
    def _save(db, user_id, state):
        db.execute(
            "INSERT INTO chest_draws (user_id, day, sccjcs, sccjtime, zscjtime, zscjcs) VALUES (?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (user_id) DO UPDATE SET day = excluded.day, sccjcs = excluded.sccjcs, "
            "sccjtime = excluded.sccjtime, zscjtime = excluded.zscjtime, zscjcs = excluded.zscjcs",
            (user_id, state["day"], state["sccjcs"], state["sccjtime"], state["zscjtime"], state["zscjcs"]))

    def netdata(self, user_id, now):
        """The draw state the login data carries."""
        with self._store.transaction() as db:
            state = self._state(db, user_id, now)
        return {name: state[name] for name in ("sccjcs", "sccjtime", "zscjtime", "zscjcs")}

    def _decorations(self, state, count):
        prizes = []
        for _ in range(count):
            # Every tenth decoration drawn is a rare one.
            rare = state["zscjcs"] % 10 == 9
            prizes.append(self._pick(self.premium if rare else self.zhuangshi))
            state["zscjcs"] += 1
        return prizes

    def draw(self, user_id, caozuo, now):
        """The reply object of one draw."""
        if caozuo not in (1, 2, 3, 4, 5):
            return {"status": 0, "message": "caozuo is 1 to 5"}
        if not self._store.exists(user_id):
            return {"status": 0, "message": "用户不存在"}
        with self._store.transaction() as db:
            state = self._state(db, user_id, now)
            status, message, prizes, booked = 1, "", [], {}
            short = charge(db, user_id, zuanshi=PRICES.get(caozuo, 0), booked=booked)
            if short is not None:
                return self._answer(0, short, now, caozuo, [], state)
            if caozuo == 1 and state["sccjcs"] < 1:
                status, message = 0, self.words.get("mianfeicishuyongjing", "")
            elif caozuo == 1 and now < state["sccjtime"]:
                status, message = 0, self.words.get("mianfeishijianweidao", "")
            elif caozuo == 2 and now < state["zscjtime"]:
                status, message = 0, self.words.get("mianfeishijianweidao", "")
            elif caozuo in (1, 3):
                prizes = [self._pick(self.shicai) for _ in range(self._random.choice((2, 3)))]
                if caozuo == 1:
                    state["sccjcs"] -= 1
                    state["sccjtime"] = now + SHICAI_WAIT
                    message = self.words.get("shicaimianfeichenggong", "")
            else:
                prizes = self._decorations(state, TEN_DRAW if caozuo == 5 else 1)
                if caozuo == 2:
                    state["zscjtime"] = now + ZHUANGSHI_WAIT
                    message = self.words.get("zhuangshimianfeichenggong", "")
            self._save(db, user_id, state)
            book(db, user_id, self._prize_goods(caozuo, prizes), booked)
            serial = booked_serial(db, user_id)
        answer = self._answer(status, message, now, caozuo, prizes, state)
        answer.update(booked=booked, serial=serial)
        return answer

    def _prize_goods(self, caozuo, prizes):
        """The booking of the drawn prizes."""
        chest = "shicai" if caozuo in (1, 3) else "zhuangshi"
        changes = {}
        for prize in prizes:
            goods = self.goods.get((chest, prize))
            if goods is None:
                continue
            group, member, amount = goods
            members = changes.setdefault(group, {})
            members[member] = members.get(member, 0) + amount
        return changes

    @staticmethod
    def _answer(status, message, now, caozuo, prizes, state):
        answer = {"status": status, "message": message, "time": now, "caozuo": caozuo,
                  "lengthID": len(prizes), "prizeID_table": prizes}
        answer.update({name: state[name] for name in ("sccjcs", "sccjtime", "zscjtime", "zscjcs")})
        return answer



def _seeded(game, offset):
    """The game server's seeded generator for this module, or None (the system's)."""
    seed = getattr(game, "seed", None)
    return random.Random(seed + offset) if seed is not None else None


def register(game):
    """The draw path on the game server; the draw state joins the login data."""
    draws = ChestDraws(game.store, _seeded(game, 0))
    game.store.start_over_hooks.append(
        lambda db, user_id: db.execute("DELETE FROM chest_draws WHERE user_id = ?", (user_id,)))

    def answer(form):
        try:
            user_id, caozuo = number(form, "userID"), number(form, "caozuo")
        except ValueError:
            return {"result": [{"status": 0, "message": "userID and caozuo are numbers"}]}
        return {"result": [draws.draw(user_id, caozuo, game.clock.now())]}

    game.routes["caipu/mianfeichoujiang.lua"] = answer
