"""A first three-star win stores its level chest's prizes with its stars: a game killed
(kill -9) while the chest shows its prizes, before 领取, finds them all on its next start,
and the chest does not open again."""
import os
import re
import signal
import xml.etree.ElementTree as ElementTree

from savlen_e2e import Savlen, level_bundle
from short_level import LEVEL, MUSHROOM, SCRIPT, SHORT_LEVEL

COIN_PRIZE = 209
# The short level with any coins worth three stars: its first three-star win opens the
# chest, the player's very first one.
THREE_STARS = dict(SHORT_LEVEL, pingjia1="1", pingjia2="2", pingjia3="3")
CHEST_SCRIPT = SCRIPT[:-1] + ["700 await @Button_lingqu"]
FRAMES = 6000
SEED = ["--seed", "11"]


def value(settings, key):
    return int(settings.get(key, 0))


def prizes(bundle, rows):
    """{settings key: amount} the chest's rows give: coins or an ingredient's count."""
    table = {r.get("id"): r for r in ElementTree.parse(os.path.join(bundle, "xml", "prize.xml")).getroot()}
    given = {}
    for row in rows:
        kind, amount = int(table[str(row)].get("type")), int(table[str(row)].get("amount"))
        key = "jinbi" if kind == COIN_PRIZE else f"shicai{kind}"
        given[key] = given.get(key, 0) + amount
    return given


game = Savlen.from_argv()
with game.session() as s:
    bundle = level_bundle(game.bundle, os.path.join(s.folder, "bundle"), LEVEL, THREE_STARS)
    s.run(frames=60).ok()
    guides = {f"mapGuide_{n}": 1 for n in range(1, 11)}
    guides.update({f"normalGuide_{n}": 1 for n in range(1, 11)})
    # Every ingredient stored, so each prize adds to a known count.
    stock = {f"shicai{n}": 20 for n in range(1, 13)}
    s.set_integers({**stock, "guanka_th": LEVEL, f"shicai{MUSHROOM}": 50, "tili": 30, "jinbi": 100,
                    "diyicibaoxiang": 0, **guides})
    before = s.settings()

    game_run = s.start(frames=FRAMES, script=CHEST_SCRIPT, args=SEED, resources=bundle)
    shown = game_run.read_until("touch script: @Button_lingqu came after") is not None
    game_run.end()
    text = game_run.text()
    assert shown, "the chest never showed its collect\n" + text
    assert game_run.returncode == -signal.SIGKILL, game_run.returncode
    won = re.search(rf"GameLayer: level {LEVEL} won: (\d+) coins, (\d+) satisfied, (\d+) unsatisfied", text)
    drawn = re.search(rf"GameOverLayer: level {LEVEL}'s chest gives the prize rows((?: \d+)+)", text)
    assert won and drawn, text
    served, happy, unhappy = (int(n) for n in won.groups())
    rows = [int(n) for n in drawn.group(1).split()]
    assert rows[0] == 6, f"the very first chest has row 6 first: {rows}"

    # The next start holds the win and every prize the chest showed.
    restart = s.run(frames=30).ok()
    after = s.settings()
    total = max(0, served + 100 * happy - 100 * unhappy)
    expected = {"jinbi": value(before, "jinbi") + total}
    for key, amount in prizes(bundle, rows).items():
        expected[key] = expected.get(key, value(before, key)) + amount
    for key, number in expected.items():
        assert value(after, key) == number, f"{key}: expected {number}, found {value(after, key)}; rows {rows}"
    assert value(after, f"guanka_{LEVEL}") == 3, "the level's three stars"
    assert value(after, f"guanka_sanxing_{LEVEL}") == 1, "the chest is earned"
    assert value(after, "diyicibaoxiang") == 1, "the first chest is spent"

    # Three stars again (the level replayed from its stone on the map): the chest is
    # spent, nothing more is given.
    stone = f"@Image_yigk1_{LEVEL - 1}"
    replay = [step for line in CHEST_SCRIPT[:-1]
              for step in ([f"80 await {stone}", f"80 tap {stone}"] if "@Button_guanka" in line else [line])]
    again = s.run(frames=FRAMES, script=replay + ["700 await @Button_16_next"], args=SEED,
                  resources=bundle).ok()
    assert again.logged(f"GameLayer: level {LEVEL} won: "), again.describe()
    assert not again.logged("chest gives the prize rows"), again.describe()
print("ok")
