"""A new player's first hour, online, on fresh data: the start screen, the map guide into
level 1, level 1's guide, then level 1 won cooking every pot its clock allows; on the
next start the garden's map guide (whatever the garden grew meanwhile) into level 2, its
guide, and level 2 won from the stock level 1 left, without buying anything. Every
guide step logs itself; none is abandoned (an abandoned guide logs why), so no step
left the player without its hand and a target that works."""
import os
import sys

from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

MUSHROOM, SHRIMP = 8, 4
ANYWHERE = "425 300"
# Online start: the announcement, the start button, the main menu.
START = ["100 await @Button_guanbi 1500", "120 tap @Button_guanbi", "150 tap @Button_Kaishi"]
POT_FRAMES = 480  # a pot cooks 7 s; one every 8 s
# The guests' draws decide when the last of them leaves and how many stars the coins
# make (three open the chest this script collects): a fixed seed makes every run the same,
# and the build runs the road on several (the fifth argument, 1 when left out).
SEED = ["--seed", sys.argv[4] if len(sys.argv) > 4 else "1"]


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


def result(frame):
    """The result pop-up's chest prizes collected; the run ends on the result."""
    return [f"{frame} await @Button_lingqu 1500", f"{frame + 60} tap @Button_lingqu",
            f"{frame + 120} await @Button_16_next 300"], frame + 140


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
LEVEL_1 = START + ["440 await @Image_yigk1_0 1500", "480 tap 425 460", "520 tap @Image_yigk1_0",
                   "580 tap @Button_14_quding", "600 await @Button_pause 600", f"700 tap {ANYWHERE}",
                   "760 tap @Button_shicai_2", "820 tap @Button_shicai_8", "880 tap @CheckBox_anniu_1",
                   f"1400 tap {ANYWHERE}"]
cooking, after = pots(1460, [(2, MUSHROOM), (1, MUSHROOM)], 13)
closing, LEVEL_1_END = result(after + 160)
LEVEL_1 += cooking + closing

# Level 2: the garden guide (its collect button, then its words, the close button, the
# level image and the start button), level 2's guide (three words, base 2, shrimp,
# mushroom, cook), then pots of the level's four dishes.
LEVEL_2 = START + ["440 await @Button_sc011 1500", "480 tap @Button_sc011", "560 await @Button_sjsj02 300",
                   "640 tap @Button_sjsj02", f"820 tap {ANYWHERE}", "880 tap @Button_guanbi",
                   "940 tap @Image_yigk1_1", "1000 tap @Button_14_quding", "1020 await @Button_pause 600",
                   f"1120 tap {ANYWHERE}", f"1180 tap {ANYWHERE}", f"1240 tap {ANYWHERE}", "1300 tap @Button_shicai_2",
                   "1360 tap @Button_shicai_4", "1420 tap @Button_shicai_8", "1480 tap @CheckBox_anniu_1"]
cooking, after = pots(1980, [(2, MUSHROOM), (1, MUSHROOM), (2, SHRIMP, MUSHROOM), (1, SHRIMP, MUSHROOM)], 13)
closing, LEVEL_2_END = result(after + 300)
LEVEL_2 += cooking + closing

game = Savlen.from_argv()
server = GameServerProcess("--channel-id", "linux01")
try:
    with game.session() as s:
        first = s.run(frames=LEVEL_1_END, script=LEVEL_1, server=server.base, timeout=1500, args=SEED).ok()
        assert guide_steps(first, 10001) == [1, 2, 3, 4, 5], first.describe()
        assert guide_steps(first, 1) == [1, 2, 3, 4, 5, 6, 7], first.describe()
        level_end(first, 1)
        after_1 = s.settings()
        assert value(after_1, "guanka_th") == 2 and value(after_1, "guanka_1") >= 1, after_1
        diamonds = value(after_1, "zuanshi")
        # Every pot of level 1 took a mushroom; what is left covers every pot of level 2.
        assert value(after_1, "shicai8") >= 14, after_1.get("shicai8")

        second = s.run(frames=LEVEL_2_END, script=LEVEL_2, server=server.base, timeout=1500, args=SEED).ok()
        assert guide_steps(second, 10002) == list(range(1, 11)), second.describe()
        assert guide_steps(second, 2) == list(range(1, 9)), second.describe()
        level_end(second, 2)
        after_2 = s.settings()
        assert value(after_2, "guanka_th") == 3 and value(after_2, "guanka_2") >= 1, after_2
        assert value(after_2, "zuanshi") == diamonds, "nothing was bought"
        for run in (first, second):
            assert not run.logged(" ends at step "), run.describe()
            assert not run.logged("has no widget"), run.describe()
finally:
    server.stop()
print("ok")
