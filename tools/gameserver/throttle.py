"""Limits on how often one key (an account, an address) may act: at most limit acts in
any window seconds, counted on the server's clock.

Acts are counted at once (take) or, for checks whose outcome decides whether they count
(a password found wrong), reserved while they run and counted when they end (reserve,
settle): checks of one key run at once only while they could all still count, the
others wait for their outcome, so a burst is held to the limit and a burst that never
counts is never refused.

Memory: at most max_keys keys are kept. A new key finds room by dropping the keys whose
acts are over, then the least recent of those not waiting (a lock that is still running
is never dropped, nor a key with a running check); when only such keys are left, the new
key is refused with Full."""
import collections
import threading
import time

# Keys kept at most.
MAX_KEYS = 10000
# Share of the keys dropped at once when a new key finds no room (so a full limiter
# does not sort its keys for every new one).
DROP_SHARE = 10


class Full(Exception):
    """Every key kept is waiting or checking: no room for another."""


class Throttle:
    def __init__(self, limit, window, max_keys=MAX_KEYS):
        self.limit = limit
        self.window = window
        self.max_keys = max_keys
        self._changed = threading.Condition()
        self._times = {}
        # Checks of each key that are running and may yet count.
        self._running = {}

    def _wait(self, key, now):
        times = self._times.get(key)
        if times is None or len(times) < self.limit:
            return 0
        return max(0, times[0] + self.window - now)

    def _counted(self, key, now):
        return sum(1 for moment in self._times.get(key, ()) if moment + self.window > now)

    def _count(self, key, now):
        self._make_room(key, now)
        self._times.setdefault(key, collections.deque(maxlen=self.limit)).append(now)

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
        # Few checks run at once: the scan is short.
        return len(self._times) + sum(1 for key in self._running if key not in self._times)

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

    def reserve(self, key, now, deadline):
        """Starts a check of key that may count: 0 when it may run now (settle it when it
        ends), else the seconds to wait, nothing reserved. While the checks running could
        reach the limit, it waits for their outcome until deadline (a monotonic time),
        then raises TimeoutError."""
        with self._changed:
            while True:
                wait = self._wait(key, now)
                if wait:
                    return wait
                self._make_room(key, now)
                running = self._running.get(key, 0)
                if self._counted(key, now) + running < self.limit:
                    self._running[key] = running + 1
                    return 0
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("the checks of a key did not end in time")
                self._changed.wait(left)

    def settle(self, key, counts, now):
        """Ends a reserved check; counts says whether it counts as an act."""
        with self._changed:
            # Counted while its check still holds the key's room.
            if counts:
                self._count(key, now)
            running = self._running.get(key, 0) - 1
            if running > 0:
                self._running[key] = running
            else:
                self._running.pop(key, None)
            self._changed.notify_all()

    def clear(self, key):
        with self._changed:
            self._times.pop(key, None)
            self._changed.notify_all()

    def _drop(self, now):
        for key in [key for key, times in self._times.items() if not times or times[-1] + self.window <= now]:
            del self._times[key]
        if self._kept() < self.max_keys:
            return
        # The least recent of the keys neither waiting nor checking go.
        free = [key for key in self._times if key not in self._running and not self._wait(key, now)]
        free.sort(key=lambda k: self._times[k][-1])
        for key in free[:max(1, self.max_keys // DROP_SHARE)]:
            del self._times[key]
