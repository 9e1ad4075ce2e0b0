"""The simulation the balance check plays the levels with (tools/gamedata/levelsim.py)
follows the game: no guest comes while every seat is taken and the next one comes a
whole interval after a seat is freed; a rush wave divides the intervals of its guests;
a level row is read as the game reads it, out-of-range values replaced by the game's
fallbacks; and the values and formulas it reads from the game's sources follow them
(patience, cooking, eating, the level row's checks), one missing or not understood named."""
import os
import random
import shutil
import sys
import tempfile
import unittest

root = sys.argv[1]
del sys.argv[1:]
sys.path.insert(0, os.path.join(root, "tools", "gamedata"))

import levelsim  # noqa: E402

PRICES = {101: 13, 102: 15}
RULES = levelsim.GameRules(root)


def row(level, seconds, interval, rush="", **cells):
    """A level row of one dish and one guest kind, guests every `interval` seconds."""
    found = {"guanka_id": str(level), "shijian": str(seconds), "gukesudu": f"{interval};{interval}",
             "huoguoleixing": "101", "NPCleixing": "1", "daweiwang": "0", "yiboguai": rush,
             "tiaojian_jinbi": "10", "tiaojianhaoping": "0", "tiaojian_chaping": "0",
             "pingjia1": "0", "pingjia2": "100", "pingjia3": "200"}
    found.update(cells)
    return found


def setup(level, seconds, interval, rush="", rules=RULES, **cells):
    return levelsim.LevelSetup(row(level, seconds, interval, rush, **cells), PRICES, {1}, rules)


def copied_sources(folder):
    """The files the rules are read from, copied under folder."""
    for relative in ("game/level", "game/data", "game/player", "tools/bundle/armatures",
                     "tools/bundle/layouts"):
        shutil.copytree(os.path.join(root, relative), os.path.join(folder, relative))


