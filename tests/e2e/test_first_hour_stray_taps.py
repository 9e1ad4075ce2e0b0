"""The first hour's road (seed 1) played again by a finger that does not stop at once:
after every screen change it goes on tapping, for one second, the centres of the
buttons the previous screen had. Those taps spend nothing: the diamonds, the stamina and
the levels after each of the road's four starts equal the road's without them. When the
change is a screen closing over the one below (the upgrade screen's way back over the
menu's avatar), the finger taps for the first 0.35 s, in which the screen that came back
takes no tap: no stray tap presses a button of the menu ("savlen: <name> ENDED").

The plain road is test_first_hour's at seed 1, which reports the layout before each of
its events and after each await and leaves its runs behind (played here when they are
missing or were played with another road, game or data); the screen changes and the
buttons of the screen before each one are known from them. The stray taps follow each
change: right after the event that brought it, or after the await that waited for it."""
import os
import sys

from first_hour_road import ROAD, SHARED, frame_of, level_end, play, shared, value, with_layouts
from layout_report import ancestors_of, layout_reports, screen_starts
from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

SEED = 1
STRAY_FRAMES = 60
# A screen back on top takes no tap for 0.35 s (21 frames).
RETURN_FRAMES = 21
STRAY_EVERY = 4
# Stray taps keep this many frames away from the road's own events.
CLEARANCE = 2
KEPT = ("zuanshi", "tili", "guanka_th", "guanka_1", "guanka_2", "guanka_3", "guanka_4")
TOUCHED = ("Button", "CheckBox", "ImageView")
SCROLLING = ("ScrollView", "ListView", "PageView")


def screen(boxes):
    """The top screen of a report: its first widget's name (what tells one screen from
    another), the names of its buttons that take taps at once (no paid button's wait),
    the centres of all its buttons (where the finger was; scrolling content aside), the
    names of every widget of the report, and whether all its buttons wait."""
    top, _ = screen_starts(boxes)
    scrolls = {b.index for b in boxes if b.kind in SCROLLING}
    buttons = [b for b in boxes[top:]
               if b.kind in TOUCHED and "t" in b.flags and b.area() >= 1 and not scrolls & ancestors_of(boxes, b)]
    name = boxes[top].name if boxes else "?"
    centres = sorted({(round(b.x + b.w / 2), round(b.y + b.h / 2)) for b in buttons})
    plain = {b.name for b in buttons if "g" not in b.flags}
    return name, plain, centres, {b.name for b in boxes}, bool(buttons) and not plain


def stray_taps(script, slots, reports):
    """The script with the stray taps after each screen change, and the changes (from
    screen, to screen). The taps begin once the new screen is there: after the await
    that waited for it, else after the event that brought it and an await of a node only
    the new screen has (a button that takes taps at once, or its first widget); when the
    new screen was there already, below the one that closed, and all its buttons wait
    (the menu back on top), right after the event, for RETURN_FRAMES only; a change with
    none of these is not timed, and left out. They hit the centres of the buttons of the
    last screen before the change that had any."""
    assert len(reports) == len(slots), f"{len(reports)} layout reports for {len(slots)} slots"
    screens = [screen(r) for r in reports]
    busy = {frame_of(line) for line in script}
    extra, changes, finger = {}, [], []
    for k in range(len(slots) - 1):
        (before, plain_before, centres, names, _), (after, plain, _, _, waits) = screens[k], screens[k + 1]
        finger = centres or finger
        if before == after or not finger:
            continue
        length = STRAY_FRAMES
        if slots[k + 1][1]:
            event, coming = slots[k + 1][0], None
        else:
            new = sorted(plain - plain_before) or ([after] if after not in names else [])
            event, coming = slots[k][0], (new[0] if new else None)
            if not new:
                if after not in names or not waits:
                    continue
                length = RETURN_FRAMES
        changes.append((before, after))
        start = frame_of(script[event]) + CLEARANCE
        # The level's last guest may take long to leave: as long as the road waits for it.
        lines = [f"{start} await @{coming}"] if coming else []
        frames = [f for f in range(start, start + length, STRAY_EVERY)
                  if all(abs(f - b) > CLEARANCE and abs(f + 1 - b) > CLEARANCE for b in busy)]
        lines += [f"{f} tap {finger[n % len(finger)][0]} {finger[n % len(finger)][1]}" for n, f in enumerate(frames)]
        extra.setdefault(event, []).extend(lines)
    lines = []
    for i, line in enumerate(script):
        lines.append(line)
        lines += extra.get(i, [])
    # Frames in order; lines of one frame keep theirs (an await before the taps after it).
    order = sorted(range(len(lines)), key=lambda n: (frame_of(lines[n]), n))
    return [lines[n] for n in order], changes


def pressed(stdout):
    """The buttons of the start screen and the menu that a touch pressed, in order."""
    return [line.split("savlen: ", 1)[1] for line in stdout.splitlines() if "savlen: " in line and " ENDED" in line]


game = Savlen.from_argv()
server = GameServerProcess("--channel-id", "linux01")
try:
    with game.session() as plain, game.session() as stray:
        kept_runs = shared(SHARED, game.binary, game.bundle)
        if kept_runs is None:
            print(f"no runs of the plain road in {SHARED}: it is played here")
        for level, (road, end) in enumerate(ROAD, start=1):
            reported, slots = with_layouts(road)
            if kept_runs is None:
                first = play(plain, server, reported, end, SEED)
                level_end(first, level)
                stdout, kept = first.stdout, plain.settings()
            else:
                stdout, kept = kept_runs[level - 1]
            tapped, changes = stray_taps(road, slots, layout_reports(stdout))
            # The level's result, over the level, is among the changes.
            assert len(changes) >= 4 and "Panel_result" in {after for _, after in changes}, changes
            second = play(stray, server, tapped, end, SEED)
            level_end(second, level)
            got = stray.settings()
            for key in KEPT:
                assert value(got, key) == value(kept, key), \
                    f"start {level}: {key} {value(got, key)} with stray taps, {value(kept, key)} without; " \
                    f"changes {changes}\n" + second.describe()
            assert pressed(second.stdout) == pressed(stdout), \
                f"start {level}: stray taps pressed {pressed(second.stdout)}, the road {pressed(stdout)}\n" \
                + second.describe()
            refused = [line for line in second.log_lines() if "refuses a touch" in line]
            print(f"start {level}: {len(changes)} screen changes {changes}, {len(tapped) - len(road)} stray taps, "
                  f"{len(refused)} refused by gates")
finally:
    server.stop()
print("ok")
