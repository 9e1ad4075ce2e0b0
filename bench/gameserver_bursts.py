#!/usr/bin/python3
"""Figures of tools/gameserver under bursts: the latencies of honest data reads and of a
trusted device's logins while LOGINS logins at unknown names arrive, each on its own
connection; those of ordinary requests while 8 clients pipeline requests and never read;
and the time from SIGTERM to the exit when it comes in a burst of logins, with the
requests left without a reply (the server's aims: a second at most, two seconds, none).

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


def burst(port, count, sent, replies):
    """count logins at unknown names, each on its own connection; replies[n] is True
    once the nth has a whole reply."""
    with selectors.DefaultSelector() as selector:
        for n in range(count):
            connection = socket.create_connection(("127.0.0.1", port), timeout=30)
            connection.sendall(post("user/user_login.lua", {"username": "nobody%d" % n, "password": "guess123",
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

    def read(self):
        return post("user/data.lua", {"userID": self.user, "token": self.token})

    def trusted_login(self):
        start = time.monotonic()
        answer = exchange(self.port, post("user/user_login.lua", {"username": "chefowner", "password": "pot4rice1",
                                                                   "uuid": 1, "device_key": self.key}))
        self.token = answer["token"]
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


def start_burst(count):
    """A server, and a burst of count logins sent to it: (server, its thread, replies)."""
    server = Server()
    sent, replies = threading.Event(), [False] * count
    thread = threading.Thread(target=burst, args=(server.port, count, sent, replies))
    thread.start()
    sent.wait(60)
    return server, thread, replies


def login_burst(count):
    server, thread, replies = start_burst(count)
    reads, logins = [], []
    while thread.is_alive():
        start = time.monotonic()
        exchange(server.port, server.read())
        reads.append(time.monotonic() - start)
        logins.append(server.trusted_login())
    server.close()
    figures("data reads during %d logins" % count, reads)
    figures("trusted logins during %d logins" % count, logins)
    print("logins without a reply: %d" % replies.count(False))


def non_reading_clients():
    server = Server("--announcement", "公告" * 10000)
    pipelined = b"GET /zrelease/user/gonggao.lua?channel=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" * 2000
    clients = []
    for _ in range(8):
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

    figures("requests beside 8 clients that never read", timed(step, lambda: time.monotonic() > stop))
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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--logins", type=int, default=3000, help="logins of a burst")
    options = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, options.logins + 512)), hard))
    login_burst(options.logins)
    non_reading_clients()
    stop_in_burst(options.logins)


if __name__ == "__main__":
    main()
