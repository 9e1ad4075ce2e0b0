"""A tour of every screen and pop-up of the game, played online against the test game
server with a fixed seed, in a few runs. Each screen is written as a PNG, all of them on
one labelled contact sheet, into the test output (tests/test-output/screen-tour/ of the
build folder); each is compared, downscaled, with its golden in tests/e2e/tour_golden/,
and the layout of each frame is checked (layout_rule below).

    python3 tour_screens.py <savlen binary> <source root> <bundle folder>

To rewrite the goldens after an intended change, run it with SAVLEN_REWRITE_GOLDENS=1
(as the drawing tests) and look at the new contact sheet before committing them.

The script waits for what it taps and for what a server reply brings (awaits, not frame
counts: a busy machine answers in more frames), and it takes the screenshots itself, in
its own frames that the awaits move on, so each shows the same moment of the same run
however busy the machine is."""
import contextlib
import os
import sqlite3
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFont

from layout_report import ancestors_of, layout_reports, screen_starts
from picture_areas import PictureAreas
from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN_DIR = os.path.join(HERE, "tour_golden")
SEED = "20261215"
# Goldens are the frames at a fifth of their size; a screen differs from its golden
# when more than MAX_CHANGED of its pixels differ by more than PIXEL_TOLERANCE in a
# channel (counters, clocks and dates change a few pixels, a moved panel many).
GOLDEN_SIZE = (170, 102)
PIXEL_TOLERANCE = 48
MAX_CHANGED = 0.03
DESIGN = (850, 510)
# Level 1 with a pot every 8 s earns three stars.
POTS_FOR_THREE_STARS = 13
MAIL_CLOSE = "696 425"
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


class Tour:
    """One run's touch script: taps and screenshots in order, in the script's frames."""

    def __init__(self, start=0):
        self.t = start
        self.lines = []
        self.shots = {}

    def tap(self, target, then=30, ready=None):
        """Taps a node (@name) once it is there and takes taps, or a design point ("x y")
        once the node ready is there; then waits."""
        self.await_(target if target.startswith("@") else ready)
        self.lines.append(f"{self.t} tap {target}")
        self.t += then
        return self

    def await_(self, what):
        """Holds the script until the node (@name) is there, or the replies (net) came."""
        if what:
            self.lines.append(f"{self.t} await {what}")
        return self

    def wait(self, frames):
        self.t += frames
        return self

    def shot(self, label, settle=40, after=None):
        """Once the replies came (and the node after is there), after settle frames, the
        frame's layout report and its screenshot."""
        self.await_("net").await_(after)
        self.t += settle
        self.lines.append(f"{self.t} layout")
        self.shots[self.t] = label
        self.t += 2
        return self


# --- the layout check ---------------------------------------------------------------
LAYOUT_RULE = """\
A frame's layout report lists its visible widgets in drawing order,
each box cut to the clipping panels above it. The screen on top starts at the last
widget drawn whose box covers the whole window and that has a background or takes
touches (a screen or a modal cover); the screens under it are dimmed by it.
A backdrop is an image, or a panel with a background, that does not cover the whole
window. A text sits on its parent image or button when its centre lies inside it, else
on the smallest backdrop of its screen drawn before it that holds its centre. A button
lies on the smallest backdrop of its screen drawn before it that holds its centre and
is at least twice its size. Either backdrop hangs from the parent or the grandparent
of the text or button (a picture of the map is no seat of a label over it). A close button is a button named "guanbi" no larger than
64 points each way (a cross in a corner).
1. Covered button: a button, check box or image of the top screen that takes touches
   (the map's level stones are images) is covered when a
   widget drawn after it (a button, an image or a panel with a background; neither a
   widget inside the button nor one of its ancestors) covers at least a quarter of the
   button's box and is not itself held inside the button's box (icons and badges drawn
   on a button stay inside it or cover less).
2. Text off its seat: a text (label, atlas or bitmap-font label) of the top screen runs
   off when it crosses the window's edge by more than 2 points, or when it does not lie
   at least INSET points inside the image, button or backdrop it sits on (a text on a
   cell's border is as unreadable as one past it).
3. Paid button under a finger: a button of the top screen that waits before it takes
   taps (a paid one: diamonds, coins or stamina) lies under a button, check box or image
   that takes touches of the screen it opened over when their boxes share more than a
   point each way: a finger still tapping that screen as the pop-up came would meet it.
   A screen starts at a cover that lies in no other cover (a cover inside one is a
   panel of that screen); the screen a panel opened over is what is drawn from the
   start of the screen before its own up to the panel. What scrolls (the content of a
   scroll, list or page view) has no fixed place and is not checked.
4. Button off its panel: a button of the top screen other than a close button reaches
   into the PANEL_EDGE of the backdrop it lies on (its shadow and rim) or past it.
5. Half-covered figure: a text (a label, atlas or bitmap-font label) or a sign (an
   animation that shows words, SIGNS) of the screens below the top one is covered by
   the top screen's buttons and backdrops (less their EDGE of shadow and border) either
   wholly or not at all: a share of it between COVERED_LOW and COVERED_HIGH covered
   reads as a cut figure. A label in what scrolls (a level stone's number on the map)
   has no fixed place and is not checked.
6. Close button over something: a close button of the top screen shares more than a
   point each way with a button, check box, text or picture (an image less than four
   times its size) of the top screen but its own parts, or with a counter (an atlas or
   bitmap-font label) of a screen below.
7. Paid button without its wait: a button that spends (tests/fixtures/paid_buttons.txt,
   which names the shots that show it) is not in the shot's report, or is there without
   the wait (flag g).
The pictures inside an animation (its bones, class "Bone", cut to their opaque pixels:
a glow draws nothing solid) are pictures as images are: they cover buttons (1; but for
a pointing hand, POINTERS, which covers what it points at), cut figures below (5) and
lie under close buttons (6). A board is a picture with a rim: from each side of its
middle lines, past the transparent margin and shadow, through the rim to the first
pixel of the picture's own middle colour; what lies inside is its drawn inner area,
at least half the picture each way (a nine-slice picture keeps its caps' pixels at
its scale).
8. Off the drawn board: a text of the top screen sits on a board (its seat, as in 2)
   but not wholly inside its drawn inner area; or a button other than a close button,
   or a picture a text sits on (a purse bar, a price tag), lies on a board (as in 4)
   but not wholly inside its drawn inner area (one reaching the board's outer edge, a
   ribbon or a header strip, hangs over it and is not on it). A text or button may
   overlap the rim by RIM_SLACK points.
9. Tiny text: a text or a button's title (any text the report gives letters for, READ)
   of the top screen whose tallest letter is under READABLE_GLYPH points at the tour's
   size (a char map's letters measured by its opaque pixels).
10. Lone last line: a text or a button's title wrapped to several lines leaves
   LONE_LETTERS letters or fewer alone on its last line.
11. Guide without its darkening: while a guide's hand (GUIDE_HAND) shows, no mask lies
   under it that darkens the window by at least GUIDE_DIM of 255 and leaves clear at
   most GUIDE_HOLE_SHARE of it: what the guide points at must stand out of a dimmed
   screen.
12. Covered figure: a text of the top screen lies more than COVERED_LOW under a
   picture of its own screen drawn after it (an image cut to its opaque pixels, or an
   animation's picture; neither a part of the text nor one it lies in; a pointing hand
   points on purpose): a mark or an icon over a figure hides what it says."""
