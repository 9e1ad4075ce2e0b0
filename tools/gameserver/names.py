"""The client's rules for the names the server stores.

A nickname holds 4 to 14 UTF-8 bytes; no control, format, surrogate, private-use or
unassigned code point (noncharacters are unassigned), nor a line or paragraph separator;
only characters the game's own font has (face 0 of the bundle's
"fonts/wqy-microhei.ttc", read once at start), at least one of them visible (not only
combining marks, variation selectors, fillers, spaces or other invisible characters);
and none of the banned words of "xml/pingbi.xml". A letter whose glyph in that font has
no outline ("ǔ", "Ⅴ") is drawn from a fallback font in the game, and read as any other.

Banned words are matched on confusable skeletons (ICU's spoof checker, the look-alike
data of Unicode): the name and each word are read in compatibility decomposition with
their combining marks and invisible characters dropped (full-width, mathematical,
circled, squared and parenthesised letters as plain ones, "á" as "a"), small capitals
and negative circled or squared letters as their capitals, recomposed, traditional
Chinese as simplified, then as the skeleton of their case-folded form and as the
skeleton of their upper case. Spaces, punctuation and symbols between letters are gaps:
a word is found across them ("系 统", "G.M"); so are digits, modifier letters and
letters of another script than the word's ("系1统", "adｰmin", "G一M", "管a理员"). A banned
word of Latin letters counts only where no Latin letter touches it without a gap, or the
letter touching it is another banned word's ("GM", "大厨 G M", "G M Tom", "xx ad min",
"GMGM" and "adminGM" are refused, "Egmont", "Big Mama" and "GMTom" are not); spelled
with dots between its letters, a single dot joins it to a Latin letter beside it, as
initials are ("G.M.Lee" and "A.G.M" pass, "G.M", "G.M Lee" do not). A name is read as
written and once more with look-alikes of letters as those letters ("l", "|", "!" as
"I", "ƒ" as "f", "¢" as "c"): a word found in either counts. The game checks a name it is
given by the same rules (game/player/NicknameRules), with ICU's data of the same
version, so the two agree; tests/fixtures/nicknames.json is the table both test. The
game's default nickname ("yonghumorenmingzi" of the words table), which every new client
uploads as it is, passes too.

Every Unicode property here is ICU's, not Python's own tables, so it is of the same
Unicode version as the game's.

An account name is 6 to 12 ASCII letters or digits; a channel player's is the channel
kit's local account: 1 to 64 ASCII letters, digits, '-' or '_'. Every pattern must match
the whole name."""
import functools
import os
import re
import struct
import threading

from forms import log

try:
    import icu
except ImportError:
    raise SystemExit("gameserver: needs ICU's Python module (Debian's python3-icu, installed by "
                     "scripts/install-deps.sh): run it with /usr/bin/python3")
try:
    from fontTools.ttLib import TTFont, TTLibError
except ImportError:
    raise SystemExit("gameserver: needs fontTools (Debian's python3-fonttools, installed by "
                     "scripts/install-deps.sh): run it with /usr/bin/python3")

NICKNAME_BYTES = (4, 14)
ACCOUNT_NAME = re.compile(r"[A-Za-z0-9]{6,12}")
CHANNEL_NAME = re.compile(r"[A-Za-z0-9_-]{1,64}")
# The game's font in a built bundle (--resources of a build), and where Debian installs it.
GAME_FONT = os.path.join("fonts", "wqy-microhei.ttc")
DEBIAN_GAME_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def _frozen(pattern):
    characters = icu.UnicodeSet(pattern)
    characters.freeze()
    return characters


