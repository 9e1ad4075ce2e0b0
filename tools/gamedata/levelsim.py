"""A simulation of one level as the play layer runs it, guest by guest, with a player who
serves a chosen share of the guests. It follows the game, not the model the generator
sets the tables with (levelmodel): the rules below are the play layer's, and a change of
the game's sources reaches the balance check. GameRules reads from them the values the
game names, the movements' lengths, and the game's own functions for the formulas:
patience (guestPatience), the pot (cookingTime), the belt (beltSpeedFor), the furnishing
stage (getChujuJieduan), the pay (payFor) and the level row (LevelManage::readLevel's
reads and range checks, whose fallbacks replace values out of range), which run through
cppformula; a value or function not found, or not understood, fails loudly (RuleMissing)
and is never replaced by a default. The rest of the play layer's logic (the order of
events below) is written here after the game's.

The rules, with where the game keeps them (the formulas as they stand):
- The level row (LevelManage.cpp, readLevel): a level time outside 1 to kMaxTime s is
  kDefaultTime, special guest odds outside 0 to 100 % are none, guest intervals with one
  outside 0 to kMaxGuestInterval s are kDefaultGuestInterval, star thresholds that do not
  rise are sorted.
- Arrivals (GameLayerFrame.cpp, updateArrivals; UserData.cpp, getGukeJiange): the first
  guest comes on the first frame, each next one after an interval drawn in tenths of a
  second from the level's range [fast, slow). While every seat is taken the interval's
  clock stands at 0, so the next guest comes a whole interval after a seat is freed. No
  guest comes after closing time.
- Rush waves (GameLayerFrame.cpp, updateArrivals and startRushBanner): on a level with
  "yiboguai" = "d;n", once kRushBannerSeconds or fewer are left and a seat is free, a
  banner runs (its moves and pause); after it the pending interval and the next n - 1
  drawn intervals are divided by d. While a rush runs, coins are collected at once.
- A guest (GameLayerGuests.cpp, addGuest, runArrivalScripts, guestPatience, pickDish;
  NPCManage.cpp, getNPC): its seat drawn as the game draws it; the special three-course
  guest with the level's "daweiwang" odds (always as the first guest of one level),
  else a kind of the level's pool other than the kind that last left; a dish a seated
  guest ordered with kRepeatChancePerGuest % per seated guest, else a dish of the level
  no seated guest ordered (kDishRetries tries); patience (guestPatience)
  int((draw + max(0, int(36 - 0.5 L))) x (1 + 0.05 f + 0.005 f(f+1)/2) + stage(f)),
  draw 1 to 5, for kinds from kImpatientKinds kImpatientShare of it. Level
  kFullHouseLevel seats a guest on every seat at once and collects coins at once.
- The kitchen and the belt (GameLayerCooking.cpp, cookingTime; GameLayer.cpp,
  beltSpeedFor; GameLayerFrame.cpp, releasePlate, movePlates, offerPlate): one pot at a
  time for 7 - 0.13 f - 0.8 stage(f) seconds; a cooked plate waits at the belt's entry
  for the next plate step (the belt counts whole units a frame) and rides left; the first
  waiting guest whose order matches takes it as it passes the seat's order bubble
  (positions of the play layout); a plate nobody took comes round again.
- Drinks (GameLayerProps.cpp, pressYinliao, yinliaoArrived; GameLayerFrame.cpp,
  updateDrinkRefill): from level kDrinksLevel, kDrinks cups; a cup goes to the waiting
  guest with the least patience left and, after its flight, takes 20 s off its wait; a
  cup used comes back kDrinkRefillBase seconds later, one at a time.
- Paying (GameLayerCoins.cpp, payFor, diaoJinbi, xiaofei_fei, shouJinbiJieShu;
  GameLayerGuests.cpp, onGuestEaten): a served guest eats (its movement "03"), then pays
  int(price + 0.5 x seconds of patience left); one with more than 70 % of its patience
  left is pleased first (movement "05") and spends 30 coins more. Its coin drops, waits
  kCollectDelay seconds (none after closing, in a rush or on the full-house level),
  flies kFlightSeconds and is collected ("dxiushoujinbi"); only then the seat is free. A
  guest whose patience runs out leaves at once, unsatisfied. The special guest orders
  three courses, waiting afresh for each, and pays them together.
- The end (GameLayerFrame.cpp, updateGame; GameLayerLevelEnd.cpp, isLevelWon, feiJinBi,
  starsFor): the level ends once closing time has passed and every seat is empty; a won
  level adds max(0, satisfied - unsatisfied) x kBonusPerGuest coins before the stars.

Movement lengths come from the armatures the bundle is built from (tools/bundle).

The player (not the game): has the stove, the belt and the chairs at one furnishing
level, the drinks machine, decorations and props not at all; picks a pot's ingredients
in PICK_SECONDS; chooses guests to serve so that the chosen and the served make the
share asked of the guests who came (a guest just come while they fall short, another
in place of a chosen guest it cannot reach); cooks for the chosen, the most hurried
first, while a plate can still reach them; gives a cup to a chosen guest no plate will
reach in time; with nobody to cook for, cooks one plate ahead while the share asks for
more guests; and leaves the coins to collect themselves."""

