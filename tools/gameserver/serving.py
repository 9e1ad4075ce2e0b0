"""How the game server takes requests: connections, their reading, and HTTP refusals.

One asyncio event loop serves every connection, each a task over the loop's streams that
reads its requests one after another and answers them in order (HTTP/1.1 keep-alive and
pipelining): a request yields the loop once it is answered, so no client's pipeline holds
the others, and a client that does not read its replies waits in its own task once its
stream's buffers are full. What is ours is the server's rules:

Connections: at most Server.max_connections open at once (below the process's file limit,
with room for the store), the rest wait in the listen backlog; when all are open, the one
that has waited longest for its request (at least GIVE_WAY_AFTER, and after a last look
finds nothing of a request in the kernel) is closed for the next. A request's head (its
line and headers, MAX_HEAD bytes at most) must come whole within HEAD_DEADLINE seconds of
its first byte, and its body (MAX_BODY at most) at BODY_FLOOR bytes a second at least once
BODY_GRACE seconds have passed; a slower sender is cut off, with one log line, and so is a
client that takes none of its reply for WRITE_TIMEOUT seconds. Bodies of one address read
for more than SLOW_BODY seconds (any, while connections wait for a place) beyond
SLOW_BODIES_PER_ADDRESS are answered 503, and bodies past BIG_BODY beyond MAX_BIG_BODIES
read at once. A connection waiting for its next request closes after IDLE_TIMEOUT seconds
(BUSY_IDLE_TIMEOUT while more than half the places are taken).

Answers: a login, registration or guest (game.is_login) is a coroutine of the game on the
same loop (waiting for a hash's turn or other logins' outcome, it holds no thread); every
other request runs on an executor, bodies past BIG_BODY on one of their own, as the
game's paths touch the store. A head is checked before its body is read: a refused one is
answered at once.

A malformed request line, header or target, a Host other than the server's own loopback
name or address, an Origin other than the server's own exactly (scheme, the Host's name,
port), a Sec-Fetch-Site other than "same-origin" or "none" (a browser's request of
another page), a GET of a path that changes something and a POST body that is not a
form are answered with an HTTP error and one log line, never a traceback. Requests under
PREFIX go to the server's game (game.reply); any other path is a 404.

A reply the game holds back (a refusal to wait, game.reply's .pause) is held by its
connection's task, which leaves its place among the open ones (MAX_PARKED such at most;
the next ones keep their places while held), then sent, and the connection closed. While
connections wait for a place, a reply closes its connection (Connection: close): a
client keeping connections busy queues again like any other.

Stopping (stop(), from any thread or a signal's handler): the server stops accepting, answers
503 to every request sent but not begun (read or not, its connection accepted or still in
the backlog, or waiting for an executor's thread) and closes the idle connections, sends
the held replies at once, has the game answer those waiting for it (game.stop_waiting: a
hash's turn, other logins' outcome; no hash starts any more) and gives those being
answered STOP_GRACE seconds to end; a login not ended by then is answered busy."""
import asyncio
import collections
import concurrent.futures
import io
import json
import logging
import re
import resource
import select
import socket
import sys
import time
from http.server import BaseHTTPRequestHandler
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
# Seconds a reply may wait for its client to take any of it, else the connection is cut.
WRITE_TIMEOUT = 10
# Bytes of replies a connection's stream holds unsent before its task waits for the client.
WRITE_BUFFER = 64 * 1024
# Seconds a connection that sent nothing (or not its whole head) is kept open for the
# next one when all are open.
GIVE_WAY_AFTER = 0.25
# Seconds between the checks of the connections' deadlines.
SWEEP = 0.1
# Bytes read from a connection at once (and held by its stream before it stops reading).
RECV_BYTES = 65536
# Connections waiting to be accepted beyond the open ones (the kernel may hold fewer).
LISTEN_BACKLOG = 4096
# Connections accepted at once before the loop serves the others again: all that wait,
# as a connection left in the backlog waits a whole round of the loop for each batch
# before it (seconds behind a burst of thousands).
ACCEPT_BATCH = LISTEN_BACKLOG
# Open connections at most, and the files kept free for the store (SQLite's database and
# journals), the standard streams, the listening socket and the loop's own.
MAX_CONNECTIONS = 4096
FILE_HEADROOM = 64
# Connections whose held reply waits at most, beside the open ones (each a file too).
MAX_PARKED = 1024
# Files the server asks for when its soft limit is lower (within the hard limit).
WANTED_FILES = 8192
# Threads answering requests that touch the store: quick ones, and bodies past BIG_BODY
# bytes (their decoding takes a core for a while).
LIGHT_WORKERS = 8
HEAVY_WORKERS = 2
BIG_BODY = 256 * 1024
# Bodies past BIG_BODY being read or answered at once (a mebibyte each at most).
MAX_BIG_BODIES = 96
# Bodies of one client address that may be read for more than SLOW_BODY seconds at once
# (or at all while connections wait for a place): the ones beyond are answered 503, so
# a few clients sending slowly (but above BODY_FLOOR) do not hold the places of all.
SLOW_BODY = 1.0
SLOW_BODIES_PER_ADDRESS = 8
# Seconds the requests being answered have to end once the server stops.
STOP_GRACE = 0.5
# Seconds a connection closed after its reply is drained at most (so an unread reply is
# not lost to a reset).
LINGER = 2.0
# Sec-Fetch-Site values of a request that is no other page's.
OWN_FETCH_SITES = ("same-origin", "none")
# The reply to a request read but not begun when the server stops.
_STOPPING = (b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 16\r\n"
             b"Connection: close\r\n\r\nserver stopping\n")