# Control, format, surrogate, private-use and unassigned code points, and line and
# paragraph separators.
_REFUSED = _frozen("[[:Cc:][:Cf:][:Cs:][:Co:][:Cn:][:Zl:][:Zp:]]")
# Characters that show nothing of their own: default-ignorable ones (Hangul fillers,
# variation selectors, the combining grapheme joiner, tags...), combining marks, and
# the blank braille pattern.
_INVISIBLE = _frozen("[[:Default_Ignorable_Code_Point:][:M:][:Cf:]\u2800]")
_SPACES = _frozen("[:White_Space:]")
_LETTERS = _frozen("[:L:]")
# Characters that part letters: a gap, not part of a word.
_GAPS = _frozen("[[:Z:][:P:][:S:]]")
_GAP = " "
# What joins initials ("G.M.Lee"): a gap, but one that binds a dotted word to its neighbours.
_DOT = "."
# Characters that read as a letter of a banned word though they are other letters or no
# letter at all; a name is also read with them replaced.
_LOOK_ALIKES = str.maketrans({"l": "I", "|": "I", "!": "I", "ƒ": "f", "¢": "c"})
# Letters that stand for none of a word's own: modifier letters (length marks, tone
# marks) read as gaps inside any word.
_MODIFIER_LETTERS = _frozen("[:Lm:]")
# Scripts a letter of a word may share with a letter of a name (any other letter parts
# the word's letters, as a gap does).
_SHARED_SCRIPTS = (icu.UScriptCode.COMMON, icu.UScriptCode.INHERITED)
_LATIN_WORD = re.compile(r"[A-Za-z]+")
# Letters with no compatibility form that read as another letter, by their names: small
# capitals, negative circled and squared letters, regional indicators.
_LETTER_FORMS_OF = _frozen("[[[:Ll:][:So:]]&[:Decomposition_Type=None:]]")
_LETTER_FORM_NAMES = ((re.compile(r"(LATIN|GREEK|CYRILLIC) LETTER SMALL CAPITAL (.+)"), r"\1 CAPITAL LETTER \2"),
                      (re.compile(r"NEGATIVE (?:CIRCLED|SQUARED) (LATIN CAPITAL LETTER .+)"), r"\1"),
                      (re.compile(r"REGIONAL INDICATOR SYMBOL LETTER (.+)"), r"LATIN CAPITAL LETTER \1"))

# ICU's services here are not documented as safe to share between threads.
_icu_lock = threading.Lock()
_spoof = icu.SpoofChecker()
_simplified = icu.Transliterator.createInstance("Traditional-Simplified")
_decomposed = icu.Normalizer2.getNFKDInstance()
_composed = icu.Normalizer2.getNFCInstance()
_ROOT = icu.Locale.getRoot()


def _named(name):
    """The character of that Unicode name; None when there is none."""
    try:
        found = icu.UnicodeSet("[\\N{%s}]" % name)
    except icu.ICUError:
        return None
    return next(iter(found), None)


def _letter_forms():
    forms = {}
    for character in _LETTER_FORMS_OF:
        name = icu.Char.charName(character)
        for pattern, target in _LETTER_FORM_NAMES:
            match = pattern.fullmatch(name)
            letter = _named(match.expand(target)) if match else None
            if letter is not None:
                forms[character] = letter
    return forms


_LETTER_FORMS = _letter_forms()


class Coverage:
    """The characters a font has (its Unicode character map)."""

    def __init__(self, drawn):
        self.drawn = frozenset(drawn)


def font_coverage(resources):
    """The Coverage of face 0 of the game's font, from the bundle under resources when it
    has the font, else from Debian's copy."""
    bundled = os.path.join(resources, GAME_FONT)
    return _coverage(bundled if os.path.isfile(bundled) else DEBIAN_GAME_FONT)


@functools.lru_cache(maxsize=None)
def _coverage(path):
    try:
        font = TTFont(path, fontNumber=0, lazy=True)
        try:
            return Coverage(chr(code) for code in font.getBestCmap())
        finally:
            font.close()
    except (OSError, TTLibError, AttributeError, TypeError, KeyError, IndexError, struct.error) as error:
        raise SystemExit("gameserver: cannot read the game font %s (Debian's fonts-wqy-microhei): %s"
                         % (path, error))


def is_account_name(name):
    return ACCOUNT_NAME.fullmatch(name) is not None


def is_channel_name(name):
    return CHANNEL_NAME.fullmatch(name) is not None


def folded(text):
    """text as it reads: in compatibility decomposition without its invisible characters
    and combining marks, small capitals and the like as their letters, recomposed, and
    traditional Chinese as simplified."""
    with _icu_lock:
        text = _decomposed.normalize(text)
        text = "".join(_LETTER_FORMS.get(c, c) for c in text if not _INVISIBLE.contains(c))
        return _simplified.transliterate(_composed.normalize(text))


class Form:
    """A name as banned words are matched in it: its letters as text (every run of gaps
    one _GAP), and for each character of text whether it stands for a letter of the name
    (a digit may read as a letter, but touches no word), the script of that letter
    (None for what is no letter of any script: a digit, a modifier letter, a gap) and
    whether it is a gap of a single dot."""

    def __init__(self, pieces):
        text, letters, scripts, dots = [], [], [], []
        for piece, kind, script in pieces:
            if kind in ("gap", "dot"):
                if text and text[-1] != _GAP:
                    text.append(_GAP)
                    letters.append(False)
                    scripts.append(None)
                    dots.append(kind == "dot")
                elif text:
                    dots[-1] = False
                continue
            text.extend(piece)
            letters.extend([kind == "letter"] * len(piece))
            scripts.extend([script] * len(piece))
            dots.extend([False] * len(piece))
        if text and text[-1] == _GAP:
            for kept in (text, letters, scripts, dots):
                kept.pop()
        self.text = "".join(text)
        self.letters = letters
        self.scripts = scripts
        self.dots = dots

    def touched(self, index):
        """True when index holds a Latin letter that stands for a letter of the name."""
        return 0 <= index < len(self.text) and self.letters[index] and self.text[index].isascii() \
            and self.text[index].isalpha()

    def dotted(self, start, end):
        """True when a dot parts letters between start and end."""
        return any(self.dots[start:end])

    def joined(self, index, step):
        """True when index holds a single dot with a Latin letter of the name beyond it
        (step -1: before it, 1: after it)."""
        return 0 <= index < len(self.text) and self.dots[index] and self.touched(index + step)


