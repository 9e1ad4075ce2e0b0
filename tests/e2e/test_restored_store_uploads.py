"""A store that did not go on from itself never has its play counted twice or taken
away, against the test server; each ends with the values in the game's store and on the
server.

- Restored from its last good copy: the store is lost after the server applied later
  uploads of this device; level 4 won offline on the restored store, then online: the
  level's coins, stars and prop are kept on both sides.
- Salvaged with its upload base hit (one page of its overflow chain): the base the last
  good copy gives is older than the damaged file's values, which are not counted again.
- Restored with its play unsent: level 4 won offline, the last good copy made, the store
  lost: the copy's win, which the server never saw, goes up from the restored store.
- Moved: level 4 won offline, then the data folder moved to a new path: the store keeps
  its device id and base, and the win goes up at the next login."""
import contextlib
import os
import re
import sqlite3
import sys

from savlen_e2e import Savlen, level_bundle, server_values, skip_promotions
from short_level import LEVEL, MUSHROOM, SCRIPT, SHORT_LEVEL

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

MENU = ["100 await @Button_guanbi 1500", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11 1500", "460 await net 1500"]
GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}
AFTER_LEVEL_3 = {"guanka_th": LEVEL, "guanka_1": 3, "guanka_2": 3, "guanka_3": 3, "jinbi": 2890, "tili": 30,
                 "daoju7_num": 3, f"shicai{MUSHROOM}": 50, **GUIDES_DONE}
STORE = "UserDefaults.sqlite"
SERVER_MEMBER = {"jinbi": ("gamedata", "jinbi"), "zuanshi": ("gamedata", "zuanshi"),
                 "guanka_th": ("gamedata", "level"), "daoju7_num": ("daoju", "7")}


def check_both(session, db, user, expected, how):
    local = session.settings()
    stored = server_values(db, user)
    for key, wanted in expected.items():
        assert int(local.get(key, -1)) == wanted, f"{how}: the game's {key} is {local.get(key)}, not {wanted}"
        member = SERVER_MEMBER.get(key) or ("guanka_xing", key.split("_")[1])
        assert stored.get(member) == wanted, f"{how}: the server's {member} is {stored.get(member)}, not {wanted}"


def won_coins(log):
    won = re.search(rf"GameLayer: level {LEVEL} won: (\d+) coins, (\d+) satisfied, (\d+) unsatisfied", log)
    assert won, f"level {LEVEL} was not won\n{log}"
    served, happy, unhappy = (int(n) for n in won.groups())
    return max(0, served + 100 * happy - 100 * unhappy)


def online(session, server, db):
    user = int(session.settings().get("userID", 0))
    if user:
        skip_promotions(session, server, db, user)
    return session.run(frames=900, script=MENU, server=server.base).ok()


def remove_store(session, copy_too=False):
    path = os.path.join(session.data_dir, STORE)
    for name in [path, path + "-wal", path + "-shm"] if not copy_too else [path + ".lastgood"]:
        if os.path.exists(name):
            os.remove(name)


def new_account(session, server, db, values):
    """A new online player, given values, uploaded; then a fresh last good copy of them."""
    session.run(frames=2).ok()
    session.set_integers(GUIDES_DONE)
    online(session, server, db)
    user = int(session.settings()["userID"])
    session.set_integers(values)
    online(session, server, db)
    remove_store(session, copy_too=True)
    online(session, server, db)
    assert os.path.exists(os.path.join(session.data_dir, STORE + ".lastgood"))
    return user


