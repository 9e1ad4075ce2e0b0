"""The ingredient garden ("caipu/cailiaoshouji.lua" collects, "caipu/zhuangyuanshengji.lua"
upgrades capacity or speed): each player's ten food materials (ids 3 to 12) grow on the
server's clock by the game's own garden tables, one unit every "seconds per unit" of the
speed level up to the capacity of the capacity level. The grown state joins the login
data's "zhuangyuan" group, so the client counts down from where the server stands.

An upgrade pays its price (the "jinbi" and "zuanshi" of the current level's row) out of
the coins and diamonds the server holds for the player (store.charge) and is refused
when they fall short; the price is answered as "booked" with status 1 (capacity) or 2
(speed), and the client stores exactly that.

The blessing tree ("caipu/zhufushu.lua", "caozuo" 1 plants, 0 harvests) keeps its
ripening time on the server clock in the login data's "zhufutime" (-1: nothing planted).
A planting takes ten seeds (prop 7) the server holds, refused when they fall short, and
a harvest draws one row of "xml/zhufujiangli.xml" by its odds; each books its seeds or
its reward in the transaction that moves the tree and answers them as "booked" (a
harvest also "prizeid" and "num", what its pop-up shows). Answers carry the words texts
the client compares."""
import random

from forms import number
from mail import reward_goods
from store import book, booked_serial, charge, held_count
from tables import _int, _rows

SCHEMA = """
CREATE TABLE IF NOT EXISTS garden_levels (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    num_level INTEGER NOT NULL,
    sudu_level INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS garden_plots (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    material INTEGER NOT NULL,
    num INTEGER NOT NULL,
    since INTEGER NOT NULL,
    PRIMARY KEY (user_id, material)
);
"""

MATERIALS = range(3, 13)
TOP_LEVEL = 15
# Seconds from planting the blessing tree to its harvest.
RIPENING = 4 * 3600
# What a planting takes: ten of the seed prop.
SEED_PROP, SEEDS_TO_PLANT = "7", 10


def _level_table(resources, name):
    """{level: {material: value}} of a garden table."""
    table = {}
    for row in _rows(resources, name):
        level = _int(row.get("id"))
        table[level] = {m: _int(row.get("shicai%d" % m)) for m in MATERIALS}
    return table


