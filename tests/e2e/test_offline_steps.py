"""Offline, a step that needs the game server says so at once and spends nothing: the
diamond slot machine of the activities hub, tapped by a player with diamonds, shows the
prompt that the step needs the server, and the store keeps every diamond."""
from savlen_e2e import Savlen, near

TOLD = "这一步需要连接服务器，请联网后重新进入游戏"
# The prompt bubble's cream, over the reels' dark frame.
BUBBLE = (255, 243, 214)
# Offline start, the menu's activities hub, its slot machine tile (tapped where it
# stands: the hub's tiles share names with the menu's buttons), then the draw.
SPIN = ["5 tap @Button_Kaishi", "60 await @Button_hd01", "80 tap @Button_hd01", "90 await @Panel_jchd",
        "110 tap 605 160", "120 await @Button_choujiang", "140 tap @Button_choujiang"]


def value(settings, key):
    return int(settings.get(key, 0))


game = Savlen.from_argv()
with game.session() as s:
    s.run(frames=60).ok()
    s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1, "zuanshi": 100})
    before = s.settings()
    run = s.run(frames=220, script=SPIN, shots={138: "before", 160: "told"}).ok()
    assert run.logged(f'ChouZuanShi: a draw needs the game server, and the game plays offline: '
                      f'the player is told "{TOLD}"'), run.describe()
    assert not run.logged("a network problem is not shown"), run.describe()
    assert not run.logged("prompt not shown"), run.describe()
    assert not run.logged("ChouZuanShi: draw 1 rolled"), run.describe()
    # The bubble stands over the machine (grown within a tenth of a second).
    spot = (425, 300)
    assert not near(run.shot("before").at_design(*spot), BUBBLE, 20), run.shot("before").at_design(*spot)
    assert near(run.shot("told").at_design(*spot), BUBBLE, 20), run.shot("told").at_design(*spot)
    after = s.settings()
    assert value(after, "zuanshi") == value(before, "zuanshi") == 100, (before.get("zuanshi"), after.get("zuanshi"))
print("ok")
