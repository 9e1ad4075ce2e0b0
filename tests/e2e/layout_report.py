"""The layout reports of a run (the touch script's "layout" lines): the visible widgets of
each frame in drawing order with their boxes, and where the screens among them start."""

DESIGN = (850, 510)


class Box:
    def __init__(self, fields):
        self.index, self.parent = int(fields[0]), int(fields[1])
        self.kind, self.name = fields[2], fields[3]
        self.x, self.y, self.w, self.h = (float(v) for v in fields[4:8])
        self.flags = fields[8]
        # key=value pairs joined by ';' (a picture, a text's letters, a mask's hole).
        details = fields[9] if len(fields) > 9 and fields[9] != "-" else ""
        self.details = dict(pair.split("=", 1) for pair in details.split(";") if "=" in pair)

    def area(self):
        return self.w * self.h

    def overlap(self, other):
        w = min(self.x + self.w, other.x + other.w) - max(self.x, other.x)
        h = min(self.y + self.h, other.y + other.h) - max(self.y, other.y)
        return max(0.0, w) * max(0.0, h)

    def inside(self, other, slack=1.0):
        return (self.x >= other.x - slack and self.y >= other.y - slack and self.x + self.w <= other.x + other.w + slack
                and self.y + self.h <= other.y + other.h + slack)

    def shrunk(self, margin):
        """The box with margin taken off each side (never below nothing)."""
        grown = Box([self.index, self.parent, self.kind, self.name, 0, 0, 0, 0, self.flags])
        grown.details = self.details
        grown.x, grown.y = self.x + min(margin, self.w / 2), self.y + min(margin, self.h / 2)
        grown.w, grown.h = max(0.0, self.w - 2 * margin), max(0.0, self.h - 2 * margin)
        return grown

    def __repr__(self):
        return f"{self.kind} {self.name} at {self.x:.0f},{self.y:.0f} {self.w:.0f}x{self.h:.0f}"


def layout_reports(stdout):
    """Every layout report of a run, in order: a list of boxes each."""
    reports, current = [], None
    for line in stdout.splitlines():
        if "layout: " not in line:
            continue
        fields = line.split("layout: ", 1)[1].split()
        if fields[0] == "end":
            reports.append(current or [])
            current = None
        else:
            current = (current or []) + [Box(fields)]
    return reports



def ancestors_of(boxes, box):
    """The indices of the widgets above box in the tree."""
    by_index = {b.index: b for b in boxes}
    seen = set()
    while box.parent in by_index and box.parent not in seen:
        seen.add(box.parent)
        box = by_index[box.parent]
    return seen


def screen_starts(boxes):
    """(top, previous): the position of the last cover (the top screen or panel: a widget
    over the whole window with a background or taking touches), and the start of the
    screen before the one it belongs to (a screen starts at a cover in no other cover);
    0 when there is none."""
    covers = []
    for position, box in enumerate(boxes):
        whole = box.x <= 0.5 and box.y <= 0.5 and box.w >= DESIGN[0] - 1 and box.h >= DESIGN[1] - 1
        if whole and ("b" in box.flags or "t" in box.flags):
            covers.append(position)
    top = covers[-1] if covers else 0
    cover_indices = {boxes[c].index for c in covers}
    starts = [c for c in covers if not cover_indices & ancestors_of(boxes, boxes[c])]
    own = max([c for c in starts
               if c <= top and (c == top or boxes[c].index in ancestors_of(boxes, boxes[top]))], default=0)
    previous = max([c for c in starts if c < own], default=0)
    return top, previous
