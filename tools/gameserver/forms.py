"""Outside text as the server reads and logs it: form numbers parsed strictly, and
quotes of outside text for log lines."""
import re

INT64_MIN, INT64_MAX = -2 ** 63, 2 ** 63 - 1
# ASCII digits only: int() would also take "١٢", "1_000" or " 7", and the digits of
# str.isdigit() include "²", which int() refuses.
_NUMBER = re.compile(r"-?[0-9]{1,19}")
# Characters of outside text a log line shows.
LOG_TEXT = 64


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
