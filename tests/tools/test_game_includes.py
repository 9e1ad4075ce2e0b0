"""The game's folders are rooms on floors: a file includes headers of its own room or of
a lower floor, never of a higher one.

    0 base    the ground helpers (Singleton, random draws, clocks, liveness, versions):
              nothing else of the game
    1 ground  data, player, net: tables, the player's state, the server; the three may
              use each other, never the screen tools above them
    2 core    what every screen shares (the root layer as screens see it, widget tools)
    3 driver  tutorial/GuideManage, GuideLayer, YinDaoLayer: what screens tell the tutorial
    4 level   the play layer, pause menu and result; and each screens/<area> alone:
              a room of this floor never includes another room of it
    5 guides  the other tutorial files: they drive the level and the screens
    6 root    the application and the root layer (GameScene): the one place that builds
              every screen; nothing includes it but the executable and the tests

Screens reach each other through core/RootLayer.h, which GameScene implements; net/
reaches the screen through hooks the root layer hands it (WaitOverlay, NetProblem).
Run as: test_game_includes.py SOURCE_DIR [BUNDLE_DIR]
"""
import os
import re
import sys
import unittest

SOURCE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
GAME = os.path.join(SOURCE, "game")
INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([^"]+)"', re.M)

GROUND = {"data", "player", "net"}
DRIVER = {"tutorial/GuideManage", "tutorial/GuideLayer", "tutorial/YinDaoLayer"}
AREAS = {"start", "menu", "social", "shop", "home"}
FLOORS = {"base": 0, "ground": 1, "core": 2, "driver": 3, "level": 4, "screens": 4, "guides": 5, "root": 6}


def component(path):
    """'screens/shop/ShangDianBuy.cpp' -> 'screens/shop/ShangDianBuy'."""
    return os.path.splitext(path)[0]


def layer(path):
    """The room of a file: 'base', 'ground', 'core', 'driver', 'level', 'screens/<area>',
    'guides' or 'root'; None outside them."""
    parts = path.split("/")
    if parts[0] in GROUND:
        return "ground"
    if parts[0] in ("base", "core", "level", "root"):
        return parts[0]
    if parts[0] == "screens" and len(parts) > 2:
        return "screens/" + parts[1]
    if parts[0] == "tutorial":
        return "driver" if component(path) in DRIVER else "guides"
    return None


def floor(room):
    return FLOORS[room.split("/")[0]]


def allowed(source, target):
    """May a file of room `source` include a header of room `target`?"""
    if source == target:
        return True
    return floor(target) < floor(source)


def game_files():
    for folder, _, names in os.walk(GAME):
        for name in names:
            if name.endswith((".h", ".cpp")):
                full = os.path.join(folder, name)
                yield os.path.relpath(full, GAME).replace(os.sep, "/"), full


class GameIncludesTest(unittest.TestCase):
    def test_every_file_lies_in_a_known_folder(self):
        strays = [path for path, _ in game_files()
                  if layer(path) is None or (path.startswith("screens/") and path.split("/")[1] not in AREAS)]
        self.assertEqual(strays, [])

    def test_every_include_goes_where_its_layer_may(self):
        faults = []
        for path, full in game_files():
            with open(full, encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if not os.path.exists(os.path.join(GAME, target)):
                    faults.append(f"{path}: includes game/{target}, which does not exist")
                elif not allowed(layer(path), layer(target)):
                    faults.append(f"{path} ({layer(path)}) includes game/{target} ({layer(target)})")
        self.assertEqual(faults, [])

    def test_the_rules_refuse_what_they_should(self):
        cases = [
            ("screens/shop", "screens/social", False),
            ("screens/shop", "level", False),
            ("screens/shop", "guides", False),
            ("screens/shop", "driver", True),
            ("level", "screens/menu", False),
            ("driver", "level", False),
            ("core", "screens/menu", False),
            ("guides", "screens/home", True),
            ("core", "root", False),
            ("root", "screens/home", True),
            ("ground", "core", False),
            ("ground", "base", True),
            ("ground", "ground", True),
            ("base", "ground", False),
            ("core", "ground", True),
            ("level", "base", True),
        ]
        for source, target, expected in cases:
            with self.subTest(source=source, target=target):
                self.assertEqual(allowed(source, target), expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
