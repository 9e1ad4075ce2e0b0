"""A new player's first hour, online, on fresh data: the start screen, the map guide into
level 1, level 1's guide, then level 1 won cooking every pot its clock allows; on the
next start the garden's map guide (whatever the garden grew meanwhile) into level 2, its
guide, and level 2 won from the stock level 1 left, without buying anything. At seed 1
the road goes on: the drinks counter's upgrade guide into level 3, won, and the counter's
upgrade guide, the way back to the map and level 4, won. Every guide step logs itself;
none is abandoned (an abandoned guide logs why), so no step left the player without its
hand and a target that works.

At seed 1 the road is played with layout reports, and its runs are left for the
stray-tap road (first_hour_road.SHARED), which would otherwise play it again."""
import os
import sys

from first_hour_road import (GUIDES, SHARED, STARS, guide_steps, level_end, play, road_at, share, stars_of, value,
                             with_layouts)
from savlen_e2e import Savlen

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gameserver"))
from gameserver_process import GameServerProcess  # noqa: E402

# The guests' draws decide when the last of them leaves and how many stars the coins
# make (first_hour_road.STARS; a first three stars open the chest the road collects): a
# fixed seed makes every run the same, and the build runs the road on several (the fifth
# argument, 1 when left out).
SEED = int(sys.argv[4]) if len(sys.argv) > 4 else 1

game = Savlen.from_argv()
server = GameServerProcess("--channel-id", "linux01")
try:
    with game.session() as s:
        if SEED == 1 and os.path.exists(SHARED):
            os.remove(SHARED)
        runs, diamonds = [], None
        for start, (road, end) in enumerate(road_at(SEED), start=1):
            script = with_layouts(road)[0] if SEED == 1 else road
            run = play(s, server, script, end, SEED)
            for guide, steps in GUIDES[start - 1].items():
                assert guide_steps(run, guide) == steps, f"start {start}, guide {guide}\n" + run.describe()
            level_end(run, start)
            assert stars_of(run, start) == STARS[SEED][start - 1], f"start {start}\n" + run.describe()
            settings = s.settings()
            assert value(settings, "guanka_th") == start + 1 and value(settings, f"guanka_{start}") >= 1, settings
            assert not run.logged(" ends at step "), run.describe()
            assert not run.logged("has no widget"), run.describe()
            if start == 1:
                diamonds = value(settings, "zuanshi")
                # Every pot of level 1 took a mushroom; what is left covers every pot of level 2.
                assert value(settings, "shicai8") >= 14, settings.get("shicai8")
            else:
                # The upgrades the guides finish cost nothing.
                assert value(settings, "zuanshi") == diamonds, f"start {start}: nothing was bought"
            runs.append([run.stdout, settings])
        if SEED == 1:
            share(SHARED, game.binary, game.bundle, runs)
finally:
    server.stop()
print("ok")