def damage_base_overflow(session):
    """Fills the page of the store that holds the middle of its upload base (an overflow
    page of that record alone) with garbage."""
    path = os.path.join(session.data_dir, STORE)
    with contextlib.closing(sqlite3.connect(path)) as db:
        base = db.execute("SELECT value FROM defaults WHERE key = 'sync_base'").fetchone()[0].encode()
    assert len(base) > 1200, len(base)  # past what a page keeps of a record
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(base[len(base) // 2:len(base) // 2 + 64])
    assert at > 0, "the base's middle is in the file"
    page = at // 4096
    data[page * 4096:(page + 1) * 4096] = b"\x5a" * 4096
    with open(path, "wb") as f:
        f.write(data)


game = Savlen.from_argv()
with game.session() as r, game.session() as s, game.session() as t, game.session() as u:
    db = os.path.join(r.folder, "server.sqlite")
    short = level_bundle(game.bundle, os.path.join(r.folder, "short"), LEVEL, SHORT_LEVEL)
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        # Restored: the copy holds the player after level 3; later uploads (+500 coins)
        # land, then the store is lost.
        user = new_account(r, server, db, AFTER_LEVEL_3 | {"zuanshi": 40})
        r.set_integers({"jinbi": int(r.settings()["jinbi"]) + 500})
        online(r, server, db)
        on_server = server_values(db, user)
        coins = on_server[("gamedata", "jinbi")]
        props = on_server[("daoju", "7")]
        assert coins == 3390, on_server
        remove_store(r)
        # Level 4 won offline on the restored store.
        run = r.run(frames=4000, script=SCRIPT, resources=short, args=["--seed", "7"]).ok()
        assert run.logged("restored from its last good copy"), run.describe()
        won = won_coins(run.stdout)
        assert won > 0, run.describe()
        run = online(r, server, db)
        assert not run.logged("was applied already"), run.describe()
        check_both(r, db, user, {"jinbi": coins + won, f"guanka_{LEVEL}": 2, "guanka_th": LEVEL + 1,
                                 "daoju7_num": props + 1}, "the restored store")

        # Salvaged: the copy's base is of a new player's values, the file's of 4980
        # diamonds and 50,000 coins; the base's record is hit.
        s.run(frames=2).ok()
        s.set_strings({"chankit.localAccount": "lk00000000000000000000000000005a5a"})
        new_account(s, server, db, GUIDES_DONE)
        other = int(s.settings()["userID"])
        s.set_integers({"zuanshi": 4980, "jinbi": 50000})
        online(s, server, db)
        check_both(s, db, other, {"zuanshi": 4980, "jinbi": 50000}, "before the damage")
        damage_base_overflow(s)
        run = online(s, server, db)
        assert run.logged("values are of more than one moment"), run.describe()
        check_both(s, db, other, {"zuanshi": 4980, "jinbi": 50000}, "the salvaged store")

        # Restored with its play unsent: the copy is made after the offline win.
        u.run(frames=2).ok()
        u.set_strings({"chankit.localAccount": "lk00000000000000000000000000005c5c"})
        keeper = new_account(u, server, db, AFTER_LEVEL_3)
        on_server = server_values(db, keeper)
        coins, props = on_server[("gamedata", "jinbi")], on_server[("daoju", "7")]
        run = u.run(frames=4000, script=SCRIPT, resources=short, args=["--seed", "7"]).ok()
        won = won_coins(run.stdout)
        assert won > 0, run.describe()
        remove_store(u, copy_too=True)
        u.run(frames=2).ok()
        remove_store(u)
        run = online(u, server, db)
        assert run.logged("restored from its last good copy"), run.describe()
        check_both(u, db, keeper, {"jinbi": coins + won, f"guanka_{LEVEL}": 2, "guanka_th": LEVEL + 1,
                                   "daoju7_num": props + 1}, "the restored store with its win unsent")

        # Moved: the win is played offline before the folder moves.
        t.run(frames=2).ok()
        t.set_strings({"chankit.localAccount": "lk00000000000000000000000000005b5b"})
        mover = new_account(t, server, db, AFTER_LEVEL_3)
        on_server = server_values(db, mover)
        coins, props = on_server[("gamedata", "jinbi")], on_server[("daoju", "7")]
        device = t.settings()["uuid"]
        run = t.run(frames=4000, script=SCRIPT, resources=short, args=["--seed", "7"]).ok()
        won = won_coins(run.stdout)
        assert won > 0, run.describe()
        moved = t.data_dir + "-moved"
        os.rename(t.data_dir, moved)
        t.data_dir = moved
        run = online(t, server, db)
        assert run.logged("was moved or copied here"), run.describe()
        # Its unsent win goes up under its id; then, since the folder it came from may
        # still run under that id, it goes on under one of its own.
        assert run.logged("it goes on as a new device"), run.describe()
        assert t.settings()["uuid"] != device, "the moved store goes on under a new device id"
        check_both(t, db, mover, {"jinbi": coins + won, f"guanka_{LEVEL}": 2, "guanka_th": LEVEL + 1,
                                  "daoju7_num": props + 1}, "the moved store")
    finally:
        server.stop()
print("ok")
