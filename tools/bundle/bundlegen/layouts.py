"""UI layout files ("SavlenUI_*.ExportJson") from one small source per screen
(tools/bundle/layouts/<name>.txt), in the JSON form the layout reader builds widget
trees from. See tools/bundle/README.md for the keys."""
import glob
import json
import os

from . import armatures, records
from .output import BundleError
from .palette import colour

VERSION = "1.5.0.0"  # newer than 0.2.5.0: the reader's per-class option readers apply

CONTAINERS = {"Panel", "ScrollView", "ListView", "PageView"}
TEXTS = {"Label", "LabelAtlas", "LabelBMFont"}
TOUCHED = {"Button", "CheckBox", "Slider", "TextField", "ScrollView", "ListView", "PageView"}
CLASSES = CONTAINERS | TEXTS | {"Button", "CheckBox", "ImageView", "LoadingBar", "Slider", "TextField", "Particle"}
# The game's own widget classes, by the class name the layout file gives them.
GAME_CLASSES = {"Particle": "CustomParticleWidget"}
ALIASES = {"Layout": "Panel", "Text": "Label", "TextAtlas": "LabelAtlas", "TextBMFont": "LabelBMFont"}

LAYOUT_TYPES = {"absolute": 0, "vertical": 1, "horizontal": 2, "relative": 3}
SCROLL_DIRECTIONS = {"none": 0, "vertical": 1, "horizontal": 2, "both": 3}
LIST_GRAVITY = {"left": 0, "right": 1, "centerh": 2, "top": 3, "bottom": 4, "centerv": 5}
H_ALIGN = {"left": 0, "center": 1, "right": 2}
V_ALIGN = {"top": 0, "center": 1, "bottom": 2}
BAR_DIRECTIONS = {"left": 0, "right": 1}


class Images:
    """Resolves the image names a layout uses: a frame of a sheet (kind 1, the sheet
    joins the layout's textures) or a picture file of the bundle (kind 0)."""

    def __init__(self, index, bundle, layout_dir="", sizes=None):
        self.index = index
        self.bundle = bundle
        self.layout_dir = layout_dir
        self.sizes = sizes or {}
        self.sheets = []

    def natural_size(self, options, record, key):
        """A widget showing a picture without a size given takes the picture's size, as
        the editor writes it."""
        name = record.attrs.get(key, "")
        if options["width"] == 0 and options["height"] == 0 and name in self.sizes:
            options["width"], options["height"] = (float(v) for v in self.sizes[name])

    def entry(self, record, key):
        name = record.text(key, "")
        if not name:
            return None
        where, sheet = self.index.get(name, (None, None))
        if where == "frame":
            if sheet not in self.sheets:
                self.sheets.append(sheet)
            return {"resourceType": 1, "path": name}
        if where == "file" or name in self.bundle.written:
            return {"resourceType": 0, "path": os.path.relpath(name, self.layout_dir or ".").replace(os.sep, "/")}
        record.fail(f"'{name}' is neither a frame of a sheet nor a picture of the bundle (tools/bundle/art)")

    def file(self, record, key):
        """A file the reader joins with the layout's folder (char maps, fonts)."""
        entry = self.entry(record, key)
        if entry is not None and entry["resourceType"] != 0:
            record.fail(f"'{key}' must name a picture file, not a sheet frame")
        return entry


def _set_colour(options, record, key, prefix, default=None):
    value = record.text(key, default)
    if value is None:
        return
    r, g, b = colour(value, record.where())
    options[prefix + "R"], options[prefix + "G"], options[prefix + "B"] = r, g, b


def _cap_insets(options, record, sized=False):
    """Nine-slice scaling with the cap insets of scale9=; sized: at the widget's size."""
    if not record.has("scale9"):
        return
    x, y, w, h = record.numbers("scale9", 4)
    options.update(scale9Enable=True, capInsetsX=x, capInsetsY=y, capInsetsWidth=w, capInsetsHeight=h)
    if sized:
        options["scale9Width"], options["scale9Height"] = options["width"], options["height"]


