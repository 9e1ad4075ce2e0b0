"""A device switches from player 7 to player 8 (the channel kit's account changes) and the
reply with player 8's data never comes; the game is closed. The device stays player 7's
until player 8's data arrives: the next start takes player 8's copy as it is (900 coins,
none of player 7's props or stars), and neither player's values on the server change."""
import os
import signal
import sys

from holding_proxy import HoldingProxy
from savlen_e2e import Savlen, copy_kit_account, seed_server_values, server_values, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11"]
GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}
# Player 7's progress, uploaded before the switch.
PLAYER_7 = {"jinbi": 4000, "guanka_th": 4, "guanka_1": 3, "guanka_2": 3, "guanka_3": 2, "daoju4_num": 6}
# Player 8's, on the server only.
PLAYER_8 = {("gamedata", "jinbi"): 900, ("gamedata", "level"): 2, ("guanka_xing", "1"): 1, ("daoju", "4"): 1}


def value(settings, key):
    return int(settings.get(key, 0))


game = Savlen.from_argv()
with game.session() as a, game.session() as b:
    db = os.path.join(a.folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        # Player 8: another device's account with a little progress.
        b.run(frames=520, script=MENU, server=server.base).ok()
        player_8 = int(b.settings()["userID"])
        seed_server_values(db, player_8, PLAYER_8)

        # Player 7 on device A, its progress uploaded.
        a.run(frames=520, script=MENU, server=server.base).ok()
        player_7 = int(a.settings()["userID"])
        assert player_7 != player_8
        a.set_integers(GUIDES_DONE | PLAYER_7)
        skip_promotions(a, server, db, player_7)
        a.run(frames=700, script=MENU, server=server.base).ok()
        on_7 = server_values(db, player_7)
        assert on_7[("gamedata", "jinbi")] == 4000 and on_7[("daoju", "4")] == 6, on_7

        # A switches to player 8; the reply with player 8's data never comes, and the game
        # is closed while it waits.
        copy_kit_account(b, a)
        skip_promotions(a, server, db, player_8)
        proxy = HoldingProxy(server.port)
        proxy.hold("user/data.lua")
        try:
            run = a.start(frames=100000, script=MENU, server=proxy.base)
            try:
                assert proxy.wait_held("user/data.lua", timeout=300), "the game never asked player 8's data"
            finally:
                run.end(signal.SIGKILL)
        finally:
            proxy.stop()
        held = a.settings()
        assert value(held, "userID") == player_7, f"the store took player 8 before its data: {held.get('userID')}"
        assert value(held, "jinbi") == 4000, held.get("jinbi")

        # The next start: player 8's copy as the server holds it, nothing of player 7's.
        run = a.run(frames=700, script=MENU, server=server.base).ok()
        assert not run.logged("no base is known: the larger of"), run.describe()
        local = a.settings()
        for key, wanted in (("userID", player_8), ("jinbi", 900), ("guanka_th", 2), ("guanka_1", 1),
                            ("guanka_2", 0), ("daoju4_num", 1)):
            assert value(local, key) == wanted, f"the game's {key} is {local.get(key)}, not {wanted}"
        assert value(local, "sync_user") == player_8, local.get("sync_user")
        on_8 = server_values(db, player_8)
        for member, wanted in PLAYER_8.items():
            assert on_8.get(member) == wanted, f"the server's {member} of player 8 is {on_8.get(member)}, not {wanted}"
        assert on_8.get(("guanka_xing", "2"), 0) == 0, on_8
        assert server_values(db, player_7) == on_7, "player 7's values on the server changed"
    finally:
        server.stop()
print("ok")
