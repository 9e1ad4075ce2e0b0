"""The game's folders are rooms on floors: a file includes headers of its own room or of
a lower floor, never of a higher one.

    0 base    the ground helpers (Singleton, random draws, clocks, liveness, versions):
              nothing else of the game
    1 data    the tables: they know nothing of the player (what a rule needs of the
              player comes in as a parameter)
    2 ground  player, net: the player's state and the server; the two use each other,
              never the screen tools above them
    3 core    what every screen shares (the root layer as screens see it, widget tools)
    4 driver  tutorial/: the guide driver, its mask and dialogue, the steps' shared help
              and forms; what screens and the level tell the tutorial
    5 level   the play layer, pause menu and result; and each screens/<area> alone:
              a room of this floor never includes another room of it
    6 guides  guides/: the guides themselves; they drive the level and the screens
    7 root    the application and the root layer (GameScene): the one place that builds
              every screen; nothing includes it but the executable and the tests

An include is ranked by the file it names, however it is spelled: "game/...", <game/...>,
or relative to the including file ("../level/GameLayer.h", "GameLayer.h"), as the compiler
would find it (quoted: the including file's folder first, then the source root; angle
brackets: the source root).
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
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)

GROUND = {"player", "net"}
AREAS = {"start", "menu", "social", "shop", "home"}
FLOORS = {"base": 0, "data": 1, "ground": 2, "core": 3, "driver": 4, "level": 5, "screens": 5, "guides": 6,
          "root": 7}


def layer(path):
    """The room of a file: 'base', 'ground', 'core', 'driver', 'level', 'screens/<area>',
    'guides' or 'root'; None outside them."""
    parts = path.split("/")
    if parts[0] in GROUND:
        return "ground"
    if parts[0] in ("base", "data", "core", "level", "root"):
        return parts[0]
    if parts[0] == "screens" and len(parts) > 2:
        return "screens/" + parts[1]
    if parts[0] == "tutorial":
        return "driver"
    if parts[0] == "guides":
        return "guides"
    return None


def floor(room):
    return FLOORS[room.split("/")[0]]


def allowed(source, target):
    """May a file of room `source` include a header of room `target`?"""
    if source == target:
        return True
    return floor(target) < floor(source)


def resolve(including, spelling, angle, exists):
    """The file below game/ an include names, as a path relative to game/, or None when it
    names nothing there. `including` is the including file's path relative to game/;
    `exists(path)` tells whether a path relative to the source root is a file."""
    candidates = [] if angle else [os.path.join("game", os.path.dirname(including), spelling)]
    candidates.append(spelling)
    for candidate in candidates:
        path = os.path.normpath(candidate).replace(os.sep, "/")
        if exists(path):
            return path[len("game/"):] if path.startswith("game/") else None
    return None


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
            for bracket, spelling in INCLUDE.findall(text):
                target = resolve(path, spelling, bracket == "<", lambda p: os.path.isfile(os.path.join(SOURCE, p)))
                if target is None:
                    if spelling.startswith("game/"):
                        faults.append(f"{path}: includes {spelling}, which does not exist")
                elif not allowed(layer(path), layer(target)):
                    faults.append(f"{path} ({layer(path)}) includes {spelling}, game/{target} ({layer(target)})")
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
            ("data", "ground", False),
            ("ground", "data", True),
            ("data", "base", True),
            ("driver", "guides", False),
            ("guides", "driver", True),
            ("driver", "screens/menu", False),
            ("base", "ground", False),
            ("core", "ground", True),
            ("level", "base", True),
        ]
        for source, target, expected in cases:
            with self.subTest(source=source, target=target):
                self.assertEqual(allowed(source, target), expected)


    def test_every_spelling_is_ranked_by_the_file_it_names(self):
        files = {"game/level/GameLayer.h", "game/data/SXml.h", "game/screens/shop/ShangDian.h",
                 "engine/core/Log.h", "game/data/GameLayer.h"}
        cases = [
            ("data/NPCManage.cpp", "game/level/GameLayer.h", False, "level/GameLayer.h"),
            ("data/NPCManage.cpp", "../level/GameLayer.h", False, "level/GameLayer.h"),
            ("data/NPCManage.cpp", "game/screens/shop/ShangDian.h", True, "screens/shop/ShangDian.h"),
            ("data/NPCManage.cpp", "SXml.h", False, "data/SXml.h"),
            # Quoted: the including file's folder before the source root.
            ("data/NPCManage.cpp", "GameLayer.h", False, "data/GameLayer.h"),
            ("data/NPCManage.cpp", "./../level/../data/SXml.h", False, "data/SXml.h"),
            # Angle brackets: never the including file's folder.
            ("data/NPCManage.cpp", "SXml.h", True, None),
            ("data/NPCManage.cpp", "engine/core/Log.h", False, None),
            ("data/NPCManage.cpp", "vector", True, None),
        ]
        for including, spelling, angle, expected in cases:
            with self.subTest(including=including, spelling=spelling, angle=angle):
                self.assertEqual(resolve(including, spelling, angle, files.__contains__), expected)

    def test_a_relative_or_bracketed_include_upward_is_refused(self):
        exists = {"game/level/GameLayer.h", "game/screens/shop/ShangDian.h"}.__contains__
        for spelling, angle in [("../level/GameLayer.h", False), ("game/screens/shop/ShangDian.h", True)]:
            with self.subTest(spelling=spelling):
                target = resolve("data/LevelManage.cpp", spelling, angle, exists)
                self.assertFalse(allowed(layer("data/LevelManage.cpp"), layer(target)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