# The media type of a form body.
FORM_TYPE = "application/x-www-form-urlencoded"
# Characters no header value holds (line breaks of a folded line among them).
_CONTROL = re.compile(r"[\x00-\x08\x0a-\x1f\x7f]")
# The end of a request's head: its first empty line.
_HEAD_END = re.compile(rb"\r?\n\r?\n")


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
    """One request's head checked and its reply written, as the standard library's handler
    would but every refusal is an HTTP error with one log line; the serving loop reads
    and sends (the handler's wfile holds what it wrote)."""
    protocol_version = "HTTP/1.1"
    server_version = "savlen-gameserver"

    def __init__(self, server, address, head, cut, first_byte):
        # Not the socket server's life cycle: the loop reads the request and sends the reply.
        self.server = server
        self.client_address = address
        self.rfile = io.BytesIO(head)
        self.wfile = io.BytesIO()
        self.close_connection = True
        self._cut = cut
        self._refused = False
        self._length = 0
        self.request_deadline = first_byte + REQUEST_DEADLINE
        self.command, self.path, self.requestline = None, "", ""

    def check(self):
        """Reads the head: None when it is refused (the refusal written) or empty; else
        (path, query or None, body length: the bytes the loop reads before answering)."""
        self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
        if len(self.raw_requestline) > MAX_REQUEST_LINE:
            self.send_error(414)
            return None
        if not self.raw_requestline or not self.parse_request():
            return None
        if self._cut:
            self.refuse(431, "request head too large")
            return None
        refusal = self.refusal()
        if refusal is not None:
            self.refuse(*refusal)
            return None
        if self.command == "GET":
            return self.check_get()
        if self.command == "POST":
            return self.check_post()
        self.refuse(501, "unsupported method", self.command)
        return None

    def take_written(self):
        """The bytes written so far (a refusal, a 100 Continue), taken out."""
        data = self.wfile.getvalue()
        self.wfile = io.BytesIO()
        return data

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
        self.close_connection = True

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

    def check_get(self):
        # A body is not read: the connection ends with the reply.
        self.close_connection = self.close_connection or self._length > 0
        path = self._target.path
        if path.startswith(PREFIX) and self.server.game.answers_get(path[len(PREFIX):]) is False:
            # A GET may come from any page (an image's source): none changes anything.
            self._refused = True
            log("gameserver: 405 to %s: GET of a path that changes something %s"
                % (self.client_address[0], quoted(path)))
            self.send_plain(405, b"POST a form", (("Allow", "POST"),))
            self.close_connection = True
            return None
        return path, self._target.query, 0

    def check_post(self):
        content_type = self.headers.get("Content-Type", "")
        if self._length > MAX_BODY:
            # The body is not read: the connection ends with the reply.
            self.close_connection = True
            self.send_plain(413, b"body too large")
            return None
        if self._length > 0 and content_type.split(";", 1)[0].strip().lower() != FORM_TYPE:
            # The body is not read: the connection ends with the reply.
            self.close_connection = True
            self.refuse(415, "body is not a form", content_type)
            return None
        return self._target.path, None, self._length

    def path_answered(self):
        return self._target.path[len(PREFIX):]

    def send_reply(self, reply):
        """Writes a reply object; returns the seconds it is held back first (its pause)."""
        body = json.dumps(reply, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        pause = getattr(reply, "pause", 0)
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        if pause > 0 or self.server.crowded():
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        return pause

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


def _has_bytes(sock):
    """True when bytes of the client wait in the kernel (nothing is taken)."""
    try:
        return bool(sock.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT))
    except OSError:
        return False


