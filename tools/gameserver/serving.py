"""How the game server takes requests: connections, their reading, and HTTP refusals.

Connections: at most Server.max_connections open at once (below the process's file limit,
with room for the store), the rest wait in the listen backlog. One thread, the server's
loop, reads every connection without a thread of its own: a request's head (its line and
headers) must come whole within HEAD_DEADLINE seconds of its first byte, and its body at
BODY_FLOOR bytes a second at least once BODY_GRACE seconds have passed; a slower sender is
cut off, with one log line. Bodies of one address read for more than SLOW_BODY seconds
(any, while connections wait for a place) beyond SLOW_BODIES_PER_ADDRESS are answered
503. Only a whole request goes to a worker: a login (game.is_login) to one of
LOGIN_WORKERS threads, which only read it and hand it to the game's logins' loop (those
that send a device key first, the others by the account they name in turn, _TurnsLane),
whose reply comes later (await_reply) with no thread waiting for it; bodies past
BIG_BODY on HEAVY_WORKERS threads (MAX_BIG_BODIES read at once, the next ones refused
with 503), the rest on LIGHT_WORKERS threads, each in order of arrival. Handing a
request over only puts it in its lane's line: the loop never waits for a worker. A
head whose body has not come yet is checked first, so a refused one is answered at once. A worker's reply goes to the connection's output, which the loop
sends (each round only the replies finished before it began, so a client pipelining
requests whose replies go out at once holds the loop no longer than a round): a client
that does not read holds no worker, its connection's next request is
read only once its reply is sent (the unsent output of a connection is one reply at
most), and it is cut off when it takes none of it for WRITE_TIMEOUT seconds. A
connection kept alive goes back to the loop once answered, holding no worker while it
waits for its next request; one that sends nothing gives way (see Server), but only
after a last read finds nothing of a request in the kernel either.

A malformed request line, header or target, a Host other than the server's own loopback
name or address, an Origin other than the server's own exactly (scheme, the Host's name,
port), a Sec-Fetch-Site other than "same-origin" or "none" (a browser's request of
another page), a GET of a path that changes something and a POST body that is not a
form are answered with an HTTP error and one log line, never a traceback. Requests under
PREFIX go to the server's game (game.reply); any other path is a 404.

A reply the game holds back (a refusal to wait, game.reply's .pause) is parked: the
connection leaves its worker and its place among the open ones, and a thread of its own
sends the reply when its time comes and closes it (with MAX_PARKED replies held, the
next ones keep their places among the open connections while held). While connections
wait for a place, a reply closes its connection (Connection: close): a client keeping connections busy queues again like any
other.

Stopping (stop(), from any thread or a signal handler): the server stops accepting,
answers 503 to every request sent but not begun (read or not, its connection accepted or
still in the backlog, or in a lane's line) and closes the idle connections, sends the
held replies and what it can of the unsent ones at once, has the game answer those
waiting for it (game.stop_waiting: a hash's turn, other logins' outcome; no hash starts
any more) and gives those being answered STOP_GRACE seconds to end."""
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
from http.server import BaseHTTPRequestHandler, HTTPServer
from urllib.parse import urlsplit

from forms import log, parse_int, quoted

HOST = "127.0.0.1"
# The names a request's Host (and Origin) may give for this server, with its port or none.
OWN_HOST_NAMES = ("127.0.0.1", "localhost")
# The path of every answered request starts with it.
PREFIX = "/zrelease/"
MAX_BODY = 1024 * 1024
# Bytes of a request line (the standard library's own bound), and of a request's head.
MAX_REQUEST_LINE = 65536
MAX_HEAD = MAX_REQUEST_LINE + 1
# Seconds a request's head may take from its first byte; seconds its body may take
# before it must keep up with BODY_FLOOR bytes a second.
HEAD_DEADLINE = 5
BODY_GRACE = 5
BODY_FLOOR = 16 * 1024
# Seconds an answered request may wait for its hash or login checks, from its first byte.
REQUEST_DEADLINE = 30
# Seconds a connection waits for its next request, and while the server is busy (more
# than half of its connections open).
IDLE_TIMEOUT = 10
BUSY_IDLE_TIMEOUT = 1.0
# Seconds a reply may wait for its client to read on (its next bytes sent), else the
# connection is cut. The loop writes every reply: no worker waits for a client.
WRITE_TIMEOUT = 10
# Seconds a connection that sent nothing (or not its whole head) is kept open for the
# next one when all are open.
GIVE_WAY_AFTER = 0.25
# Seconds between the loop's checks of its connections' deadlines.
SWEEP = 0.1
# Bytes read from a connection at once.
RECV_BYTES = 65536
# Connections waiting to be accepted beyond the open ones (the kernel may hold fewer).
LISTEN_BACKLOG = 4096
# Open connections at most, and the files kept free for the store (SQLite's database and
# journals), the standard streams, the listening socket and the loop's own.
MAX_CONNECTIONS = 4096
FILE_HEADROOM = 64
# Connections whose held reply waits at most, beside the open ones (each a file too).
MAX_PARKED = 1024
# Files the server asks for when its soft limit is lower (within the hard limit).
WANTED_FILES = 8192
# Workers: quick requests, and bodies past BIG_BODY bytes (their decoding takes a core
# for a while), and requests that may wait (for a hash or a login limit; their waits
# are bounded by the request's deadline, and the hashes' turns by the hashing threads).
LIGHT_WORKERS = 8
HEAVY_WORKERS = 2
LOGIN_WORKERS = 2
BIG_BODY = 256 * 1024
# Bodies past BIG_BODY being read at once (a mebibyte each at most).
MAX_BIG_BODIES = 96
# Bodies of one client address that may be read for more than SLOW_BODY seconds at once
# (or at all while connections wait for a place): the ones beyond are answered 503, so
# a few clients sending slowly (but above BODY_FLOOR) do not hold the places of all.
SLOW_BODY = 1.0
SLOW_BODIES_PER_ADDRESS = 8
# Seconds a worker waits for work before its thread ends.
WORKER_IDLE = 5.0
# Seconds the requests being answered have to end once the server stops.
STOP_GRACE = 0.5
# Sec-Fetch-Site values of a request that is no other page's.
OWN_FETCH_SITES = ("same-origin", "none")
# The reply to a request read but not begun when the server stops.
_STOPPING = (b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 16\r\n"
             b"Connection: close\r\n\r\nserver stopping\n")