SCROLLING = ("ScrollView", "ListView", "PageView")
TOUCHED = ("Button", "CheckBox", "ImageView")
TEXTS = ("Label", "TextAtlas", "TextBMFont")
COUNTERS = ("TextAtlas", "TextBMFont")
# What the report gives letters for: texts and buttons' titles.
READ = TEXTS + ("Button",)
# Animations that show words: the level's clock, which turns into its closing sign.
SIGNS = ("shijiandaoshu",)
# Besides the pictures (PICTURES).
COVERS = ("Button", "Layout", "ScrollView", "ListView", "PageView")
PANELS = ("Layout", "ScrollView", "ListView", "PageView")
INSET = 2.0
COVERED_LOW, COVERED_HIGH = 0.05, 0.95
# Panels and images are drawn with a soft shadow and a border inside their box.
EDGE = 6.0
# A button reaching into that edge hangs over the panel's visible rim.
PANEL_EDGE = 4.0
# Problems with a figure of a screen below start so.
BELOW = "below: "
# Images and the pictures of animations.
PICTURES = ("ImageView", "Bone")
# A hint's or guide's pointing hand (its bone) covers what it points at on purpose.
POINTERS = ("hand",)
# A text or button may overlap a rim by this much: the anti-aliased edge and a hair.
RIM_SLACK = 3.0
# The shortest letter a player reads at the tour's 850 x 510: a figure's digit this tall
# still reads at a glance on a phone held at arm's length; a smaller one is guessed at.
READABLE_GLYPH = 12.0
LONE_LETTERS = 2
# The guide's hand; its mask darkens the rest by at least GUIDE_DIM of 255 (more than
# half: the lit widget stands out at a glance, the screen around it still shows; under
# half, the map looks only a little dull) and leaves at most GUIDE_HOLE_SHARE of the
# window clear.
GUIDE_HAND = "guide_hand"
GUIDE_DIM = 140
GUIDE_HOLE_SHARE = 0.25


def whole_window(box):
    return box.x <= 0.5 and box.y <= 0.5 and box.w >= DESIGN[0] - 1 and box.h >= DESIGN[1] - 1


def is_backdrop(box):
    if whole_window(box) or box.area() < 1:
        return False
    return box.kind in PICTURES or (box.kind in PANELS and "b" in box.flags)


def is_close_button(box):
    return box.kind == "Button" and "guanbi" in box.name and box.w <= 64 and box.h <= 64


def holds_point(box, x, y):
    return box.x <= x <= box.x + box.w and box.y <= y <= box.y + box.h


def shared(a, b):
    """Width and height of the part two boxes share (negative when apart)."""
    return (min(a.x + a.w, b.x + b.w) - max(a.x, b.x), min(a.y + a.h, b.y + b.h) - max(a.y, b.y))


