"""The mail box between two players on the test game server: Bert accepts Anna's friend
request and claims a 50-diamond mail, Anna asks Bert for stamina, Bert gives it, Anna
claims it; every step through the screen's own buttons, each tab screenshotted."""
import contextlib
import os
import sqlite3
import sys
import tempfile

from savlen_e2e import Savlen, near, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online start: the announcement, the start button, then the menu (without the day's
# promotions: skip_promotions).
START = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
         "440 await @Button_menu_6"]
# The mail box asks the server for the mail as it opens; its tabs take taps once the
# reply came (a busy server answers in many frames).
OPEN = ["500 tap @Button_menu_6", "502 await net"]
# Badges of the tabs (red dots) and a tab's own colour, in design points.
BADGE = {0: (201, 412), 1: (201, 342), 3: (201, 202)}
TOMATO = (232, 76, 52)


def seed(db_path, sql, *rows):
    with contextlib.closing(sqlite3.connect(db_path, timeout=10)) as db:
        with db:
            db.executemany(sql, rows)


def badge_on(shot, tab):
    return near(shot.at_design(*BADGE[tab]), TOMATO, 40)


game = Savlen.from_argv()
folder = tempfile.TemporaryDirectory(prefix="savlen-mail-")
db_path = os.path.join(folder.name, "server.sqlite")
server = GameServerProcess("--db", db_path, "--channel-id", "linux01", take_over=True)
try:
    with game.session() as anna, game.session() as bert:
        # A first login makes each account (a new player's data starts the guides over),
        # then both are past the first level's guides, so the menu takes their taps.
        for player in (anna, bert):
            player.run(frames=500, script=START, server=server.base).ok()
            player.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})
            skip_promotions(player, server, db_path, int(player.settings()["userID"]))
        # Anna's empty mail box: the invite hint and the invite button.
        run = anna.run(frames=600, script=START + OPEN + ["560 probe @Button_yqhy"], shots={580: "empty"},
                       server=server.base).ok()
        assert not run.logged("has no widget"), run.describe()
        invite = run.shot("empty").at_widget(run, "Button_yqhy")
        assert invite[0] > 220 and 100 < invite[1] < 200 and invite[2] < 100, invite
        anna_id = int(anna.settings()["userID"])
        bert_id = int(bert.settings()["userID"])
        asked = server.first("user/contact_new.lua", userID=anna_id, new_contact_userID=bert_id)
        assert asked["status"] == 1, asked
        assert server.first("user/duihuanma.lua", userID=bert_id, duihuama="ZUANSHI50")["status"] == 1

        # Bert accepts Anna's request, then claims the diamonds on the system-mail tab.
        diamonds = int(bert.settings().get("zuanshi", 0))
        run = bert.run(frames=760, script=START + OPEN + [
            "520 await @Button_ty", "540 tap @Button_ty", "542 await net", "570 tap @Button_youjian3",
            "600 await @Button_yjxtlq", "610 tap @Button_yjxtlq", "700 probe @Button_yjxtlq"],
            shots={740: "claimed"}, server=server.base).ok()
        assert run.logged("savlen: Button_ty ENDED") and run.logged("savlen: Button_yjxtlq ENDED"), run.describe()
        assert int(bert.settings()["zuanshi"]) == diamonds + 50, bert.settings().get("zuanshi")
        shot = run.shot("claimed")
        assert not badge_on(shot, 3) and not badge_on(shot, 0), "the claimed mail and the request leave no badge"
        grey = shot.at_widget(run, "Button_yjxtlq")
        assert abs(grey[0] - grey[2]) < 60, grey  # the claimed mail's button is greyed
        assert [f["userID"] for f in server.first("user/email.lua", userID=anna_id)["haoyou_list"]] == [bert_id]

        # Anna ticks Bert on the free-stamina tab and asks him.
        run = anna.run(frames=700, script=START + OPEN + [
            "520 tap @Button_youjian2", "540 await @CheckBox_mfg01", "560 tap @CheckBox_mfg01",
            "580 probe @Image_hyxz", "640 tap @Button_fsqq"], shots={600: "friends"}, server=server.base).ok()
        assert run.logged("savlen: Button_fsqq ENDED"), run.describe()
        tick = run.shot("friends").at_widget(run, "Image_hyxz")
        assert tick[1] > tick[0] and tick[1] > tick[2], tick  # the green tick on Bert's cell
        asks = server.first("user/email.lua", userID=bert_id)["email_zengtili"]
        assert [a["userID"] for a in asks] == [anna_id], asks

        # Bert gives it on the stamina tab.
        run = bert.run(frames=700, script=START + OPEN + [
            "520 tap @Button_youjian1", "550 await @Button_ty", "560 tap @Button_ty", "640 probe @Image_hyxz"],
            shots={660: "given"}, server=server.base).ok()
        tick = run.shot("given").at_widget(run, "Image_hyxz")
        assert tick[1] > tick[0] and tick[1] > tick[2], tick

        # Anna claims the stamina Bert sent (her server copy is set low first).
        seed(db_path, "UPDATE player_values SET value = 10 WHERE user_id = ? AND grp = 'gamedata' AND member = 'tili'",
             (anna_id,))
        run = anna.run(frames=700, script=START + OPEN + [
            "520 tap @Button_youjian3", "550 await @Button_yjxtlq", "560 tap @Button_yjxtlq",
            "600 probe @Image_wdhy01"], shots={620: "stamina"}, server=server.base).ok()
        assert run.logged("savlen: Button_yjxtlq ENDED"), run.describe()
        assert int(anna.settings()["tili"]) == 15, anna.settings().get("tili")
        assert not badge_on(run.shot("stamina"), 3)
        assert server.first("user/email.lua", userID=anna_id)["email_jiangli"] == []
finally:
    server.stop()
    folder.cleanup()
print("ok")