def _images(record, options, images, keys):
    """Resource entries: (source key, option key) pairs, those given."""
    for key, option in keys:
        entry = images.entry(record, key)
        if entry:
            options[option] = entry


def _common(cls, record, options, tags):
    options["name"] = record.words[1]
    size = record.numbers("size", 2, default=(0, 0))
    options["width"], options["height"] = size
    options["x"], options["y"] = record.numbers("pos", 2, default=(0, 0))
    default_anchor = (0, 0) if cls in CONTAINERS else (0.5, 0.5)
    options["anchorPointX"], options["anchorPointY"] = record.numbers("anchor", 2, default=default_anchor)
    tag = record.integer("tag", tags.next())
    tags.claim(tag, record)
    options["tag"] = tag
    options["actiontag"] = record.integer("actiontag", tag)
    options["touchAble"] = record.flag("touch", cls in TOUCHED)
    options["visible"] = record.flag("visible", True)
    options["ZOrder"] = record.integer("z", 0)
    scale = record.text("scale", "1")
    parts = scale.split(",")
    if len(parts) not in (1, 2):
        record.fail("'scale' is one number or two (x,y)")
    try:
        options["scaleX"], options["scaleY"] = float(parts[0]), float(parts[-1])
    except ValueError:
        record.fail(f"'scale' must be numbers, not '{scale}'")
    options["rotation"] = record.number("rotation", 0)
    options["opacity"] = record.integer("opacity", 255)
    _set_colour(options, record, "color", "color", "white")
    flip = record.choice("flip", ("none", "x", "y", "xy"), "none")
    options["flipX"], options["flipY"] = "x" in flip, "y" in flip
    if record.has("ignoresize") or cls in TEXTS:
        options["ignoreSize"] = record.flag("ignoresize", cls in TEXTS)
    if record.has("ppos"):
        options["positionType"] = 1
        options["positionPercentX"], options["positionPercentY"] = record.numbers("ppos", 2)
    if record.has("psize"):
        options["sizeType"] = 1
        options["sizePercentX"], options["sizePercentY"] = record.numbers("psize", 2)
    if record.flag("adapt", False):
        options["adaptScreen"] = True
    _layout_parameter(record, options)


def _layout_parameter(record, options):
    if not (record.has("gravity") or record.has("align") or record.has("margin")):
        return
    parameter = {}
    if record.has("align"):
        parameter.update(type=2, align=record.integer("align"), relativeName=record.text("relname", record.words[1]),
                         relativeToName=record.text("relto", ""))
    else:
        parameter.update(type=1, gravity=record.integer("gravity", 0))
    left, top, right, down = record.numbers("margin", 4, default=(0, 0, 0, 0))
    parameter.update(marginLeft=left, marginTop=top, marginRight=right, marginDown=down)
    options["layoutParameter"] = parameter


def _panel(record, options, images, cls):
    background = record.text("bg", "none")
    if background == "none":
        options["colorType"] = 0
    elif "," in background:
        start, end = background.split(",", 1)
        options["colorType"] = 2
        for prefix, value in (("bgStartColor", start), ("bgEndColor", end)):
            r, g, b = colour(value, record.where())
            options[prefix + "R"], options[prefix + "G"], options[prefix + "B"] = r, g, b
        options["vectorX"], options["vectorY"] = record.numbers("vector", 2, default=(0, -1))
    else:
        options["colorType"] = 1
        r, g, b = colour(background, record.where())
        options["bgColorR"], options["bgColorG"], options["bgColorB"] = r, g, b
    options["bgColorOpacity"] = record.integer("bgopacity", 255)
    options["clipAble"] = record.flag("clip", cls in {"ScrollView", "ListView", "PageView"})
    image = images.entry(record, "bgimage")
    if image:
        options["backGroundImageData"] = image
    if record.has("scale9"):
        x, y, w, h = record.numbers("scale9", 4)
        options.update(backGroundScale9Enable=True, capInsetsX=x, capInsetsY=y, capInsetsWidth=w, capInsetsHeight=h)
    options["layoutType"] = record.choice("layout", LAYOUT_TYPES, "absolute")
    if cls in {"ScrollView", "ListView"}:
        options["innerWidth"], options["innerHeight"] = record.numbers("inner", 2, default=(options["width"],
                                                                                          options["height"]))
        default = "horizontal" if cls == "ListView" else "vertical"
        directions = SCROLL_DIRECTIONS if cls == "ScrollView" else {"vertical": 1, "horizontal": 2}
        options["direction"] = record.choice("direction", directions, default)
        options["bounceEnable"] = record.flag("bounce", False)
    if cls == "ListView":
        options["gravity"] = record.choice("listgravity", LIST_GRAVITY, "centerv")
        options["itemMargin"] = record.number("itemmargin", 0)