def family(by_index, box):
    """The indices of box's parent and grandparent: a seat hangs from either."""
    parent = by_index.get(box.parent)
    return {box.parent} | ({parent.parent} if parent is not None else set())


def smallest_backdrop(before, box, family, least_area=0.0):
    """The smallest backdrop drawn before box that holds its centre and hangs from its
    parent or grandparent (family: their indices)."""
    cx, cy = box.x + box.w / 2, box.y + box.h / 2
    seats = [b for b in before if is_backdrop(b) and holds_point(b, cx, cy) and b.area() >= least_area
             and (b.parent in family or b.index in family)]
    return min(seats, key=lambda b: b.area(), default=None)


def covered_share(figure, covers, step=1.0):
    """The share of the figure's box that the covers' boxes hide, sampled on a grid."""
    columns, rows = max(1, int(figure.w / step)), max(1, int(figure.h / step))
    hidden = 0
    for i in range(columns):
        x = figure.x + (i + 0.5) * figure.w / columns
        for j in range(rows):
            y = figure.y + (j + 0.5) * figure.h / rows
            if any(holds_point(c, x, y) for c in covers):
                hidden += 1
    return hidden / (columns * rows)


def text_problems(boxes, top, lines, pictures=None):
    by_index = {b.index: b for b in boxes}
    problems = []
    for position in range(top, len(boxes)):
        text = boxes[position]
        if text.kind not in TEXTS or min(text.w, text.h) < 1:
            continue
        if text.x < -2 or text.y < -2 or text.x + text.w > DESIGN[0] + 2 or text.y + text.h > DESIGN[1] + 2:
            problems.append(f"{text} crosses the window's edge")
        cx, cy = text.x + text.w / 2, text.y + text.h / 2
        seat = by_index.get(text.parent)
        if seat is None or seat.kind not in ("ImageView", "Button") or not holds_point(seat, cx, cy):
            seat = smallest_backdrop(boxes[top:position], text, family(by_index, text))
        if seat is None:
            continue
        # The report rounds to a tenth of a point.
        inset = INSET - 0.05
        if (text.x < seat.x + inset or text.y < seat.y + inset or text.x + text.w > seat.x + seat.w - inset
                or text.y + text.h > seat.y + seat.h - inset):
            problems.append(f"{text} is not wholly inside its {seat}")
    return problems


def panel_problems(boxes, top, lines, pictures=None):
    by_index = {b.index: b for b in boxes}
    problems = []
    for position in range(top, len(boxes)):
        button = boxes[position]
        if button.kind not in ("Button", "CheckBox") or is_close_button(button) or button.area() < 1:
            continue
        panel = smallest_backdrop(boxes[top:position], button, family(by_index, button), 2 * button.area())
        if panel is not None and not button.inside(panel.shrunk(PANEL_EDGE), slack=0.0):
            problems.append(f"{button} reaches past its panel {panel}")
    return problems


def half_covered_problems(boxes, top, lines, pictures=None):
    covers = [b for b in boxes[top + 1:] if b.kind in ("Button", "CheckBox") or is_backdrop(b)]
    scrolls = {b.index for b in boxes[:top] if b.kind in SCROLLING}
    problems = []
    for figure in boxes[:top]:
        sign = figure.kind == "Armature" and figure.name in SIGNS
        if (figure.kind not in TEXTS and not sign) or figure.area() < 1:
            continue
        # A caption on the map moves with it: some scroll always puts one under an edge.
        if figure.kind == "Label" and scrolls & ancestors_of(boxes, figure):
            continue
        near = [c.shrunk(EDGE if c.kind not in ("Button", "CheckBox") else 2) for c in covers
                if min(shared(c, figure)) > 0]
        if not near:
            continue
        share = covered_share(figure, near)
        if COVERED_LOW < share < COVERED_HIGH:
            problems.append(f"{BELOW}{figure} is {share:.0%} covered by the top screen")
    return problems


def close_button_problems(boxes, top, lines, pictures=None):
    problems = []
    for position in range(top, len(boxes)):
        close = boxes[position]
        if not is_close_button(close):
            continue
        own = ancestors_of(boxes, close)
        cx, cy = close.x + close.w / 2, close.y + close.h / 2
        for position_other, other in enumerate(boxes):
            if position_other < top and other.kind not in COUNTERS:
                continue
            if other is close or whole_window(other) or other.index in own or close.index in ancestors_of(boxes, other):
                continue
            w, h = shared(close, other)
            if w <= 1 or h <= 1:
                continue
            if position_other < top:
                problems.append(f"{BELOW}close {close} covers {other}")
            elif other.kind in ("Button", "CheckBox") + TEXTS:
                problems.append(f"close {close} covers {other}")
            elif other.kind in PICTURES and other.area() < 4 * close.area():
                problems.append(f"close {close} covers {other}")
    return problems


def seat_of(boxes, top, position, by_index):
    """The image, button or backdrop a text sits on (rule 2), None when it has none."""
    text = boxes[position]
    seat = by_index.get(text.parent)
    if seat is None or seat.kind not in PICTURES + ("Button",) or not holds_point(seat, *centre(text)):
        seat = smallest_backdrop(boxes[top:position], text, family(by_index, text))
    return seat


