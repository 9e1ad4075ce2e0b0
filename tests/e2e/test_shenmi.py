"""The day's promotion and the mystery market against the test game server: an online
start shows three promotions after the main menu, one after the other, and tapping
through closes the pop-up; the next start of the day shows the next three and then the
market sells an offer for coins, which the settings and the server both keep."""
import contextlib
import os
import sqlite3
import sys
import tempfile
import time

from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

INTERVAL = 10800
# Online start: the announcement, the start button, then the day's promotions.
START = ["100 await @Button_guanbi", "120 tap @Button_guanbi", "150 tap @Button_Kaishi",
         "440 await @Button_qixi_zhidaole"]
THROUGH = ["470 tap @Button_qixi_zhidaole", "490 await @Button_qixi_zhidaole", "500 tap @Button_qixi_zhidaole",
           "520 await @Button_qixi_zhidaole", "530 tap @Button_qixi_zhidaole"]
# Page 1's offers: 1 (food material 6 x10) and 3 (prop 5 x20) for coins, the rest too.
OFFERS = (1, 3, 5, 7, 9, 11)


def value(settings, key):
    return int(settings.get(key, 0))


def seed(db, user_id, coins):
    """The player's coins, and this period's market with coin offers on page 1."""
    with contextlib.closing(sqlite3.connect(db)) as store, store:
        store.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'gamedata', 'jinbi', ?) "
                      "ON CONFLICT (user_id, grp, member) DO UPDATE SET value = excluded.value", (user_id, coins))
        store.execute("INSERT OR REPLACE INTO market_periods (user_id, period) VALUES (?, ?)",
                      (user_id, int(time.time()) // INTERVAL))
        store.execute("DELETE FROM market_slots WHERE user_id = ?", (user_id,))
        for page in range(3):
            for slot, offer in enumerate(OFFERS, 1):
                store.execute("INSERT INTO market_slots (user_id, page, slot, offer, bought) VALUES (?, ?, ?, ?, 0)",
                              (user_id, page, slot, offer))


def bought(db, user_id):
    with contextlib.closing(sqlite3.connect(db)) as store:
        return store.execute("SELECT page, slot FROM market_slots WHERE user_id = ? AND bought = 1",
                             (user_id,)).fetchall()


game = Savlen.from_argv()
with tempfile.TemporaryDirectory(prefix="savlen-market-") as folder:
    db = os.path.join(folder, "server.sqlite")
    server = GameServerProcess("--db", db, "--channel-id", "linux01", take_over=True)
    try:
        with game.session() as s:
            # A new player's first start runs the map guide, and so shows no promotion.
            run = s.run(frames=500, script=START[:3], server=server.base).ok()
            assert not run.logged("GuangGaoLayer: promotion"), run.describe()
            user_id = value(s.settings(), "userID")
            assert user_id > 0, s.settings()
            s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})

            # The first start of the day past the guides: three promotions in turn, then
            # the menu alone.
            run = s.run(frames=700, script=START + THROUGH + ["600 probe @Button_js_011"], shots={441: "promotion"},
                        server=server.base).ok()
            assert run.stdout.count("GuangGaoLayer: promotion") == 3, run.describe()
            assert run.logged("GuangGaoLayer: closed"), run.describe()
            assert run.logged("touch script: @Button_js_011 at"), run.describe()
            # The first panel: the first top-up gift's golden box on the cream board.
            shot = run.shot("promotion")
            board, gift = shot.at_design(230, 250), shot.at_design(425, 300)
            assert min(board[:3]) > 200, board
            assert gift[0] > 200 and gift[2] < 80, gift
            seed(db, user_id, 20000)

            # The second start shows the next three, then the market sells offer 1 of page 1.
            before = s.settings()
            run = s.run(frames=800, script=START + THROUGH + [
                "600 tap @Button_js_011", "640 await @Button_jsgm01", "660 tap @Button_jsgm01",
                "760 probe @Image_jsg01"], shots={799: "market"}, server=server.base).ok()
            assert run.stdout.count("GuangGaoLayer: promotion") == 3, run.describe()
            assert run.logged("ShenmiLayer: bought page 1 slot 1"), run.describe()
            assert not run.logged("has no widget"), run.describe()
            after = s.settings()
            assert value(after, "jinbi") == 20000 - 1200, after.get("jinbi")
            assert value(after, "shicai6") - value(before, "shicai6") == 10, (before.get("shicai6"), after.get("shicai6"))
            assert bought(db, user_id) == [(0, 1)], bought(db, user_id)
            # The bought slot is grey.
            x, y = run.where("Image_jsg01")
            slot = run.shot("market").at_design(x + 40, y + 20)
            assert max(slot[:3]) < 130, slot
    finally:
        server.stop()
print("ok")
