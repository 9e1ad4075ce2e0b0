"""The friends paths: the friends list and its removal, the search by game id, nearby
players and friend requests (which wait in the other player's mail box).

The list the client shows is sorted by level, then stars (both higher first, equal
players in the order they became friends); the client removes friends by their places
in that shown list, so the server keeps each player's list as it was last shown (by
"user/contact_list.lua" or a removal's reply) and "user/contact_remove.lua" maps the
places through it: a friend who levels up meanwhile moves nobody.
How long ago a player was active is counted from the last request of a playing client
(login, data, upload), or from the registration when none came yet."""
import asyncio

from forms import number, parse_int
from store import Refused

SCHEMA = """
CREATE TABLE IF NOT EXISTS friend_activity (
    user_id INTEGER PRIMARY KEY REFERENCES accounts(user_id),
    last_active INTEGER NOT NULL,
    listed INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS friend_list_rows (
    user_id INTEGER NOT NULL REFERENCES accounts(user_id),
    position INTEGER NOT NULL,
    friend_id INTEGER NOT NULL,
    PRIMARY KEY (user_id, position)
);
"""

# The nearby list reads the most recent rows of players with data ("listed": every such
# player has one, from their registration until a request comes) in an index of its own,
# never every account: it passes over the asker and their friends only.
LISTING = """
CREATE TRIGGER IF NOT EXISTS friend_activity_of_new_data AFTER UPDATE OF has_data ON accounts
WHEN NEW.has_data = 1 BEGIN
    INSERT INTO friend_activity (user_id, last_active, listed) VALUES (NEW.user_id, NEW.registered, 1)
    ON CONFLICT (user_id) DO UPDATE SET listed = 1;
END;
INSERT INTO friend_activity (user_id, last_active, listed)
SELECT user_id, registered, 1 FROM accounts WHERE has_data = 1
ON CONFLICT (user_id) DO UPDATE SET listed = 1;
CREATE INDEX IF NOT EXISTS friend_activity_listed ON friend_activity (last_active DESC, user_id) WHERE listed = 1;
"""

# The paths of a playing client that mark its player active.
ACTIVE_PATHS = ("user/user_login.lua", "user/data.lua", "user/updatedata.lua")
NEARBY_LIMIT = 7
MAX_REMOVALS = 200

DEFAULT_NAME = "玩家%d"


def _start_over(db, user_id):
    db.execute("DELETE FROM friend_list_rows WHERE user_id = ?", (user_id,))


def register(game):
    game.store.add_schema(SCHEMA)
    with game.store.transaction() as db:
        if "listed" not in {row[1] for row in db.execute("PRAGMA table_info(friend_activity)")}:
            db.execute("ALTER TABLE friend_activity ADD COLUMN listed INTEGER NOT NULL DEFAULT 0")
    game.store.add_schema(LISTING)
    game.store.start_over_hooks.append(_start_over)
    friends = Friends(game)
    game.routes.update({
        "user/contact_list.lua": friends.contact_list,
        "user/contact_remove.lua": friends.contact_remove,
        "user/chazhaohaoyou.lua": friends.search,
        "user/contact_new.lua": friends.request,
        "user/fujinhaoyou.lua": friends.nearby,
    })
    for path in ACTIVE_PATHS:
        game.routes[path] = friends.noting_activity(game.routes[path])


def _int(form, name):
    try:
        return number(form, name)
    except ValueError:
        raise Refused("%s不是数字" % name)


