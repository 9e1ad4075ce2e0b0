"""The mail box's paths: the four lists ("user/email.lua"), answers to friend requests and
to friends' asks for stamina ("user/email_caozuo.lua"), asking a friend for stamina
("user/email_fasong.lua") and claiming system mail ("user/email_lingqu.lua").

System mail lives in the store's "mails" table: a title and a body "<kind>:<count>", kind
being "jinbi", "zuanshi", "tili" or a reward id ("5202:1"). This module keeps each mail's
state (0 to claim, 4 claimed) and sender beside it. Each list is shown in an order kept
per player: a row that is answered or claimed moves to the bottom as it does on the
client, so an index names the same row on both sides until the list is asked again.

A claim books what the claimed mails give (stamina, coins, diamonds, props, decoration
days, and the contents of gift packs of "xml/libaobiao.xml", a random-ingredient pack's
units drawn here) in the transaction that marks them claimed, and answers it in
"booked"; a pack's line carries its cells ("cells") for the game to show.
"""
import random
import time

from friends import DEFAULT_NAME
from forms import number
from store import Refused, book, booked_serial
from tables import _int, _rows

SCHEMA = """
CREATE TABLE IF NOT EXISTS mail_states (
    mail_id INTEGER PRIMARY KEY REFERENCES mails(mail_id),
    state INTEGER NOT NULL DEFAULT 0,
    sender INTEGER REFERENCES accounts(user_id)
);
CREATE TABLE IF NOT EXISTS stamina_asks (
    ask_id INTEGER PRIMARY KEY AUTOINCREMENT,
    from_id INTEGER NOT NULL REFERENCES accounts(user_id),
    to_id INTEGER NOT NULL REFERENCES accounts(user_id),
    day TEXT NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,
    UNIQUE (from_id, to_id, day)
);
CREATE TABLE IF NOT EXISTS mailbox_rows (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    list TEXT NOT NULL,
    position INTEGER NOT NULL,
    item INTEGER NOT NULL,
    PRIMARY KEY (user_id, list, position)
);
"""

REQUESTS, ASKS, MAILS = "email_jiahaoyou", "email_zengtili", "email_jiangli"
WAITING, ACCEPTED, IGNORED, CLAIMED = 0, 2, 3, 4
STAMINA_GIFT = 5
SYSTEM_AVATAR = 8
MAX_PACKS = 10
REWARD_KINDS = {"jinbi": 9, "zuanshi": 10}
# A reward id's booking: props 1 to 7, coins 9, diamonds 10, decorations by days.
COINS, DIAMONDS = 9, 10
FIRST_DECORATION, LAST_DECORATION = 2001, 2033
FIRST_PACK = 5001
RANDOM_INGREDIENT_PACK = 1
# A random-ingredient pack's unit gives one of these ingredients.
FIRST_RANDOM_INGREDIENT, RANDOM_INGREDIENT_END = 3, 13
DAY = 86400


def reward_goods(item, count):
    """{group: {member: amount}} of count of reward id item; {} when it gives nothing."""
    if 1 <= item <= 7:
        return {"daoju": {str(item): count}}
    if item == COINS:
        return {"gamedata": {"jinbi": count}}
    if item == DIAMONDS:
        return {"gamedata": {"zuanshi": count}}
    if FIRST_DECORATION <= item <= LAST_DECORATION:
        return {"zhuangshi": {str(item - FIRST_DECORATION): count * DAY}}
    return {}


def _add(total, goods):
    for group, members in goods.items():
        for member, amount in members.items():
            kept = total.setdefault(group, {})
            kept[member] = kept.get(member, 0) + amount
    return total