import math
import os
import random
import re
import xml.etree.ElementTree as ElementTree

import cppformula
from cppformula import RuleMissing

FRAME = 1.0 / 60.0
PICK_SECONDS = 1.0
ARMATURE_FPS = 60.0
DESIGN_WIDTH = 850.0
# The numbers of a level row the simulation plays, read as the game reads them.
LEVEL_CELLS = ("guanka_id", "shijian", "tiaojian_jinbi", "tiaojianhaoping", "tiaojian_chaping", "pingjia1", "pingjia2",
               "pingjia3", "daweiwang")


def _read(root, relative):
    try:
        with open(os.path.join(root, relative), encoding="utf-8") as f:
            return f.read()
    except OSError as error:
        raise RuleMissing(f"{relative}: {error.strerror}") from error


def _number(text, pattern, where):
    match = re.search(pattern, text)
    if match is None:
        raise RuleMissing(f"{where}: nothing matches {pattern!r}")
    return float(match.group(1))


def _constant(text, name, where):
    return _number(text, rf"\b{name}\s*=\s*(-?[\d.]+)f?;", f"{where} ({name})")


def _body(text, function, where):
    """A C++ function's definition, up to the next function's."""
    start = text.find(f"::{function}(")
    if start < 0:
        raise RuleMissing(f"{where}: no function {function}")
    end = text.find("\n}\n", start)
    return text[start:end if end > 0 else len(text)]


def _movement_seconds(text, name, where):
    match = re.search(rf"movement {re.escape(name)} duration=(\d+)([^\n]*)", text)
    if match is None:
        raise RuleMissing(f"{where}: no movement {name}")
    speed = re.search(r"\bspeed=([\d.]+)", match.group(2))
    return int(match.group(1)) / ARMATURE_FPS / (float(speed.group(1)) if speed else 1.0)


def _moves_seconds(body, where):
    moves = [float(x) for x in re.findall(r"(?:MoveTo|DelayTime)::create\(([\d.]+)f", body)]
    if not moves:
        raise RuleMissing(f"{where}: no moves")
    return moves


