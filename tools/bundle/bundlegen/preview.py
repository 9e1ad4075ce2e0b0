"""A rough picture of each generated layout, drawn from its JSON the way the layout
reader places widgets (children of containers from the container's origin, children of
other widgets from their parent's anchor point), so a screen can be looked at before a
game screen shows it. Rotation, clipping and layout managers are not drawn."""
import io
import json
import math
import os
import plistlib
import posixpath
import re

from PIL import Image, ImageDraw, ImageFont

CONTAINERS = {"Panel", "ScrollView", "ListView", "PageView"}
LABEL_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
RECT = re.compile(r"-?\d+")


class Pictures:
    """Pictures of the bundle being written: files, and frames of the sheets a layout loads."""

    def __init__(self, bundle):
        self.bundle = bundle
        self.files = {}
        self.frames = {}

    def load_sheet(self, plist):
        if plist in self.frames or plist not in self.bundle.written:
            return
        data = plistlib.loads(self.bundle.written[plist])
        texture = os.path.join(os.path.dirname(plist), data["metadata"]["textureFileName"]).replace(os.sep, "/")
        sheet = self.bundle.images.get(texture)
        if sheet is None:
            sheet = Image.open(io.BytesIO(self.bundle.written[texture]))
        sheet = sheet.convert("RGBA")
        frames = {}
        for name, frame in data["frames"].items():
            x, y, w, h = (int(v) for v in RECT.findall(frame["frame"]))
            frames[name] = sheet.crop((x, y, x + w, y + h))
        self.frames[plist] = frames

    def get(self, entry):
        if not entry:
            return None
        path = entry.get("path", "")
        if entry.get("resourceType") == 1:
            for frames in self.frames.values():
                if path in frames:
                    return frames[path]
            return None
        if path not in self.files:
            data = self.bundle.written.get(path)
            self.files[path] = Image.open(io.BytesIO(data)).convert("RGBA") if data else None
        return self.files[path]


