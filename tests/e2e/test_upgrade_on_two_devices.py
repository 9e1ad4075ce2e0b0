"""One account on two devices starts the same utensil upgrade from one base: the drinks
counter at level 1, whose upgrade costs 32 coins. Device B starts it offline, device A
online; then B comes online. The upgrade runs once and is paid once, like a map chest
claimed on both: the game's stores of both devices and the server end at 4,968 coins of
5,000, with the counter at level 1 and its upgrade running."""
from booked_reply import MENU, online_player, server_values
from savlen_e2e import Savlen, copy_kit_account, seed_server_values, skip_promotions

GUIDES_DONE = {"normalGuide_%d" % n: 1 for n in range(1, 20)} | {"mapGuide_%d" % n: 1 for n in range(1, 20)}
DRINKS = 6
START = {("gamedata", "jinbi"): 5000, ("chuju", str(DRINKS)): 1}
# The drinks counter's card: fifth on the top row of the upgrade screen's board.
DRINKS_CARD = "542 370"
# The upgrade screen from the menu, the counter's card, its upgrade button (it takes taps
# 0.6 s after it came); the finish-now button shows the upgrade running.
OFFLINE_UPGRADE = ["5 tap @Button_Kaishi", "90 tap @Button_menu_1", f"110 tap {DRINKS_CARD}",
                   "120 await @Button_djsj01", "125 tap @Button_djsj01", "140 probe @Button_djwc01"]
ONLINE_UPGRADE = MENU + ["500 tap @Button_menu_1", f"520 tap {DRINKS_CARD}", "530 await @Button_djsj01 300",
                         "535 tap @Button_djsj01", "550 probe @Button_djwc01", "560 await net 1500"]
PRICE = 32


def online(session, server, db, user, script=MENU):
    skip_promotions(session, server, db, user)
    return session.run(frames=1200, script=script, server=server.base).ok()


def check(session, db, user, coins, how):
    """The game's store and the server hold coins, the counter at level 1 with its upgrade
    running."""
    local, stored = session.settings(), server_values(db, user)
    held = (int(local["jinbi"]), int(local[f"chuju{DRINKS}_level"]), int(local[f"shengji_index_{DRINKS}"]))
    assert held == (coins, 1, 1), f"{how}: the game holds coins, level, upgrade {held}, not {(coins, 1, 1)}"
    on_server = (stored[("gamedata", "jinbi")], stored[("chuju", str(DRINKS))],
                 stored[("shengji", f"index_{DRINKS}")])
    assert on_server == (coins, 1, 1), f"{how}: the server holds {on_server}, not {(coins, 1, 1)}"


game = Savlen.from_argv()
with online_player(game) as (a, server, db, user), game.session() as b:
    # Both devices take one base: 5,000 coins, the drinks counter at level 1.
    seed_server_values(db, user, START)
    a.set_integers(GUIDES_DONE)
    online(a, server, db, user)
    b.run(frames=2).ok()
    copy_kit_account(a, b)
    b.set_integers(GUIDES_DONE)
    online(b, server, db, user)
    for device in (a, b):
        settings = device.settings()
        assert (int(settings["jinbi"]), int(settings[f"chuju{DRINKS}_level"])) == (5000, 1), settings

    # B starts the upgrade offline; then A starts it online.
    run = b.run(frames=150, script=OFFLINE_UPGRADE).ok()
    run.where("Button_djwc01")
    assert int(b.settings()["jinbi"]) == 5000 - PRICE, b.settings()["jinbi"]
    run = online(a, server, db, user, ONLINE_UPGRADE)
    run.where("Button_djwc01")
    check(a, db, user, 5000 - PRICE, "A started the upgrade")

    # B comes online: the upgrade is paid once on both devices and the server.
    online(b, server, db, user)
    check(b, db, user, 5000 - PRICE, "B came online")
    online(a, server, db, user)
    check(a, db, user, 5000 - PRICE, "A's next start")
print("ok")
