"""The line format shared by every hand-editable source of the bundle.

One record per line: words, then key=value pairs; a value with spaces is written in
double quotes (backslash escapes a quote or a backslash). A '#' that starts a word
starts a comment. Leading spaces give the record's depth (children of a widget or of
a movement are indented under it)."""
from .output import BundleError


class Record:
    def __init__(self, source, line, indent, words, attrs):
        self.source = source
        self.line = line
        self.indent = indent
        self.words = words
        self.attrs = attrs
        self.used = set()
        self.children = []

    def where(self):
        return f"{self.source}:{self.line}"

    def fail(self, message):
        raise BundleError(f"{self.where()}: {message}")

    def has(self, key):
        return key in self.attrs

    def text(self, key, default=None):
        self.used.add(key)
        value = self.attrs.get(key, default)
        if value is None:
            self.fail(f"'{key}' is required")
        return value

    def number(self, key, default=None, kind=float):
        value = self.text(key, None if default is None else str(default))
        try:
            return kind(value)
        except ValueError:
            self.fail(f"'{key}' must be a number, not '{value}'")

    def integer(self, key, default=None):
        return self.number(key, default, int)

    def numbers(self, key, count, default=None, kind=float):
        value = self.text(key, None if default is None else ",".join(str(v) for v in default))
        parts = value.split(",") if value else []
        try:
            result = [kind(part) for part in parts]
        except ValueError:
            result = []
        if len(result) != count:
            self.fail(f"'{key}' must be {count} numbers separated by commas, not '{value}'")
        return result

    def flag(self, key, default=False):
        value = self.text(key, "1" if default else "0")
        if value not in ("0", "1"):
            self.fail(f"'{key}' must be 0 or 1, not '{value}'")
        return value == "1"

    def choice(self, key, choices, default):
        value = self.text(key, default)
        if value not in choices:
            self.fail(f"'{key}' must be one of {', '.join(choices)}, not '{value}'")
        return choices[value] if isinstance(choices, dict) else value

    def check_used(self):
        unknown = sorted(set(self.attrs) - self.used)
        if unknown:
            self.fail(f"unknown key{'s' if len(unknown) > 1 else ''} {', '.join(unknown)}")
        for child in self.children:
            child.check_used()


def tokenize(text, where):
    words = []
    i, n = 0, len(text)
    while i < n:
        if text[i] in " \t":
            i += 1
            continue
        if text[i] == "#":
            break
        word, split = [], -1
        while i < n and text[i] not in " \t":
            c = text[i]
            if c == "=" and split < 0:
                split = len(word)
            if c == '"':
                i += 1
                while i < n and text[i] != '"':
                    if text[i] == "\\" and i + 1 < n:
                        i += 1
                    word.append(text[i])
                    i += 1
                if i >= n:
                    raise BundleError(f"{where}: unterminated quote")
                i += 1
                continue
            word.append(c)
            i += 1
        words.append(("".join(word), split))
    return words


def parse(text, source):
    """Records of a source text, nested by indentation."""
    roots, stack = [], []
    for number, raw in enumerate(text.split("\n"), 1):
        where = f"{source}:{number}"
        if "\t" in raw[: len(raw) - len(raw.lstrip())]:
            raise BundleError(f"{where}: indent with spaces, not tabs")
        tokens = tokenize(raw, where)
        if not tokens:
            continue
        words, attrs = [], {}
        for token, split in tokens:
            key, value = token[:split], token[split + 1:]
            if split > 0:
                if key in attrs:
                    raise BundleError(f"{where}: '{key}' given twice")
                attrs[key] = value
            elif attrs:
                raise BundleError(f"{where}: '{token}' must come before the key=value pairs")
            else:
                words.append(token)
        indent = len(raw) - len(raw.lstrip(" "))
        record = Record(source, number, indent, words, attrs)
        while stack and stack[-1].indent >= indent:
            stack.pop()
        (stack[-1].children if stack else roots).append(record)
        stack.append(record)
    return roots


def load(path, display=None):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as error:
        raise BundleError(f"cannot read {path}: {error}")
    return parse(text, display or path)