def edit(folder, relative, old, new):
    path = os.path.join(folder, relative)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        raise AssertionError(f"{relative} has no {old!r}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new))


class Recorded(levelsim.LevelRun):
    """A play that notes when each guest comes, the seats then taken and the guest."""

    def __init__(self, *args):
        super().__init__(*args)
        self.arrivals = []
        self.guests = []

    def add_guest(self):
        before = list(self.seats)
        self.arrivals.append((self.now, self.rules.seats - before.count(None)))
        super().add_guest()
        self.guests += [g for g, was in zip(self.seats, before) if was is None and g is not None]


class LevelSimTest(unittest.TestCase):
    rules = RULES

    def play(self, level_setup, share):
        run = Recorded(self.rules, level_setup, 0, share, 1)
        return run, run.run()

    def test_no_guest_comes_while_every_seat_is_taken(self):
        # Level 1's guests wait 36 s or more; one every second fills the six seats, and
        # nobody serves them.
        run, result = self.play(setup(1, 60, 1.0), 0.0)
        times = [t for t, _ in run.arrivals]
        self.assertEqual(times[:6], [0.0, 1.0, 2.0, 3.0, 4.0, 5.0])
        self.assertTrue(all(taken < self.rules.seats for _, taken in run.arrivals), run.arrivals)
        first_leave = min(g.wait_start + g.patience for g in run.guests[:6])
        self.assertAlmostEqual(times[6], first_leave + 1.0)
        self.assertLess(result.arrivals, 20)
        self.assertEqual(result.unsatisfied, result.arrivals)

    def test_a_rush_wave_divides_the_intervals_of_its_guests(self):
        # Level 72's guests wait at most 5 s without furnishings: the seats never fill.
        # 40 s before closing the banner runs 2.5 s; then the pending interval and the
        # next three are halved.
        run, _ = self.play(setup(72, 100, 8.0, rush="2;4"), 0.0)
        self.assertEqual([round(t, 6) for t, _ in run.arrivals],
                         [0, 8, 16, 24, 32, 40, 48, 56, 62.5, 66.5, 70.5, 74.5, 82.5, 90.5, 98.5])
        plain, _ = self.play(setup(72, 100, 8.0), 0.0)
        self.assertEqual([round(t, 6) for t, _ in plain.arrivals], [8.0 * n for n in range(13)])

    def test_the_rules_follow_the_sources_and_name_what_is_missing(self):
        with tempfile.TemporaryDirectory() as folder:
            copied_sources(folder)
            path = os.path.join(folder, "game/level/GameLayerFrame.cpp")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            self.assertIn("const int kRushBannerSeconds = 40;", text)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("const int kRushBannerSeconds = 40;", "const int kRushBannerSeconds = 25;"))
            self.assertEqual(levelsim.GameRules(folder).rush_seconds, 25)

            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("const int kRushBannerSeconds = 40;", ""))
            with self.assertRaises(levelsim.RuleMissing) as missing:
                levelsim.GameRules(folder)
            self.assertIn("GameLayerFrame.cpp (kRushBannerSeconds)", str(missing.exception))

    def test_a_level_row_is_read_as_the_game_reads_it(self):
        # LevelManage's checks: a level time outside 1..3600 s is 90 s, special guest odds
        # outside 0..100 % are none, an interval outside 0..600 s is 7 to 11 s, thresholds
        # that do not rise are sorted.
        cases = [
            ({"shijian": "5000"}, "time_limit", 90.0),
            ({"shijian": "0"}, "time_limit", 90.0),
            ({"shijian": "3600"}, "time_limit", 3600.0),
            ({"daweiwang": "500"}, "special_odds", 0),
            ({"daweiwang": "100"}, "special_odds", 100),
            ({"gukesudu": "0;5"}, "fast", 7.0),
            ({"gukesudu": "2;900"}, "slow", 11.0),
            ({"gukesudu": "4"}, "slow", 4.0),
            ({"pingjia1": "300", "pingjia2": "100", "pingjia3": "200"}, "stars", (200, 300)),
        ]
        for cells, field, expected in cases:
            with self.subTest(cells=cells):
                self.assertEqual(getattr(setup(1, 60, 5.0, **cells), field), expected)

    def test_a_level_time_the_game_refuses_is_played_at_its_fallback(self):
        run, result = self.play(setup(1, 5000, 5.0), 0.5)
        self.assertLess(max(t for t, _ in run.arrivals), 90.0)
        self.assertGreaterEqual(max(t for t, _ in run.arrivals), 80.0)
        self.assertTrue(result.arrivals > 0)

    def test_the_formulas_follow_the_sources(self):
        """Each rule, changed in a copy of the sources, changes what the simulation plays."""
        def patience(rules):
            return rules.patience(1, 0, 0, 1, random.Random(3))

        def special_odds(rules):
            return setup(1, 60, 5.0, rules=rules, daweiwang="500").special_odds

        cases = [
            # Guests a third as patient: 24 s less at level 1.
            ("game/level/GameLayerGuests.cpp", "static_cast<int>(36.0 - 0.5 * level)",
             "static_cast<int>(12.0 - 0.5 * level)", patience, lambda old: old - 24),
            # Impatient kinds from the first kind on: 70 % of the patience.
            ("game/level/GameLayerGuests.cpp", "const int kImpatientKinds = 12;", "const int kImpatientKinds = 1;",
             patience, lambda old: int(old * 0.7)),
            # Pots three times as slow.
            ("game/level/GameLayerCooking.cpp", "static_cast<int>(seconds * 1000000.0)",
             "static_cast<int>(3 * seconds * 1000000.0)", lambda rules: rules.cook_seconds(0), lambda old: 3 * old),
            # The first stage of the furnishings from level 2 on: the stove's pot 0.8 s quicker.
            ("game/player/UserData.cpp", "if (level < 5) {\n        return 1;", "if (level < 2) {\n        return 1;",
             lambda rules: rules.cook_seconds(3), lambda old: old - 0.8),
            # A meal three times as long.
            ("tools/bundle/armatures/rwdongzuo.txt", "movement {name}03 duration=110", "movement {name}03 duration=330",
             lambda rules: rules.eat_seconds, lambda old: 3 * old),
            # A longer day allowed: 5000 s is played as written.
            ("game/data/LevelManage.cpp", "constexpr int kMaxTime = 3600;", "constexpr int kMaxTime = 6000;",
             lambda rules: setup(1, 5000, 5.0, rules=rules).time_limit, lambda old: 5000.0),
            # Three times the pay for patience left: 26 s left of 30 pay 26 coins more.
            ("game/level/GameLayerCoins.cpp", "0.5f * (static_cast<float>(patience) - waited)",
             "1.5f * (static_cast<float>(patience) - waited)", lambda rules: rules.pay_for(10, 30, 4.0),
             lambda old: old + 26),
            # A share of it that only single precision makes 29 of 100.
            ("game/level/GameLayerCoins.cpp", "0.5f * (static_cast<float>(patience) - waited)",
             "0.29f * (static_cast<float>(patience) - waited)", lambda rules: rules.pay_for(0, 100, 0.0),
             lambda old: 29),
            # Twice the price paid.
            ("game/level/GameLayerCoins.cpp", "const double served = (1.0 + ", "const double served = (2.0 + ",
             lambda rules: rules.pay_for(10, 30, 4.0), lambda old: old + 10),
            # A belt at level 18 (stage 4) of 8 steps, not 4: half as fast.
            ("game/level/GameLayer.cpp", "double steps = 17.0 - 0.5 * level - stage;",
             "double steps = 21.0 - 0.5 * level - stage;", lambda rules: rules.belt_speed(18), lambda old: old / 2),
            # The fastest belt, past the table, half as fast.
            ("game/level/GameLayer.cpp", "steps = 1.0;", "steps = 2.0;", lambda rules: rules.belt_speed(60),
             lambda old: old / 2),
            # Odds out of range taken as 7 %.
            ("game/data/LevelManage.cpp", 'SXml::cellInt(row, "daweiwang"), 0, 100, 0)',
             'SXml::cellInt(row, "daweiwang"), 0, 100, 7)', special_odds, lambda old: 7),
        ]
        for relative, old, new, value, expected in cases:
            with self.subTest(change=new), tempfile.TemporaryDirectory() as folder:
                copied_sources(folder)
                edit(folder, relative, old, new)
                before = value(self.rules)
                self.assertAlmostEqual(value(levelsim.GameRules(folder)), expected(before), places=6)
                self.assertNotAlmostEqual(expected(before), before, places=6)

    def test_a_rule_not_understood_is_named(self):
        cases = [
            ("game/level/GameLayerGuests.cpp", "gameRandBetween(1, 6)", "drawPatience(1, 6)",
             "GameLayerGuests.cpp (GameLayer::guestPatience): unknown function drawPatience"),
            ("game/level/GameLayerCooking.cpp", "int GameLayer::cookingTime(int level, int stage)",
             "int GameLayer::cookingSeconds(int level, int stage)",
             "GameLayerCooking.cpp: no function GameLayer::cookingTime"),
            ("game/level/GameLayer.cpp", "double steps = 17.0 - 0.5 * level - stage;",
             "double steps = 17.0 - 0.5 * level - stage;\n    for (;;) {}",
             "GameLayer.cpp (GameLayer::beltSpeedFor): statement not understood at 'for'"),
            ("game/data/LevelManage.cpp", "level.shijian = checked(", "level.shijian = clamped(",
             "LevelManage.cpp (readLevel), level.shijian: unknown function clamped"),
            ("game/data/LevelManage.cpp", "constexpr int kMaxTime = 3600;", "",
             "LevelManage.cpp (readLevel), level.shijian: unknown name kMaxTime"),
            # A belt slower than a step a frame never lets a plate go in the game.
            ("game/level/GameLayer.cpp", "return static_cast<float>(kBeltUnits / steps);",
             "return static_cast<float>(kBeltUnits / steps / 4);",
             "GameLayer.cpp (releasePlate): a belt of 15.0588 a second, less than one step a frame, "
             "releases no plate"),
        ]
        for relative, old, new, message in cases:
            with self.subTest(change=new), tempfile.TemporaryDirectory() as folder:
                copied_sources(folder)
                edit(folder, relative, old, new)
                with self.assertRaises(levelsim.RuleMissing) as missing:
                    rules = levelsim.GameRules(folder)
                    levelsim.play(rules, setup(1, 60, 5.0, rules=rules), 0, 0.5, 1)
                self.assertEqual(str(missing.exception), message)


if __name__ == "__main__":
    unittest.main()
