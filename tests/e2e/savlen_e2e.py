"""Runs the game as a player would and reads what it left behind: the test helper of
the end-to-end tests. Every test script is run as

    python3 test_x.py <savlen binary> <source root> <bundle folder>

    game = Savlen.from_argv()
    with game.session() as s:                 # a fresh --data-dir
        run = s.run(frames=30, script=["5 tap @Button_Kaishi"], shots={29: "end"})
        run.ok()                              # exit 0, else the output in the message
        assert run.logged("Button_Kaishi ENDED")
        assert run.shot("end").at_design(100, 100) == (255, 255, 255, 255)
        s.settings()                          # the settings store: {key: value}

With a script, the shots and the run's end count in the script's frames, which its
awaits move on; every wait (an await, a run, a log line) is bounded by the clock, and
one that runs out says what it waited for.
"""
import contextlib
import os
import queue
import re
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree
import zlib

DESIGN_HEIGHT = 510
# Every wait of these tests is bounded by the clock, in minutes: a machine with every
# core busy answers slowly, and headless frames cost so little that a count of them runs
# out in seconds. The game bounds each await of its touch script (5 minutes unless the
# line says); a run, and a wait for a log line, get longer.
RUN_SECONDS = 600
LOG_LINE_SECONDS = 600
# Past the script's last frame, the frames a run may take (in the awaits) before the game
# ends it: only a guard against a run that never ends.
FRAME_GUARD = 10_000_000
# The game draws with the tests' own fonts (tests/fonts.conf) and keeps days in one time
# zone and locale unless the caller pinned others; this script's own clock follows the
# same zone, so both agree on the date.
for _name, _value in (("FONTCONFIG_FILE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fonts.conf")),
                      ("LC_ALL", "C.UTF-8"), ("TZ", "UTC")):
    os.environ.setdefault(_name, _value)
time.tzset()
ENVIRONMENT = dict(os.environ, EGL_PLATFORM="surfaceless", LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null",
                   SDL_AUDIODRIVER="dummy")
# The test servers listen on the loopback address: never through a proxy.
if "127.0.0.1" not in ENVIRONMENT.get("no_proxy", ""):
    ENVIRONMENT["no_proxy"] = ENVIRONMENT["NO_PROXY"] = ",".join(
        filter(None, ["127.0.0.1,localhost", ENVIRONMENT.get("no_proxy")]))


class Png:
    """An 8-bit RGBA PNG as savlen writes its screenshots; pixel (x, y) from the top left."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
        pos, idat = 8, b""
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour = struct.unpack(">IIBB", body[:10])
                assert (depth, colour) == (8, 6), f"{path}: expected 8-bit RGBA"
            elif kind == b"IDAT":
                idat += body
            pos += 12 + length
        self.rows = self._unfilter(zlib.decompress(idat))

    def _unfilter(self, raw):
        stride, rows, prev = self.width * 4, [], bytearray(self.width * 4)
        for row in range(self.height):
            start = row * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            for i in range(stride):
                a = line[i - 4] if i >= 4 else 0
                b = prev[i]
                c = prev[i - 4] if i >= 4 else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 255
                elif kind == 2:
                    line[i] = (line[i] + b) & 255
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            rows.append(bytes(line))
            prev = line
        return rows

    def at(self, x, y):
        """RGBA at window pixel (x, y), origin top left."""
        row = self.rows[y]
        return tuple(row[x * 4:x * 4 + 4])

    def at_widget(self, run, name):
        """RGBA at the centre of the named node, as the run's touch script found it."""
        return self.at_design(*run.where(name))

    def at_design(self, x, y):
        """RGBA at design point (x, y), origin bottom left (the window is the design size)."""
        return self.at(round(x), DESIGN_HEIGHT - 1 - round(y))


def near(pixel, rgb, tolerance=3):
    return all(abs(p - e) <= tolerance for p, e in zip(pixel, rgb))


