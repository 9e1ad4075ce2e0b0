"""The garden's upgrade, the daily top-up tier's claim and a value pack bought, each booked
by the server while its reply never reaches the game (a proxy holds it back and the game
is killed while it waits): the next online start shows the price and the goods together,
on the device and on the server. Then a value pack bought while the device holds
diamonds the server never got (their upload turned away): the next start keeps both the
diamonds and the charge."""
import contextlib
import functools
import sqlite3

from booked_reply import MENU, held_back, lost_reply_step, online_player, server_values
from booked_reply import table as bundle_table
from holding_proxy import HoldingProxy
from layout_report import ancestors_of, layout_reports
from savlen_e2e import Savlen

game = Savlen.from_argv()
table = functools.partial(bundle_table, game.bundle)
JIANGLI = "user/email_jiangli.lua"
UPLOAD = "user/updatedata.lua"
TOPUP_TODAY = 30
UNSENT = 150
GARDEN = MENU + ["500 tap @Button_sc011", "520 await @Button_sjsj01 600", "540 tap @Button_sjsj01",
                 "560 await @Button_scshengji 300"]
# The activities hub's tiles stand where the hub draws them (design points).
HUB = MENU + ["500 tap @Button_hd01", "510 await @Panel_jchd 300"]
DAILY = HUB + ["530 tap 245 320", "540 await @Button_lingqu 300"]
PACKS = HUB + ["530 tap 605 320", "540 await @Button_tcgm01 300"]
# The mail box's system tab, its rows once the list came, and a layout report of them.
MAIL_BOX = ["+0 tap @Button_menu_6", "+2 await net", "+20 tap @Button_youjian3", "+50 await @Button_yjxtlq 600",
            "+70 layout"]


def then(script, lines, start):
    """script followed by lines whose frames ("+n") count from start."""
    return script + ["%d %s" % (start + int(line.split()[0]), line.split(" ", 1)[1]) for line in lines]


def waiting_mails(db, user_id):
    """(title, body) of the player's mails still to claim, oldest first."""
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        return store.execute("SELECT m.title, m.body FROM mails m JOIN mail_states s ON s.mail_id = m.mail_id "
                             "WHERE m.user_id = ? AND s.state = 0 ORDER BY m.mail_id", (user_id,)).fetchall()


def garden_levels(db, user_id):
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        return store.execute("SELECT num_level, sudu_level FROM garden_levels WHERE user_id = ?",
                             (user_id,)).fetchone()


def claimed_tiers(db, user_id):
    with contextlib.closing(sqlite3.connect(f"file:{db}?mode=ro", uri=True)) as store:
        return [tier for (tier,) in store.execute("SELECT tier FROM daily_topup_claims WHERE user_id = ?",
                                                  (user_id,))]


def shown(run, name, under=None):
    """The widgets of that name in the run's last layout report (under a widget of that
    name when given)."""
    boxes = layout_reports(run.stdout)[-1]
    parents = {box.index for box in boxes if box.name == under}
    return [box for box in boxes if box.name == name and (under is None or ancestors_of(boxes, box) & parents)]


