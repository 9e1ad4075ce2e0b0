"""The VIP rewards' path "user/email_jiangli.lua": the daily top-up rewards (form
"pid=<gift>&paystate=<tier>") and the value packs (form "pid=<gift>"). Both deliver
their gift through the mail box (mail.py) as one system mail of the gift pack
("<gift id>:1"), which opens when claimed. The login data carries today's top-up amount ("everydayPay") and each tier's
state ("paystate_<n>": 0 not reached, 1 to claim, 2 claimed today).

No payment exists here: a server started with --test-clock also answers
"test/chongzhi.lua" (userID, amount), which sets the player's top-up amount of today.
"""
import time

import mail
from forms import number
from store import Refused, booked_serial, charge
from tables import _int, _rows

SCHEMA = """
CREATE TABLE IF NOT EXISTS daily_topups (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    day TEXT NOT NULL,
    amount INTEGER NOT NULL,
    PRIMARY KEY (user_id, day)
);
CREATE TABLE IF NOT EXISTS daily_topup_claims (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    day TEXT NOT NULL,
    tier INTEGER NOT NULL,
    PRIMARY KEY (user_id, day, tier)
);
CREATE TABLE IF NOT EXISTS value_pack_sales (
    sale_id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    gift INTEGER NOT NULL,
    price INTEGER NOT NULL,
    sold INTEGER NOT NULL
);
"""

MAX_TOPUP = 10 ** 7
REPLY_TIERS = 3
PACK_TITLE = "超值套餐"


def _int_field(form, name):
    try:
        return number(form, name)
    except ValueError:
        raise Refused("%s不是数字" % name)


def _day(now):
    return time.strftime("%Y-%m-%d", time.localtime(now))




class VipRewards:
    def __init__(self, game, resources):
        self.game = game
        self.store = game.store
        # Tiers in table order: (needpay, gift, mail title); packs by gift: price.
        self.tiers = [(_int(row.get("needpay")), _int(row.get("wuping")), row.get("emailname") or "每日充值奖励")
                      for row in _rows(resources, "richonglibao")]
        self.packs = {_int(row.get("wuping")): _int(row.get("price")) for row in _rows(resources, "chaozhitaocan")}

    def _player(self, form):
        user_id = _int_field(form, "userID")
        if not self.store.exists(user_id):
            raise Refused("用户不存在")
        return user_id

    # --- the daily top-up ----------------------------------------------------------------

    def _daily(self, db, user_id, day):
        """(today's amount, {tier: state}) with tiers from 1."""
        row = db.execute("SELECT amount FROM daily_topups WHERE user_id = ? AND day = ?", (user_id, day)).fetchone()
        amount = row[0] if row is not None else 0
        claimed = {tier for (tier,) in db.execute(
            "SELECT tier FROM daily_topup_claims WHERE user_id = ? AND day = ?", (user_id, day))}
        states = {}
        for tier, (needpay, _, _) in enumerate(self.tiers, start=1):
            states[tier] = 2 if tier in claimed else 1 if amount >= needpay else 0
        return amount, states

    def login_members(self, user_id, now):
        """The login data's "netdata" members of the daily top-up."""
        with self.store.transaction() as db:
            amount, states = self._daily(db, user_id, _day(now))
        members = {"everydayPay": amount}
        members.update({"paystate_%d" % tier: state for tier, state in states.items()})
        return members

    def _claim_tier(self, user_id, gift, tier):
        now = self.game.clock.now()
        day = _day(now)
        with self.store.transaction() as db:
            _, states = self._daily(db, user_id, day)
            message = None
            if not 1 <= tier <= len(self.tiers) or self.tiers[tier - 1][1] != gift:
                message = "没有这个奖励"
            elif states[tier] == 0:
                message = "今日充值金额还不够"
            elif states[tier] == 2:
                message = "今天已经领取过了"
            else:
                db.execute("INSERT INTO daily_topup_claims (user_id, day, tier) VALUES (?, ?, ?)",
                           (user_id, day, tier))
                mail.send_mail(db, user_id, self.tiers[tier - 1][2], "%d:1" % gift, now)
                states[tier] = 2
        answer = {"status": 0 if message else 1, "message": message or "领取成功，奖励已发到邮箱"}
        answer.update({"paystate_%d" % n: states.get(n, 0) for n in range(1, REPLY_TIERS + 1)})
        return answer

    # --- the value packs -----------------------------------------------------------------

    def _buy_pack(self, user_id, gift):
        price = self.packs.get(gift)
        if price is None:
            raise Refused("没有这个套餐")
        now = self.game.clock.now()
        booked = {}
        with self.store.transaction() as db:
            # The game takes the booked price into its diamonds and its base alike.
            short = charge(db, user_id, zuanshi=price, booked=booked)
            if short is not None:
                raise Refused(short)
            db.execute("INSERT INTO value_pack_sales (user_id, gift, price, sold) VALUES (?, ?, ?, ?)",
                       (user_id, gift, price, now))
            mail.send_mail(db, user_id, PACK_TITLE, "%d:1" % gift, now)
            serial = booked_serial(db, user_id)
        return {"status": 1, "message": "购买成功，奖励已发到邮箱", "booked": booked, "serial": serial}

    # --- paths ---------------------------------------------------------------------------

    def email_jiangli(self, form):
        user_id = self._player(form)
        gift = _int_field(form, "pid")
        if "paystate" in form:
            return {"result": [self._claim_tier(user_id, gift, _int_field(form, "paystate"))]}
        return {"result": [self._buy_pack(user_id, gift)]}

    def set_topup(self, form):
        user_id = self._player(form)
        amount = _int_field(form, "amount")
        if not 0 <= amount <= MAX_TOPUP:
            raise Refused("amount must lie within 0..%d" % MAX_TOPUP)
        with self.store.transaction() as db:
            db.execute("INSERT INTO daily_topups (user_id, day, amount) VALUES (?, ?, ?) "
                       "ON CONFLICT (user_id, day) DO UPDATE SET amount = excluded.amount",
                       (user_id, _day(self.game.clock.now()), amount))
        return {"result": [{"status": 1, "message": ""}]}


def register(game):
    game.store.add_schema(SCHEMA)
    rewards = VipRewards(game, game.store.resources)
    game.routes["user/email_jiangli.lua"] = rewards.email_jiangli
    game.store.netdata_hooks.append(rewards.login_members)
    if "test/clock.lua" in game.routes:
        game.routes["test/chongzhi.lua"] = rewards.set_topup
