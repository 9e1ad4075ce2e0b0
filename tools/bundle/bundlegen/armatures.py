"""Armature files ("animation/<name>.ExportJson") from tools/bundle/armatures/<name>.txt:
named bones showing sheet frames, and named movements with key frames per bone.

    armature dbaoxiang
      bone lid  parent=body image=baoxiang/bx01.png pos=0,20 z=2
      movement bx02 duration=30 loop=0
        track lid
          frame 0  rotation=0
          frame 15 rotation=-20 scale=1.1 event=open

Many alike movements come from one pattern: 'each <var> values=a,b' or 'each <var>
table=xml/T.xml [where=column:value]' repeats the lines indented under it once per value
or table row, with {var} (values), {var.column} and {var.#} (the row's index in the whole
table) filled in. 'pattern <name>' keeps the lines under it for 'use <name> key=value',
which stands for them with {key} filled in. A bone with table= shows one picture per row
of that table, its image= filled in with the row's columns ({column}), so {var.#} is the
index of a row's picture.
"""
import glob
import math
import os
import posixpath

import re

from . import records
from .catalogue import table_rows
from .output import BundleError

DATA_VERSION = 1.6  # frame indexes ("fi"), poses relative to the rest pose, colour as "color"


def _pose(record, target, rest=False):
    x, y = record.numbers("pos", 2, default=(0, 0))
    scale = record.text("scale", "1").split(",")
    try:
        sx, sy = float(scale[0]), float(scale[-1])
    except ValueError:
        record.fail("'scale' is one number or two (x,y)")
    # A turn clockwise by the angle: skewX = angle, skewY = -angle, in radians.
    turn = math.radians(record.number("rotation", 0))
    target.update(x=x, y=y, z=record.integer("z", 0), cX=sx, cY=sy, kX=turn, kY=-turn)
    if record.has("alpha") or record.has("tint"):
        from .palette import colour
        r, g, b = colour(record.text("tint", "white"), record.where())
        target["color"] = {"a": record.integer("alpha", 255), "r": r, "g": g, "b": b}


FIELD = re.compile(r"\{([^{}]+)\}")


def _fill(text, values, record):
    def field(match):
        if match.group(1) not in values:
            record.fail(f"nothing to fill in for {{{match.group(1)}}}")
        return values[match.group(1)]
    return FIELD.sub(field, text)


def _each_values(record, bundle):
    """The fillings of an 'each' line, one dictionary per repetition."""
    if len(record.words) != 2:
        record.fail("expected 'each <var> values=a,b,...' or 'each <var> table=xml/T.xml'")
    var = record.words[1]
    if record.has("values"):
        return [{var: v} for v in record.text("values").split(",")]
    rows = table_rows(bundle, record.text("table"), record)
    column, _, wanted = record.text("where", ":").partition(":")
    result = []
    for i, row in enumerate(rows):
        if column and row.get(column) != wanted:
            continue
        filled = {f"{var}.{k}": v for k, v in row.items()}
        filled[f"{var}.#"] = str(i)
        result.append(filled)
    if not result:
        record.fail("repeats nothing: no value or table row")
    return result


def expand(children, bundle, values=None, patterns=None):
    """The records with every 'each' repeated, every 'use' replaced by its pattern, and
    their fields filled in."""
    values = values or {}
    patterns = dict(patterns or {})
    out = []
    for record in children:
        kind = record.words[0] if record.words else ""
        if kind == "pattern":
            if len(record.words) != 2 or record.attrs or not record.children:
                record.fail("expected 'pattern <name>' with the lines it stands for indented under it")
            patterns[record.words[1]] = record
            continue
        if kind == "use":
            if len(record.words) != 2 or record.words[1] not in patterns or record.children:
                record.fail(f"expected 'use <pattern> key=value...' with a pattern defined above, "
                            f"one of: {', '.join(sorted(patterns)) or 'none'}")
            filling = {k: _fill(v, values, record) for k, v in record.attrs.items()}
            out += expand(patterns[record.words[1]].children, bundle, {**values, **filling}, patterns)
            continue
        if kind == "each":
            fillings = _each_values(record, bundle)
            record.used |= set(record.attrs)
            for filling in fillings:
                out += expand(record.children, bundle, {**values, **filling}, patterns)
            continue
        copy = records.Record(record.source, record.line, record.indent,
                              [_fill(w, values, record) for w in record.words],
                              {k: (_fill(v, values, record) if k not in ("image",) or "table" not in record.attrs
                                   else v) for k, v in record.attrs.items()})
        copy.children = expand(record.children, bundle, values, patterns)
        out.append(copy)
    return out


def _bone_images(record, bundle):
    images = [i for i in record.text("image", "").split(",") if i]
    if not record.has("table"):
        return images
    rows = table_rows(bundle, record.text("table"), record)
    return [_fill(image, row, record) for row in rows for image in images]