class GameRules:
    """The values of the play layer the simulation reads from the game's sources."""

    def __init__(self, root):
        level_h = _read(root, "game/level/GameLayer.h")
        frame = _read(root, "game/level/GameLayerFrame.cpp")
        guests = _read(root, "game/level/GameLayerGuests.cpp")
        coins = _read(root, "game/level/GameLayerCoins.cpp")
        props = _read(root, "game/level/GameLayerProps.cpp")
        end = _read(root, "game/level/GameLayerLevelEnd.cpp")
        layer = _read(root, "game/level/GameLayer.cpp")
        cooking = _read(root, "game/level/GameLayerCooking.cpp")
        user = _read(root, "game/player/UserData.cpp")
        levels = _read(root, "game/data/LevelManage.cpp")
        cells_h = _read(root, "game/data/SXml.h")
        npc_h = _read(root, "game/data/NPCManage.h")
        user_h = _read(root, "game/player/UserData.h")
        figures = _read(root, "tools/bundle/armatures/rwdongzuo.txt")
        effects = _read(root, "tools/bundle/armatures/dqita.txt")
        layout = _read(root, "tools/bundle/layouts/SavlenUI_gamelayer_1.txt")

        owned = _number(user_h, r"getZuoweiShu\(\) const \{ return (\d+); \}", "UserData.h (getZuoweiShu)")
        self.seats = int(min(_constant(level_h, "kSeats", "GameLayer.h"), owned))
        self.special_guest = int(_constant(npc_h, "kSpecialGuestId", "NPCManage.h"))
        self.drinks = int(_constant(level_h, "kDrinkLast", "GameLayer.h") -
                          _constant(level_h, "kDrinkFirst", "GameLayer.h") + 1)
        self.drinks_level = int(_constant(layer, "kDrinksLevel", "GameLayer.cpp"))

        self.rush_seconds = _constant(frame, "kRushBannerSeconds", "GameLayerFrame.cpp")
        self.banner_seconds = sum(_moves_seconds(_body(frame, "startRushBanner", "GameLayerFrame.cpp"),
                                                 "GameLayerFrame.cpp (startRushBanner)"))
        self.plate_steps = int(_constant(level_h, "kPlateSteps", "GameLayer.h"))
        self.drink_refill = _constant(frame, "kDrinkRefillBase", "GameLayerFrame.cpp")
        self.drink_busy = _constant(frame, "kDrinkFlightSeconds", "GameLayerFrame.cpp")

        self.repeat_chance = int(_constant(guests, "kRepeatChancePerGuest", "GameLayerGuests.cpp"))
        self.dish_retries = int(_constant(guests, "kDishRetries", "GameLayerGuests.cpp"))
        self.full_house_level = int(_constant(guests, "kFullHouseLevel", "GameLayerGuests.cpp"))
        scripts = _body(guests, "runArrivalScripts", "GameLayerGuests.cpp")
        self.special_first_level = int(_number(scripts, r"case (\d+):\s*player->setDaweiwangGailv\(100\)",
                                               "GameLayerGuests.cpp (runArrivalScripts)"))
        eaten = _body(guests, "onGuestEaten", "GameLayerGuests.cpp")
        self.pleased_percent = int(_number(eaten, r"left <= (\d+) -", "GameLayerGuests.cpp (onGuestEaten)"))
        self.extra_spending = int(_number(eaten, r"seatXiaofei\[seat\] = (\d+)", "GameLayerGuests.cpp (onGuestEaten)"))

        self.collect_delay = _constant(coins, "kCollectDelay", "GameLayerCoins.cpp")
        self.flight_seconds = _constant(coins, "kFlightSeconds", "GameLayerCoins.cpp")
        # The small coin of extra spending leaves after its delay (xiaofei_fei).
        self.small_coin_delay = _number(_body(coins, "xiaofei_fei", "GameLayerCoins.cpp"),
                                        r"DelayTime::create\(([\d.]+)f\)", "GameLayerCoins.cpp (xiaofei_fei)")
        self.bonus_per_guest = int(_constant(end, "kBonusPerGuest", "GameLayerLevelEnd.cpp"))

        arrived = _body(props, "yinliaoArrived", "GameLayerProps.cpp")
        self.drink_calms = _number(arrived, r"\+ ([\d.]+);", "GameLayerProps.cpp (yinliaoArrived)")
        self.drink_flight = _moves_seconds(_body(props, "pressYinliao", "GameLayerProps.cpp"),
                                           "GameLayerProps.cpp (pressYinliao)")[0]

        self.eat_seconds = _movement_seconds(figures, "{name}03", "rwdongzuo.txt")
        self.pleased_seconds = _movement_seconds(figures, "{name}05", "rwdongzuo.txt")
        self.small_coin_seconds = _movement_seconds(effects, "djinbixiao", "dqita.txt")
        self.collect_seconds = _movement_seconds(effects, "dxiushoujinbi", "dqita.txt")

        self._read_formulas(level_h, layer, cooking, guests, coins, user)
        self._read_level_cells(levels, cells_h)

        # Where a plate meets each seat: the seat's order bubble (chair + bubble).
        self.order_x = []
        for seat in range(self.seats):
            chair = _number(layout, rf"Image_23_{seat} pos=([\d.]+),", "gamelayer layout")
            bubble = _number(layout, rf"Image_23_{seat}_2 pos=([\d.]+),", "gamelayer layout")
            self.order_x.append(chair + bubble)

    def _read_formulas(self, level_h, layer, cooking, guests, coins, user):
        """The functions of the game the simulation runs (cppformula)."""
        header = cppformula.constants(level_h, "GameLayer.h", "GameLayer")

        def formula(text, name, where):
            return cppformula.Formula(text, name, where, dict(header, **cppformula.constants(text, where)))

        self.stage_formula = formula(user, "UserData::getChujuJieduan", "UserData.cpp")
        self.cooking_formula = formula(cooking, "GameLayer::cookingTime", "GameLayerCooking.cpp")
        # The pot's clock counts this many a second (updateCooking).
        self.cooking_units = _number(_body(cooking, "updateCooking", "GameLayerCooking.cpp"), r"dt \* ([\d.]+)f?\)",
                                     "GameLayerCooking.cpp (updateCooking)")
        self.belt_formula = formula(layer, "GameLayer::beltSpeedFor", "GameLayer.cpp")
        self.patience_formula = formula(guests, "GameLayer::guestPatience", "GameLayerGuests.cpp")
        self.pay_formula = formula(coins, "GameLayer::payFor", "GameLayerCoins.cpp")
        # The interval of a level that gives no range (getGukeJiange): its one value, or this.
        self.no_interval = _number(_body(user, "getGukeJiange", "UserData.cpp"), r"empty\(\) \? ([\d.]+)f? :",
                                   "UserData.cpp (getGukeJiange)")
        # A plate's tag holds its price times this (potPrice), which payFor takes apart.
        self.price_unit = int(_number(_body(cooking, "potPrice", "GameLayerCooking.cpp"),
                                      r"return retail \* (\d+) \+ cost;", "GameLayerCooking.cpp (potPrice)"))
        # The player's furnishings: every chair, the stove and the belt.
        first_chair = int(_constant(guests, "kFirstSeatUtensil", "GameLayerGuests.cpp"))
        belt = _number(layer, r"beltSpeedFor\(player->getChuju\((\d+)\)", "GameLayer.cpp (beltSpeedFor's utensil)")
        self.furnished = {first_chair + seat for seat in range(int(_constant(level_h, "kSeats", "GameLayer.h")))} | \
            {int(_constant(cooking, "kCooker", "GameLayerCooking.cpp")), int(belt)}
        # Run once each, so that a formula not understood is named now, not in a play.
        self.cook_seconds(0)
        self.belt_speed(0)
        self.patience(1, 0, 0, 1, random.Random(0))
        self.pay_for(10, 30, 0.0)

    def _read_level_cells(self, levels, cells_h):
        """The numbers of a level row as LevelManage::readLevel reads them: each of
        LEVEL_CELLS as the expression it assigns (the range checks with their
        fallbacks), the guest interval's range and default, and whether it sorts the
        star thresholds."""
        where = "LevelManage.cpp (readLevel)"
        read_level = _body(levels, "readLevel", "LevelManage.cpp")
        names = cppformula.constants(levels, "LevelManage.cpp")
        functions = {
            "checked": cppformula.Formula(levels, "checked", "LevelManage.cpp", names),
            "SXml::cellInt": cell_int(int(_constant(cells_h, "kMaxCellInt", "SXml.h"))),
        }
        self.level_cells = {}
        for cell in LEVEL_CELLS:
            match = re.search(rf"\blevel\.{cell}\s*=\s*([^;]*);", read_level)
            if match is None:
                raise RuleMissing(f"{where}: no level.{cell} = ...")
            self.level_cells[cell] = cppformula.Expression(match.group(1), f"{where}, level.{cell}", names, functions)
        self.longest_interval = _constant(levels, "kMaxGuestInterval", "LevelManage.cpp")
        fallback = re.search(r"\bkDefaultGuestInterval\s*=\s*\{\s*([\d.]+)f?\s*,\s*([\d.]+)f?\s*\}", levels)
        if fallback is None:
            raise RuleMissing("LevelManage.cpp: nothing matches kDefaultGuestInterval = {a, b}")
        self.default_interval = (float(fallback.group(1)), float(fallback.group(2)))
        self.checks_interval = re.search(r"\bcheckGuestInterval\(row, level\);", read_level) is not None
        self.sorts_stars = re.search(r"\bcheckStarThresholds\(row, level\);", read_level) is not None

    # -- the game's formulas, for the simulation's player --
    def stage(self, furnishing):
        """UserData::getChujuJieduan of a furnishing at that level."""
        return self.stage_formula(0, functions={"getChuju": lambda utensil: furnishing})

    def cook_seconds(self, furnishing):
        """GameLayer::cookingTime, in the whole frames the frame counts it in."""
        seconds = self.cooking_formula(furnishing, self.stage(furnishing)) / self.cooking_units
        return math.ceil(seconds / FRAME - 1e-9) * FRAME

    def belt_speed(self, furnishing):
        """GameLayer::beltSpeedFor."""
        return self.belt_formula(furnishing, self.stage(furnishing))

    def patience(self, level, furnishing, seat, kind, rng):
        """GameLayer::guestPatience of a guest of that kind on that seat, its draw from rng."""
        player = _Player(self, level, furnishing)
        return self.patience_formula(seat, kind, functions={
            "UserData::getInstance": lambda: player,
            "gameRandBetween": lambda low, high: random_between(rng, low, high),
        })

    def pay_for(self, price, patience, waited):
        """GameLayer::payFor without the tips decoration."""
        return self.pay_formula(price * self.price_unit, patience, waited, 0)

    def level_cell(self, row, cell):
        return self.level_cells[cell](names={"row": row})