def centre(box):
    return box.x + box.w / 2, box.y + box.h / 2


def drawn_area(board, pictures):
    """The board's drawn inner area on screen (a Box), None when its picture is unknown."""
    name = board.details.get("pic")
    found = pictures.inner_insets(name) if pictures is not None and name else None
    if found is None:
        return None
    # Only a board (a picture with a rim on every side around an inner area of at least
    # half its size each way) has an inner area to keep to: a sun or an emoji behind a
    # caption is a picture, not a board.
    (left, top, right, bottom), (width, height), rimmed = found
    rimmed = rimmed and width - left - right >= width / 2 and height - top - bottom >= height / 2
    if not rimmed:
        return None
    if "cap" in board.details:
        # Insets within the caps keep their pixels at the picture's scale.
        cx, cy, cw, ch = (float(v) for v in board.details["cap"].split(","))
        sx, sy = (float(v) / 100.0 for v in board.details.get("scale", "100,100").split(","))
        caps = (cx, cy, width - cx - cw, height - cy - ch)
        stretch = (board.w / width, board.h / height)
        left, top, right, bottom = (
            inset * (scale if inset <= cap else stretch[k % 2])
            for k, (inset, cap, scale) in enumerate(zip((left, top, right, bottom), caps, (sx, sy, sx, sy))))
    else:
        left, right = left * board.w / width, right * board.w / width
        top, bottom = top * board.h / height, bottom * board.h / height
    area = board.shrunk(0)
    area.x, area.y = board.x + left, board.y + bottom
    area.w, area.h = max(0.0, board.w - left - right), max(0.0, board.h - top - bottom)
    return area


def off_board_problems(boxes, top, lines, pictures=None):
    """Rule 8: texts, buttons and the pictures texts sit on inside their board's drawn area."""
    by_index = {b.index: b for b in boxes}
    checked = []
    seats = set()
    for position in range(top, len(boxes)):
        box = boxes[position]
        if box.kind in TEXTS and min(box.w, box.h) >= 1:
            seat = seat_of(boxes, top, position, by_index)
            if seat is not None and seat.kind != "Button":
                checked.append((box, seat))
                seats.add(seat.index)
    for position in range(top, len(boxes)):
        box = boxes[position]
        if (box.area() < 1 or is_close_button(box)
                or not (box.kind in ("Button", "CheckBox") or (box.kind in PICTURES and box.index in seats))):
            continue
        board = smallest_backdrop(boxes[top:position], box, family(by_index, box), 2 * box.area())
        # One reaching the board's outer edge hangs over it (a ribbon, a header strip).
        if board is not None and box.inside(board.shrunk(0.5), slack=0.0):
            checked.append((box, board))
    problems = []
    for box, board in checked:
        area = drawn_area(board, pictures)
        if area is not None and not box.inside(area, slack=RIM_SLACK):
            problems.append(f"{box} is not wholly inside the drawn area of {board} "
                            f"({area.x:.0f},{area.y:.0f} {area.w:.0f}x{area.h:.0f})")
    return problems


def glyph_height(text, pictures):
    """The tallest letter of a text in points, None when the report does not say."""
    if "glyph" not in text.details:
        return None
    height = float(text.details["glyph"])
    share = pictures.ink_share(text.details["pic"]) if pictures is not None and "pic" in text.details else None
    if share is not None:
        height *= share[1] - share[0]
    return height


def tiny_text_problems(boxes, top, lines, pictures=None):
    """Rule 9: a text whose letters are too short to read."""
    problems = []
    for text in boxes[top:]:
        height = glyph_height(text, pictures) if text.kind in READ else None
        if height is not None and height < READABLE_GLYPH:
            problems.append(f"{text} has letters {height:.1f} points tall, under {READABLE_GLYPH:.0f}")
    return problems


def lone_line_problems(boxes, top, lines, pictures=None):
    """Rule 10: a wrapped text's last line holding a letter or two."""
    problems = []
    for text in boxes[top:]:
        count, last = int(text.details.get("lines", 1)), int(text.details.get("last", 0))
        if text.kind in READ and count >= 2 and last <= LONE_LETTERS:
            problems.append(f"{text} leaves {last} letter(s) alone on the last of its {count} lines")
    return problems


def guide_mask_problems(boxes, top, lines, pictures=None):
    """Rule 11: a guide's hand over a screen its mask does not dim."""
    window = DESIGN[0] * DESIGN[1]
    problems = []
    for position, hand in enumerate(boxes):
        if hand.kind != "Armature" or hand.name != GUIDE_HAND:
            continue
        masks = [m for m in boxes[:position]
                 if m.kind == "Mask" and whole_window(m) and int(m.details.get("dim", 0)) >= GUIDE_DIM]
        clear = [float(v) for v in m.details["hole"].split(",")] if masks and "hole" in (m := masks[-1]).details else None
        if not masks:
            problems.append(f"guide {hand} points at a screen no mask dims by {GUIDE_DIM} of 255")
        elif clear is not None and clear[2] * clear[3] > GUIDE_HOLE_SHARE * window:
            problems.append(f"guide {hand}: its mask leaves {clear[2] * clear[3] / window:.0%} of the window clear")
    return problems


