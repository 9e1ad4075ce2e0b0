"""How the game server takes requests: connections, their reading, and HTTP refusals.

Connections: at most Server.max_connections at once (below the process's file limit,
with room for the store), the rest wait in the listen backlog. A new connection waits
for its first byte without a thread of its own; one that sends nothing gives way (see
Server). A request must be read whole within REQUEST_DEADLINE seconds, or its connection
is closed. A malformed request line, header or target, a Host other than the server's own
loopback name or address, an Origin other than the server's own exactly (scheme, the
Host's name, port), a Sec-Fetch-Site other than
"same-origin" or "none" (a browser's request of another page), a GET of a path that
changes something and a POST body that is not a form are answered with an HTTP error and
one log line, never a traceback. Requests under PREFIX go to the server's game
(game.reply); any other path is a 404.

A reply the game holds back (a refusal to wait, game.reply's .pause) is parked: the
connection leaves its worker and its place among the open ones, and a thread of its own
sends the reply when its time comes and closes it (with MAX_PARKED replies held, the
next one waits on its worker). While connections wait for a place, a
reply closes its connection (Connection: close): a client keeping connections busy
queues again like any other."""
import collections
import heapq
import io
import itertools
import json
import re
import resource
import select
import selectors
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

from forms import log, parse_int, quoted

HOST = "127.0.0.1"
# The names a request's Host (and Origin) may give for this server, with its port or none.
OWN_HOST_NAMES = ("127.0.0.1", "localhost")
# The path of every answered request starts with it.
PREFIX = "/zrelease/"
MAX_BODY = 1024 * 1024
# Bytes of a request line (the standard library's own bound).
MAX_REQUEST_LINE = 65536
# Seconds one read of a connection may wait, and a whole request may take to arrive.
READ_TIMEOUT = 10
REQUEST_DEADLINE = 30
# Seconds a connection waits for its next request while the server is busy (more than
# half of its connections open); also the step in which that wait checks it.
BUSY_IDLE_TIMEOUT = 1.0
# Seconds a connection that sent nothing is kept open for the next one when all are open.
GIVE_WAY_AFTER = 0.25
# Connections waiting to be accepted beyond the open ones (the kernel may hold fewer).
LISTEN_BACKLOG = 4096
# Open connections at most, and the files kept free for the store (SQLite's database and
# journals), the standard streams and the listening socket.
MAX_CONNECTIONS = 512
FILE_HEADROOM = 64
# Connections whose held reply waits at most, beside the open ones (each a file too).
MAX_PARKED = 1024
# Files the server asks for when its soft limit is lower (within the hard limit).
WANTED_FILES = 8192
# Sec-Fetch-Site values of a request that is no other page's.
OWN_FETCH_SITES = ("same-origin", "none")
# The media type of a form body.
FORM_TYPE = "application/x-www-form-urlencoded"
# Characters no header value holds (line breaks of a folded line among them).
_CONTROL = re.compile(r"[\x00-\x08\x0a-\x1f\x7f]")


class _DeadlineReader(io.RawIOBase):
    """A connection's bytes, each read waiting at most the read timeout and never past
    the deadline of the request being read (None: no deadline). Before a request's first
    byte the connection is idle: it waits in steps of BUSY_IDLE_TIMEOUT and gives up at
    the first step that ends while give_way() is true."""

    def __init__(self, connection, read_timeout, give_way):
        self._connection = connection
        self._read_timeout = read_timeout
        self._give_way = give_way
        self.deadline = None
        # When the wait for the request's first byte began; None once it came.
        self.idle_since = None

    def readable(self):
        return True

    def start_request(self, deadline):
        self.deadline = deadline
        self.idle_since = time.monotonic()

    def readinto(self, buffer):
        while True:
            wait = BUSY_IDLE_TIMEOUT if self.idle_since is not None else self._read_timeout
            if self.deadline is not None:
                wait = min(wait, self.deadline - time.monotonic())
                if wait <= 0:
                    raise TimeoutError("the request was not complete within its deadline")
            self._connection.settimeout(wait)
            try:
                count = self._connection.recv_into(buffer)
            except TimeoutError:
                if self.idle_since is None or self._give_way() \
                        or time.monotonic() - self.idle_since >= self._read_timeout:
                    raise
                continue
            self.idle_since = None
            return count


