"""Scripted input in design points and on named nodes: a tap by name reaches the
node's listener, taps and drags land where the design coordinates say, and a tap on
a name the scene lacks ends the run with the reason."""
from savlen_e2e import Savlen, near

MARKER = (255, 255, 255)

game = Savlen.from_argv()
with game.session() as s:
    # The start screen's button is named "Button_Kaishi": a tap on the name ends on it.
    run = s.run(frames=10, script=["4 tap @Button_Kaishi"]).ok()
    assert run.logged("savlen: Button_Kaishi ENDED"), run.describe()
    # A tap beside it ends elsewhere; with --show-touches a marker shows where.
    run = s.run(frames=10, script=["4 tap 400 300"], shots={9: "tap"}, args=["--show-touches"]).ok()
    assert not run.logged("Button_Kaishi ENDED"), run.describe()
    # Design points: origin bottom left, y up; the marker is centred on the touch.
    assert near(run.shot("tap").at_design(400, 300), MARKER), run.shot("tap").at_design(400, 300)

    # A drag moves the marker along and leaves it at the end point.
    drag = ["2 drag 100 400 300 100 8"]
    middle = s.run(frames=7, script=drag, shots={6: "middle"}, args=["--show-touches"]).ok().shot("middle")
    assert near(middle.at_design(200, 250), MARKER), middle.at_design(200, 250)
    end = s.run(frames=20, script=drag, shots={19: "end"}, args=["--show-touches"]).ok().shot("end")
    assert near(end.at_design(300, 100), MARKER), end.at_design(300, 100)
    assert not near(end.at_design(100, 400), MARKER), "the marker stayed at the start"

    # A name the running scene lacks: the run stops there with the reason on stderr.
    missing = s.run(frames=30, script=["3 tap @Button_nowhere", "9 tap @Button_Kaishi"])
    missing.failed(1, "@Button_nowhere", "frame 3", "no node of that name")
    assert not missing.logged("Button_Kaishi ENDED"), missing.describe()

    # An await is bounded by the clock, whatever number of frames passes meanwhile; the
    # run that it ends says which await and how long it waited.
    late = s.run(frames=40, script=["5 await @Button_nowhere 2", "30 tap @Button_Kaishi"])
    late.failed(1, "the touch script's await at frame 5: @Button_nowhere did not come within 2 s (it waited 2.")
    assert not late.logged("Button_Kaishi ENDED"), late.describe()
    # Frames shown (--frames) that run out while an await still waits fail the run: what
    # the script waited for never came.
    cut = s.run(frames=20, script=["5 await @Button_nowhere 100", "30 tap @Button_Kaishi"], script_frames=False)
    cut.failed(1, "await at frame 5 for @Button_nowhere was still waiting when the run ended after 20 frames "
               "(it waited ")
    # A run that outlasts its own bound is ended, naming the await under way.
    try:
        s.run(frames=40, script=["5 await @Button_nowhere 100"], timeout=5)
        raise SystemExit("a run past its bound was not ended")
    except AssertionError as ended:
        assert "the run was still going after 5 s and was ended; the touch script's await under way: " \
               "@Button_nowhere (the await at frame 5)" in str(ended), ended
print("ok")