def opaque_part(box, pictures):
    """The part of a picture's box its opaque pixels fill (the box itself without the
    bundle's pictures, or for a nine-slice picture, which stretches its margins); None
    when its picture is unknown or draws nothing solid (a glow, a shine)."""
    name = box.details.get("pic")
    if pictures is None or "cap" in box.details:
        return box
    share = pictures.opaque_share(name) if name is not None else None
    if share is None:
        return None
    left, top, right, bottom = share
    cut = box.shrunk(0)
    cut.x, cut.w = box.x + left * box.w, (right - left) * box.w
    cut.y, cut.h = box.y + (1 - bottom) * box.h, (bottom - top) * box.h
    return cut


def covered_text_problems(boxes, top, lines, pictures=None):
    """Rule 12: a text under a picture of its own screen drawn after it."""
    problems = []
    for position in range(top, len(boxes)):
        text = boxes[position]
        if text.kind not in TEXTS or text.area() < 1:
            continue
        covers = []
        for picture in boxes[position + 1:]:
            if (picture.kind not in PICTURES or picture.name in POINTERS or picture.index in lines[text.index]
                    or text.index in lines[picture.index] or min(shared(picture, text)) <= 0):
                continue
            drawn = opaque_part(picture, pictures) if picture.kind == "ImageView" else picture
            if drawn is not None and min(shared(drawn, text)) > 0:
                covers.append(drawn)
        share = covered_share(text, covers) if covers else 0.0
        if share > COVERED_LOW:
            problems.append(f"{text} is {share:.0%} covered by {covers[0].kind} {covers[0].name}")
    return problems


RULES = [text_problems, panel_problems, half_covered_problems, close_button_problems, off_board_problems,
         tiny_text_problems, lone_line_problems, guide_mask_problems, covered_text_problems]


def drawn_pictures(boxes, pictures):
    """The report with each animation's picture cut to its opaque pixels (a glow or a
    shine draws nothing solid and goes)."""
    if pictures is None:
        return boxes
    seen = []
    for box in boxes:
        if box.kind == "Bone" and "pic" in box.details:
            box = opaque_part(box, pictures)
        if box is not None:
            seen.append(box)
    return seen


def layout_problems(boxes, pictures=None):
    """The problems of a frame's layout report; pictures (a PictureAreas of the bundle)
    lets the rules read what the pictures draw."""
    boxes = drawn_pictures(boxes, pictures)

    def ancestors(box):
        return ancestors_of(boxes, box)

    top, previous = screen_starts(boxes)
    shown = boxes[top:]
    lines = {b.index: ancestors(b) for b in shown}
    problems = []
    scrolls = {b.index for b in boxes if b.kind in SCROLLING}
    below = [b for b in boxes[previous:top] if b.kind in TOUCHED and "t" in b.flags and b.area() >= 1
             and not scrolls & ancestors(b)]
    for paid in shown:
        if "g" not in paid.flags or paid.area() < 1:
            continue
        for under in below:
            w = min(paid.x + paid.w, under.x + under.w) - max(paid.x, under.x)
            h = min(paid.y + paid.h, under.y + under.h) - max(paid.y, under.y)
            if w > 1 and h > 1 and under.index not in lines[paid.index]:
                problems.append(f"paid {paid} lies under {under} of the screen below")
    for position, button in enumerate(shown):
        if button.kind not in TOUCHED or "t" not in button.flags or button.area() < 1:
            continue
        for cover in shown[position + 1:]:
            if (cover.kind not in COVERS + PICTURES) or (cover.kind.endswith("Layout") and "b" not in cover.flags):
                continue
            if button.index in lines[cover.index] or cover.index in lines[button.index]:
                continue
            if cover.inside(button) or cover.overlap(button) < button.area() / 4 or cover.name in POINTERS:
                continue
            problems.append(f"{button} is covered by {cover}")
    for rule in RULES:
        problems.extend(rule(boxes, top, lines, pictures))
    return problems


PAID_BUTTONS = os.path.join(HERE, "..", "fixtures", "paid_buttons.txt")


def paid_buttons(path=PAID_BUTTONS):
    """{shot label: the names of the buttons that spend shown there} of the table."""
    shots = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            fields = line.split("#", 1)[0].split()
            for label in fields[2:]:
                shots.setdefault(label, set()).add(fields[1])
    return shots


def unwaited_paid_buttons(boxes, names):
    """Rule 7: the buttons of names the report lacks, or shows without their wait."""
    problems = []
    for name in sorted(names):
        shown = [b for b in boxes if b.name == name]
        if not shown:
            problems.append(f"paid button {name} is not shown")
        problems.extend(f"paid {b} does not wait before it takes taps" for b in shown if "g" not in b.flags)
    return problems


def shot_problems(boxes, paid_names=(), pictures=None):
    """Every rule's problems with one shot's layout report; paid_names: the buttons that
    spend which the shot shows (paid_buttons); pictures as for layout_problems."""
    return layout_problems(boxes, pictures) + unwaited_paid_buttons(boxes, paid_names)


