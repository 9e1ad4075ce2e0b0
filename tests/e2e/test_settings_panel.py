"""The settings panel from the main menu: the avatar chooser picks a picture, a typed
nickname is stored when Return closes the keyboard, and the panel looks finished."""
from savlen_e2e import Savlen

# The menu shows once the start screen's cover has left (about 50 frames after start).
SETTINGS = ["5 tap @Button_Kaishi", "80 tap @Image_tx01", "105 tap @Button_szxtan01",
            # Avatar 5: the middle of the chooser's second row.
            "115 tap 425 285",
            # The default name goes first (five characters), then the new one.
            "125 tap @TextField_wzmz01", *["128 key backspace"] * 5, "130 type 大厨 Li", "132 key enter",
            "140 probe @Image_sztp01"]

game = Savlen.from_argv()
with game.session() as s:
    # A player who has seen the first map guide (its road is tested on its own).
    s.run(frames=2).ok()
    s.set_integers({"mapGuide_1": 1})
    run = s.run(frames=150, script=SETTINGS, shots={148: "settings"}).ok()
    assert not run.logged("has no widget"), run.describe()
    settings = s.settings()
    assert settings.get("user_name") == "大厨 Li", settings.get("user_name")
    assert int(settings.get("UserTouXiang", 0)) == 5, settings.get("UserTouXiang")
    shot = run.shot("settings")
    # The large avatar shows picture 5, on its honey-yellow badge.
    avatar = shot.at_widget(run, "Image_sztp01")
    assert avatar[0] > 180 and avatar[1] > 120 and avatar[2] < 120, avatar
    # The cream board of the panel behind it.
    board = shot.at_design(300, 108)
    assert min(board[:3]) > 200, board
