"""The ingredient garden and the blessing tree against the test game server: a level-6
player whose garden grew for ten minutes of server time opens it from the main menu,
collects, and the settings hold the larger stock; then plants the blessing tree with ten
of twelve seeds (taken on the server), and once the server clock passed its ripening
harvests the one reward the server drew, shown in the reward pop-up and kept in the
settings."""
import re
import contextlib
import os
import sqlite3
import sys
import tempfile
import xml.etree.ElementTree as ET

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

GROWN = 600
# Online start: the announcement, the start button, the menu (the day's promotions are
# skipped: skip_promotions).
START = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
         "440 await @Button_sc011"]


def rows(game, name):
    path = os.path.join(game.bundle, "xml", name + ".xml")
    return {int(row.get("id")): row.attrib for row in ET.parse(path).getroot()}


def value(settings, key):
    return int(settings.get(key, 0))


def make_player(db, user_id, level, seeds):
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        for group, member, number in (("gamedata", "level", level), ("daoju", "7", seeds)):
            store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value",
                          (user_id, group, member, number))


def granted(before, after, prizeid, num):
    """The settings key a blessing reward lands in, and whether it grew by num."""
    key = {9: "jinbi", 10: "zuanshi"}.get(prizeid, "daoju%d_num" % prizeid)
    return key, value(after, key) - value(before, key) == num


game = Savlen.from_argv()
opens, speed = rows(game, "shoucaikaiqi"), rows(game, "shoucaisudu")
open_at_6 = [m for m in range(3, 13) if int(opens[m]["kaiqi"]) <= 6]
with tempfile.TemporaryDirectory(prefix="savlen-garden-") as folder:
    db = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", "--test-clock", take_over=True)
    try:
        with game.session() as s:
            s.run(frames=520, script=START, server=server.base).ok()
            user_id = value(s.settings(), "userID")
            assert user_id > 0, s.settings()
            s.set_integers({"normalGuide_1": 1, "mapGuide_2": 1, "mapGuide_6": 1})
            make_player(db, user_id, 6, 12)
            server.first("test/clock.lua", advance=GROWN)
            skip_promotions(s, server, db, user_id)

            before = s.settings()
            open_garden = START + ["500 tap @Button_sc011", "520 await @Button_sjsj02", "560 probe @Panel_sjsc01"]
            grown = s.run(frames=620, script=open_garden, shots={619: "grown"}, server=server.base).ok()
            run = s.run(frames=900, script=open_garden + ["600 tap @Button_sjsj02", "800 probe @Panel_sjsc01"],
                        shots={899: "collected"}, server=server.base).ok()
            assert run.logged("ZhuangYuanLayer: collecting the garden"), run.describe()
            assert not run.logged("has no widget"), run.describe()
            after = s.settings()

            gained = {m: value(after, "shicai%d" % m) - value(before, "shicai%d" % m) for m in range(3, 13)}
            for m in range(3, 13):
                interval = int(speed[1]["shicai%d" % m])
                # The first run's login planted the garden; a minute of real time may pass too.
                low, high = (GROWN // interval, (GROWN + 60) // interval) if m in open_at_6 else (0, 0)
                assert low <= gained[m] <= high, (m, gained)
            assert sum(gained.values()) >= 2, gained

            # The first row is on screen: cream beside its picture, before and after.
            x, y = run.where("Panel_sjsc01")
            for done, shot in ((grown, "grown"), (run, "collected")):
                assert min(done.shot(shot).at_design(x - 180, y)[:3]) > 200, (shot, done.describe())

            # The blessing tree, through the activities button.
            tree = START + ["500 tap @Button_hd01", "520 tap @Button_hd05", "540 await @CheckBox_zzan01"]
            planted = s.run(frames=700, script=tree + ["580 tap @CheckBox_zzan01"], shots={699: "growing"},
                            server=server.base).ok()
            assert planted.logged("ZhuFuShu: caozuo 1"), planted.describe()
            assert value(s.settings(), "daoju7_num") == 2, s.settings().get("daoju7_num")
            server.first("test/clock.lua", advance=4 * 3600)
            skip_promotions(s, server, db, user_id)

            before = s.settings()
            harvest = s.run(frames=700, script=tree + ["580 tap @CheckBox_zzan01", "680 probe @Button_crbb"],
                            shots={699: "reward"}, server=server.base).ok()
            assert harvest.logged("ZhuFuShu: caozuo 0"), harvest.describe()
            found = re.findall(r"ZhuFuShu: the harvest brought (\d+) of (\d+)", harvest.stdout)
            assert len(found) == 1, harvest.describe()
            num, prizeid = (int(n) for n in found[0])
            prizes = {(int(row["prizeid"]), int(row["num"])) for row in rows(game, "zhufujiangli").values()}
            assert (prizeid, num) in prizes, found
            key, grew = granted(before, s.settings(), prizeid, num)
            assert grew, (key, before.get(key), s.settings().get(key))
            x, y = harvest.where("Button_crbb")
            assert harvest.shot("reward").at_design(x, y)[0] > 200, "the reward pop-up's button is on screen"
    finally:
        server.stop()
print("ok")
