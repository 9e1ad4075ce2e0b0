#!/usr/bin/python3
"""How long tools/gameserver takes to tell whether a login's device key is the account's
trusted one: the right key, a wrong one that shares all but its last character, one that
shares none, none at all, and a name without an account. Checks of every kind are
interleaved, so the machine's drift falls on all alike; prints each kind's median and
its difference from the right key's (the server's aim: no difference beyond the noise).

    /usr/bin/python3 bench/gameserver_device_keys.py [--rounds 200000]
"""
import argparse
import os
import statistics
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "gameserver"))

from store import Store  # noqa: E402
from tables import Tables  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=200000, help="checks of each kind")
    options = parser.parse_args()
    store = Store(":memory:", Tables(os.path.join(ROOT, "resources")))
    key = store.register("chefanna", "pot4rice1", "")[2]
    last = "A" if key[-1] != "A" else "B"
    kinds = (("right key", "chefanna", key), ("last character wrong", "chefanna", key[:-1] + last),
             ("all characters wrong", "chefanna", "".join("A" if c != "A" else "B" for c in key)),
             ("no key", "chefanna", ""), ("no such account", "nobody99", key))
    times = {kind: [] for kind, _, _ in kinds}
    clock = time.perf_counter_ns
    for _ in range(options.rounds):
        for kind, name, sent in kinds:
            start = clock()
            store.login_account(name, sent)
            times[kind].append(clock() - start)
    store.close()
    right = statistics.median(times["right key"])
    for kind, _, _ in kinds:
        median = statistics.median(times[kind])
        print("%-22s median %7.0f ns  (%+5.0f ns against the right key)" % (kind, median, median - right))


if __name__ == "__main__":
    main()
