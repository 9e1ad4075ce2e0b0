"""Scripted input in design points and on named nodes: a tap by name reaches the
node's listener, taps and drags land where the design coordinates say, and a tap on
a name the scene lacks ends the run with the reason."""
from savlen_e2e import Savlen, near

MARKER = (255, 255, 255)

game = Savlen.from_argv()
with game.session() as s:
    # The empty scene's brown square is named "Button_target": a tap on the name ends on it.
    run = s.run(frames=10, script=["4 tap @Button_target"]).ok()
    assert run.logged("savlen: Button_target ENDED"), run.describe()
    # A tap beside it ends elsewhere.
    run = s.run(frames=10, script=["4 tap 400 300"], shots={9: "tap"}).ok()
    assert not run.logged("Button_target ENDED"), run.describe()
    # Design points: origin bottom left, y up; the marker is centred on the touch.
    assert near(run.shot("tap").at_design(400, 300), MARKER), run.shot("tap").at_design(400, 300)

    # A drag moves the marker along and leaves it at the end point.
    drag = ["2 drag 100 400 300 100 8"]
    middle = s.run(frames=7, script=drag, shots={6: "middle"}).ok().shot("middle")
    assert near(middle.at_design(200, 250), MARKER), middle.at_design(200, 250)
    end = s.run(frames=20, script=drag, shots={19: "end"}).ok().shot("end")
    assert near(end.at_design(300, 100), MARKER), end.at_design(300, 100)
    assert not near(end.at_design(100, 400), MARKER), "the marker stayed at the start"

    # A name the running scene lacks: the run stops there with the reason on stderr.
    missing = s.run(frames=30, script=["3 tap @Button_nowhere", "9 tap @Button_target"])
    missing.failed(1, "@Button_nowhere", "frame 3", "no node of that name")
    assert not missing.logged("Button_target ENDED"), missing.describe()
print("ok")