# --- the game's formulas ----------------------------------------------------------------

class _Player:
    """UserData as the simulation's player has it, for the game's formulas that ask it: at
    level `level`, with the chairs, the stove and the belt at one furnishing level and no
    decorations."""

    def __init__(self, rules, level, furnishing):
        self.rules, self.level, self.furnishing = rules, level, furnishing

    def getDangqianGuanka(self):  # noqa: N802 (the game's names)
        return self.level

    def getChuju(self, utensil):  # noqa: N802
        return self.furnishing if utensil in self.rules.furnished else 0

    def getChujuJieduan(self, utensil):  # noqa: N802
        return self.rules.stage_formula(utensil, functions={"getChuju": self.getChuju})

    def getZhuangshiJiacheng(self, kind):  # noqa: N802
        return 0


def random_between(rng, low, high):
    """gameRandBetween: from low up to, not including, high (0 when they are equal)."""
    if low == high:
        return 0
    low, high = min(low, high), max(low, high)
    return low + rng.randrange(high - low)


def cell_int(maximum):
    """SXml::cellInt over a row of attributes: the cell's leading integer, 0 for an empty
    cell, the fallback for a missing one, for text, or for a value outside low..high."""
    def read(row, column, fallback=0, low=0, high=maximum):
        text = row.get(column)
        if text is None:
            return fallback
        match = re.match(r"\s*([-+]?\d+)", text)
        if match is None:
            return 0 if not text.strip() else fallback
        value = int(match.group(1))
        return value if low <= value <= high else fallback
    return read


def draw_interval(rng, fast, slow):
    """UserData::getGukeJiange: tenths of a second from fast up to, not including, slow."""
    steps = round(10 * slow - 10 * fast)
    return fast if steps <= 0 else fast + rng.randrange(steps) / 10.0


# --- the level's data from the tables ------------------------------------------------------

