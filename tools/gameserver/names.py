"""The client's rules for the names the server stores.

A nickname holds 4 to 14 UTF-8 bytes, no control, format or line-separator character,
something besides spaces and fillers, and none of the banned words of "xml/pingbi.xml".
Banned words are matched on the folded forms of both (folded()): compatibility forms
(full-width letters) as their plain ones, case folded, combining marks, spaces and fillers
left out, and letters of other scripts that look like Latin ones as those; a banned word
of Latin letters only counts where no other Latin letter touches it, in the name with its
spaces left out or kept ("GM", "大厨 G M" and "GM Tom" are refused, "Egmont" and
"Big Mama" are not). The client matches them as they are, case and all, so the server
refuses more. The game's default
nickname ("yonghumorenmingzi" of the words table), which every new client uploads as it
is, passes too. An account name is 6 to 12 ASCII letters or digits; a channel player's is
the channel kit's local account: 1 to 64 ASCII letters, digits, '-' or '_'. Every pattern
must match the whole name."""
import re
import unicodedata

NICKNAME_BYTES = (4, 14)
ACCOUNT_NAME = re.compile(r"[A-Za-z0-9]{6,12}")
CHANNEL_NAME = re.compile(r"[A-Za-z0-9_-]{1,64}")
# Control, format, (lone) surrogate code points, and line and paragraph separators.
_REFUSED_CATEGORIES = ("Cc", "Cf", "Cs", "Zl", "Zp")
# Letters that show as blank space though they are not spaces (Hangul fillers, the
# blank braille pattern, Khmer's invisible vowels).
FILLERS = frozenset("\u115f\u1160\u3164\uffa0\u2800\u17b4\u17b5")
# Cyrillic, Greek and Latin letters that look like a plain Latin letter, by case (the
# upper-case forms look like other letters than their lower-case ones).
LOOK_ALIKES = str.maketrans({
    **dict(zip("АВСЕНІЈКМОРЅТХУҮԚԜӀҺ", "ABCEHIJKMOPSTXYYQWIH")),
    **dict(zip("асеһіјорѕхуүԁԛԝӏкь", "acehijopsxyydqwlkb")),
    **dict(zip("ΑΒΕΖΗΙΚΜΝΟΡΤΥΧ", "ABEZHIKMNOPTYX")),
    **dict(zip("αιορνυκχγ", "aiopvukxy")),
    **dict(zip("ıȷɡɑ", "ijga")),
})


def is_account_name(name):
    return ACCOUNT_NAME.fullmatch(name) is not None


def is_channel_name(name):
    return CHANNEL_NAME.fullmatch(name) is not None


def _is_blank(character):
    return character.isspace() or unicodedata.category(character).startswith("Z") or character in FILLERS


def _shown(character):
    """False for what adds no letter of its own: combining marks, spaces, fillers."""
    return unicodedata.category(character) not in ("Mn", "Me", "Cf") and not _is_blank(character)


def folded(text, blank=""):
    """The form names are compared in: two names that read alike fold alike. Spaces and
    fillers become `blank`."""
    text = "".join(c if _shown(c) else blank if _is_blank(c) else "" for c in unicodedata.normalize("NFKD", text))
    return unicodedata.normalize("NFKC", text.translate(LOOK_ALIKES).casefold())


_LATIN_WORD = re.compile(r"[a-z]+")


class Nicknames:
    def __init__(self, banned_words, default_name):
        words = sorted({word for word in map(folded, banned_words) if word})
        # Latin words stand alone: "gm" in "egmont" is no banned word.
        self.latin = [re.compile(r"(?<![a-z])%s(?![a-z])" % re.escape(w)) for w in words if _LATIN_WORD.fullmatch(w)]
        self.banned = [w for w in words if not _LATIN_WORD.fullmatch(w)]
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
        if all(_is_blank(c) for c in unicodedata.normalize("NFKC", name)):
            return "only spaces or fillers"
        shown = folded(name)
        if any(word in shown for word in self.banned):
            return "a banned word"
        spaced = folded(name, " ")
        if any(word.search(shown) or word.search(spaced) for word in self.latin):
            return "a banned word"
        return None
