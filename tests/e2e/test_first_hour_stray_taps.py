"""The first hour's road (seed 1) played again by a finger that does not stop at once:
after every screen change it goes on tapping, for one second, the centres of the
buttons the previous screen had. Those taps spend nothing: the diamonds, the stamina and
the levels after each of the road's two starts equal the road's without them.

The road is played twice. The first time it reports the layout before each of its
events and after each await, so the screen changes and the buttons of the screen before
each one are known; the second time the stray taps follow each change: right after the
event that brought it, or after the await that waited for it."""
import os
import sys

from first_hour_road import LEVEL_1, LEVEL_1_END, LEVEL_2, LEVEL_2_END, level_end, value
from layout_report import ancestors_of, layout_reports, screen_starts
from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

SEED = ["--seed", "1"]
STRAY_FRAMES = 60
STRAY_EVERY = 4
# Stray taps keep this many frames away from the road's own events.
CLEARANCE = 2
KEPT = ("zuanshi", "tili", "guanka_th", "guanka_1", "guanka_2")
TOUCHED = ("Button", "CheckBox", "ImageView")
SCROLLING = ("ScrollView", "ListView", "PageView")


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


def screen(boxes):
    """The top screen of a report: its first widget's name (what tells one screen from
    another), the names of its buttons that take taps at once (no paid button's wait),
    the centres of all its buttons (where the finger was; scrolling content aside), and
    the names of every widget of the report."""
    top, _ = screen_starts(boxes)
    scrolls = {b.index for b in boxes if b.kind in SCROLLING}
    buttons = [b for b in boxes[top:]
               if b.kind in TOUCHED and "t" in b.flags and b.area() >= 1 and not scrolls & ancestors_of(boxes, b)]
    name = boxes[top].name if boxes else "?"
    centres = sorted({(round(b.x + b.w / 2), round(b.y + b.h / 2)) for b in buttons})
    plain = {b.name for b in buttons if "g" not in b.flags}
    return name, plain, centres, {b.name for b in boxes}


def stray_taps(script, slots, reports):
    """The script with the stray taps after each screen change, and the changes (from
    screen, to screen). The taps begin once the new screen is there: after the await
    that waited for it, else after the event that brought it and an await of a node only
    the new screen has (a button that takes taps at once, or its first widget; a change
    with neither is not timed, and left out). They hit the centres of the buttons of the
    last screen before the change that had any."""
    assert len(reports) == len(slots), f"{len(reports)} layout reports for {len(slots)} slots"
    screens = [screen(r) for r in reports]
    busy = {frame_of(line) for line in script}
    extra, changes, finger = {}, [], []
    for k in range(len(slots) - 1):
        (before, plain_before, centres, names), (after, plain, _, _) = screens[k], screens[k + 1]
        finger = centres or finger
        if before == after or not finger:
            continue
        if slots[k + 1][1]:
            event, coming = slots[k + 1][0], None
        else:
            new = sorted(plain - plain_before) or ([after] if after not in names else [])
            if not new:
                continue
            event, coming = slots[k][0], new[0]
        changes.append((before, after))
        start = frame_of(script[event]) + CLEARANCE
        lines = [f"{start} await @{coming} 600"] if coming else []
        frames = [f for f in range(start, start + STRAY_FRAMES, STRAY_EVERY)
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


def play(session, server, script, end):
    return session.run(frames=end, script=script, server=server.base, timeout=1500, args=SEED,
                       script_frames=True).ok()


game = Savlen.from_argv()
server = GameServerProcess("--channel-id", "linux01")
try:
    with game.session() as plain, game.session() as stray:
        for level, (road, end) in enumerate(((LEVEL_1, LEVEL_1_END), (LEVEL_2, LEVEL_2_END)), start=1):
            reported, slots = with_layouts(road)
            first = play(plain, server, reported, end)
            level_end(first, level)
            tapped, changes = stray_taps(road, slots, layout_reports(first.stdout))
            # The level's result, over the level, is among the changes.
            assert len(changes) >= 4 and "Panel_result" in {after for _, after in changes}, changes
            second = play(stray, server, tapped, end)
            level_end(second, level)
            kept, got = plain.settings(), stray.settings()
            for key in KEPT:
                assert value(got, key) == value(kept, key), \
                    f"start {level}: {key} {value(got, key)} with stray taps, {value(kept, key)} without; " \
                    f"changes {changes}\n" + second.describe()
            refused = [line for line in second.log_lines() if "refuses a touch" in line]
            print(f"start {level}: {len(changes)} screen changes {changes}, {len(tapped) - len(road)} stray taps, "
                  f"{len(refused)} refused by paid buttons")
finally:
    server.stop()
print("ok")