class LevelSetup:
    """One row of the level table as the game reads it (LevelManage), with what the play
    layer reads beside it."""

    def __init__(self, row, prices, kinds, rules):
        cells = {cell: rules.level_cell(row, cell) for cell in LEVEL_CELLS}
        self.level = cells["guanka_id"]
        self.time_limit = float(cells["shijian"])
        self.fast, self.slow = self.interval(row["gukesudu"], rules)
        ordered = [int(d) for d in row["huoguoleixing"].split(";") if d]
        # The level's dishes, then their twins (GameLayer::buildLevelCaipu).
        self.dishes = [d for d in ordered if d in prices] + [d + 1 for d in ordered if d + 1 in prices]
        self.prices = prices
        self.pool = [int(k) for k in row["NPCleixing"].split(";") if k and int(k) in kinds]
        self.special_odds = cells["daweiwang"]
        wave = [int(x) for x in row["yiboguai"].split(";") if x]
        self.rush = tuple((wave + [0, 0])[:2]) if wave else None
        # The last goal column above 0 counts, as the game reads it.
        goals = [(kind, cells[column]) for kind, column in
                 enumerate(("tiaojian_jinbi", "tiaojianhaoping", "tiaojian_chaping"), start=1) if cells[column] > 0]
        self.goal = goals[-1] if goals else (0, 0)
        stars = [cells["pingjia1"], cells["pingjia2"], cells["pingjia3"]]
        if rules.sorts_stars:
            stars.sort()
        self.stars = (stars[1], stars[2])

    @staticmethod
    def interval(text, rules):
        """The guest interval's range (LevelManage's checkGuestInterval): the default one
        when a value is outside 0 up to the longest interval."""
        values = [float(x) for x in text.split(";") if x]
        if rules.checks_interval and any(not 0 < v <= rules.longest_interval for v in values):
            return rules.default_interval
        if len(values) < 2:
            lone = values[0] if values else rules.no_interval
            return lone, lone
        return values[0], values[1]


def read_levels(directory, rules):
    def table(name):
        root = ElementTree.parse(os.path.join(directory, f"{name}.xml")).getroot()
        return [row.attrib for row in root.findall("RECORD")]

    retail = {int(r["id"]): int(r["lingshoujia"]) for r in table("cailiao")}
    prices = {}
    for row in table("caipu"):
        parts = [row["guodi"]] + [row[f"peiliao{i}"] for i in range(1, 5) if row.get(f"peiliao{i}", "0") != "0"]
        prices[int(row["id"])] = sum(retail.get(int(p), 0) for p in parts)
    kinds = {int(r["id"]) for r in table("NPC")}
    return [LevelSetup(row, prices, kinds, rules) for row in table("guanka")]


# --- the simulation ----------------------------------------------------------------------

class Result:
    def __init__(self, level, share):
        self.level = level
        self.share = share
        self.arrivals = 0
        self.satisfied = 0
        self.unsatisfied = 0
        self.coins = 0
        self.won = False
        self.stars = 0

    @property
    def served_share(self):
        came = self.satisfied + self.unsatisfied
        return self.satisfied / came if came else 0.0


class _Guest:
    def __init__(self, kind, dishes, patience, now):
        self.kind = kind
        self.dishes = dishes
        self.course = 0
        self.patience = patience
        self.wait_start = now
        self.phase = "wait"         # wait, eat, pleased, small (coin), coin
        self.phase_end = now + patience
        self.bill = 0
        self.pleased = False
        self.decided = False        # the player has looked at it
        self.chosen = False
        self.given_up = False       # chosen once, then out of the plates' reach
        self.counted = False        # its last course arrived

    @property
    def dish(self):
        return self.dishes[self.course]


class _Plate:
    def __init__(self, dish, price):
        self.dish = dish
        self.price = price
        self.released = None  # when it left the entry; None while it waits there