def _tinted(picture, options):
    r, g, b = options.get("colorR", 255), options.get("colorG", 255), options.get("colorB", 255)
    opacity = options.get("opacity", 255)
    if (r, g, b, opacity) == (255, 255, 255, 255):
        return picture
    bands = picture.split()
    scaled = [band.point(lambda v, f=f: v * f // 255) for band, f in zip(bands[:3], (r, g, b))]
    alpha = bands[3].point(lambda v: v * opacity // 255)
    return Image.merge("RGBA", scaled + [alpha])


def _text_picture(text, size, colour):
    font = ImageFont.truetype(LABEL_FONT, max(6, int(size)))
    box = font.getbbox(text or " ")
    picture = Image.new("RGBA", (max(1, box[2] + 2), max(1, int(size * 1.3))), (0, 0, 0, 0))
    ImageDraw.Draw(picture).text((1, 0), text, font=font, fill=colour + (255,))
    return picture


def _atlas_picture(options, pictures):
    charmap = pictures.get(options.get("charMapFileData"))
    text, w, h = options.get("stringValue", ""), options.get("itemWidth", 1), options.get("itemHeight", 1)
    start = ord(options.get("startCharMap", "0") or "0")
    picture = Image.new("RGBA", (max(1, w * len(text)), h), (0, 0, 0, 0))
    if charmap is not None:
        for i, c in enumerate(text):
            k = ord(c) - start
            if 0 <= k < charmap.width // w:
                picture.alpha_composite(charmap.crop((k * w, 0, k * w + w, h)), (i * w, 0))
    return picture


def _content(node, pictures):
    """The widget's own picture at its content size (None for an empty container)."""
    cls, options = node["classname"], node["options"]
    size = (int(options.get("width", 0)), int(options.get("height", 0)))
    picture = None
    if cls in CONTAINERS:
        if options.get("colorType", 0) and size[0] > 0 and size[1] > 0:
            key = "bgColor" if options["colorType"] == 1 else "bgStartColor"
            fill = tuple(options.get(key + c, 255) for c in "RGB") + (options.get("bgColorOpacity", 255),)
            picture = Image.new("RGBA", size, fill)
        image = pictures.get(options.get("backGroundImageData"))
        if image is not None:
            picture = picture or Image.new("RGBA", size, (0, 0, 0, 0))
            picture.alpha_composite(image.resize(size))
        return picture, size
    if cls == "ImageView":
        picture = pictures.get(options.get("fileNameData"))
    elif cls == "Button":
        picture = pictures.get(options.get("normalData"))
    elif cls == "CheckBox":
        picture = pictures.get(options.get("backGroundBoxData"))
    elif cls == "LoadingBar":
        picture = pictures.get(options.get("textureData"))
    elif cls == "Slider":
        picture = pictures.get(options.get("barFileNameData"))
    elif cls == "Label":
        colour = tuple(options.get("color" + c, 255) for c in "RGB")
        picture = _text_picture(options.get("text", ""), options.get("fontSize", 20), colour)
        return picture, picture.size
    elif cls == "LabelAtlas":
        picture = _atlas_picture(options, pictures)
        return picture, picture.size
    if picture is None:
        return None, size
    if options.get("scale9Enable") and size[0] > 0 and size[1] > 0:
        picture = picture.resize(size)
    else:
        size = picture.size
    if cls == "LoadingBar":
        shown = picture.width * max(0, min(100, options.get("percent", 100))) // 100
        # The filled part, padded back to the bar's width with transparency.
        picture = picture.crop((0, 0, max(1, shown), picture.height)).crop((0, 0, picture.width, picture.height))
    if cls == "Button" and options.get("text"):
        label = _text_picture(options["text"], options.get("fontSize", 22), (255, 255, 255))
        picture = picture.copy()
        picture.alpha_composite(label, ((picture.width - label.width) // 2, (picture.height - label.height) // 2))
    return picture, size


def _draw(canvas, node, pictures, origin, scale, parent_anchor, height):
    options = node["options"]
    if not options.get("visible", True):
        return
    picture, size = _content(node, pictures)
    sx, sy = scale[0] * options.get("scaleX", 1), scale[1] * options.get("scaleY", 1)
    ax, ay = options.get("anchorPointX", 0), options.get("anchorPointY", 0)
    px, py = options.get("x", 0) + parent_anchor[0], options.get("y", 0) + parent_anchor[1]
    left = origin[0] + scale[0] * px - ax * size[0] * sx
    bottom = origin[1] + scale[1] * py - ay * size[1] * sy
    if picture is not None and size[0] * sx >= 1 and size[1] * sy >= 1:
        shown = _tinted(picture, options).resize((max(1, round(size[0] * sx)), max(1, round(size[1] * sy))))
        _paste(canvas, shown, left, height - bottom - shown.height)
    anchor = (0, 0) if node["classname"] in CONTAINERS else (ax * size[0], ay * size[1])
    children = sorted(node.get("children", []), key=lambda child: child["options"].get("ZOrder", 0))
    for child in children:
        _draw(canvas, child, pictures, (left, bottom), (sx, sy), anchor, height)


def _paste(canvas, picture, x, y):
    """alpha_composite refuses negative offsets: crop what lies off the canvas."""
    x, y = round(x), round(y)
    crop = (max(0, -x), max(0, -y), picture.width, picture.height)
    if crop[0] >= picture.width or crop[1] >= picture.height or x >= canvas.width or y >= canvas.height:
        return
    canvas.alpha_composite(picture.crop(crop), (max(0, x), max(0, y)))


def render(document, bundle):
    pictures = Pictures(bundle)
    for sheet in document.get("textures", []):
        pictures.load_sheet(sheet)
    width, height = int(document["designWidth"]), int(document["designHeight"])
    canvas = Image.new("RGBA", (width, height), (40, 40, 40, 255))
    _draw(canvas, document["widgetTree"], pictures, (0, 0), (1, 1), (0, 0), height)
    return canvas


def write(documents, bundle, folder):
    """One PNG per layout ("layout-<name>.png") in the preview folder."""
    os.makedirs(folder, exist_ok=True)
    written = []
    for name, document in documents:
        path = os.path.join(folder, f"layout-{name}.png")
        render(document, bundle).save(path, compress_level=1)
        written.append(path)
    return written


def _frame_pose(frames, index):
    """The key frame values of a track at a frame index, tweened linearly."""
    before = [f for f in frames if f["fi"] <= index][-1]
    after = next((f for f in frames if f["fi"] > index), None)
    pose = dict(before)
    if after is not None and before.get("tweenFrame", True):
        t = (index - before["fi"]) / (after["fi"] - before["fi"])
        for key in ("x", "y", "cX", "cY", "kX"):
            pose[key] = before[key] + (after[key] - before[key]) * t
        a0 = before.get("color", {}).get("a", 255)
        a1 = after.get("color", {}).get("a", 255)
        pose["alpha"] = a0 + (a1 - a0) * t
    else:
        pose["alpha"] = before.get("color", {}).get("a", 255)
    return pose


def _armature_pose(bones, movement, index, pictures, size):
    """One pose of a movement on a transparent canvas with the armature's origin at the
    middle of its width, a quarter of its height above the bottom."""
    w, h = size
    canvas = Image.new("RGBA", size, (0, 0, 0, 0))
    tracks = {t["name"]: t["frame_data"] for t in movement["mov_bone_data"]}
    for bone in sorted(bones, key=lambda b: b.get("z", 0)):
        if bone["name"] not in tracks or not bone["display_data"]:
            continue
        pose = _frame_pose(tracks[bone["name"]], index)
        display = pose.get("dI", 0)
        if display < 0 or display >= len(bone["display_data"]) or pose["alpha"] <= 0:
            continue
        picture = pictures.get({"resourceType": 1, "path": bone["display_data"][display]["name"]})
        if picture is None:
            continue
        sx, sy = bone["cX"] * pose["cX"], bone["cY"] * pose["cY"]
        turn = -math.degrees(bone["kX"] + pose["kX"])
        shown = picture.resize((max(1, round(picture.width * abs(sx))), max(1, round(picture.height * abs(sy)))))
        shown = shown.rotate(turn, expand=True, resample=Image.BICUBIC)
        if pose["alpha"] < 255:
            shown.putalpha(shown.getchannel("A").point(lambda a: int(a * pose["alpha"] / 255)))
        x, y = bone["x"] + pose["x"], bone["y"] + pose["y"]
        _paste(canvas, shown, w / 2 + x - shown.width / 2, h * 0.75 - y - shown.height / 2)
    return canvas


def write_armatures(bundle, folder):
    """One PNG per armature file ("armature-<name>.png"): each movement at its first,
    middle and last frame, named."""
    os.makedirs(folder, exist_ok=True)
    written = []
    font = ImageFont.truetype(LABEL_FONT, 12)
    for name in sorted(n for n in bundle.written if n.startswith("animation/") and n.endswith(".ExportJson")):
        document = json.loads(bundle.written[name])
        pictures = Pictures(bundle)
        for path in document["config_file_path"]:
            pictures.load_sheet(posixpath.join("animation", path[:-4] + ".plist"))
        cells = []
        for armature, animation in zip(document["armature_data"], document["animation_data"]):
            for movement in animation["mov_data"]:
                poses = [_armature_pose(armature["bone_data"], movement, i, pictures, (120, 170))
                         for i in sorted({0, movement["dr"] // 2, movement["dr"]})]
                cells.append((f"{armature['name']} {movement['name']}", poses))
        columns = 4
        cell_w, cell_h = 3 * 120 + 8, 170 + 16
        rows = (len(cells) + columns - 1) // columns
        sheet = Image.new("RGBA", (columns * cell_w, max(1, rows) * cell_h), (246, 222, 176, 255))
        draw = ImageDraw.Draw(sheet)
        for i, (title, poses) in enumerate(cells):
            x, y = (i % columns) * cell_w, (i // columns) * cell_h
            for k, pose in enumerate(poses):
                sheet.alpha_composite(pose, (x + k * 120, y))
            draw.text((x + 4, y + 170), title, font=font, fill=(72, 40, 20))
        path = os.path.join(folder, "armature-" + os.path.basename(name)[:-len(".ExportJson")] + ".png")
        sheet.save(path, compress_level=1)
        written.append(path)
    return written
