"""The level tables hold together as the game plays them (tools/gamedata/balance.py): a
simulation of the play layer plays every level with players who serve 40 %, 70 % and
90 % of the guests, and they win with 1, 2 and 3 stars; the 70 % player's coins pay for
the furnishings the balance assumes. The check finds each of those faults in a broken
copy of the tables, among them faults the generator's own model cannot see, and the
faults a change of the game's own rules makes in the tables as they are."""
import io
import os
import re
import shutil
import sys
import tempfile
import unittest

root = sys.argv[1]
del sys.argv[1:]
sys.path.insert(0, os.path.join(root, "tools", "gamedata"))

import balance  # noqa: E402

TABLES = os.path.join(root, "resources", "xml")
SAMPLED = (1, 8, 12, 24, 50, 100)


class BalanceTest(unittest.TestCase):
    def test_every_level_earns_the_stars_of_its_players(self):
        out = io.StringIO()
        faults = balance.check(TABLES, out)
        lines = re.findall(r"^level +(\d+): (.*)$", out.getvalue(), re.M)
        for level, line in lines:
            if int(level) in SAMPLED:
                print(f"level {level}: {line}")
        self.assertEqual(faults, [])
        self.assertEqual([int(level) for level, _ in lines], list(range(1, 101)))

    def broken(self, table, edit, only):
        """The faults the check finds in a copy of the tables with one table edited,
        playing only those levels."""
        with tempfile.TemporaryDirectory() as copy:
            for name in os.listdir(TABLES):
                shutil.copy(os.path.join(TABLES, name), copy)
            path = os.path.join(copy, f"{table}.xml")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            changed = edit(text)
            self.assertNotEqual(changed, text)
            with open(path, "w", encoding="utf-8") as f:
                f.write(changed)
            return "\n".join(balance.check(copy, io.StringIO(), only=only))

    def test_each_fault_is_found(self):
        def level(n, column, value):
            return lambda text: re.sub(rf'(guanka_id="{n}" .*?{column}=")[^"]*(")', rf"\g<1>{value}\g<2>", text)

        cases = [
            # Three stars beyond what serving 90 % earns.
            ("guanka", level(1, "pingjia3", 5000), {1}, "level 1: a player serving 90% "),
            # Two stars for the 40 % player, three for the 70 % one.
            ("guanka", level(1, "pingjia2", 60), {1}, "level 1: a player serving 40% "),
            ("guanka", level(1, "pingjia3", 400), {1}, "level 1: a player serving 70% "),
            # A goal the 40 % player cannot reach.
            ("guanka", level(40, "tiaojian_jinbi", 5000), {40}, "level 40: a player serving 40% "),
            # Guests every half second: the seats stay full, and the guests who sit there
            # wait longer than the kitchen can serve them.
            ("guanka", level(61, "gukesudu", "0.5;0.5"), {61}, "level 61: a player asked to serve 90% "),
            # Upgrades priced out of reach of the coins the levels pay.
            ("dcl", lambda text: re.sub(r'id="7" jinbi="\d+"', 'id="7" jinbi="99999"', text), range(1, 31),
             "level 30: furnishings at level 7 cost"),
        ]
        for table, edit, only, fault in cases:
            with self.subTest(fault=fault):
                self.assertIn(fault, self.broken(table, edit, only))

    def test_each_fault_of_a_changed_game_is_found(self):
        """The tables as they are, played by a copy of the game's sources with one rule
        changed: guests a third as patient, pots three times as slow, twice the price
        paid, a belt three times as fast."""
        cases = [
            ("game/level/GameLayerGuests.cpp", "static_cast<int>(36.0 - 0.5 * level)",
             "static_cast<int>(12.0 - 0.5 * level)", 1, "level 1: a player asked to serve 90% "),
            ("game/level/GameLayerCooking.cpp", "static_cast<int>(seconds * 1000000.0)",
             "static_cast<int>(3 * seconds * 1000000.0)", 1, "level 1: a player asked to serve 90% "),
            ("game/level/GameLayerCoins.cpp", "const double served = (1.0 + ", "const double served = (2.0 + ", 1,
             "level 1: a player serving 70% "),
            ("game/level/GameLayer.cpp", "return static_cast<float>(kBeltUnits / steps);",
             "return static_cast<float>(kBeltUnits / steps * 3);", 2, "level 2: a player serving 70% "),
        ]
        for path, old, new, level, fault in cases:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as copy:
                for folder in ("game/level", "game/data", "game/player", "tools/bundle/armatures",
                               "tools/bundle/layouts"):
                    shutil.copytree(os.path.join(root, folder), os.path.join(copy, folder))
                with open(os.path.join(copy, path), encoding="utf-8") as f:
                    text = f.read()
                self.assertIn(old, text)
                with open(os.path.join(copy, path), "w", encoding="utf-8") as f:
                    f.write(text.replace(old, new))
                self.assertEqual(balance.check(TABLES, io.StringIO(), root=root, only={level}), [])
                self.assertIn(fault, "\n".join(balance.check(TABLES, io.StringIO(), root=copy, only={level})))


if __name__ == "__main__":
    unittest.main()
