"""Limits on how often one key (an account, an address) may act: at most limit acts in
any window seconds, counted on the server's clock."""
import collections
import threading

# Keys kept before the idle ones are dropped.
MAX_KEYS = 10000


class Throttle:
    def __init__(self, limit, window):
        self.limit = limit
        self.window = window
        self._lock = threading.Lock()
        self._times = {}

    def _wait(self, key, now):
        times = self._times.get(key)
        if times is None or len(times) < self.limit:
            return 0
        return max(0, times[0] + self.window - now)

    def wait(self, key, now):
        """Seconds until key may act again (0: now)."""
        with self._lock:
            return self._wait(key, now)

    def take(self, key, now):
        """Counts one act of key and returns 0 when key may act now; else the seconds to
        wait, nothing counted."""
        with self._lock:
            wait = self._wait(key, now)
            if wait:
                return wait
            if key not in self._times and len(self._times) >= MAX_KEYS:
                self._drop_idle(now)
            self._times.setdefault(key, collections.deque(maxlen=self.limit)).append(now)
            return 0

    def give_back(self, key):
        """Uncounts one act of key (an act that turned out not to count)."""
        with self._lock:
            times = self._times.get(key)
            if times:
                times.pop()

    def clear(self, key):
        with self._lock:
            self._times.pop(key, None)

    def _drop_idle(self, now):
        for key in [key for key, times in self._times.items() if not times or times[-1] + self.window <= now]:
            del self._times[key]
        if len(self._times) >= MAX_KEYS:
            # Every key is busy: the least recent go, so memory stays bounded.
            for key in sorted(self._times, key=lambda k: self._times[k][-1])[:MAX_KEYS // 10]:
                del self._times[key]
