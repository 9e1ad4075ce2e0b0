"""The simulation the balance check plays the levels with (tools/gamedata/levelsim.py)
follows the game: no guest comes while every seat is taken and the next one comes a
whole interval after a seat is freed; a rush wave divides the intervals of its guests;
and the values it reads from the game's sources follow them, a missing one named."""
import os
import shutil
import sys
import tempfile
import unittest

root = sys.argv[1]
del sys.argv[1:]
sys.path.insert(0, os.path.join(root, "tools", "gamedata"))

import levelsim  # noqa: E402

PRICES = {101: 13, 102: 15}


def setup(level, seconds, interval, rush=""):
    """A level of one dish and one guest kind, guests every `interval` seconds."""
    row = {"guanka_id": str(level), "shijian": str(seconds), "gukesudu": f"{interval};{interval}",
           "huoguoleixing": "101", "NPCleixing": "1", "daweiwang": "0", "yiboguai": rush,
           "tiaojian_jinbi": "10", "tiaojianhaoping": "0", "tiaojian_chaping": "0",
           "pingjia2": "100", "pingjia3": "200"}
    return levelsim.LevelSetup(row, PRICES, {1})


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
    rules = levelsim.GameRules(root)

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

    def copied_sources(self, folder):
        """The files the rules are read from, copied under folder."""
        for relative in ("game/level", "game/data", "game/player", "tools/bundle/armatures",
                         "tools/bundle/layouts"):
            shutil.copytree(os.path.join(root, relative), os.path.join(folder, relative))

    def test_the_rules_follow_the_sources_and_name_what_is_missing(self):
        with tempfile.TemporaryDirectory() as folder:
            self.copied_sources(folder)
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


if __name__ == "__main__":
    unittest.main()
