#!/usr/bin/python3
"""Honest requests to tools/gameserver while slow clients hold connections: SLOW_HEADS
connections sending a request's head a byte at a time, and SLOW_BODIES uploads of a
mebibyte sent slower than the server's floor rate, each opened again when the server
cuts it off. Prints the latencies of honest data reads and logins made meanwhile (the
server's aim: each within a second).

    taskset -c 2,3 /usr/bin/python3 bench/gameserver_slow_clients.py [--seconds 30]
"""
import argparse
import heapq
import http.client
import json
import os
import resource
import selectors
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
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
BODY = 1024 * 1024


class SlowClients:
    """Connections each sending its bytes a piece at a time, one piece every step
    seconds, opened again whenever the server closes one, until stop()."""

    def __init__(self, port, count, data, piece, step):
        self.port, self.data, self.piece, self.step = port, data, piece, step
        self.cut = 0
        self.finished = 0
        self._selector = selectors.DefaultSelector()
        self._due = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(count,))
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join(30)
        for key in list(self._selector.get_map().values()):
            key.fileobj.close()
        self._selector.close()

    def _open(self, when):
        connection = socket.socket()
        connection.setblocking(False)
        connection.connect_ex(("127.0.0.1", self.port))
        state = {"sent": 0}
        self._selector.register(connection, selectors.EVENT_READ, state)
        # Spread over one step, so the pieces do not all go at once.
        heapq.heappush(self._due, (when, id(connection), connection))

    def _close(self, connection):
        self._selector.unregister(connection)
        connection.close()

    def _run(self, count):
        start = time.monotonic()
        for n in range(count):
            self._open(start + self.step * n / count)
        while not self._stop.is_set():
            wait = max(0.0, min(0.05, self._due[0][0] - time.monotonic())) if self._due else 0.05
            for key, _ in self._selector.select(wait):
                # The server replied or closed: either way this one is done.
                self.cut += 1
                self._close(key.fileobj)
                self._open(time.monotonic())
            now = time.monotonic()
            while self._due and self._due[0][0] <= now:
                _, _, connection = heapq.heappop(self._due)
                if connection.fileno() < 0:
                    continue
                state = self._selector.get_key(connection).data
                try:
                    sent = connection.send(self.data[state["sent"]:state["sent"] + self.piece])
                except BlockingIOError:
                    sent = 0
                except OSError:
                    self.cut += 1
                    self._close(connection)
                    self._open(now)
                    continue
                state["sent"] += sent
                if state["sent"] >= len(self.data):
                    self.finished += 1
                    continue
                heapq.heappush(self._due, (now + self.step, id(connection), connection))


def start_server(db):
    process = subprocess.Popen(["/usr/bin/python3", SERVER, "--port", "0", "--db", db],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    if not line.startswith("PORT "):
        raise SystemExit("the server did not start: %r" % line)
    # Its log (a line for each cut connection) is read and counted.
    cuts = [0]

    def read_log():
        for entry in process.stderr:
            cuts[0] += "cut off" in entry

    threading.Thread(target=read_log, daemon=True).start()
    return process, int(line.split()[1]), cuts


def post(port, path, fields, timeout=60):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("POST", "/zrelease/" + path, urllib.parse.urlencode(fields), FORM)
        return json.loads(connection.getresponse().read())["result"][0]
    finally:
        connection.close()


def describe(what, times):
    if not times:
        return "%s: none answered" % what
    ordered = sorted(times)
    return "%s: %d, median %.0f ms, 95th %.0f ms, max %.0f ms" % (
        what, len(times), statistics.median(times) * 1000, ordered[int(len(ordered) * 0.95)] * 1000,
        ordered[-1] * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--slow-heads", type=int, default=600)
    parser.add_argument("--slow-bodies", type=int, default=64)
    options = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    with tempfile.TemporaryDirectory() as folder:
        process, port, cuts = start_server(os.path.join(folder, "server.sqlite"))
        try:
            run(options, port, cuts)
        finally:
            process.terminate()
            process.wait(10)


def run(options, port, cuts):
    post(port, "user/register.lua", {"username": "benchchef", "password": "pot4rice1", "mail": ""})
    login = {"username": "benchchef", "password": "pot4rice1", "uuid": 7}
    answer = post(port, "user/user_login.lua", login)
    user, token = answer["userData"]["userID"], answer["token"]
    post(port, "user/newdata.lua", {"userID": user, "token": token})
    head = ("POST /zrelease/user/data.lua HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: %s\r\n\r\n" % ("a" * 200)).encode()
    body = ("POST /zrelease/user/updatedata.lua HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" % BODY).encode()
    body += b"data=" + b"a" * (BODY - 5)
    # A byte a second for each head; 2 KiB every quarter second (8 KiB/s) for each body.
    heads = SlowClients(port, options.slow_heads, head, 1, 1.0)
    bodies = SlowClients(port, options.slow_bodies, body, 2048, 0.25)
    reads, logins = [], []
    try:
        time.sleep(3)
        until = time.monotonic() + options.seconds
        n = 0
        while time.monotonic() < until:
            start = time.monotonic()
            if n % 5 == 4:
                answer = post(port, "user/user_login.lua", login)
                token = answer["token"]
                logins.append(time.monotonic() - start)
            else:
                answer = post(port, "user/data.lua", {"userID": user, "token": token})
                reads.append(time.monotonic() - start)
            if answer.get("status") != 1:
                print("an honest request was refused: %r" % answer, file=sys.stderr)
            n += 1
            time.sleep(0.2)
    finally:
        heads.stop()
        bodies.stop()
    print("%d slow heads (a byte a second) and %d slow 1 MiB bodies (8 KiB/s) for %.0f s; "
          "the server cut %d connections off (the clients saw %d closed)"
          % (options.slow_heads, options.slow_bodies, options.seconds, cuts[0], heads.cut + bodies.cut))
    print(describe("honest data reads", reads))
    print(describe("honest logins", logins))


if __name__ == "__main__":
    main()