# --- pictures -------------------------------------------------------------------------
def compare_with_golden(label, path, rewrite):
    """None when the screen matches its golden (or the golden was rewritten), else why."""
    small = Image.open(path).convert("RGB").resize(GOLDEN_SIZE, Image.BILINEAR)
    golden_path = os.path.join(GOLDEN_DIR, label + ".png")
    if rewrite:
        os.makedirs(GOLDEN_DIR, exist_ok=True)
        small.save(golden_path, optimize=True)
        return None
    if not os.path.exists(golden_path):
        return f"{label}: no golden {golden_path} (run with SAVLEN_REWRITE_GOLDENS=1)"
    golden = Image.open(golden_path).convert("RGB")
    if golden.size != small.size:
        return f"{label}: golden is {golden.size}, expected {small.size}"
    a, b = small.tobytes(), golden.tobytes()
    changed = sum(1 for i in range(0, len(a), 3)
                  if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > PIXEL_TOLERANCE)
    share = changed / (GOLDEN_SIZE[0] * GOLDEN_SIZE[1])
    if share > MAX_CHANGED:
        return f"{label}: {share:.1%} of the downscaled screen differs from its golden"
    return None


def contact_sheet(entries, path, columns=4, width=340):
    """entries: (label, png path, problems); a grid of labelled thumbnails."""
    height = width * DESIGN[1] // DESIGN[0]
    caption = 22
    rows = (len(entries) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * (width + 8) + 8, rows * (height + caption + 8) + 8), (48, 40, 36))
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(FONT, 15) if os.path.exists(FONT) else ImageFont.load_default()
    for i, (label, png, problems) in enumerate(entries):
        x = 8 + (i % columns) * (width + 8)
        y = 8 + (i // columns) * (height + caption + 8)
        sheet.paste(Image.open(png).convert("RGB").resize((width, height), Image.BILINEAR), (x, y + caption))
        colour = (255, 120, 100) if problems else (250, 240, 220)
        draw.text((x + 2, y + 2), f"{i + 1}. {label}" + ("  (!)" if problems else ""), fill=colour, font=font)
    sheet.save(path)


# --- the runs -------------------------------------------------------------------------
def set_server_values(db, user_id, values, group="gamedata"):
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        for member, number in values.items():
            store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value",
                          (user_id, group, member, number))


def fill_mail_box(server, user_id):
    """Through the server's own paths: Cara, a friend, asks the player for stamina; Bert
    asks to be a friend; a redeemed code leaves a system mail."""
    def register(name):
        return server.first("user/register.lua", username=name, password="pot4rice1",
                            mail="c@example.org")["userData"]["userID"]

    cara, bert = register("chefcara"), register("chefbert")
    assert server.first("user/contact_new.lua", userID=cara, new_contact_userID=user_id)["status"] == 1
    server.first("user/email.lua", userID=user_id)  # the rows an answer's index counts in
    assert server.first("user/email_caozuo.lua", userID=user_id, eamil_type="email_jiahaoyou", caozuo="tongyi",
                        index=0)["status"] == 1
    server.first("user/email.lua", userID=cara)
    assert server.first("user/email_fasong.lua", userID=cara, haoyouID=user_id, index=0)["status"] == 1
    assert server.first("user/contact_new.lua", userID=bert, new_contact_userID=user_id)["status"] == 1
    assert server.first("user/duihuanma.lua", userID=user_id, duihuama="ZUANSHI50")["status"] == 1


def newcomer():
    """A new player: the announcement, the start screen, its help, the first guide."""
    t = Tour(0)
    t.shot("announcement", settle=40, after="@Button_guanbi")
    t.tap("@Button_guanbi")
    t.shot("start", settle=10)
    t.tap("@Button_bangzhu")
    t.shot("help_book")
    t.tap("@Button_guanbi")
    t.tap("@Button_Kaishi", then=40)
    # The map guide's first words: a tap anywhere goes on, once the guide takes taps
    # (half a second after its step shows).
    t.await_("@Panel_view_yin04").wait(40).tap("600 300", then=60)
    t.shot("guide_highlight", settle=20)
    return t


def to_menu():
    """A returning player's online start: the announcement closed, start, the menu."""
    t = Tour(0)
    t.tap("@Button_guanbi").tap("@Button_Kaishi", then=20).await_("@Button_guanka").await_("net").wait(60)
    return t


