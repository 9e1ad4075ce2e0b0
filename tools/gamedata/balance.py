#!/usr/bin/env python3
"""Balance check of the level tables as written (resources/xml by default): for each of
the 100 levels, with the furnishings levelmodel assumes a player has by then, the clock,
the guest timings and the pot time allow the win; the stars follow the shares of guests
served; and the coins of two-star play pay for the assumed furnishings. Prints one line
per level with its margin; exits 1 and names every fault when one fails.
Usage: balance.py [--tables DIR]"""

import argparse
import math
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import levelmodel  # noqa: E402

# Rows of "xml/daoju.xml" and their level tables the model assumes upgraded: the belt, the
# stove, and the chairs (one table for the six seats).
FURNISHINGS = {"csd": 1, "dcl": 1, "yizi": 6}


def read_table(directory, name):
    root = ElementTree.parse(os.path.join(directory, f"{name}.xml")).getroot()
    return [row.attrib for row in root.findall("RECORD")]


def keyed(rows, column="id"):
    return {row[column]: row for row in rows}


def goal_of(row):
    """(kind, target): the last goal column above 0, as the game reads it."""
    kind, target = 0, 0
    for k, column in enumerate(("tiaojian_jinbi", "tiaojianhaoping", "tiaojian_chaping"), start=1):
        if int(row[column]) > 0:
            kind, target = k, int(row[column])
    return kind, target


def level_models(directory):
    ingredients = keyed(read_table(directory, "cailiao"))
    dishes = keyed(read_table(directory, "caipu"))

    def price(dish):
        row = dishes[str(dish)]
        parts = [row["guodi"]] + [row[f"peiliao{i}"] for i in range(1, 5) if row[f"peiliao{i}"] != "0"]
        return sum(int(ingredients[p]["lingshoujia"]) for p in parts)

    models = []
    for row in read_table(directory, "guanka"):
        level = int(row["guanka_id"])
        ordered = [int(d) for d in row["huoguoleixing"].split(";") if d]
        prices = [price(d) for d in ordered] + [price(d + 1) for d in ordered]
        fast, slow = (float(x) for x in row["gukesudu"].split(";"))
        pool = [int(k) for k in row["NPCleixing"].split(";") if k]
        model = levelmodel.Level(level, int(row["shijian"]), fast, slow, sum(prices) / len(prices), pool)
        models.append((row, model))
    return models


def star_faults(row, model):
    """A bare win earns one star, 70 % of the guests served two, 90 % three."""
    faults = []
    star2, star3 = int(row["pingjia2"]), int(row["pingjia3"])
    kind, target = goal_of(row)
    cases = [("a bare win", model.bare_win_coins(kind, target), 1),
             ("70 % served", model.coins(model.served(levelmodel.TWO_STARS)), 2),
             ("90 % served", model.coins(model.served(levelmodel.THREE_STARS)), 3)]
    for what, coins, expected in cases:
        got = levelmodel.stars(coins, star2, star3)
        if got != expected:
            faults.append(f"level {model.level}: {what} ({coins} coins) earns {got} stars, not {expected}")
    return faults


def win_faults(row, model):
    kind, target = goal_of(row)
    needed = model.needed(kind, target)
    capacity = model.capacity()
    faults = []
    if capacity < needed:
        faults.append(f"level {model.level}: the kitchen serves {capacity} guests, the goal needs {needed}")
    if capacity < model.served(levelmodel.THREE_STARS):
        faults.append(f"level {model.level}: three stars need {model.served(levelmodel.THREE_STARS)} guests served, "
                      f"the kitchen serves {capacity}")
    return faults


def economy_faults(directory, models):
    """The coins of playing each level once for two stars cover the assumed upgrades."""
    costs = {name: [int(r["jinbi"]) for r in sorted(read_table(directory, name), key=lambda r: int(r["id"]))]
             for name in FURNISHINGS}
    earned = 0
    faults = []
    for row, model in models:
        level = levelmodel.furnishing_level(model.level)
        spent = sum(count * sum(costs[name][:level]) for name, count in FURNISHINGS.items())
        if spent > earned:
            faults.append(f"level {model.level}: furnishings at level {level} cost {spent} coins, "
                          f"two-star play has earned {earned}")
        earned += int(row["pingjia2"])
    return faults


def check(directory, out=sys.stdout):
    models = level_models(directory)
    faults = []
    for row, model in models:
        kind, target = goal_of(row)
        needed = model.needed(kind, target)
        capacity = model.capacity()
        margin = math.inf if needed == 0 else capacity / needed - 1
        print(f"level {model.level:3d}: furnishings {model.furnishing:2d}, patience {model.patience:4.1f} s, "
              f"plate after {model.latency:4.1f} s, {model.guests:2d} guests, kitchen serves {capacity:2d}, "
              f"goal needs {needed:2d}: margin {margin:+.0%}", file=out)
        faults += win_faults(row, model) + star_faults(row, model)
    return faults + economy_faults(directory, models)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--tables", default=os.path.join(root, "resources", "xml"))
    faults = check(parser.parse_args().tables)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
