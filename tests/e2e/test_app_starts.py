"""The executable runs headless for a fixed number of frames and saves a screenshot,
and refuses bad options with a non-zero exit."""
from savlen_e2e import Savlen

game = Savlen.from_argv()
with game.session() as s:
    first = s.run(frames=3, shots={2: "first"}).ok()
    assert "screenshot: " + first.shots["first"] in first.stdout, first.describe()
    pixel = first.shot("first").at(10, 10)
    assert pixel[3] == 255, pixel
    assert pixel != (0, 0, 0, 255), "frame was never drawn"

    # A scripted touch in window pixels reaches the scene: with --show-touches a marker
    # follows it to (200, 150).
    touched = s.run(frames=12, script=["# tap then drag", "3 down 100 100", "5 move 200 150", "8 up 200 150"],
                    shots={2: "early", 11: "touched"}, args=["--show-touches"]).ok()
    # Every --screenshot of a run is written, each of its own frame.
    for name in ("early", "touched"):
        assert "screenshot: " + touched.shots[name] in touched.stdout, touched.describe()
    assert touched.shot("early").at(200, 150) != touched.shot("touched").at(200, 150), "both files hold one frame"
    assert touched.shot("touched").at(200, 150) == (255, 255, 255, 255), touched.shot("touched").at(200, 150)
    still = first.shot("first").at(100, 100)
    assert touched.shot("touched").at(100, 100) == still, "the marker must have left the first touch"

    bad = s.run(frames=3, script=["3 poke 1 2"], script_frames=False)  # the file as given
    bad.failed(2, ".txt:1: expected")

bad = game.run_raw("--frames", "many")
assert bad.returncode != 0, "a bad option must fail"
assert "--frames" in bad.stderr, bad.stderr
print("ok")
