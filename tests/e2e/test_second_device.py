"""One account on two devices: a player's progress (a won level's values, and a purchase
made in the item shop on device A) is what device B gets when it logs in to the same
account through the channel kit; B uploads none of its first-run values, and the server
keeps the progress. B's login ends A's session."""
import contextlib
import os
import shutil
import sqlite3
import sys

from savlen_e2e import KIT_ACCOUNT, Savlen, server_values, skip_promotions
from savlen_e2e import seed_server_values as seed_values

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online to the main menu: the announcement closed, start (the day's promotions skipped).
MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11"]
# The item shop's props shelf: two of prop 1 ("一键上菜") for 20 diamonds; then a few
# seconds for the upload.
# The shop's button is tapped twice: a promotion pop-up still waiting for its reply takes
# the first tap on a busy machine (a second tap on the open shop lands on no button).
SHOP = MENU + ["500 tap @Button_menu_11", "620 tap @Button_menu_11", "650 await @Panel_sd03",
               "660 tap 369 186", "670 await @Button_gmja01", "680 tap @Button_gmja01",
               "685 await @Button_shgm03", "690 tap @Button_shgm03"]
def only_kit_account(source, target):
    """Device B's settings: none but the channel kit's account, which the kit gives the
    player on every device."""
    os.makedirs(target.data_dir, exist_ok=True)
    path = os.path.join(target.data_dir, "UserDefaults.sqlite")
    shutil.copy(os.path.join(source.data_dir, "UserDefaults.sqlite"), path)
    with contextlib.closing(sqlite3.connect(path)) as db, db:
        db.execute("DELETE FROM defaults WHERE key != ?", (KIT_ACCOUNT,))


game = Savlen.from_argv()
with game.session() as a, game.session() as b:
    db = os.path.join(a.folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        # Device A: a new player, past level 1's guides; level 1 won with three stars
        # (its values as A's upload leaves them on the server).
        a.run(frames=520, script=MENU, server=server.base).ok()
        # Past every guide: the won level would open the next map guide over the menu.
        a.set_integers({"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)})
        user = int(a.settings()["userID"])
        seed_values(db, user, {("gamedata", "level"): 2, ("guanka_xing", "1"): 3, ("gamedata", "allstars"): 3,
                               ("gamedata", "jinbi"): 5000, ("gamedata", "zuanshi"): 300})
        skip_promotions(a, server, db, user)
        # A buys two of prop 1 in the shop; the upload carries it.
        run = a.run(frames=1000, script=SHOP, server=server.base).ok()
        assert run.logged("savlen: Button_shgm03 ENDED"), run.describe()
        on_a = a.settings()
        assert (on_a["guanka_th"], on_a["zuanshi"], on_a["daoju1_num"]) == (2, 280, 3), on_a
        stored = server_values(db, user)
        assert stored[("gamedata", "zuanshi")] == 280 and stored[("daoju", "1")] == 3, stored

        # Device B: the same channel player on a fresh install.
        only_kit_account(a, b)
        assert b.settings()[KIT_ACCOUNT] == on_a[KIT_ACCOUNT]
        b.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})
        skip_promotions(b, server, db, user)
        b.run(frames=900, script=MENU, server=server.base).ok()
        on_b = b.settings()
        assert int(on_b["userID"]) == user, on_b
        for key in ("guanka_th", "guanka_1", "jinbi", "zuanshi", "daoju1_num"):
            assert on_b.get(key) == on_a.get(key), (key, on_b.get(key), on_a.get(key))
        assert (on_b["guanka_th"], on_b["guanka_1"], on_b["jinbi"]) == (2, 3, 5000), on_b
        # The server still holds the progress: B uploaded none of its first-run values.
        kept = server_values(db, user)
        for value in (("gamedata", "level"), ("guanka_xing", "1"), ("gamedata", "jinbi"), ("gamedata", "zuanshi"),
                      ("daoju", "1")):
            assert kept[value] == stored[value], (value, kept.get(value), stored[value])
        with contextlib.closing(sqlite3.connect(db)) as store:
            device = store.execute("SELECT device FROM accounts WHERE user_id = ?", (user,)).fetchone()[0]
        assert device == int(on_b["uuid"]) != int(on_a["uuid"]), (device, on_a["uuid"], on_b["uuid"])
    finally:
        server.stop()
print("ok")
