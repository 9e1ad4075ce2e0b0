"""A step the server books (it takes the price and grants the goods on its side) whose reply
never reaches the game: a proxy between game and server holds that reply back and the
game is killed while it waits. The next online start brings what the server booked to
the device: the game's store and the server hold price and goods together."""
import contextlib
import json
import os
import signal
import sqlite3
import sys
import tempfile
import xml.etree.ElementTree as ET

from holding_proxy import HoldingProxy
from savlen_e2e import Savlen, skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

game = Savlen.from_argv()
# Online start to the menu (announcement, start button; the day's promotions skipped).
LOGIN = ["100 await @Button_guanbi 1500", "120 tap @Button_guanbi", "150 tap @Button_Kaishi"]
MENU = LOGIN + ["440 await @Button_menu_8 1500"]
CHEST = LOGIN + ["440 await @Button_cdbx01 1500", "500 tap @Button_cdbx01", "520 await @Button_bxc01 300"]
DECORATIONS = CHEST + ["690 tap @Button_bxc02"]
DRAW = "caipu/mianfeichoujiang.lua"
DAY = 86400
DRAW_PRICES = {1: 0, 2: 0, 3: 16, 4: 68, 5: 650}


def table(name):
    path = os.path.join(game.bundle, "xml", name + ".xml")
    return {int(row.get("id")): row.attrib for row in ET.parse(path).getroot()}


def add(goods, group, member, amount):
    members = goods.setdefault(group, {})
    members[member] = members.get(member, 0) + amount


def draw_goods(answer):
    """Price and prizes of a chest draw's answer, read from the game's tables."""
    goods = {}
    if DRAW_PRICES[answer["caozuo"]]:
        add(goods, "gamedata", "zuanshi", -DRAW_PRICES[answer["caozuo"]])
    for prize in answer["prizeID_table"]:
        if answer["caozuo"] in (1, 3):
            row = table("prize")[prize]
            kind = int(row["type"])
            add(goods, *(("gamedata", "jinbi") if kind == 209 else ("cailiao", str(kind))), int(row["amount"]))
        else:
            row = table("prize_zs")[prize]
            add(goods, "zhuangshi", str(int(row["zsid"]) - 2001), int(row["maxtime"]) * DAY)
    return goods


# The activities hub's slot tile stands where the hub draws it (design point).
SLOT = MENU + ["500 tap @Button_hd01", "510 await @Panel_jchd 300", "530 tap 605 160",
               "540 await @Button_choujiang 300", "560 tap @Button_choujiang"]
SIGN_IN = MENU + ["500 tap @Button_hd01", "510 await @Panel_jchd 300", "530 tap 245 160",
                  "540 await @Button_qiandao 300", "560 tap @Button_qiandao"]
SEVEN_DAYS = MENU + ["500 tap @Button_hd04", "520 await @Button_lingqu 300", "540 tap @Button_lingqu"]
MAIL = MENU + ["500 tap @Button_menu_6", "502 await net", "520 tap @Button_youjian3", "550 await @Button_yjxtlq 600",
               "560 tap @Button_yjxtlq"]
MARKET = MENU + ["600 tap @Button_js_011", "640 await @Button_jsgm01 600"]


def market_goods(answer):
    """Price and goods of the market offer the answer names, from the server's market and
    the game's tables."""
    page, slot = answer["type"], answer["index"]
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        offer, bought = store.execute("SELECT offer, bought FROM market_slots WHERE user_id = ? AND page = ? "
                                      "AND slot = ?", (user_id, page - 1, slot)).fetchone()
    assert bought == 1, (page, slot)
    row = table("jishi_%d" % page)[offer]
    goods = {}
    add(goods, "cailiao" if row["type"] == "1" else "daoju", row["propid"], int(row["num"]))
    for member in ("jinbi", "zuanshi"):
        if int(row[member]):
            add(goods, "gamedata", member, -int(row[member]))
    return goods


def signin_goods(answer):
    """The day's reward of the calendar (the player is below every row's VIP level), and
    the day is signed on the server."""
    row = table("qiandao")[(answer["time_data"]["month"] % 3) * 100 + answer["qiandaocishu"]]
    assert int(row["vip_num"]) >= 1, row
    item = row["type2"]
    if row["type"] == "1":
        return {"cailiao": {item: int(row["number"])}}
    member = {"9": ("gamedata", "jinbi"), "10": ("gamedata", "zuanshi")}.get(item, ("daoju", item))
    return {member[0]: {member[1]: int(row["number"])}}


def seven_day_goods(answer):
    """The claimed day's rewards of the table, but VIP points (the device's own)."""
    goods = {}
    cell = table("qitiandenglu")[answer["qitiandenglucishu"]]["shicaishuliang"]
    for item, count in (piece.split(",") for piece in cell.split(";")):
        if item != "8":
            add(goods, *{"9": ("gamedata", "jinbi"), "10": ("gamedata", "zuanshi")}.get(item, ("daoju", item)),
                int(count))
    return goods


def send_pack_mail():
    """A gift pack in the player's mail: random ingredients (drawn by the server), a prop
    and coins ("5202": "5201,3;2,2;9,2000")."""
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        mail_id = store.execute("INSERT INTO mails (user_id, title, body, sent) VALUES (?, '礼包', '5202:1', 1)",
                                (user_id,)).lastrowid
        store.execute("INSERT INTO mail_states (mail_id, state) VALUES (?, 0)", (mail_id,))


