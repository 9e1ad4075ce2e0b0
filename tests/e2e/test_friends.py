"""Friends between two players on the test server: one types the other's game id, finds
them and sends a friend request, which waits for the other's mail box; once they are
friends (with a few more seeded), the list shows them sorted, and the delete mode
removes the ticked friend on both sides."""
import json
import os
import sys
import urllib.parse

from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402
from store import Store  # noqa: E402
from tables import Tables  # noqa: E402

# A returning player: the announcement, the start button, the main menu (without the
# day's promotions: skip_promotions); then the menu's friends button. Frames run as fast
# as the machine allows: the script awaits what the server's replies bring.
TO_MENU = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
           "440 await @Button_menu_3"]
FRIENDS = TO_MENU + ["520 tap @Button_menu_3"]
# Design place of the friends list's scroll view (bottom left), its rows and columns, as
# laid out on the board; the board is drawn at BOARD_SCALE about its centre, moved to
# BOARD_CENTRE (under the menu's top bar).
LAID_OUT_CENTRE = (425, 250)
BOARD_CENTRE = (425, 232)
BOARD_SCALE = 0.9
LIST_ORIGIN = (63, 100)
LIST_HEIGHT = 280
ROW_STEP = 70
COLUMNS = (6, 366)
ROW_SIZE = (352, 64)

SEEDED = [("chefmei01", "美美", 12, 33, 3, 8), ("chefbao02", "包子", 8, 20, 0, 5), ("chefxia03", "小虾", 8, 24, 1, 9),
          ("chefniu04", "牛牛", 5, 12, 0, 12), ("chefdou05", "豆花", 3, 6, 2, 2)]
# Hours the clock moves on after each seeded player was last active.
IDLE_AFTER = (200, 50, 8, 1, 0)


def online_account(session, server):
    """First start of a new player through the channel kit; returns its game id."""
    session.run(frames=520, script=TO_MENU, server=server.base).ok()
    session.set_integers({"normalGuide_1": 1})
    user = int(session.settings().get("userID", 0))
    assert user > 0, session.settings()
    return user


def seed_player(server, name, nickname, level, stars, vip, avatar):
    user = server.first("user/register.lua", username=name, password="pot4rice1", mail="")["userData"]["userID"]
    server.first("user/user_login.lua", username=name, password="pot4rice1", uuid=90)
    server.first("user/newdata.lua", userID=user)
    document = {"gamedata": {"name": nickname, "level": level, "allstars": stars, "vip_level": vip, "touxiang": avatar}}
    assert server.first("user/updatedata.lua", userID=user, uuid=90, data=json.dumps(document))["status"] == 1
    return user


def on_board(x, y):
    """Where a point of the board as laid out is drawn."""
    return (BOARD_CENTRE[0] + BOARD_SCALE * (x - LAID_OUT_CENTRE[0]),
            BOARD_CENTRE[1] + BOARD_SCALE * (y - LAID_OUT_CENTRE[1]))


def row_centre(place, rows):
    height = max(LIST_HEIGHT, rows * ROW_STEP)
    x = LIST_ORIGIN[0] + COLUMNS[place % 2] + ROW_SIZE[0] / 2
    y = LIST_ORIGIN[1] + height - (place // 2 + 1) * ROW_STEP + ROW_SIZE[1] / 2
    x, y = on_board(x, y)
    return round(x), round(y)


game = Savlen.from_argv()
with game.session() as a, game.session() as b:
    db = os.path.join(a.folder, "server.sqlite")
    server = GameServerProcess("--channel-id", "linux01", "--db", db, "--test-clock", take_over=True)
    try:
        anna, bert = online_account(a, server), online_account(b, server)
        assert anna != bert

        # Anna finds Bert by his id (letters typed with it are dropped) and asks him.
        search = FRIENDS + ["530 await @Panel_yjyqhy", "540 tap @Button_tjhy", "550 tap @Image_shuruID",
                            "555 type id:%d" % bert, "560 tap @Button_shanchu", "570 await @CheckBox_tjhyzh04",
                            "580 tap @CheckBox_tjhyzh04", "600 probe @Image_yfs"]
        skip_promotions(a, server, db, anna)
        run = a.run(frames=900, script=search, shots={860: "request"}, server=server.base).ok()
        assert run.logged("savlen: Button_shanchu ENDED"), run.describe()
        assert not run.logged("has no widget"), run.describe()
        sent = run.shot("request").at_widget(run, "Image_yfs")
        assert max(sent[:3]) - min(sent[:3]) < 40, sent  # the grey "sent" mark, not the green "add" one

        # The request waits for Bert's mail box; he accepts it (as the mail box does), and
        # Anna has five more friends who were active at different times.
        store = Store(db, Tables(os.path.join(game.root, "resources")))
        try:
            assert [sender for sender, _ in store.friend_requests(bert)] == [anna], store.friend_requests(bert)
            store.make_friends(bert, anna, 1)
        finally:
            store.close()
        seeded = []
        for (name, nickname, level, stars, vip, avatar), idle in zip(SEEDED, IDLE_AFTER):
            seeded.append(seed_player(server, name, nickname, level, stars, vip, avatar))
            server.first("test/clock.lua", advance=idle * 3600)
        store = Store(db, Tables(os.path.join(game.root, "resources")))
        try:
            for n, friend in enumerate(seeded):
                store.make_friends(anna, friend, 10 + n)
        finally:
            store.close()
        shown = server.first("user/contact_list.lua", userID=anna)["haoyou_list"]
        by_level = [seeded[0], seeded[2], seeded[1], seeded[3], seeded[4]]  # 12; 8 with 24 and 20 stars; 5; 3
        assert [f["userID"] for f in shown if f["userID"] != bert] == by_level, shown
        place = [f["userID"] for f in shown].index(bert)

        # The filled list, as Anna sees it.
        skip_promotions(a, server, db, anna)
        run = a.run(frames=900, script=FRIENDS + ["530 await @CheckBox_hymc_01", "560 probe @Label_wdyxh_1"],
                    shots={860: "list"}, server=server.base).ok()
        shot = run.shot("list")
        board = shot.at_design(*on_board(425, 95))
        assert min(board[:3]) > 180 and board[0] > board[2] + 30, board  # the warm sand of the list
        first_row = shot.at_design(*row_centre(0, 3))
        assert min(first_row[:3]) > 200, first_row  # a light row, not the empty list's notice

        # Delete mode: Bert's row ticked, the removal confirmed.
        delete = FRIENDS + ["530 await @CheckBox_hymc_01", "540 tap @Button_schy",
                            "550 tap %d %d" % row_centre(place, 3), "560 tap @Button_tjhy"]
        run = a.run(frames=860, script=delete, server=server.base).ok()
        assert run.logged("savlen: Button_tjhy ENDED"), run.describe()
        after = [f["userID"] for f in server.first("user/contact_list.lua", userID=anna)["haoyou_list"]]
        assert after == by_level, after
        assert server.first("user/contact_list.lua", userID=bert)["haoyou_list"] == []
    finally:
        server.stop()
print("ok")
