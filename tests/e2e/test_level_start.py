"""From the main menu into a level: the level start panel shows the chosen level, its
start button pays the stamina once and sets the play layer up with the level, in the
restaurant furnished from the player's state; the pause button opens the pause menu."""
from savlen_e2e import Savlen

# The menu shows once the start screen's cover has left (about 50 frames after start).
LEVEL = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "108 probe @Image_14_board",
         "110 await @Button_14_quding", "110 tap @Button_14_quding",
         "128 probe @Button_pause", "130 tap @Button_pause", "160 probe @Button_jixuyouxi"]

game = Savlen.from_argv()
with game.session() as s:
    # A player past level 1's guide (its own road is tested on its own): a first start
    # makes the new player, then the guide is marked done.
    s.run(frames=60).ok()
    s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})
    run = s.run(frames=110, script=LEVEL[:3], shots={108: "start"}).ok()
    start = run.shot("start")
    # The level start's cream board over the dimmed main menu, the level's number in gold.
    # (in its empty lower left corner: the dish and the buttons fill the middle)
    x, y = run.where("Image_14_board")
    board = start.at_design(x - 240, y - 140)
    assert min(board[:3]) > 200 and board[2] < board[0], board
    assert s.settings().get("tili", 30) == 30, "opening the level start pays nothing"

    run = s.run(frames=130, script=LEVEL[:6], shots={129: "level"}, script_frames=True).ok()
    assert not run.logged("has no widget"), "the layout holds every widget the level looks up\n" + run.describe()
    assert not run.logged("no armature data"), run.describe()
    settings = s.settings()
    assert settings["tili"] == 25, settings.get("tili")
    assert settings["tilibuzu"] > 0, "the payment starts the stamina's regrowth"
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

    # Paused: the pause menu's continue button, green on its cream board, over the level.
    run = s.run(frames=162, script=LEVEL, shots={161: "paused"}, script_frames=True).ok()
    assert s.settings()["tili"] == 20, "each level start pays once"
    paused = run.shot("paused")
    # The dimmed level under the menu is saved opaque, as a window shows it.
    assert all(row[i] == 255 for row in paused.rows for i in range(3, len(row), 4)), "screenshot not opaque"
    go_on = paused.at_widget(run, "Button_jixuyouxi")
    assert go_on[1] > go_on[0] and go_on[1] > go_on[2], go_on
