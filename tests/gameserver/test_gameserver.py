"""The test game server answers the client's paths with the forms the client reads."""
import contextlib
import copy
import functools
import json
import os
import socket
import sqlite3
import sys
import tempfile
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ET

import gameserver_process
from gameserver_process import GameServerProcess

TOOLS = os.path.join(gameserver_process.ROOT, "tools", "gameserver")
FIXTURES = os.path.join(gameserver_process.ROOT, "tests", "fixtures")


def held(data):
    """The player's values in a data reply, without the members the clock counts down
    (the day's seconds, a plot's wait), which change between two replies a second apart."""
    values = copy.deepcopy(data)
    values.get("netdata", {}).pop("nowdaytime", None)
    for plot in values.get("zhuangyuan", {}).values():
        if isinstance(plot, dict):
            plot.pop("dtime", None)
    return values


class ServerTest(unittest.TestCase):
    arguments = ()
    # The server's limit of open files (None: this process's).
    file_limit = None

    def setUp(self):
        gameserver_process.SESSIONS.clear()
        self.folder = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.folder.name, "server.sqlite")
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)

    def tearDown(self):
        self.server.stop()
        self.folder.cleanup()

    def register(self, name="chef2024", password="pot4rice1"):
        return self.server.first("user/register.lua", username=name, password=password, mail="c@example.org")

    def login(self, name="chef2024", password="pot4rice1", uuid=77, device_key=None):
        """A login from device uuid; with device_key, the key a login or registration gave it."""
        fields = {} if device_key is None else {"device_key": device_key}
        return self.server.first("user/user_login.lua", username=name, password=password, uuid=uuid, **fields)

    def fund(self, user, jinbi=10 ** 6, zuanshi=10 ** 6, uuid=77):
        """Uploads the player's coins and diamonds, which the paid paths check."""
        answer = self.server.first("user/updatedata.lua", userID=user, uuid=uuid,
                                   data=json.dumps({"gamedata": {"jinbi": jinbi, "zuanshi": zuanshi}}))
        self.assertEqual(answer["status"], 1)

    def start_a_day(self):
        """Moves a --test-clock server to a minute after its next local midnight, so a test that
        moves the clock by hours stays within one day whenever it runs."""
        now = self.server.first("test/clock.lua", advance=0)["time"]
        day = time.localtime(now)
        midnight = int(time.mktime((day.tm_year, day.tm_mon, day.tm_mday + 1, 0, 0, 0, 0, 0, -1)))
        self.server.first("test/clock.lua", advance=midnight + 60 - now)


class AccountsTest(ServerTest):
    def test_time_reply_is_time_and_state(self):
        before = int(time.time())
        result = self.server.post("ios/time.lua")
        self.assertEqual(len(result), 2)
        self.assertTrue(before <= result[0] <= int(time.time()))
        self.assertEqual(result[1], 2)
        status, body = self.server.raw("ios/time.lua")
        self.assertEqual((status, json.loads(body)["result"][1]), (200, 2))

    def test_register_then_login(self):
        registered = self.register()
        self.assertEqual(registered["status"], 1)
        self.assertEqual(registered["userData"]["username"], "chef2024")
        self.assertEqual(self.register()["status"], 0)
        self.assertEqual(self.login(password="wrong-one")["status"], 0)
        self.assertEqual(self.login(name="nobody99")["status"], 0)
        accepted = self.login()
        self.assertEqual(accepted["status"], 1)
        self.assertEqual(accepted["userData"]["userID"], registered["userData"]["userID"])
        self.assertIs(accepted["newdata"], True)
        self.server.first("user/newdata.lua", userID=accepted["userData"]["userID"])
        self.assertIs(self.login()["newdata"], False)

    def test_registration_rules(self):
        for name, password in (("abc12", "secret1"), ("abc_123", "secret1"), ("toolongname123", "secret1"),
                               ("goodname", "short"), ("goodname", "much-too-long-1")):
            with self.subTest(name=name, password=password):
                answer = self.register(name, password)
                self.assertEqual(answer["status"], 0)
                self.assertTrue(answer["message"])

    def test_guest_gets_an_account_it_can_log_in_with(self):
        guest = self.server.first("user/youkedenglu.lua", uuid=5)
        self.assertEqual(guest["status"], 1)
        self.assertIs(guest["newdata"], True)
        data = guest["userData"]
        again = self.login(data["username"], data["password"], uuid=5)
        self.assertEqual((again["status"], again["userData"]["userID"]), (1, data["userID"]))
        other = self.server.first("user/youkedenglu.lua", uuid=6)
        self.assertNotEqual(other["userData"]["username"], data["username"])

    def test_passwords_are_stored_only_as_salted_hashes(self):
        self.register("first001", "same-secret")
        self.register("second02", "same-secret")
        guest = self.server.first("user/youkedenglu.lua", uuid=9)["userData"]
        self.server.stop()
        with open(self.db, "rb") as database:
            stored = database.read()
        for password in ("same-secret", guest["password"]):
            self.assertNotIn(password.encode(), stored)
        rows = sqlite3.connect(self.db).execute("SELECT password_salt, password_hash FROM accounts").fetchall()
        self.assertEqual(len(rows), 3)
        self.assertEqual(len({salt for salt, _ in rows}), 3)
        self.assertEqual(len({digest for _, digest in rows}), 3)
        self.server = GameServerProcess("--db", self.db)

    def test_state_survives_a_restart(self):
        user_id = self.register()["userData"]["userID"]
        self.server.stop()
        self.server = GameServerProcess("--db", self.db)
        self.assertEqual(self.login()["userData"]["userID"], user_id)

    def test_listens_on_loopback_only(self):
        wanted = ":%04X" % self.server.port
        with open("/proc/net/tcp") as table:
            addresses = [line.split()[1] for line in table.readlines()[1:] if line.split()[1].endswith(wanted)]
        self.assertEqual(addresses, ["0100007F" + wanted])

    def oversize_status(self, path, length):
        # Only the header is sent: the server must refuse on the declared length without
        # reading the body (sending it all would race the server's early reply).
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as conn:
            conn.sendall(("POST /zrelease/%s HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Length: %d\r\n\r\n" % (path, length)).encode())
            reply = conn.makefile("rb").readline().split()
        return int(reply[1])

    def test_unknown_paths_and_oversize_bodies(self):
        self.assertEqual(self.server.raw("user/nothing.lua", "a=1")[0], 404)
        self.assertEqual(self.server.raw("ios/time.lua", base="http://127.0.0.1:%d/" % self.server.port)[0], 404)
        self.assertEqual(self.oversize_status("user/data.lua", 1024 * 1024 + 1), 413)
        self.assertEqual(self.server.first("user/data.lua", userID="seven")["status"], 0)
        self.assertEqual(self.server.first("user/data.lua", userID=404)["status"], 0)