def _recv_now(sock):
    """What has come on a socket the loop does not read, without waiting (a request's
    head and body at most)."""
    data = bytearray()
    try:
        while len(data) < MAX_HEAD + MAX_BODY:
            chunk = sock.recv(RECV_BYTES, socket.MSG_DONTWAIT)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass  # nothing more waits (or the client is gone)
    return data


def _settle(future):
    if not future.done():
        future.set_result(None)


def _log_loop_error(loop, context):
    # One line, never a traceback: the loop's own faults (a transport's) end one connection.
    error = context.get("exception")
    message = str(context.get("message", "error")).splitlines()[0][:120]
    log("gameserver: serving loop: %s%s" % (message, "" if error is None else " (%s)" % type(error).__name__))


class _Connection:
    """A client's connection: its streams, what is read of its next request, and where
    its task is (for the deadlines the sweep checks)."""

    def __init__(self, sock, address, reader, writer):
        self.socket = sock
        self.address = address
        self.reader = reader
        self.writer = writer
        self.transport = writer.transport
        self.buffer = bytearray()
        self.closed = False
        # What its task waits for: "head" (its next request's), "body", "answer", "write"
        # (its client to take its reply), "held" (a held reply's time) or "linger"; and
        # since when (monotonic).
        self.state = "answer"
        self.since = time.monotonic()
        # When its request's first byte came (None before); the body's length.
        self.first_byte = None
        self.length = 0
        # Bytes of a reply its client has not taken, as last seen.
        self.unsent = 0
        # Why the server cut it off (None: it was not); whether its last reply closes it
        # (bytes after it are no request), and whether it was answered from outside its
        # task (a 503 while its body came).
        self.cut = None
        self.closing = False
        self.ended = False
        self.big = False
        # Whether it holds a place among the open connections (a held reply leaves it).
        self.keeps_place = True
        self.stopped = False