def menu_screens():
    t = to_menu()
    t.shot("menu", settle=10)
    t.tap("@Button_menu_2").shot("settings")
    t.tap("@Button_shezhi_guanyu").shot("about")
    t.tap("@Button_guanyu_guanbi")
    t.tap("@Button_menu_3").shot("friends", settle=60)
    t.tap("@Button_tjhy").shot("friends_add", settle=60)
    t.tap("@Button_guanbi_1", then=30)
    t.tap("@Button_guanbi")
    t.tap("@Button_menu_6").shot("mail_friend_requests", settle=60)
    for tab, label in ((1, "mail_stamina"), (2, "mail_free_stamina"), (3, "mail_system")):
        t.tap(f"@Button_youjian{tab}").shot(label, settle=40)
    t.tap("@Button_guanbi")
    t.tap("@Button_menu_8").shot("vip")
    t.tap("@Button_guanbi")
    t.tap("@Button_menu_11").shot("item_shop")
    t.tap("@Button_guanbi")
    t.tap("@Button_ck_011").shot("storehouse")
    t.tap("@Button_ckdj01").shot("storehouse_items", settle=20)
    t.tap("@Button_ckzs01").shot("storehouse_decorations", settle=20)
    t.tap("@Button_guanbi")
    t.tap("@Button_menu_1").shot("upgrades")
    t.tap("542 370", ready="@Button_fanhui").shot("upgrade_card", settle=20)
    t.tap("@Button_fanhui")
    t.tap("@Button_sc011").shot("garden", settle=60)
    t.tap("@Button_guanbi")
    t.tap("@Button_js_011").shot("market", settle=60)
    t.tap("@Button_guanbi")
    t.tap("@Button_hd01").shot("activities")
    t.tap("@Button_guanbi")
    t.tap("@Button_hd01", then=40)
    for tile, label in (("245 160", "sign_in"), ("605 160", "slot_machine"), ("605 320", "value_packs"),
                        ("245 320", "daily_top_up"), ("@Button_hd05", "blessing_tree")):
        t.tap(tile, ready="@Panel_jchd").shot(label, settle=60)
        t.tap("@Button_guanbi")
        t.tap("@Button_hd01", then=40)
    t.tap("@Button_guanbi")
    t.tap("@Button_hd03").shot("first_top_up")
    t.tap("@Button_guanbi")
    t.tap("@Button_hd04").shot("seven_day_login")
    t.tap("@Button_guanbi")
    t.tap("@Button_cdbx01").shot("chests")
    t.tap("@Button_bxc01").shot("chest_ingredient_draw", settle=40, after="@Button_scfanbei")
    t.tap("@Button_sclingqu", then=60)
    t.tap("@Button_bxc02").shot("chest_decoration", settle=20)
    # The ten-draw's cards come once its reply is in; the rare ones wait for a tap each,
    # which lands between the collect buttons.
    t.tap("@Button_kaishici", then=30).await_("net")
    for _ in range(24):
        t.tap("425 36", then=30)
    t.shot("chest_ten_draw", settle=20, after="@Button_slfanbei")
    t.tap("@Button_sllingqu", then=150)
    t.tap("@Button_guanbi", then=30).tap("@Button_guanbi", then=60)  # the draw's panel, then the chests
    t.tap("@Button_guanka").shot("level_start")
    t.tap("@Button_14_quding").shot("level", settle=80, after="@Button_pause")
    # A prop at 0 opens its purchase panel over the level.
    t.tap("@Button_daoju01").shot("level_prop_buy", settle=40, after="@Button_shgm03")
    t.tap("@Button_goumaiguanbi", then=40)
    t.tap("@Button_pause").shot("pause")
    return t


def level_screens():
    """Level 1 played to a three-star win, its recipe book opened on the way: the won
    result with its chest, then the result itself; level 1's sweep; then level 1 played
    to its end with one pot served: the revive offer, the lost result (its chest earned
    already) and the hint back on the menu."""
    t = to_menu()
    t.tap("@Button_guanka", then=40)
    t.tap("@Button_14_quding", then=60)
    t.tap("@Button_anniu_4").shot("level_recipe_book", settle=40)
    t.tap("@Button_guanbi", then=60)
    # A pot every 8 s with either soup base: every guest who comes is served.
    for n in range(POTS_FOR_THREE_STARS):
        t.tap(f"@Button_shicai_{2 - n % 2}", then=20).tap("@Button_shicai_8", then=20)
        t.tap("@CheckBox_anniu_1", then=440)
    t.shot("level_won_chest", settle=20, after="@Button_fanbei")
    t.tap("@Button_lingqu").shot("level_won", settle=20, after="@Button_16_next")
    # The next level's start opens; level 1's is on its map stone.
    t.tap("@Button_16_next", then=90).tap("@Button_14_guanbi", then=40)
    t.tap("@Image_yigk1_0", then=40)
    t.tap("@Button_14_sd1").shot("sweep", settle=150)
    t.tap("@Button_13_guanbi", then=60)
    t.tap("@Image_yigk1_0", then=40)
    t.tap("@Button_14_quding", then=40)
    t.tap("@Button_shicai_2", then=10).tap("@Button_shicai_8", then=10).tap("@CheckBox_anniu_1", then=1730)
    # A touch every 30 s, so the level does not pause itself; 90 s in, it closes, and the
    # guests still seated leave as their patience runs out.
    t.tap("@Button_shicai_2", then=1800).tap("@Button_shicai_2", then=1800).tap("@Button_shicai_2", then=60)
    t.shot("revive", settle=40, after="@Button_15_jixu")
    t.tap("@Button_15_guanbi").shot("level_lost", settle=20, after="@Button_17_congwan")
    t.tap("@Button_14_guanbi").shot("lost_hint", settle=40, after="@Button_3_shengji")
    return t


