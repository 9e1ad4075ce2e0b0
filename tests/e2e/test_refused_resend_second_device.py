"""A level won online (+120 coins, a prop) whose upload lands but whose replies are lost;
the same account logs in on a second device, and the first device's record, sent again,
is refused (its session ended). The level counts once: +120, not +240, in the first
device's store and on the server after its next start."""
import json
import time

from booked_reply import MENU, check_together, online_player, server_values
from holding_proxy import HoldingProxy
from savlen_e2e import Savlen, copy_kit_account, skip_promotions
from unsent_play import UPLOAD, add_values

# Seconds the game is given to take a reply that reached it.
TAKE_REPLY = 3


def refused(proxy, after):
    """True when the server refused an upload forwarded after the first `after` ones."""
    return any(json.loads(reply)["result"][0].get("status") == 0 for reply in proxy.replies.get(UPLOAD, [])[after:])


game = Savlen.from_argv()
with online_player(game) as (a, server, db, user), game.session() as b:
    b.run(frames=2).ok()
    copy_kit_account(a, b)
    b.set_integers({"normalGuide_1": 1, "mapGuide_10": 1})
    before_store, before_server = a.settings(), server_values(db, user)

    # A wins a level online; its record lands, every reply is lost, and A tries again.
    add_values(a, {"jinbi": 120, "daoju2_num": 1})
    proxy = HoldingProxy(server.port)
    proxy.drop(UPLOAD, None)
    try:
        run = a.start(frames=100000, script=MENU, server=proxy.base)
        try:
            assert proxy.wait_forwarded(UPLOAD, 1), "A never uploaded"
            # B logs in to the same account: A's session ends.
            skip_promotions(b, server, db, user)
            b.run(frames=1200, script=MENU, server=server.base).ok()
            # A's record goes again and the game sees the refusal.
            sent = proxy.forwarded[UPLOAD]
            proxy.release(UPLOAD)
            assert proxy.wait_forwarded(UPLOAD, sent + 1), "A never sent its record again"
            assert refused(proxy, sent), proxy.replies[UPLOAD][sent:]
            time.sleep(TAKE_REPLY)
        finally:
            run.end()
    finally:
        proxy.stop()

    skip_promotions(a, server, db, user)
    run = a.run(frames=1200, script=MENU, server=server.base).ok()
    check_together(a, db, user, before_store, before_server, {"gamedata": {"jinbi": 120}, "daoju": {"2": 1}},
                   "the refused record's level\n" + run.stdout[-3000:])
print("ok")
