"""A store restored from its last good copy, which holds play the server has not seen:
a record waiting for its answer (+50 coins, never delivered) and a level won offline
after it (+120 coins, a prop). The next start is online: the login says the server
lacks the record, and both count once, in the game's store and on the server."""
import os

from booked_reply import MENU, check_together, online_player, server_values
from savlen_e2e import Savlen
from unsent_play import add_values, waiting_record

STORE = "UserDefaults.sqlite"

game = Savlen.from_argv()
with online_player(game) as (s, server, db, user):
    before_store, before_server = s.settings(), server_values(db, user)
    waiting_record(s, server, {"jinbi": 50})
    add_values(s, {"jinbi": 120, "daoju2_num": 1})

    # An offline start keeps a last good copy of the store as it is now (an older copy
    # is kept anew only after a while); then the store is lost.
    path = os.path.join(s.data_dir, STORE)
    if os.path.exists(path + ".lastgood"):
        os.remove(path + ".lastgood")
    s.run(frames=2).ok()
    assert os.path.exists(path + ".lastgood"), "the start kept a copy"
    for name in (path, path + "-wal", path + "-shm"):
        if os.path.exists(name):
            os.remove(name)

    run = s.run(frames=1200, script=MENU, server=server.base).ok()
    assert run.logged("it starts from its last good copy"), run.describe()
    check_together(s, db, user, before_store, before_server, {"gamedata": {"jinbi": 170}, "daoju": {"2": 1}},
                   "the restored store's play\n" + run.stdout[-3000:])
print("ok")
