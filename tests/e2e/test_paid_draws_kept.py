"""A paid draw's prizes are stored with its price at the server's reply: a game killed
(kill -9) after the decoration chest's ten-draw was answered and before 领取, or while
the diamond slot machine's reels turn, finds price and prizes together on its next start,
in its store and, once uploaded, on the server."""
import contextlib
import os
import re
import signal
import sqlite3
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

DAY = 86400
TEN_DRAW = 650
STAKES = (10, 20)  # the slot machine's first and second draw of the day
STAKED = r"ChouZuanShi: \d+ diamonds staked and \d+ won, stored"
# Online start to the menu (announcement, start button; the day's promotions skipped).
LOGIN = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi"]
MENU = LOGIN + ["440 await @Button_menu_8"]
CHESTS = LOGIN + ["440 await @Button_cdbx01", "500 tap @Button_cdbx01", "520 await @Button_bxc01",
                  "690 tap @Button_bxc02", "700 await @Button_kaishici", "710 tap @Button_kaishici"]
# The activities hub's slot tile stands where the hub draws it (design point).
SLOT = LOGIN + ["440 await @Button_menu_8", "500 tap @Button_hd01", "510 await @Panel_jchd",
                "530 tap 605 160", "540 await @Button_choujiang", "560 tap @Button_choujiang"]


def value(settings, key):
    return int(settings.get(key, 0))


def set_server_value(db, user_id, member, number):
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', ?, ?) "
                      "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value",
                      (user_id, member, number))


def server_values(db, user_id):
    """{(group, member): value} the server holds for the player."""
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        rows = store.execute("SELECT grp, member, value FROM player_values WHERE user_id = ?", (user_id,))
        return {(grp, member): number_of(number) for grp, member, number in rows}


def number_of(stored):
    """A stored server value as a whole number where it is one (names stay text)."""
    try:
        return int(float(stored))
    except (TypeError, ValueError):
        return stored


def kill_when(game_run, line_pattern, then=None, timeout=60):
    """Reads the run's log until a line matches, waits (at most timeout seconds) for
    then(log so far) to hold when given, kills the game (SIGKILL) and returns the log."""
    seen = game_run.read_until(line_pattern) is not None
    if seen and then is not None:
        deadline = time.monotonic() + timeout
        while not then(game_run.text()) and time.monotonic() < deadline:
            time.sleep(0.1)
    game_run.end()
    text = game_run.text()
    assert seen, f"never logged /{line_pattern}/\n" + text
    assert game_run.returncode == -signal.SIGKILL, game_run.returncode
    return text


def decoration_days(game, text):
    """{settings key: seconds} the ten-draw logged in text gives."""
    rows = {int(r.get("id")): r.attrib for r in ET.parse(os.path.join(game.bundle, "xml", "prize_zs.xml")).getroot()}
    found = re.findall(r"BaoXiang: caozuo 5 status 1 prizes([ \d]*)", text)
    assert len(found) == 1, text
    won = [int(n) for n in found[0].split()]
    assert len(won) == 11, won
    given = {}
    for row in won:
        key = "zhuangshi%d" % (int(rows[row]["zsid"]) - 2000)
        given[key] = given.get(key, 0) + int(rows[row]["maxtime"]) * DAY
    return given


def expected_after(before, diamonds, days):
    expected = {"zuanshi": diamonds}
    for key, seconds in days.items():
        expected[key] = value(before, key) + seconds
    return expected


def check_store(settings, expected, what):
    for key, number in expected.items():
        assert value(settings, key) == number, f"{what}: {key} is {value(settings, key)}, expected {number}"


def on_server(db, user_id, expected):
    held = server_values(db, user_id)
    for key, number in expected.items():
        member = ("gamedata", "zuanshi") if key == "zuanshi" else ("zhuangshi", str(int(key[9:]) - 1))
        if held.get(member) != number:
            return False
    return True


game = Savlen.from_argv()
with tempfile.TemporaryDirectory(prefix="savlen-paid-draws-") as folder:
    db = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        with game.session() as s:
            s.run(frames=700, script=MENU, server=server.base).ok()
            user_id = value(s.settings(), "userID")
            assert user_id > 0, s.settings()
            s.set_integers({"normalGuide_1": 1, "mapGuide_10": 1})
            skip_promotions(s, server, db, user_id)
            set_server_value(db, user_id, "level", 10)
            set_server_value(db, user_id, "zuanshi", 1400)

            # The ten-draw, killed once the server holds its upload and before 领取 (the
            # reveal waits at the first rare card for a tap that never comes).
            s.run(frames=700, script=MENU, server=server.base).ok()
            before = s.settings()
            assert value(before, "zuanshi") == 1400, before.get("zuanshi")
            run = s.start(frames=100000, script=CHESTS, server=server.base)
            text = kill_when(run, r"BaoXiang: caozuo 5 stored", then=lambda log: on_server(
                db, user_id, expected_after(before, 1400 - TEN_DRAW, decoration_days(game, log))))
            expected = expected_after(before, 1400 - TEN_DRAW, decoration_days(game, text))
            check_store(s.settings(), expected, "the store after the kill")
            s.run(frames=700, script=MENU, server=server.base).ok()
            check_store(s.settings(), expected, "the next online start")
            assert on_server(db, user_id, expected), (expected, server_values(db, user_id))
            before = s.settings()

            # The ten-draw killed at its reply, before anything more: the store holds both;
            # the next start (offline) shows both.
            run = s.start(frames=100000, script=CHESTS, server=server.base)
            text = kill_when(run, r"BaoXiang: caozuo 5 stored")
            expected = expected_after(before, value(before, "zuanshi") - TEN_DRAW, decoration_days(game, text))
            check_store(s.settings(), expected, "the store after the kill at the reply")
            s.run(frames=60).ok()
            check_store(s.settings(), expected, "the next offline start")

            # The slot machine killed while its reels turn, once the server holds its
            # upload: the next online start finds stake and prize in the store and on the
            # server.
            s.run(frames=700, script=MENU, server=server.base).ok()
            before = s.settings()

            def slot_expected(log):
                stake, prize = (int(n) for n in re.search(r"ChouZuanShi: (\d+) diamonds staked and (\d+) won", log).groups())
                assert stake in STAKES and prize >= 12, (stake, prize)
                return {"zuanshi": value(before, "zuanshi") - stake + prize}

            run = s.start(frames=100000, script=SLOT, server=server.base)
            text = kill_when(run, STAKED, then=lambda log: on_server(db, user_id, slot_expected(log)))
            expected = slot_expected(text)
            check_store(s.settings(), expected, "the store after the kill during the reels")
            s.run(frames=700, script=MENU, server=server.base).ok()
            check_store(s.settings(), expected, "the next online start")
            assert on_server(db, user_id, expected), (expected, server_values(db, user_id))

            # Killed at once: the store holds both; the next start (offline) shows both.
            before = s.settings()
            run = s.start(frames=100000, script=SLOT, server=server.base)
            text = kill_when(run, STAKED)
            expected = slot_expected(text)
            check_store(s.settings(), expected, "the store after the kill at the reply")
            s.run(frames=60).ok()
            check_store(s.settings(), expected, "the next offline start")
    finally:
        server.stop()
print("ok")