def _button(record, options, images, cls):
    images.natural_size(options, record, "normal")
    _images(record, options, images, (("normal", "normalData"), ("pressed", "pressedData"),
                                       ("disabled", "disabledData")))
    _cap_insets(options, record, sized=True)
    if record.has("text"):
        options["text"] = record.text("text")
    _set_colour(options, record, "textcolor", "textColor", "white")
    options["fontSize"] = record.integer("fontsize", 22)
    if record.has("font"):
        options["fontName"] = record.text("font")


def _check_box(record, options, images, cls):
    images.natural_size(options, record, "box")
    _images(record, options, images, (("box", "backGroundBoxData"), ("boxon", "backGroundBoxSelectedData"),
                                       ("cross", "frontCrossData"), ("boxoff", "backGroundBoxDisabledData"),
                                       ("crossoff", "frontCrossDisabledData")))


def _image_view(record, options, images, cls):
    images.natural_size(options, record, "image")
    _images(record, options, images, (("image", "fileNameData"),))
    _cap_insets(options, record, sized=True)


def _label(record, options, images, cls):
    options["text"] = record.text("text")
    options["fontSize"] = record.integer("fontsize", 20)
    if record.has("font"):
        options["fontName"] = record.text("font")
    if record.has("area"):
        options["areaWidth"], options["areaHeight"] = record.numbers("area", 2)
    if record.has("halign"):
        options["hAlignment"] = record.choice("halign", H_ALIGN, "left")
    if record.has("valign"):
        options["vAlignment"] = record.choice("valign", V_ALIGN, "top")
    options["touchScaleEnable"] = record.flag("touchscale", False)


def _label_atlas(record, options, images, cls):
    options["charMapFileData"] = images.file(record, "charmap")
    options["stringValue"] = record.text("text")
    options["itemWidth"], options["itemHeight"] = record.numbers("item", 2, kind=int)
    options["startCharMap"] = record.text("start", "0")


def _label_bmfont(record, options, images, cls):
    name = record.text("fnt")
    if name not in images.bundle.written:
        record.fail(f"'{name}' is no font file of the bundle")
    options["fileNameData"] = {"resourceType": 0, "path": name}
    options["text"] = record.text("text")


def _loading_bar(record, options, images, cls):
    images.natural_size(options, record, "image")
    _images(record, options, images, (("image", "textureData"),))
    _cap_insets(options, record)
    options["direction"] = record.choice("direction", BAR_DIRECTIONS, "left")
    options["percent"] = record.integer("percent", 100)


def _slider(record, options, images, cls):
    _images(record, options, images, (("bar", "barFileNameData"), ("ball", "ballNormalData"),
                                       ("balldown", "ballPressedData"), ("balloff", "ballDisabledData"),
                                       ("progress", "progressBarData")))
    if record.has("scale9"):
        options["scale9Enable"] = True
        options["length"] = options["width"]
    options["percent"] = record.integer("percent", 0)


def _text_field(record, options, images, cls):
    options["placeHolder"] = record.text("placeholder", "")
    options["text"] = record.text("text", "")
    options["fontSize"] = record.integer("fontsize", 20)
    if record.has("font"):
        options["fontName"] = record.text("font")
    options["touchSizeWidth"], options["touchSizeHeight"] = options["width"], options["height"]
    if record.has("maxlength"):
        options["maxLengthEnable"] = True
        options["maxLength"] = record.integer("maxlength")
    if record.flag("password", False):
        options["passwordEnable"] = True
        options["passwordStyleText"] = record.text("passwordchar", "*")


