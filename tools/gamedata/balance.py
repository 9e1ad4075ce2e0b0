#!/usr/bin/env python3
"""Balance check of the level tables as written (resources/xml by default). It plays every
level through a simulation of the game (levelsim), which follows the play layer's own
rules and reads the values it names from the game's sources, not the generator's model:
with the furnishings levelmodel assumes a player has by then, three players serve 40 %,
70 % and 90 % of the guests who come, SEEDS plays each; the median play of each must
reach its share (within one guest) and win with 1, 2 and 3 stars. And the coins of the
70 % player, playing every level once, pay for those furnishings. Prints one line per
level; exits 1 and names every fault when one fails.
Usage: balance.py [--tables DIR]"""

import argparse
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import levelmodel  # noqa: E402
import levelsim  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SEEDS = range(1, 6)
# Rows of "xml/daoju.xml" and their level tables the model assumes upgraded: the belt, the
# stove, and the chairs (one table for the six seats).
FURNISHINGS = {"csd": 1, "dcl": 1, "yizi": 6}


class Player:
    """The median of a player's plays of one level (by stars, then coins)."""

    def __init__(self, share, stars, plays):
        self.share, self.stars = share, stars
        ranked = sorted(plays, key=lambda r: (r.stars, r.coins))
        self.median = ranked[len(ranked) // 2]
        served = sorted(r.served_share for r in plays)
        self.served = served[len(served) // 2]

    def reached(self):
        """Served the share asked, within one of the median play's guests."""
        came = self.median.satisfied + self.median.unsatisfied
        return self.served >= self.share - 1.0 / max(1, came) - 1e-9

    def describe(self):
        r = self.median
        return f"{self.share:.0%} -> {self.served:.2f} served, {r.coins:5d} coins, {r.stars} stars"


def play_levels(directory, root=ROOT, only=None):
    rules = levelsim.GameRules(root)
    levels = []
    for setup in levelsim.read_levels(directory, rules):
        if only is not None and setup.level not in only:
            continue
        furnishing = levelmodel.furnishing_level(setup.level)
        players = [Player(share, stars, [levelsim.play(rules, setup, furnishing, share, seed) for seed in SEEDS])
                   for share, stars in levelmodel.PLAYERS]
        levels.append((setup, players))
    return levels


def star_faults(setup, players):
    faults = []
    for player in players:
        if not player.reached():
            faults.append(f"level {setup.level}: a player asked to serve {player.share:.0%} of the guests serves "
                          f"{player.served:.0%}")
        elif player.median.stars != player.stars:
            faults.append(f"level {setup.level}: a player serving {player.share:.0%} ({player.served:.2f} served, "
                          f"{player.median.coins} coins) earns {player.median.stars} stars, not {player.stars}")
    return faults


def read_table(directory, name):
    root = ElementTree.parse(os.path.join(directory, f"{name}.xml")).getroot()
    return [row.attrib for row in root.findall("RECORD")]


def economy_faults(directory, levels):
    """The coins of playing each level once as the 70 % player cover the assumed upgrades."""
    costs = {name: [int(r["jinbi"]) for r in sorted(read_table(directory, name), key=lambda r: int(r["id"]))]
             for name in FURNISHINGS}
    earned = 0
    faults = []
    for setup, players in levels:
        level = levelmodel.furnishing_level(setup.level)
        spent = sum(count * sum(costs[name][:level]) for name, count in FURNISHINGS.items())
        if spent > earned:
            faults.append(f"level {setup.level}: furnishings at level {level} cost {spent} coins, "
                          f"the 70 % player has earned {earned}")
        earned += players[1].median.coins
    return faults


def check(directory, out=sys.stdout, root=ROOT, only=None):
    """Faults of the tables in directory; only, when given, names the levels to play (the
    economy is checked when they are the first levels, from level 1 on)."""
    levels = play_levels(directory, root, only)
    faults = []
    for setup, players in levels:
        print(f"level {setup.level:3d}: " + " | ".join(p.describe() for p in players), file=out)
        faults += star_faults(setup, players)
    if [setup.level for setup, _ in levels] == list(range(1, len(levels) + 1)):
        faults += economy_faults(directory, levels)
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tables", default=os.path.join(ROOT, "resources", "xml"))
    faults = check(parser.parse_args().tables)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
