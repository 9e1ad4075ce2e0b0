"""The activities' server side: the seven-day login rewards ("user/qitiandenglu.lua")
and the day's diamond slot draws ("caipu/chouzuanshi.lua"). The daily sign-in
("user/qiandao.lua") stays the store's own, which the loading's query also uses.

A seven-day claim books the day's rewards ("shicaishuliang" of "xml/qitiandenglu.xml":
coins, diamonds, props and VIP points, the ledger's "gamedata" count of VIP experience)
in the transaction that counts the day and answers them as "booked".
A slot draw pays its stake (the draw's row of "xml/chouzuanshi.xml") out of the diamonds
the server holds, draws its prize by the row's odds and books both in one transaction;
the reply's "booked" carries them, which the game stores as they are, and "prize" the
number the reels show."""
import random
import time

from forms import number
from store import VIP_POINTS, book, booked_serial, charge
from tables import _int, _rows

SCHEMA = """
CREATE TABLE IF NOT EXISTS seven_day_claims (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    claimed INTEGER NOT NULL,
    last_day TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS slot_draws (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    day TEXT NOT NULL,
    draws INTEGER NOT NULL
);
"""

SEVEN_DAYS = 7
# The seven-day event runs 11 days from registration, as the client counts it down.
SEVEN_DAY_PERIOD = 950400
SLOT_DRAWS_PER_DAY = 5
# A seven-day reward's ids: VIP points, coins, diamonds; 1 to 7 are props.
SEVEN_GAMEDATA = {8: ("gamedata", VIP_POINTS), 9: ("gamedata", "jinbi"), 10: ("gamedata", "zuanshi")}


def _day(now):
    return time.strftime("%Y-%m-%d", time.localtime(now))


def _time_data(now):
    local = time.localtime(now)
    return {"year": local.tm_year, "month": local.tm_mon, "day": local.tm_mday}


