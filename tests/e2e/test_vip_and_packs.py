"""The VIP screen from the main menu, and the activities hub's value packs and daily
top-up rewards against the test game server: a pack bought for its price and a reached
tier claimed arrive as system mail, and the pack's mail claimed in the mail box pays
out its items."""
import contextlib
import os
import sqlite3
import sys
import tempfile

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online to the main menu: the announcement closed, start (the day's promotions skipped).
# The script's frames count on from each await.
MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
        "440 await @Button_menu_8"]
# The activities hub's tiles (they share names with the menu's buttons, so they are
# tapped where they stand): value packs, daily top-up rewards.
HUB_PACKS = "tap 605 320"
HUB_DAILY = "tap 245 320"


def server_rows(db_path, sql, *values):
    with contextlib.closing(sqlite3.connect(db_path)) as db:
        with db:
            return db.execute(sql, values).fetchall()


game = Savlen.from_argv()
with tempfile.TemporaryDirectory(prefix="savlen-vip-") as folder:
    db_path = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--channel-id", "linux01", "--test-clock", "--db", db_path, take_over=True)
    try:
        with game.session() as s:
            # A new online player, then past the first guides.
            s.run(frames=520, script=MENU, server=server.base).ok()
            s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})
            user = int(s.settings()["userID"])
            skip_promotions(s, server, db_path, user)
            server_rows(db_path, "UPDATE player_values SET value = ? WHERE user_id = ? AND grp = 'gamedata' "
                        "AND member = 'zuanshi'", 1000, user)
            assert server.first("test/chongzhi.lua", userID=user, amount=30)["status"] == 1

            # The VIP screen: its plum frame with the gold title over the menu.
            run = s.run(frames=560, script=MENU + ["500 tap @Button_menu_8", "540 probe @Image_dqdj"],
                        shots={545: "vip"}, server=server.base).ok()
            assert not run.logged("ShopScene: its layout has no widget"), run.describe()
            level_card = run.shot("vip").at_widget(run, "Image_dqdj")
            assert level_card[2] > level_card[1] + 40 and level_card[0] > level_card[1], level_card
            assert int(s.settings()["zuanshi"]) == 1000, "the login brought the server's diamonds"

            # The value packs: the first pack bought at its price.
            run = s.run(frames=620, script=MENU + ["500 tap @Button_hd01", "520 " + HUB_PACKS,
                                                   "540 await @Button_tcgm01", "560 tap @Button_tcgm01",
                                                   "600 probe @Image_mrc02"],
                        shots={605: "packs"}, server=server.base).ok()
            assert run.logged("savlen: Button_tcgm01 ENDED"), run.describe()
            assert not run.logged("ChaoZhiTaoCan: its layout has no widget"), run.describe()
            assert int(s.settings()["zuanshi"]) == 940, s.settings().get("zuanshi")
            # The middle pack's cream card, beside its centred third item.
            x, y = run.where("Image_mrc02")
            card = run.shot("packs").at_design(x - 100, y)
            assert min(card[:3]) > 200, card
            assert server_rows(db_path, "SELECT title, body FROM mails WHERE user_id = ?", user) == [
                ("超值套餐", "5001:1")]

            # The daily top-up: 30 today reaches tiers 1 and 2; the first is claimed.
            run = s.run(frames=620, script=MENU + ["500 tap @Button_hd01", "520 " + HUB_DAILY,
                                                   "540 await @Button_lingqu", "560 tap @Button_lingqu",
                                                   "600 probe @Label_czs01"],
                        shots={605: "daily"}, server=server.base).ok()
            assert run.logged("savlen: Button_lingqu ENDED"), run.describe()
            mails = server_rows(db_path, "SELECT title, body FROM mails WHERE user_id = ? ORDER BY mail_id", user)
            assert mails == [("超值套餐", "5001:1"), ("每日充值奖励", "5004:1")], mails
            # Today's amount on its dark plum pill, beside the text.
            x, y = run.where("Label_czs01")
            pill = run.shot("daily").at_design(x + 165, y)
            assert pill[0] < 120 and pill[1] < 80 and pill[2] < 120, pill

            # The mail box's system tab: the pack's mail claimed opens its gift pack and pays
            # it out (5001: three each of props 1, 2 and 4, and 5000 coins).
            before = s.settings()
            run = s.run(frames=760, script=MENU + ["500 tap @Button_menu_6", "570 tap @Button_youjian3",
                                                   "600 await @Button_yjxtlq", "610 tap @Button_yjxtlq",
                                                   "700 probe @Button_yjxtlq"],
                        shots={740: "claimed"}, server=server.base).ok()
            assert run.logged("savlen: Button_yjxtlq ENDED"), run.describe()
            after = s.settings()
            assert int(after.get("jinbi", 0)) == int(before.get("jinbi", 0)) + 5000, (before, after)
            for prop in ("daoju1_num", "daoju2_num", "daoju4_num"):
                assert int(after.get(prop, 0)) == int(before.get(prop, 0)) + 3, (prop, before, after)
            left = server.first("user/email.lua", userID=user)["email_jiangli"]
            assert len(left) == 1, left  # the daily reward's mail still waits
    finally:
        server.stop()
print("ok")
