"""The activities against the test game server, through the main menu's activities hub:
the daily sign-in grants the day's reward of the month's calendar, and one spin of the
diamond slot machine takes the stake and pays the prize the reels show."""
import contextlib
import os
import re
import sqlite3
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online start: the announcement, the start button, the promotion over the menu, then
# the menu's activities button. The hub's tiles share names with the menu's buttons, so
# they are tapped where they stand (design points).
START = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
         "440 await @Button_menu_8", "500 tap @Button_hd01", "510 await @Panel_jchd"]
SIGN_TILE = "245 160"
SLOT_TILE = "605 160"
SIGN_IN = START + ["530 tap " + SIGN_TILE, "540 await @Button_qiandao", "545 probe @Button_qiandao",
                   "560 tap @Button_qiandao", "570 await @Button_qiandao_0", "580 probe @Button_qiandao_0"]
SPIN = START + ["530 tap " + SLOT_TILE, "540 await @Button_choujiang", "560 tap @Button_choujiang"]

def value(settings, key):
    return int(settings.get(key, 0))


def make_player(db, user_id, diamonds):
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', 'zuanshi', ?) "
                      "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value", (user_id, diamonds))


def todays_reward(game):
    """The settings key and amount of day 1 of this month's calendar (VIP 0: no doubling)."""
    month = time.localtime().tm_mon
    group = month % 3
    rows = {int(row.get("id")): row.attrib for row in ET.parse(os.path.join(game.bundle, "xml", "qiandao.xml")).getroot()}
    row = rows[group * 100 + 1]
    kind, code, amount = int(row["type"]), int(row["type2"]), int(row["number"])
    if kind == 1:
        return "shicai%d" % code, amount
    return {9: "jinbi", 10: "zuanshi"}.get(code, "daoju%d_num" % code), amount


game = Savlen.from_argv()
with tempfile.TemporaryDirectory(prefix="savlen-activities-") as folder:
    db = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        with game.session() as s:
            s.run(frames=700, script=START[:4], server=server.base).ok()
            user_id = value(s.settings(), "userID")
            assert user_id > 0, s.settings()
            s.set_integers({"normalGuide_1": 1})
            skip_promotions(s, server, db, user_id)
            make_player(db, user_id, 100)

            # The hub over the menu, then the calendar after the server's answer.
            run = s.run(frames=600, script=START, shots={599: "hub"}, server=server.base).ok()
            hub = run.shot("hub")
            ribbon = hub.at_design(425, 440)
            assert ribbon[0] > 200 and ribbon[1] < 120, ribbon
            tile = hub.at_design(245, 120)
            assert min(tile[:3]) > 180, tile
            run = s.run(frames=700, script=SIGN_IN[:9], shots={699: "calendar"}, server=server.base).ok()
            calendar = run.shot("calendar")
            sign = calendar.at_widget(run, "Button_qiandao")
            assert sign[0] > 200 and sign[2] < 120, sign

            # Sign in: the day's reward of this month's calendar.
            before = s.settings()
            key, amount = todays_reward(game)
            run = s.run(frames=700, script=SIGN_IN, shots={699: "signed"}, server=server.base).ok()
            after = s.settings()
            assert value(after, key) == value(before, key) + amount, (key, value(before, key), value(after, key))
            run.where("Button_qiandao_0")  # the calendar now offers only to close

            # One spin: the reels run about ten seconds, then the count-up pays the prize.
            before = after
            run = s.run(frames=1400, script=SPIN, shots={1399: "won"}, server=server.base).ok()
            assert not run.logged("has no widget"), run.describe()
            found = re.findall(r"ChouZuanShi: (\d+) diamonds staked and (\d+) won", run.stdout)
            assert len(found) == 1, run.describe()
            assert int(found[0][0]) == 10, found
            prize = int(found[0][1])
            assert prize in (12, 15, 20, 30), prize
            after = s.settings()
            assert value(after, "zuanshi") == value(before, "zuanshi") - 10 + prize, (before.get("zuanshi"), after.get("zuanshi"), prize)
            won = run.shot("won")
            # The reels show the prize: a light reel face in the window.
            face = won.at_design(238, 282)
            assert min(face[:3]) > 200, face
    finally:
        server.stop()
print("ok")
