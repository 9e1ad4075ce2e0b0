"""The generated layout and armature files hold what their readers take: every key
of the JSON type its reader reads (integers as JSON integers, flags as JSON booleans),
every image found (a frame of a sheet the file loads, or a file of the bundle), unique
names among siblings and tags, and armature tracks of existing bones with rising frames."""
import glob
import json
import os
import plistlib
import sys

root, bundle = sys.argv[1], sys.argv[2]

INTS = set("tag actiontag ZOrder opacity colorR colorG colorB textColorR textColorG textColorB fontSize bgColorR "
           "bgColorG bgColorB bgStartColorR bgStartColorG bgStartColorB bgEndColorR bgEndColorG bgEndColorB "
           "bgColorOpacity colorType layoutType percent itemWidth itemHeight maxLength gravity sizeType positionType "
           "hAlignment vAlignment resourceType".split())
BOOLS = set("ignoreSize touchAble visible flipX flipY scale9Enable clipAble backGroundScale9Enable bounceEnable "
            "maxLengthEnable passwordEnable adaptScreen touchScaleEnable".split())
STRINGS = set("name text fontName placeHolder stringValue startCharMap passwordStyleText path customProperty".split())
CLASSES = set("Panel Button CheckBox ImageView Label LabelAtlas LabelBMFont LoadingBar Slider TextField ScrollView "
              "ListView PageView".split())
# The game's own classes, with the particle file their "customProperty" names.
GAME_CLASSES = {"CustomParticleWidget": "PlistFile"}
problems = []


def number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def frames_of(plist):
    with open(os.path.join(bundle, plist), "rb") as f:
        return set(plistlib.load(f)["frames"])


def check_value(where, key, value):
    if key in INTS and not (isinstance(value, int) and not isinstance(value, bool)):
        problems.append(f"{where}: {key} is read as a JSON integer, not {value!r}")
    elif key in BOOLS and not isinstance(value, bool):
        problems.append(f"{where}: {key} is read as a JSON boolean, not {value!r}")
    elif key in STRINGS and not isinstance(value, str):
        problems.append(f"{where}: {key} is read as a string, not {value!r}")
    elif key not in INTS | BOOLS | STRINGS and not isinstance(value, dict) and not number(value):
        problems.append(f"{where}: {key} is read as a number, not {value!r}")


def check_widget(where, node, frames, tags):
    options = node.get("options", {})
    if node.get("classname") in GAME_CLASSES:
        custom = json.loads(options.get("customProperty", "{}"))
        file = custom.get(GAME_CLASSES[node.get("classname")])
        if not isinstance(file, str) or not os.path.isfile(os.path.join(bundle, file)):
            problems.append(f"{where}: customProperty names {file!r}, no file of the bundle")
    elif node.get("classname") not in CLASSES:
        problems.append(f"{where}: unknown class {node.get('classname')!r}")
    name = options.get("name")
    siblings = [child.get("options", {}).get("name") for child in node.get("children", [])]
    where = f"{where}/{name}"
    if len(set(siblings)) != len(siblings):
        problems.append(f"{where}: two children share a name")
    # A name may repeat in a screen only under different parents (the badge of each prop
    # button, the parts of a template row), where the game finds it through its parent;
    # the generator lets a name repeat only when every line bearing it says so.
    if options.get("tag") in tags:
        problems.append(f"{where}: tag {options.get('tag')} is used twice")
    tags.add(options.get("tag"))
    for key, value in options.items():
        check_value(where, key, value)
        if isinstance(value, dict) and key.endswith("Data"):
            for k, v in value.items():
                check_value(f"{where}.{key}", k, v)
            kind, path = value.get("resourceType"), value.get("path")
            if kind == 1 and path not in frames:
                problems.append(f"{where}: {key} names {path}, a frame of none of the file's sheets")
            if kind == 0 and not os.path.isfile(os.path.join(bundle, path)):
                problems.append(f"{where}: {key} names {path}, no file of the bundle")
    for child in node.get("children", []):
        check_widget(where, child, frames, tags)


layouts = sorted(glob.glob(os.path.join(bundle, "*.ExportJson")))
assert layouts, "no layout files in the bundle"
for path in layouts:
    name = os.path.basename(path)
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    assert document["version"] >= "0.2.5.0" and len(document["version"]) >= 7, document["version"]
    frames = set()
    for sheet in document["textures"]:
        frames |= frames_of(sheet)
    assert document["widgetTree"]["options"]["width"] > 0, name
    check_widget(name, document["widgetTree"], frames, set())

for path in sorted(glob.glob(os.path.join(bundle, "animation", "*.ExportJson"))):
    name = os.path.relpath(path, bundle)
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    frames = set()
    for texture in document["config_file_path"]:
        frames |= frames_of(os.path.join("animation", texture[:texture.rindex(".")] + ".plist"))
    for armature, animation in zip(document["armature_data"], document["animation_data"]):
        assert armature["name"] == animation["name"], name
        bones = {bone["name"]: bone for bone in armature["bone_data"]}
        for bone in armature["bone_data"]:
            if bone["parent"] and bone["parent"] not in bones:
                problems.append(f"{name}: bone {bone['name']} has no parent {bone['parent']}")
            for display in bone["display_data"]:
                if display["name"] not in frames:
                    problems.append(f"{name}: bone {bone['name']} shows {display['name']}, a frame of no sheet")
        for movement in animation["mov_data"]:
            for track in movement["mov_bone_data"]:
                where = f"{name}: {movement['name']}/{track['name']}"
                if track["name"] not in bones:
                    problems.append(f"{where}: no such bone")
                indexes = [frame["fi"] for frame in track["frame_data"]]
                if indexes[0] != 0 or indexes != sorted(set(indexes)) or indexes[-1] > movement["dr"]:
                    problems.append(f"{where}: key frames {indexes} must rise from 0 within {movement['dr']}")

assert not problems, "\n".join(problems)
print(f"ok: {len(layouts)} layouts")
