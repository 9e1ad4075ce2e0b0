"""What the tests of play the server has not seen yet share: a record that never reaches
the server, left waiting in the store when the game is killed. A helper, not a test:
CTest runs only the test_*.py scripts."""
from booked_reply import MENU
from holding_proxy import HoldingProxy

UPLOAD = "user/updatedata.lua"


def add_values(session, changes):
    """Adds to the store's integers ({settings key: amount}), as play would between runs."""
    settings = session.settings()
    session.set_integers({key: int(settings.get(key, 0)) + amount for key, amount in changes.items()})


def waiting_record(session, server, changes):
    """The changes ({settings key: amount}) go up online in a record the server never
    sees (the proxy turns it away), and the game is killed: the record waits. Returns the
    stopped proxy, which keeps the bodies it turned away."""
    add_values(session, changes)
    proxy = HoldingProxy(server.port)
    proxy.refuse(UPLOAD)
    try:
        run = session.start(frames=3000, script=MENU, server=proxy.base)
        try:
            assert proxy.wait_turned_away(UPLOAD, timeout=300), "the record was never sent"
        finally:
            run.end()
    finally:
        proxy.stop()
    return proxy
