"""The server's clock: wall time plus an offset that only a server started with
--test-clock lets a test move (path "test/clock.lua", field "advance" in seconds)."""
import threading
import time

MAX_ADVANCE = 10 * 365 * 86400


class Clock:
    def __init__(self):
        self._lock = threading.Lock()
        self._offset = 0

    def now(self):
        with self._lock:
            return int(time.time()) + self._offset

    def advance(self, seconds):
        """Moves the clock forward by seconds (0 to MAX_ADVANCE); returns the new time."""
        if not 0 <= seconds <= MAX_ADVANCE:
            raise ValueError("advance must lie within 0..%d seconds" % MAX_ADVANCE)
        with self._lock:
            self._offset += seconds
        return self.now()
