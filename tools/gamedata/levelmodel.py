"""The generator's model of one level, used to set the goals, the star thresholds and the
arrival intervals. It is a model in averages; the balance check (balance.py) plays the
tables as written through a simulation of the game (levelsim) instead, so the two can
disagree.

The stars are for three players: one who serves 40 % of the guests wins with one star,
one who serves 70 % earns two and one who serves 90 % three. The goal is what serving
GOAL_SHARE of the guests reaches when each waits for its own plate, and the thresholds
lie between the players: pingjia2 at the coins of serving TWO_STARS of the guests,
pingjia3 at those of THREE_STARS, each rounded down to tens, so that a play a little
below or above its share keeps its stars.

Assumptions (all stated here and in the README):
- Furnishings: by level L the player has the stove, the belt and every chair at
  furnishing level furnishing_level(L) (from level 6 one upgrade every four levels, at
  most 20), no decorations, no props and no drinks.
- A guest orders when it sits; the player picks the ingredients in PICK_SECONDS, cooks
  one pot at a time, and the plate rides the belt to the mean seat. Its patience is that
  of the mean draw (3 of 1 to 5), 70 % of it for the impatient kinds, which come only
  while the least of their patience outlasts a plate IMPATIENT_MARGIN times.
- Guests come every mean arrival interval from the first frame until closing time; a
  rush wave (its count of guests at intervals divided by its divisor) brings the guests
  it saves; while every seat is taken nobody comes, so the interval is at least a
  guest's mean stay divided by the seats (a served guest stays for its plate, its meal
  and its coin, one left alone for its whole patience); the full-house level seats a
  guest on every seat at its start and the others come once seats are free.
- A served guest pays the mean price of the level's dishes and the tip of the patience
  left when its plate arrives, 30 coins more when that is over 70 % of its patience. A
  player who cooks ahead has the dish of QUICK_SHARE of the guests riding the belt when
  they sit (they wait for half the belt), the others wait for the whole latency; the
  special guest (the level's "daweiwang" odds) eats three courses. The end bonus is
  (satisfied - unsatisfied) x 100, never negative.
- The kitchen keeps up with the 90 % player when its pots take at most KITCHEN_LOAD of
  the time the guests it serves are there; the generator widens the arrival intervals of
  a level until they do."""

import math

GOAL_SHARE = 0.3        # the goals: what serving 30 % of the guests reaches
TWO_STARS = 0.55        # between the 40 % and the 70 % player
THREE_STARS = 0.78      # between the 70 % and the 90 % player
PLAYERS = ((0.4, 1), (0.7, 2), (0.9, 3))  # share of the guests served -> stars
END_BONUS = 100         # coins per satisfied guest beyond the unsatisfied ones

PICK_SECONDS = 1.0      # pressing the ingredients and the cook button
MEAN_DRAW = 3           # the patience draw is 1 to 5
IMPATIENT_KINDS = 12    # guest ids from 12 have 70 % of the patience
IMPATIENT_SHARE = 0.7
SEATS = 6
FULL_HOUSE_LEVEL = 7
SPECIAL_FIRST_LEVEL = 5
EAT_SECONDS = 110 / 60  # the guest's meal
COIN_SECONDS = 6 + 1 + 18 / 60  # the coin waits, flies and is collected before the seat frees
PLEASED_SECONDS = 70 / 60 + 30 / 60
PLEASED_SHARE = 0.7     # patience left above which a guest spends EXTRA_SPENDING more
EXTRA_SPENDING = 30
KITCHEN_LOAD = 0.8
IMPATIENT_MARGIN = 1.5
QUICK_SHARE = 0.4       # guests whose dish is on the belt already when they sit

# Belt geometry of the play layout: plates enter one plate step beyond the right edge
# (850 / 13 x 14) and are taken at the order bubble of a seat (seat x + 22).
BELT_ENTRY_X = 850 / 13 * 14
SEAT_X = [60 + 110 * i + 22 for i in range(SEATS)]
MEAN_SEAT_X = sum(SEAT_X) / len(SEAT_X)
BELT_UNITS = 1024.0


