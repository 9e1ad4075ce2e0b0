"""Salted password hashes: only these are stored, never the password itself.

A hash takes about 16 MiB and a few tens of milliseconds of one core: HASH_SLOTS threads
of their own run them, so a burst of logins or registrations neither takes every core
from the other requests nor the server's memory (the C library keeps a hash's freed
16 MiB for the thread that hashed: with one thread per connection hashing, each kept its
own). A hash waits for its turn until the deadline it is given (a monotonic time; None
waits as long as it takes), else Busy. Hashes wait in lanes: those of a trusted device's
login (asked for within trusted_lane()) go before every other, so guesses at a password,
however many, hold its owner's login back by one hash at most. The C library's threads share MALLOC_ARENAS pools
of memory, so a hash's freed 16 MiB serves the next hash of any thread, not one kept
by each."""
import concurrent.futures
import contextlib
import ctypes
import hashlib
import hmac
import itertools
import os
import queue
import secrets
import threading
import time

SALT_BYTES = 16
# scrypt cost: about 16 MiB and a few tens of milliseconds per hash.
_N, _R, _P, _LENGTH = 2 ** 14, 8, 1, 32
# Hashes at once: the cores this process may run on, at most 8 (8 x 16 MiB).
MAX_HASH_SLOTS = 8
# Memory pools of the C library's threads (glibc's mallopt M_ARENA_MAX; by default each
# thread that allocates may get one of its own, up to 8 per core). Set before any thread
# starts. (Mapping big blocks apart instead would fault in a hash's 16 MiB anew each
# time: three times its CPU.)
MALLOC_ARENAS = 2
_M_ARENA_MAX = -8


def _share_memory_pools():
    try:
        ctypes.CDLL(None).mallopt(_M_ARENA_MAX, MALLOC_ARENAS)
    except (OSError, AttributeError):
        pass  # not glibc: its own policy holds


_share_memory_pools()


def _cores():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


HASH_SLOTS = max(1, min(_cores(), MAX_HASH_SLOTS))
# Lanes, the first served first.
TRUSTED_LANE, OTHER_LANE = 0, 1
# Hashes waiting for a hashing thread: (lane, order, future, password, salt).
_jobs = queue.PriorityQueue()
_order = itertools.count()
# The lane of the hashes the current thread asks for.
_asking = threading.local()


class Busy(TimeoutError):
    """No hashing thread came free before the request's deadline."""


class Stopping(Busy):
    """The server is stopping: no hash starts any more."""


# Set once the server stops: hashes asked for from then on are refused.
_stopping = threading.Event()


def _scrypt(password, salt):
    return hashlib.scrypt(password.encode("utf-8"), salt=salt, n=_N, r=_R, p=_P, dklen=_LENGTH)


def _hasher():
    while True:
        _, _, job, password, salt = _jobs.get()
        if not job.set_running_or_notify_cancel():
            continue
        try:
            job.set_result(_scrypt(password, salt))
        except BaseException as error:  # noqa: BLE001 - the waiting request raises it
            job.set_exception(error)


for _ in range(HASH_SLOTS):
    threading.Thread(target=_hasher, name="hasher", daemon=True).start()


@contextlib.contextmanager
def trusted_lane():
    """The hashes this thread asks for within it go before those of any other lane."""
    before = getattr(_asking, "lane", OTHER_LANE)
    _asking.lane = TRUSTED_LANE
    try:
        yield
    finally:
        _asking.lane = before


def _hash(password, salt, deadline):
    if _stopping.is_set():
        raise Stopping()
    job = concurrent.futures.Future()
    _jobs.put((getattr(_asking, "lane", OTHER_LANE), next(_order), job, password, salt))
    # A stop that came while it was put in line may have missed it.
    if _stopping.is_set() and job.cancel():
        raise Stopping()
    wait = None if deadline is None else max(0.0, deadline - time.monotonic())
    try:
        return job.result(timeout=wait)
    except concurrent.futures.TimeoutError:
        # Dropped if it has not started; a running hash ends on its own.
        job.cancel()
        raise Busy() from None
    except concurrent.futures.CancelledError:
        raise (Stopping() if _stopping.is_set() else Busy()) from None


def drop_waiting():
    """Drops every hash that waits for its turn, and refuses those asked for from now on
    (their requests get Stopping): the server is stopping."""
    _stopping.set()
    while True:
        try:
            _, _, job, _, _ = _jobs.get_nowait()
        except queue.Empty:
            return
        job.cancel()


def make(password, deadline=None):
    """Returns (salt, hash) for a new password."""
    salt = secrets.token_bytes(SALT_BYTES)
    return salt, _hash(password, salt, deadline)


def matches(password, salt, expected, deadline=None):
    """True when password hashes to expected with salt (compared in constant time)."""
    return hmac.compare_digest(_hash(password, salt, deadline), expected)


def burn(password, deadline=None):
    """Spends the time of one check, so an unknown name answers as slowly as a known one."""
    _hash(password, b"\0" * SALT_BYTES, deadline)


def unusable():
    """(salt, hash) that no password hashes to: an account no password opens."""
    return secrets.token_bytes(SALT_BYTES), secrets.token_bytes(_LENGTH)