class ChannelTest(ServerTest):
    arguments = ("--channel-id", "555")

    def test_a_channel_player_logs_in_by_id(self):
        first = self.login("kit-player-7", "555")
        self.assertEqual(first["status"], 1)
        self.assertEqual(self.login("kit-player-7", "555")["userData"]["userID"], first["userData"]["userID"])
        self.assertEqual(self.login("kit-player-8", "556")["status"], 0)
        self.assertEqual(self.login("", "555")["status"], 0)


class PlayerDataTest(ServerTest):
    def setUp(self):
        super().setUp()
        self.register()
        self.user = self.login(uuid=77)["userData"]["userID"]

    def upload(self, document, uuid=77):
        return self.server.first("user/updatedata.lua", userID=self.user, uuid=uuid, data=json.dumps(document))

    def test_new_data_is_the_first_run_record(self):
        data = self.server.first("user/newdata.lua", userID=self.user)
        self.assertEqual(data["status"], 1)
        self.assertEqual(data["gamedata"]["tili"], 30)
        self.assertEqual(data["gamedata"]["zuanshi"], 10)
        self.assertEqual(data["daoju"]["3"], 0)
        self.assertEqual(data["daoju"]["7"], 1)
        self.assertEqual((data["cailiao"]["1"], data["cailiao"]["2"]), (100, 100))
        self.assertIn("zhucetime", data["netdata"])
        self.assertTrue(0 <= data["netdata"]["nowdaytime"] < 86400)
        self.assertIn("shenmiid", data["shenmi"])

    def test_uploads_are_kept_and_returned(self):
        self.server.first("user/newdata.lua", userID=self.user)
        # Form and SQL syntax within the nickname's 14 bytes.
        name = "a&b=c');--"
        self.assertEqual(self.upload({"gamedata": {"jinbi": 1234, "name": name, "level": 3},
                                      "guanka_xing": {"1": 3, "2": 2}, "zhuangshi": {"0": 86400, "sj0": 1}})["status"], 1)
        data = self.server.first("user/data.lua", userID=self.user)
        self.assertEqual(data["gamedata"]["jinbi"], 1234)
        self.assertEqual(data["gamedata"]["name"], name)
        self.assertEqual(data["guanka_xing"], {"1": 3, "2": 2})
        self.assertEqual((data["zhuangshi"]["0"], data["zhuangshi"]["sj0"]), (86400, 1))
        self.assertEqual(self.login()["status"], 1)

    def test_bad_members_are_refused_and_the_rest_kept(self):
        answer = self.upload({"gamedata": {"jinbi": "lots", "tili": 12, "level": 500, "touxiang": True,
                                           "name": "x" * 65, "secret": 1},
                              "daoju": {"8": 1, "2": -1, "1": 4}, "other": {"1": 1}, "cailiao": [1]})
        self.assertEqual(answer["status"], 1)
        data = self.server.first("user/data.lua", userID=self.user)
        self.assertEqual(data["gamedata"], {"tili": 12})
        self.assertEqual(data["daoju"], {"1": 4})
        self.assertNotIn("cailiao", data)

    def test_an_upload_from_another_device_or_not_json_is_refused(self):
        self.assertEqual(self.upload({"gamedata": {"jinbi": 5}}, uuid=78)["status"], 0)
        for text in ("{broken", "[1,2]"):
            with self.subTest(text=text):
                answer = self.server.first("user/updatedata.lua", userID=self.user, uuid=77, data=text)
                self.assertEqual(answer["status"], 0)
        self.assertNotIn("gamedata", self.server.first("user/data.lua", userID=self.user))

    def merged_upload(self, document, base, seq, uuid=77):
        return self.server.first("user/updatedata.lua", userID=self.user, uuid=uuid, data=json.dumps(document),
                                 base=json.dumps(base), seq=seq)

    def test_a_store_that_goes_on_under_a_new_id_names_the_one_it_left(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.merged_upload({"gamedata": {"jinbi": 120}}, {"gamedata": {"jinbi": 0}}, 1)
        # Logged in as 77, the store moves to 90: only naming 77 keeps its session.
        fields = {"userID": self.user, "uuid": 90, "data": json.dumps({"gamedata": {"jinbi": 170}}),
                  "base": json.dumps({"gamedata": {"jinbi": 120}}), "seq": 1}
        for left in (None, 78):
            with self.subTest(left=left):
                extra = {} if left is None else {"olduuid": left}
                self.assertEqual(self.server.first("user/updatedata.lua", **fields, **extra)["status"], 0)
        answer = self.server.first("user/updatedata.lua", **fields, olduuid=77)
        self.assertEqual((answer["status"], answer["copy"]["gamedata"]["jinbi"]), (1, 170))
        # The session is 90's now: the id left behind is another device's, and the record
        # sent again is answered as the first time.
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": 999}}, {"gamedata": {"jinbi": 170}}, 2)["status"], 0)
        self.assertEqual(self.server.first("user/updatedata.lua", **fields, olduuid=77), answer)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=90)["applied"], 1)

    def test_a_store_under_a_new_id_names_its_finds_for_the_id_it_left(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.merged_upload({"gamedata": {"jinbi": 120}}, {"gamedata": {"jinbi": 0}}, 1)
        finds = {"1": {"gamedata": {"jinbi": 100}}, "2": {"gamedata": {"jinbi": 140}}}

        def leaves(uuid, found):
            return self.server.first("user/updatedata.lua", userID=self.user, uuid=uuid, olduuid=77,
                                     data=json.dumps({"gamedata": {"jinbi": 160}}),
                                     base=json.dumps({"gamedata": {"jinbi": 140}}), seq=1,
                                     found=json.dumps(found))["status"]

        def named(uuid):
            self.assertEqual(self.login(uuid=uuid)["status"], 1)
            return self.server.first("user/data.lua", userID=self.user, uuid=uuid).get("applied_found")

        self.assertEqual(leaves(90, finds), 1)
        self.assertIsNone(named(90))
        self.assertEqual(named(77), finds)
        # Another store leaving 77 whose finds do not go on from those named there (or
        # name no more of them) leaves them as they were.
        for uuid, other in ((91, {"1": {"gamedata": {"jinbi": 5}}, "2": {"gamedata": {"jinbi": 9}},
                                  "3": {"gamedata": {"jinbi": 11}}}),
                            (92, {"1": {"gamedata": {"jinbi": 100}}})):
            with self.subTest(uuid=uuid):
                self.assertEqual(self.login(uuid=77)["status"], 1)
                self.assertEqual(leaves(uuid, other), 1)
                self.assertEqual(named(77), finds)
        # One that goes on from them names its later find too.
        later = dict(finds, **{"3": {"gamedata": {"jinbi": 150}}})
        self.assertEqual(self.login(uuid=77)["status"], 1)
        self.assertEqual(leaves(93, later), 1)
        self.assertEqual(named(77), later)
        # None of 77's own records named them.
        self.assertNotIn("applied_found_seq", self.server.first("user/data.lua", userID=self.user, uuid=77))
        # A catch-up goes under the id it shares, even from a store that still says the id
        # before it: its finds are that id's too, for the store it was copied from.
        catch_up = {"0": {"gamedata": {"jinbi": 0}}, "1": {"gamedata": {"jinbi": 120}}}
        self.assertEqual(leaves(94, catch_up), 1)
        self.assertEqual(named(94), catch_up)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=94)["applied_found_seq"], 1)

    def test_two_devices_in_turns_keep_every_win(self):
        self.server.first("user/newdata.lua", userID=self.user)
        # A wins level 1 and uploads; B takes that copy as its base.
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": 120, "level": 2}, "guanka_xing": {"1": 3}},
                                            {"gamedata": {"jinbi": 0, "level": 1}, "guanka_xing": {"1": 0}}, 1)
                         ["copy"]["gamedata"]["jinbi"], 120)
        # A wins level 2 (+250); B, still on its base of 120, replays level 1 offline (+120).
        self.merged_upload({"gamedata": {"jinbi": 370, "level": 3}, "guanka_xing": {"2": 2}},
                           {"gamedata": {"jinbi": 120, "level": 2}, "guanka_xing": {"2": 0}}, 2)
        self.assertEqual(self.login(uuid=78)["status"], 1)
        answer = self.merged_upload({"gamedata": {"jinbi": 240}}, {"gamedata": {"jinbi": 120}}, 1, uuid=78)
        self.assertEqual(answer["status"], 1)
        self.assertEqual(answer["copy"]["gamedata"]["jinbi"], 490)
        self.assertEqual(answer["copy"]["gamedata"]["level"], 3)
        self.assertEqual(answer["copy"]["guanka_xing"], {"1": 3, "2": 2})
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["gamedata"]["jinbi"], 490)

    def game_record(self, document, base, seq, uuid=77):
        """An upload's form as the game sends it (compact JSON, every byte but letters,
        digits and "-._~" percent-encoded), and sends again unchanged until answered."""
        compact = functools.partial(json.dumps, separators=(",", ":"), ensure_ascii=False)
        fields = [("token", gameserver_process.SESSIONS[self.user]), ("userID", self.user), ("uuid", uuid),
                  ("data", compact(document)), ("base", compact(base)), ("seq", seq)]
        return "&".join("%s=%s" % (name, urllib.parse.quote(str(value), safe="")) for name, value in fields)

    def send(self, body):
        status, reply = self.server.raw("user/updatedata.lua", body)
        self.assertEqual(status, 200)
        return json.loads(reply)["result"][0]

    def test_an_upload_applies_once_and_the_login_data_says_which(self):
        start = self.server.first("user/newdata.lua", userID=self.user)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=77)["applied"], 0)
        coins, props = start["gamedata"].get("jinbi", 0), start["daoju"]["2"]
        # Records 1 to 4 changed nothing.
        for seq in range(1, 5):
            self.assertEqual(self.merged_upload({}, {}, seq)["status"], 1)
        # A won level: 120 coins and a prop.
        record = self.game_record({"daoju": {"2": props + 1}, "gamedata": {"jinbi": coins + 120}},
                                  {"daoju": {"2": props}, "gamedata": {"jinbi": coins}}, 5)
        first = self.send(record)
        self.assertEqual((first["status"], first["seq"], first["copy"]["gamedata"]["jinbi"]), (1, 5, coins + 120))
        # Its answer was lost; meanwhile the server booked a price (a chest draw's 30 coins).
        self.server.stop()
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            sys.path.insert(0, TOOLS)
            import store
            store.book(db, self.user, {"gamedata": {"jinbi": -30}})
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)
        self.login(uuid=77)
        # The game sends the same record again, byte for byte: answered as the first time,
        # applied once.
        self.assertEqual(self.send(self.game_record({"daoju": {"2": props + 1}, "gamedata": {"jinbi": coins + 120}},
                                                    {"daoju": {"2": props}, "gamedata": {"jinbi": coins}}, 5)), first)
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied"], data["gamedata"]["jinbi"], data["daoju"]["2"]), (5, coins + 90, props + 1))
        # An older record arriving late changes nothing and gets the copy as it is now.
        late = self.merged_upload({"gamedata": {"jinbi": coins + 20}}, {"gamedata": {"jinbi": coins}}, 4)
        self.assertEqual((late["seq"], late["copy"]["gamedata"]["jinbi"]), (5, coins + 90))
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["gamedata"]["jinbi"], coins + 90)
        self.assertNotIn("applied", self.server.first("user/data.lua", userID=self.user))
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": 40}}, {"gamedata": {"jinbi": 50}}, 0)["status"], 0)

    def test_a_different_record_under_a_used_number_is_refused(self):
        self.server.first("user/newdata.lua", userID=self.user)
        first = self.merged_upload({"gamedata": {"jinbi": 120, "level": 2}}, {"gamedata": {"jinbi": 0, "level": 1}}, 1)
        self.assertEqual((first["status"], first["copy"]["gamedata"]["jinbi"]), (1, 120))
        # Another store under this device id used number 1 for other play: refused with
        # the number the server applied, nothing applied; nor is a changed base the same.
        for document, base in (({"gamedata": {"jinbi": 50, "level": 2}}, {"gamedata": {"jinbi": 0, "level": 1}}),
                               ({"gamedata": {"jinbi": 120, "level": 2}}, {"gamedata": {"jinbi": 10, "level": 1}}),
                               ({"gamedata": {"jinbi": 120, "level": 2}, "daoju": {"2": 2}},
                                {"gamedata": {"jinbi": 0, "level": 1}})):
            with self.subTest(document=document, base=base):
                self.assertEqual(self.merged_upload(document, base, 1),
                                 {"status": 3, "message": "这个编号的上传已经用过了，内容不同，未保存", "applied": 1})
                self.assertTrue(self.server.wait_for_log("upload 1 of player %d's device differs" % self.user))
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied"], data["gamedata"]["jinbi"], data["daoju"]["2"]), (1, 120, 1))
        # The first record again, its members in another order, is answered as the first time.
        self.assertEqual(self.send(self.game_record({"gamedata": {"level": 2, "jinbi": 120}},
                                                    {"gamedata": {"level": 1, "jinbi": 0}}, 1)), first)
        # The refused play goes up under the next number, counted once.
        answer = self.merged_upload({"gamedata": {"jinbi": 170}}, {"gamedata": {"jinbi": 120}}, 2)
        self.assertEqual((answer["status"], answer["copy"]["gamedata"]["jinbi"]), (1, 170))

    def test_a_record_an_older_server_applied_is_matched_by_its_number(self):
        self.server.first("user/newdata.lua", userID=self.user)
        first = self.merged_upload({"gamedata": {"jinbi": 120}}, {"gamedata": {"jinbi": 0}}, 1)
        self.server.stop()
        # The table as an older server left it: no content kept beside the answers.
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            db.execute("ALTER TABLE uploads_applied DROP COLUMN digest")
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)
        self.login(uuid=77)
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": 50}}, {"gamedata": {"jinbi": 0}}, 1), first)
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": 130}}, {"gamedata": {"jinbi": 120}}, 2)["status"], 1)
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": 140}}, {"gamedata": {"jinbi": 120}}, 2)["status"], 3)

    def test_the_login_data_says_which_record_of_the_player_before_landed(self):
        self.server.first("user/newdata.lua", userID=self.user)
        for seq in range(1, 4):
            self.merged_upload({"gamedata": {"jinbi": 130 * seq}}, {"gamedata": {"jinbi": 130 * (seq - 1)}}, seq)
        self.register("chef2025")
        other = self.login("chef2025", uuid=77)["userData"]["userID"]
        data = self.server.first("user/newdata.lua", userID=other, uuid=77, previous=self.user)
        self.assertEqual((data["applied"], data["previous_applied"]), (0, 3))
        self.assertNotIn("previous_applied", self.server.first("user/data.lua", userID=other, uuid=77))

    def test_the_login_data_says_whether_a_kept_record_landed_under_its_id(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.merged_upload({"gamedata": {"jinbi": 130}}, {"gamedata": {"jinbi": 0}}, 1)
        # The store went on under id 88: its login asks about id 77's records too.
        self.login(uuid=88)
        data = self.server.first("user/data.lua", userID=self.user, uuid=88, kept_uuid=77)
        self.assertEqual((data["applied"], data["kept_applied"]), (0, 1))
        # What id 77's record under that number carried: a record kept under 77 by number 1
        # tells by it whether that record is its own.
        self.assertEqual((data["kept_data"], data["kept_base"]), ({"gamedata": {"jinbi": 130}},
                                                                  {"gamedata": {"jinbi": 0}}))
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=88, kept_uuid=99)
                         ["kept_applied"], 0)
        self.assertNotIn("kept_applied", self.server.first("user/data.lua", userID=self.user, uuid=88))
        # Record 2 of id 77, kept and sent again under 88, counts as 77's: a store restored
        # from a copy made before it went asks by 77 and drops it. A later one is not.
        self.server.first("user/updatedata.lua", userID=self.user, uuid=88, data=json.dumps({"gamedata": {"jinbi": 150}}),
                          base=json.dumps({"gamedata": {"jinbi": 130}}), seq=1, kept_uuid=77, kept_seq=2)
        data = self.server.first("user/data.lua", userID=self.user, uuid=88, kept_uuid=77)
        self.assertEqual((data["applied"], data["kept_applied"], data["gamedata"]["jinbi"]), (1, 2, 150))
        self.assertNotIn("kept_data", data, "the number is the kept record's own")

    def test_the_login_data_says_what_the_devices_last_record_carried(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.merged_upload({"gamedata": {"jinbi": 120}}, {"gamedata": {"jinbi": 0}}, 1)
        # A record from values the server went past: what it carried, not the merged copy.
        self.merged_upload({"gamedata": {"jinbi": 50, "level": 2}}, {"gamedata": {"jinbi": 0, "level": 1}}, 2)
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied"], data["gamedata"]["jinbi"]), (2, 170))
        self.assertEqual((data["applied_data"], data["applied_base"]),
                         ({"gamedata": {"jinbi": 50, "level": 2}}, {"gamedata": {"jinbi": 0, "level": 1}}))
        # Only for the device id the session logged in from.
        self.login(uuid=88)
        for uuid in (77, 88):
            with self.subTest(uuid=uuid):
                data = self.server.first("user/data.lua", userID=self.user, uuid=uuid)
                self.assertEqual(data["status"], 1)
                self.assertNotIn("applied_data", data)
                self.assertNotIn("applied_base", data)

    def test_a_catch_up_names_the_values_of_each_find_to_the_ids_other_stores(self):
        self.server.first("user/newdata.lua", userID=self.user)
        found = {"1": {"gamedata": {"jinbi": 120}}, "2": {"gamedata": {"jinbi": 160}}}
        self.server.first("user/updatedata.lua", userID=self.user, uuid=77,
                          data=json.dumps({"gamedata": {"jinbi": 160}}), base=json.dumps({"gamedata": {"jinbi": 0}}),
                          seq=1, found=json.dumps(found))
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied"], data["gamedata"]["jinbi"], data["applied_found"]), (1, 160, found))
        self.assertEqual(data["applied_found_seq"], 1)
        # Another record under that number is told them with its refusal.
        refused = self.merged_upload({"gamedata": {"jinbi": 120}}, {"gamedata": {"jinbi": 0}}, 1)
        self.assertEqual((refused["status"], refused["applied"], refused["applied_found"]), (3, 1, found))
        # A later record that names none (the store went on) leaves them named: a copy
        # logging in after it still tells which of its moments the id's records hold.
        self.merged_upload({"gamedata": {"jinbi": 170}}, {"gamedata": {"jinbi": 160}}, 2)
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied"], data["gamedata"]["jinbi"], data["applied_found"]), (2, 170, found))
        # The record that named them is told apart from the id's last one, which carried
        # only its own changes.
        self.assertEqual(data["applied_found_seq"], 1)
        # A record naming others replaces them.
        again = {"1": {"gamedata": {"jinbi": 170}}}
        self.server.first("user/updatedata.lua", userID=self.user, uuid=77,
                          data=json.dumps({"gamedata": {"jinbi": 175}}), base=json.dumps({"gamedata": {"jinbi": 170}}),
                          seq=3, found=json.dumps(again))
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied_found"], data["applied_found_seq"]), (again, 3))
        # A device id that never named any has none.
        self.login(uuid=66)
        self.merged_upload({"gamedata": {"jinbi": 176}}, {"gamedata": {"jinbi": 175}}, 1, uuid=66)
        data = self.server.first("user/data.lua", userID=self.user, uuid=66)
        self.assertNotIn("applied_found", data)
        self.assertNotIn("applied_found_seq", data)

    def join(self, user, uuid, document, base, seq, found=None):
        fields = {} if found is None else {"found": json.dumps(found)}
        return self.server.first("user/updatedata.lua", userID=user, uuid=uuid, data=json.dumps(document),
                                 base=json.dumps(base), seq=seq, join=1, **fields)

    def test_the_login_data_says_where_a_devices_play_joined_another_account(self):
        self.register("chef2025")
        other = self.login("chef2025", uuid=44)["userData"]["userID"]
        self.login(uuid=44)
        self.join(self.user, 44, {"gamedata": {"jinbi": 30}}, {"gamedata": {"jinbi": 0}}, 1)
        self.assertNotIn("joined_elsewhere", self.server.first("user/data.lua", userID=self.user, uuid=44))
        # Device 44's play joined the first account: a store of it holding no account that
        # logs in to the other is told, so it takes nothing it held as that account's.
        self.login("chef2025", uuid=44)
        self.assertEqual(self.server.first("user/data.lua", userID=other, uuid=44).get("joined_elsewhere"), 1)
        # A device id whose play joined no account, or one the session did not log in
        # from, says nothing.
        self.login("chef2025", uuid=45)
        self.assertNotIn("joined_elsewhere", self.server.first("user/data.lua", userID=other, uuid=45))
        self.assertNotIn("joined_elsewhere", self.server.first("user/data.lua", userID=other, uuid=44))
        # A copy of the store joins the other account with its finds: the first account,
        # logging in from device 44 again, is told them; the other is not.
        found = {"0": {"gamedata": {"jinbi": 0}}, "1": {"gamedata": {"jinbi": 0, "level": 1}},
                 "2": {"gamedata": {"jinbi": 20, "level": 2}}}
        self.login("chef2025", uuid=44)
        self.join(other, 44, {"gamedata": {"jinbi": 20}}, {"gamedata": {"jinbi": 0}}, 2, found)
        self.assertNotIn("elsewhere_found", self.server.first("user/data.lua", userID=other, uuid=44))
        self.login(uuid=44)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=44).get("elsewhere_found"), found)
        self.assertNotIn("elsewhere_found", self.server.first("user/data.lua", userID=self.user, uuid=77))

    def test_a_store_joining_where_another_of_its_id_joined_counts_only_its_own_play(self):
        first_run = {"gamedata": {"jinbi": 0, "level": 1}}
        restored, copied = {"gamedata": {"jinbi": 0, "level": 1}}, {"gamedata": {"jinbi": 60, "level": 2}}
        self.register("chef2025")
        other = self.login("chef2025", uuid=33)["userData"]["userID"]
        self.login(uuid=33)
        self.join(self.user, 33, first_run, first_run, 1)
        # Device 33's store, restored to before that join, wins +60 and joins the other
        # account; a copy of it made after the win joins there too, naming the restored
        # find and its own: its +60 is the win the first brought.
        self.login("chef2025", uuid=33)
        self.assertEqual(self.join(other, 33, copied, first_run, 2, {"1": restored})["copy"]["gamedata"]["jinbi"], 60)
        copy = self.join(other, 33, {"gamedata": {"jinbi": 120, "level": 2}}, copied, 3,
                         {"0": first_run, "1": restored, "2": copied})["copy"]
        self.assertEqual(copy["gamedata"]["jinbi"], 60)
        # What that join carried, for another store of the id, is what it brought: nothing.
        data = self.server.first("user/data.lua", userID=other, uuid=33)
        self.assertEqual(data["applied_data"]["gamedata"]["jinbi"], data["applied_base"]["gamedata"]["jinbi"])

    def test_a_devices_play_without_an_account_joins_one_account(self):
        first_run = {"gamedata": {"jinbi": 0, "level": 1}}
        shared = {"gamedata": {"jinbi": 130, "level": 3}}
        self.server.first("user/newdata.lua", userID=self.user)
        self.register("chef2025")
        other = self.login("chef2025", uuid=77)["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=other)
        # Device 77's play joins the first account as sent. A copy of its store joins
        # another, naming the moment it was copied at: only its +20 since counts there,
        # while the level it won (the larger of each) shows there too.
        self.login(uuid=77)
        self.assertEqual(self.join(self.user, 77, shared, first_run, 1)["copy"]["gamedata"]["jinbi"], 130)
        self.login("chef2025", uuid=77)
        copy = self.join(other, 77, {"gamedata": {"jinbi": 150, "level": 3}}, first_run, 2, {"1": shared})["copy"]
        self.assertEqual((copy["gamedata"]["jinbi"], copy["gamedata"]["level"]), (20, 3))
        # The other way round: device 88's copy joins first with its moment, and a join of
        # the original naming none (it never learnt it was copied) goes from that moment.
        self.login("chef2025", uuid=88)
        self.join(other, 88, shared, first_run, 1, {"0": first_run, "1": shared})
        self.login(uuid=88)
        copy = self.join(self.user, 88, {"gamedata": {"jinbi": 170, "level": 4}}, first_run, 2)["copy"]
        self.assertEqual((copy["gamedata"]["jinbi"], copy["gamedata"]["level"]), (130 + 40, 4))
        # The account an id's play joined first joins from it again as sent.
        self.login(uuid=77)
        copy = self.join(self.user, 77, {"gamedata": {"jinbi": 200}}, {"gamedata": {"jinbi": 170}}, 3)["copy"]
        self.assertEqual(copy["gamedata"]["jinbi"], 200)
        # A store restored before its join (its find: 130) joins first; a copy made of it
        # after a +40 names that find and its own: where the two part (170) is the moment
        # they shared, so the copy's join of 170 brings no coins to the other account (150
        # before).
        restored, copied = {"gamedata": {"jinbi": 130, "level": 3}}, {"gamedata": {"jinbi": 170, "level": 4}}
        self.login(uuid=99)
        self.join(self.user, 99, {"gamedata": {"jinbi": 175, "level": 4}}, first_run, 1, {"1": restored})
        self.login("chef2025", uuid=99)
        copy = self.join(other, 99, copied, first_run, 2, {"0": first_run, "1": restored, "2": copied})["copy"]
        self.assertEqual((copy["gamedata"]["jinbi"], copy["gamedata"]["level"]), (150, 4))
        # A join to an account with progress goes from that account's copy: device 55's
        # +30 joined the other account first, so of its +50 only +20 counts.
        self.login("chef2025", uuid=55)
        self.join(other, 55, {"gamedata": {"jinbi": 180}}, {"gamedata": {"jinbi": 150}}, 1,
                  {"1": {"gamedata": {"jinbi": 30}}})
        self.login(uuid=55)
        held = self.server.first("user/data.lua", userID=self.user, uuid=55)["gamedata"]["jinbi"]
        copy = self.join(self.user, 55, {"gamedata": {"jinbi": held + 50}}, {"gamedata": {"jinbi": held}}, 2)["copy"]
        self.assertEqual(copy["gamedata"]["jinbi"], held + 20)
        # No find in common: device 66's store, restored to before a win (its find: 50
        # coins at level 2), joins the first account; a copy made before the restore
        # joins the other with the win (130 at level 3). The restored find is behind the
        # copy's in progress, so only it was shared: the copy's +80 counts there.
        self.login(uuid=66)
        self.join(self.user, 66, {"gamedata": {"jinbi": 60, "level": 2}}, first_run, 1,
                  {"1": {"gamedata": {"jinbi": 50, "level": 2}}})
        self.login("chef2025", uuid=66)
        before = self.server.first("user/data.lua", userID=other, uuid=66)["gamedata"]["jinbi"]
        won = {"gamedata": {"jinbi": 130, "level": 3}}
        copy = self.join(other, 66, won, first_run, 2, {"0": first_run, "1": won})["copy"]
        self.assertEqual(copy["gamedata"]["jinbi"], before + 80)
        # An upgrade running at the shared moment was paid for in the account joined
        # first: it does not run in the other. One started since does.
        idle = {"index_4": 0, "kaishi_4": 0, "time_4": 0, "index_5": 0, "kaishi_5": 0, "time_5": 0}
        running = dict(idle, index_4=1, kaishi_4=1000, time_4=60)
        upgraded = {"gamedata": {"jinbi": 68, "level": 2}, "shengji": running}
        self.login(uuid=33)
        self.join(self.user, 33, upgraded, dict(first_run, shengji=idle), 1, {"1": upgraded})
        self.login("chef2025", uuid=33)
        later = dict(running, index_5=1, kaishi_5=2000, time_5=60)
        copy = self.join(other, 33, dict(upgraded, shengji=later), dict(first_run, shengji=idle), 2,
                         {"1": upgraded})["copy"]
        self.assertEqual((copy["shengji"]["index_4"], copy["shengji"]["index_5"], copy["shengji"]["kaishi_5"]),
                         (0, 1, 2000))
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=33)["shengji"]["index_4"], 1)

    def test_the_player_before_is_answered_only_for_a_device_that_held_it(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.merged_upload({"gamedata": {"jinbi": 130}}, {"gamedata": {"jinbi": 0}}, 1)
        self.merged_upload({"gamedata": {"jinbi": 140}}, {"gamedata": {"jinbi": 130}}, 2)
        self.register("chef2025")
        self.register("chef2026")
        other = self.login("chef2025", uuid=88)["userData"]["userID"]
        never = self.login("chef2026", uuid=77)["userData"]["userID"]
        # A player logged in on device 88 names device 77, which uploaded for chef2024;
        # or its own device, which never did; chef2026 on device 77 names a player who
        # never uploaded there.
        for asker, uuid, previous in ((other, 77, self.user), (other, 88, self.user), (never, 77, other)):
            with self.subTest(asker=asker, uuid=uuid, previous=previous):
                data = self.server.first("user/data.lua", userID=asker, uuid=uuid, previous=previous)
                self.assertEqual(data["status"], 1)
                self.assertNotIn("previous_applied", data)
        # The device that uploaded for chef2024 is told.
        self.assertEqual(self.server.first("user/data.lua", userID=never, uuid=77, previous=self.user)
                         ["previous_applied"], 2)

    def test_a_record_numbered_past_the_next_is_refused_and_the_device_goes_on(self):
        start = self.server.first("user/newdata.lua", userID=self.user)
        coins = start["gamedata"].get("jinbi", 0)
        self.assertEqual(self.merged_upload({"gamedata": {"jinbi": coins + 10}}, {"gamedata": {"jinbi": coins}}, 1)
                         ["status"], 1)
        for seq in (3, 2 ** 31, 2 ** 63 - 1):
            with self.subTest(seq=seq):
                self.assertEqual(self.merged_upload({"gamedata": {"jinbi": coins + 999}},
                                                    {"gamedata": {"jinbi": coins + 10}}, seq),
                                 {"status": 4, "message": "上传编号不连续，请重新上传", "applied": 1})
        # Past a 64-bit number it is no number of the protocol.
        for seq in (2 ** 63, 2 ** 64 + 1):
            with self.subTest(seq=seq):
                self.assertEqual(self.merged_upload({"gamedata": {"jinbi": coins + 999}},
                                                    {"gamedata": {"jinbi": coins + 10}}, seq)["status"], 0)
        data = self.server.first("user/data.lua", userID=self.user, uuid=77)
        self.assertEqual((data["applied"], data["gamedata"]["jinbi"]), (1, coins + 10))
        # The device's next numbers are taken.
        for seq, jinbi in ((2, coins + 20), (3, coins + 30)):
            answer = self.merged_upload({"gamedata": {"jinbi": jinbi}}, {"gamedata": {"jinbi": jinbi - 10}}, seq)
            self.assertEqual((answer["status"], answer["seq"], answer["copy"]["gamedata"]["jinbi"]), (1, seq, jinbi))
        self.assertEqual(self.server.first("user/data.lua", userID=self.user, uuid=77)["applied"], 3)
        # The device numbers on for another account it holds: 4 is its next, 6 is not.
        self.register("chef2025")
        other = self.login("chef2025", uuid=77)["userData"]["userID"]
        self.server.first("user/newdata.lua", userID=other)
        upload = functools.partial(self.server.first, "user/updatedata.lua", userID=other, uuid=77,
                                   data=json.dumps({"gamedata": {"jinbi": 5}}),
                                   base=json.dumps({"gamedata": {"jinbi": 0}}))
        self.assertEqual(upload(seq=6), {"status": 4, "message": "上传编号不连续，请重新上传", "applied": 3})
        self.assertEqual((upload(seq=4)["status"], upload(seq=5)["status"]), (1, 1))

    def test_a_paid_paths_price_is_never_undone_by_an_upload(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.merged_upload({"gamedata": {"zuanshi": 100}}, {"gamedata": {"zuanshi": 10}}, 1)
        self.server.stop()
        # A price booked on the server (a value pack of 30), whose reply the game never saw.
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            sys.path.insert(0, TOOLS)
            import store
            self.assertEqual(store.book(db, self.user, {"gamedata": {"zuanshi": -30}}), {"gamedata": {"zuanshi": -30}})
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)
        self.login(uuid=77)
        # The device earned 5 more diamonds on its old base of 100 and uploads 105.
        answer = self.merged_upload({"gamedata": {"zuanshi": 105}}, {"gamedata": {"zuanshi": 100}}, 2)
        self.assertEqual(answer["copy"]["gamedata"]["zuanshi"], 75)

    def test_a_device_gets_back_a_copy_it_was_sent_by_its_serial(self):
        start = self.server.first("user/newdata.lua", userID=self.user, uuid=77)
        first = self.merged_upload({"gamedata": {"jinbi": 120}}, {"gamedata": {"jinbi": 0}}, 1)
        # Another device uploads twice: the server's serial moves past both copies 77 took.
        self.assertEqual(self.login(uuid=78)["status"], 1)
        other = self.merged_upload({"gamedata": {"jinbi": 480}}, {"gamedata": {"jinbi": 120}}, 1, uuid=78)
        self.merged_upload({"gamedata": {"jinbi": 500}}, {"gamedata": {"jinbi": 480}}, 2, uuid=78)

        def asked(serial, uuid=77):
            return self.server.first("user/data.lua", userID=self.user, uuid=uuid, base_serial=serial)

        self.assertEqual(asked(first["serial"])["base_copy"], first["copy"])
        self.assertEqual(asked(start["serial"])["base_copy"]["gamedata"], start["gamedata"])
        # A copy sent to another device id of the player is that serial's copy too: a store
        # that went on under a new id holds the base its old id was sent. None at a serial
        # no device was sent is answered.
        self.assertEqual(asked(other["serial"])["base_copy"], other["copy"])
        self.assertEqual(asked(first["serial"], uuid=91)["base_copy"], first["copy"])
        self.assertNotIn("base_copy", asked(first["serial"] + 100))
        self.assertEqual(asked(other["serial"], uuid=78)["base_copy"], other["copy"])
        # Only the last few copies sent to a device are kept.
        sys.path.insert(0, TOOLS)
        import store
        self.assertEqual(self.login(uuid=77)["status"], 1)
        for seq in range(2, 2 + store.COPIES_SENT_KEPT):
            self.merged_upload({"gamedata": {"jinbi": seq}}, {"gamedata": {"jinbi": seq - 1}}, seq)
        self.assertNotIn("base_copy", asked(first["serial"]))

    def test_an_older_game_without_a_base_stores_its_values(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.upload({"gamedata": {"jinbi": 900}})
        answer = self.upload({"gamedata": {"jinbi": 5}})
        self.assertNotIn("copy", answer)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["gamedata"]["jinbi"], 5)

    def test_merge_kinds_follow_the_shared_table(self):
        sys.path.insert(0, TOOLS)
        import ledger
        with open(os.path.join(FIXTURES, "progress_merge_cases.json"), encoding="utf-8") as cases:
            for case in json.load(cases):
                if "kind" not in case:
                    continue
                with self.subTest(case["case"]):
                    self.assertEqual(ledger.merge(case["kind"], case["base"], case["device"], case["server"]),
                                     case["merged"])

    def test_whole_copies_of_the_shared_table_merge_on_upload(self):
        """The table's rows of whole copies, through the upload path: the server holds the
        base with its side's changes, the device uploads its changes with their base."""
        sys.path.insert(0, TOOLS)
        import tables
        chests = {row.get("id"): row for row in tables._rows(os.path.join(gameserver_process.ROOT, "resources"),
                                                              "ditubaoxiang")}
        prices = tables.upgrade_prices(os.path.join(gameserver_process.ROOT, "resources"))
        with open(os.path.join(FIXTURES, "progress_merge_cases.json"), encoding="utf-8") as cases:
            copies = [case for case in json.load(cases) if "kind" not in case]
        self.assertTrue(copies, "the table has rows of whole copies")
        for seq, case in enumerate(copies, start=1):
            with self.subTest(case["case"]):
                for chest, reward in case.get("rewards", {}).items():
                    self.assertEqual([list(grant) for grant in tables.chest_reward(chests[chest])], reward,
                                     "the row's reward is chest %s's" % chest)
                for utensil, levels in case.get("prices", {}).items():
                    for level, coins in levels.items():
                        self.assertEqual(prices.get((int(utensil), int(level))), coins,
                                         "the row's price is utensil %s's from level %s" % (utensil, level))
                held = {(group, member): value for group, members in case["base"].items()
                        for member, value in members.items()}
                held.update({(group, member): value for group, members in case["server"].items()
                             for member, value in members.items()})
                with contextlib.closing(sqlite3.connect(self.db)) as db, db:
                    db.execute("DELETE FROM player_values WHERE user_id = ?", (self.user,))
                    db.executemany("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, ?, ?, ?)",
                                   [(self.user, group, member, value) for (group, member), value in held.items()])
                base = {group: {member: case["base"][group][member] for member in members}
                        for group, members in case["device"].items()}
                self.assertEqual(self.merged_upload(case["device"], base, seq)["status"], 1)
                data = self.server.first("user/data.lua", userID=self.user)
                for group, members in case["merged"].items():
                    for member, value in members.items():
                        self.assertEqual(data.get(group, {}).get(member), value, "%s.%s" % (group, member))

    def test_an_older_servers_database_gets_upload_serials(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.upload({"gamedata": {"jinbi": 5}})
        self.server.stop()
        # The accounts table as an older server left it: no serial, no uploading device.
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            db.execute("ALTER TABLE accounts DROP COLUMN upload_serial")
            db.execute("ALTER TABLE accounts DROP COLUMN upload_device")
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)
        data = self.server.first("user/data.lua", userID=self.user)
        self.assertEqual((data["serial"], data["gamedata"]["jinbi"]), (0, 5))
        self.assertEqual(self.upload({"gamedata": {"jinbi": 6}})["serial"], 1)

    def test_vip_experience_is_a_count_of_the_ledger(self):
        self.server.first("user/newdata.lua", userID=self.user)
        self.server.stop()
        # An older server kept the VIP experience apart, as the older game synced it.
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            db.execute("INSERT INTO player_values (user_id, grp, member, value) VALUES (?, 'netdata', 'vipjinyan', 70)",
                       (self.user,))
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)
        data = self.server.first("user/data.lua", userID=self.user)
        self.assertEqual((data["gamedata"]["jileivipzuanshi"], data["netdata"]["vipjinyan"]), (70, 70))
        self.login(uuid=77)
        # Points booked on the server add to those the device earned since its base.
        self.server.stop()
        with contextlib.closing(sqlite3.connect(self.db)) as db, db:
            sys.path.insert(0, TOOLS)
            import store
            store.book(db, self.user, {"gamedata": {"jileivipzuanshi": 30}})
        self.server = GameServerProcess("--db", self.db, *self.arguments, file_limit=self.file_limit)
        self.login(uuid=77)
        answer = self.merged_upload({"gamedata": {"jileivipzuanshi": 75}}, {"gamedata": {"jileivipzuanshi": 70}}, 1)
        self.assertEqual(answer["copy"]["gamedata"]["jileivipzuanshi"], 105)
        # An older game's total never takes booked points back.
        self.server.first("user/tongbunetdata.lua", userID=self.user, key="vipjinyan", value=80)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["netdata"]["vipjinyan"], 105)

    def test_vip_experience_and_login_news(self):
        self.assertEqual(self.server.first("user/tongbunetdata.lua", userID=self.user, key="vipjinyan",
                                           value=250)["status"], 1)
        self.assertEqual(self.server.first("user/tongbunetdata.lua", userID=self.user, key="jinbi",
                                           value=9)["status"], 0)
        self.assertEqual(self.server.first("user/gengxinjiangli.lua", userID=self.user, ver="1.0")["status"], 1)
        self.assertEqual(self.server.first("user/data.lua", userID=self.user)["netdata"]["vipjinyan"], 250)

    def test_signing_in_once_a_day(self):
        asked = self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=1)
        self.assertEqual((asked["status"], asked["shifouqiandao"], asked["qiandaocishu"]), (1, 0, 0))
        self.assertEqual(asked["time_data"]["month"], time.localtime().tm_mon)
        signed = self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=2)
        self.assertEqual((signed["status"], signed["shifouqiandao"], signed["qiandaocishu"]), (1, 1, 1))
        self.assertEqual(self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=2)["status"], 0)
        self.assertEqual(self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=1)["shifouqiandao"], 1)
        self.assertEqual(self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=3)["status"], 0)

    def test_a_sign_in_books_the_days_reward_doubled_from_its_vip_level(self):
        rows = {int(row.get("id")): row.attrib for row in
                ET.parse(os.path.join(gameserver_process.ROOT, "resources", "xml", "qiandao.xml")).getroot()}
        self.server.first("user/newdata.lua", userID=self.user)
        for vip in (0, 9):
            with self.subTest(vip=vip):
                if vip:
                    with contextlib.closing(sqlite3.connect(self.db)) as db, db:
                        db.execute("DELETE FROM signins WHERE user_id = ?", (self.user,))
                self.upload({"gamedata": {"vip_level": vip}})
                before = self.server.first("user/data.lua", userID=self.user)
                signed = self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=2)
                row = rows[(signed["time_data"]["month"] % 3) * 100 + signed["qiandaocishu"]]
                amount = int(row["number"]) * (2 if vip >= int(row["vip_num"]) else 1)
                item = row["type2"]
                group, member = (("cailiao", item) if row["type"] == "1" else
                                 ("gamedata", {"9": "jinbi", "10": "zuanshi"}[item]) if item in ("9", "10")
                                 else ("daoju", item))
                self.assertEqual(signed["booked"], {group: {member: amount}})
                after = self.server.first("user/data.lua", userID=self.user)
                self.assertEqual(after[group][member], before[group][member] + amount)
        # Asking, or signing twice, books nothing.
        self.assertNotIn("booked", self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=1))
        self.assertEqual(self.server.first("user/qiandao.lua", userID=self.user, qiandao_id=2)["status"], 0)
        self.assertEqual(held(self.server.first("user/data.lua", userID=self.user)), held(after))

    def test_a_code_redeems_once_per_player_and_mails_its_reward(self):
        redeemed = self.server.first("user/duihuanma.lua", userID=self.user, duihuama="SAVLEN2026")
        self.assertEqual(redeemed["status"], 1)
        self.assertTrue(redeemed["message"])
        again = self.server.first("user/duihuanma.lua", userID=self.user, duihuama="SAVLEN2026")
        self.assertEqual(again["status"], 0)
        self.assertNotEqual(again["message"], redeemed["message"])
        # Text that would change a statement is only an unknown code.
        for code in ("", "x' OR '1'='1", "a&b=c", "S" * 65):
            self.assertEqual(self.server.first("user/duihuanma.lua", userID=self.user, duihuama=code)["status"], 0)
        self.server.stop()
        with sqlite3.connect(self.db) as db:
            mails = db.execute("SELECT user_id, body FROM mails").fetchall()
            codes = db.execute("SELECT COUNT(*) FROM redeem_codes").fetchone()[0]
        self.assertEqual(mails, [(self.user, "jinbi:500")])
        self.assertGreaterEqual(codes, 2)


if __name__ == "__main__":
    unittest.main()


class AnnouncementTest(ServerTest):
    arguments = ("--announcement", "Hi\nline two")

    def test_announcement_is_the_configured_text(self):
        self.assertEqual(self.server.first("user/gonggao.lua", channel="ios"),
                         {"status": 1, "message": "", "info": "Hi\nline two"})
        self.assertEqual(self.server.first("user/gonggao.lua")["status"], 0)
