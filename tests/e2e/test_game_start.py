"""The game starts on its start screen, loads its screens and reaches the main menu,
offline and through the channel kit's login against the test game server; the main
menu's buttons open their screens; --seed fixes the game's draws."""
import os
import re
import sys

from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

START = "5 tap @Button_Kaishi"

game = Savlen.from_argv()
with game.session() as s:
    plain = s.run(frames=300).ok()
    assert plain.logged("design size 850 x 510, policy EXACT_FIT"), plain.describe()
    seeds = re.findall(r"random seed (\d+)", plain.stdout)
    assert len(seeds) == 1, plain.describe()

    # Offline, a new player's first menu runs the first map guide: a tap anywhere, the lit
    # level image, then the level panel's start button (once the panel has popped in)
    # start level 1; the guide's taps reach only what it lights.
    guided = s.run(frames=260, script=[START, "100 tap 425 460", "140 tap @Button_menu_8", "180 tap @Image_yigk1_0",
                                       "240 tap @Button_14_quding"], shots={236: "guide"}).ok()
    assert not guided.logged("savlen: Button_menu_8 ENDED") and not guided.logged("ShangDian"), guided.describe()
    assert not guided.logged("MapGuides:"), guided.describe()
    settings = s.settings()
    assert settings.get("mapGuide_1") == 1 and settings.get("YinDaoNum") == 1, settings
    assert settings.get("tili") == 25, "a full player gets no stamina on top and pays the start"
    start = guided.shot("guide").at_widget(guided, "Button_14_quding")
    assert start[1] > start[0] and start[1] > start[2], start

    # The guide is offered once: the menu opens the VIP screen, whose close button shows
    # only once the screen has popped in.
    menu = s.run(frames=120, script=[START, "80 tap @Button_menu_8", "100 tap @Button_guanbi"],
                 shots={119: "menu"}).ok()
    assert menu.logged("BeginLayer: offline start"), menu.describe()
    assert menu.logged("BeginLayer: toGame"), menu.describe()
    assert menu.logged("savlen: Button_guanbi ENDED"), menu.describe()
    # The menu's orange start button shows once the start screen has gone.
    play = menu.shot("menu").at_design(662, 46)
    assert play[0] > 220 and 100 < play[1] < 190 and play[2] < 90, play

    # Before the loading the menu's buttons are not there, nor while the cover leaves.
    s.run(frames=20, script=["3 tap @Button_menu_8"]).failed(1, "@Button_menu_8")
    s.run(frames=40, script=[START, "30 tap @Button_menu_8"]).failed(1, "@Button_menu_8")

    # A fixed seed is the same on every run.
    a = s.run(frames=2, args=["--seed", "42"]).ok()
    assert a.logged("random seed 42"), a.describe()
    s.run(frames=2, args=["--seed", "x"]).failed(2, "--seed")

server = GameServerProcess("--channel-id", "linux01")
try:
    with game.session() as s:
        # Channel "ios": the server's time brings the announcement over the start screen;
        # once it is closed, the local kit logs in, the game server accepts its account
        # and the main menu opens online with the first map guide, and so without the
        # promotion pop-up. Frames run as fast as the machine allows: the script awaits
        # what the server's replies bring.
        online = s.run(frames=900, script=["100 await @Button_guanbi", "120 tap @Button_guanbi",
                                           "150 tap @Button_Kaishi", "440 await @Image_yigk1_0"],
                       server=server.base).ok()
        assert online.logged("PluginChannel, onActionResult:2"), online.describe()
        assert online.logged("BeginLayer: login accepted"), online.describe()
        assert online.logged("BeginLayer: toGame"), online.describe()
        assert online.stdout.count("savlen: Button_guanbi ENDED") == 1, online.describe()
        assert int(s.settings().get("zhuce", 0)) == 1, s.settings()
        assert int(s.settings().get("mapGuide_1", 0)) == 1, s.settings()

    with game.session() as s:
        # Channel "chankit" loads no plug-ins: a player without an account gets the
        # start screen's own account pop-up, which takes every touch meant for the
        # screen beneath.
        own = s.run(frames=400, script=["100 await @Button_guanbi", "120 tap @Button_guanbi",
                                        "150 tap @Button_Kaishi", "170 tap 425 80"],
                    server=server.base, args=["--channel", "chankit"]).ok()
        assert not own.logged("Load plugins invoked"), own.describe()
        assert own.logged("BeginLayer: account pop-up"), own.describe()
        assert own.stdout.count("Button_Kaishi ENDED") == 1, own.describe()
        assert int(s.settings().get("zhuce", 0)) == 0, s.settings()
finally:
    server.stop()
print("ok")
