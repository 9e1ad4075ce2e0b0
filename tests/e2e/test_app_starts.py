"""The executable runs headless for a fixed number of frames and saves a screenshot,
and refuses bad options with a non-zero exit."""
import os
import subprocess
import sys
import tempfile

from pngfile import read_png

savlen, root = sys.argv[1], sys.argv[2]


def read_png_pixel(path, x, y):
    return read_png(path).pixel(x, y)


env = dict(os.environ, EGL_PLATFORM="surfaceless", ALSOFT_DRIVERS="null")
with tempfile.TemporaryDirectory() as tmp:
    shot = os.path.join(tmp, "shot.png")
    run = subprocess.run([savlen, "--headless", "--offline", "--data-dir", tmp, "--resources",
                          os.path.join(root, "resources"), "--frames", "3", "--screenshot", "2:" + shot],
                         env=env, capture_output=True, text=True, timeout=240)
    assert run.returncode == 0, run.stdout + run.stderr
    assert os.path.exists(shot), "no screenshot written: " + run.stdout
    pixel = read_png_pixel(shot, 10, 10)
    assert pixel[3] == 255, pixel
    assert pixel != (0, 0, 0, 255), "frame was never drawn"

    # A scripted touch reaches the scene: the marker follows it to window pixel (200, 150).
    script = os.path.join(tmp, "touches.txt")
    with open(script, "w") as f:
        f.write("# tap then drag\n3 down 100 100\n5 move 200 150\n8 up 200 150\n")
    touched = os.path.join(tmp, "touched.png")
    run = subprocess.run([savlen, "--headless", "--offline", "--data-dir", tmp, "--frames", "12",
                          "--input", script, "--screenshot", "11:" + touched],
                         env=env, capture_output=True, text=True, timeout=240)
    assert run.returncode == 0, run.stdout + run.stderr
    assert read_png_pixel(touched, 200, 150) == (255, 255, 255, 255), read_png_pixel(touched, 200, 150)
    assert read_png_pixel(touched, 100, 100) == pixel, "the marker must have left the first touch"

    with open(script, "w") as f:
        f.write("3 tap 1 2\n")
    bad_script = subprocess.run([savlen, "--headless", "--frames", "3", "--input", script],
                                env=env, capture_output=True, text=True, timeout=120)
    assert bad_script.returncode == 2, bad_script.returncode
    assert "touches.txt:1:" in bad_script.stdout, bad_script.stdout

    bad = subprocess.run([savlen, "--frames", "many"], env=env, capture_output=True, text=True, timeout=60)
    assert bad.returncode != 0, "a bad option must fail"
    assert "--frames" in bad.stderr, bad.stderr
print("ok")