class Friends:
    def __init__(self, game):
        self.game = game
        self.store = game.store

    # --- activity ----------------------------------------------------------------------

    def noting_activity(self, route):
        """route, which also marks the form's player active when it answers status 1 (a
        login's route is a coroutine function, and so is its wrapper)."""
        if asyncio.iscoroutinefunction(route):
            async def answer_login(form):
                return self._noted(await route(form), form)
            return answer_login

        def answer(form):
            return self._noted(route(form), form)
        return answer

    def _noted(self, reply, form):
        first = reply.get("result", [None])[0]
        if isinstance(first, dict) and first.get("status") == 1:
            account = first.get("userData")
            self.note_active(account.get("userID") if isinstance(account, dict) else form.get("userID"))
        return reply

    def note_active(self, user_id):
        try:
            user_id = int(user_id)
        except (TypeError, ValueError):
            return
        with self.store.transaction() as db:
            db.execute("INSERT INTO friend_activity (user_id, last_active, listed) "
                       "SELECT user_id, ?, has_data FROM accounts WHERE user_id = ? "
                       "ON CONFLICT (user_id) DO UPDATE SET last_active = excluded.last_active, "
                       "listed = excluded.listed",
                       (self.game.clock.now(), user_id))

    # --- players as others see them -------------------------------------------------

    def _profiles(self, db, user_ids):
        """{user_id: profile} of the players (name, level, stars, avatar, VIP, idle seconds)."""
        now = self.game.clock.now()
        profiles = {}
        for user_id in user_ids:
            row = db.execute("SELECT a.registered, f.last_active FROM accounts a "
                             "LEFT JOIN friend_activity f ON f.user_id = a.user_id WHERE a.user_id = ?",
                             (user_id,)).fetchone()
            if row is None:
                continue
            values = dict(db.execute("SELECT member, value FROM player_values WHERE user_id = ? AND grp = 'gamedata' "
                                     "AND member IN ('name', 'level', 'allstars', 'touxiang', 'vip_level')",
                                     (user_id,)).fetchall())
            name = values.get("name")
            active = row[1] if row[1] is not None else row[0]
            profiles[user_id] = {
                "userID": user_id,
                "name": name if isinstance(name, str) and name else DEFAULT_NAME % user_id,
                "level": values.get("level", 1),
                "allstars": values.get("allstars", 0),
                "touxiang": values.get("touxiang", 1),
                "vip_level": values.get("vip_level", 0),
                "logintime": max(0, now - active),
            }
        return profiles

    def _shown_list(self, db, user_id):
        """The player's friends in the order the client shows them."""
        ids = [row[0] for row in db.execute(
            "SELECT friend_id FROM friends WHERE user_id = ? ORDER BY since, friend_id", (user_id,))]
        profiles = self._profiles(db, ids)
        listed = [profiles[i] for i in ids if i in profiles]
        # sorted() is stable: equal players keep the order they became friends.
        return sorted(listed, key=lambda p: (-p["level"], -p["allstars"]))

    @staticmethod
    def _keep_shown(db, user_id, shown):
        db.execute("DELETE FROM friend_list_rows WHERE user_id = ?", (user_id,))
        db.executemany("INSERT INTO friend_list_rows (user_id, position, friend_id) VALUES (?, ?, ?)",
                       [(user_id, position, p["userID"]) for position, p in enumerate(shown)])

    @staticmethod
    def _kept_shown(db, user_id):
        return [row[0] for row in db.execute(
            "SELECT friend_id FROM friend_list_rows WHERE user_id = ? ORDER BY position", (user_id,))]

    def _player(self, form):
        user_id = _int(form, "userID")
        if not self.store.exists(user_id):
            raise Refused("用户不存在")
        return user_id

    # --- paths --------------------------------------------------------------------------

    def contact_list(self, form):
        user_id = self._player(form)
        with self.store.transaction() as db:
            shown = self._shown_list(db, user_id)
            self._keep_shown(db, user_id, shown)
        return {"result": [{"status": 1, "message": "", "haoyou_list_count": len(shown), "haoyou_list": shown}]}

    def contact_remove(self, form):
        user_id = self._player(form)
        places = self._places(form.get("str", ""))
        with self.store.transaction() as db:
            shown = self._kept_shown(db, user_id)
            if any(place >= len(shown) for place in places):
                raise Refused("好友列表已变化，请重新打开")
            for place in places:
                friend_id = shown[place]
                db.execute("DELETE FROM friends WHERE (user_id = ? AND friend_id = ?) OR (user_id = ? AND friend_id = ?)",
                           (user_id, friend_id, friend_id, user_id))
            kept = self._shown_list(db, user_id)
            self._keep_shown(db, user_id, kept)
        # The client reads "userid" (lower case) and "name" of this reply; the rest lets
        # its rows show what the list showed.
        entries = [dict(profile, userid=profile["userID"]) for profile in kept]
        return {"result": [{"status": 1, "message": "", "haoyou_list_count": len(entries), "haoyou_list": entries}]}

    @staticmethod
    def _places(text):
        """The places of "str" ("0,3,"), each once; refused when a piece is not a place."""
        places = []
        for piece in text.split(","):
            if not piece:
                continue
            place = parse_int(piece)
            if place is None or place < 0 or len(piece) > 6:
                raise Refused("删除的好友不对")
            if place not in places:
                places.append(place)
        if len(places) > MAX_REMOVALS:
            raise Refused("删除的好友不对")
        return places

    def search(self, form):
        user_id = self._player(form)
        wanted = parse_int(form.get("haoyou_id", ""))
        if wanted is None or wanted < 1 or wanted == user_id:
            return {"result": [{"status": 0, "message": "没有找到这个玩家"}]}
        with self.store.transaction() as db:
            found = self._profiles(db, [wanted]).get(wanted)
        if found is None:
            return {"result": [{"status": 0, "message": "没有找到这个玩家"}]}
        card = {key: found[key] for key in ("userID", "name", "touxiang", "level")}
        return {"result": [{"status": 1, "message": "", "userData": card}]}

    def request(self, form):
        user_id = self._player(form)
        other = _int(form, "new_contact_userID")
        if other in self.store.friend_ids(user_id):
            raise Refused("你们已经是好友了")
        # A request already out is answered as sent: the player's tap did what it shows.
        self.store.request_friend(user_id, other, self.game.clock.now())
        return {"result": [{"status": 1, "message": "好友申请已发送"}]}

    def nearby(self, form):
        user_id = self._player(form)
        with self.store.transaction() as db:
            ids = [row[0] for row in db.execute(
                "SELECT user_id FROM friend_activity WHERE listed = 1 AND user_id != ? AND user_id NOT IN "
                "(SELECT friend_id FROM friends WHERE user_id = ?) ORDER BY last_active DESC, user_id LIMIT ?",
                (user_id, user_id, NEARBY_LIMIT))]
            profiles = self._profiles(db, ids)
        players = [{key: profiles[i][key] for key in ("userID", "name", "touxiang", "level")} for i in ids]
        return {"result": [{"status": 1, "message": "", "count": len(players), "nearby_list": players}]}
