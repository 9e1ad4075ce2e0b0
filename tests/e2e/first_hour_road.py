"""The first hour's road: the touch scripts of a new player's first two starts, online,
from the start screen through level 1 (its map guide and level guide) and, on the next
start, the garden's map guide into level 2 and its guide; and what the tests read of
the runs. test_first_hour plays it, test_first_hour_stray_taps plays it with a finger
that goes on tapping after every screen change."""

MUSHROOM, SHRIMP = 8, 4
ANYWHERE = "425 300"
# Online start: the announcement, the start button, the main menu.
START = ["100 await @Button_guanbi 1500", "120 tap @Button_guanbi", "150 tap @Button_Kaishi"]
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


def result(frame):
    """The result pop-up (its count-up's first line), its chest's prizes collected; the
    run ends on the result."""
    return [f"{frame} await @Image_sljb01 1500", f"{frame} await @Button_lingqu 1500", f"{frame + 60} tap @Button_lingqu",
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

