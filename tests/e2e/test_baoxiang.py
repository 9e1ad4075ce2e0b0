"""The treasure chests against the test game server: a level-10 player with 700 diamonds
draws the free ingredient chest and collects it, then draws the decoration chest ten
times and collects the eleven cards; the settings hold the new ingredients, coins,
decoration days and the diamonds left."""
import contextlib
import os
import re
import sqlite3
import sys
import tempfile
import xml.etree.ElementTree as ET

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

DAY = 86400
# Online start: the announcement, the start button, the menu (without the day's
# promotions: skip_promotions).
START = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
         "440 await @Button_cdbx01", "500 tap @Button_cdbx01", "520 await @Button_bxc01"]


def rows(game, name):
    path = os.path.join(game.bundle, "xml", name + ".xml")
    return {int(row.get("id")): row.attrib for row in ET.parse(path).getroot()}


def prizes(run, caozuo):
    found = re.findall(r"BaoXiang: caozuo %d status 1 prizes([ \d]*)" % caozuo, run.stdout)
    assert len(found) == 1, run.describe()
    return [int(n) for n in found[0].split()]


def value(settings, key):
    return int(settings.get(key, 0))


def make_player(db, user_id, level, diamonds):
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        for member, number in (("level", level), ("zuanshi", diamonds)):
            store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', ?, ?) "
                          "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value",
                          (user_id, member, number))


game = Savlen.from_argv()
shicai_rows, zs_rows = rows(game, "prize"), rows(game, "prize_zs")
with tempfile.TemporaryDirectory(prefix="savlen-chest-") as folder:
    db = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        with game.session() as s:
            s.run(frames=700, script=START[:4], server=server.base).ok()
            user_id = value(s.settings(), "userID")
            assert user_id > 0, s.settings()
            # Past the tutorial: level 1's guide and the chest's map guide were seen.
            s.set_integers({"normalGuide_1": 1, "mapGuide_10": 1})
            skip_promotions(s, server, db, user_id)
            make_player(db, user_id, 10, 700)

            # One run: the free ingredient draw, collected; then the ten-draw for 650 diamonds,
            # whose rare cards wait for a tap each (the taps below land on nothing else).
            before = s.settings()
            reveal = ["%d tap 425 36" % frame for frame in range(760, 1500, 30)]
            run = s.run(frames=1900, script=START + [
                "530 tap @Button_bxc01", "540 await @Button_sclingqu", "600 tap @Button_sclingqu",
                "690 tap @Button_bxc02", "700 await @Button_kaishici", "710 tap @Button_kaishici",
                "720 await @Panel_zedang2"] + reveal + [
                "1500 await @Button_sllingqu", "1510 tap @Button_sllingqu", "1600 probe @Image_zsw01"],
                shots={1899: "chests"}, server=server.base).ok()
            assert run.logged("BaoXiang: draw caozuo 1"), run.describe()
            assert run.logged("BaoXiang: draw caozuo 5"), run.describe()
            assert not run.logged("has no widget"), run.describe()
            after = s.settings()

            coins = value(after, "jinbi") - value(before, "jinbi")
            gained = {}
            for row in prizes(run, 1):
                kind, amount = int(shicai_rows[row]["type"]), int(shicai_rows[row]["amount"])
                gained[kind] = gained.get(kind, 0) + amount
            assert coins == gained.pop(209, 0), (coins, gained)
            for kind, amount in gained.items():
                key = "shicai%d" % kind
                assert value(after, key) - value(before, key) == amount, (key, before.get(key), after.get(key))

            won = prizes(run, 5)
            assert len(won) == 11, won
            assert value(after, "zuanshi") == 50, after.get("zuanshi")
            days = {}
            for row in won:
                decoration = int(zs_rows[row]["zsid"]) - 2000
                days[decoration] = days.get(decoration, 0) + int(zs_rows[row]["maxtime"])
            for decoration, total in days.items():
                key = "zhuangshi%d" % decoration
                assert value(after, key) - value(before, key) == total * DAY, (key, before.get(key), after.get(key))
                assert value(after, "hqzssj%d" % decoration) >= 1

            # Awaits move the script's frames, not the screenshot's: it is taken at the end,
            # back on the decoration chest's panel, its counter to the sure rare card on paper.
            x, y = run.where("Image_zsw01")
            counter = run.shot("chests").at_design(x - 135, y)
            assert min(counter[:3]) > 200, counter
    finally:
        server.stop()
print("ok")