class Garden:
    """The gardens of one store's players; every statement binds its values."""

    def __init__(self, store):
        self._store = store
        store.add_schema(SCHEMA)
        resources = store.resources
        self.capacity = _level_table(resources, "shoucaishu")
        self.speed = _level_table(resources, "shoucaisudu")
        # {level: (coins, diamonds)} of an upgrade from that level, by sjtype.
        self.prices = {sjtype: {_int(row.get("id")): (_int(row.get("jinbi")), _int(row.get("zuanshi")))
                                for row in _rows(resources, name)}
                       for sjtype, name in ((1, "shoucaishu"), (2, "shoucaisudu"))}
        self.opens = {_int(row.get("id")): _int(row.get("kaiqi")) for row in _rows(resources, "shoucaikaiqi")}
        if 1 not in self.capacity or 1 not in self.speed:
            raise SystemExit("gameserver: the garden tables have no level 1")
        words = {row.get("id"): row.get("name", "") for row in _rows(resources, "words")}
        self.full = words.get("dengjiyiman", "")
        self.empty = words.get("meiyoukeshouji", "")

    def _levels(self, db, user_id):
        row = db.execute("SELECT num_level, sudu_level FROM garden_levels WHERE user_id = ?", (user_id,)).fetchone()
        if row is None:
            db.execute("INSERT INTO garden_levels (user_id, num_level, sudu_level) VALUES (?, 1, 1)", (user_id,))
            return 1, 1
        return row

    def _grown(self, db, user_id, now):
        """{material: [num, since]} grown up to now (a new garden starts empty now)."""
        num_level, sudu_level = self._levels(db, user_id)
        stored = {m: [n, s] for m, n, s in db.execute(
            "SELECT material, num, since FROM garden_plots WHERE user_id = ?", (user_id,))}
        plots = {}
        for m in MATERIALS:
            num, since = stored.get(m, [0, now])
            capacity = self.capacity.get(num_level, {}).get(m, 0)
            interval = self.speed.get(sudu_level, {}).get(m, 0)
            if num >= capacity or interval <= 0:
                # A full plot waits; its next unit starts when it is emptied or grows.
                num, since = min(num, max(capacity, 0)), now
            else:
                units = max(0, now - since) // interval
                num = min(capacity, num + units)
                since = now if num >= capacity else since + units * interval
            plots[m] = [num, since]
        return plots

    def _save(self, db, user_id, plots):
        for m, (num, since) in plots.items():
            db.execute(
                "INSERT INTO garden_plots (user_id, material, num, since) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (user_id, material) DO UPDATE SET num = excluded.num, since = excluded.since",
                (user_id, m, num, since))

    def _group(self, db, user_id, plots, now):
        """The "zhuangyuan" group the client reads: levels, and per material its grown
        count and the seconds to the next unit (0 when full)."""
        num_level, sudu_level = self._levels(db, user_id)
        group = {"zhuanyuan_num_level": num_level, "zhuanyuan_sudu_level": sudu_level}
        for m, (num, since) in plots.items():
            capacity = self.capacity.get(num_level, {}).get(m, 0)
            interval = self.speed.get(sudu_level, {}).get(m, 0)
            dtime = 0 if num >= capacity or interval <= 0 else interval - (now - since)
            group[str(m)] = {"num": num, "dtime": max(0, dtime)}
        return group

    def login_group(self, user_id, now):
        with self._store.transaction() as db:
            plots = self._grown(db, user_id, now)
            self._save(db, user_id, plots)
            return self._group(db, user_id, plots, now)

    @staticmethod
    def _level_of(db, user_id):
        row = db.execute("SELECT value FROM player_values WHERE user_id = ? AND grp = 'gamedata' AND member = 'level'",
                         (user_id,)).fetchone()
        return _int(row[0], 1) if row is not None else 1

    def collect(self, user_id, now):
        if not self._store.exists(user_id):
            return {"status": 0, "message": "用户不存在"}
        with self._store.transaction() as db:
            plots = self._grown(db, user_id, now)
            level = self._level_of(db, user_id)
            amounts = {str(n): 0 for n in range(1, 13)}
            for m, plot in plots.items():
                if plot[0] > 0 and self.opens.get(m, 0) <= level:
                    amounts[str(m)] = plot[0]
                    # A full plot starts its next unit now; a growing one keeps its progress.
                    plot[0] = 0
            # The harvest is the player's with this transaction; the game stores what was booked.
            booked = book(db, user_id, {"cailiao": {member: amount for member, amount in amounts.items() if amount > 0}})
            self._save(db, user_id, plots)
            collected = any(amounts.values())
            return {"status": 1 if collected else 0, "message": "" if collected else self.empty,
                    "cailiaonum": amounts, "zhuangyuan": self._group(db, user_id, plots, now), "booked": booked,
                    "serial": booked_serial(db, user_id)}

    def upgrade(self, user_id, sjtype, now):
        if sjtype not in (1, 2):
            return {"status": 0, "message": "sjtype is 1 or 2"}
        if not self._store.exists(user_id):
            return {"status": 0, "message": "用户不存在"}
        with self._store.transaction() as db:
            # Grown units are counted at the old level before it changes.
            plots = self._grown(db, user_id, now)
            num_level, sudu_level = self._levels(db, user_id)
            level = num_level if sjtype == 1 else sudu_level
            table = self.capacity if sjtype == 1 else self.speed
            if level >= TOP_LEVEL or level + 1 not in table:
                return {"status": 0, "message": self.full, "zhuangyuan": self._group(db, user_id, plots, now)}
            jinbi, zuanshi = self.prices[sjtype].get(level, (0, 0))
            booked = {}
            short = charge(db, user_id, jinbi=jinbi, zuanshi=zuanshi, booked=booked)
            if short is not None:
                return {"status": 0, "message": short, "zhuangyuan": self._group(db, user_id, plots, now)}
            column = "num_level" if sjtype == 1 else "sudu_level"
            db.execute("UPDATE garden_levels SET %s = ? WHERE user_id = ?" % column, (level + 1, user_id))
            self._save(db, user_id, plots)
            return {"status": sjtype, "message": "", "zhuangyuan": self._group(db, user_id, plots, now),
                    "booked": booked, "serial": booked_serial(db, user_id)}


