"""From the main menu into a level: the level start sets the play layer up with the
chosen level and shows the restaurant, furnished from the player's state."""
from savlen_e2e import Savlen

# The menu shows once the start screen's cover has left (about 50 frames after start).
LEVEL = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "90 tap @Button_14_quding", "108 probe @Button_pause"]

game = Savlen.from_argv()
with game.session() as s:
    run = s.run(frames=110, script=LEVEL, shots={109: "level"}).ok()
    assert run.logged("stand-in PauseLayer: setGuanKaInfo 1"), run.describe()
    assert run.logged("stand-in PauseLayer: startGuanKa"), run.describe()
    assert not run.logged("has no widget"), "the layout holds every widget the level looks up\n" + run.describe()
    assert not run.logged("no armature data"), run.describe()
    level = run.shot("level")
    # The furnishings at their first stage: the slate-grey belt across the counter, the
    # red seats, the cream wall behind them (above the drinks' shelf).
    belt = level.at_design(425, 246)
    assert max(belt[:3]) < 140 and abs(belt[0] - belt[2]) < 40, belt
    seat = level.at_design(60, 320)
    assert seat[0] > 140 and seat[1] < 100 and seat[2] < 100, seat
    wall = level.at_design(780, 380)
    assert min(wall[:3]) > 180, wall
    # The pause button, found by name: the layout's orange round button.
    pause = level.at_widget(run, "Button_pause")
    assert pause[0] > 200 and 100 < pause[1] < 200 and pause[2] < 90, pause
