"""The picture catalogue: tools/bundle/art/*.txt name every picture of the bundle
and how it is made. A top-level line makes a picture file; the indented lines under
'sheet NAME' become the frames of the sprite sheet NAME.plist + NAME.pvr.txz.

    sheet ui/savlenui
      ui/button_orange.png  button size=160,56 fill=orange
    touxiang/touxiang_1.png badge char=1F9D2 size=96,96 backdrop=sky
    bmfont ui/score.fnt chars=0123456789+ size=30 fill=honey outline=cocoa

Inside a sheet, a 'dishes' line makes one pot picture per dish of the recipe table.
"""
import glob
import os
import xml.etree.ElementTree as ElementTree
from concurrent.futures import ThreadPoolExecutor

from PIL import Image, ImageDraw, ImageFont

from . import art, bmfont, records, sheets
from .output import BundleError, jpeg_bytes, png_bytes, pvr_txz_bytes
from .palette import colour

DIGIT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LABEL_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def _size(r):
    return tuple(r.numbers("size", 2, kind=int))


def _make_panel(r):
    return art.panel(_size(r), colour(r.text("fill", "cream"), r.where()), colour(r.text("border", "wood"), r.where()),
                     r.number("radius", 18), r.number("border_width", 3), r.number("shadow", 6))


def _make_button(r):
    return art.button(_size(r), colour(r.text("fill", "orange"), r.where()),
                      r.choice("state", ("normal", "pressed", "disabled"), "normal"), r.number("radius", 16))


def _make_bar(r):
    border = r.text("border", "")
    return art.bar(_size(r), colour(r.text("fill"), r.where()), colour(border, r.where()) if border else None,
                   r.number("radius", 8))


def _make_knob(r):
    return art.knob(_size(r), colour(r.text("fill", "tangerine"), r.where()))


def _make_tick(r):
    return art.tick(_size(r), colour(r.text("fill", "leaf"), r.where()))


def _make_glow(r):
    return art.glow(_size(r), colour(r.text("fill", "white"), r.where()))


def _make_emoji(r):
    picture = art.emoji(r.text("char"), _size(r), r.where())
    return art.greyed(picture) if r.flag("grey", False) else picture


def _make_clipart(r):
    return art.clipart(r.text("svg"), _size(r), r.where())


