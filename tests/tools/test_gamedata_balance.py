"""The level tables hold together: every level can be won with the furnishings a player
has by then, a bare win earns one star, 70 % of the guests served two and 90 % three,
and two-star play pays for the furnishings (tools/gamedata/balance.py); the check also
finds each of those faults in a broken copy of the tables."""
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


class BalanceTest(unittest.TestCase):
    def test_every_level_is_winnable_and_its_stars_follow_the_shares(self):
        out = io.StringIO()
        faults = balance.check(TABLES, out)
        print(out.getvalue())
        self.assertEqual(faults, [])
        margins = re.findall(r"^level +(\d+):.*margin ([+-]\d+)%$", out.getvalue(), re.M)
        self.assertEqual([int(level) for level, _ in margins], list(range(1, 101)))

    def broken(self, table, edit):
        """The faults the check finds in a copy of the tables with one table edited."""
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
            return "\n".join(balance.check(copy, io.StringIO()))

    def test_each_fault_is_found(self):
        def level(n, column, value):
            return lambda text: re.sub(rf'(guanka_id="{n}" .*?{column}=")\d+(")', rf"\g<1>{value}\g<2>", text)

        cases = [
            # Thresholds of serving earnings alone: the end bonus makes nearly every win three stars.
            ("guanka", level(1, "pingjia3", 220), "level 1: 70 % served"),
            ("guanka", level(1, "pingjia2", 80), "level 1: a bare win"),
            ("guanka", level(1, "pingjia3", 5000), "level 1: 90 % served"),
            # A goal the kitchen cannot reach in the time.
            ("guanka", level(40, "tiaojian_jinbi", 5000), "level 40: the kitchen serves"),
            # A level too short for one plate to reach a guest.
            ("guanka", level(60, "shijian", 1), "level 60: the kitchen serves 1 guests"),
            # Guests faster than the pot: the goal is in reach, three stars are not.
            ("guanka", lambda text: re.sub(r'(guanka_id="61" .*?gukesudu=")[^"]*', r"\g<1>0.5;0.5", text),
             "level 61: three stars need"),
            # Upgrades priced out of reach of the coins the levels pay.
            ("dcl", lambda text: re.sub(r'id="6" jinbi="\d+"', 'id="6" jinbi="99999"', text),
             "level 30: furnishings at level 6 cost"),
        ]
        for table, edit, fault in cases:
            with self.subTest(fault=fault):
                self.assertIn(fault, self.broken(table, edit))


if __name__ == "__main__":
    unittest.main()
