"""What the tests of a booked step whose reply is lost share: a player online at the menu
with a server of their own, the held reply and the kill, and the check that the game's
store and the server moved by exactly what the step gives. A helper, not a test: CTest
runs only the test_*.py scripts."""
import contextlib
import json
import os
import signal
import sqlite3
import sys
import tempfile
import xml.etree.ElementTree as ET

from holding_proxy import HoldingProxy
from savlen_e2e import skip_promotions

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# Online start to the menu (announcement, start button; the day's promotions skipped).
LOGIN = ["100 await @Button_guanbi 1500", "120 tap @Button_guanbi", "150 tap @Button_Kaishi"]
MENU = LOGIN + ["440 await @Button_menu_8 1500"]


def table(bundle, name):
    """The rows of one of the game's tables, by id."""
    path = os.path.join(bundle, "xml", name + ".xml")
    return {int(row.get("id")): row.attrib for row in ET.parse(path).getroot()}


def add(goods, group, member, amount):
    members = goods.setdefault(group, {})
    members[member] = members.get(member, 0) + amount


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


@contextlib.contextmanager
def online_player(game, *server_options):
    """A player past the first guides at level 10 with 2000 diamonds and 20000 coins,
    device and server alike, at the menu: (session, server, db, user_id)."""
    with tempfile.TemporaryDirectory(prefix="savlen-booked-lost-") as folder:
        db = os.path.join(folder, "server.sqlite")
        server = GameServerProcess("--db", db, "--channel-id", "linux01", *server_options, take_over=True)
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
                yield s, server, db, user_id
        finally:
            server.stop()


def lost_reply_step(s, server, db, user_id, what, script, path, gives, before=None, next_start=MENU, after=None):
    """One booked step whose reply is lost (path, or (path, a part of its form)), then an
    online start (next_start): the store and the server hold what gives(answer) says,
    together. before runs once the values before are read; after(answer, run, forwarded)
    checks what else the next start must show (forwarded: its requests by path). Returns
    what the step gave."""
    before_store, before_server = s.settings(), server_values(db, user_id)
    assert int(before_store["zuanshi"]) == before_server[("gamedata", "zuanshi")], what
    if before is not None:
        before()
    proxy = HoldingProxy(server.port)
    path, body_part = path if isinstance(path, tuple) else (path, None)
    proxy.hold(path, body_part)
    try:
        answer = held_back(s, proxy, path, script, what)
    finally:
        proxy.stop()
    expected = gives(answer)
    # Through a proxy that holds nothing: it counts what the next start asks.
    proxy = HoldingProxy(server.port)
    try:
        run = s.run(frames=1200, script=next_start, server=proxy.base).ok()
    finally:
        proxy.stop()
    check_together(s, db, user_id, before_store, before_server, expected, what)
    if after is not None:
        after(answer, run, proxy.forwarded)
    print(f"{what}: {expected} kept on both sides")
    return expected
