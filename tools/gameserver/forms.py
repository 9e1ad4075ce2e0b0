"""Outside text as the server reads and logs it: form numbers parsed strictly, JSON
documents bounded before they are built, quotes of outside text for log lines, and the
log itself."""
import json
import os
import re
from urllib.parse import unquote_to_bytes

INT64_MIN, INT64_MAX = -2 ** 63, 2 ** 63 - 1
# ASCII digits only: int() would also take "١٢", "1_000" or " 7", and the digits of
# str.isdigit() include "²", which int() refuses.
_NUMBER = re.compile(r"-?[0-9]{1,19}")
# Characters of outside text a log line shows.
LOG_TEXT = 64
# Characters of a form value decoded at once: the standard library's decoding holds an
# object per escape, a whole body of them would cost tens of megabytes.
UNQUOTE_CHUNK = 65536
# A JSON document's nesting and its items (keys and values, containers included): the
# game's whole upload is two levels and about 2,000 values.
MAX_DEPTH = 8
MAX_ITEMS = 20000
# A JSON document's tokens: strings, openings, closings, and the rest (numbers, literals).
_TOKEN = re.compile(r'"[^"\\]*(?:\\.[^"\\]*)*"|[\[{]|[\]}]|[^\s,:\[\]{}"]+')


def log(line):
    """One line on stderr in one write: lines of threads writing at once never mix."""
    data = (line + "\n").encode("utf-8", errors="backslashreplace")
    while data:
        data = data[os.write(2, data):]


def read_form(text, max_fields):
    """{name: first value} of a form-encoded body (as the standard library's parse_qs
    with blank values kept); ValueError when it has more than max_fields fields."""
    if text.count("&") + 1 > max_fields:
        raise ValueError("more than %d fields" % max_fields)
    form = {}
    for pair in text.split("&"):
        if pair:
            name, _, value = pair.partition("=")
            form.setdefault(_unquote(name), _unquote(value))
    return form


def _unquote(text):
    text = text.replace("+", " ")
    if "%" not in text:
        return text
    pieces, start = [], 0
    while start < len(text):
        end = start + UNQUOTE_CHUNK
        if end < len(text):
            # An escape is never cut in two.
            escape = text.rfind("%", end - 2, end)
            end = escape if escape > start else end
        pieces.append(unquote_to_bytes(text[start:end]))
        start = end
    return b"".join(pieces).decode("utf-8", errors="replace")


def read_document(text, max_depth=MAX_DEPTH, max_items=MAX_ITEMS):
    """The JSON document text spells; ValueError when it is not JSON, nests deeper than
    max_depth or holds more than max_items. The bounds are checked on its tokens before
    any object is built, so a hostile document costs no more than its text."""
    depth = items = 0
    for token in _TOKEN.finditer(text):
        first = token.group()[0]
        if first in "]}":
            depth -= 1
            continue
        items += 1
        if items > max_items:
            raise ValueError("more than %d items" % max_items)
        if first in "[{":
            depth += 1
            if depth > max_depth:
                raise ValueError("nested deeper than %d" % max_depth)
    return json.loads(text)


def parse_int(text):
    """The 64-bit integer a form field spells in ASCII decimal; None for anything else."""
    if not isinstance(text, str) or _NUMBER.fullmatch(text) is None:
        return None
    value = int(text)
    return value if INT64_MIN <= value <= INT64_MAX else None


def quoted(text, limit=LOG_TEXT):
    """Outside text for a log line: its first limit characters, quoted with every
    character outside printable ASCII escaped, so it can neither forge a line nor
    flood the log."""
    text = str(text)
    shown = ascii(text[:limit])
    return shown + "..." if len(text) > limit else shown


def number(form, name):
    """Form field name as a 64-bit integer; ValueError when it is anything else."""
    value = parse_int(form.get(name, ""))
    if value is None:
        raise ValueError("%s is not a number" % name)
    return value