def await_under_way(log):
    """The touch script's await that the log shows still waiting ("" for none)."""
    waiting = ""
    for line in log.splitlines():
        found = re.search(r"touch script: waiting for (.*)", line)
        if found:
            waiting = found.group(1)
        elif "touch script: " in line and " came after " in line:
            waiting = ""
    return waiting


def _text(output):
    return output.decode("utf-8", "replace") if isinstance(output, bytes) else (output or "")


class Run:
    def __init__(self, result, shots):
        self.returncode = result.returncode
        self.stdout = result.stdout
        self.stderr = result.stderr
        self.shots = shots

    def describe(self):
        return f"exit {self.returncode}\nstdout:\n{self.stdout}\nstderr:\n{self.stderr}"

    def ok(self):
        assert self.returncode == 0, self.describe()
        return self

    def failed(self, status, *words):
        """The run ended with this status and said every word on stderr."""
        assert self.returncode == status, self.describe()
        for word in words:
            assert word in self.stderr, f"'{word}' missing on stderr; " + self.describe()
        return self

    def log_lines(self):
        return self.stdout.splitlines()

    def logged(self, text):
        return any(text in line for line in self.log_lines())

    def where(self, name):
        """Design point of the named node's centre, from the last 'tap @' or 'probe @' line."""
        marker = f"touch script: @{name} at "
        points = [line.split(marker, 1)[1].split() for line in self.log_lines() if marker in line]
        assert points, f"no touch-script line places @{name}; " + self.describe()
        return float(points[-1][0]), float(points[-1][1])

    def shot(self, name):
        path = self.shots[name]
        assert os.path.exists(path), f"no screenshot {path}; " + self.describe()
        return Png(path)


