"""The first hour's road: the touch scripts of a new player's first four starts, online,
from the start screen through level 1 (its map guide and level guide); on the next start
the garden's map guide into level 2 and its guide; then the upgrade screen's guide of the
drinks counter into level 3 and its guide; then the counter's upgrade guide, the way back
to the map and level 4. And what the tests read of the runs. test_first_hour plays it
(seeds 2 and 3 the first two starts), test_first_hour_stray_taps plays it with a finger
that goes on tapping after every screen change.

test_first_hour at seed 1 plays the road with a layout report before each event and
after each await (they touch nothing) and leaves its runs in SHARED, so the stray-tap
road finds the plain road's screens there instead of playing it a second time."""
import hashlib
import json
import os

MUSHROOM, SHRIMP = 8, 4
ANYWHERE = "425 300"
# Online start: the announcement, the start button, the main menu.
START = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi"]
POT_FRAMES = 480  # a pot cooks 7 s; one every 8 s


def pots(first, recipes, count):
    """A pot every POT_FRAMES from frame first, cycling through recipes (ingredient ids,
    soup base first), and the frame after the last."""
    lines, frame = [], first
    for n in range(count):
        step = 0
        for ingredient in recipes[n % len(recipes)]:
            lines.append(f"{frame + step} tap @Button_shicai_{ingredient}")
            step += 20
        lines.append(f"{frame + step} tap @CheckBox_anniu_1")
        frame += POT_FRAMES
    return lines, frame


def result(frame, chest=True):
    """The result pop-up (its count-up's first line), its chest's prizes collected (the
    first three-star win); the run ends on the result."""
    if not chest:
        return [f"{frame} await @Image_sljb01", f"{frame} await @Button_16_next"], frame + 20
    return [f"{frame} await @Image_sljb01", f"{frame} await @Button_lingqu", f"{frame + 60} tap @Button_lingqu",
            f"{frame + 120} await @Button_16_next"], frame + 140


def guide_steps(run, guide):
    return [int(line.rsplit(" ", 1)[1]) for line in run.log_lines() if f"GuideManage: guide {guide} step " in line]


def level_end(run, level):
    lines = [line for line in run.log_lines() if f"GameLayer: level {level} " in line]
    assert any(" won: " in line for line in lines), run.describe()
    return lines


def value(settings, key):
    return int(settings.get(key, 0))


# Level 1: the map guide's taps, the level guide's first pot (base 2 and mushroom), then
# a pot every 8 s with either soup base until closing: the plates ride the belt until
# a guest who ordered them takes them.
LEVEL_1 = START + ["440 await @Image_yigk1_0", "480 tap 425 460", "520 tap @Image_yigk1_0",
                   "580 tap @Button_14_quding", "600 await @Button_pause", f"700 tap {ANYWHERE}",
                   "760 tap @Button_shicai_2", "820 tap @Button_shicai_8", "880 tap @CheckBox_anniu_1",
                   f"1400 tap {ANYWHERE}"]
cooking, after = pots(1460, [(2, MUSHROOM), (1, MUSHROOM)], 13)
closing, LEVEL_1_END = result(after + 160)
LEVEL_1 += cooking + closing

# Level 2: the garden guide (its collect button, then its words, the close button, the
# level image and the start button), level 2's guide (three words, base 2, shrimp,
# mushroom, cook), then pots of the level's four dishes.
LEVEL_2 = START + ["440 await @Button_sc011", "480 tap @Button_sc011", "560 await @Button_sjsj02",
                   "640 tap @Button_sjsj02", f"820 tap {ANYWHERE}", "880 tap @Button_guanbi",
                   "940 tap @Image_yigk1_1", "1000 tap @Button_14_quding", "1020 await @Button_pause",
                   f"1120 tap {ANYWHERE}", f"1180 tap {ANYWHERE}", f"1240 tap {ANYWHERE}", "1300 tap @Button_shicai_2",
                   "1360 tap @Button_shicai_4", "1420 tap @Button_shicai_8", "1480 tap @CheckBox_anniu_1"]
cooking, LEVEL_2_CLOSING = pots(1980, [(2, MUSHROOM), (1, MUSHROOM), (2, SHRIMP, MUSHROOM), (1, SHRIMP, MUSHROOM)], 13)
LEVEL_2 += cooking
LEVEL_2_RESULT, LEVEL_2_END = result(LEVEL_2_CLOSING + 300)


# Level 3: the drinks counter's upgrade guide (its words, the upgrade button of the menu,
# the counter's picture, its upgrade, finish-now and result buttons, its last words, the
# way back), the level image and start button, level 3's guide (two words, a drink, two
# words, base 2, beef, radish, cook), then pots of the level's two dishes.
BEEF, GREENS, RADISH = 3, 9, 11
DRINKS_PICTURE = "542 370"
LEVEL_3 = START + ["440 await @Image_yigk1_2", f"480 tap {ANYWHERE}", "540 tap @Button_menu_1",
                   f"640 tap {DRINKS_PICTURE}", "700 tap @Button_djsj01", "760 tap @Button_djwc01",
                   "800 await @Button_xzwc01", "860 tap @Button_xzwc01", f"920 tap {ANYWHERE}",
                   "980 tap @Button_fanhui", "1040 tap @Image_yigk1_2", "1100 await @Button_14_quding",
                   "1160 tap @Button_14_quding", "1180 await @Button_pause", f"1280 tap {ANYWHERE}",
                   f"1340 tap {ANYWHERE}", "1400 tap @Image_113", f"1580 tap {ANYWHERE}", f"1640 tap {ANYWHERE}",
                   "1700 tap @Button_shicai_2", f"1760 tap @Button_shicai_{BEEF}", f"1820 tap @Button_shicai_{RADISH}",
                   "1880 tap @CheckBox_anniu_1"]