def is_own_host(host, port):
    """True when a Host value names this server: a loopback name of OWN_HOST_NAMES, with
    the server's port or none."""
    name, colon, given = host.strip().rpartition(":")
    if not colon:
        name, given = host.strip(), str(port)
    return name.lower() in OWN_HOST_NAMES and given == str(port)


def is_own_origin(origin, host, port):
    """True when an Origin value is this server's own origin as the request reached it:
    scheme http, the Host's name and the server's port, given (a browser leaves out only
    the scheme's default, 80, which is not this server's unless it listens there)."""
    scheme, separator, rest = origin.strip().partition("://")
    name, colon, given = rest.rpartition(":")
    if not colon:
        name, given = rest, "80"
    own_name = host.strip().rpartition(":")[0] if ":" in host else host.strip()
    return (separator != "" and scheme == "http" and given == str(port)
            and name.lower() == own_name.lower() and name.lower() in OWN_HOST_NAMES)


def _path_of(target):
    """The part of a request target a log line may show: never its query (tokens)."""
    return target.split("?", 1)[0]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "savlen-gameserver"
    timeout = READ_TIMEOUT
    deadline = REQUEST_DEADLINE

    def setup(self):
        super().setup()
        # Reads go through the deadline: a client sending a byte now and then, each
        # within the read timeout, is still cut off.
        self.rfile.close()
        self._reader = _DeadlineReader(self.connection, self.timeout, self.server.busy)
        self.rfile = io.BufferedReader(self._reader)
        self._refused = False

    def handle_one_request(self):
        """One request, as the standard library's, but every refusal is an HTTP error
        with one log line, and a connection closed while idle is not logged."""
        self._request_deadline = time.monotonic() + self.deadline
        self._reader.start_request(self._request_deadline)
        self.command, self.path, self.requestline, self._refused = None, "", "", False
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.send_error(414)
                return
            if not self.raw_requestline:
                self.close_connection = True
                return
            if not self.parse_request():
                return
            refusal = self.refusal()
            if refusal is not None:
                self.refuse(*refusal)
                return
            method = getattr(self, "do_" + self.command, None)
            if method is None:
                self.refuse(501, "unsupported method", self.command)
                return
            method()
            self.wfile.flush()
        except TimeoutError:
            self.close_connection = True
            if self._reader.idle_since is None:
                log("gameserver: connection from %s timed out within a request; closed" % self.client_address[0])

    def refusal(self):
        """(HTTP status, why, outside text to show) refusing a parsed request; None when
        it may be answered. Sets the target's path and query, and the body's length."""
        if self.headers.defects or any(_CONTROL.search(value) for value in self.headers.values()):
            return 400, "malformed header", None
        lengths = self.headers.get_all("Content-Length") or ["0"]
        self._length = parse_int(lengths[0].strip()) if len(lengths) == 1 else None
        if self._length is None or self._length < 0:
            return 400, "malformed Content-Length", lengths[0]
        if "Transfer-Encoding" in self.headers:
            return 501, "Transfer-Encoding is not read", self.headers["Transfer-Encoding"]
        hosts = self.headers.get_all("Host") or []
        if len(hosts) != 1:
            return 400, "not one Host header", None
        port = self.server.server_address[1]
        if not is_own_host(hosts[0], port):
            return 421, "Host is not this server", hosts[0]
        origins = self.headers.get_all("Origin") or []
        if any(not is_own_origin(origin, hosts[0], port) for origin in origins):
            return 403, "Origin is another site", origins[0]
        sites = self.headers.get_all("Sec-Fetch-Site") or []
        if any(site.strip().lower() not in OWN_FETCH_SITES for site in sites):
            return 403, "request of another site", sites[0]
        try:
            target = urlsplit(self.path)
        except ValueError:
            return 400, "malformed target", _path_of(self.path)
        if target.netloc and not is_own_host(target.netloc, port):
            return 421, "target is not this server", _path_of(self.path)
        self._target = target
        return None

    def refuse(self, code, why, shown=None):
        """An HTTP error reply, closing the connection, and its one log line (outside
        text escaped and cut)."""
        self._refused = True
        # An HTTP/0.9 reply has no status line: a refusal always has one.
        self.request_version = self.protocol_version
        log("gameserver: %d to %s: %s%s" % (code, self.client_address[0], why,
                                               "" if shown is None else " " + quoted(shown)))
        super().send_error(code, why)

    def send_error(self, code, message=None, explain=None):
        # The standard library's own refusals (request line, version, headers) quote the
        # request line in their message: it may hold a token, so only the reason is kept.
        reason = (message or self.responses.get(code, ("error",))[0]).split(" (", 1)[0]
        self.refuse(code, reason)

    def send_response_only(self, code, message=None):
        # The request is in (or refused): the reply is written with the plain timeout.
        self._reader.deadline = None
        self.connection.settimeout(self.timeout)
        super().send_response_only(code, message)

    def log_request(self, code="-", size="-"):
        # The path only: bodies and query strings (passwords, tokens) are never logged.
        if self.server.verbose and not self._refused:
            log("gameserver: %s %s" % (self.command or "-", quoted(_path_of(self.path))))

    def log_error(self, format, *args):
        # Every error is logged where it is refused (refuse) or cut off.
        pass

    def log_message(self, format, *args):
        # Nothing of a request reaches the log unescaped.
        pass

    def do_GET(self):
        # A body is not read: the connection ends with the reply.
        self.close_connection = self.close_connection or self._length > 0
        path = self._target.path
        if path.startswith(PREFIX) and self.server.game.answers_get(path[len(PREFIX):]) is False:
            # A GET may come from any page (an image's source): none changes anything.
            self._refused = True
            log("gameserver: 405 to %s: GET of a path that changes something %s"
                % (self.client_address[0], quoted(path)))
            self.send_plain(405, b"POST a form", (("Allow", "POST"),))
            return
        self.respond(path, self._target.query)

    def do_POST(self):
        content_type = self.headers.get("Content-Type", "")
        if self._length > MAX_BODY:
            # The body is not read: the connection ends with the reply.
            self.close_connection = True
            self.send_plain(413, b"body too large")
            return
        if self._length > 0 and content_type.split(";", 1)[0].strip().lower() != FORM_TYPE:
            # The body is not read: the connection ends with the reply.
            self.close_connection = True
            self.refuse(415, "body is not a form", content_type)
            return
        # Only the text is kept while the request is answered.
        self.respond(self._target.path, self.rfile.read(self._length).decode("utf-8", errors="replace"))

    def respond(self, path, form_text):
        reply = None
        if path.startswith(PREFIX):
            reply = self.server.game.reply(path[len(PREFIX):], form_text, self.client_address[0],
                                           self._request_deadline)
        if reply is None:
            self.send_plain(404, b"unknown path")
            return
        body = json.dumps(reply, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        pause = getattr(reply, "pause", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        if pause > 0 or self.server.crowded():
            self.send_header("Connection", "close")
        if pause > 0:
            self._headers_buffer.append(b"\r\n")
            head, self._headers_buffer = b"".join(self._headers_buffer), []
            if self.server.park(self.connection, head + body, pause):
                return
            # Every place for a held reply is taken: this one holds its worker.
            time.sleep(pause)
            self.wfile.write(head)
        else:
            self.end_headers()
        self.wfile.write(body)

    def send_plain(self, code, body, headers=()):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        if self.server.crowded():
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)


def raise_file_limit():
    """Lifts the soft limit of open files towards WANTED_FILES, within the hard limit."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = WANTED_FILES if hard == resource.RLIM_INFINITY else min(WANTED_FILES, hard)
    if soft != resource.RLIM_INFINITY and soft < wanted:
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
        except (ValueError, OSError) as error:
            log("gameserver: open files stay at %d: %s" % (soft, type(error).__name__))


def connection_caps():
    """(connections open at once, parked connections): MAX_CONNECTIONS and MAX_PARKED,
    or fewer when the file limit leaves less beside FILE_HEADROOM (a quarter of it at
    most for the parked ones)."""
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return MAX_CONNECTIONS, MAX_PARKED
    files = max(2, soft - FILE_HEADROOM)
    parked = max(1, min(MAX_PARKED, files // 4))
    return max(1, min(MAX_CONNECTIONS, files - parked)), parked


class Server(ThreadingHTTPServer):
    """At most max_connections open at once; the rest wait in the listen backlog.

    A new connection waits for its first byte in the accepting thread, with no thread of
    its own; only then does a thread answer it (and its next requests). A connection that
    sent nothing is closed after READ_TIMEOUT, after BUSY_IDLE_TIMEOUT while the server is
    busy, and when every connection is open, the one that has waited longest (at least
    GIVE_WAY_AFTER) is closed for the next: idle connections cannot keep a request out."""
    daemon_threads = True
    request_queue_size = LISTEN_BACKLOG

    def __init__(self, address, handler, max_connections=None):
        caps = connection_caps()
        self.max_connections = caps[0] if max_connections is None else max_connections
        self.max_parked = caps[1]
        # Held replies, soonest first: (when, order, connection, bytes); their connections.
        self._park_queue = []
        self._parked = set()
        self._park_order = itertools.count()
        self._park_changed = threading.Condition()
        self._crowded = False
        threading.Thread(target=self._send_held, name="held replies", daemon=True).start()
        self._open = 0
        self._open_lock = threading.Lock()
        # Connections waiting for their first byte, oldest first: socket -> (since, address).
        self._waiting = collections.OrderedDict()
        self._selector = None
        self._stopping = threading.Event()
        self._stopped = threading.Event()
        self._stopped.set()
        super().__init__(address, handler)
        self.socket.setblocking(False)

    def crowded(self):
        """True while connections wait for a place among the open ones."""
        return self._crowded

    def park(self, connection, data, pause):
        """Holds connection's reply data for pause seconds, then sends it and closes the
        connection; False (nothing held) when MAX_PARKED replies wait already."""
        with self._park_changed:
            if len(self._parked) >= self.max_parked:
                return False
            self._parked.add(connection)
            heapq.heappush(self._park_queue, (time.monotonic() + pause, next(self._park_order), connection, data))
            self._park_changed.notify()
        return True

    def _send_held(self):
        while True:
            with self._park_changed:
                while not self._park_queue or self._park_queue[0][0] > time.monotonic():
                    self._park_changed.wait(self._park_queue[0][0] - time.monotonic() if self._park_queue else None)
                _, _, connection, data = heapq.heappop(self._park_queue)
            try:
                # A reply of a few hundred bytes fits the socket's buffer; a client that
                # reads nothing gets what fits.
                connection.setblocking(False)
                connection.send(data)
            except OSError:
                pass
            with self._park_changed:
                self._parked.discard(connection)
            super().shutdown_request(connection)

    def shutdown_request(self, request):
        # A parked connection is closed when its held reply is sent.
        with self._park_changed:
            if request in self._parked:
                return
        super().shutdown_request(request)

    def busy(self):
        """True while more than half of the connections are open: a connection waiting
        for its next request gives way sooner."""
        return self._open * 2 > self.max_connections

    def _count_open(self, change):
        with self._open_lock:
            self._open += change

    def serve_forever(self, poll_interval=0.5):
        self._stopping.clear()
        self._stopped.clear()
        try:
            with selectors.DefaultSelector() as self._selector:
                try:
                    self._serve(poll_interval)
                finally:
                    for connection in list(self._waiting):
                        self._close_waiting(connection)
        finally:
            self._selector = None
            self._stopped.set()

    def _serve(self, poll_interval):
        accepting = False
        while not self._stopping.is_set():
            may_accept = self._open < self.max_connections or self._oldest_may_give_way()
            if may_accept != accepting:
                if may_accept:
                    self._selector.register(self.socket, selectors.EVENT_READ)
                else:
                    self._selector.unregister(self.socket)
                accepting = may_accept
            # Full with connections in the backlog: replies close their connections.
            self._crowded = not accepting and bool(select.select([self.socket], [], [], 0)[0])
            # While full, a thread's end frees room without waking the selector.
            for key, _ in self._selector.select(poll_interval if accepting else 0.05):
                if key.fileobj is self.socket:
                    self._accept_all()
                elif key.fileobj in self._waiting:
                    # (Not one that gave way to a connection accepted meanwhile.)
                    self._first_byte(key.fileobj)
            self._close_idle()

    def shutdown(self):
        self._stopping.set()
        self._stopped.wait()

    def _oldest_may_give_way(self):
        return bool(self._waiting) and time.monotonic() - next(iter(self._waiting.values()))[0] >= GIVE_WAY_AFTER

    def _accept_all(self):
        while True:
            if self._open >= self.max_connections:
                if not self._oldest_may_give_way():
                    return
                self._give_way(next(iter(self._waiting)))
                continue
            try:
                connection, address = self.socket.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as error:
                log("gameserver: cannot accept a connection: %s" % type(error).__name__)
                return
            self._count_open(1)
            self._waiting[connection] = (time.monotonic(), address)
            self._selector.register(connection, selectors.EVENT_READ)

    def _close_waiting(self, connection):
        del self._waiting[connection]
        self._selector.unregister(connection)
        self.shutdown_request(connection)
        self._count_open(-1)

    def _give_way(self, connection):
        """Closes a waiting connection that has sent nothing; one whose request came in
        meanwhile (its event not yet seen) is answered instead."""
        self._first_byte(connection)
        if connection in self._waiting:
            self._close_waiting(connection)

    def _first_byte(self, connection):
        """A waiting connection is readable: its request (or its end) has come."""
        try:
            came = connection.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            came = b""
        if not came:
            self._close_waiting(connection)
            return
        _, address = self._waiting.pop(connection)
        self._selector.unregister(connection)
        self.process_request(connection, address)

    def _close_idle(self):
        limit = BUSY_IDLE_TIMEOUT if self.busy() else READ_TIMEOUT
        now = time.monotonic()
        while self._waiting:
            connection, (since, _) = next(iter(self._waiting.items()))
            if now - since < limit:
                return
            self._give_way(connection)

    def process_request(self, request, client_address):
        try:
            super().process_request(request, client_address)
        except Exception as error:  # noqa: BLE001 - no thread for it: the connection closes
            log("gameserver: connection from %s not answered: %s" % (client_address[0], type(error).__name__))
            self.shutdown_request(request)
            self._count_open(-1)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._count_open(-1)

    def handle_error(self, request, client_address):
        # One line, never a traceback: a client that closes its connection before
        # reading all of a reply resets it (the client's doing, logged only when verbose).
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            if getattr(self, "verbose", False):
                log("gameserver: connection from %s dropped by the client (%s)"
                      % (client_address[0], type(error).__name__))
            return
        log("gameserver: connection from %s failed: %s" % (client_address[0], type(error).__name__))
