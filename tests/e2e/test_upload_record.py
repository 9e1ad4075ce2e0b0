"""An upload is one record, sent again unchanged until the server answers it, and the game's
values, its base and that record change in one batch. One player against the test server,
through a proxy; each road ends with the values in the game's store and on the server:

- a won level, a level start and a shop purchase whose upload's answer is lost after the
  server applied it (the game not killed): the retry is the same record, counted once;
- a won level whose record never reached the server, the game killed: the next start
  sends that record as it was, and what was earned since after its answer;
- a draw the server booked while a record waited for its answer: counted once;
- a paid draw whose batch the store refuses: price, goods and the day's draw counter
  together after the next start;
- a login's merge the store refuses, the game then killed: another device's coins count
  once at the next start."""
import contextlib
import json
import os
import sqlite3
import time
import urllib.parse

from booked_reply import (LOGIN, MENU, add, check_together, online_player, server_values, set_server_value,
                          table)
from holding_proxy import HoldingProxy
from savlen_e2e import Savlen
from unsent_play import UPLOAD, waiting_record

DRAW = "caipu/mianfeichoujiang.lua"
DAY = 86400
# After the step: waits long enough for a failed upload's retry (2 s) and its answer.
SETTLE = ["900 await net 1500", "1200 await net 1500"]
CHEST = LOGIN + ["440 await @Button_cdbx01 1500", "500 tap @Button_cdbx01", "520 await @Button_bxc01 300",
                 "690 tap @Button_bxc02", "700 await @Button_kaiyici 600", "710 tap @Button_kaiyici"]
LEVEL_START = MENU + ["500 tap @Button_guanka", "520 await @Button_14_quding 600", "560 tap @Button_14_quding",
                      "580 await @Button_pause 600"]
# The item shop's third row (prop 1, two for diamonds) and its buy button.
SHOP = MENU + ["500 tap @Button_menu_11", "520 await @Panel_sd03 300", "560 tap 369 186",
               "570 await @Button_gmja01 300", "580 tap @Button_gmja01", "590 await @Button_shgm03 300",
               "620 tap @Button_shgm03"]
# Every write of the store refused (as a full disk refuses it), or that of one key.
REFUSE_ALL = "CREATE TRIGGER refuse_writes BEFORE INSERT ON defaults BEGIN SELECT RAISE(ABORT, 'full'); END"
REFUSE_BASE = ("CREATE TRIGGER refuse_writes BEFORE INSERT ON defaults WHEN NEW.key = 'sync_base' "
               "BEGIN SELECT RAISE(ABORT, 'full'); END")

game = Savlen.from_argv()


def store_path(s):
    return os.path.join(s.data_dir, "UserDefaults.sqlite")


def refuse_writes(s, trigger):
    with contextlib.closing(sqlite3.connect(store_path(s), timeout=30)) as store, store:
        store.execute(trigger)


def allow_writes(s):
    with contextlib.closing(sqlite3.connect(store_path(s), timeout=30)) as store, store:
        store.execute("DROP TRIGGER IF EXISTS refuse_writes")


def draw_goods(answer):
    """Price and decoration of a decoration draw's answer (free or paid), from the game's
    tables."""
    goods = {}
    if answer["caozuo"] == 4:
        add(goods, "gamedata", "zuanshi", -68)
    row = table(game.bundle, "prize_zs")[answer["prizeID_table"][0]]
    add(goods, "zhuangshi", str(int(row["zsid"]) - 2001), int(row["maxtime"]) * DAY)
    return goods


def record(body):
    """An upload's form without its session token (each start has its own)."""
    return [(name, value) for name, value in urllib.parse.parse_qsl(body.decode()) if name != "token"]


def draws_counted(db, user_id):
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        return store.execute("SELECT zscjcs FROM chest_draws WHERE user_id = ?", (user_id,)).fetchone()[0]


def answer_lost(s, server, db, user_id, what, script, gives, change=None):
    """The step (script, after change made the device's values) runs online; its upload's
    first answer is lost after the server applied it, the game runs on and tries again.
    The store and the server moved by what the step gives, once."""
    before_store, before_server = s.settings(), server_values(db, user_id)
    if change is not None:
        s.set_integers({key: int(before_store.get(key, 0)) + amount for key, amount in change.items()})
    proxy = HoldingProxy(server.port)
    proxy.drop(UPLOAD)
    try:
        run = s.run(frames=1500, script=script + SETTLE, server=proxy.base).ok()
    finally:
        proxy.stop()
    assert proxy.dropped.get(UPLOAD) == 1, (what, proxy.forwarded, run.describe()[-3000:])
    check_together(s, db, user_id, before_store, before_server, gives, what)
    sent = proxy.bodies[UPLOAD]
    assert len(sent) >= 2 and sent[1] == sent[0], f"{what}: the retry is the record as it was"
    print(f"{what}: {gives} counted once")


