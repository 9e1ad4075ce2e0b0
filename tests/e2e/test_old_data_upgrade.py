"""A player upgrading from the game's older local data (version "12"), which the server
never saw: the channel login keeps the device's values and uploads them whole, without
a start-over. The server then holds progress no other device can reset: a second device
of the same channel player gets it, and the server still holds it after."""
import contextlib
import os
import shutil
import sqlite3
import sys

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online to the main menu: the announcement closed, start.
MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11"]
KIT_ACCOUNT = "chankit.localAccount"
# The older game's values: level 5 reached with three stars on each level won.
OLD_DATA = {"guanka_th": 5, "jinbi": 4321, "zuanshi": 77, **{"guanka_%d" % n: 3 for n in range(1, 5)}}
GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}


def server_values(db_path):
    with contextlib.closing(sqlite3.connect(db_path)) as db:
        user, has_data = db.execute("SELECT user_id, has_data FROM accounts").fetchone()
        values = {(group, member): value for group, member, value in db.execute(
            "SELECT grp, member, value FROM player_values WHERE user_id = ?", (user,))}
    return user, has_data, values


game = Savlen.from_argv()
with game.session() as a, game.session() as b:
    db = os.path.join(a.folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        # Device A: the older game's data and its channel account, never sent to a server.
        a.run(frames=2).ok()
        a.set_integers(OLD_DATA | GUIDES_DONE)
        a.set_strings({"Version": "12", KIT_ACCOUNT: "lk0123456789abcdef0123456789abcdef"})
        run = a.run(frames=700, script=MENU, server=server.base).ok()
        assert run.logged("BeginLayer: login accepted"), run.describe()
        on_a = a.settings()
        assert (on_a["guanka_th"], on_a["jinbi"], on_a["zuanshi"]) == (5, 4321, 77), on_a
        assert on_a["Version"] != "12", on_a
        user, has_data, stored = server_values(db)
        assert has_data == 1, "the upload made a player with data"
        for (group, member), value in ((("gamedata", "level"), 5), (("gamedata", "jinbi"), 4321),
                                       (("gamedata", "zuanshi"), 77), (("guanka_xing", "4"), 3)):
            assert stored.get((group, member)) == value, (group, member, stored.get((group, member)))

        # Device B: the same channel player on a fresh install takes the server's copy.
        os.makedirs(b.data_dir, exist_ok=True)
        shutil.copy(os.path.join(a.data_dir, "UserDefaults.sqlite"), os.path.join(b.data_dir, "UserDefaults.sqlite"))
        with contextlib.closing(sqlite3.connect(os.path.join(b.data_dir, "UserDefaults.sqlite"))) as settings, settings:
            settings.execute("DELETE FROM defaults WHERE key != ?", (KIT_ACCOUNT,))
        b.set_integers(GUIDES_DONE)
        skip_promotions(b, server, db, user)
        b.run(frames=900, script=MENU, server=server.base).ok()
        on_b = b.settings()
        assert int(on_b["userID"]) == user, on_b
        assert (on_b["guanka_th"], on_b["guanka_4"], on_b["jinbi"], on_b["zuanshi"]) == (5, 3, 4321, 77), on_b
        _, has_data, kept = server_values(db)
        assert has_data == 1
        for key in (("gamedata", "level"), ("gamedata", "jinbi"), ("gamedata", "zuanshi"), ("guanka_xing", "4")):
            assert kept.get(key) == stored[key], (key, kept.get(key), stored[key])
    finally:
        server.stop()
print("ok")
