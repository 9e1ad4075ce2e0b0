"""Limits on how often one key (an account, an address) may act: at most limit acts in
any window seconds, counted on the server's clock.

Acts are counted at once (take) or, for checks whose outcome decides whether they count
(a password found wrong), reserved while they run and counted when they end (reserve,
settle): checks of one key run at once only while they could all still count, the
others wait for their outcome (on an asyncio loop, holding no thread), so a burst is
held to the limit and a burst that never counts is never refused.

Memory: at most max_keys keys are kept. A new key finds room by dropping a key whose
acts are over, else the least recent of those not waiting (a lock that is still running
is never dropped, nor a key with a running check); when only such keys are left, the new
key is refused with Full. Keys are kept in heaps, by their last act and (while locked)
by the end of their wait: finding room costs O(log n) for each key looked at, and each
locked key is looked at once per lock, so a full limiter's cost per act does not grow
with its size."""
import asyncio
import collections
import heapq
import itertools
import threading
import time

# Keys kept at most.
MAX_KEYS = 10000
# Stale heap entries (of keys that acted again or went) kept at most, beside one for
# each key, before the heaps are rebuilt.
STALE_SLACK = 64


class Full(Exception):
    """Every key kept is waiting or checking: no room for another."""


class Stopping(Exception):
    """The server is stopping: no check waits for others' outcome any more."""


def _settle(outcome):
    if not outcome.done():
        outcome.set_result(None)


class Throttle:
    def __init__(self, limit, window, max_keys=MAX_KEYS):
        self.limit = limit
        self.window = window
        self.max_keys = max_keys
        self._changed = threading.Lock()
        self._times = {}
        # Checks of each key that are running and may yet count, and how many keys have
        # only such checks (no acts counted).
        self._running = {}
        self._only_running = 0
        # Keys by their last act, least recent first: (last act, entry, key); and locked
        # keys by the end of their wait: (end, entry, key). A key's current entry is
        # _entry[key]; any other of its entries is stale, skipped when met.
        self._recent = []
        self._locked = []
        self._entry = {}
        self._entries = itertools.count()
        self._stopping = False
        # Checks waiting for the outcome of key's running ones: futures of their loops.
        self._waiting = {}

    def _wait(self, key, now):
        times = self._times.get(key)
        if times is None or len(times) < self.limit:
            return 0
        return max(0, times[0] + self.window - now)

    def _counted(self, key, now):
        return sum(1 for moment in self._times.get(key, ()) if moment + self.window > now)

    def _count(self, key, now):
        self._make_room(key, now)
        if key not in self._times:
            self._times[key] = collections.deque(maxlen=self.limit)
            self._only_running -= key in self._running
        self._times[key].append(now)
        self._file(key)

    def _file(self, key):
        """Files key by its last act (its entries before go stale)."""
        entry = self._entry[key] = next(self._entries)
        heapq.heappush(self._recent, (self._times[key][-1], entry, key))
        if len(self._recent) + len(self._locked) > 2 * len(self._times) + STALE_SLACK:
            self._compact()

    def _compact(self):
        self._recent = [item for item in self._recent if self._entry.get(item[2]) == item[1]]
        self._locked = [item for item in self._locked if self._entry.get(item[2]) == item[1]]
        heapq.heapify(self._recent)
        heapq.heapify(self._locked)

    def _forget(self, key):
        if self._times.pop(key, None) is not None:
            self._only_running += key in self._running
        self._entry.pop(key, None)

    def _make_room(self, key, now):
        """Full when key is new and no key may make way for it."""
        if key in self._times or key in self._running:
            return
        if self._kept() < self.max_keys:
            return
        self._drop(now)
        if self._kept() >= self.max_keys:
            raise Full()

    def _kept(self):
        return len(self._times) + self._only_running

    def wait(self, key, now):
        """Seconds until key may act again (0: now)."""
        with self._changed:
            return self._wait(key, now)

    def take(self, key, now):
        """Counts one act of key and returns 0 when key may act now; else the seconds to
        wait, nothing counted."""
        with self._changed:
            wait = self._wait(key, now)
            if wait:
                return wait
            self._count(key, now)
            return 0

    def give_back(self, key):
        """Uncounts one act of key (an act that turned out not to count)."""
        with self._changed:
            times = self._times.get(key)
            if times:
                times.pop()
            if times:
                self._file(key)
            elif times is not None:
                self._forget(key)

    def level(self, key, now):
        """Acts of key within the window and its checks running: how much it has tried."""
        with self._changed:
            return self._counted(key, now) + self._running.get(key, 0)

    async def reserve(self, key, now, deadline):
        """Starts a check of key that may count: 0 when it may run now (settle it when it
        ends), else the seconds to wait, nothing reserved. While the checks running could
        reach the limit, it waits for their outcome (holding no thread) until deadline (a
        monotonic time), then raises TimeoutError; once stop() is called it raises
        Stopping instead."""
        while True:
            with self._changed:
                wait = self._wait(key, now)
                if wait:
                    return wait
                self._make_room(key, now)
                running = self._running.get(key, 0)
                if self._counted(key, now) + running < self.limit:
                    self._running[key] = running + 1
                    self._only_running += running == 0 and key not in self._times
                    return 0
                if self._stopping:
                    raise Stopping()
                outcome = asyncio.get_running_loop().create_future()
                self._waiting.setdefault(key, []).append(outcome)
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("the checks of a key did not end in time")
            try:
                await asyncio.wait_for(outcome, left)
            except asyncio.TimeoutError:
                raise TimeoutError("the checks of a key did not end in time") from None

    def _wake(self, key=None):
        """Wakes the checks waiting for key's outcome (every key's when None); under the lock."""
        woken = self._waiting.pop(key, []) if key is not None else [
            outcome for outcomes in self._waiting.values() for outcome in outcomes]
        if key is None:
            self._waiting.clear()
        for outcome in woken:
            outcome.get_loop().call_soon_threadsafe(_settle, outcome)

    def stop(self):
        """Ends every wait of reserve (Stopping), and those to come: the server stops."""
        with self._changed:
            self._stopping = True
            self._wake()

    def settle(self, key, counts, now):
        """Ends a reserved check; counts says whether it counts as an act."""
        with self._changed:
            # Counted while its check still holds the key's room.
            if counts:
                self._count(key, now)
            running = self._running.get(key, 0) - 1
            if running > 0:
                self._running[key] = running
            elif self._running.pop(key, None) is not None:
                self._only_running -= key not in self._times
            self._wake(key)

    def clear(self, key):
        with self._changed:
            self._forget(key)
            self._wake(key)

    def _drop(self, now):
        """Drops the least recent key that is not waiting and has no check running (one
        whose acts are over is less recent than any other); none when there is none."""
        # Locked keys whose wait has ended take their place by their last act again.
        while self._locked and self._locked[0][0] <= now:
            _, entry, key = heapq.heappop(self._locked)
            if self._entry.get(key) == entry:
                self._file(key)
        checking = []
        try:
            while self._recent:
                item = heapq.heappop(self._recent)
                _, entry, key = item
                if self._entry.get(key) != entry:
                    continue
                if key in self._running:
                    checking.append(item)
                    continue
                wait = self._wait(key, now)
                if wait:
                    # Looked at again only once its wait has ended.
                    entry = self._entry[key] = next(self._entries)
                    heapq.heappush(self._locked, (now + wait, entry, key))
                    continue
                self._forget(key)
                return
        finally:
            for item in checking:
                heapq.heappush(self._recent, item)
