"""A proxy between the game and the test server for the end-to-end tests: it forwards
every request as it is and passes the reply back, but the replies of chosen paths it can
hold back for a while (delay) or forever (hold: the server has answered, the game never
sees it) or drop (the server has answered, the game sees the connection end without a
reply), and requests of chosen paths it can turn away (refuse: a 503, the server never
sees them). Requests that reached the server are counted per path (their bodies and the
server's replies kept in order), and those turned away (their bodies too); the replies held back are kept, so a test knows what the
server booked."""
import http.client
import http.server
import threading
import time


class HoldingProxy:
    def __init__(self, server_port):
        self._server_port = server_port
        self._lock = threading.Lock()
        self._held = set()
        self._body_parts = {}
        self._delays = {}
        self._refused = set()
        self._drops = {}
        self._arrived = threading.Condition(self._lock)
        self.forwarded = {}
        self.turned_away = {}
        self.turned_away_bodies = {}
        self.held_replies = {}
        self.dropped = {}
        self.bodies = {}
        self.replies = {}
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *_):
                pass

            def do_GET(self):
                proxy._forward(self, None)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                proxy._forward(self, self.rfile.read(length))

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._httpd.daemon_threads = True
        self.port = self._httpd.server_address[1]
        self.base = "http://127.0.0.1:%d/zrelease/" % self.port
        threading.Thread(target=self._httpd.serve_forever, daemon=True).start()

    def hold(self, path, body_part=None):
        """Replies of path (e.g. "user/updatedata.lua") never reach the game from now on;
        with body_part, only those of requests whose form holds it ("qiandao_id=2")."""
        with self._lock:
            self._held.add(path)
            if body_part is not None:
                self._body_parts[path] = body_part.encode()

    def refuse(self, path):
        """Requests of path get a 503 from now on and never reach the server."""
        with self._lock:
            self._refused.add(path)

    def drop(self, path, count=1):
        """The next count replies of path are lost after the server answered: the game
        sees its connection end (count None: every one until release)."""
        with self._lock:
            self._drops[path] = count

    def delay(self, path, seconds):
        with self._lock:
            self._delays[path] = seconds

    def release(self, path):
        with self._lock:
            self._held.discard(path)
            self._body_parts.pop(path, None)
            self._delays.pop(path, None)
            self._drops.pop(path, None)

    def wait_forwarded(self, path, count=1, timeout=300):
        """Waits until count requests of path reached the server; False on time-out."""
        deadline = time.monotonic() + timeout
        with self._arrived:
            while self.forwarded.get(path, 0) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._arrived.wait(left)
        return True

    def wait_turned_away(self, path, timeout=300):
        """Waits until a request of path was turned away; False on time-out."""
        with self._arrived:
            return self._arrived.wait_for(lambda: self.turned_away.get(path), timeout=timeout)

    def wait_held(self, path, timeout=300):
        """Waits until the server answered a request of path whose reply is held back;
        False on time-out."""
        with self._arrived:
            return self._arrived.wait_for(lambda: self.held_replies.get(path), timeout=timeout)

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()

    def _forward(self, handler, body):
        path = handler.path.split("?", 1)[0]
        short = path.split("/zrelease/", 1)[-1]
        with self._lock:
            refused = short in self._refused
            if refused:
                self.turned_away[short] = self.turned_away.get(short, 0) + 1
                self.turned_away_bodies.setdefault(short, []).append(body)
                self._arrived.notify_all()
        if refused:
            handler.send_response(503)
            handler.send_header("Content-Length", "0")
            handler.end_headers()
            return
        upstream = http.client.HTTPConnection("127.0.0.1", self._server_port, timeout=120)
        headers = {name: value for name, value in handler.headers.items()
                   if name.lower() not in ("host", "connection", "content-length")}
        headers["Host"] = "127.0.0.1:%d" % self._server_port
        try:
            upstream.request(handler.command, handler.path, body=body, headers=headers)
            reply = upstream.getresponse()
            data = reply.read()
        finally:
            upstream.close()
        with self._arrived:
            self.forwarded[short] = self.forwarded.get(short, 0) + 1
            self.bodies.setdefault(short, []).append(body)
            self.replies.setdefault(short, []).append(data)
            drops = self._drops.get(short, 0)
            dropped = drops is None or drops > 0
            if dropped:
                self.dropped[short] = self.dropped.get(short, 0) + 1
                if drops is not None:
                    self._drops[short] = drops - 1
            self._arrived.notify_all()
            held = short in self._held and self._body_parts.get(short, b"") in (body or b"")
            if held:
                self.held_replies.setdefault(short, []).append(data)
            delay = self._delays.get(short, 0)
        if held:
            # The server booked it; the game waits for a reply that never comes.
            while True:
                time.sleep(3600)
        if dropped:
            # The server answered; the game's connection ends without the answer.
            handler.close_connection = True
            return
        if delay:
            time.sleep(delay)
        handler.send_response(reply.status)
        for name, value in reply.getheaders():
            if name.lower() not in ("connection", "content-length", "transfer-encoding"):
                handler.send_header(name, value)
        handler.send_header("Content-Length", str(len(data)))
        handler.end_headers()
        handler.wfile.write(data)