def _kind(character):
    if character == _DOT:
        return "dot"
    return "gap" if _GAPS.contains(character) else "letter" if _LETTERS.contains(character) else "other"


def _script(character):
    """The script of a letter that may be a word's own; None for anything else."""
    if not _LETTERS.contains(character) or _MODIFIER_LETTERS.contains(character):
        return None
    code = icu.Script.getScript(character).getScriptCode()
    return None if code in _SHARED_SCRIPTS else code


def _upper_skeleton(character):
    with _icu_lock:
        return _spoof.getSkeleton(0, str(icu.UnicodeString(character).toUpper(_ROOT)))


def _lower_skeleton(character):
    with _icu_lock:
        return _spoof.getSkeleton(0, str(icu.UnicodeString(character).foldCase()))


def forms(text, look_alikes=False):
    """The two forms banned words are matched in: the skeleton of the case-folded text and
    the skeleton of its upper case; with look_alikes, of the text with the look-alikes of
    letters as those letters."""
    text = folded(text)
    if look_alikes:
        text = text.translate(_LOOK_ALIKES)
    return tuple(Form([(skeleton(c), _kind(c), _script(c)) for c in text])
                 for skeleton in (_lower_skeleton, _upper_skeleton))


class _Word:
    """A banned word in one form: Latin letters stand alone, any other is found anywhere.
    Between two of its letters a name may hold gaps: spaces, punctuation, symbols,
    digits, modifier letters and letters of none of the word's scripts."""

    def __init__(self, form):
        self.letters = form.text.replace(_GAP, "")
        self.latin = _LATIN_WORD.fullmatch(self.letters) is not None
        self.scripts = frozenset(script for script in form.scripts if script is not None)

    def _parts(self, form, index):
        """True when the character at index of form is a gap inside this word."""
        script = form.scripts[index]
        return script is None or (bool(self.scripts) and script not in self.scripts)

    def ends(self, form, start):
        """Where the matches of this word that start at start end (past their last letter)."""
        found, states = set(), {(start, 0)}
        while states:
            at, matched = states.pop()
            if matched == len(self.letters):
                found.add(at)
                continue
            if at >= len(form.text):
                continue
            if form.text[at] == self.letters[matched]:
                states.add((at + 1, matched + 1))
            if matched > 0 and self._parts(form, at):
                states.add((at + 1, matched))
        return found


def _holds_banned(words, form):
    """True when form holds a banned word: any of a word of other letters; of Latin ones,
    a row of them one after another (alone, or a word beside itself or another word)
    that no other Latin letter touches."""
    latin_ends = {}
    for word in words:
        for start in range(len(form.text)):
            ends = word.ends(form, start)
            if ends and not word.latin:
                return True
            if ends:
                latin_ends.setdefault(start, set()).update(ends)
    # Starts a row of Latin words may reach, from those no letter touches on the left
    # (nor joins by a dot, where the word is spelled with dots).
    reached = sorted(start for start, ends in latin_ends.items() if not form.touched(start - 1)
                     and not any(form.dotted(start, end) and form.joined(start - 1, -1) for end in ends))
    seen = set(reached)
    while reached:
        start = reached.pop()
        for end in latin_ends[start]:
            joined = form.dotted(start, end) and form.joined(end, 1)
            if not form.touched(end) and not joined:
                return True
            beside = end + 1 if joined else end
            if beside in latin_ends and beside not in seen:
                seen.add(beside)
                reached.append(beside)
    return False


class Nicknames:
    def __init__(self, banned_words, default_name, coverage):
        """coverage: the Coverage of the game's font (font_coverage)."""
        self.drawn = coverage.drawn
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
        if any(_REFUSED.contains(c) for c in name):
            return "a control, format, private-use, unassigned or line-separator character"
        if any(c not in self.drawn for c in name):
            return "a character the game's font does not draw"
        if all(_SPACES.contains(c) for c in folded(name)):
            return "no visible character"
        for look_alikes in (False, True):
            if any(_holds_banned([word_forms[index] for word_forms in self.words], form)
                   for index, form in enumerate(forms(name, look_alikes))):
                return "a banned word"
        return None
