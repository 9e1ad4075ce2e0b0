"""A step the server books (it takes the price and grants the goods on its side) whose reply
never reaches the game: a proxy between game and server holds that reply back and the
game is killed while it waits. The next online start brings what the server booked to
the device: the game's store and the server hold price and goods together."""
import contextlib
import functools
import sqlite3

from booked_reply import LOGIN, MENU, add, lost_reply_step, online_player, server_values
from booked_reply import table as bundle_table
from savlen_e2e import Savlen

game = Savlen.from_argv()
CHEST = LOGIN + ["440 await @Button_cdbx01 1500", "500 tap @Button_cdbx01", "520 await @Button_bxc01 300"]
DECORATIONS = CHEST + ["690 tap @Button_bxc02"]
DRAW = "caipu/mianfeichoujiang.lua"
DAY = 86400
DRAW_PRICES = {1: 0, 2: 0, 3: 16, 4: 68, 5: 650}


table = functools.partial(bundle_table, game.bundle)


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
# The open day's claim button stands on the list's top row (design point), the days
# claimed before it below.
SEVEN_DAYS = MENU + ["500 tap @Button_hd04", "520 await @Button_lingqu 300", "530 await net", "540 tap 615 317"]
MAIL = MENU + ["500 tap @Button_menu_6", "502 await net", "520 tap @Button_youjian3", "550 await @Button_yjxtlq 600",
               "560 tap @Button_yjxtlq"]
MARKET = MENU + ["600 tap @Button_js_011", "640 await @Button_jsgm01 600"]
TREE = MENU + ["500 tap @Button_hd01", "510 await @Panel_jchd 300", "520 tap @Button_hd05",
               "540 await @CheckBox_zzan01 300", "580 tap @CheckBox_zzan01"]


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


def seven_days_claimed(days):
    """The player claimed days of the seven before today (day 3 gives VIP points)."""
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT INTO seven_day_claims (user_id, claimed, last_day) VALUES (?, ?, '2000-01-01') "
                      "ON CONFLICT (user_id) DO UPDATE SET claimed = excluded.claimed, last_day = excluded.last_day",
                      (user_id, days))


def seven_day_goods(answer):
    """The claimed day's rewards of the table, VIP points ("jileivipzuanshi") too."""
    goods = {}
    cell = table("qitiandenglu")[answer["qitiandenglucishu"]]["shicaishuliang"]
    for item, count in (piece.split(",") for piece in cell.split(";")):
        add(goods, *{"8": ("gamedata", "jileivipzuanshi"), "9": ("gamedata", "jinbi"),
                     "10": ("gamedata", "zuanshi")}.get(item, ("daoju", item)), int(count))
    assert goods["gamedata"].get("jileivipzuanshi"), ("a day with VIP points", answer)
    return goods


def hold_seeds(count):
    """The server holds count blessing seeds (prop 7) of the player; the next start brings them."""
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'daoju', '7', ?) "
                      "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value", (user_id, count))


def ripen_tree():
    """The planted tree's ripening time has passed on the server."""
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("UPDATE player_values SET value = 1 WHERE user_id = ? AND grp = 'netdata' "
                      "AND member = 'zhufutime'", (user_id,))


def harvest_goods(answer):
    """The prize of a row of the blessing table, and the tree is empty on the server."""
    assert (str(answer["prizeid"]), str(answer["num"])) in {(row["prizeid"], row["num"])
                                                            for row in table("zhufujiangli").values()}, answer
    assert server_values(db, user_id)[("netdata", "zhufutime")] == -1, "the tree is harvested"
    goods = {}
    add(goods, *{9: ("gamedata", "jinbi"), 10: ("gamedata", "zuanshi")}.get(
        answer["prizeid"], ("daoju", str(answer["prizeid"]))), answer["num"])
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
    ("the blessing tree's planting", TREE, ("caipu/zhufushu.lua", "caozuo=1"),
     lambda answer: {"daoju": {"7": -10}}),
    ("the blessing tree's harvest", TREE, ("caipu/zhufushu.lua", "caozuo=0"), harvest_goods),
]


# What a step needs on the server first.
BEFORE = {"a mail claim": send_pack_mail, "the seven-day claim": functools.partial(seven_days_claimed, 2),
          "the blessing tree's harvest": ripen_tree}

with online_player(game) as (s, server, db, user_id):
    # The planting's seeds, on the device from the first step's start on.
    hold_seeds(20)
    for what, script, path, gives in STEPS:
        lost_reply_step(s, server, db, user_id, what, script, path, gives, before=BEFORE.get(what))
print("ok")