def _make_badge(r):
    """An emoji on a round coloured backdrop with a border (avatars, icons)."""
    w, h = _size(r)
    fill = colour(r.text("backdrop", "sand"), r.where())
    back = art.knob((w, h), fill)
    inner = round(min(w, h) * r.number("fill", 0.72))
    picture = art.emoji(r.text("char"), (inner, inner), r.where())
    if r.flag("grey", False):
        picture = art.greyed(picture)
    back.alpha_composite(picture, ((w - inner) // 2, (h - inner) // 2 - 1))
    return back


def _make_wall(r):
    return art.wall(_size(r), colour(r.text("fill", "cream"), r.where()), colour(r.text("stripe", "sand"), r.where()),
                    colour(r.text("trim", "wood"), r.where()), r.text("pattern", ""), r.where())


def _make_swatch(r):
    return art.swatch(_size(r), colour(r.text("fill", "cream"), r.where()), colour(r.text("stripe", "sand"), r.where()),
                      colour(r.text("trim", "wood"), r.where()), r.text("pattern", ""), r.where())


def _make_garland(r):
    return art.garland(_size(r), r.text("char"), colour(r.text("wire", "walnut"), r.where()), r.integer("bulbs", 5),
                       r.where())


def _make_tiles(r):
    return art.tiles(_size(r), colour(r.text("fill", "paper"), r.where()), colour(r.text("fill2", "sand"), r.where()),
                     colour(r.text("grout", "stone"), r.where()), r.integer("tile", 48))


def _make_belt(r):
    return art.belt(_size(r), colour(r.text("fill", "#5a5e66"), r.where()), colour(r.text("accent", "orange"),
                                                                                  r.where()))


def _make_stove(r):
    return art.stove(_size(r), colour(r.text("fill", "#3c3f46"), r.where()), colour(r.text("ring", "tomato"),
                                                                                   r.where()))


def _make_bubble(r):
    return art.bubble(_size(r), colour(r.text("fill", "white"), r.where()), colour(r.text("border", "wheat"),
                                                                                  r.where()))


def _make_text(r):
    back = r.text("back", "")
    return art.text(_size(r), r.text("text"), LABEL_FONT, r.integer("fontsize", 24),
                    colour(r.text("fill", "white"), r.where()), colour(r.text("outline", "walnut"), r.where()),
                    colour(back, r.where()) if back else None, r.number("radius", 14))


def _make_seat(r):
    return art.seat(_size(r), colour(r.text("fill", "tomato"), r.where()), colour(r.text("border", "walnut"),
                                                                                 r.where()))


def _make_chair(r):
    return art.chair(_size(r), colour(r.text("fill", "tomato"), r.where()), colour(r.text("border", "walnut"),
                                                                                  r.where()))


def _make_soup(r):
    return art.soup(_size(r), colour(r.text("fill", "broth"), r.where()))


def _make_sign(r):
    return art.sign(_size(r), r.text("text"), LABEL_FONT, colour(r.text("fill", "wood"), r.where()),
                    colour(r.text("textcolor", "cream"), r.where()))


def _make_pot(r):
    items = [c for c in r.text("items", "").split(",") if c]
    return art.pot(_size(r), colour(r.text("soup", "broth"), r.where()), items, r.where())


def _make_chest(r):
    return art.chest(_size(r), r.choice("state", ("closed", "open", "body", "lid"), "closed"))


def _make_digits(r):
    chars = r.text("chars", "0123456789")
    item = tuple(r.numbers("item", 2, kind=int))
    return art.digits(chars, item, colour(r.text("fill", "white"), r.where()),
                      colour(r.text("outline", "walnut"), r.where()), DIGIT_FONT)


MAKERS = {
    "panel": _make_panel,
    "button": _make_button,
    "bar": _make_bar,
    "knob": _make_knob,
    "tick": _make_tick,
    "glow": _make_glow,
    "emoji": _make_emoji,
    "clipart": _make_clipart,
    "badge": _make_badge,
    "pot": _make_pot,
    "chest": _make_chest,
    "digits": _make_digits,
    "wall": _make_wall,
    "swatch": _make_swatch,
    "garland": _make_garland,
    "tiles": _make_tiles,
    "belt": _make_belt,
    "stove": _make_stove,
    "bubble": _make_bubble,
    "text": _make_text,
    "sign": _make_sign,
    "soup": _make_soup,
    "seat": _make_seat,
    "chair": _make_chair,
}


def _picture(record, jpeg=False):
    if len(record.words) != 2:
        record.fail("expected '<picture name> <kind> key=value...'")
    name, kind = record.words
    if not name.endswith(".png") and not (jpeg and name.endswith(".jpg")):
        record.fail(f"'{name}': picture names end in .png" + (" or .jpg" if jpeg else " in a sheet"))
    maker = MAKERS.get(kind)
    if maker is None:
        record.fail(f"unknown kind '{kind}' (one of {', '.join(sorted(MAKERS))})")
    image = maker(record)
    record.check_used()
    return name, image


SOUPS = {"lawei": "redoil", "qingtang": "broth"}


def table_rows(bundle, name, record):
    """Rows of a data table of the bundle (copied from resources/), in the table's order."""
    data = bundle.written.get(name)
    if data is None:
        record.fail(f"no table {name} in the bundle")
    try:
        rows = ElementTree.fromstring(data).findall("RECORD")
    except ElementTree.ParseError as error:
        record.fail(f"{name}: {error}")
    return [row.attrib for row in rows]


def _table(bundle, name, record):
    """Rows of a data table by id."""
    return {row.get("id"): row for row in table_rows(bundle, name, record)}


def _dishes(record, bundle, frames):
    """A pot per dish of the recipe table: its soup base's colour, its side ingredients'
    pictures (the frames "<folder>/<imagelie>.png" made above in the same sheet)."""
    dishes = _table(bundle, record.text("table", "xml/caipu.xml"), record)
    materials = _table(bundle, record.text("materials", "xml/cailiao.xml"), record)
    folder = record.text("ingredients", "dsucai")
    size = _size(record)
    made = dict(frames)
    pictures = []
    for dish in sorted(dishes.values(), key=lambda row: int(row.get("id", "0"))):
        where = f"{record.where()}: dish {dish.get('id')}"
        base = materials.get(dish.get("guodi"), {}).get("imagelie")
        if base not in SOUPS:
            raise BundleError(f"{where}: its soup base {dish.get('guodi')} is none of {', '.join(SOUPS)}")
        items = []
        for column in ("peiliao1", "peiliao2", "peiliao3", "peiliao4"):
            if dish.get(column, "0") in ("", "0"):
                continue
            frame = f"{folder}/{materials.get(dish[column], {}).get('imagelie')}.png"
            if frame not in made:
                raise BundleError(f"{where}: no picture {frame} for its ingredient {dish[column]}")
            items.append(made[frame])
        pictures.append((f"dhuoguo/{dish['tupian']}.png", art.pot(size, colour(SOUPS[base]), items, where)))
    record.check_used()
    return pictures


class Catalogue:
    """What the pictures are and where they went: name -> ("file", None) or ("frame", sheet plist)."""

    def __init__(self):
        self.index = {}
        self.sizes = {}  # name -> (w, h) in pixels
        self.groups = []  # (title, [(name, image)]) for the contact sheets
        self.pending = []  # (name, image, encode) written once every picture is made

    def add(self, name, where, place, record):
        if name in self.index:
            record.fail(f"the picture {name} is already made elsewhere")
        self.index[name] = (where, place)

    def build(self, source_dir, bundle):
        files = []
        for path in sorted(glob.glob(os.path.join(source_dir, "*.txt"))):
            shown = os.path.relpath(path, os.path.dirname(source_dir))
            files.append((os.path.basename(path)[:-4], records.load(path, shown)))
        for title, top in files:
            for record in top:
                self._top(record, bundle, title)
        # Compression runs outside the interpreter's lock: several pictures at once,
        # written in the order they were made. (Drawing stays in one thread: the fonts'
        # faces are shared.)
        with ThreadPoolExecutor(max_workers=4) as pool:
            encoded = list(pool.map(lambda item: item[2](item[1]), self.pending))
        for (name, image, _), data in zip(self.pending, encoded):
            bundle.write(name, data)
            if name.endswith(".pvr.txz"):
                bundle.images[name] = image
        self.pending = []
        return self

    def _write(self, name, image):
        encoder = jpeg_bytes if name.endswith(".jpg") else pvr_txz_bytes if name.endswith(".pvr.txz") else png_bytes
        self.pending.append((name, image, encoder))

    def _top(self, record, bundle, title):
        if record.words and record.words[0] == "bmfont":
            if len(record.words) != 2 or record.children:
                record.fail("expected 'bmfont <name>.fnt chars=... size=...'")
            name = record.words[1]
            text, page = bmfont.make(name, record.text("chars"), record.integer("size", 32),
                                     colour(record.text("fill", "white"), record.where()),
                                     colour(record.text("outline", "walnut"), record.where()), DIGIT_FONT)
            record.check_used()
            page_name = name[:-4] + ".png"
            self.add(name, "file", None, record)
            self.add(page_name, "file", None, record)
            bundle.write(name, text.encode("utf-8"))
            self._write(page_name, page)
            self.groups.append((title, [(page_name, page)]))
            return
        if record.words and record.words[0] == "sheet":
            if len(record.words) != 2 or record.attrs:
                record.fail("expected 'sheet <name>' (the frames are indented under it)")
            sheet = record.words[1]
            if not record.children:
                record.fail(f"the sheet {sheet} holds no pictures")
            frames = []
            for child in record.children:
                if child.children:
                    child.fail("a frame has nothing indented under it")
                made = _dishes(child, bundle, frames) if child.words == ["dishes"] else [_picture(child)]
                for frame, image in made:
                    self.add(frame, "frame", sheet + ".plist", child)
                    self.sizes[frame] = image.size
                    frames.append((frame, image))
            image, plist = sheets.pack(sheet, frames)
            self._write(sheet + sheets.TEXTURE_SUFFIX, image)
            bundle.write_plist(sheet + ".plist", plist)
            self.groups.append((f"{title}: {sheet}", frames))
            return
        if record.children:
            record.fail("only a sheet has lines indented under it")
        name, image = _picture(record, jpeg=True)
        self.add(name, "file", None, record)
        self.sizes[name] = image.size
        if name.endswith(".jpg"):
            image = Image.alpha_composite(Image.new("RGBA", image.size, (0, 0, 0, 255)), image)
        self._write(name, image)
        self.groups.append((title, [(name, image)]))

    def contact_sheets(self, folder):
        """One PNG per catalogue file: every picture on the panel colour with its name."""
        os.makedirs(folder, exist_ok=True)
        merged = {}
        for title, pictures in self.groups:
            merged.setdefault(title.split(":")[0], []).append((title, pictures))
        font = ImageFont.truetype(DIGIT_FONT.replace("-Bold", ""), 11)
        written = []
        for name, parts in sorted(merged.items()):
            cells = [(n, img) for _, pics in parts for n, img in pics]
            cell = min(300, max(132, max(max(img.size) for _, img in cells) + 12))
            columns = max(1, min(8, 1400 // cell))
            # Large pictures (walls, floors) shrink to fit their cell.
            cells = [(n, img if max(img.size) <= cell - 12 else art.fit(img, (cell - 12, cell - 12)))
                     for n, img in cells]
            rows = (len(cells) + columns - 1) // columns
            out = Image.new("RGBA", (columns * cell, rows * (cell + 16)), colour("sand") + (255,))
            draw = ImageDraw.Draw(out)
            for i, (n, img) in enumerate(cells):
                x, y = (i % columns) * cell, (i // columns) * (cell + 16)
                out.alpha_composite(img, (x + (cell - img.width) // 2, y + (cell - img.height) // 2))
                draw.text((x + 4, y + cell), os.path.basename(n)[:22], font=font, fill=colour("ink"))
            path = os.path.join(folder, f"{name}.png")
            out.save(path, compress_level=1)
            written.append(path)
        return written
