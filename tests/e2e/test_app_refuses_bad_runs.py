"""A run that cannot give what was asked for says so on stderr and exits non-zero:
a screenshot that could not be written or would never be taken, a touch script
that is not a readable regular text file, and a resource folder that is missing or empty."""
import os

from savlen_e2e import Savlen


def refused(run, status, *words):
    run.failed(status, *words)
    assert "screenshot: " not in run.stdout, "a screenshot was reported: " + run.describe()


game = Savlen.from_argv()
with game.session() as s:
    never = os.path.join(s.folder, "never.png")
    # A full disk: the screenshot is not reported as written, and the run ends there.
    refused(s.run(30, args=["--screenshot", "2:/dev/full"]), 1, "screenshot", "/dev/full")
    assert os.path.exists("/dev/full")

    # One of several screenshots failing fails the run, after the ones before it were written.
    before = os.path.join(s.folder, "before.png")
    partly = s.run(30, args=["--screenshot", "1:" + before, "--screenshot", "2:/dev/full"])
    partly.failed(1, "screenshot", "/dev/full")
    assert "screenshot: " + before in partly.stdout and os.path.getsize(before) > 0, partly.describe()
    assert "screenshot: /dev/full" not in partly.stdout, partly.describe()

    # The same file twice would keep only the later frame.
    refused(s.run(3, args=["--screenshot", "1:" + never, "--screenshot", "2:" + never]), 2, "twice")

    # Frames count from 0: with --frames 3 there is no frame 3.
    refused(s.run(3, args=["--screenshot", "3:" + never]), 2, "--frames")
    assert not os.path.exists(never)

    # Touch scripts: errors that end the run go to stderr, not among the log lines.
    bad = s.run(3, script=["3 poke 1 2"], script_frames=False)  # the file as given
    refused(bad, 2, ".txt:1:")
    assert ".txt:1:" not in bad.stdout, bad.stdout

    fifo = os.path.join(s.folder, "fifo")
    os.mkfifo(fifo)
    for path in (s.folder, fifo, "/dev/zero"):
        refused(s.run(3, args=["--input", path]), 2, path, "not a regular file")
    refused(s.run(3, args=["--input", ""]), 2, "--input")

    # Without its resources the game cannot start: the folder is named, and nothing runs.
    empty = os.path.join(s.folder, "empty-resources")
    os.mkdir(empty)
    for folder, why in ((os.path.join(s.folder, "no-such-folder"), "does not exist"), (empty, "is empty")):
        refused(s.run(3, resources=folder), 1, "resource folder " + folder, why)

    # A byte-order mark from an editor is no error.
    good = s.run(3, script="\ufeff1 down 10 10\n2 up 10 10\n", shots={2: "shot"}).ok()
    assert "screenshot: " + good.shots["shot"] in good.stdout, good.describe()
    assert os.path.getsize(good.shots["shot"]) > 0
print("ok")