class Activities:
    """Seven-day claims and slot draws of one store; every statement binds its values."""

    def __init__(self, store, rng=None):
        self._store = store
        store.add_schema(SCHEMA)
        store.netdata_hooks.append(self.netdata)
        self.words = {row.get("id"): row.get("name", "") for row in _rows(store.resources, "words")}
        self._random = rng or random.SystemRandom()
        # The seven days' rewards by day: {group: {member: count}}.
        self.seven_rewards = {_int(row.get("id")): self._day_rewards(row.get("shicaishuliang") or "")
                              for row in _rows(store.resources, "qitiandenglu")}
        # The slot draws by number: (stake, [(prize, odds)]).
        self.slots = {}
        for row in _rows(store.resources, "chouzuanshi"):
            prizes = [_int(n) for n in (row.get("jiangli") or "").split(",")]
            odds = [_int(n) for n in (row.get("odds") or "").split(",")]
            self.slots[_int(row.get("id"))] = (_int(row.get("consume")), list(zip(prizes, odds)))

    @staticmethod
    def _day_rewards(cell):
        """A day's "id,count;..." as a booking."""
        goods = {}
        for piece in cell.split(";"):
            item, _, count = piece.partition(",")
            item, count = _int(item), _int(count)
            if count <= 0:
                continue
            group, member = SEVEN_GAMEDATA.get(item, ("daoju", str(item)))
            if group == "daoju" and not 1 <= item <= 7:
                continue
            goods.setdefault(group, {})[member] = goods.get(group, {}).get(member, 0) + count
        return goods

    @staticmethod
    def _registered(db, user_id):
        row = db.execute("SELECT registered FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
        return None if row is None else row[0]

    @staticmethod
    def _seven(db, user_id):
        row = db.execute("SELECT claimed, last_day FROM seven_day_claims WHERE user_id = ?", (user_id,)).fetchone()
        return (0, "") if row is None else row

    @staticmethod
    def _draws(db, user_id, now):
        row = db.execute("SELECT day, draws FROM slot_draws WHERE user_id = ?", (user_id,)).fetchone()
        return row[1] if row is not None and row[0] == _day(now) else 0

    def netdata(self, user_id, now):
        """What the login data carries: the claimed days and today's draws."""
        with self._store.transaction() as db:
            claimed, _ = self._seven(db, user_id)
            return {"qitiandenglucishu": claimed, "chouzuanshi_num": self._draws(db, user_id, now)}

    def seven_day(self, user_id, claim, now):
        """The claimed days and whether today's claim is done; claim claims the next day."""
        today = _day(now)
        with self._store.transaction() as db:
            registered = self._registered(db, user_id)
            if registered is None:
                return {"status": 0, "message": "用户不存在"}
            claimed, last_day = self._seven(db, user_id)
            status, message, booked = 1, "", None
            if claim:
                if last_day == today:
                    status, message = 0, "今天已经领取过了"
                elif claimed >= SEVEN_DAYS:
                    status, message = 0, "七天奖励已经领完了"
                elif now >= registered + SEVEN_DAY_PERIOD:
                    status, message = 0, "活动已经结束了"
                else:
                    claimed, last_day = claimed + 1, today
                    db.execute(
                        "INSERT INTO seven_day_claims (user_id, claimed, last_day) VALUES (?, ?, ?) "
                        "ON CONFLICT (user_id) DO UPDATE SET claimed = excluded.claimed, last_day = excluded.last_day",
                        (user_id, claimed, last_day))
                    booked = book(db, user_id, self.seven_rewards.get(claimed, {}))
                    serial = booked_serial(db, user_id)
        answer = {"status": status, "message": message, "time_data": _time_data(now),
                  "qitiandenglucishu": claimed, "shifouqiandao": 1 if last_day == today else 0}
        if booked is not None:
            answer.update(booked=booked, serial=serial)
        return answer

    def _slot_prize(self, prizes):
        """A prize drawn by the odds (in hundredths; past their sum nothing is won)."""
        roll, running = self._random.randrange(100), 0
        for prize, odds in prizes:
            running += max(0, odds)
            if roll < running:
                return max(0, prize)
        return 0

    def slot_draw(self, user_id, now):
        """One of the day's five slot draws: its stake and prize booked together."""
        with self._store.transaction() as db:
            if self._registered(db, user_id) is None:
                return {"status": 0, "message": "用户不存在", "chouzuanshi_num": 0}
            draws = self._draws(db, user_id, now)
            if draws >= SLOT_DRAWS_PER_DAY or draws + 1 not in self.slots:
                return {"status": 0, "message": self.words.get("choujiangcishuyongwan", ""),
                        "chouzuanshi_num": draws}
            stake, prizes = self.slots[draws + 1]
            booked = {}
            short = charge(db, user_id, zuanshi=stake, booked=booked)
            if short is not None:
                return {"status": 0, "message": short, "chouzuanshi_num": draws}
            prize = self._slot_prize(prizes)
            book(db, user_id, {"gamedata": {"zuanshi": prize}}, booked)
            draws += 1
            db.execute(
                "INSERT INTO slot_draws (user_id, day, draws) VALUES (?, ?, ?) "
                "ON CONFLICT (user_id) DO UPDATE SET day = excluded.day, draws = excluded.draws",
                (user_id, _day(now), draws))
            serial = booked_serial(db, user_id)
        return {"status": 1, "message": "", "chouzuanshi_num": draws, "stake": stake, "prize": prize,
                "booked": booked, "serial": serial}


def register(game):
    """The seven-day and slot paths; their counts join the login data."""
    seed = getattr(game, "seed", None)
    activities = Activities(game.store, random.Random(seed + 2) if seed is not None else None)

    def numbers(form, *names):
        try:
            return [number(form, name) for name in names]
        except ValueError:
            return None

    def seven_day(form):
        fields = numbers(form, "userID", "qiandao_id")
        if fields is None or fields[1] not in (1, 2):
            return {"result": [{"status": 0, "message": "userID is a number, qiandao_id 1 (ask) or 2 (claim)"}]}
        return {"result": [activities.seven_day(fields[0], fields[1] == 2, game.clock.now())]}

    def slot(form):
        fields = numbers(form, "userID", "caozuo")
        if fields is None or fields[1] != 1:
            return {"result": [{"status": 0, "message": "userID is a number, caozuo 1 (draw)"}]}
        return {"result": [activities.slot_draw(fields[0], game.clock.now())]}

    game.routes["user/qitiandenglu.lua"] = seven_day
    game.routes["caipu/chouzuanshi.lua"] = slot
