"""A run that cannot give what was asked for says so on stderr and exits non-zero:
a screenshot that could not be written or would never be taken, and a touch script
that is not a readable regular text file."""
import os
import subprocess
import sys
import tempfile

savlen, root = sys.argv[1], sys.argv[2]
env = dict(os.environ, EGL_PLATFORM="surfaceless", ALSOFT_DRIVERS="null")


def run(*arguments):
    return subprocess.run([savlen, "--headless", "--offline", "--resources", os.path.join(root, "resources"),
                           *arguments], env=env, capture_output=True, text=True, timeout=120)


def refused(result, status, *words):
    where = f"exit {result.returncode}\nstdout: {result.stdout}\nstderr: {result.stderr}"
    assert result.returncode == status, where
    for word in words:
        assert word in result.stderr, f"'{word}' missing on stderr; " + where
    assert "screenshot: " not in result.stdout, "a screenshot was reported: " + where


with tempfile.TemporaryDirectory() as tmp:
    data = ["--data-dir", tmp]

    # A full disk: the screenshot is not reported as written, and the run ends there.
    refused(run(*data, "--frames", "30", "--screenshot", "2:/dev/full"), 1, "screenshot", "/dev/full")
    assert os.path.exists("/dev/full")

    # Frames count from 0: with --frames 3 there is no frame 3.
    never = os.path.join(tmp, "never.png")
    refused(run(*data, "--frames", "3", "--screenshot", "3:" + never), 2, "--frames")
    assert not os.path.exists(never)

    # Touch scripts: errors that end the run go to stderr, not among the log lines.
    script = os.path.join(tmp, "touches.txt")
    with open(script, "w") as f:
        f.write("3 tap 1 2\n")
    bad = run(*data, "--frames", "3", "--input", script)
    refused(bad, 2, "touches.txt:1:")
    assert "touches.txt:1:" not in bad.stdout, bad.stdout

    fifo = os.path.join(tmp, "fifo")
    os.mkfifo(fifo)
    for path in (tmp, fifo, "/dev/zero"):
        refused(run(*data, "--frames", "3", "--input", path), 2, path, "not a regular file")
    refused(run(*data, "--frames", "3", "--input", ""), 2, "--input")

    # A byte-order mark from an editor is no error.
    with open(script, "w", encoding="utf-8-sig") as f:
        f.write("1 down 10 10\n2 up 10 10\n")
    shot = os.path.join(tmp, "shot.png")
    good = run(*data, "--frames", "3", "--input", script, "--screenshot", "2:" + shot)
    assert good.returncode == 0, good.stdout + good.stderr
    assert "screenshot: " + shot in good.stdout, good.stdout
    assert os.path.getsize(shot) > 0
print("ok")