def furnishing_level(level):
    return max(0, min(20, (level - 2) // 4))


def stage_of(furnishing):
    if furnishing <= 0:
        return 0
    return 1 if furnishing < 5 else 2 if furnishing < 10 else 3 if furnishing < 15 else 4


def pot_seconds(furnishing):
    return max(0.000001, 7.0 - 0.13 * furnishing - 0.8 * stage_of(furnishing))


def belt_speed(furnishing):
    return BELT_UNITS / max(1.0, 17.0 - 0.5 * furnishing - stage_of(furnishing))


def patience(level, furnishing, draw=MEAN_DRAW, impatient=False):
    base = max(0, int(36.0 - 0.5 * level))
    triangle = furnishing * (furnishing + 1) // 2
    seconds = int((draw + base) * (1.0 + 0.05 * furnishing + 0.005 * triangle) + stage_of(furnishing))
    return int(seconds * IMPATIENT_SHARE) if impatient else seconds


def latency(furnishing):
    """Seconds from a guest's order to its plate at the mean seat: picking, the pot, the
    wait for the belt's next plate step (half a step on average) and the ride."""
    speed = belt_speed(furnishing)
    return PICK_SECONDS + pot_seconds(furnishing) + BELT_ENTRY_X / 14 / 2 / speed + \
        (BELT_ENTRY_X - MEAN_SEAT_X) / speed


def impatient_kinds_come(level):
    """The impatient kinds come only while the least of their patience outlasts a plate
    with IMPATIENT_MARGIN to spare."""
    furnishing = furnishing_level(level)
    return patience(level, furnishing, draw=1, impatient=True) >= IMPATIENT_MARGIN * latency(furnishing)


def mean_interval(fast, slow):
    """The mean of the game's draw: tenths of a second from fast up to, not including, slow."""
    steps = round(10 * slow - 10 * fast)
    return fast if steps <= 0 else fast + (steps - 1) / 20


def round_half_up(value):
    return int(math.floor(value + 0.5))


class Level:
    """The model of one level from its table values; rush is (divisor, count) or None and
    special the percentage of special guests."""

    def __init__(self, level, time_limit, fast, slow, mean_price, pool, rush=None, special=0):
        self.level = level
        self.time_limit = time_limit
        self.furnishing = furnishing_level(level)
        self.pot = pot_seconds(self.furnishing) + PICK_SECONDS
        travel = (BELT_ENTRY_X - MEAN_SEAT_X) / belt_speed(self.furnishing)
        self.latency = latency(self.furnishing)
        impatient = sum(1 for kind in pool if kind >= IMPATIENT_KINDS) / len(pool)
        self.patience = (1 - impatient) * patience(level, self.furnishing) + \
            impatient * patience(level, self.furnishing, impatient=True)
        self.interval = mean_interval(fast, slow)
        self.rush = rush
        # The first guest of SPECIAL_FIRST_LEVEL is always the special guest.
        first = 1 / max(1.0, time_limit / self.interval) if level == SPECIAL_FIRST_LEVEL else 0.0
        self.special = special / 100 + first
        self.courses = 1 + 2 * self.special
        # A guest whose plate is riding already waits for half the belt; the others for
        # the whole latency.
        quick = self.pay_after(mean_price, travel / 2)
        slow = self.pay_after(mean_price, self.latency)
        self.pay = QUICK_SHARE * quick + (1 - QUICK_SHARE) * slow
        # The goals count on no guest served early enough to spend more.
        self.plain_pay = self.pay_after(mean_price, self.latency, extra=False)
        self.pleased = self.patience > 0 and 1 - self.latency / self.patience > PLEASED_SHARE

    def pay_after(self, price, wait, extra=True):
        left = max(0.0, self.patience - wait)
        pleased = extra and self.patience > 0 and left / self.patience > PLEASED_SHARE
        return self.courses * (price + 0.5 * left) + (EXTRA_SPENDING if pleased else 0)

    def guests(self, share):
        """Guests who come while a player serves that share of them."""
        stay = self.latency + EAT_SECONDS + COIN_SECONDS + (PLEASED_SECONDS if self.pleased else 0)
        mean_stay = share * stay + (1 - share) * self.patience
        interval = max(self.interval, mean_stay / SEATS)
        guests = self.time_limit / interval + 1
        if self.level == FULL_HOUSE_LEVEL:
            # Every seat takes a guest at the start; the others come once seats are free.
            guests = SEATS + max(0.0, self.time_limit - mean_stay) / interval
        if self.rush:
            divisor, count = self.rush
            # The rush's guests come at 1 / divisor of the interval: each saves the rest.
            guests += (count - 0.5) * (1 - 1 / divisor)
        return int(guests)

    def served(self, share):
        return round_half_up(share * self.guests(share))

    def coins(self, share):
        """Coins of a player who serves that share of the guests, the end bonus included (in
        averages: a share of a guest counts its share of the coins)."""
        guests = self.guests(share)
        served = share * guests
        return int(served * self.pay + max(0.0, 2 * served - guests) * END_BONUS)

    def thresholds(self):
        return self.coins(TWO_STARS) // 10 * 10, self.coins(THREE_STARS) // 10 * 10

    def coin_goal(self):
        """What the guests of GOAL_SHARE pay when each waits for its own plate."""
        return max(10, int(self.served(GOAL_SHARE) * self.plain_pay) // 10 * 10)

    def satisfied_goal(self):
        return max(1, self.served(GOAL_SHARE))

    def unsatisfied_limit(self):
        return self.guests(GOAL_SHARE) - self.served(GOAL_SHARE)

    def kitchen_load(self):
        """The share of the time the kitchen cooks for the 90 % player."""
        served = PLAYERS[-1][0] * self.guests(PLAYERS[-1][0])
        return served * self.courses * self.pot / (self.time_limit + self.patience)

    def pots(self):
        """Pots the clock allows a player who cooks without a pause: until closing, and
        for the guests still seated after it."""
        return int((self.time_limit + self.patience) / self.pot) + 1