def _bone(record, index, sizes, sheets, textures, bundle):
    if len(record.words) != 2 or record.children:
        record.fail("expected 'bone <name> key=value...'")
    bone = {"name": record.words[1], "parent": record.text("parent", ""), "display_data": []}
    _pose(record, bone, rest=True)
    skin_x, skin_y = record.numbers("offset", 2, default=(0, 0))
    for image in _bone_images(record, bundle):
        where, sheet = index.get(image, (None, None))
        if where != "frame":
            record.fail(f"'{image}' is no frame of a sheet (tools/bundle/art): bones show sheet frames")
        if sheet not in sheets:
            sheets.append(sheet)
        bone["display_data"].append({"displayType": 0, "name": image,
                                     "skin_data": [{"x": skin_x, "y": skin_y, "cX": 1.0, "cY": 1.0, "kX": 0.0,
                                                    "kY": 0.0}]})
        w, h = sizes[image]
        pivot_x, pivot_y = record.numbers("pivot", 2, default=(0.5, 0.5))
        textures[image[:-4] if image.endswith(".png") else image] = {
            "name": image[:-4] if image.endswith(".png") else image, "width": float(w), "height": float(h),
            "pX": pivot_x, "pY": pivot_y}
    record.check_used()
    return bone


def _movement(record, bones):
    if len(record.words) != 2:
        record.fail("expected 'movement <name> duration=N ...' with its tracks indented under it")
    duration = record.integer("duration")
    movement = {"name": record.words[1], "dr": duration, "to": record.integer("to", 0),
                "drTW": record.integer("tween", duration), "lp": record.flag("loop", False),
                "sc": record.number("speed", 1), "twE": record.integer("easing", 0), "mov_bone_data": []}
    for track in record.children:
        if len(track.words) != 2 or track.words[0] != "track":
            track.fail("expected 'track <bone>' with its key frames indented under it")
        if track.words[1] not in bones:
            track.fail(f"no bone named {track.words[1]}")
        frames, last = [], -1
        for frame in track.children:
            if len(frame.words) != 2 or frame.words[0] != "frame" or frame.children:
                frame.fail("expected 'frame <index> key=value...'")
            try:
                index = int(frame.words[1])
            except ValueError:
                index = -1
            if index <= last or index > duration:
                frame.fail(f"frame indexes rise from 0 and stay within the movement's {duration} frames")
            last = index
            data = {"fi": index, "dI": frame.integer("display", 0), "twE": frame.integer("easing", 0),
                    "tweenFrame": frame.flag("tween", True)}
            _pose(frame, data)
            if frame.has("event"):
                data["evt"] = frame.text("event")
            frames.append(data)
            frame.check_used()
        if not frames or frames[0]["fi"] != 0:
            track.fail("a track starts with a key frame at index 0")
        movement["mov_bone_data"].append({"name": track.words[1], "dl": track.number("delay", 0),
                                          "frame_data": frames})
        track.check_used()
    record.check_used()
    return movement


def armature_file(top, index, sizes, out_name, bundle):
    armatures, animations, sheets, textures = [], [], [], {}
    for record in top:
        if len(record.words) != 2 or record.words[0] != "armature":
            record.fail("expected 'armature <name>' with its bones and movements indented under it")
        bones, movements = [], []
        for child in expand(record.children, bundle):
            kind = child.words[0] if child.words else ""
            if kind == "bone":
                bones.append(_bone(child, index, sizes, sheets, textures, bundle))
            elif kind == "movement":
                if child.words[1:] and child.words[1] in {m["name"] for m in movements}:
                    child.fail(f"a second movement named {child.words[1]}")
                movements.append(_movement(child, {b["name"] for b in bones}))
            else:
                child.fail("expected 'bone' or 'movement'")
        names = [b["name"] for b in bones]
        for bone in bones:
            if bone["parent"] and bone["parent"] not in names[:names.index(bone["name"])]:
                record.fail(f"the parent {bone['parent']} of bone {bone['name']} must be listed before it")
        record.used |= set(record.attrs)
        if record.attrs:
            record.fail(f"unknown keys {', '.join(sorted(record.attrs))}")
        armatures.append({"name": record.words[1], "version": DATA_VERSION, "bone_data": bones})
        animations.append({"name": record.words[1], "mov_data": movements})
    folder = posixpath.dirname(out_name)
    paths = []
    for sheet in sheets:
        if posixpath.dirname(sheet) != folder and not sheet.startswith(folder + "/"):
            raise BundleError(f"{out_name}: the sheet {sheet} must lie in {folder}/, beside the armature file")
        paths.append(posixpath.relpath(sheet[:-6] + ".png", folder))
    return {
        "content_scale": 1.0,
        "armature_data": armatures,
        "animation_data": animations,
        "texture_data": [textures[k] for k in sorted(textures)],
        "config_file_path": paths,
    }


def build(folder, index, sizes, bundle):
    """Every tools/bundle/armatures/<name>.txt becomes animation/<name>.ExportJson."""
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        name = "animation/" + os.path.basename(path)[:-4] + ".ExportJson"
        shown = os.path.relpath(path, os.path.dirname(folder))
        bundle.write_json(name, armature_file(records.load(path, shown), index, sizes, name, bundle))