def mail_goods(answer):
    """What the claimed pack's cells give, and the mail is claimed on the server."""
    goods = {}
    [line] = answer["lingqulist"]
    for cell in line["cells"]:
        if cell.get("cailiao"):
            add(goods, "cailiao", str(cell["id"]), cell["num"])
        else:
            add(goods, *{9: ("gamedata", "jinbi"), 10: ("gamedata", "zuanshi")}.get(
                cell["id"], ("daoju", str(cell["id"]))), cell["num"])
    assert goods.get("gamedata") == {"jinbi": 2000} and goods.get("daoju") == {"2": 2}, line
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        waiting = store.execute("SELECT COUNT(*) FROM mails m JOIN mail_states s ON s.mail_id = m.mail_id "
                                "WHERE m.user_id = ? AND s.state = 0", (user_id,)).fetchone()[0]
    assert waiting == 0, "the mail is claimed"
    return goods


# (what, touch script, held path, what its answer gives).
STEPS = [
    ("the free ingredient draw", CHEST + ["700 tap @Button_bxc01"], DRAW, draw_goods),
    ("the paid ingredient draw", CHEST + ["700 tap @Button_bxc01"], DRAW, draw_goods),
    ("the free decoration draw", DECORATIONS + ["700 await @Button_kaiyici 600", "710 tap @Button_kaiyici"], DRAW,
     draw_goods),
    ("the paid decoration draw", DECORATIONS + ["700 await @Button_kaiyici 600", "710 tap @Button_kaiyici"], DRAW,
     draw_goods),
    ("the ten-draw", DECORATIONS + ["700 await @Button_kaishici 600", "710 tap @Button_kaishici"], DRAW, draw_goods),
    ("the slot machine", SLOT, "caipu/chouzuanshi.lua",
     lambda answer: {"gamedata": {"zuanshi": answer["prize"] - answer["stake"]}}),
    ("the daily sign-in", SIGN_IN, ("user/qiandao.lua", "qiandao_id=2"), signin_goods),
    ("the seven-day claim", SEVEN_DAYS, ("user/qitiandenglu.lua", "qiandao_id=2"), seven_day_goods),
    ("a mail claim", MAIL, "user/email_lingqu.lua", mail_goods),
    ("a market purchase", MARKET + ["660 tap @Button_jsgm01"], "caipu/shenmigoumai.lua", market_goods),
    ("the market's restock", MARKET + ["660 tap @Button_jssx01"], "caipu/shenmishuaxin.lua",
     lambda answer: {"gamedata": {"zuanshi": -5}}),
]


def store_key(group, member):
    """The game's settings key of a booked member."""
    if group == "gamedata":
        return member
    if group == "cailiao":
        return "shicai" + member
    if group == "daoju":
        return "daoju%s_num" % member
    if group == "zhuangshi":
        return "zhuangshi%d" % (int(member) + 1)
    raise AssertionError("no store key for %s.%s" % (group, member))


def server_values(db, user_id):
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        rows = store.execute("SELECT grp, member, value FROM player_values WHERE user_id = ?", (user_id,))
        return {(grp, member): value for grp, member, value in rows}


def set_server_value(db, user_id, member, number):
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', ?, ?) "
                      "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value",
                      (user_id, member, number))


def held_back(session, proxy, path, script, what):
    """Runs the game through the proxy until the server answered the held path, kills it
    (SIGKILL) and returns that answer."""
    run = session.start(frames=100000, script=script, server=proxy.base)
    try:
        assert proxy.wait_held(path, timeout=120), f"{what}: the game never asked {path}"
    finally:
        run.send_signal(signal.SIGKILL)
        log = run.stdout.read()
        run.wait(timeout=60)
        run.stdout.close()
    answer = json.loads(proxy.held_replies[path][0])["result"][0]
    assert answer.get("status") == 1, (what, answer, log[-3000:])
    return answer


def check_together(session, db, user_id, before_store, before_server, booked, what):
    """The store and the server moved by exactly what the step gives."""
    store, server = session.settings(), server_values(db, user_id)
    for group, members in booked.items():
        for member, amount in members.items():
            key = store_key(group, member)
            held = int(store.get(key, 0))
            assert held == int(before_store.get(key, 0)) + amount, \
                f"{what}: the store's {key} is {held}, was {before_store.get(key)}, booked {amount}"
            was = before_server.get((group, member), 0)
            assert server[(group, member)] == was + amount, \
                f"{what}: the server's {group}.{member} is {server[(group, member)]}, was {was}, booked {amount}"


with tempfile.TemporaryDirectory(prefix="savlen-booked-lost-") as folder:
    db = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        with game.session() as s:
            s.run(frames=1200, script=MENU, server=server.base).ok()
            user_id = int(s.settings().get("userID", 0))
            assert user_id > 0, s.settings()
            s.set_integers({"normalGuide_1": 1, "mapGuide_10": 1})
            skip_promotions(s, server, db, user_id)
            set_server_value(db, user_id, "level", 10)
            set_server_value(db, user_id, "zuanshi", 2000)
            set_server_value(db, user_id, "jinbi", 20000)
            s.run(frames=1200, script=MENU, server=server.base).ok()
            for what, script, path, gives in STEPS:
                before_store, before_server = s.settings(), server_values(db, user_id)
                assert int(before_store["zuanshi"]) == before_server[("gamedata", "zuanshi")], what
                if what == "a mail claim":
                    send_pack_mail()
                proxy = HoldingProxy(server.port)
                path, body_part = path if isinstance(path, tuple) else (path, None)
                proxy.hold(path, body_part)
                try:
                    answer = held_back(s, proxy, path, script, what)
                finally:
                    proxy.stop()
                expected = gives(answer)
                s.run(frames=1200, script=MENU, server=server.base).ok()
                check_together(s, db, user_id, before_store, before_server, expected, what)
                print(f"{what}: {expected} kept on both sides")
    finally:
        server.stop()
print("ok")