# The media type of a form body.
FORM_TYPE = "application/x-www-form-urlencoded"
# Characters no header value holds (line breaks of a folded line among them).
_CONTROL = re.compile(r"[\x00-\x08\x0a-\x1f\x7f]")
# A form field that sends a device key (not empty), as the reading loop glances at it.
_SENT_DEVICE_KEY = re.compile(rb"(?:^|&|\n)device_key=[^&]")
_USERNAME = re.compile(rb"(?:^|&|\n)username=([^&]{0,256})")
# The end of a request's head: its first empty line.
_HEAD_END = re.compile(rb"\r?\n\r?\n")
# A body's length as the loop reads it (the handler checks the header strictly).
_LENGTH = re.compile(rb"^content-length:[ \t]*([0-9]{1,19})[ \t]*\r?$", re.IGNORECASE | re.MULTILINE)


class _Connection:
    """A client's connection and what the loop has read of its next request."""

    def __init__(self, connection, address, now):
        self.socket = connection
        self.address = address
        self.buffer = bytearray()
        self.closed = False
        # A closing connection is read only to be drained (its reply may be unread).
        self.lingering = None
        self.parked = False
        # Whether its held reply keeps its place among the open connections (every
        # place for a held reply was taken).
        self.keeps_place = False
        # Whether a body past BIG_BODY of it is being read or answered.
        self.big = False
        # A reply not yet sent whole, and since when the client took none of it; whether
        # the connection closes once it is sent.
        self.output = bytearray()
        self.write_since = None
        self.close_after = False
        self.next_request(now)

    def next_request(self, now):
        """Starts the wait for the next request (bytes already read stay in the buffer)."""
        self.waiting_since = now
        # When the request's first byte came; None before.
        self.first_byte = None
        # Bytes of the buffer searched for the head's end, and the head's end once found.
        self.scanned = 0
        self.head_end = None
        self.head_cut = False
        # The body's length as the loop reads it, and when the body began to be read.
        self.length = 0
        self.body_start = None
        # What a worker answers: the whole request (complete) or only its head, checked
        # before its body is read (wants_body: the body's length, when it may come).
        self.message = b""
        self.complete = False
        self.wants_body = None


class _Writer:
    """A worker's writes of a reply: kept in the connection's output, which the loop
    sends (a worker never waits for a client)."""

    def __init__(self, connection):
        self._connection = connection

    def write(self, data):
        self._connection.output += data
        return len(data)

    def flush(self):
        pass


