"""Progress the server never acknowledged is not rolled back by the next online start
while no other device uploaded since: a player after level 3 replays level 1 offline and
wins, and the next online start keeps the coins; then the server stops in the middle of
level 4, the level is won, the server starts again, and the next start keeps the coins,
the stars and level 5. Each ends with the won values both in the game and on the
server."""
import contextlib
import os
import re
import sqlite3
import sys

from savlen_e2e import Savlen, level_bundle, skip_promotions
from short_level import MUSHROOM, SCRIPT, SHORT_LEVEL

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online to the main menu: the announcement closed, start.
MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_11"]
GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}
# A player after level 3: three stars on each, level 4 open.
AFTER_LEVEL_3 = {"guanka_th": 4, "guanka_1": 3, "guanka_2": 3, "guanka_3": 3, "jinbi": 2890, "tili": 30,
                 f"shicai{MUSHROOM}": 50, **GUIDES_DONE}
FRAMES = 4000


def level_script(start_frame, level_tap):
    """The short level's script from a menu shown by start_frame: level_tap opens the
    level's panel; the level's start is awaited, so the server can be stopped while it
    runs."""
    lines = [f"{start_frame} await {level_tap.split()[-1]}", f"{start_frame} {level_tap}"]
    for line in SCRIPT[2:]:
        frame, rest = line.split(" ", 1)
        lines.append(f"{int(frame) - 80 + start_frame} {rest}")
    lines.insert(4, f"{start_frame + 40} await @Button_pause")
    return lines


def won_coins(log, level):
    won = re.search(rf"GameLayer: level {level} won: (\d+) coins, (\d+) satisfied, (\d+) unsatisfied", log)
    assert won, f"level {level} was not won\n{log}"
    served, happy, unhappy = (int(n) for n in won.groups())
    total = max(0, served + 100 * happy - 100 * unhappy)
    assert total > 0, f"level {level} earned nothing to keep\n{log}"
    return total


def server_values(db_path, user):
    with contextlib.closing(sqlite3.connect(db_path)) as db:
        return {(group, member): value for group, member, value in db.execute(
            "SELECT grp, member, value FROM player_values WHERE user_id = ?", (user,))}


def value(settings, key):
    return int(settings.get(key, 0))


def check_both(session, db, user, expected, how):
    """The game's store and the server hold expected ({settings key: value}, the keys of
    coins, the level counter and a level's stars)."""
    local = session.settings()
    stored = server_values(db, user)
    member = {"jinbi": ("gamedata", "jinbi"), "guanka_th": ("gamedata", "level")}
    for key, wanted in expected.items():
        assert value(local, key) == wanted, f"{how}: the game's {key} is {local.get(key)}, not {wanted}"
        on_server = member.get(key) or ("guanka_xing", key.split("_")[1])
        assert stored.get(on_server) == wanted, f"{how}: the server's {on_server} is {stored.get(on_server)}, " \
                                                f"not {wanted}"


def online(session, server, frames=700, script=MENU, **options):
    return session.run(frames=frames, script=script, server=server.base, **options).ok()


game = Savlen.from_argv()
with game.session() as s:
    db = os.path.join(s.folder, "server.sqlite")
    # Level 1 knows no recipe before its own: it opens the short level's dish itself.
    short_1 = level_bundle(game.bundle, os.path.join(s.folder, "short1"), 1, SHORT_LEVEL | {"kaiqileixing": "101"})
    short_4 = level_bundle(game.bundle, os.path.join(s.folder, "short4"), 4, SHORT_LEVEL)
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        # An online account that played levels 1 to 3: its values on the server.
        online(s, server)
        user = int(s.settings()["userID"])
        s.set_integers(AFTER_LEVEL_3)
        skip_promotions(s, server, db, user)
        online(s, server)
        check_both(s, db, user, {"jinbi": 2890, "guanka_th": 4, "guanka_1": 3, "guanka_3": 3}, "after level 3")

        # Level 1 replayed offline and won.
        before = s.settings()
        offline = ["5 tap @Button_Kaishi"] + level_script(80, "tap @Image_yigk1_0")
        run = s.run(frames=FRAMES, script=offline, resources=short_1, args=["--seed", "7"]).ok()
        coins = value(before, "jinbi") + won_coins(run.stdout, 1)
        assert value(s.settings(), "jinbi") == coins, (s.settings().get("jinbi"), coins)

        # The next online start keeps them and uploads them.
        skip_promotions(s, server, db, user)
        run = online(s, server)
        assert run.logged("this device's changes since its base are merged with the server's copy"), run.describe()
        check_both(s, db, user, {"jinbi": coins, "guanka_th": 4, "guanka_1": 3, "guanka_3": 3}, "offline replay")

        # Level 4 online; the server stops once the level runs, and the level is won.
        before = s.settings()
        skip_promotions(s, server, db, user)
        script = MENU + level_script(460, "tap @Button_guanka")
        game_run = s.start(frames=FRAMES, script=script, resources=short_4, args=["--seed", "7"],
                           server=server.base)
        if game_run.read_until("touch script: @Button_pause came after") is not None:
            server.stop()
        game_run.read_to_end()
        log = game_run.text()
        assert game_run.returncode == 0, log
        assert server.process.poll() is not None, "the level never started\n" + log
        coins = value(before, "jinbi") + won_coins(log, 4)
        failures = len(re.findall(r"upload \d+ failed: it goes again unchanged in", log))
        assert 1 <= failures <= 12, f"{failures} failed uploads: no back-off\n{log}"
        local = s.settings()
        assert (value(local, "jinbi"), value(local, "guanka_th"), value(local, "guanka_4")) == (coins, 5, 2), local

        # The server starts again before the next start, which keeps them and uploads them.
        server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
        skip_promotions(s, server, db, user)
        run = online(s, server)
        assert run.logged("this device's changes since its base are merged with the server's copy"), run.describe()
        check_both(s, db, user, {"jinbi": coins, "guanka_th": 5, "guanka_4": 2, "guanka_1": 3}, "server stopped")
    finally:
        server.stop()
print("ok")
