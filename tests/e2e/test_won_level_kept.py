"""Everything a won level gives (its coins, the prop, the stars, the next level, the
stamina reward) is stored the moment it ends: a game that ends during the result's
count-up, by its own exit or by kill -9, finds every value on its next start."""
import os
import re
import shutil
import signal

from savlen_e2e import Savlen, Session, level_bundle
from short_level import LEVEL, MUSHROOM, SCRIPT, SHORT_LEVEL

AWAIT_FRAME = 700
# The count-up runs about 230 frames from its first line.
INTO_COUNT_UP = 60
FRAMES = 5000
SEED = ["--seed", "7"]


def value(settings, key):
    return int(settings.get(key, 0))


def check_kept(session, before, log, how):
    """The next start holds everything the won level gave."""
    won = re.search(rf"GameLayer: level {LEVEL} won: (\d+) coins, (\d+) satisfied, (\d+) unsatisfied", log)
    assert won, f"{how}: the level was not won\n{log}"
    served, happy, unhappy = (int(n) for n in won.groups())
    total = max(0, served + 100 * happy - 100 * unhappy)
    assert total > 0, f"{how}: the level earned nothing to keep\n{log}"
    session.run(frames=30).ok()
    after = session.settings()
    assert value(after, "jinbi") == value(before, "jinbi") + total, \
        f"{how}: coins {value(before, 'jinbi')} + {total}, found {value(after, 'jinbi')}"
    assert value(after, "daoju7_num") == value(before, "daoju7_num") + 1, f"{how}: the result's prop"
    assert value(after, f"guanka_{LEVEL}") == 2, f"{how}: the level's two stars"
    assert value(after, "guanka_th") == LEVEL + 1, f"{how}: the next level"
    # The level's start took 5 stamina, a first clear gives 5.
    assert value(after, "tili") == value(before, "tili"), f"{how}: the stamina reward"


game = Savlen.from_argv()
with game.session() as s:
    short = level_bundle(game.bundle, os.path.join(s.folder, "bundle"), LEVEL, SHORT_LEVEL)
    s.run(frames=60).ok()
    guides = {f"mapGuide_{n}": 1 for n in range(1, 11)}
    guides.update({f"normalGuide_{n}": 1 for n in range(1, 11)})
    s.set_integers({"guanka_th": LEVEL, f"shicai{MUSHROOM}": 50, "tili": 30, "daoju7_num": 3, "jinbi": 100, **guides})
    before = s.settings()
    # A second player's folder that starts from the same state.
    other = Session(game, os.path.join(s.folder, "other"))
    shutil.rmtree(other.data_dir)
    shutil.copytree(s.data_dir, other.data_dir)

    # Killed as the count-up shows its first line.
    game_run = s.start(frames=FRAMES, script=SCRIPT, args=SEED, resources=short)
    found = game_run.read_until(r"touch script: @Image_sljb01 came after (\d+) frames")
    game_run.end()
    assert found is not None, "the count-up never came\n" + game_run.text()
    assert game_run.returncode == -signal.SIGKILL, game_run.returncode
    check_kept(s, before, game_run.text(), "after kill -9")

    # The same play on the copy ends by itself a second into the count-up (the run's end
    # counts in the script's frames, from the count-up's coming).
    run = other.run(frames=AWAIT_FRAME + INTO_COUNT_UP, script=SCRIPT, args=SEED, resources=short,
                    script_frames=True).ok()
    assert run.logged("touch script: @Image_sljb01 came after"), run.describe()
    check_kept(other, before, run.stdout, "after a clean exit")