class Session:
    """One player's data folder, kept across runs until the session ends."""

    def __init__(self, game, folder):
        self.game = game
        self.folder = folder
        self.data_dir = os.path.join(folder, "data")
        os.makedirs(self.data_dir, exist_ok=True)
        self.count = 0

    def run(self, frames, script=None, shots=None, args=(), resources=None, timeout=RUN_SECONDS, server=None,
            script_frames=True):
        """savlen --headless with this session's data folder, --offline unless a game
        server's base URL is given. script: touch script lines (or one text); shots:
        {frame: name}, any number of screenshots per run. With a script, the shots and the
        run's end (frames) count in the script's frames, which awaits move on: the script
        takes the shots and ends the run itself (script_frames=False: in frames shown),
        with a server once every request has its reply.
        A run still going after timeout seconds is ended, and the test fails saying what
        the script waited for."""
        command, paths = self._command(frames, script, shots, resources, server, script_frames)
        try:
            result = subprocess.run(command + list(args), env=ENVIRONMENT, capture_output=True, text=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired as late:
            log = _text(late.stdout)
            raise AssertionError(f"the run was still going after {timeout} s and was ended; the touch script's "
                                 f"await under way: {await_under_way(log) or 'none'}\nstdout:\n{log}\nstderr:\n"
                                 f"{_text(late.stderr)}") from None
        return Run(result, paths)

    def start(self, frames, script=None, args=(), resources=None, server=None):
        """The same run started and left running: a Started (a subprocess.Popen) whose
        log (stdout and stderr, line by line) the caller reads with read_until; it may end
        the game whenever it likes. The run's end counts in the script's frames."""
        command, _ = self._command(frames, script, None, resources, server)
        return Started(command + list(args), env=ENVIRONMENT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       text=True, bufsize=1)

    def _command(self, frames, script, shots, resources, server, script_frames=True):
        self.count += 1
        reach = ["--server", server] if server else ["--offline"]
        paths = {name: os.path.join(self.folder, f"{name}.png") for name in (shots or {}).values()}
        lines = script.splitlines() if isinstance(script, str) else list(script or [])
        script_frames = script_frames and script is not None
        if script_frames:
            # The shots and the end join the script in frame order (its frames never go
            # back); the frame limit only stops a run whose awaits never end.
            timed, frame = [], 0
            for n, line in enumerate(lines):
                words = line.split()
                frame = int(words[0]) if words and words[0].isdigit() else frame
                timed.append((frame, n, line))
            timed += [(frame, len(lines), f"{frame} shot {paths[name]}") for frame, name in (shots or {}).items()]
            if server:
                # The run ends once no request waits for its reply: what the test reads
                # on the server next is what the game sent, however slowly it answered.
                timed.append((frames - 1, len(lines) + 1, f"{frames - 1} await net"))
            timed.append((frames - 1, len(lines) + 2, f"{frames - 1} end"))
            lines = [line for _, _, line in sorted(timed)]
            frames += FRAME_GUARD
        command = [self.game.binary, "--headless", *reach, "--data-dir", self.data_dir,
                   "--resources", resources or self.game.bundle, "--frames", str(frames)]
        if script is not None:
            path = os.path.join(self.folder, f"touches{self.count}.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write("".join(line + "\n" for line in lines))
            command += ["--input", path]
        if not script_frames:
            for frame, name in (shots or {}).items():
                command += ["--screenshot", f"{frame}:{paths[name]}"]
        return command, paths

    def set_integers(self, values):
        """Stores integer settings ({key: value}) between runs, as the game would."""
        self._set_settings(values, 1)

    def set_strings(self, values):
        """Stores string settings ({key: value}) between runs, as the game would."""
        self._set_settings(values, 2)

    def _set_settings(self, values, kind):
        path = os.path.join(self.data_dir, "UserDefaults.sqlite")
        assert os.path.exists(path), "a first run makes the settings store"
        with contextlib.closing(sqlite3.connect(path)) as db:
            with db:
                db.executemany("INSERT OR REPLACE INTO defaults (key, kind, value) VALUES (?, ?, ?)",
                               [(key, kind, value) for key, value in values.items()])

    def settings(self):
        """Every key of the settings store with its value."""
        path = os.path.join(self.data_dir, "UserDefaults.sqlite")
        if not os.path.exists(path):
            return {}
        with contextlib.closing(sqlite3.connect(f"file:{path}?mode=ro", uri=True)) as db:
            return dict(db.execute("SELECT key, value FROM defaults"))


class Started(subprocess.Popen):
    """A game left running (Session.start): its log is read on a thread of its own, so
    every wait for a line is bounded by the clock."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.log = []
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.stdout:
            self._lines.put(line)
        self._lines.put(None)

    def text(self):
        return "".join(self.log)

    def read_until(self, pattern, seconds=LOG_LINE_SECONDS, what=None):
        """Reads the log until a line matches the regular expression (its match), the game
        ends (None) or seconds pass (the test fails, saying what it waited for and how
        long)."""
        started = time.monotonic()
        while True:
            left = started + seconds - time.monotonic()
            try:
                line = self._lines.get(timeout=max(left, 0))
            except queue.Empty:
                raise AssertionError(f"waited {time.monotonic() - started:.0f} s for {what or f'a log line /{pattern}/'}; "
                                     f"the touch script's await under way: {await_under_way(self.text()) or 'none'}"
                                     f"\n{self.text()}") from None
            if line is None:
                self._lines.put(None)  # the end stays there for the next read
                return None
            self.log.append(line)
            found = re.search(pattern, line)
            if found:
                return found

    def read_to_end(self, seconds=RUN_SECONDS):
        """Reads the log until the game ends (its exit status), or fails after seconds."""
        self.read_until(r"(?!)", seconds, what="the game's end")
        return self.wait(timeout=60)

    def end(self, sig=None):
        """Kills the game (SIGKILL unless another signal is given) and waits for it."""
        self.send_signal(sig if sig is not None else signal.SIGKILL)
        self.wait(timeout=60)
        self._reader.join(timeout=60)
        self.stdout.close()


def level_bundle(bundle, folder, level, columns):
    """The bundle's files linked into folder, with the columns of level's row of the level
    table set to the values given ({column: value}); folder."""
    bundle = os.path.abspath(bundle)
    os.makedirs(os.path.join(folder, "xml"))
    for name in os.listdir(bundle):
        if name != "xml":
            os.symlink(os.path.join(bundle, name), os.path.join(folder, name))
    for name in os.listdir(os.path.join(bundle, "xml")):
        if name != "guanka.xml":
            os.symlink(os.path.join(bundle, "xml", name), os.path.join(folder, "xml", name))
    table = ElementTree.parse(os.path.join(bundle, "xml", "guanka.xml"))
    row = next(r for r in table.getroot() if r.get("guanka_id") == str(level))
    for column, value in columns.items():
        row.set(column, value)
    table.write(os.path.join(folder, "xml", "guanka.xml"), encoding="UTF-8", xml_declaration=True)
    return folder


class Savlen:
    def __init__(self, binary, root, bundle):
        self.binary, self.root, self.bundle = binary, root, bundle

    @staticmethod
    def from_argv():
        assert len(sys.argv) >= 4, "usage: test.py <savlen> <source root> <bundle folder>"
        return Savlen(*sys.argv[1:4])

    @contextlib.contextmanager
    def session(self):
        with tempfile.TemporaryDirectory(prefix="savlen-e2e-") as folder:
            yield Session(self, folder)

    def run_raw(self, *arguments, timeout=120):
        """savlen with exactly these arguments (for refused command lines)."""
        result = subprocess.run([self.binary, *arguments], env=ENVIRONMENT, capture_output=True, text=True,
                                timeout=timeout)
        return Run(result, {})


# --- the day's promotions ------------------------------------------------------------------
def skip_promotions(session, server, db, user_id):
    """This player's online starts today show no promotion (the pop-up would take the
    script's taps): the test server counts today's sequence as begun, and the client
    has shown it to its end ("xsggdjb" 3). Call again after moving the server's clock."""
    now = server.first("ios/time.lua")
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT OR REPLACE INTO promotion_days (user_id, day) VALUES (?, ?)",
                      (user_id, time.strftime("%Y-%m-%d", time.localtime(now))))
    session.set_integers({"xsggdjb": 3})


# --- the test server's store and the channel kit's account --------------------------------
KIT_ACCOUNT = "chankit.localAccount"


def server_values(db_path, user):
    """What the test server holds of a player: {(group, member): value}."""
    with contextlib.closing(sqlite3.connect(db_path)) as db:
        return {(group, member): value for group, member, value in db.execute(
            "SELECT grp, member, value FROM player_values WHERE user_id = ?", (user,))}


def seed_server_values(db_path, user, values):
    """Sets a player's values on the test server ({(group, member): value})."""
    with contextlib.closing(sqlite3.connect(db_path)) as db, db:
        db.executemany("INSERT OR REPLACE INTO player_values (user_id, grp, member, value) VALUES (?, ?, ?, ?)",
                       [(user, group, member, value) for (group, member), value in values.items()])


def copy_kit_account(source, target):
    """Gives target's store the channel kit's account of source's: the same player, as the
    kit gives it on every device."""
    with contextlib.closing(sqlite3.connect(os.path.join(source.data_dir, "UserDefaults.sqlite"))) as db:
        row = db.execute("SELECT kind, value FROM defaults WHERE key = ?", (KIT_ACCOUNT,)).fetchone()
    assert row is not None, "the source logged in through the channel kit"
    with contextlib.closing(sqlite3.connect(os.path.join(target.data_dir, "UserDefaults.sqlite"))) as db, db:
        db.execute("INSERT OR REPLACE INTO defaults (key, kind, value) VALUES (?, ?, ?)", (KIT_ACCOUNT, *row))
