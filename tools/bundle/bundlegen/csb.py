"""Binary editor documents (".csb"): the binary twin of a layout or armature JSON file.

A 88-byte header (a tag, then the payload size at 64, the packed size at 68 when the
payload is zlib-compressed, and the offsets of the attribute, node and string tables at
76, 80 and 84, all little-endian), then the payload: the object types, their attributes
(a kind letter and a name each), the nodes breadth first (every node's children are
consecutive 16-byte records) and the strings. Members keep their order, booleans are
written "1" and "0", numbers as JSON writes them.
"""
import json
import struct
import zlib

HEADER_SIZE = 88
_TAG = b"savlen bundle document"
_KINDS = {type(None): 0, bool: 1, dict: 3, list: 4, str: 5, int: 6, float: 6}


class CsbError(Exception):
    pass


def _kind(value):
    if value is True:
        return 2
    return _KINDS[type(value)]


def _text(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, (int, float)):
        return json.dumps(value)
    return value if isinstance(value, str) else ""


class _Node:
    __slots__ = ("type", "attribute", "count", "value", "child", "children")

    def __init__(self):
        self.type, self.attribute, self.count, self.value, self.child = -1, -1, 0, 0, 0
        self.children = []


class _Writer:
    def __init__(self):
        self.strings = bytearray()
        self.offsets = {}
        self.types = []       # (name offset, first attribute index)
        self.attributes = []  # (letter, name offset)
        self.type_index = {}
        self.intern("")

    def intern(self, text):
        if text not in self.offsets:
            self.offsets[text] = len(self.strings)
            self.strings += text.encode("utf-8") + b"\0"
        return self.offsets[text]

    def type_of(self, obj):
        letters = [(chr(ord("N") + _kind(v)), k) for k, v in obj.items()]
        key = "".join(letter + name + "\n" for letter, name in letters)
        if key not in self.type_index:
            self.type_index[key] = len(self.types)
            self.types.append((self.intern("object"), len(self.attributes)))
            self.attributes += [(letter, self.intern(name)) for letter, name in letters]
        return self.type_index[key]

    def fill(self, node, value):
        if isinstance(value, dict):
            type_index = self.type_of(value)
            for attribute, entry in enumerate(value.values()):
                child = _Node()
                child.type, child.attribute = type_index, attribute
                child.value = self.intern(_text(entry))
                self.fill(child, entry)
                node.children.append(child)
        elif isinstance(value, list):
            for entry in value:
                node.children.append(self.element(entry))
        if len(node.children) > 255:
            raise CsbError("an object or array of over 255 entries has no binary form")
        node.count = len(node.children)

    def element(self, value):
        node = _Node()
        if isinstance(value, dict):
            node.type = self.type_of(value)
        elif not isinstance(value, list):
            node.attribute, node.count = 0, _kind(value)
            node.child, node.value = self.intern(""), self.intern(_text(value))
            return node
        self.fill(node, value)
        return node

    def payload(self, root):
        order = [root]
        i = 0
        while i < len(order):
            node = order[i]
            if node.children:
                node.child = len(order) * 16
            order += node.children
            i += 1
        out = bytearray()
        for name, first in self.types:
            out += struct.pack("<III", 0, name, first * 8)
        attribute_table = len(out)
        for letter, name in self.attributes:
            out += letter.encode("ascii") + b"\0\0\0" + struct.pack("<I", name)
        node_table = len(out)
        for node in order:
            out += struct.pack("<hhB3xII", node.type, node.attribute, node.count, node.value, node.child)
        return bytes(out + self.strings), attribute_table, node_table, len(out)


def document(value, compressed=False):
    """The binary document of a JSON object (a dict in its member order)."""
    if not isinstance(value, dict):
        raise CsbError("a binary document holds a JSON object")
    writer = _Writer()
    root = _Node()
    root.type = writer.type_of(value)
    writer.fill(root, value)
    payload, attribute_table, node_table, string_table = writer.payload(root)
    packed = zlib.compress(payload, 9) if compressed else payload
    header = bytearray(HEADER_SIZE)
    header[:len(_TAG)] = _TAG
    struct.pack_into("<IIxxxxIII", header, 64, len(payload), len(packed) if compressed else 0,
                     attribute_table, node_table, string_table)
    return bytes(header) + packed


def _first(mapping, keys):
    """The mapping with the given keys first, in that order (those it has)."""
    ordered = {k: mapping[k] for k in keys if k in mapping}
    ordered.update((k, v) for k, v in mapping.items() if k not in ordered)
    return ordered


def _colours_in_order(value):
    """Every colour object ({a, r, g, b}) with its members in that order, as the
    binary form reads them by position."""
    if isinstance(value, list):
        return [_colours_in_order(v) for v in value]
    if not isinstance(value, dict):
        return value
    if set(value) == {"a", "r", "g", "b"}:
        return {k: value[k] for k in ("a", "r", "g", "b")}
    return {k: _colours_in_order(v) for k, v in value.items()}


def armature_document(value, compressed=False):
    """An armature file's binary twin: its armatures, displays and colours are read by
    position (an armature's version, name and bones at 1 to 3, a display's name and kind
    at 0 and 1, its skins at 2, a colour's a, r, g, b), so those members come first."""
    value = _colours_in_order(dict(value))
    armatures = []
    for armature in value.get("armature_data", []):
        armature = _first({"kind": "armature", **armature}, ["kind", "version", "name", "bone_data"])
        bones = []
        for bone in armature.get("bone_data", []):
            displays = [_first(d, ["name", "displayType", "skin_data"]) for d in bone.get("display_data", [])]
            bones.append({**bone, "display_data": displays})
        armature["bone_data"] = bones
        armatures.append(armature)
    if "armature_data" in value:
        value["armature_data"] = armatures
    return document(value, compressed)
