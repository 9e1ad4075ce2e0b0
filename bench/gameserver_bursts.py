#!/usr/bin/python3
"""Figures of tools/gameserver under bursts and floods: the latencies of honest data
reads, of a trusted device's logins, of a right-password login from a new device and of
a new guest while LOGINS wrong-password logins arrive, each on its own connection, at
names no account has, at one account, and spread over 1,000 accounts; those of ordinary
requests while 8 or 32 clients pipeline requests and never read; those of reads and
trusted logins beside a flood of logins told to wait and one of made-up device keys; and
the time from SIGTERM to the exit when it comes in a burst of logins or in the flood told
to wait, with the requests left without a reply (the server's aims: a second at most for
reads and the owner, three for newcomers, two seconds to exit, none left).

    /usr/bin/python3 bench/gameserver_bursts.py [--logins 3000]
"""
import argparse
import json
import os
import re
import resource
import selectors
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SERVER = os.path.join(ROOT, "tools", "gameserver", "gameserver.py")
_LENGTH = re.compile(rb"content-length: *(\d+)", re.IGNORECASE)


def post(path, fields):
    body = urllib.parse.urlencode(fields)
    return ("POST /zrelease/%s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: %d\r\n\r\n%s" % (path, len(body), body)).encode()


def whole(data):
    end = data.find(b"\r\n\r\n")
    if end < 0:
        return False
    length = _LENGTH.search(bytes(data[:end]))
    return len(data) >= end + 4 + (int(length.group(1)) if length else 0)


