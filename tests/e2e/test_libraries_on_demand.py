"""A headless, offline run loads neither the window library nor the HTTP library (each
pulls in dozens more), nor the crypto library (for base64 text only); the sound-file
decoder is loaded for the title's music. A window still opens through the window
library loaded when first needed."""
import os
import subprocess
import tempfile

from savlen_e2e import ENVIRONMENT, Savlen

game = Savlen.from_argv()
with tempfile.TemporaryDirectory(prefix="savlen-e2e-") as folder:
    command = [game.binary, "--headless", "--offline", "--data-dir", os.path.join(folder, "data"),
               "--resources", game.bundle, "--frames", "20"]
    # The dynamic loader names every library it loads, at start and later.
    result = subprocess.run(command, env=dict(ENVIRONMENT, LD_DEBUG="files"), capture_output=True, text=True,
                            timeout=240)
    assert result.returncode == 0, result.stderr[-4000:]
    loaded = [line for line in result.stderr.splitlines() if "file=" in line and "[0];  " in line]
    assert loaded, "the loader printed nothing: " + result.stderr[-2000:]
    for library, wanted in (("libSDL2-2.0.so", False), ("libcurl.so", False), ("libcrypto.so", False),
                            ("libsndfile.so", True), ("libEGL.so", True)):
        found = [line for line in loaded if "file=" + library in line]
        assert bool(found) == wanted, (library, "loaded" if found else "not loaded", found[:3])
    assert "cannot load" not in result.stdout, result.stdout[-2000:]
    assert "cannot decode sound file" not in result.stdout, result.stdout[-2000:]

    # A window still opens through the library loaded on demand (SDL2's offscreen
    # video driver: a window without a display), and draws.
    windowed = dict(ENVIRONMENT, DISPLAY=":97", SDL_VIDEODRIVER="offscreen")
    # The offscreen video driver leaks two small blocks at exit (also without loading on
    # demand) that the leak checker cannot attribute to a library: not this test's subject.
    windowed["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    windowed.pop("WAYLAND_DISPLAY", None)
    shot = os.path.join(folder, "window.png")
    result = subprocess.run([game.binary, "--offline", "--data-dir", os.path.join(folder, "data"), "--resources",
                             game.bundle, "--frames", "3", "--screenshot", "2:" + shot],
                            env=windowed, capture_output=True, text=True, timeout=240)
    assert result.returncode == 0, result.stdout[-2000:] + result.stderr[-2000:]
    assert os.path.getsize(shot) > 0
print("ok")
