"""A store whose data folder moved (mv to a new path) with play the server has not seen:
a record waiting for its answer (+50 coins, never delivered) and a level won offline
after it (+120 coins, a prop). The first start at the new path is online: both count
once, in the game's store and on the server."""
import os

from booked_reply import MENU, check_together, online_player, server_values
from savlen_e2e import Savlen
from unsent_play import add_values, waiting_record

game = Savlen.from_argv()
with online_player(game) as (s, server, db, user):
    before_store, before_server = s.settings(), server_values(db, user)
    waiting_record(s, server, {"jinbi": 50})
    add_values(s, {"jinbi": 120, "daoju2_num": 1})

    moved = os.path.join(s.folder, "moved")
    os.rename(s.data_dir, moved)
    s.data_dir = moved
    run = s.run(frames=1200, script=MENU, server=server.base).ok()
    check_together(s, db, user, before_store, before_server, {"gamedata": {"jinbi": 170}, "daoju": {"2": 1}},
                   "the moved store's play\n" + run.stdout[-3000:])
print("ok")
