"""One channel player on two devices with a patchy network, against the test server; each
road ends with the values in the games' stores and on the server.

- Two devices in turns: A wins (+250) online after B took its copy; B earns 120 offline
  on its older base and starts online: both wins are kept, on both devices.
- A reply lost after the switch: B's upload lands but its reply never comes and B is
  killed; the next start counts it once and says nothing.
- A store of the previous game (no base) that won offline keeps its coins online.
- A device switch after 20 minutes, stamina regrown on both: no notice, nothing lost.
- A new install that played offline, then logs in for the first time: its progress is
  the new account's.
- The main menu with the login's data held back 3 s shows the server's level."""
import contextlib
import os
import shutil
import sqlite3
import sys
import time

from holding_proxy import HoldingProxy
from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online to the main menu: the announcement closed, start; then a few seconds for uploads.
MENU = ["100 await @Button_guanbi 1500", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11 1500", "460 await net 1500"]
KIT_ACCOUNT = "chankit.localAccount"
GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}
# The notice an older game showed when another device's copy replaced unsent progress.
OLD_NOTICE = "replaces this device's values"


def server_values(db_path, user):
    with contextlib.closing(sqlite3.connect(db_path)) as db:
        return {(group, member): value for group, member, value in db.execute(
            "SELECT grp, member, value FROM player_values WHERE user_id = ?", (user,))}


def coins(session):
    return int(session.settings().get("jinbi", 0))


def check(session, db, user, expected, how):
    """The game's store and the server hold expected ({settings key: value})."""
    local = session.settings()
    stored = server_values(db, user)
    member = {"jinbi": ("gamedata", "jinbi"), "zuanshi": ("gamedata", "zuanshi"), "guanka_th": ("gamedata", "level")}
    for key, wanted in expected.items():
        assert int(local.get(key, -1)) == wanted, f"{how}: the game's {key} is {local.get(key)}, not {wanted}"
        on_server = member.get(key) or ("guanka_xing", key.split("_")[1])
        assert stored.get(on_server) == wanted, f"{how}: the server's {on_server} is {stored.get(on_server)}, " \
                                                f"not {wanted}"


def same_kit_account(source, target):
    """A fresh install of the same channel player: nothing but the kit's account."""
    source_store = os.path.join(source.data_dir, "UserDefaults.sqlite")
    with contextlib.closing(sqlite3.connect(source_store)) as db:
        account = db.execute("SELECT value FROM defaults WHERE key = ?", (KIT_ACCOUNT,)).fetchone()[0]
    os.makedirs(target.data_dir, exist_ok=True)
    target.run(frames=2).ok()
    target.set_strings({KIT_ACCOUNT: account})
    target.set_integers(GUIDES_DONE)


def online(session, base, server, db, frames=900):
    user = int(session.settings().get("userID", 0))
    if user:
        skip_promotions(session, server, db, user)
    run = session.run(frames=frames, script=MENU, server=base).ok()
    assert not run.logged(OLD_NOTICE), run.describe()
    return run