def _particle(record, options, images, cls):
    plist = record.text("plist")
    if not plist.endswith(".plist"):
        record.fail(f"'plist' must name a particle file (.plist), not '{plist}'")
    # The game's reader gets its options as one JSON text.
    options["customProperty"] = json.dumps({"PlistFile": plist}, sort_keys=True)


OWN_KEYS = {
    "Panel": _panel, "ScrollView": _panel, "ListView": _panel, "PageView": _panel,
    "Button": _button, "CheckBox": _check_box, "ImageView": _image_view, "Label": _label,
    "LabelAtlas": _label_atlas, "LabelBMFont": _label_bmfont, "LoadingBar": _loading_bar, "Slider": _slider,
    "TextField": _text_field, "Particle": _particle,
}


class Tags:
    """Tags are unique in a layout; those not given count up from 1."""

    def __init__(self):
        self.used = {}
        self.counter = 0

    def next(self):
        self.counter += 1
        while self.counter in self.used:
            self.counter += 1
        return self.counter

    def claim(self, tag, record):
        if tag in self.used:
            record.fail(f"tag {tag} is already the tag of {self.used[tag]}")
        self.used[tag] = record.words[1]


def _widget(record, images, tags, names):
    if len(record.words) != 2:
        record.fail("expected '<Class> <name> key=value...'")
    cls = ALIASES.get(record.words[0], record.words[0])
    if cls not in CLASSES:
        record.fail(f"unknown widget class '{record.words[0]}' (one of {', '.join(sorted(CLASSES))})")
    name = record.words[1]
    # A name is unique in the screen, unless every widget bearing it says local=1: a
    # child the game finds through its parent (the badge of each prop button).
    local = record.flag("local", False)
    line, earlier_local = names.get(name, (None, True))
    if line is not None and not (local and earlier_local):
        record.fail(f"the name {name} is already used on line {line}"
                    + (" without local=1" if local else ""))
    names[name] = (record.line, local)
    siblings = [child.words[1] for child in record.children if len(child.words) == 2]
    if len(set(siblings)) != len(siblings):
        record.fail("two of its children share a name")
    options = {}
    _common(cls, record, options, tags)
    OWN_KEYS[cls](record, options, images, cls)
    node = {
        "classname": GAME_CLASSES.get(cls, cls),
        "name": None,
        "options": options,
        "children": [_widget(child, images, tags, names) for child in record.children],
    }
    return node


def layout(records_, index, bundle, source, sizes=None):
    """The ExportJson document of one screen. Alike widgets may come from 'pattern',
    'use' and 'each' lines, as in the armature sources."""
    records_ = armatures.expand(records_, bundle)
    head = None
    if records_ and records_[0].words == ["layout"]:
        head, records_ = records_[0], records_[1:]
        if head.children:
            head.fail("the widgets are not indented under 'layout'")
    if len(records_) != 1:
        raise BundleError(f"{source}: a layout has exactly one root widget, it has {len(records_)}")
    root = records_[0]
    design = head.numbers("design", 2, default=(850, 510)) if head else (850, 510)
    file_name = head.text("file") if head and head.has("file") else None
    images = Images(index, bundle, sizes=sizes)
    tree = _widget(root, images, Tags(), {})
    root.check_used()
    if head:
        head.check_used()
    document = {
        "version": VERSION,
        "designWidth": design[0],
        "designHeight": design[1],
        "textures": images.sheets,
        "widgetTree": tree,
        "animation": {"actionlist": []},
    }
    return document, file_name


def build(folder, index, bundle, sizes=None):
    """Every tools/bundle/layouts/<name>.txt becomes <name>.ExportJson at the bundle's root
    (or the file its head names: `layout file=SavlenduUI.json`); returns the (name,
    document) pairs."""
    written = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        name = os.path.basename(path)[:-4]
        shown = os.path.relpath(path, os.path.dirname(folder))
        document, file_name = layout(records.load(path, shown), index, bundle, shown, sizes)
        bundle.write_json(file_name or name + ".ExportJson", document)
        written.append((name, document))
    return written