class LevelRun:
    """One play of a level; run() plays it to its end and returns its Result."""

    def __init__(self, rules, setup, furnishing, share, seed):
        self.rules = rules
        self.setup = setup
        self.furnishing = furnishing
        self.share = share
        self.rng = random.Random(seed * 1009 + setup.level)
        self.result = Result(setup.level, share)
        self.now = 0.0
        self.seats = [None] * rules.seats
        self.spawn_start = 0.0
        self.spawn_interval = 0.0
        self.rush_state = 0
        self.banner_end = None
        self.time_up = False
        self.instant_collect = False
        self.last_kind = 0
        self.last_angry_seat = -1
        self.dish_retry = 0
        self.kitchen = None        # (done time, plate)
        self.ahead = 0             # the dish to cook ahead next, by index
        self.last_release = -1.0
        self.queue = []
        self.belt = []
        self.landings = []         # (time, coins) of extra spending in the air
        self.cups = rules.drinks if setup.level >= rules.drinks_level else 0
        self.cup_free = 0.0        # a cup can be given from then on
        self.cup = None            # (arrival time, guest) of the cup in the air
        self.refill = None         # when the next cup comes back
        self.speed = rules.belt_speed(furnishing)
        per_frame = math.floor(self.speed * FRAME)
        if per_frame < 1:
            # releasePlate counts whole steps a frame: this belt never lets a plate go.
            raise RuleMissing(f"GameLayer.cpp (releasePlate): a belt of {self.speed:g} a second, less than one "
                              f"step a frame, releases no plate")
        self.release_period = math.ceil(DESIGN_WIDTH / rules.plate_steps / per_frame - 1e-9) * FRAME
        self.entry_x = DESIGN_WIDTH / rules.plate_steps * (rules.plate_steps + 1)
        self.wrap_x = -DESIGN_WIDTH / rules.plate_steps
        self.pass_order = sorted(range(rules.seats), key=lambda s: -rules.order_x[s])
        self.travel_to = [(self.entry_x - x) / self.speed for x in rules.order_x]
        self.lap = (self.entry_x - self.wrap_x) / self.speed
        self.cook = rules.cook_seconds(furnishing)

    # -- helpers --
    def full(self):
        return None not in self.seats

    def waiting(self):
        return [g for g in self.seats if g is not None and g.phase == "wait"]

    def next_release(self, after):
        return math.ceil(after / self.release_period - 1e-9) * self.release_period

    def plates(self):
        return ([self.kitchen[1]] if self.kitchen else []) + self.queue + self.belt

    # -- arrivals --
    def add_guest(self):
        rules, setup = self.rules, self.setup
        free = self.seats.count(None)
        if free == 0:
            return
        self.result.arrivals += 1
        seat = self.rng.randrange(2 ** 31) % free
        if seat == self.last_angry_seat:
            seat = seat + 1 if seat + 1 < rules.seats else 0
        while self.seats[seat] is not None:
            seat = seat + 1 if seat + 1 < rules.seats else 0
        first = self.result.arrivals == 1
        special = (first and setup.level == rules.special_first_level) or \
            self.rng.randrange(100) < setup.special_odds
        if special or not setup.pool:
            kind = rules.special_guest
        else:
            others = [k for k in setup.pool if k != self.last_kind] or setup.pool
            kind = others[self.rng.randrange(len(others))]
        dishes = [self.pick_dish() for _ in range(3 if kind == rules.special_guest else 1)]
        patience = rules.patience(setup.level, self.furnishing, seat, kind, self.rng)
        self.seats[seat] = _Guest(kind, dishes, patience, self.now)
        if first and setup.level == rules.full_house_level:
            self.instant_collect = True
            while not self.full():
                self.add_guest()

    def pick_dish(self):
        # The game's list of guests: a guest leaves it when it is pleased or its coin drops.
        seated = [g for g in self.seats if g is not None and g.phase in ("wait", "eat", "pleased")]
        if seated and self.rng.randrange(100) < self.rules.repeat_chance * len(seated):
            return seated[self.rng.randrange(len(seated))].dishes[0]
        if not self.setup.dishes:
            return 0
        ordered = {g.dishes[0] for g in seated}
        while True:
            dish = self.setup.dishes[self.rng.randrange(len(self.setup.dishes))]
            if dish not in ordered:
                return dish
            if self.dish_retry >= self.rules.dish_retries:
                self.dish_retry = 0
                return dish
            self.dish_retry += 1

    def arrive(self):
        self.spawn_interval = draw_interval(self.rng, self.setup.fast, self.setup.slow)
        if self.rush_state >= 1:
            divisor, count = self.setup.rush
            if divisor > 0:
                self.spawn_interval /= divisor
            self.rush_state = -1 if self.rush_state + 1 >= count else self.rush_state + 1
        self.spawn_start = self.now
        self.add_guest()

    def start_rush(self):
        self.rush_state = -1
        self.banner_end = self.now + self.rules.banner_seconds

    def end_banner(self):
        self.banner_end = None
        if self.rush_state == -1:
            self.rush_state = 1
            if self.setup.rush[0] > 0:
                self.spawn_interval /= self.setup.rush[0]

    def close(self):
        self.time_up = True

    # -- guests --
    def free_seat(self, seat):
        was_full = self.full()
        self.seats[seat] = None
        if was_full:
            self.spawn_start = self.now

    def serve(self, seat, plate):
        guest = self.seats[seat]
        waited = self.now - guest.wait_start
        guest.bill += self.rules.pay_for(plate.price, guest.patience, waited)
        if guest.course + 1 < len(guest.dishes):
            guest.course += 1
            guest.wait_start = self.now
            guest.phase_end = self.now + guest.patience
            return
        guest.counted = True
        left = int((guest.patience - waited) * 100 / guest.patience) if guest.patience > 0 else 0
        guest.pleased = left > self.rules.pleased_percent
        guest.phase, guest.phase_end = "eat", self.now + self.rules.eat_seconds

    def drop_coin(self, guest):
        """The guest is satisfied and off the game's list; its coin waits to be collected."""
        self.result.satisfied += 1
        self.last_kind = guest.kind
        at_once = self.time_up or self.rush_state > 0 or self.instant_collect
        collect = self.now if at_once else self.now + self.rules.collect_delay
        guest.phase, guest.phase_end = "coin", collect + self.rules.flight_seconds + self.rules.collect_seconds

    def advance_guest(self, seat):
        guest, rules = self.seats[seat], self.rules
        if guest.phase == "wait":
            self.result.unsatisfied += 1
            self.last_angry_seat = seat
            self.last_kind = guest.kind
            self.free_seat(seat)
        elif guest.phase == "eat":
            if guest.pleased:
                guest.phase, guest.phase_end = "pleased", self.now + rules.pleased_seconds
            else:
                self.drop_coin(guest)
        elif guest.phase == "pleased":
            self.last_kind = guest.kind
            self.landings.append((self.now + rules.small_coin_delay + rules.flight_seconds + rules.collect_seconds,
                                  rules.extra_spending))
            guest.phase, guest.phase_end = "small", self.now + rules.small_coin_seconds
        elif guest.phase == "small":
            self.drop_coin(guest)
        else:
            self.result.coins += guest.bill
            self.free_seat(seat)

    def land(self, landing):
        self.landings.remove(landing)
        self.result.coins += landing[1]

    # -- plates --
    def finish_pot(self):
        self.queue.append(self.kitchen[1])
        self.kitchen = None

    def release(self):
        plate = self.queue.pop(0)
        plate.released = self.last_release = self.now
        self.belt.append(plate)

    def next_stop(self, plate):
        """(time, seat) when the plate next meets a waiting guest of its dish, or (time, None)
        when it leaves the belt at its left end, as things stand."""
        x = self.entry_x - self.speed * (self.now - plate.released)
        for seat in self.pass_order:
            guest = self.seats[seat]
            if self.rules.order_x[seat] <= x + 1e-6 and guest is not None and guest.phase == "wait" and \
                    guest.dish == plate.dish:
                return plate.released + self.travel_to[seat], seat
        return plate.released + self.lap, None

    def move_plate(self, plate):
        seat = self.next_stop(plate)[1]
        self.belt.remove(plate)
        if seat is None:
            # Round again: back to the entry, to wait for a plate step.
            plate.released = None
            self.queue.append(plate)
        else:
            self.serve(seat, plate)

    # -- drinks --
    def cup_arrives(self):
        guest = self.cup[1]
        self.cup = None
        if guest.phase == "wait":
            calmed = self.rules.drink_calms
            guest.wait_start = min(self.now, guest.wait_start + calmed)
            guest.phase_end = guest.wait_start + guest.patience
        if self.refill is None:
            self.refill = self.now + self.rules.drink_refill

    def cup_back(self):
        self.cups += 1
        self.refill = self.now + self.rules.drink_refill if self.cups < self.rules.drinks else None

    # -- the player --
    def served_or_chosen(self):
        # A guest counts from its last course until its coin drops, then among the satisfied.
        served = self.result.satisfied + sum(1 for g in self.seats if g is not None and g.counted and g.phase != "coin")
        return served + sum(1 for g in self.waiting() if g.chosen)

    def choose(self):
        """Keeps the served and the chosen at the share of the guests who came: a guest just
        come is chosen while they fall short of it, when chosen guests are lost the most
        patient guests left alone are chosen in their place, and when they exceed it the
        most patient chosen guests no plate is coming for are left alone."""
        quota = math.floor(self.share * self.result.arrivals + 0.5)
        count = self.served_or_chosen()
        by_patience = sorted(self.waiting(), key=lambda g: g.phase_end, reverse=True)
        for guest in by_patience:
            if not guest.decided:
                guest.decided = True
                if count < quota:
                    guest.chosen = True
                    count += 1
        for guest in by_patience:
            if count >= quota:
                break
            if not guest.chosen and not guest.given_up:
                guest.chosen = True
                count += 1
        if count > quota:
            # A plate went to a guest who was not chosen: the most patient chosen guests no
            # plate is coming for are left alone instead.
            uncovered = self.uncovered()
            for guest in by_patience:
                if count <= quota:
                    break
                if guest in uncovered:
                    guest.chosen = False
                    count -= 1

    def coverage(self):
        """Waiting guests in the order plates pass them, each with when a plate coming will
        reach it, or None. A plate goes to the first waiting guest of its dish it passes,
        chosen or not; the soonest plate of a dish to the first such guest."""
        coming = {}
        for plate in self.belt:
            x = self.entry_x - self.speed * (self.now - plate.released)
            coming.setdefault(plate.dish, []).append((plate.released, x))
        if self.queue:
            ready = self.next_release(max(self.now, self.last_release + self.release_period))
            for plate in self.queue:
                coming.setdefault(plate.dish, []).append((ready, self.entry_x))
        if self.kitchen:
            coming.setdefault(self.kitchen[1].dish, []).append((self.next_release(self.kitchen[0]), self.entry_x))
        found = []
        for seat in self.pass_order:
            guest = self.seats[seat]
            if guest is None or guest.phase != "wait":
                continue
            plates = coming.get(guest.dish)
            if not plates:
                found.append((guest, None))
                continue
            # A plate past the seat meets it on its next round.
            etas = [ready + self.travel_to[seat] + (0.0 if self.rules.order_x[seat] <= x + 1e-6 else self.lap)
                    for ready, x in plates]
            soonest = min(range(len(etas)), key=etas.__getitem__)
            plates.pop(soonest)
            found.append((guest, etas[soonest]))
        return found

    def uncovered(self, coverage=None):
        """Chosen waiting guests no plate coming will reach, most hurried first."""
        found = self.coverage() if coverage is None else coverage
        return sorted((g for g, eta in found if eta is None and g.chosen), key=lambda g: g.phase_end)

    def plate_reaches(self, seat, after):
        """When a pot started at `after` reaches the seat."""
        done = after + PICK_SECONDS + self.cook
        release = self.next_release(max(done, self.last_release + self.release_period)) + \
            len(self.queue) * self.release_period
        return release + self.travel_to[seat]

    def give_cup(self):
        """A cup, which the game gives the most hurried waiting guest, when the pots the
        chosen guests still need, cooked one after the other, come too late for one."""
        if self.cups == 0 or self.cup is not None or self.now < self.cup_free or not self.late():
            return
        guest = min(self.waiting(), key=lambda g: g.phase_end)
        self.cups -= 1
        self.cup_free = self.now + self.rules.drink_busy
        self.cup = (self.now + self.rules.drink_flight, guest)
        # The guest's wait stands still while the cup flies.
        guest.wait_start += self.rules.drink_flight
        guest.phase_end += self.rules.drink_flight

    def late(self):
        """Chosen guests whose plate comes too late: one coming already, or the pots they
        still need, cooked one after the other from when the kitchen is free."""
        coverage = self.coverage()
        late = [g for g, eta in coverage if g.chosen and eta is not None and eta >= g.phase_end]
        start = self.kitchen[0] if self.kitchen else self.now
        for guest in self.uncovered(coverage):
            if self.plate_reaches(self.seats.index(guest), start) >= guest.phase_end:
                late.append(guest)
            start += PICK_SECONDS + self.cook
        return late

    def play_kitchen(self):
        if self.kitchen is not None:
            return
        while True:
            self.choose()
            gave_up = False
            hurried = min(self.waiting(), key=lambda g: g.phase_end, default=None)
            for guest in self.uncovered():
                # A cup in the air, or one to give it (the game gives the most hurried), buys time.
                cup = self.cup is not None and self.cup[1] is guest or \
                    self.cup is None and self.cups > 0 and guest is hurried
                calmed = self.rules.drink_calms if cup else 0.0
                if self.plate_reaches(self.seats.index(guest), self.now) < guest.phase_end + calmed:
                    self.kitchen = (self.now + PICK_SECONDS + self.cook,
                                    _Plate(guest.dish, self.setup.prices.get(guest.dish, 0)))
                    return
                # Out of reach: another guest is chosen in its place.
                guest.chosen, guest.given_up, gave_up = False, True, True
            if not gave_up:
                break
        self.cook_ahead()

    def cook_ahead(self):
        """With nobody chosen to cook for and no plate spare, a plate for the next guest while
        the share asks for more guests than the served and the chosen: of a dish no waiting
        guest ordered, so that it goes to a guest still to come."""
        if self.time_up:
            return
        waiting = {g.dish for g in self.waiting()}
        if any(p.dish not in waiting for p in self.plates()):
            return
        if self.served_or_chosen() >= math.floor(self.share * (self.result.arrivals + 1) + 0.5):
            return
        dishes = [d for d in self.setup.dishes if d not in waiting]
        if not dishes:
            return
        dish = dishes[self.ahead % len(dishes)]
        self.ahead += 1
        self.kitchen = (self.now + PICK_SECONDS + self.cook, _Plate(dish, self.setup.prices.get(dish, 0)))

    # -- the clock --
    def next_event(self):
        """(time, action, argument) of what happens next, or None when nothing will."""
        best = None

        def consider(at, action, argument=None):
            nonlocal best
            if best is None or at < best[0]:
                best = (at, action, argument)

        if not self.time_up:
            consider(self.setup.time_limit, LevelRun.close)
            if not self.full():
                consider(self.spawn_start + self.spawn_interval, LevelRun.arrive)
                if self.setup.rush and self.rush_state == 0:
                    consider(max(self.now, self.setup.time_limit - self.rules.rush_seconds), LevelRun.start_rush)
        if self.banner_end is not None:
            consider(self.banner_end, LevelRun.end_banner)
        for seat, guest in enumerate(self.seats):
            if guest is not None:
                consider(guest.phase_end, LevelRun.advance_guest, seat)
        if self.kitchen is not None:
            consider(self.kitchen[0], LevelRun.finish_pot)
        if self.queue:
            consider(self.next_release(max(self.now, self.last_release + self.release_period)), LevelRun.release)
        for plate in self.belt:
            consider(self.next_stop(plate)[0], LevelRun.move_plate, plate)
        for landing in self.landings:
            consider(landing[0], LevelRun.land, landing)
        if self.cup is not None:
            consider(self.cup[0], LevelRun.cup_arrives)
        if self.refill is not None:
            consider(self.refill, LevelRun.cup_back)
        if self.cups and self.cup is None and self.cup_free > self.now:
            consider(self.cup_free, LevelRun.wait)
        return best

    def wait(self):
        pass

    def run(self):
        result = self.result
        while not (self.time_up and self.seats.count(None) == len(self.seats) and not self.landings):
            self.play_kitchen()
            self.give_cup()
            event = self.next_event()
            if event is None:
                break
            at, action, argument = event
            self.now = max(self.now, at)
            if argument is None:
                action(self)
            else:
                action(self, argument)
        kind, target = self.setup.goal
        result.won = (kind == 0 or (kind == 1 and result.coins >= target) or
                      (kind == 2 and result.satisfied >= target) or (kind == 3 and result.unsatisfied <= target))
        if result.won:
            result.coins += max(0, result.satisfied - result.unsatisfied) * self.rules.bonus_per_guest
            star2, star3 = self.setup.stars
            result.stars = 3 if result.coins >= star3 else 2 if result.coins >= star2 else 1
        return result


def play(rules, setup, furnishing, share, seed):
    return LevelRun(rules, setup, furnishing, share, seed).run()
