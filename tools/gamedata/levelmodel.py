"""A model of one level as the play layer runs it, used to set the star thresholds and
the goals, and to check that every level can be won.

Assumptions (all stated here and in the README):
- Furnishings: by level L the player has the stove, the belt and every chair at
  furnishing level furnishing_level(L) (nothing until level 10, then one upgrade every
  four levels, at most 20), no decorations, no props and no drinks.
- A guest orders when it sits; the player picks the ingredients in PICK_SECONDS, cooks
  one pot at a time, and the plate rides the belt to the mean seat. A guest is served
  when its patience (drawn 1 to 5: the mean draw 3) lasts that long.
- Guests come every mean arrival interval from the first frame until closing time; the
  kitchen serves at most one guest per pot (pick + cook); guests still seated at closing
  are served while their patience lasts.
- A served guest pays the mean price of the level's dishes and the tip of the patience
  left when its plate arrives (no extra spending, no three-course guests); the end bonus
  is (satisfied - unsatisfied) x 100, never negative.

Stars: with N the guests who come and k(s) = round(s x N) the guests served at share s,
coins(k) = k x pay + max(0, 2k - N) x 100. The thresholds are
  pingjia1 = the goal's coins, pingjia2 = coins(k(TWO_STARS)), pingjia3 = coins(k(THREE_STARS)),
each rounded down to tens, so serving 70 % earns two stars and 90 % three. A bare win
serves the goal's share (coins: GOAL_SHARE, satisfied guests: SATISFIED_SHARE, limit on
unsatisfied guests: 1 - LIMIT_SHARE) and earns one star."""

import math

GOAL_SHARE = 0.4        # coin goal: the coins of 40 % of the guests served
SATISFIED_SHARE = 0.5   # satisfied-guest goal: half of the guests
LIMIT_SHARE = 0.6       # unsatisfied-guest limit: 60 % served, 40 % may leave
TWO_STARS = 0.7
THREE_STARS = 0.9
END_BONUS = 100         # coins per satisfied guest beyond the unsatisfied ones

PICK_SECONDS = 1.0      # pressing the ingredients and the cook button
MEAN_DRAW = 3           # the patience draw is 1 to 5
IMPATIENT_KINDS = 12    # guest ids from 12 have 70 % of the patience
IMPATIENT_SHARE = 0.7

# Belt geometry of the play layout: plates enter one plate step beyond the right edge
# (850 / 13 x 14) and are taken at the order picture of a seat (seat x + 22).
BELT_ENTRY_X = 850 / 13 * 14
SEAT_X = [60 + 110 * i + 22 for i in range(6)]
MEAN_SEAT_X = sum(SEAT_X) / len(SEAT_X)
BELT_UNITS = 1024.0


def furnishing_level(level):
    return max(0, min(20, (level - 6) // 4))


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


def round_half_up(value):
    return int(math.floor(value + 0.5))


class Level:
    """The model of one level from its table values."""

    def __init__(self, level, time_limit, fast, slow, mean_price, pool):
        self.level = level
        self.time_limit = time_limit
        self.furnishing = furnishing_level(level)
        self.pot = pot_seconds(self.furnishing) + PICK_SECONDS
        travel = (BELT_ENTRY_X - MEAN_SEAT_X) / belt_speed(self.furnishing)
        # The plate waits for the belt's next plate step (half a step on average).
        release = BELT_ENTRY_X / 14 / 2 / belt_speed(self.furnishing)
        self.latency = self.pot + travel + release
        impatient = sum(1 for kind in pool if kind >= IMPATIENT_KINDS) / len(pool)
        self.patience = (1 - impatient) * patience(level, self.furnishing) + \
            impatient * patience(level, self.furnishing, impatient=True)
        self.interval = (fast + slow) / 2
        self.guests = int(time_limit / self.interval) + 1
        self.pay = mean_price + 0.5 * max(0.0, self.patience - self.latency)

    def served(self, share):
        return round_half_up(share * self.guests)

    def coins(self, served):
        return int(served * self.pay) + max(0, 2 * served - self.guests) * END_BONUS

    def pots(self):
        """Pots the clock allows a player who cooks without a pause: until closing, and
        for the guests still seated after it."""
        return int((self.time_limit + self.patience) / self.pot) + 1

    def capacity(self):
        """Guests the kitchen can serve: none when a guest's patience does not last the
        wait for its plate, else one per pot until closing plus the patience of the
        guests still seated, and never more than come."""
        if self.patience < self.latency:
            return 0
        return min(self.guests, int((self.time_limit + self.patience - self.latency) / self.pot) + 1)

    def thresholds(self):
        star2 = self.coins(self.served(TWO_STARS)) // 10 * 10
        star3 = self.coins(self.served(THREE_STARS)) // 10 * 10
        return star2, star3

    def coin_goal(self):
        return max(10, int(self.served(GOAL_SHARE) * self.pay) // 10 * 10)

    def satisfied_goal(self):
        return max(1, self.served(SATISFIED_SHARE))

    def unsatisfied_limit(self):
        return self.guests - self.served(LIMIT_SHARE)

    def needed(self, kind, target):
        """Guests served for a bare win of goal kind 1 (coins), 2 (satisfied) or 3
        (a limit on the unsatisfied)."""
        if kind == 1:
            return math.ceil(target / self.pay)
        if kind == 2:
            return target
        return max(0, self.guests - target)

    def bare_win_coins(self, kind, target):
        """The coins, end bonus included, of a win that just reaches the goal."""
        if kind == 1:
            needed = self.needed(kind, target)
            return target + max(0, 2 * needed - self.guests) * END_BONUS
        return self.coins(self.needed(kind, target))


def stars(coins, star2, star3):
    return 3 if coins >= star3 else 2 if coins >= star2 else 1