cooking, after = pots(2380, [(2, SHRIMP, MUSHROOM), (1, BEEF, RADISH), (2, BEEF, RADISH), (1, SHRIMP, MUSHROOM)], 12)
closing, LEVEL_3_END = result(after + 300)
LEVEL_3 += cooking + closing

# Level 4: the counter's upgrade guide (the menu's upgrade button, the counter's picture,
# upgrade, finish-now and result buttons, its last words), which leaves the player on
# the upgrade screen; the way back (over the menu's avatar), the menu's start button,
# the level's, then pots of its two dishes.
COUNTER_PICTURE, COUNTER_BUTTON = "660 370", "660 272"
LEVEL_4 = START + ["440 await @Button_menu_1", "480 tap @Button_menu_1", f"580 tap {COUNTER_PICTURE}",
                   f"640 tap {COUNTER_BUTTON}", f"700 tap {COUNTER_BUTTON}", "740 await @Button_xzwc01",
                   "800 tap @Button_xzwc01", f"860 tap {ANYWHERE}", "920 tap @Button_fanhui", "980 tap @Button_guanka",
                   "1000 await @Button_14_quding", "1060 tap @Button_14_quding", "1080 await @Button_pause"]
cooking, after = pots(1180, [(2, MUSHROOM), (1, GREENS), (2, GREENS), (1, MUSHROOM)], 13)
# Two stars at seed 1: no chest.
closing, LEVEL_4_END = result(after + 300, chest=False)
LEVEL_4 += cooking + closing

ROAD = [(LEVEL_1, LEVEL_1_END), (LEVEL_2 + LEVEL_2_RESULT, LEVEL_2_END), (LEVEL_3, LEVEL_3_END), (LEVEL_4, LEVEL_4_END)]
# The stars each start's level earns at the seeds the road is played on (the guests'
# draws decide them); only a first three-star win has a chest to collect.
STARS = {1: [3, 3, 3, 2], 2: [3, 2], 3: [3, 3]}


def road_at(seed):
    """The starts played at a seed: the whole road at seed 1, the first two elsewhere,
    each closing on its result with or without the chest its stars bring."""
    if seed == 1:
        return ROAD
    closing, end = result(LEVEL_2_CLOSING + 300, chest=STARS[seed][1] == 3)
    return [ROAD[0], (LEVEL_2 + closing, end)]


def stars_of(run, level):
    """The stars the run's win of the level earned, from its log line."""
    marker = f"GameLayer: level {level} earns "
    earned = [int(line.split(marker, 1)[1].split()[0]) for line in run.log_lines() if marker in line]
    assert earned, run.describe()
    return earned[-1]


# The guides of each start and their steps.
GUIDES = [{10001: [1, 2, 3, 4, 5], 1: [1, 2, 3, 4, 5, 6, 7]},
          {10002: list(range(1, 11)), 2: list(range(1, 9))},
          {10003: list(range(1, 14)), 3: list(range(1, 13))},
          {10004: list(range(1, 9))}]
SHARED = "first_hour_seed1.json"


def frame_of(line):
    return int(line.split()[0])


def with_layouts(script):
    """The script with a layout report before each event and after each await, and the
    slots the reports fill: (event index, True when after its await)."""
    lines, slots = [], []
    for i, line in enumerate(script):
        lines += [f"{frame_of(line)} layout", line]
        slots.append((i, False))
        if line.split()[1] == "await":
            lines.append(f"{frame_of(line)} layout")
            slots.append((i, True))
    return lines, slots


def play(session, server, script, end, seed):
    return session.run(frames=end, script=script, server=server.base, timeout=1500, args=["--seed", str(seed)],
                       script_frames=True).ok()


def fingerprint(binary, bundle):
    """What the shared runs were played with: the road, the game and its data tables."""
    digest = hashlib.sha256(json.dumps(ROAD).encode())
    for path in [binary] + sorted(os.path.join(bundle, "xml", name) for name in os.listdir(os.path.join(bundle, "xml"))):
        stat = os.stat(path)
        digest.update(f"{path} {stat.st_size} {stat.st_mtime_ns}".encode())
    return digest.hexdigest()


def share(path, binary, bundle, runs):
    """Leaves the plain road's runs ([(stdout, settings)] per start) for the stray-tap road."""
    with open(path + ".part", "w", encoding="utf-8") as f:
        json.dump({"fingerprint": fingerprint(binary, bundle), "runs": runs}, f)
    os.replace(path + ".part", path)


def shared(path, binary, bundle):
    """The runs share() left, when they were played with this road, game and data; else None."""
    try:
        with open(path, encoding="utf-8") as f:
            kept = json.load(f)
    except (OSError, ValueError):
        return None
    if kept.get("fingerprint") != fingerprint(binary, bundle) or len(kept.get("runs", [])) != len(ROAD):
        return None
    return kept["runs"]
