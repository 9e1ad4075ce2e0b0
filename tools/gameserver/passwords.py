"""Salted password hashes: only these are stored, never the password itself."""
import hashlib
import hmac
import secrets

SALT_BYTES = 16
# scrypt cost: about 16 MiB and a few tens of milliseconds per hash.
_N, _R, _P, _LENGTH = 2 ** 14, 8, 1, 32


def _scrypt(password, salt):
    return hashlib.scrypt(password.encode("utf-8"), salt=salt, n=_N, r=_R, p=_P, dklen=_LENGTH)


def make(password):
    """Returns (salt, hash) for a new password."""
    salt = secrets.token_bytes(SALT_BYTES)
    return salt, _scrypt(password, salt)


def matches(password, salt, expected):
    """True when password hashes to expected with salt (compared in constant time)."""
    return hmac.compare_digest(_scrypt(password, salt), expected)


def burn(password):
    """Spends the time of one check, so an unknown name answers as slowly as a known one."""
    _scrypt(password, b"\0" * SALT_BYTES)