class Tree:
    """The blessing trees; the ripening time is the login data's "netdata"."zhufutime"."""

    def __init__(self, store, rng=None):
        self._store = store
        self._random = rng or random.SystemRandom()
        words = {row.get("id"): row.get("name", "") for row in _rows(store.resources, "words")}
        self.words = {key: words.get(key, key) for key in
                      ("zhongzhichenggong", "chongfucaozuo", "shouhuochenggong", "shijianweidao", "zhongzibuzu")}
        # The harvest's rows in the table's order: (odds in hundredths, prize id, count).
        self.rewards = [(_int(row.get("odds")), _int(row.get("prizeid")), _int(row.get("num")))
                        for row in _rows(store.resources, "zhufujiangli")]

    def _reward(self):
        """(prize id, count) of a row drawn by the odds; (0, 0) past their sum."""
        roll, running = self._random.randrange(100), 0
        for odds, prize, count in self.rewards:
            running += max(0, odds)
            if roll < running:
                return prize, max(0, count)
        return 0, 0

    @staticmethod
    def _set(db, user_id, zhufutime):
        db.execute(
            "INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'netdata', 'zhufutime', ?) "
            "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value", (user_id, zhufutime))

    def act(self, user_id, caozuo, now):
        if caozuo not in (0, 1):
            return {"status": 0, "message": "caozuo is 0 or 1"}
        if not self._store.exists(user_id):
            return {"status": 0, "message": "用户不存在"}
        with self._store.transaction() as db:
            row = db.execute("SELECT value FROM player_values WHERE user_id = ? AND grp = 'netdata' "
                             "AND member = 'zhufutime'", (user_id,)).fetchone()
            zhufutime = _int(row[0], -1) if row is not None else -1
            status, message, answer = 0, self.words["chongfucaozuo"], {}
            if caozuo == 1 and zhufutime == -1:
                if held_count(db, user_id, "daoju", SEED_PROP) < SEEDS_TO_PLANT:
                    message = self.words["zhongzibuzu"]
                else:
                    zhufutime = now + RIPENING
                    status, message = 1, self.words["zhongzhichenggong"]
                    answer["booked"] = book(db, user_id, {"daoju": {SEED_PROP: -SEEDS_TO_PLANT}})
            elif caozuo == 0 and zhufutime != -1 and now < zhufutime:
                message = self.words["shijianweidao"]
            elif caozuo == 0 and zhufutime != -1:
                zhufutime = -1
                status, message = 1, self.words["shouhuochenggong"]
                prize, count = self._reward()
                answer.update(prizeid=prize, num=count, booked=book(db, user_id, reward_goods(prize, count)))
            self._set(db, user_id, zhufutime)
            if "booked" in answer:
                answer["serial"] = booked_serial(db, user_id)
        return dict(answer, status=status, message=message, zhufutime=zhufutime, time=now)


def register(game):
    """The garden's and the blessing tree's paths; the grown garden joins the login data."""
    garden = Garden(game.store)
    game.store.group_hooks["zhuangyuan"] = garden.login_group

    def start_over(db, user_id):
        db.execute("DELETE FROM garden_levels WHERE user_id = ?", (user_id,))
        db.execute("DELETE FROM garden_plots WHERE user_id = ?", (user_id,))
    game.store.start_over_hooks.append(start_over)

    def user(form):
        return number(form, "userID")

    def collect(form):
        try:
            user_id = user(form)
        except ValueError:
            return {"result": [{"status": 0, "message": "userID is a number"}]}
        return {"result": [garden.collect(user_id, game.clock.now())]}

    def upgrade(form):
        try:
            user_id, sjtype = user(form), number(form, "sjtype")
        except ValueError:
            return {"result": [{"status": 0, "message": "userID and sjtype are numbers"}]}
        return {"result": [garden.upgrade(user_id, sjtype, game.clock.now())]}

    seed = getattr(game, "seed", None)
    tree = Tree(game.store, random.Random(seed + 4) if seed is not None else None)

    def blessing(form):
        try:
            user_id, caozuo = user(form), number(form, "caozuo")
        except ValueError:
            return {"result": [{"status": 0, "message": "userID and caozuo are numbers"}]}
        return {"result": [tree.act(user_id, caozuo, game.clock.now())]}

    game.routes["caipu/zhufushu.lua"] = blessing
    game.routes["caipu/cailiaoshouji.lua"] = collect
    game.routes["caipu/zhuangyuanshengji.lua"] = upgrade
