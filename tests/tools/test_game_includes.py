"""The game's folders include only what their layer may use.

    base    core, data, player, net: the shared pieces every screen uses
    driver  tutorial/GuideManage, GuideLayer, YinDaoLayer: what screens tell the tutorial
    level   the play layer, pause menu and result
    screens screens/<area>: each area alone, never another area or the level
    guides  the other tutorial files: they drive the level and the screens
    root    the application and the root layer (GameScene): the one place that builds
            every screen; nothing includes it but the executable and the tests

Screens reach each other through core/RootLayer.h, which GameScene implements.
Run as: test_game_includes.py SOURCE_DIR [BUNDLE_DIR]
"""
import os
import re
import sys
import unittest

SOURCE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
GAME = os.path.join(SOURCE, "game")
INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([^"]+)"', re.M)

BASE = {"core", "data", "player", "net"}
DRIVER = {"tutorial/GuideManage", "tutorial/GuideLayer", "tutorial/YinDaoLayer"}
AREAS = {"start", "menu", "social", "shop", "home"}


def component(path):
    """'screens/shop/ShangDianBuy.cpp' -> 'screens/shop/ShangDianBuy'."""
    return os.path.splitext(path)[0]


def layer(path):
    parts = path.split("/")
    if parts[0] in BASE or parts[0] == "root" or parts[0] == "level":
        return parts[0]
    if parts[0] == "screens":
        return "screens/" + parts[1]
    if parts[0] == "tutorial":
        return "driver" if component(path) in DRIVER else "guides"
    return None


def allowed(source, target):
    """May a file of layer `source` include a header of layer `target`?"""
    if source == "root":
        return True
    if target == "root":
        return False
    if target in BASE:
        return True
    if source in BASE:
        return False
    if target == "driver":
        return True
    if source == "driver":
        return False
    if source == "guides":
        return True
    if source == "level":
        return target == "level"
    return target == source  # a screen area: itself only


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
        ]
        for source, target, expected in cases:
            with self.subTest(source=source, target=target):
                self.assertEqual(allowed(source, target), expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
