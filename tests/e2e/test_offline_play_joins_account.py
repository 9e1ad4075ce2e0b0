"""A new install, with no account yet, plays offline (level 1 won with three stars, +120
coins, a blessing seed) and then logs in to an account that already has progress from
another device. The offline play is kept: its coins and seed add to the account's, the
level counter and the stars are the larger of both; the game's store and the server
agree."""
import os
import sys

from savlen_e2e import Savlen, copy_kit_account, seed_server_values, server_values, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11"]
GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}
SEED = 7
# The account's progress on the server: level 4 open, two stars on levels 1 to 3.
ACCOUNT = {("gamedata", "jinbi"): 5000, ("gamedata", "level"): 4, ("guanka_xing", "1"): 2,
           ("guanka_xing", "2"): 2, ("guanka_xing", "3"): 2, ("daoju", str(SEED)): 3}
# What the new install played offline.
OFFLINE = {"guanka_th": 2, "guanka_1": 3, "jinbi": 120, f"daoju{SEED}_num": 2}
# Both together: the counts added, the levels and stars the larger.
KEPT = {"jinbi": 5120, "guanka_th": 4, "guanka_1": 3, "guanka_2": 2, "guanka_3": 2, f"daoju{SEED}_num": 4}
ON_SERVER = {"jinbi": ("gamedata", "jinbi"), "guanka_th": ("gamedata", "level"), f"daoju{SEED}_num": ("daoju", str(SEED))}


game = Savlen.from_argv()
with game.session() as owner, game.session() as fresh:
    db = os.path.join(owner.folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        # The account, played on another device.
        owner.run(frames=520, script=MENU, server=server.base).ok()
        user = int(owner.settings()["userID"])
        seed_server_values(db, user, ACCOUNT)

        # The new install plays offline, never logged in.
        fresh.run(frames=60, script=["5 tap @Button_Kaishi"]).ok()
        fresh.set_integers(GUIDES_DONE | OFFLINE)
        assert int(fresh.settings().get("userID", 0)) == 0, fresh.settings().get("userID")

        # Then it logs in to the account.
        copy_kit_account(owner, fresh)
        skip_promotions(fresh, server, db, user)
        run = fresh.run(frames=700, script=MENU, server=server.base).ok()
        local, stored = fresh.settings(), server_values(db, user)
        assert int(local["userID"]) == user, local.get("userID")
        for key, wanted in KEPT.items():
            assert int(local.get(key, 0)) == wanted, f"the game's {key} is {local.get(key)}, not {wanted}\n" \
                                                     f"{run.stdout[-4000:]}"
            member = ON_SERVER.get(key) or ("guanka_xing", key.split("_")[1])
            assert stored.get(member) == wanted, f"the server's {member} is {stored.get(member)}, not {wanted}"
    finally:
        server.stop()
print("ok")
