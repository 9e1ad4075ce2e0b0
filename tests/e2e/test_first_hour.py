"""A new player's first hour, online, on fresh data: the start screen, the map guide into
level 1, level 1's guide, then level 1 won cooking every pot its clock allows; on the
next start the garden's map guide (whatever the garden grew meanwhile) into level 2, its
guide, and level 2 won from the stock level 1 left, without buying anything. Every
guide step logs itself; none is abandoned (an abandoned guide logs why), so no step
left the player without its hand and a target that works."""
import os
import sys

from first_hour_road import LEVEL_1, LEVEL_1_END, LEVEL_2, LEVEL_2_END, guide_steps, level_end, value
from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# The guests' draws decide when the last of them leaves and how many stars the coins
# make (three open the chest this script collects): a fixed seed makes every run the same,
# and the build runs the road on several (the fifth argument, 1 when left out).
SEED = ["--seed", sys.argv[4] if len(sys.argv) > 4 else "1"]

game = Savlen.from_argv()
server = GameServerProcess("--channel-id", "linux01")
try:
    with game.session() as s:
        first = s.run(frames=LEVEL_1_END, script=LEVEL_1, server=server.base, timeout=1500, args=SEED).ok()
        assert guide_steps(first, 10001) == [1, 2, 3, 4, 5], first.describe()
        assert guide_steps(first, 1) == [1, 2, 3, 4, 5, 6, 7], first.describe()
        level_end(first, 1)
        after_1 = s.settings()
        assert value(after_1, "guanka_th") == 2 and value(after_1, "guanka_1") >= 1, after_1
        diamonds = value(after_1, "zuanshi")
        # Every pot of level 1 took a mushroom; what is left covers every pot of level 2.
        assert value(after_1, "shicai8") >= 14, after_1.get("shicai8")

        second = s.run(frames=LEVEL_2_END, script=LEVEL_2, server=server.base, timeout=1500, args=SEED).ok()
        assert guide_steps(second, 10002) == list(range(1, 11)), second.describe()
        assert guide_steps(second, 2) == list(range(1, 9)), second.describe()
        level_end(second, 2)
        after_2 = s.settings()
        assert value(after_2, "guanka_th") == 3 and value(after_2, "guanka_2") >= 1, after_2
        assert value(after_2, "zuanshi") == diamonds, "nothing was bought"
        for run in (first, second):
            assert not run.logged(" ends at step "), run.describe()
            assert not run.logged("has no widget"), run.describe()
finally:
    server.stop()
print("ok")
