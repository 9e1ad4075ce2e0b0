"""Limits on how often one key (an account, an address) may act: at most limit acts in
any window seconds, counted on the server's clock.

Acts are counted at once (take) or, for checks whose outcome decides whether they count
(a password found wrong), reserved while they run and counted when they end (reserve,
settle): checks of one key run at once only while they could all still count, the
others wait for their outcome, so a burst is held to the limit and a burst that never
counts is never refused."""
import collections
import threading
import time

# Keys kept before the idle ones are dropped.
MAX_KEYS = 10000


class Throttle:
    def __init__(self, limit, window):
        self.limit = limit
        self.window = window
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
        if key not in self._times and len(self._times) >= MAX_KEYS:
            self._drop_idle(now)
        self._times.setdefault(key, collections.deque(maxlen=self.limit)).append(now)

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
            running = self._running.get(key, 0) - 1
            if running > 0:
                self._running[key] = running
            else:
                self._running.pop(key, None)
            if counts:
                self._count(key, now)
            self._changed.notify_all()

    def clear(self, key):
        with self._changed:
            self._times.pop(key, None)
            self._changed.notify_all()

    def _drop_idle(self, now):
        for key in [key for key, times in self._times.items() if not times or times[-1] + self.window <= now]:
            del self._times[key]
        if len(self._times) >= MAX_KEYS:
            # Every key is busy: the least recent go, so memory stays bounded.
            for key in sorted(self._times, key=lambda k: self._times[k][-1])[:MAX_KEYS // 10]:
                del self._times[key]
