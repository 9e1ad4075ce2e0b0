"""Everything a won level gives (its coins, the prop, the stars, the next level, the
stamina reward) is stored the moment it ends: a game that ends during the result's
count-up, by its own exit or by kill -9, finds every value on its next start."""
import os
import re
import shutil
import signal
import xml.etree.ElementTree as ElementTree

from savlen_e2e import Savlen, Session

LEVEL = 4
# Level 4 (its first guest comes unscripted), short, in a copy of the bundle: 10 s of opening, one guest (the next would come
# a minute later) of a kind that eats one course, one dish and its twin; any coins win
# and they make two stars, so no chest follows the count-up.
SHORT_LEVEL = {"shijian": "10", "gukesudu": "60;60", "NPCleixing": "1", "huoguoleixing": "101",
               "kaiqileixing": "0", "yiboguai": "", "tiaojian_jinbi": "1", "tiaojianhaoping": "0",
               "tiaojian_chaping": "0", "pingjia1": "1", "pingjia2": "2", "pingjia3": "9999999"}
MUSHROOM = 8
# The start button, the level the map stands on, its start; a pot of each soup base with
# mushrooms (the guest orders one of the two); then the wait for the count-up's first line.
SCRIPT = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "110 tap @Button_14_quding",
          "150 tap @Button_shicai_2", f"160 tap @Button_shicai_{MUSHROOM}", "170 tap @CheckBox_anniu_1",
          "650 tap @Button_shicai_1", f"660 tap @Button_shicai_{MUSHROOM}", "670 tap @CheckBox_anniu_1",
          "700 await @Image_sljb01 3000"]
AWAIT_FRAME = 700
# The count-up runs about 230 frames from its first line.
INTO_COUNT_UP = 60
FRAMES = 5000
SEED = ["--seed", "7"]


def short_bundle(bundle, folder):
    """The bundle's files linked into folder, with the level's row of the level table made short."""
    bundle = os.path.abspath(bundle)
    os.makedirs(os.path.join(folder, "xml"))
    for name in os.listdir(bundle):
        if name != "xml":
            os.symlink(os.path.join(bundle, name), os.path.join(folder, name))
    for name in os.listdir(os.path.join(bundle, "xml")):
        if name != "guanka.xml":
            os.symlink(os.path.join(bundle, "xml", name), os.path.join(folder, "xml", name))
    table = ElementTree.parse(os.path.join(bundle, "xml", "guanka.xml"))
    row = next(r for r in table.getroot() if r.get("guanka_id") == str(LEVEL))
    for column, value in SHORT_LEVEL.items():
        row.set(column, value)
    table.write(os.path.join(folder, "xml", "guanka.xml"), encoding="UTF-8", xml_declaration=True)
    return folder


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
    short = short_bundle(game.bundle, os.path.join(s.folder, "bundle"))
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
    log, came = [], None
    for line in game_run.stdout:
        log.append(line)
        found = re.search(r"touch script: @Image_sljb01 came after (\d+) frames", line)
        if found:
            came = int(found.group(1))
            game_run.send_signal(signal.SIGKILL)
            break
    game_run.wait(timeout=60)
    game_run.stdout.close()
    assert came is not None, "the count-up never came\n" + "".join(log)
    assert game_run.returncode == -signal.SIGKILL, game_run.returncode
    check_kept(s, before, "".join(log), "after kill -9")

    # The same play on the copy ends by itself a second into the count-up.
    run = other.run(frames=AWAIT_FRAME + came + INTO_COUNT_UP, script=SCRIPT, args=SEED, resources=short).ok()
    assert run.logged(f"touch script: @Image_sljb01 came after {came} frames"), run.describe()
    check_kept(other, before, run.stdout, "after a clean exit")