def exchange(port, data, timeout=60):
    """The JSON reply's first result of one request on a connection of its own."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(data)
        reply = b""
        while not whole(reply):
            chunk = connection.recv(65536)
            if not chunk:
                break
            reply += chunk
    return json.loads(reply.partition(b"\r\n\r\n")[2])["result"][0]


def at_names(n):
    return "nobody%d" % n


def burst(port, count, sent, replies, name=at_names):
    """count wrong-password logins at name(n), each on its own connection; replies[n] is
    True once the nth has a whole reply."""
    with selectors.DefaultSelector() as selector:
        for n in range(count):
            connection = socket.create_connection(("127.0.0.1", port), timeout=30)
            connection.sendall(post("user/user_login.lua", {"username": name(n), "password": "guess123",
                                                            "uuid": n}))
            connection.setblocking(False)
            selector.register(connection, selectors.EVENT_READ, (n, bytearray()))
        sent.set()
        give_up = time.monotonic() + 120
        while selector.get_map() and time.monotonic() < give_up:
            for key, _ in selector.select(0.2):
                n, data = key.data
                try:
                    chunk = key.fileobj.recv(65536)
                except BlockingIOError:
                    continue
                except OSError:
                    chunk = b""
                data += chunk
                if not chunk or whole(data):
                    replies[n] = whole(data)
                    selector.unregister(key.fileobj)
                    key.fileobj.close()


class Server:
    guests = 0

    def __init__(self, *arguments):
        self.folder = tempfile.TemporaryDirectory()
        self.process = subprocess.Popen(["/usr/bin/python3", SERVER, "--port", "0", "--db",
                                         os.path.join(self.folder.name, "db.sqlite"), *arguments],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = int(self.process.stdout.readline().split()[1])
        answer = exchange(self.port, post("user/register.lua", {"username": "chefowner", "password": "pot4rice1",
                                                                 "mail": ""}))
        self.user, self.key, self.token = answer["userData"]["userID"], answer["device_key"], answer["token"]
        exchange(self.port, post("user/newdata.lua", {"userID": self.user, "token": self.token}))
        # Another player, who logs in from new devices.
        exchange(self.port, post("user/register.lua", {"username": "chefnewdev", "password": "pot4rice1",
                                                        "mail": ""}))

    def read(self):
        return post("user/data.lua", {"userID": self.user, "token": self.token})

    def trusted_login(self):
        start = time.monotonic()
        answer = exchange(self.port, post("user/user_login.lua", {"username": "chefowner", "password": "pot4rice1",
                                                                   "uuid": 1, "device_key": self.key}))
        self.token = answer["token"]
        return time.monotonic() - start

    def new_device_login(self):
        """Seconds a right-password login from a new device (no key) took."""
        start = time.monotonic()
        answer = exchange(self.port, post("user/user_login.lua", {"username": "chefnewdev", "password": "pot4rice1",
                                                                   "uuid": 7}))
        assert answer["status"] == 1, answer
        return time.monotonic() - start

    def new_guest(self):
        """Seconds a new guest took (each from a loopback address of its own)."""
        Server.guests += 1
        start = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.port), timeout=60,
                                      source_address=("127.0.7.%d" % (Server.guests % 250 + 1), 0)) as connection:
            connection.sendall(post("user/youkedenglu.lua", {"uuid": 5000 + Server.guests}))
            reply = b""
            while not whole(reply):
                chunk = connection.recv(65536)
                if not chunk:
                    break
                reply += chunk
        assert json.loads(reply.partition(b"\r\n\r\n")[2])["result"][0]["status"] == 1
        return time.monotonic() - start

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(30)
        self.folder.cleanup()


def timed(step, until):
    times = []
    while not until():
        start = time.monotonic()
        step()
        times.append(time.monotonic() - start)
    return times


def figures(what, times):
    print("%-44s median %6.3f s  at most %6.3f s  (%d)" % (what, statistics.median(times), max(times), len(times)))


def start_burst(count, name=at_names, server=None):
    """A server, and a burst of count logins sent to it: (server, its thread, replies)."""
    server = server or Server()
    sent, replies = threading.Event(), [False] * count
    thread = threading.Thread(target=burst, args=(server.port, count, sent, replies, name))
    thread.start()
    sent.wait(60)
    return server, thread, replies


def accounts(count):
    """A server with count accounts besides the owner's ("chefacct<n>"), made in its
    database directly (registering takes a minute per sixty)."""
    server = Server()
    sys.path.insert(0, os.path.join(ROOT, "tools", "gameserver"))
    import passwords  # noqa: E402 - the server's own hashing, for the rows it reads
    import sqlite3
    salt, digest = passwords.make("pot4rice1")
    with sqlite3.connect(os.path.join(server.folder.name, "db.sqlite"), timeout=30) as db:
        db.executemany("INSERT INTO accounts (username, password_salt, password_hash, kind, mail, registered) "
                       "VALUES (?, ?, ?, 'account', '', 0)", [("chefacct%d" % n, salt, digest) for n in range(count)])
    return server


def login_burst(count, what="at as many names", name=at_names, server=None):
    server, thread, replies = start_burst(count, name, server)
    times = {"data reads": [], "trusted logins": [], "new-device logins": [], "new guests": []}
    while thread.is_alive():
        start = time.monotonic()
        exchange(server.port, server.read())
        times["data reads"].append(time.monotonic() - start)
        times["trusted logins"].append(server.trusted_login())
        times["new-device logins"].append(server.new_device_login())
        if len(times["new guests"]) < 20:
            times["new guests"].append(server.new_guest())
    server.close()
    for kind, taken in times.items():
        if taken:
            figures("%s, %d logins %s" % (kind, count, what), taken)
    print("logins without a reply: %d" % replies.count(False))


def non_reading_clients(count, request):
    server = Server("--announcement", "公告" * 10000)
    pipelined = request * 2000
    clients = []
    for _ in range(count):
        client = socket.socket()
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        client.connect(("127.0.0.1", server.port))
        client.setblocking(False)
        clients.append([client, 0])
    stop = time.monotonic() + 15

    def step():
        for pair in clients:
            try:
                pair[1] += pair[0].send(pipelined[pair[1]:pair[1] + 65536])
            except OSError:
                pass
        exchange(server.port, server.read())
        time.sleep(0.05)

    figures("requests beside %d that never read %s" % (count, request.split(b" ")[1].split(b"/")[-1].split(b"?")[0]
                                                      .decode()), timed(step, lambda: time.monotonic() > stop))
    for client, _ in clients:
        client.close()
    server.close()


def stop_in_burst(count):
    server, thread, replies = start_burst(count)
    start = time.monotonic()
    server.process.send_signal(signal.SIGTERM)
    server.process.wait(60)
    took = time.monotonic() - start
    thread.join(120)
    server.close()
    print("SIGTERM as %d logins came: exit after %.2f s, %d without a reply" % (count, took, replies.count(False)))


def flood(port, count, request, holding, replies):
    """count connections sending request again at each reply (a new connection after
    one that closes) until holding is set; replies[0] counts the replies, replies[1]
    the requests left without one."""
    with selectors.DefaultSelector() as selector:
        def open_one():
            if holding.is_set():
                return
            try:
                connection = socket.create_connection(("127.0.0.1", port), timeout=30)
                connection.sendall(request)
            except OSError:
                return
            connection.setblocking(False)
            selector.register(connection, selectors.EVENT_READ, bytearray())

        for _ in range(count):
            open_one()
        give_up = None
        while selector.get_map():
            if holding.is_set() and give_up is None:
                give_up = time.monotonic() + 30
            if give_up is not None and time.monotonic() > give_up:
                break
            for key, _ in selector.select(0.1):
                try:
                    chunk = key.fileobj.recv(65536)
                except BlockingIOError:
                    continue
                except OSError:
                    chunk = b""
                key.data.extend(chunk)
                if whole(key.data):
                    replies[0] += 1
                    closing = b"connection: close" in bytes(key.data).lower()
                    key.data.clear()
                    if not closing and not holding.is_set():
                        key.fileobj.sendall(request)
                        continue
                elif not chunk:
                    replies[1] += 1
                else:
                    continue
                selector.unregister(key.fileobj)
                key.fileobj.close()
                open_one()
        replies[1] += len(selector.get_map())


def flooded(what, request, connections=1500, seconds=5):
    """Reads and trusted logins beside a flood of request on connections, then SIGTERM."""
    server = Server()
    holding, replies = threading.Event(), [0, 0]
    thread = threading.Thread(target=flood, args=(server.port, connections, request, holding, replies))
    thread.start()
    time.sleep(1)
    stop = time.monotonic() + seconds
    reads, logins = [], []
    while time.monotonic() < stop:
        start = time.monotonic()
        exchange(server.port, server.read())
        reads.append(time.monotonic() - start)
        logins.append(server.trusted_login())
    holding.set()
    time.sleep(0.05)
    start = time.monotonic()
    server.process.send_signal(signal.SIGTERM)
    server.process.wait(60)
    took = time.monotonic() - start
    thread.join(60)
    server.close()
    figures("data reads beside %s" % what, reads)
    figures("trusted logins beside %s" % what, logins)
    print("SIGTERM in %s: exit after %.2f s, %d of %d requests without a reply"
          % (what, took, replies[1], replies[0] + replies[1]))


def locked_login():
    """A login the server tells to wait: the owner's, from an address whose five wrong
    passwords for it came just before (made by the flood's first requests)."""
    return post("user/user_login.lua", {"username": "chefowner", "password": "wrong-guess", "uuid": 9})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--logins", type=int, default=3000, help="logins of a burst")
    options = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, options.logins + 512)), hard))
    login_burst(options.logins)
    login_burst(options.logins, "at one account", lambda n: "chefowner")
    login_burst(options.logins, "over 1,000 accounts", lambda n: "chefacct%d" % (n % 1000), accounts(1000))
    for count in (8, 32):
        for request in (b"GET /zrelease/user/gonggao.lua?channel=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                        b"GET /zrelease/ios/time.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"):
            non_reading_clients(count, request)
    flooded("logins told to wait", locked_login())
    flooded("made-up device keys", post("user/user_login.lua", {
        "username": "chefowner", "password": "wrong-guess", "uuid": 9, "device_key": "made-up-key-" + "x" * 30}))
    stop_in_burst(options.logins)


if __name__ == "__main__":
    main()
