"""The client's rules for the names the server stores.

A nickname holds 4 to 14 UTF-8 bytes, no control, format or line-separator character,
at least one visible character (not only combining marks, variation selectors, fillers,
spaces or other invisible characters), and none of the banned words of "xml/pingbi.xml".

Banned words are matched on confusable skeletons (ICU's spoof checker, the look-alike
data of Unicode): the name and each word are read in compatibility form (full-width and
parenthesised letters as plain ones), traditional Chinese as simplified, without their
invisible characters, then as the skeleton of their lower case and as the skeleton of
their upper case (some look-alikes, such as Cherokee letters or small capitals, meet a
banned word only in one of the two). Spaces, punctuation and symbols between letters are
gaps: a word is found across them ("系 统", "G.M"). A banned word of Latin letters counts
only where no Latin letter touches it without a gap ("GM", "大厨 G M", "G M Tom" and
"xx ad min" are refused, "Egmont", "Big Mama" and "GMTom" are not). The client matches
fewer forms, so the server refuses more. The game's default nickname
("yonghumorenmingzi" of the words table), which every new client uploads as it is,
passes too.

An account name is 6 to 12 ASCII letters or digits; a channel player's is the channel
kit's local account: 1 to 64 ASCII letters, digits, '-' or '_'. Every pattern must match
the whole name."""
import re
import threading
import unicodedata

from forms import log

try:
    import icu
except ImportError:
    raise SystemExit("gameserver: needs ICU's Python module (Debian's python3-icu, installed by "
                     "scripts/install-deps.sh): run it with /usr/bin/python3")

NICKNAME_BYTES = (4, 14)
ACCOUNT_NAME = re.compile(r"[A-Za-z0-9]{6,12}")
CHANNEL_NAME = re.compile(r"[A-Za-z0-9_-]{1,64}")
# Control, format, (lone) surrogate code points, and line and paragraph separators.
_REFUSED_CATEGORIES = ("Cc", "Cf", "Cs", "Zl", "Zp")
# Characters that show nothing of their own: default-ignorable ones (Hangul fillers,
# variation selectors, the combining grapheme joiner, tags...), combining marks, and
# the blank braille pattern.
_INVISIBLE = icu.UnicodeSet("[[:Default_Ignorable_Code_Point:][:Mn:][:Me:][:Cf:]\u2800]")
_INVISIBLE.freeze()
# Categories that part letters: a gap, not part of a word.
_GAP_CATEGORIES = ("Z", "P", "S")
_GAP = " "
_LATIN_WORD = re.compile(r"[A-Za-z]+")

# ICU's services here are not documented as safe to share between threads.
_icu_lock = threading.Lock()
_spoof = icu.SpoofChecker()
_simplified = icu.Transliterator.createInstance("Traditional-Simplified")


def _skeleton(text):
    return _spoof.getSkeleton(0, text)


def _case_bridges():
    """Skeleton characters that read as a lower-case letter with no upper case of their
    own (small capitals), each with the skeleton of the upper case of the letters whose
    skeleton they are: "ɢ" is Cherokee "ꮐ"'s, whose upper case "Ꮐ" reads "G"."""
    bridges = {}
    for code in range(0x110000):
        if 0xD800 <= code < 0xE000:
            continue
        letter = chr(code)
        upper = letter.upper()
        if upper == letter or len(upper) != 1:
            continue
        lower_form, upper_form = _skeleton(letter), _skeleton(upper)
        if len(lower_form) == 1 and len(upper_form) == 1 and lower_form != upper_form \
                and lower_form.upper() == lower_form:
            bridges.setdefault(lower_form, upper_form)
    return bridges


_BRIDGES = _case_bridges()


def is_account_name(name):
    return ACCOUNT_NAME.fullmatch(name) is not None


def is_channel_name(name):
    return CHANNEL_NAME.fullmatch(name) is not None


def _visible(text):
    """text in compatibility form, traditional Chinese as simplified, without its
    invisible characters."""
    text = unicodedata.normalize("NFKC", text)
    with _icu_lock:
        text = _simplified.transliterate(text)
    return "".join(c for c in text if not _INVISIBLE.contains(c))


class Form:
    """A name as banned words are matched in it: its letters as text (every run of gaps
    one _GAP), and for each character of text whether it stands for a letter of the name
    (a digit may read as a letter, but touches no word)."""

    def __init__(self, pieces):
        text, letters = [], []
        for piece, kind in pieces:
            if kind == "gap":
                if text and text[-1] != _GAP:
                    text.append(_GAP)
                    letters.append(False)
                continue
            text.extend(piece)
            letters.extend([kind == "letter"] * len(piece))
        if text and text[-1] == _GAP:
            text.pop()
            letters.pop()
        self.text = "".join(text)
        self.letters = letters

    def touched(self, index):
        """True when index holds a Latin letter that stands for a letter of the name."""
        return 0 <= index < len(self.text) and self.letters[index] and self.text[index].isascii() \
            and self.text[index].isalpha()


def _kind(character):
    category = unicodedata.category(character)
    return "gap" if category[0] in _GAP_CATEGORIES else "letter" if category[0] == "L" else "other"


def _upper_skeleton(character):
    with _icu_lock:
        upper = _skeleton(character.upper())
        return _skeleton("".join(_BRIDGES.get(c, c.upper()) for c in upper))


def _lower_skeleton(character):
    with _icu_lock:
        return _skeleton(character.casefold())


def forms(text):
    """The two forms banned words are matched in: the skeleton of the lower case and the
    skeleton of the upper case (small capitals read as their capitals)."""
    visible = _visible(text)
    return tuple(Form([(skeleton(c), _kind(c)) for c in visible]) for skeleton in (_lower_skeleton, _upper_skeleton))


class _Word:
    """A banned word in one form: Latin letters stand alone, any other is found anywhere."""

    def __init__(self, form):
        letters = form.text.replace(_GAP, "")
        self.latin = _LATIN_WORD.fullmatch(letters) is not None
        self.pattern = re.compile((_GAP + "?").join(re.escape(c) for c in letters))
        self.letters = letters

    def found(self, form):
        if not self.latin:
            return self.letters in form.text.replace(_GAP, "")
        for start in range(len(form.text)):
            match = self.pattern.match(form.text, start)
            if match and not form.touched(start - 1) and not form.touched(match.end()):
                return True
        return False


class Nicknames:
    def __init__(self, banned_words, default_name):
        self.words = []
        for word in banned_words:
            word_forms = forms(word) if isinstance(word, str) else ()
            if not word_forms or not all(form.text.replace(_GAP, "") for form in word_forms):
                # An empty word would refuse every name.
                log("gameserver: banned word %s has no letters; left out" % ascii(word))
                continue
            self.words.append(tuple(_Word(form) for form in word_forms))
        self.default = default_name

    def fault(self, name):
        """Why the nickname is refused; None when it may be stored."""
        if not isinstance(name, str):
            return "not text"
        if name == self.default and name:
            return None
        try:
            size = len(name.encode("utf-8"))
        except UnicodeEncodeError:
            return "not UTF-8"
        if not NICKNAME_BYTES[0] <= size <= NICKNAME_BYTES[1]:
            return "%d bytes" % size
        if any(unicodedata.category(c) in _REFUSED_CATEGORIES for c in name):
            return "a control, format or line-separator character"
        if not _visible(name).strip():
            return "no visible character"
        name_forms = forms(name)
        if any(word.found(form) for word_forms in self.words for word, form in zip(word_forms, name_forms)):
            return "a banned word"
        return None