game = Savlen.from_argv()
with game.session() as a, game.session() as b, game.session() as c:
    db = os.path.join(a.folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    proxy = HoldingProxy(server.port)
    try:
        # A: a new player online; it wins level 1 (120 coins, three stars) and uploads.
        a.run(frames=2).ok()
        a.set_integers(GUIDES_DONE)
        online(a, server.base, server, db)
        user = int(a.settings()["userID"])
        a.set_integers({"jinbi": coins(a) + 120, "guanka_1": 3, "guanka_th": 2})
        online(a, server.base, server, db)
        start = coins(a)
        check(a, db, user, {"jinbi": start, "guanka_1": 3, "guanka_th": 2}, "A won level 1")

        # B takes that copy.
        same_kit_account(a, b)
        online(b, server.base, server, db)
        check(b, db, user, {"jinbi": start, "guanka_th": 2}, "B took A's copy")

        # A wins level 2 online (+250): acknowledged.
        a.set_integers({"jinbi": coins(a) + 250, "guanka_2": 2, "guanka_th": 3})
        online(a, server.base, server, db)
        check(a, db, user, {"jinbi": start + 250, "guanka_2": 2}, "A won level 2")

        # B replays level 1 offline (+120) on its older base, then starts online: both kept.
        b.set_integers({"jinbi": coins(b) + 120})
        online(b, server.base, server, db)
        check(b, db, user, {"jinbi": start + 370, "guanka_th": 3, "guanka_1": 3, "guanka_2": 2}, "B merged")

        # B earns 40 more; its upload lands but the reply never comes, and B is killed.
        b.set_integers({"jinbi": coins(b) + 40})
        skip_promotions(b, server, db, user)
        proxy.hold("user/updatedata.lua")
        run = b.start(frames=3000, script=MENU, server=proxy.base)
        try:
            assert proxy.wait_forwarded("user/updatedata.lua", 1), "B never uploaded"
        finally:
            run.end()
        proxy.release("user/updatedata.lua")
        check(b, db, user, {"jinbi": start + 410}, "the upload landed")
        # The next start counts it once and says nothing.
        run = online(b, server.base, server, db)
        assert run.logged("its changes count once"), run.describe()
        check(b, db, user, {"jinbi": start + 410}, "after the lost reply")

        # A comes back 20 minutes later with stamina to regrow: A gets everything, no notice.
        a.set_integers({"tili": 20, "tilibuzu": int(time.time()) - 1200})
        online(a, server.base, server, db)
        check(a, db, user, {"jinbi": start + 410, "guanka_th": 3, "guanka_2": 2}, "A after 20 minutes")
        assert int(a.settings()["tili"]) == 22, a.settings()["tili"]

        # A store of the previous game (no base) wins offline: the larger coins are kept.
        with contextlib.closing(sqlite3.connect(os.path.join(a.data_dir, "UserDefaults.sqlite"))) as store, store:
            store.execute("DELETE FROM defaults WHERE key IN ('sync_base', 'sync_pending', 'sync_pending_seq')")
        a.set_integers({"jinbi": coins(a) + 1000})
        online(a, server.base, server, db)
        check(a, db, user, {"jinbi": start + 1410}, "the previous game's store")

        # A new install plays offline, then its first start online makes a new channel
        # player: what it played is the account's.
        c.run(frames=2).ok()
        c.set_integers(GUIDES_DONE | {"jinbi": 777, "guanka_1": 3, "guanka_th": 2})
        c.set_strings({KIT_ACCOUNT: "lk00000000000000000000000000000c0c"})
        online(c, server.base, server, db)
        newcomer = int(c.settings()["userID"])
        assert newcomer not in (0, user), newcomer
        check(c, db, newcomer, {"jinbi": 777, "guanka_1": 3, "guanka_th": 2}, "the new account")

        # The menu drawn before the login's data arrives is drawn anew with it: the
        # server's level 6 opens the upgrade button, which level 2 on this device hides.
        with contextlib.closing(sqlite3.connect(db)) as store, store:
            store.execute("UPDATE player_values SET value = 6 WHERE user_id = ? AND grp = 'gamedata' "
                          "AND member = 'level'", (newcomer,))
            store.executemany("INSERT OR REPLACE INTO player_values (user_id, grp, member, value) "
                              "VALUES (?, 'guanka_xing', ?, 3)", [(newcomer, str(n)) for n in range(3, 6)])
        proxy.delay("user/data.lua", 3)
        skip_promotions(c, server, db, newcomer)
        run = c.run(frames=1400, script=MENU + ["700 await net 1500", "760 probe @Button_menu_1"],
                    server=proxy.base).ok()
        proxy.release("user/data.lua")
        run.where("Button_menu_1")
        check(c, db, newcomer, {"guanka_th": 6}, "the menu's data held back")
    finally:
        proxy.stop()
        server.stop()
print("ok")
