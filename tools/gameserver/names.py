"""The client's rules for the names the server stores.

A nickname holds 4 to 14 UTF-8 bytes, no control or format character and none of the
banned words of "xml/pingbi.xml" (matched as the client matches them, case and all);
the game's default nickname ("yonghumorenmingzi" of the words table), which every new
client uploads as it is, passes too. An account name is 6 to 12 ASCII letters or digits;
a channel player's is the channel kit's local account: 1 to 64 ASCII letters, digits,
'-' or '_'. Every pattern must match the whole name."""
import re
import unicodedata

NICKNAME_BYTES = (4, 14)
ACCOUNT_NAME = re.compile(r"[A-Za-z0-9]{6,12}")
CHANNEL_NAME = re.compile(r"[A-Za-z0-9_-]{1,64}")
# Control, format and (lone) surrogate code points.
_REFUSED_CATEGORIES = ("Cc", "Cf", "Cs")


def is_account_name(name):
    return ACCOUNT_NAME.fullmatch(name) is not None


def is_channel_name(name):
    return CHANNEL_NAME.fullmatch(name) is not None


class Nicknames:
    def __init__(self, banned_words, default_name):
        self.banned = [word for word in banned_words if word]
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
            return "a control or format character"
        if any(word in name for word in self.banned):
            return "a banned word"
        return None