class GiftPacks:
    """The gift packs of "xml/libaobiao.xml": what a pack's cells are and give."""

    def __init__(self, resources, rng=None):
        self._random = rng or random.SystemRandom()
        self.packs = {_int(row.get("id")): (_int(row.get("libaotype")), self._pairs(row.get("content") or ""))
                      for row in _rows(resources, "libaobiao")}

    @staticmethod
    def _pairs(content):
        pairs = []
        for piece in content.split(";"):
            fields = piece.split(",")
            if len(fields) == 2 and all(field.strip().lstrip("-").isdigit() for field in fields):
                pairs.append((int(fields[0]), int(fields[1])))
        return pairs

    def _draw(self, pack):
        """One unit of a random-ingredient pack: a roll against the running sum of the
        entries' weights (hundredths) gives the entry's count of an ingredient from 3 to
        12; past them the unit stays the pack (nothing)."""
        roll, running = self._random.randrange(100), 0
        for weight, count in self.packs.get(pack, (0, []))[1]:
            running += weight
            if roll < running:
                return self._random.randrange(FIRST_RANDOM_INGREDIENT, RANDOM_INGREDIENT_END), count, True
        return pack, 1, False

    def open(self, pack):
        """(cells, booking) of one pack: cells as {"id", "num"} to show, a drawn ingredient
        as {"id", "num", "cailiao": 1}; a nested pack that is not random gives nothing."""
        cells, goods = [], {}
        for item, count in self.packs.get(pack, (0, []))[1]:
            if count < 1:
                continue
            if item >= FIRST_PACK and self.packs.get(item, (0, []))[0] == RANDOM_INGREDIENT_PACK:
                for _ in range(count):
                    drawn, amount, ingredient = self._draw(item)
                    if ingredient:
                        cells.append({"id": drawn, "num": amount, "cailiao": 1})
                        _add(goods, {"cailiao": {str(drawn): amount}})
                    else:
                        cells.append({"id": drawn, "num": amount})
                continue
            cells.append({"id": item, "num": count})
            _add(goods, reward_goods(item, count))
        return cells, goods


def _int_field(form, name):
    try:
        return number(form, name)
    except ValueError:
        raise Refused("%s不是数字" % name)


def _day(now):
    return time.strftime("%Y-%m-%d", time.localtime(now))


def parse_reward(body):
    """(kind, count) of a mail body: kind "tili", a reward id (int), or None for a letter."""
    kind, _, count = body.partition(":")
    try:
        count = int(count)
    except ValueError:
        return None, 0
    if count < 1:
        return None, 0
    if kind == "tili":
        return "tili", count
    if kind in REWARD_KINDS:
        return REWARD_KINDS[kind], count
    try:
        return int(kind), count
    except ValueError:
        return None, 0


def send_mail(db, user_id, title, body, now, sender=None):
    """A system mail to the player (inside a store transaction); its id."""
    cursor = db.execute("INSERT INTO mails (user_id, title, body, sent) VALUES (?, ?, ?, ?)",
                        (user_id, title, body, now))
    db.execute("INSERT INTO mail_states (mail_id, state, sender) VALUES (?, ?, ?)",
               (cursor.lastrowid, WAITING, sender))
    return cursor.lastrowid


