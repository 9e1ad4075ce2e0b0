"""scripts/run, the README's run command, plays online by default: it starts the test
game server on a free port with its database and log in the game's data folder, points
the game at it, and stops it when the game ends, however it ends. The test drives the
script's own start-up with this build's game (SAVLEN_RUN_BUILD: nothing is installed or
built), headless, as on a machine without a display."""
import contextlib
import os
import re
import signal
import sqlite3
import subprocess
import tempfile
import time

from savlen_e2e import ENVIRONMENT, Savlen

game = Savlen.from_argv()
SCRIPT = os.path.join(game.root, "scripts", "run")
BUILD = os.path.dirname(os.path.dirname(os.path.abspath(game.binary)))
assert os.path.samefile(os.path.join(BUILD, "resources"), game.bundle), (BUILD, game.bundle)
ENV = {name: value for name, value in ENVIRONMENT.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
ENV["SAVLEN_RUN_BUILD"] = BUILD
# Past the start screen's announcement and its start button, the kit's login reaches the
# server; the run ends once every request has its reply.
LOGIN = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi", "200 await net"]


def touch_script(folder, lines):
    path = os.path.join(folder, "touches.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in lines))
    return path


def run_script(folder, *args, **kwargs):
    return subprocess.run([SCRIPT, "--data-dir", os.path.join(folder, "data"), "--frames", "100000", *args],
                          env=ENV, capture_output=True, text=True, timeout=600, **kwargs)


def server_pid(output):
    found = re.search(r"^game server: http://127\.0\.0\.1:\d+/zrelease/ \(pid (\d+);", output, re.M)
    assert found, output
    return int(found.group(1))


def gone(pid, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.05)
    return False


with tempfile.TemporaryDirectory(prefix="savlen-run-") as folder:
    data = os.path.join(folder, "data")
    played = run_script(folder, "--input", touch_script(folder, LOGIN + ["220 end"]))
    output = played.stdout + played.stderr
    assert played.returncode == 0, output
    assert "BeginLayer: login accepted" in output, output
    assert "no display: ran headless; last frame saved to " in output, output
    pid = server_pid(output)
    assert gone(pid), "the server outlived the game"
    with open(os.path.join(data, "gameserver.log"), encoding="utf-8") as f:
        log = f.read()
    # A request is logged once it is answered.
    assert "gameserver: POST '/zrelease/user/user_login.lua'" in log, log
    with contextlib.closing(sqlite3.connect(os.path.join(data, "gameserver.sqlite"))) as db:
        assert db.execute("SELECT COUNT(*) FROM accounts").fetchone()[0] == 1

    # A game that fails stops the server too, and its status is the script's.
    failed = run_script(folder, "--input", os.path.join(folder, "no-such-script.txt"))
    assert failed.returncode != 0, failed.stdout
    assert gone(server_pid(failed.stdout + failed.stderr)), "the server outlived a failed game"

    # Ctrl-C reaches the whole foreground group, and a signal may reach the script alone
    # (a closed terminal): either way the game and the server end with it.
    for signum, to_group in ((signal.SIGINT, True), (signal.SIGTERM, False)):
        waiting = subprocess.Popen([SCRIPT, "--data-dir", data, "--frames", "100000", "--input",
                                    touch_script(folder, LOGIN + ["300 await @No_such_widget 600"])],
                                   env=ENV, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
        lines = []
        for line in waiting.stdout:
            lines.append(line)
            if "BeginLayer: login accepted" in line:
                break
        assert lines and "login accepted" in lines[-1], "".join(lines)
        (os.killpg if to_group else os.kill)(waiting.pid, signum)
        rest = waiting.communicate(timeout=60)[0]
        assert waiting.returncode == 128 + signum, (signum, "".join(lines) + rest)
        assert "game server stopped" in rest, "".join(lines) + rest
        assert gone(server_pid("".join(lines))), "the server outlived the script"
        try:
            os.killpg(waiting.pid, 0)
            raise AssertionError("a process of the script's group is left: %s" % "".join(lines) + rest)
        except ProcessLookupError:
            pass
    # Each start played against the same database: the same account logged in again.
    with contextlib.closing(sqlite3.connect(os.path.join(data, "gameserver.sqlite"))) as db:
        assert db.execute("SELECT COUNT(*) FROM accounts").fetchone()[0] == 1

    # --offline and --server URL start no server.
    offline = run_script(folder, "--offline", "--input", touch_script(folder, ["130 end"]))
    assert offline.returncode == 0, offline.stdout + offline.stderr
    assert not re.search(r"^game server", offline.stdout, re.M), offline.stdout
    assert "no game server is configured" in offline.stdout, offline.stdout
print("ok")
