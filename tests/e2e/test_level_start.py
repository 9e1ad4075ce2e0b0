"""From the main menu into a level: the level start sets the play layer up with the
chosen level and shows the restaurant, furnished from the player's state."""
from savlen_e2e import Savlen

LEVEL = ["5 tap @Button_Kaishi", "30 tap @Button_guanka", "40 tap @Button_14_quding"]

game = Savlen.from_argv()
with game.session() as s:
    run = s.run(frames=60, script=LEVEL, shots={59: "level"}).ok()
    assert run.logged("stand-in PauseLayer: setGuanKaInfo 1"), run.describe()
    assert run.logged("stand-in PauseLayer: startGuanKa"), run.describe()
    assert not run.logged("has no widget"), "the layout holds every widget the level looks up\n" + run.describe()
    assert not run.logged("no armature data"), run.describe()
    level = run.shot("level")
    # The belt (slate grey) runs across the counter; the floor below is light tiles.
    belt = level.at_design(425, 246)
    assert max(belt[:3]) < 140 and abs(belt[0] - belt[2]) < 40, belt
    floor = level.at_design(320, 150)
    assert min(floor[:3]) > 180, floor