class _Lane:
    """Requests answered in order of arrival by at most `most` threads, started when work
    comes and ended after WORKER_IDLE seconds without any; those put first go before
    the others."""

    def __init__(self, name, most, serve):
        self.name = name
        self.most = most
        self._serve = serve
        self._jobs = collections.deque()
        self._firsts = collections.deque()
        self._changed = threading.Condition()
        self._threads = 0
        self._idle = 0
        self._running = 0

    def put(self, job, first=False):
        with self._changed:
            self._add(job, first)
            if self._idle >= self._waiting():
                self._changed.notify()
            elif self._threads < self.most:
                self._threads += 1
                threading.Thread(target=self._work, name=self.name, daemon=True).start()

    def drain(self):
        """The jobs not yet begun, taken out of the lane."""
        with self._changed:
            jobs = []
            while self._waiting():
                jobs.append(self._take())
            return jobs

    # How jobs wait (under the lock): put first, then in order of arrival.

    def _add(self, job, first):
        (self._firsts if first else self._jobs).append(job)

    def _waiting(self):
        return len(self._jobs) + len(self._firsts)

    def _take(self):
        return (self._firsts or self._jobs).popleft()

    def _next(self):
        """The next job to serve (None when it timed out waiting); under the lock."""
        self._idle += 1
        try:
            if not self._changed.wait_for(self._waiting, WORKER_IDLE):
                self._threads -= 1
                return None
        finally:
            self._idle -= 1
        self._running += 1
        return self._take()

    def wait_idle(self, deadline):
        """True once no job runs; False at deadline (a monotonic time)."""
        with self._changed:
            return self._changed.wait_for(lambda: self._running == 0, max(0.0, deadline - time.monotonic()))

    def _work(self):
        while True:
            with self._changed:
                taken = self._next()
            if taken is None:
                return
            try:
                self._serve(taken)
            finally:
                with self._changed:
                    self._running -= 1
                    if self._running == 0:
                        self._changed.notify_all()


class _TurnsLane(_Lane):
    """A lane whose jobs are grouped (group(job), e.g. the account a login names): the
    groups take turns, the one served least since it began to wait first and, of those,
    the latest to begin; jobs put first go before all. A crowd sent before a job holds
    it back by one job of each group the crowd's are in at most, and a crowd of one
    group by one job."""

    def __init__(self, name, most, serve, group):
        super().__init__(name, most, serve)
        self._group = group
        # Group key to [its jobs, how many of them were served]; the groups' turns,
        # a heap of (not first, served, -order of its first wait, key).
        self._groups = {}
        self._turns = []
        self._orders = itertools.count()
        self._count = 0

    def _add(self, job, first):
        key = (not first, self._group(job))
        entry = self._groups.get(key)
        if entry is None:
            entry = self._groups[key] = [collections.deque(), 0]
            heapq.heappush(self._turns, (key[0], 0, -next(self._orders), key))
        entry[0].append(job)
        self._count += 1

    def _waiting(self):
        return self._count

    def _take(self):
        not_first, _, order, key = heapq.heappop(self._turns)
        entry = self._groups[key]
        job = entry[0].popleft()
        if entry[0]:
            entry[1] += 1
            heapq.heappush(self._turns, (not_first, entry[1], order, key))
        else:
            del self._groups[key]
        self._count -= 1
        return job


def _body_length(head):
    """The bytes of the body the head gives at a glance: 0 when it gives no length,
    several, or one past MAX_BODY (the handler refuses those without a body). The handler
    reads the header strictly and refuses a request whose body was read by another."""
    lengths = _LENGTH.findall(head)
    if len(lengths) != 1:
        return 0
    length = int(lengths[0])
    return length if length <= MAX_BODY else 0


def _named(connection):
    """The user name a login's body sends, as the loop glances at it (a login without
    one is a group of its own)."""
    found = _USERNAME.search(connection.message, connection.head_end)
    return found.group(1) if found is not None else connection