def stamina_screens():
    """With no stamina and no food materials left: the level start asks for stamina; the
    pop-up's free stamina opens the mail box, with a friend's request, a friend asking
    for stamina and a system mail in it; a potion bought and drunk leads back to the
    level start, whose start button finds the food materials missing."""
    t = to_menu()
    t.tap("@Button_guanka", then=40)
    t.tap("@Button_14_quding").shot("stamina_shortage", after="@Button_tlgm01")
    t.tap("@Button_mfhd01").shot("mail_full_free_stamina", settle=60)
    for tab, label in ((0, "mail_full_friend_requests"), (1, "mail_full_stamina"), (3, "mail_full_system")):
        t.tap(f"@Button_youjian{tab}").shot(label, settle=40)
    # The mail box's own close button (the pop-up beneath has one of the same name).
    t.tap(MAIL_CLOSE, then=60, ready="@Button_youjian0")
    t.tap("@Button_tlgm01", then=30).tap("@Button_tlsyd", then=30)
    t.tap("@Button_tljx01").shot("level_start_again", after="@Button_14_quding")
    t.tap("@Button_14_quding").shot("missing_food", after="@Button_4_kaishi")
    return t


def main():
    game = Savlen.from_argv()
    rewrite = os.environ.get("SAVLEN_REWRITE_GOLDENS") == "1"
    out = os.path.join(os.getcwd(), "..", "test-output", "screen-tour")
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        os.remove(os.path.join(out, old))
    entries, failures = [], []
    paid = paid_buttons()
    pictures = PictureAreas(sys.argv[3])
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="savlen-tour-") as folder:
        db = os.path.join(folder, "server.sqlite")
        server = GameServerProcess("--db", db, "--channel-id", "linux01", "--seed", SEED, take_over=True)
        try:
            with game.session() as s:
                for name, tour in (("newcomer", newcomer), ("levels", level_screens),
                                   ("menu", menu_screens), ("stamina", stamina_screens)):
                    tour = tour()
                    if name == "levels":
                        past_the_guides(s, server, db)
                    elif name == "menu":
                        prepare_returning_player(s, server, db)
                    elif name == "stamina":
                        user_id = int(s.settings()["userID"])
                        set_server_values(db, user_id, {"tili": 0})
                        set_server_values(db, user_id, {str(n): 0 for n in range(3, 13)}, group="cailiao")
                        fill_mail_box(server, user_id)
                    frames = tour.t + 2
                    shots = {frame: f"shot-{name}-{label}" for frame, label in tour.shots.items()}
                    run = s.run(frames=frames, script=tour.lines, shots=shots, server=server.base,
                                args=["--seed", SEED], timeout=1200, script_frames=True)
                    with open(os.path.join(out, f"run-{name}.log"), "w", encoding="utf-8") as log:
                        log.write(run.describe())
                    if run.returncode != 0:
                        failures.append(f"run {name} (its log: run-{name}.log): exit {run.returncode}: "
                                        + run.stderr.strip()[-1000:])
                    # Assets the screens ask for and the bundle lacks.
                    failures.extend(f"run {name}: {line}" for line in run.log_lines()
                                    if "has no movement" in line or "has no widget" in line)
                    reports = layout_reports(run.stdout)
                    for k, (frame, label) in enumerate(sorted(tour.shots.items())):
                        src = run.shots.get(f"shot-{name}-{label}")
                        if src is None or not os.path.exists(src):
                            failures.append(f"{label}: no screenshot")
                            continue
                        png = os.path.join(out, f"{len(entries) + 1:02d}-{label}.png")
                        os.replace(src, png)
                        problems = (shot_problems(reports[k], paid.get(label, ()), pictures) if k < len(reports)
                                    else ["no layout report"])
                        failures.extend(f"{label}: {p}" for p in problems)
                        why = compare_with_golden(label, png, rewrite)
                        if why:
                            failures.append(why)
                        entries.append((label, png, problems))
        finally:
            server.stop()
    shot = {label for label, _, _ in entries}
    failures.extend(f"{PAID_BUTTONS} names a shot the tour does not take: {label}"
                    for label in sorted(set(paid) - shot))
    if rewrite and not failures:
        kept = {label + ".png" for label, _, _ in entries}
        for old in set(os.listdir(GOLDEN_DIR)) - kept:
            os.remove(os.path.join(GOLDEN_DIR, old))
    contact_sheet(entries, os.path.join(out, "contact-sheet.png"))
    print(f"tour: {len(entries)} screens in {time.time() - started:.0f} s; pictures in {os.path.abspath(out)}")
    assert not failures, "\n".join(failures)
    print("ok")


def past_the_guides(session, server, db):
    """After the newcomer's run: the guides seen, no promotions today."""
    user_id = int(session.settings()["userID"])
    guides = {"normalGuide_%d" % n: 1 for n in range(1, 4)}
    guides.update({"mapGuide_%d" % n: 1 for n in (1, 2, 3, 5, 10)})
    session.set_integers(guides)
    skip_promotions(session, server, db, user_id)


def prepare_returning_player(session, server, db):
    """At level 12 with coins, diamonds and full stamina, out of the first prop."""
    user_id = int(session.settings()["userID"])
    set_server_values(db, user_id, {"level": 12, "zuanshi": 900, "jinbi": 5000, "tili": 30})
    set_server_values(db, user_id, {"1": 0}, group="daoju")


if __name__ == "__main__":
    main()