class MailBox:
    def __init__(self, game):
        self.game = game
        self.store = game.store
        seed = getattr(game, "seed", None)
        self.packs = GiftPacks(game.store.resources, random.Random(seed + 3) if seed is not None else None)

    # --- helpers ----------------------------------------------------------------------

    def _player(self, form):
        user_id = _int_field(form, "userID")
        if not self.store.exists(user_id):
            raise Refused("用户不存在")
        return user_id

    @staticmethod
    def _profile(db, user_id):
        values = dict(db.execute("SELECT member, value FROM player_values WHERE user_id = ? AND grp = 'gamedata' "
                                 "AND member IN ('name', 'touxiang')", (user_id,)).fetchall())
        name = values.get("name")
        avatar = values.get("touxiang")
        return (name if isinstance(name, str) and name else DEFAULT_NAME % user_id,
                avatar if isinstance(avatar, int) and 1 <= avatar <= 12 else 1)

    @staticmethod
    def _rows(db, user_id, name):
        return [row[0] for row in db.execute(
            "SELECT item FROM mailbox_rows WHERE user_id = ? AND list = ? ORDER BY position", (user_id, name))]

    @staticmethod
    def _keep_rows(db, user_id, name, items):
        db.execute("DELETE FROM mailbox_rows WHERE user_id = ? AND list = ?", (user_id, name))
        db.executemany("INSERT INTO mailbox_rows (user_id, list, position, item) VALUES (?, ?, ?, ?)",
                       [(user_id, name, position, item) for position, item in enumerate(items)])

    @staticmethod
    def _answered(rows, targets, one):
        """The list after the answer: the targets move down, the lowest first, as the
        client moves them."""
        rest = [item for item in rows if item not in targets]
        return rest + (list(targets) if one else list(reversed(targets)))

    @staticmethod
    def _targets(rows, waiting, index, one):
        """The rows an answer of one (at index) or of all concerns."""
        if not one:
            return [item for item in rows if item in waiting]
        if not 0 <= index < len(rows):
            raise Refused("没有这封邮件")
        if rows[index] not in waiting:
            raise Refused("这封邮件已经处理过了")
        return [rows[index]]

    def waiting(self, user_id):
        """Whether a request, an ask for stamina or a mail waits for the player."""
        if self.store.friend_requests(user_id):
            return True
        with self.store.transaction() as db:
            return db.execute(
                "SELECT 1 FROM stamina_asks WHERE to_id = ? AND state = ? UNION ALL "
                "SELECT 1 FROM mails m LEFT JOIN mail_states s ON s.mail_id = m.mail_id "
                "WHERE m.user_id = ? AND COALESCE(s.state, 0) = ? LIMIT 1",
                (user_id, WAITING, user_id, WAITING)).fetchone() is not None

    # --- user/email.lua -----------------------------------------------------------------

    def mail_list(self, form):
        user_id = self._player(form)
        now = self.game.clock.now()
        requests = [from_id for from_id, _ in self.store.friend_requests(user_id)]
        friends = self.store.friend_ids(user_id)
        with self.store.transaction() as db:
            asks = db.execute("SELECT ask_id, from_id FROM stamina_asks WHERE to_id = ? AND state = ? "
                              "ORDER BY ask_id", (user_id, WAITING)).fetchall()
            mails = db.execute(
                "SELECT m.mail_id, m.title, m.body, s.sender FROM mails m LEFT JOIN mail_states s "
                "ON s.mail_id = m.mail_id WHERE m.user_id = ? AND COALESCE(s.state, 0) = ? ORDER BY m.mail_id",
                (user_id, WAITING)).fetchall()
            asked = {row[0] for row in db.execute("SELECT to_id FROM stamina_asks WHERE from_id = ? AND day = ?",
                                                  (user_id, _day(now)))}
            self._keep_rows(db, user_id, REQUESTS, requests)
            self._keep_rows(db, user_id, ASKS, [ask_id for ask_id, _ in asks])
            self._keep_rows(db, user_id, MAILS, [mail[0] for mail in mails])
            answer = {"status": 1, "message": ""}
            answer[REQUESTS] = [self._person(db, from_id) for from_id in requests]
            answer[ASKS] = [self._person(db, from_id) for _, from_id in asks]
            answer[MAILS] = [self._mail(db, title, body, sender) for _, title, body, sender in mails]
            answer["haoyou_list"] = [dict(self._person(db, friend_id), index=position)
                                     for position, friend_id in enumerate(friends) if friend_id not in asked]
        for name in (REQUESTS, ASKS, MAILS, "haoyou_list"):
            answer[name + "_count"] = len(answer[name])
        return {"result": [answer]}

    def _person(self, db, user_id):
        name, avatar = self._profile(db, user_id)
        return {"userID": user_id, "touxiang": avatar, "name": name}

    def _mail(self, db, title, body, sender):
        kind, count = parse_reward(body)
        avatar = self._profile(db, sender)[1] if sender is not None else SYSTEM_AVATAR
        mail = {"userID": avatar, "name": title, "num": max(count, 1)}
        if kind == "tili":
            mail.update(id=0, info="送你%d点体力" % count)
        elif kind is not None:
            mail["id"] = kind
        else:
            mail.update(id=0, info=body)
        return mail

    # --- user/email_caozuo.lua ------------------------------------------------------------

    def answer(self, form):
        user_id = self._player(form)
        kind = form.get("eamil_type", "")
        if kind not in (REQUESTS, ASKS):
            raise Refused("eamil_type不对")
        # The stamina page's ignore-all names its answer "hl_or_ty".
        answer = form.get("caozuo") or form.get("hl_or_ty", "")
        if answer not in ("tongyi", "hulue", "all_tongyi", "all_hulue"):
            raise Refused("caozuo不对")
        index = _int_field(form, "index")
        one = not answer.startswith("all_")
        accept = answer.endswith("tongyi")
        now = self.game.clock.now()
        with self.store.transaction() as db:
            rows = self._rows(db, user_id, kind)
            if kind == REQUESTS:
                waiting = {row[0] for row in db.execute("SELECT from_id FROM friend_requests WHERE to_id = ?",
                                                        (user_id,))}
            else:
                waiting = {row[0] for row in db.execute("SELECT ask_id FROM stamina_asks WHERE to_id = ? AND state = ?",
                                                        (user_id, WAITING))}
            targets = self._targets(rows, waiting, index, one)
            if kind == REQUESTS:
                # All accepted or none: a refusal (a friends list full) changes nothing.
                for from_id in targets:
                    if accept:
                        self.store.befriend(db, from_id, user_id, now)
                    else:
                        db.execute("DELETE FROM friend_requests WHERE from_id = ? AND to_id = ?", (from_id, user_id))
            self._keep_rows(db, user_id, kind, self._answered(rows, targets, one))
            if kind == ASKS:
                self._answer_asks(db, user_id, targets, accept, now)
        return {"result": [{"status": 1, "message": "", kind: ACCEPTED if accept else IGNORED}]}

    def _answer_asks(self, db, user_id, asks, accept, now):
        name, _ = self._profile(db, user_id)
        for ask_id in asks:
            db.execute("UPDATE stamina_asks SET state = ? WHERE ask_id = ?", (ACCEPTED if accept else IGNORED, ask_id))
            if accept:
                from_id = db.execute("SELECT from_id FROM stamina_asks WHERE ask_id = ?", (ask_id,)).fetchone()[0]
                send_mail(db, from_id, "%s送来的体力" % name, "tili:%d" % STAMINA_GIFT, now, sender=user_id)

    # --- user/email_fasong.lua ----------------------------------------------------------------

    def ask(self, form):
        user_id = self._player(form)
        friend_id = _int_field(form, "haoyouID")
        index = _int_field(form, "index")
        if friend_id not in self.store.friend_ids(user_id):
            raise Refused("TA还不是你的好友")
        now = self.game.clock.now()
        with self.store.transaction() as db:
            done = db.execute("INSERT OR IGNORE INTO stamina_asks (from_id, to_id, day) VALUES (?, ?, ?)",
                              (user_id, friend_id, _day(now))).rowcount
        if not done:
            raise Refused("今天已经向TA索要过体力了")
        return {"result": [{"status": 1, "message": "", "index": index}]}

    # --- user/email_lingqu.lua -------------------------------------------------------------------

    def claim(self, form):
        user_id = self._player(form)
        action = form.get("caozuo", "")
        if action not in ("lingqu", "all_lingqu"):
            raise Refused("caozuo不对")
        index = _int_field(form, "index")
        one = action == "lingqu"
        with self.store.transaction() as db:
            rows = self._rows(db, user_id, MAILS)
            waiting = {row[0] for row in db.execute(
                "SELECT m.mail_id FROM mails m LEFT JOIN mail_states s ON s.mail_id = m.mail_id "
                "WHERE m.user_id = ? AND COALESCE(s.state, 0) = ?", (user_id, WAITING))}
            targets = self._targets(rows, waiting, index, one)
            self._keep_rows(db, user_id, MAILS, self._answered(rows, targets, one))
            grants, goods = [], {}
            for mail_id in targets:
                db.execute("INSERT INTO mail_states (mail_id, state) VALUES (?, ?) "
                           "ON CONFLICT (mail_id) DO UPDATE SET state = excluded.state", (mail_id, CLAIMED))
                body = db.execute("SELECT body FROM mails WHERE mail_id = ?", (mail_id,)).fetchone()[0]
                lines, given = self._grants(body)
                grants += lines
                _add(goods, given)
            booked = book(db, user_id, goods)
            serial = booked_serial(db, user_id)
        return {"result": [{"status": 1, "message": "", MAILS: CLAIMED,
                            "lingqulist": grants, "lingqulist_count": len(grants), "booked": booked,
                            "serial": serial}]}

    def _grants(self, body):
        """(the claim's lines, their booking) of a mail body."""
        kind, count = parse_reward(body)
        if kind is None:
            return [], {}
        if kind == "tili":
            return [{"type": "tili", "id": 0, "num": count}], {"gamedata": {"tili": count}}
        if kind >= FIRST_PACK:
            lines, goods = [], {}
            for _ in range(min(count, MAX_PACKS)):
                cells, given = self.packs.open(kind)
                lines.append({"type": "libao", "id": kind, "num": 1, "cells": cells})
                _add(goods, given)
            return lines, goods
        return [{"type": "jiangli", "id": kind, "num": count}], reward_goods(kind, count)


def _flagging(route, box):
    """The route, with "isemail" of its reply telling whether mail waits for the player."""
    def answer(form):
        reply = route(form)
        first = reply["result"][0] if reply.get("result") else None
        if not isinstance(first, dict) or first.get("status") != 1:
            return reply
        holder = first.get("netdata") if isinstance(first.get("netdata"), dict) else first
        if "isemail" in holder:
            holder["isemail"] = box.waiting(_int_field(form, "userID"))
        return reply
    return answer


def _start_over(db, user_id):
    db.execute("DELETE FROM mailbox_rows WHERE user_id = ?", (user_id,))


def register(game):
    game.store.add_schema(SCHEMA)
    game.store.start_over_hooks.append(_start_over)
    box = MailBox(game)
    # The login data and the upload replies say whether mail waits (the menu's badge).
    for path in ("user/data.lua", "user/newdata.lua", "user/updatedata.lua"):
        game.routes[path] = _flagging(game.routes[path], box)
    game.routes["user/email.lua"] = box.mail_list
    game.routes["user/email_caozuo.lua"] = box.answer
    game.routes["user/email_fasong.lua"] = box.ask
    game.routes["user/email_lingqu.lua"] = box.claim