def _target_path(message):
    """The path of a request's target ("" when its line has none)."""
    words = message.split(b"\n", 1)[0].split()
    if len(words) < 2:
        return ""
    try:
        return urlsplit(words[1].decode("latin-1")).path
    except ValueError:
        return ""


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
    """Answers one whole request the loop read (request: its _Connection), as the
    standard library's handler would but every refusal is an HTTP error with one log
    line. The reply goes to the connection's output, which the loop sends."""
    protocol_version = "HTTP/1.1"
    server_version = "savlen-gameserver"

    def setup(self):
        self.connection = self.request.socket
        self.rfile = io.BytesIO(self.request.message)
        self.wfile = _Writer(self.request)
        self._refused = False
        # Whether its reply comes later (a login's), delivered by the server.
        self.awaited = False

    def handle(self):
        self.close_connection = True
        self.handle_one_request()

    def finish(self):
        self.rfile.close()

    def handle_one_request(self):
        """One request; a head whose body has not come yet is only checked, and its
        connection's wants_body set when the body may come."""
        self._request_deadline = self.request.first_byte + REQUEST_DEADLINE
        self.command, self.path, self.requestline, self._refused = None, "", "", False
        self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
        if len(self.raw_requestline) > MAX_REQUEST_LINE:
            self.send_error(414)
            return
        if not self.raw_requestline:
            return
        if not self.parse_request():
            return
        if self.request.head_cut:
            self.refuse(431, "request head too large")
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

    def handle_expect_100(self):
        # Sent when the head is checked, before its body is read.
        return True if self.request.complete else super().handle_expect_100()

    def refusal(self):
        """(HTTP status, why, outside text to show) refusing a parsed request; None when
        it may be answered. Sets the target's path and query, and the body's length."""
        if self.headers.defects or any(_CONTROL.search(value) for value in self.headers.values()):
            return 400, "malformed header", None
        lengths = self.headers.get_all("Content-Length") or ["0"]
        self._length = parse_int(lengths[0].strip()) if len(lengths) == 1 else None
        if self._length is None or self._length < 0:
            return 400, "malformed Content-Length", lengths[0]
        if self.request.complete and self._length != self.request.length and self._length <= MAX_BODY:
            # The loop read the body by another length than the header's.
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
        if not self.request.complete:
            # The head is good: the loop reads the body, then a worker answers.
            self.request.wants_body = self._length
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
        if hasattr(reply, "future"):
            # A login: answered once its reply comes, by whichever thread it comes on.
            self.server.await_reply(self, reply.future)
            return
        self.send_reply(reply)

    def path_answered(self):
        return self._target.path[len(PREFIX):]

    def send_reply(self, reply):
        """Writes a reply object (held back first when it has a pause)."""
        body = json.dumps(reply, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        pause = getattr(reply, "pause", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        if pause > 0 or self.server.crowded():
            self.send_header("Connection", "close")
        reply = self._head() + body
        if pause > 0 and self.server.park(self.request, reply, pause):
            return
        self.wfile.write(reply)

    def _head(self):
        """The reply's status line and headers, taken out of the handler's buffer."""
        self._headers_buffer.append(b"\r\n")
        head, self._headers_buffer = b"".join(self._headers_buffer), []
        return head

    def send_plain(self, code, body, headers=()):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        if self.server.crowded():
            self.send_header("Connection", "close")
        self.wfile.write(self._head() + body)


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


class Server(HTTPServer):
    """At most max_connections open at once; the rest wait in the listen backlog.

    The thread of serve_forever reads every connection; a connection that sent nothing is
    closed after IDLE_TIMEOUT, after BUSY_IDLE_TIMEOUT while the server is busy, and when
    every connection is open, the one that has waited longest for its request's head (at
    least GIVE_WAY_AFTER) is closed for the next: neither idle nor slow connections keep a
    request out. A connection closed after its reply is drained for LINGER seconds first,
    so a reply the client has not read yet is not lost to a reset."""
    request_queue_size = LISTEN_BACKLOG
    # Seconds and bytes a second of a request's reading (tests shorten them).
    head_deadline = HEAD_DEADLINE
    body_grace = BODY_GRACE
    body_floor = BODY_FLOOR
    # Seconds a closing connection is drained at most.
    LINGER = 2.0

    def __init__(self, address, handler, max_connections=None):
        caps = connection_caps()
        self.max_connections = caps[0] if max_connections is None else max_connections
        self.max_parked = caps[1]
        self.verbose = False
        # Held replies, soonest first: (when, order, connection, bytes); their connections.
        self._park_queue = []
        self._parked = set()
        # Held replies whose connections left their places (MAX_PARKED at most).
        self._held_apart = 0
        self._park_order = itertools.count()
        self._park_changed = threading.Condition()
        self._crowded = False
        self._open = 0
        self._big_bodies = 0
        self._open_lock = threading.Lock()
        # Connections the loop reads: those waiting for their request's head, in order of
        # that wait; those whose body comes; those closing.
        self._heads = collections.OrderedDict()
        self._bodies = {}
        self._lingering = {}
        # Connections whose reply the loop sends (their client has not taken it all yet).
        self._writing = {}
        # Connections workers give back to the loop, and the loop's wake-up.
        self._returned = collections.deque()
        self._wake_in, self._wake_out = socket.socketpair()
        self._wake_in.setblocking(False)
        self._wake_out.setblocking(False)
        self._selector = None
        self._stop_asked = False
        self._stopped = threading.Event()
        self._stopped.set()
        self._lanes = {"light": _Lane("light worker", LIGHT_WORKERS, self._answer),
                       "heavy": _Lane("heavy worker", HEAVY_WORKERS, self._answer),
                       "logins": _TurnsLane("login reader", LOGIN_WORKERS, self._answer, _named)}
        # Futures of the logins whose reply is still to come (on the game's logins' loop).
        self._pending = set()
        self._pending_changed = threading.Condition()
        super().__init__(address, handler)
        self.socket.setblocking(False)
        threading.Thread(target=self._send_held, name="held replies", daemon=True).start()

    def wakeup_fd(self):
        """A file whose writes wake the loop (for signal.set_wakeup_fd)."""
        return self._wake_in.fileno()

    def crowded(self):
        """True while connections wait for a place among the open ones."""
        return self._crowded

    def busy(self):
        """True while more than half of the connections are open: a connection waiting
        for its next request gives way sooner."""
        return self._open * 2 > self.max_connections

    def stopping(self):
        return self._stop_asked

    def stop(self):
        """Asks the loop to stop; safe from a signal handler."""
        self._stop_asked = True
        self._wake()

    def shutdown(self):
        self.stop()
        self._stopped.wait()

    def server_close(self):
        super().server_close()
        self._wake_in.close()
        self._wake_out.close()

    def _wake(self):
        try:
            self._wake_in.send(b"\0")
        except OSError:
            pass  # full: the loop wakes anyway; closed: it has stopped

    def _count_open(self, change):
        with self._open_lock:
            self._open += change

    # Held replies.

    def park(self, connection, data, pause):
        """Holds connection's reply data for pause seconds, then sends it and closes the
        connection; it leaves its place among the open connections unless MAX_PARKED
        replies wait already. False (nothing held) once the server stops."""
        with self._park_changed:
            if self._stop_asked:
                return False
            connection.parked = True
            connection.keeps_place = self._held_apart >= self.max_parked
            self._held_apart += not connection.keeps_place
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
            self._send_and_close(connection, data)

    def _send_and_close(self, connection, data):
        try:
            # A reply of a few hundred bytes fits the socket's buffer; a client that
            # reads nothing gets what fits.
            connection.socket.setblocking(False)
            connection.socket.send(data)
        except OSError:
            pass
        with self._park_changed:
            self._parked.discard(connection)
            self._held_apart -= not connection.keeps_place
        self.shutdown_request(connection.socket)
        if connection.keeps_place:
            self._count_open(-1)

    def _send_all_held(self):
        with self._park_changed:
            held, self._park_queue = self._park_queue, []
        for _, _, connection, data in held:
            self._send_and_close(connection, data)

    # The loop.

    def serve_forever(self, poll_interval=0.5):
        """Serves until stop(); then stops accepting, closes the connections it reads,
        sends the held replies and gives the requests being answered STOP_GRACE seconds."""
        self._stopped.clear()
        try:
            with selectors.DefaultSelector() as self._selector:
                self._selector.register(self._wake_out, selectors.EVENT_READ)
                self._serve(poll_interval)
                self._wind_down()
        finally:
            self._selector = None
            self._stopped.set()

    def _serve(self, poll_interval):
        accepting = False
        swept = time.monotonic()
        while not self._stop_asked:
            may_accept = self._open < self.max_connections or self._may_give_way(time.monotonic())
            if may_accept != accepting:
                if may_accept:
                    self._selector.register(self.socket, selectors.EVENT_READ)
                else:
                    self._selector.unregister(self.socket)
                accepting = may_accept
            # Full with connections in the backlog: replies close their connections.
            self._crowded = not accepting and bool(select.select([self.socket], [], [], 0)[0])
            reading = self._heads or self._bodies or self._lingering or self._writing
            # While full, a worker's end frees room without waking the loop.
            wait = min(SWEEP if reading else poll_interval, poll_interval if accepting else 0.05)
            for key, events in self._selector.select(wait):
                if key.fileobj is self.socket:
                    self._accept_all()
                elif key.fileobj is self._wake_out:
                    self._drain_wake()
                elif events & selectors.EVENT_WRITE:
                    self._write(key.data)
                else:
                    self._read(key.data)
            self._take_returned()
            now = time.monotonic()
            if now - swept >= SWEEP:
                self._sweep(now)
                swept = now

    def _drain_wake(self):
        try:
            while self._wake_out.recv(4096):
                pass
        except OSError:
            pass

    def _wind_down(self):
        # A request already sent is answered, never dropped unread: on a busy loop its
        # bytes may still wait in the kernel, or its connection in the backlog.
        self._answer_backlog()
        # Stops accepting: a new connection is refused from now on.
        self.socket.close()
        begun = 0
        for connection in [*self._heads.values(), *self._bodies.values()]:
            if self._last_read(connection):
                self._send_now(connection, _STOPPING)
                begun += 1
            self._close(connection)
        for connection in list(self._lingering.values()):
            self._close(connection)
        for connection in list(self._writing.values()):
            self._finish_now(connection)
        if begun:
            log("gameserver: stopping: %d requests not yet read whole are answered 503" % begun)
        self._take_returned()
        self._send_all_held()
        unanswered = [connection for lane in self._lanes.values() for connection in lane.drain()]
        if unanswered:
            log("gameserver: stopping: %d requests read but not begun are answered 503" % len(unanswered))
        for connection in unanswered:
            self._send_now(connection, _STOPPING)
            self._close(connection)
        # Requests waiting for the game (a hash's turn, other logins' outcome) are
        # answered at once, and no new hash starts.
        getattr(self.game, "stop_waiting", lambda: None)()
        # Counted from here: answering the rest above may take a while under load.
        deadline = time.monotonic() + STOP_GRACE
        for lane in self._lanes.values():
            lane.wait_idle(deadline)
        # Logins not ended by then are answered busy at once.
        with self._pending_changed:
            self._pending_changed.wait_for(lambda: not self._pending, max(0.0, deadline - time.monotonic()))
            pending = list(self._pending)
        for future in pending:
            future.cancel()
        self._take_returned()

    @staticmethod
    def _last_read(connection):
        """Takes what has come on connection without waiting; True when a request has begun."""
        try:
            while len(connection.buffer) < MAX_HEAD + MAX_BODY:
                chunk = connection.socket.recv(RECV_BYTES)
                if not chunk:
                    break
                connection.buffer += chunk
        except OSError:
            pass  # nothing more waits (or the client is gone)
        return bool(connection.buffer) or connection.first_byte is not None

    def _answer_backlog(self):
        """Accepts the connections still in the backlog and answers 503 to those whose
        request has come; the others are closed."""
        answered = 0
        for _ in range(LISTEN_BACKLOG):
            try:
                connection, address = self.socket.accept()
            except OSError:
                break  # the backlog is empty (or the file limit is reached)
            waiting = _Connection(connection, address, time.monotonic())
            connection.setblocking(False)
            if self._last_read(waiting):
                self._send_now(waiting, _STOPPING)
                answered += 1
            self.shutdown_request(connection)
        if answered:
            log("gameserver: stopping: %d requests of connections not yet accepted are answered 503" % answered)

    def _may_give_way(self, now):
        return bool(self._heads) and now - next(iter(self._heads.values())).waiting_since >= GIVE_WAY_AFTER

    def _accept_all(self):
        while True:
            if self._open >= self.max_connections:
                if not self._may_give_way(time.monotonic()):
                    return
                self._give_way(next(iter(self._heads.values())))
                continue
            try:
                connection, address = self.socket.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as error:
                log("gameserver: cannot accept a connection: %s" % type(error).__name__)
                return
            connection.setblocking(False)
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self._count_open(1)
            waiting = _Connection(connection, address, time.monotonic())
            self._heads[connection] = waiting
            self._selector.register(connection, selectors.EVENT_READ, waiting)

    def _give_way(self, connection):
        """Closes a connection waiting for its request's head; one whose head came in
        meanwhile (its event not yet seen) goes on instead."""
        self._read(connection)
        if connection.socket in self._heads:
            if connection.first_byte is not None:
                self._cut(connection, "its request's head was not whole when another connection needed its place")
            else:
                self._close(connection)

    def _read(self, connection):
        if connection.closed:
            return
        try:
            chunk = connection.socket.recv(RECV_BYTES)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as error:
            if isinstance(error, ConnectionError) and self.verbose and connection.lingering is None:
                log("gameserver: connection from %s dropped by the client (%s)"
                    % (connection.address[0], type(error).__name__))
            self._close(connection)
            return
        if connection.lingering is not None:
            if not chunk:
                self._close(connection)
            return
        if not chunk:
            if connection.first_byte is not None:
                log("gameserver: connection from %s closed by the client within a request" % connection.address[0])
            self._close(connection)
            return
        connection.buffer += chunk
        self._advance(connection, time.monotonic())

    def _advance(self, connection, now):
        """Takes the bytes read of a request: a whole one goes to a worker."""
        if connection.first_byte is None:
            connection.first_byte = now
        if connection.head_end is None:
            found = _HEAD_END.search(connection.buffer, max(0, connection.scanned - 3))
            if found is None:
                connection.scanned = len(connection.buffer)
                if len(connection.buffer) >= MAX_HEAD:
                    # The handler refuses it (414 or 431).
                    connection.head_cut = True
                    self._dispatch(connection, len(connection.buffer))
                return
            connection.head_end = found.end()
            connection.length = _body_length(bytes(connection.buffer[:connection.head_end]))
        if len(connection.buffer) >= connection.head_end + connection.length:
            self._dispatch(connection, connection.head_end + connection.length)
        elif connection.body_start is None:
            # The head is checked before its body is read.
            self._dispatch(connection, connection.head_end, complete=False)

    def _take_big_body(self, connection):
        """Counts a body past BIG_BODY; False, with a 503 reply, when MAX_BIG_BODIES are
        read or answered already."""
        with self._open_lock:
            if self._big_bodies < MAX_BIG_BODIES:
                self._big_bodies += 1
                connection.big = True
                return True
        log("gameserver: 503 to %s: %d large bodies are being read" % (connection.address[0], MAX_BIG_BODIES))
        self._send_busy(connection, b"too many large bodies at once")
        return False

    def _release_big_body(self, connection):
        with self._open_lock:
            if connection.big:
                connection.big = False
                self._big_bodies -= 1

    def _read_body(self, connection, now):
        """Reads the body of a head the handler took (its length wants_body)."""
        connection.length, connection.wants_body = connection.wants_body, None
        if connection.length > BIG_BODY and not self._take_big_body(connection):
            return
        connection.body_start = now
        self._bodies[connection.socket] = connection
        self._selector.register(connection.socket, selectors.EVENT_READ, connection)
        self._advance(connection, now)

    @staticmethod
    def _send_now(connection, data):
        """Sends a few bytes without waiting (what does not fit is dropped)."""
        try:
            connection.socket.send(data)
        except OSError:
            pass

    def _dispatch(self, connection, end, complete=True):
        """Hands a whole request (its first end bytes) to its lane's workers, or only
        its head (complete False) to be checked."""
        self._heads.pop(connection.socket, None)
        self._bodies.pop(connection.socket, None)
        self._selector.unregister(connection.socket)
        connection.message = bytes(connection.buffer[:end])
        connection.complete = complete
        if complete:
            del connection.buffer[:end]
        path = _target_path(connection.message)
        if complete and path.startswith(PREFIX) and self.game.is_login(path[len(PREFIX):]):
            # Only read and handed to the game's logins' loop here: quick, whatever waits.
            # A login that sends a device key may be its account's trusted device's.
            self._lanes["logins"].put(connection, _SENT_DEVICE_KEY.search(connection.message, connection.head_end)
                                      is not None)
            return
        lane = "heavy" if complete and connection.length > BIG_BODY else "light"
        self._lanes[lane].put(connection)

    def _take_returned(self):
        """Takes back the connections workers are done with: kept alive, they wait for
        their next request; else they close. Only those returned before it began: a
        pipelined request whose reply goes at once is back before the loop's next look at
        the other connections, which it must not wait for."""
        for _ in range(len(self._returned)):
            connection = self._returned.popleft()
            if self._stop_asked:
                self._finish_now(connection)
                continue
            if connection.output:
                connection.write_since = time.monotonic()
                self._writing[connection.socket] = connection
                self._selector.register(connection.socket, selectors.EVENT_WRITE, connection)
                # Most replies fit the socket's buffer: sent at once.
                self._write(connection)
                continue
            self._after_reply(connection)

    def _write(self, connection):
        """Sends what the connection's client takes of its reply; once all is sent, the
        connection goes on (its next request is read only then)."""
        try:
            sent = connection.socket.send(connection.output)
        except (BlockingIOError, InterruptedError):
            return
        except OSError as error:
            if isinstance(error, ConnectionError) and self.verbose:
                log("gameserver: connection from %s dropped by the client (%s)"
                    % (connection.address[0], type(error).__name__))
            self._close(connection)
            return
        if sent:
            del connection.output[:sent]
            connection.write_since = time.monotonic()
        if not connection.output:
            del self._writing[connection.socket]
            self._selector.unregister(connection.socket)
            self._after_reply(connection)

    def _after_reply(self, connection):
        """A connection whose reply is sent: it closes, or its body or next request is read."""
        now = time.monotonic()
        if connection.close_after:
            self._start_lingering(connection)
            self._selector.register(connection.socket, selectors.EVENT_READ, connection)
            return
        if connection.wants_body is not None:
            self._read_body(connection, now)
            return
        connection.next_request(now)
        self._heads[connection.socket] = connection
        self._selector.register(connection.socket, selectors.EVENT_READ, connection)
        if connection.buffer:
            self._advance(connection, now)

    def _finish_now(self, connection):
        """The server stops: sends what fits of the connection's reply, takes what its
        client sent (so closing resets nothing unread) and closes it."""
        self._writing.pop(connection.socket, None)
        try:
            connection.socket.setblocking(False)
            if connection.output:
                connection.socket.send(connection.output)
        except OSError:
            pass  # the client is gone or takes nothing more
        self._last_read(connection)
        try:
            connection.socket.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        self._close(connection)

    def _sweep(self, now):
        """Closes the connections past their deadlines."""
        idle = BUSY_IDLE_TIMEOUT if self.busy() else IDLE_TIMEOUT
        for connection in list(self._heads.values()):
            if connection.first_byte is None:
                if now - connection.waiting_since >= idle:
                    # A request may have come while the loop was busy: it is no idle one.
                    self._read(connection)
                    if connection.first_byte is None and not connection.closed:
                        self._close(connection)
            elif now - connection.first_byte >= self.head_deadline:
                self._cut(connection, "its request's head took more than %g s" % self.head_deadline)
        for connection in list(self._writing.values()):
            if now - connection.write_since >= WRITE_TIMEOUT:
                self._cut(connection, "its client took none of its reply for %d s" % WRITE_TIMEOUT)
        self._refuse_slow_bodies(now)
        for connection in list(self._bodies.values()):
            came = len(connection.buffer) - connection.head_end
            if now - connection.body_start > self.body_grace + came / self.body_floor:
                self._cut(connection, "its body came at less than %d bytes a second (%d of %d bytes in %.1f s)"
                          % (self.body_floor, came, connection.length, now - connection.body_start))
        for connection in list(self._lingering.values()):
            if now >= connection.lingering:
                self._close(connection)

    def _refuse_slow_bodies(self, now):
        """Answers 503 to the bodies of an address read for more than SLOW_BODY seconds
        (any, while connections wait for a place) beyond its first SLOW_BODIES_PER_ADDRESS
        (the latest begun go first)."""
        slow = collections.defaultdict(list)
        # While connections wait for a place, every body is as slow as it may be.
        since = 0 if self._crowded else SLOW_BODY
        for connection in self._bodies.values():
            if now - connection.body_start >= since:
                slow[connection.address[0]].append(connection)
        for address, connections in slow.items():
            if len(connections) <= SLOW_BODIES_PER_ADDRESS:
                continue
            connections.sort(key=lambda connection: connection.body_start)
            beyond = connections[SLOW_BODIES_PER_ADDRESS:]
            log("gameserver: 503 to %s: %d slow bodies of that address beyond %d being read"
                % (address, len(beyond), SLOW_BODIES_PER_ADDRESS))
            for connection in beyond:
                self._send_busy(connection, b"too many slow bodies from one address")

    def _send_busy(self, connection, why):
        """A 503 reply sent now, and the connection closed after it."""
        self._send_now(connection, b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                   b"Content-Length: %d\r\nRetry-After: 5\r\nConnection: close\r\n\r\n%s"
                       % (len(why), why))
        self._start_lingering(connection)

    def _cut(self, connection, why):
        log("gameserver: connection from %s cut off: %s" % (connection.address[0], why))
        self._close(connection)

    def _start_lingering(self, connection):
        """Closes a connection after its reply: its writing side now, its reading side
        once the client closes it too or after LINGER seconds."""
        self._heads.pop(connection.socket, None)
        self._bodies.pop(connection.socket, None)
        try:
            connection.socket.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        connection.lingering = time.monotonic() + self.LINGER
        self._lingering[connection.socket] = connection

    def _close(self, connection):
        if connection.closed:
            return
        connection.closed = True
        for reading in (self._heads, self._bodies, self._lingering, self._writing):
            reading.pop(connection.socket, None)
        if self._selector is not None:
            try:
                self._selector.unregister(connection.socket)
            except (KeyError, ValueError):
                pass
        self._release_big_body(connection)
        self.shutdown_request(connection.socket)
        self._count_open(-1)

    # The workers.

    def _answer(self, connection):
        """Answers a whole request on a worker, then gives its connection back to the loop
        (or to the held replies); a login's reply still to come does so when it comes."""
        handler = None
        try:
            handler = self.RequestHandlerClass(connection, connection.address, self)
        except Exception:  # noqa: BLE001 - one request's fault never stops the server
            self.handle_error(connection.socket, connection.address)
        finally:
            self._release_big_body(connection)
            connection.message = b""
        # A reply that came at once was handed back by its delivery already.
        if handler is None or not handler.awaited:
            self._hand_back(connection, handler)

    def await_reply(self, handler, future):
        """Sends a login's reply (future: of its reply object) once it comes: no worker
        waits for it."""
        handler.awaited = True
        with self._pending_changed:
            self._pending.add(future)
        future.add_done_callback(lambda done: self._deliver(handler, done))

    def _deliver(self, handler, future):
        connection = handler.request
        try:
            if future.cancelled():
                # The server stops, and the login had not ended yet.
                reply = self.game.stopped_reply(handler.path_answered())
            else:
                reply = future.result()
            handler.send_reply(reply)
        except Exception:  # noqa: BLE001 - one request's fault never stops the server
            handler.close_connection = True
            self.handle_error(connection.socket, connection.address)
        self._hand_back(connection, handler)
        with self._pending_changed:
            self._pending.discard(future)
            self._pending_changed.notify_all()

    def _hand_back(self, connection, handler):
        """A connection whose request is answered goes back to the loop (its reply may
        wait in its output), or its place is freed when its reply is held."""
        if connection.parked:
            if not connection.keeps_place:
                self._count_open(-1)
            return
        if connection.wants_body is not None and (handler is None or self._stop_asked):
            connection.wants_body = None
        if connection.wants_body is None and (handler is None or handler.close_connection or self._stop_asked):
            connection.close_after = True
        self._returned.append(connection)
        self._wake()

    def handle_error(self, request, client_address):
        # One line, never a traceback: a client that closes its connection before
        # reading all of a reply resets it (the client's doing, logged only when verbose).
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            if self.verbose:
                log("gameserver: connection from %s dropped by the client (%s)"
                    % (client_address[0], type(error).__name__))
            return
        log("gameserver: connection from %s failed: %s" % (client_address[0], type(error).__name__))
