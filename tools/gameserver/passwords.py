"""Salted password hashes: only these are stored, never the password itself.

A hash takes about 16 MiB and a few tens of milliseconds of one core: HASH_SLOTS threads
of their own run them, so a burst of logins or registrations neither takes every core
from the other requests nor the server's memory (the C library keeps a hash's freed
16 MiB for the thread that hashed: with one thread per connection hashing, each kept its
own). A hash waits for its turn until the deadline it is given (a monotonic time; None
waits as long as it takes), else Busy; the server's logins await it on an asyncio loop
(hashed), so no thread waits for a turn. Hashes wait in lanes: those of a trusted
device's login go before every other, so guesses at a password, however many, hold its
owner's login back by one hash at most; then new accounts'; within a lane, accounts in
turn (the one that tried least lately first). The C library's threads share MALLOC_ARENAS pools
of memory, so a hash's freed 16 MiB serves the next hash of any thread, not one kept
by each."""
import asyncio
import concurrent.futures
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
# Lanes, the first served first: a trusted device's login; a new account's (their
# budgets bound them to a few a minute); every other login.
TRUSTED_LANE, NEW_LANE, OTHER_LANE = 0, 1, 2
# Hashes waiting for a hashing thread: (lane, level, -order, future, password, salt).
# Within a lane, the hash of the account that tried least lately (its level) goes
# first, and of those the latest asked for: a burst sent before it holds it back by
# one hash per account it tried at most.
_jobs = queue.PriorityQueue()
_order = itertools.count()
# Seconds since (monotonic) an other lane's check, waiting and hashing, last ended and
# what it took; seconds the last hash took; how long ago the first may be (seconds) to
# stand for a check now.
_last_check = [0.0, 0.0]
_hash_time = [0.05]
RECENT_CHECK = 5.0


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
        lane, _, _, job, password, salt = _jobs.get()
        if not job.set_running_or_notify_cancel():
            continue
        started = time.monotonic()
        try:
            job.set_result(_scrypt(password, salt))
        except BaseException as error:  # noqa: BLE001 - the waiting request raises it
            job.set_exception(error)
        ended = time.monotonic()
        _hash_time[0] = ended - started
        if lane == OTHER_LANE:
            _last_check[:] = [ended, ended - job.asked]


def _warm_up():
    # The first hash measures what one takes (and maps the pool's memory once).
    started = time.monotonic()
    hashlib.scrypt(b"", salt=b"\0" * SALT_BYTES, n=_N, r=_R, p=_P, dklen=_LENGTH)
    _hash_time[0] = time.monotonic() - started


threading.Thread(target=_warm_up, name="hasher", daemon=True).start()
for _ in range(HASH_SLOTS):
    threading.Thread(target=_hasher, name="hasher", daemon=True).start()


def check_time():
    """Seconds a login's check takes now, waiting and hashing: what the last check of
    the other lane took when it ended lately, else what a hash takes."""
    ended, took = _last_check
    if time.monotonic() - ended <= RECENT_CHECK:
        return max(took, _hash_time[0])
    return _hash_time[0]


def _submit(password, salt, lane, level):
    job = concurrent.futures.Future()
    job.asked = time.monotonic()
    _jobs.put((lane, level, -next(_order), job, password, salt))
    return job


def _hash(password, salt, deadline, lane=OTHER_LANE):
    if _stopping.is_set():
        raise Stopping()
    job = _submit(password, salt, lane, 0)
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


async def hashed(password, salt, deadline, lane=OTHER_LANE, level=0):
    """The hash of password with salt, awaited on an asyncio loop (no thread waits for
    its turn); Busy when no hashing thread takes it before deadline (a monotonic time)."""
    if _stopping.is_set():
        raise Stopping()
    job = _submit(password, salt, lane, level)
    if _stopping.is_set() and job.cancel():
        raise Stopping()
    try:
        return await asyncio.wait_for(asyncio.wrap_future(job), max(0.0, deadline - time.monotonic()))
    except asyncio.TimeoutError:
        job.cancel()
        raise Busy() from None
    except asyncio.CancelledError:
        if not job.cancelled():
            raise
        raise (Stopping() if _stopping.is_set() else Busy()) from None


def drop_waiting():
    """Drops every hash that waits for its turn, and refuses those asked for from now on
    (their requests get Stopping): the server is stopping."""
    _stopping.set()
    while True:
        try:
            job = _jobs.get_nowait()[3]
        except queue.Empty:
            return
        job.cancel()


def new_salt():
    return secrets.token_bytes(SALT_BYTES)


def make(password, deadline=None):
    """Returns (salt, hash) for a new password."""
    salt = new_salt()
    return salt, _hash(password, salt, deadline)


def matches(password, salt, expected, deadline=None):
    """True when password hashes to expected with salt (compared in constant time)."""
    return hmac.compare_digest(_hash(password, salt, deadline), expected)


def unusable():
    """(salt, hash) that no password hashes to: an account no password opens."""
    return secrets.token_bytes(SALT_BYTES), secrets.token_bytes(_LENGTH)
