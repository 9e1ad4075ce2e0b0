"""The server's announcement over the start screen, the recipe book's help page from the
start screen, and the recipe book over a running level."""
import os
import sys

from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

LEVEL = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "108 probe @Image_14_board",
         "110 await @Button_14_quding", "110 tap @Button_14_quding",
         "128 probe @Button_pause"]

game = Savlen.from_argv()
server = GameServerProcess("--announcement", "新菜上线：番茄牛腩锅！")
try:
    with game.session() as s:
        # The board with the server's text on its paper, over the start screen.
        run = s.run(frames=120, script=["110 probe @Label_ggwb01"], shots={118: "notice"}, server=server.base).ok()
        paper = run.shot("notice").at_design(425, 150)
        assert min(paper[:3]) > 220, paper
        # Closed, the start screen's help opens the book on its help page.
        run = s.run(frames=200, script=["120 tap @Button_guanbi", "140 tap @Button_bangzhu", "185 probe @Label_bz_1"],
                    shots={190: "help"}, server=server.base).ok()
        assert run.logged("savlen: Button_guanbi ENDED"), run.describe()
        assert not run.logged("ShiPuLayer: no"), run.describe()
        page = run.shot("help").at_design(237, 60)
        assert min(page[:3]) > 220, page
finally:
    server.stop()

with game.session() as s:
    # A player past level 1's guide (its own road is tested on its own).
    s.run(frames=60).ok()
    s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})
    # The recipe button opens the book over the paused level; its close button resumes it.
    run = s.run(frames=200, script=LEVEL + ["130 tap @Button_anniu_4", "160 probe @Label_1_4",
                                            "170 tap @Button_guanbi", "190 tap @Button_pause"],
                shots={165: "book"}, script_frames=True).ok()
    assert run.logged("savlen: Button_guanbi ENDED"), run.describe()
    assert not run.logged("ShiPuLayer: no"), run.describe()
    assert not run.logged("has no widget"), run.describe()
    card = run.shot("book").at_design(237, 400)
    assert card[0] > 200 and card[1] > 190 and card[2] > 150, card
print("ok")