class Server:
    """Serves the game's protocol on one asyncio loop (serve_forever) until stop() or a
    signal; see the module for its rules."""
    # Seconds and bytes a second of a request's reading (tests shorten them).
    head_deadline = HEAD_DEADLINE
    body_grace = BODY_GRACE
    body_floor = BODY_FLOOR

    def __init__(self, address, game, verbose=False, max_connections=None):
        caps = connection_caps()
        self.max_connections = caps[0] if max_connections is None else max_connections
        self.max_parked = caps[1]
        self.game = game
        self.verbose = verbose
        self.socket = socket.create_server(address, backlog=LISTEN_BACKLOG)
        self.socket.setblocking(False)
        self.server_address = self.socket.getsockname()
        self._light = concurrent.futures.ThreadPoolExecutor(LIGHT_WORKERS, "light worker")
        self._heavy = concurrent.futures.ThreadPoolExecutor(HEAVY_WORKERS, "heavy worker")
        self._loop = None
        self._connections = set()
        # Connections waiting for their request's head, in order of that wait.
        self._heads = collections.OrderedDict()
        self._open = 0
        # Connections of those open closed but whose files are not yet.
        self._closing = 0
        # Connections accepted whose streams are not made yet.
        self._starting = 0
        self._held_apart = 0
        self._big_bodies = 0
        self._crowded = False
        self._accepting = False
        self._stop_asked = False
        self._stopped = None
        # Answers waiting for an executor's thread or running there; logins being
        # answered; held replies' waits.
        self._queued = set()
        self._logins = set()
        self._held = set()
        # Requests answered 503 as the server stops, to be logged; set once it has.
        self._unread_stopped = 0
        self._final = False
        # Set by stop() before the loop runs, too.
        self._stop_early = False

    def crowded(self):
        """True while connections wait for a place among the open ones, or the server
        stops: replies close their connections."""
        return self._crowded or self._stop_asked

    def busy(self):
        """True while more than half of the connections are open: a connection waiting
        for its next request gives way sooner."""
        return self._open * 2 > self.max_connections

    def stopping(self):
        return self._stop_asked

    def stop(self):
        """Asks the server to stop, from any thread (or a signal handler)."""
        self._stop_early = True
        if self._loop is not None:
            self._loop.call_soon_threadsafe(self._ask_stop)

    def _ask_stop(self):
        if not self._stop_asked:
            self._stop_asked = True
            _settle(self._stopped)

    def serve_forever(self):
        """Serves until stop() (a signal's handler may call it), then winds down (see the
        module)."""
        loop = asyncio.new_event_loop()
        # The game's own executor work (a channel player's login) shares the light workers.
        loop.set_default_executor(self._light)
        loop.set_exception_handler(_log_loop_error)
        # The loop's own warnings are not of this server's log (its errors go above).
        logging.getLogger("asyncio").setLevel(logging.CRITICAL)
        try:
            loop.run_until_complete(self._serve(loop))
        finally:
            # Tasks still waiting (a client that reads nothing) end with the loop.
            for task in asyncio.all_tasks(loop):
                task.cancel()
            loop.run_until_complete(asyncio.sleep(0))
            loop.close()

    def server_close(self):
        self.socket.close()
        self._light.shutdown(wait=False, cancel_futures=True)
        self._heavy.shutdown(wait=False, cancel_futures=True)

    async def _serve(self, loop):
        self._loop = loop
        self._stopped = loop.create_future()
        # Signals are the caller's (signal.signal calling stop()): the loop's own handlers
        # wake it through the pipe that other threads' results fill, and a full pipe
        # loses them. The loop wakes every SWEEP seconds at least to run a handler.
        if self._stop_early:
            self._ask_stop()
        self._accept_while(True)
        watching = asyncio.create_task(self._watch_places())
        sweeping = asyncio.create_task(self._sweep())
        await self._stopped
        if self._accepting:
            loop.remove_reader(self.socket)
        watching.cancel()
        sweeping.cancel()
        await self._wind_down()

    # Accepting.

    def _accept_ready(self):
        """Accepts the connections waiting (ACCEPT_BATCH at most) while there is room for
        them."""
        for _ in range(ACCEPT_BATCH):
            if self._open >= self.max_connections:
                # Accepting goes on once a connection's file is closed.
                self._make_room()
                self._accept_while(False)
                return
            try:
                sock, address = self.socket.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as error:
                # Out of files, say: tried again once a connection closes, or in a while.
                log("gameserver: cannot accept a connection: %s" % type(error).__name__)
                self._accept_while(False)
                return
            self._open += 1
            self._starting += 1
            asyncio.create_task(self._serve_connection(sock, address))

    def _accept_while(self, accepting):
        if accepting != self._accepting and not self._stop_asked:
            self._accepting = accepting
            if accepting:
                self._loop.add_reader(self.socket, self._accept_ready)
            else:
                self._loop.remove_reader(self.socket)

    def _make_room(self):
        """Closes the connection that has waited longest for its request's head, when it
        has waited GIVE_WAY_AFTER at least and no other is closing; False when none may
        give way."""
        oldest = next(iter(self._heads), None)
        if self._closing:
            return False
        if oldest is None or time.monotonic() - oldest.since < GIVE_WAY_AFTER:
            return False
        self._give_way(oldest)
        return True

    async def _watch_places(self):
        """While every place is taken, notes whether connections wait for one (replies
        then close their connections) and makes room when one may give way."""
        while True:
            full = self._open >= self.max_connections
            if full and self._make_room():
                full = self._open >= self.max_connections
            self._crowded = full and bool(select.select([self.socket], [], [], 0)[0])
            self._accept_while(not full)
            await asyncio.sleep(0.02)

    def _give_way(self, connection):
        """Closes a connection waiting for its request's head for the next one; one whose
        head has begun (maybe only in the kernel) is cut off."""
        self._heads.pop(connection, None)
        if connection.first_byte is not None or connection.buffer or _has_bytes(connection.socket):
            self._cut(connection, "its request's head was not whole when another connection needed its place")
        else:
            self._close(connection)

    # A connection's task.

    async def _serve_connection(self, sock, address):
        try:
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            reader, writer = await asyncio.open_connection(sock=sock, limit=RECV_BYTES)
        except OSError:
            self._open -= 1
            sock.close()
            return
        finally:
            self._starting -= 1
        connection = _Connection(sock, address, reader, writer)
        writer.transport.set_write_buffer_limits(WRITE_BUFFER)
        self._connections.add(connection)
        try:
            while await self._next_request(connection):
                # One request a turn: a client's pipeline holds the loop no longer.
                await asyncio.sleep(0)
            if not connection.closed:
                if self._stop_asked:
                    await self._stop_unread(connection)
                elif connection.closing:
                    await self._linger(connection)
        except Exception:  # noqa: BLE001 - one connection's fault never stops the server
            self._failed(connection)
        finally:
            self._close(connection)
            self._connections.discard(connection)
            # Its place is free once its file is closed.
            try:
                await connection.writer.wait_closed()
            except Exception:  # noqa: BLE001 - closed either way
                pass
            finally:
                self._free_place(connection)

    def _free_place(self, connection):
        if connection.keeps_place:
            connection.keeps_place = False
            self._open -= 1
            self._closing -= 1
            if self._open < self.max_connections:
                self._accept_while(True)

    async def _next_request(self, connection):
        """Reads and answers the connection's next request; False when it closes."""
        head = await self._read_head(connection)
        if head is None:
            return False
        end, cut = head
        handler = Handler(self, connection.address, bytes(connection.buffer[:end]), cut, connection.first_byte)
        del connection.buffer[:end]
        wanted = handler.check()
        if wanted is None:
            self._send_last(connection, handler.take_written())
            return False
        path, form_text, length = wanted
        connection.length = length
        if length:
            # A 100 Continue, when the client asked for one.
            self._write(connection, handler.take_written())
            if length > BIG_BODY and not self._take_big_body(connection):
                return False
            body = await self._read_body(connection, length)
            if body is None:
                return False
            form_text = body.decode("utf-8", errors="replace")
        try:
            return await self._answer(connection, handler, path, form_text or "")
        finally:
            self._release_big_body(connection)

    async def _read_head(self, connection):
        """(end, cut) of the next request's head in the buffer, cut when it is not whole
        within MAX_HEAD bytes; None when the connection ends first."""
        connection.state, connection.since, connection.length = "head", time.monotonic(), 0
        connection.first_byte = connection.since if connection.buffer else None
        if connection.first_byte is None:
            self._heads[connection] = None
        try:
            scanned = 0
            while True:
                found = _HEAD_END.search(connection.buffer, max(0, scanned - 3))
                if found is not None:
                    return found.end(), False
                scanned = len(connection.buffer)
                if scanned >= MAX_HEAD:
                    return scanned, True
                if not await self._receive(connection):
                    return None
                if connection.first_byte is None:
                    connection.first_byte = time.monotonic()
                    self._heads.pop(connection, None)
        finally:
            self._heads.pop(connection, None)

    async def _read_body(self, connection, length):
        """The body of length bytes; None when the connection ends first."""
        connection.state, connection.since = "body", time.monotonic()
        while len(connection.buffer) < length:
            if not await self._receive(connection):
                return None
        body = bytes(connection.buffer[:length])
        del connection.buffer[:length]
        return body

    async def _receive(self, connection):
        """Reads more of the connection's request; False when it ended (closed by the
        client, cut off, answered from outside, or the server stops: then a request
        begun is answered 503)."""
        chunk = b""
        if not self._stop_asked and not connection.closed and not connection.ended:
            try:
                chunk = await connection.reader.read(RECV_BYTES)
            except ConnectionError as error:
                if self.verbose and connection.cut is None and not connection.ended:
                    log("gameserver: connection from %s dropped by the client (%s)"
                        % (connection.address[0], type(error).__name__))
                self._close(connection)
                return False
        if connection.closed or connection.ended:
            return False
        if chunk:
            connection.buffer += chunk
            return True
        if self._stop_asked:
            await self._stop_unread(connection)
        elif connection.first_byte is not None:
            log("gameserver: connection from %s closed by the client within a request" % connection.address[0])
        return False

    async def _stop_unread(self, connection):
        """The server stops: takes what the client sent, answers 503 to a request it began
        and closes the connection."""
        if connection.stopped or connection.closed:
            return
        connection.stopped = True
        connection.transport.pause_reading()
        connection.reader.feed_eof()
        # The stream has ended: each read returns at once what it holds.
        came = False
        while await connection.reader.read(RECV_BYTES):
            came = True
        # A read may have let the stream read on: no bytes may come to it any more. Those
        # in the kernel are taken too (closing with them unread would reset the reply).
        connection.transport.pause_reading()
        came = bool(_recv_now(connection.socket)) or came
        begun = connection.state in ("head", "body") and (connection.first_byte is not None or bool(connection.buffer))
        if (begun or (came and not connection.closing)) and not self._final:
            self._write(connection, _STOPPING)
            self._unread_stopped += 1
        self._close(connection)

    async def _answer(self, connection, handler, path, form_text):
        """Answers a request read whole; True when its connection stays open."""
        connection.state = "answer"
        reply = await self._game_reply(connection, handler, path, form_text)
        if reply is _STOPPING:
            self._send_last(connection, _STOPPING)
            return False
        pause = 0
        if reply is None:
            handler.send_plain(404, b"unknown path")
        else:
            pause = handler.send_reply(reply)
        data = handler.take_written()
        if pause > 0 and not self._stop_asked:
            await self._hold(connection, pause)
            self._send_last(connection, data)
            return False
        if handler.close_connection or self._stop_asked:
            self._send_last(connection, data)
            return False
        self._write(connection, data)
        if connection.transport.get_write_buffer_size() > WRITE_BUFFER:
            # Its next request waits for its client to take this reply.
            connection.state, connection.since = "write", time.monotonic()
            connection.unsent = connection.transport.get_write_buffer_size()
            await connection.writer.drain()
        return True

    async def _game_reply(self, connection, handler, path, form_text):
        """The game's reply object to a request (None for a path not its); _STOPPING when
        the server stopped before its answer began."""
        if not path.startswith(PREFIX):
            return None
        path = path[len(PREFIX):]
        address, deadline = connection.address[0], handler.request_deadline
        if self.game.is_login(path):
            # On this loop: waiting for a hash's turn or other logins' outcome holds no thread.
            login = asyncio.ensure_future(self.game.reply_login(path, form_text, address, deadline))
            self._logins.add(login)
            try:
                return await login
            except asyncio.CancelledError:
                if not login.cancelled() or asyncio.current_task().cancelling():
                    raise
                # The server stops, and the login had not ended.
                return self.game.stopped_reply(path)
            finally:
                self._logins.discard(login)
        workers = self._heavy if connection.length > BIG_BODY else self._light
        job = workers.submit(self.game.reply, path, form_text, address, deadline)
        self._queued.add(job)
        try:
            return await asyncio.wrap_future(job)
        except asyncio.CancelledError:
            if not job.cancelled() or asyncio.current_task().cancelling():
                raise
            return _STOPPING
        finally:
            self._queued.discard(job)

    async def _hold(self, connection, pause):
        """Waits pause seconds (or until the server stops) with a reply held back; the
        connection leaves its place unless max_parked replies are held apart already."""
        if self._held_apart < self.max_parked:
            self._held_apart += 1
            self._open -= 1
            connection.keeps_place = False
            self._accept_while(True)
        connection.state = "held"
        held = self._loop.create_future()
        timer = self._loop.call_later(pause, _settle, held)
        self._held.add(held)
        try:
            await held
        finally:
            timer.cancel()
            self._held.discard(held)
            if not connection.keeps_place:
                self._held_apart -= 1

    def _write(self, connection, data):
        if data and not connection.transport.is_closing():
            connection.writer.write(data)

    def _send_last(self, connection, data):
        """Sends a reply that closes its connection (after its linger)."""
        self._write(connection, data)
        connection.closing = True

    async def _linger(self, connection):
        """Closes a connection after its reply: its writing side once the reply is sent,
        its reading side once the client closes it too (or after LINGER seconds, by the
        sweep), so an unread reply is not lost to a reset."""
        connection.state, connection.since = "linger", time.monotonic()
        if not connection.transport.is_closing() and connection.transport.can_write_eof():
            connection.transport.write_eof()
        while not connection.closed and not self._stop_asked:
            try:
                if not await connection.reader.read(RECV_BYTES):
                    return
            except ConnectionError:
                return

    def _failed(self, connection):
        # One line, never a traceback: a client that closes its connection before
        # reading all of a reply resets it (the client's doing, logged only when verbose).
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            if self.verbose and connection.cut is None:
                log("gameserver: connection from %s dropped by the client (%s)"
                    % (connection.address[0], type(error).__name__))
            return
        log("gameserver: connection from %s failed: %s" % (connection.address[0], type(error).__name__))

    # Limits.

    def _take_big_body(self, connection):
        """Counts a body past BIG_BODY; False, with a 503 reply, when MAX_BIG_BODIES are
        read or answered already."""
        if self._big_bodies < MAX_BIG_BODIES:
            self._big_bodies += 1
            connection.big = True
            return True
        log("gameserver: 503 to %s: %d large bodies are being read" % (connection.address[0], MAX_BIG_BODIES))
        self._send_busy(connection, b"too many large bodies at once")
        return False

    def _release_big_body(self, connection):
        if connection.big:
            connection.big = False
            self._big_bodies -= 1

    def _send_busy(self, connection, why):
        """A 503 reply sent now; the connection's request reads no further and it closes
        after the reply."""
        self._send_last(connection, b"HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                    b"Content-Length: %d\r\nRetry-After: 5\r\nConnection: close\r\n\r\n%s"
                        % (len(why), why))
        connection.ended = True
        connection.state, connection.since = "linger", time.monotonic()
        if not connection.transport.is_closing():
            connection.transport.write_eof()

    async def _sweep(self):
        """Closes the connections past their deadlines, every SWEEP seconds."""
        while True:
            await asyncio.sleep(SWEEP)
            try:
                self._sweep_once(time.monotonic())
            except Exception:  # noqa: BLE001 - the sweep goes on
                log("gameserver: sweep failed: %s" % type(sys.exc_info()[1]).__name__)

    def _sweep_once(self, now):
        idle = BUSY_IDLE_TIMEOUT if self.busy() else IDLE_TIMEOUT
        bodies = []
        for connection in list(self._connections):
            if connection.closed:
                continue
            state, waited = connection.state, now - connection.since
            if state == "head":
                if connection.first_byte is None:
                    # A request may have come while the loop was busy: it is no idle one.
                    if waited >= idle and not _has_bytes(connection.socket):
                        self._close(connection)
                elif now - connection.first_byte >= self.head_deadline:
                    self._cut(connection, "its request's head took more than %g s" % self.head_deadline)
            elif state == "body":
                came = len(connection.buffer)
                if waited > self.body_grace + came / self.body_floor:
                    self._cut(connection, "its body came at less than %d bytes a second (%d of %d bytes in %.1f s)"
                              % (self.body_floor, came, connection.length, waited))
                else:
                    bodies.append(connection)
            elif state == "write":
                unsent = connection.transport.get_write_buffer_size()
                if unsent < connection.unsent:
                    connection.since, waited = now, 0
                connection.unsent = unsent
                if waited >= WRITE_TIMEOUT:
                    self._cut(connection, "its client took none of its reply for %d s" % WRITE_TIMEOUT)
            elif state == "linger" and waited >= LINGER:
                self._close(connection)
        self._refuse_slow_bodies(now, bodies)

    def _refuse_slow_bodies(self, now, bodies):
        """Answers 503 to the bodies of an address read for more than SLOW_BODY seconds
        (any, while connections wait for a place) beyond its first SLOW_BODIES_PER_ADDRESS
        (the latest begun go first)."""
        slow = collections.defaultdict(list)
        since = 0 if self._crowded else SLOW_BODY
        for connection in bodies:
            if now - connection.since >= since:
                slow[connection.address[0]].append(connection)
        for address, connections in slow.items():
            if len(connections) <= SLOW_BODIES_PER_ADDRESS:
                continue
            connections.sort(key=lambda connection: connection.since)
            beyond = connections[SLOW_BODIES_PER_ADDRESS:]
            log("gameserver: 503 to %s: %d slow bodies of that address beyond %d being read"
                % (address, len(beyond), SLOW_BODIES_PER_ADDRESS))
            for connection in beyond:
                self._send_busy(connection, b"too many slow bodies from one address")

    def _cut(self, connection, why):
        log("gameserver: connection from %s cut off: %s" % (connection.address[0], why))
        connection.cut = why
        self._close(connection)

    def _close(self, connection):
        if connection.closed:
            return
        connection.closed = True
        self._heads.pop(connection, None)
        self._closing += connection.keeps_place
        self._release_big_body(connection)
        transport = connection.transport
        if connection.cut is not None:
            transport.abort()
            return
        transport.close()
        if transport.get_write_buffer_size():
            # A reply its client has not taken yet: it has LINGER seconds more.
            self._loop.call_later(LINGER, transport.abort)

    # Stopping.

    async def _wind_down(self):
        # A request already sent is answered, never dropped unread: on a busy loop its
        # bytes may still wait in the kernel, or its connection in the backlog.
        self._answer_backlog()
        # Stops accepting: a new connection is refused from now on.
        self.socket.close()
        # Connections reading a request: their tasks take what came and answer 503 to a
        # begun one (fed their stream's end, they read nothing more).
        for connection in list(self._connections):
            if connection.state in ("head", "body") and not connection.closed and not connection.ended:
                connection.transport.pause_reading()
                connection.reader.feed_eof()
        for held in list(self._held):
            _settle(held)
        unbegun = sum(job.cancel() for job in list(self._queued))
        if unbegun:
            log("gameserver: stopping: %d requests read but not begun are answered 503" % unbegun)
        # Requests waiting for the game (a hash's turn, other logins' outcome) are
        # answered at once, and no new hash starts.
        getattr(self.game, "stop_waiting", lambda: None)()
        deadline = time.monotonic() + STOP_GRACE
        while time.monotonic() < deadline and (self._starting or any(
                connection.state in ("answer", "held") and not connection.closed for connection in self._connections)):
            await asyncio.sleep(0.01)
        # Logins not ended by then are answered busy at once.
        for login in list(self._logins):
            login.cancel()
        for _ in range(5):
            await asyncio.sleep(0)
        self._final = True
        if self._unread_stopped:
            log("gameserver: stopping: %d requests not yet read whole are answered 503" % self._unread_stopped)
        for connection in list(self._connections):
            self._close(connection)
        # The replies written go out (what fits their clients).
        await asyncio.sleep(0.01)

    def _answer_backlog(self):
        """Accepts the connections still in the backlog and answers 503 to those whose
        request has come; the others are closed."""
        answered = 0
        for _ in range(LISTEN_BACKLOG):
            try:
                sock, _ = self.socket.accept()
            except OSError:
                break  # the backlog is empty (or the file limit is reached)
            with sock:
                if _recv_now(sock):
                    try:
                        sock.send(_STOPPING, socket.MSG_DONTWAIT)
                    except OSError:
                        pass
                    answered += 1
                try:
                    sock.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
        if answered:
            log("gameserver: stopping: %d requests of connections not yet accepted are answered 503" % answered)