with online_player(game) as (s, server, db, user_id):
    answer_lost(s, server, db, user_id, "a won level", MENU, {"gamedata": {"jinbi": 120}, "daoju": {"2": 1}},
                change={"jinbi": 120, "daoju2_num": 1})
    answer_lost(s, server, db, user_id, "a level start", LEVEL_START, {"gamedata": {"tili": -5}})
    # Two of prop 1 at the shop table's price.
    price = int(table(game.bundle, "sdProp")[1]["price"])
    answer_lost(s, server, db, user_id, "a shop purchase", SHOP,
                {"gamedata": {"zuanshi": -2 * price}, "daoju": {"1": 2}})

    # A won level whose record the server never sees; the game is killed, the player earns
    # 30 coins more offline, and the next start sends the record as it was, then the 30.
    before_store, before_server = s.settings(), server_values(db, user_id)
    proxy = waiting_record(s, server, {"jinbi": 120, "daoju2_num": 1})
    s.set_integers({"jinbi": int(s.settings()["jinbi"]) + 30})
    unsent = record(proxy.turned_away_bodies[UPLOAD][0])
    proxy = HoldingProxy(server.port)
    try:
        s.run(frames=1500, script=MENU + SETTLE, server=proxy.base).ok()
    finally:
        proxy.stop()
    check_together(s, db, user_id, before_store, before_server, {"gamedata": {"jinbi": 150}, "daoju": {"2": 1}},
                   "a won level's record after a kill")
    sent = [record(body) for body in proxy.bodies[UPLOAD]]
    assert sent[0] == unsent and len(sent) >= 2 and sent[1] != unsent, "the record went first as it was"
    print("a won level's record after a kill: sent again as it was, counted once")

    # The day's free decoration draw, booked while this device's record of 50 coins waits
    # for its answer (the server applied it; every answer is lost until the draw is in,
    # and the one that then comes is the first one's, older than the draw): once each.
    before_store, before_server = s.settings(), server_values(db, user_id)
    s.set_integers({"jinbi": int(before_store["jinbi"]) + 50})
    proxy = HoldingProxy(server.port)
    proxy.drop(UPLOAD, None)
    try:
        run = s.start(frames=6000, script=CHEST + SETTLE, server=proxy.base)
        run.read_until(r"BaoXiang: caozuo 2 status 1", what="the free draw's answer")
        proxy.release(UPLOAD)
        assert run.read_to_end() == 0, run.text()[-3000:]
    finally:
        proxy.stop()
    goods = draw_goods(json.loads(proxy.replies[DRAW][0])["result"][0])
    add(goods, "gamedata", "jinbi", 50)
    check_together(s, db, user_id, before_store, before_server, goods, "a draw while a record waits")
    assert proxy.dropped.get(UPLOAD, 0) >= 2, proxy.dropped
    sent = proxy.bodies[UPLOAD]
    assert len(sent) > proxy.dropped[UPLOAD] and len(set(sent[:proxy.dropped[UPLOAD] + 1])) == 1, \
        "every try of the waiting record is the record as it was"
    print(f"a draw while a record waits: {goods} counted once")

    # The paid decoration draw whose batch the store refuses: nothing of it on the device,
    # and nothing taken back from the server; the next start brings price, decoration and
    # the day's draw counter together.
    before_store, before_server = s.settings(), server_values(db, user_id)
    counted = draws_counted(db, user_id)
    proxy = HoldingProxy(server.port)
    proxy.delay(DRAW, 3)
    try:
        run = s.start(frames=3000, script=CHEST + SETTLE, server=proxy.base)
        assert proxy.wait_forwarded(DRAW, timeout=300), "the draw never went"
        refuse_writes(s, REFUSE_ALL)
        try:
            run.read_until(r"PlayerBatch: .* was not stored", what="the refused draw")
        finally:
            allow_writes(s)
        assert run.read_to_end() == 0, run.text()[-3000:]
    finally:
        proxy.stop()
    answer = json.loads(proxy.replies[DRAW][0])["result"][0]
    assert answer["caozuo"] == 4, answer
    assert int(s.settings()["zuanshi"]) == int(before_store["zuanshi"]), "the refused draw is not on the device"
    goods = draw_goods(answer)
    run = s.run(frames=1200, script=MENU, server=server.base).ok()
    check_together(s, db, user_id, before_store, before_server, goods, "a refused draw")
    assert draws_counted(db, user_id) == counted + 1, (counted, draws_counted(db, user_id))
    print(f"a refused draw: {goods} together after the next start")

    # Another device earned 100 coins; this device's login merges them, but the store
    # refuses the base, and the game is killed: the next start counts them once.
    before_store, before_server = s.settings(), server_values(db, user_id)
    set_server_value(db, user_id, "jinbi", before_server[("gamedata", "jinbi")] + 100)
    proxy = HoldingProxy(server.port)
    proxy.delay("user/data.lua", 3)
    proxy.refuse(UPLOAD)
    try:
        run = s.start(frames=3000, script=MENU, server=proxy.base)
        assert proxy.wait_forwarded("user/data.lua", timeout=300), "the login never went"
        refuse_writes(s, REFUSE_BASE)
        try:
            run.read_until(r"changes since its base are merged", what="the login's merge")
            time.sleep(3)
        finally:
            run.end()
            allow_writes(s)
    finally:
        proxy.stop()
    s.run(frames=1200, script=MENU, server=server.base).ok()
    check_together(s, db, user_id, before_store, before_server, {"gamedata": {"jinbi": 100}},
                   "a login's merge killed before its base")
    print("a login's merge killed before its base: another device's 100 coins counted once")
print("ok")