class Steps:
    """The rows' checks of one player; what a row saw before its step is kept here."""

    def __init__(self, db, user_id):
        self.db, self.user_id = db, user_id
        self.mails = self.levels = None

    def note(self):
        self.mails = waiting_mails(self.db, self.user_id)
        self.levels = garden_levels(self.db, self.user_id) or (1, 1)

    def mail_sent(self, run, title, body):
        """The step's one mail waits on the server beside those before, and the device's
        mail box shows every waiting mail ready to claim."""
        waiting = waiting_mails(self.db, self.user_id)
        assert waiting == self.mails + [(title, body)], (self.mails, waiting)
        claimable = [box for box in shown(run, "Button_yjxtlq") if "t" in box.flags]
        assert len(claimable) == len(waiting), (claimable, waiting)

    def garden_price(self, answer):
        """The capacity level's price from the game's table, as the server booked it."""
        row = table("shoucaishu")[self.levels[0]]
        goods = {"gamedata": {member: -int(row[member]) for member in ("jinbi", "zuanshi") if int(row[member])}}
        assert answer.get("booked") == goods, (answer, goods)
        return goods

    def garden_upgraded(self, answer, run, forwarded):
        """One capacity level more on the server; the device's upgrade panel asks the
        next level's price (600 coins at level 1 and 1200 at 2 differ in their digits)."""
        level = self.levels[0] + 1
        assert garden_levels(self.db, self.user_id) == (level, self.levels[1]), garden_levels(self.db, self.user_id)
        [price] = shown(run, "AtlasLabel_xiaohao", under="Panel_scsj01")
        assert price.details.get("last") == str(len(table("shoucaishu")[level]["jinbi"])), (price, price.details)

    def tier_claimed(self, answer, run, forwarded):
        """Tier 1 claimed today on the server with its gift mailed; on the device a tap on
        its button asks nothing more, and the mail waits in the mail box."""
        assert claimed_tiers(self.db, self.user_id) == [1], claimed_tiers(self.db, self.user_id)
        assert JIANGLI not in forwarded, forwarded
        needpay, gift, title = (table("richonglibao")[1][key] for key in ("needpay", "wuping", "emailname"))
        assert int(needpay) <= TOPUP_TODAY, needpay
        self.mail_sent(run, title, gift + ":1")

    def pack_price(self, answer):
        row = table("chaozhitaocan")[1]
        goods = {"gamedata": {"zuanshi": -int(row["price"])}}
        assert answer.get("booked") == goods, (answer, goods)
        return goods

    def pack_sent(self, answer, run, forwarded):
        self.mail_sent(run, "超值套餐", table("chaozhitaocan")[1]["wuping"] + ":1")


def unsent_diamonds_then_pack(s, server, db, user_id, steps):
    """The device holds UNSENT diamonds more than its base (as if won offline) and its
    uploads are turned away; the first pack bought online is charged from what the
    server holds and its reply lost. The next online start keeps both: device and server
    end at the server's diamonds before, plus UNSENT, less the price."""
    what = "a value pack over unsent diamonds"
    before = server_values(db, user_id)[("gamedata", "zuanshi")]
    assert int(s.settings()["zuanshi"]) == before, (s.settings()["zuanshi"], before)
    s.set_integers({"zuanshi": before + UNSENT})
    steps.note()
    proxy = HoldingProxy(server.port)
    proxy.refuse(UPLOAD)
    proxy.hold(JIANGLI)
    try:
        answer = held_back(s, proxy, JIANGLI, PACKS + ["560 tap @Button_tcgm01"], what)
    finally:
        proxy.stop()
    assert proxy.turned_away.get(UPLOAD) and UPLOAD not in proxy.forwarded, (proxy.turned_away, proxy.forwarded)
    price = -steps.pack_price(answer)["gamedata"]["zuanshi"]
    assert server_values(db, user_id)[("gamedata", "zuanshi")] == before - price, "charged what the server held"
    run = s.run(frames=1200, script=then(MENU, MAIL_BOX, 500), server=server.base).ok()
    end = before + UNSENT - price
    held, booked = int(s.settings()["zuanshi"]), server_values(db, user_id)[("gamedata", "zuanshi")]
    assert (held, booked) == (end, end), \
        f"{what}: the store holds {held} and the server {booked} diamonds, both should hold {end}"
    steps.pack_sent(answer, run, None)
    print(f"{what}: {end} diamonds on both sides")


with online_player(game, "--test-clock") as (s, server, db, user_id):
    assert server.first("test/chongzhi.lua", userID=user_id, amount=TOPUP_TODAY)["status"] == 1
    steps = Steps(db, user_id)
    # (what, touch script, held path, what its answer gives, the next start, its checks).
    rows = [
        ("the garden's upgrade", GARDEN + ["580 tap @Button_scshengji"], "caipu/zhuangyuanshengji.lua",
         steps.garden_price, GARDEN + ["580 layout"], steps.garden_upgraded),
        ("the daily top-up tier's claim", DAILY + ["560 tap @Button_lingqu"], (JIANGLI, "paystate=1"),
         lambda answer: {}, then(DAILY + ["560 tap @Button_lingqu", "600 await net", "620 tap @Button_guanbi"],
                                 MAIL_BOX, 660), steps.tier_claimed),
        ("a value pack", PACKS + ["560 tap @Button_tcgm01"], JIANGLI, steps.pack_price, then(MENU, MAIL_BOX, 500),
         steps.pack_sent),
    ]
    for what, script, path, gives, next_start, after in rows:
        lost_reply_step(s, server, db, user_id, what, script, path, gives, before=steps.note, next_start=next_start,
                        after=after)
    unsent_diamonds_then_pack(s, server, db, user_id, steps)
print("ok")
