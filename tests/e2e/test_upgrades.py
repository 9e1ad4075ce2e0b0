"""A level-3 player buys the drinks counter's first upgrade from the main menu's upgrade
screen, lets the (virtual) clock run past its time, reads the info panel, then starts a
level whose drinks show the counter's new picture."""
import json
import os

from savlen_e2e import Savlen, near

# The drinks counter's card: fifth on the top row of the board, its picture's centre.
DRINKS_CARD = (542, 370)
# The first upgrade of a furnishing takes 30 s: 1800 frames at 60 a second.
# The upgrade costs coins: its button takes taps 0.6 s after it came (the script's
# frames move on with the await).
MENU = ["5 tap @Button_Kaishi", "90 tap @Button_menu_1", f"110 tap {DRINKS_CARD[0]} {DRINKS_CARD[1]}",
        "120 await @Button_djsj01", "125 tap @Button_djsj01", "140 probe @Button_djwc01"]
DUE = 125 + 1800 + 90



def upgrade_labels(session):
    """The labels of the "shengjicishu" analytics events the game reported so far."""
    with open(os.path.join(session.data_dir, "analytics.jsonl"), encoding="utf-8") as f:
        events = [json.loads(line) for line in f if line.strip()]
    return [e.get("label") for e in events if e.get("service") == "usage" and e.get("id") == "shengjicishu"]


game = Savlen.from_argv()
with game.session() as s:
    s.run(frames=60).ok()
    # Past levels 1 and 2 and their guides; the map guide of level 3 already seen.
    s.set_integers({"guanka_th": 3, "guanka_1": 3, "guanka_2": 3, "normalGuide_1": 1, "normalGuide_2": 1,
                    "normalGuide_3": 1, "mapGuide_3": 1})

    run = s.run(frames=150, script=MENU, shots={145: "running"}, script_frames=True).ok()
    assert not run.logged("ShengJi: "), run.describe()
    settings = s.settings()
    assert settings.get("shengji_index_6") == 1, settings
    assert settings.get("shengji_time_6") == 30, settings
    labels = upgrade_labels(s)
    assert "点击升级次数" in labels and "厨具6升级次数" in labels, labels
    assert "升级完成次数" not in labels, "success is reported on completion only"
    running = run.shot("running")
    # The expanded card's orange finish-now button, free for the first upgrade.
    # (left of its centred free caption)
    x, y = run.where("Button_djwc01")
    finish = running.at_design(x - 38, y)
    assert finish[0] > 200 and finish[2] < 120, finish

    # Again, and this time the clock runs past the upgrade's end: the level rises and the
    # info panel shows over the board.
    run = s.run(frames=DUE + 30, script=MENU[:2] + [f"{DUE} probe @Button_xzwc01"], shots={DUE + 20: "done"}).ok()
    settings = s.settings()
    assert settings.get("chuju6_level") == 1, settings.get("chuju6_level")
    assert settings.get("shengji_index_6") == 0, settings
    assert upgrade_labels(s).count("升级完成次数") == 1, upgrade_labels(s)
    done = run.shot("done")
    close = done.at_widget(run, "Button_xzwc01")
    assert close[1] > close[2] + 40, close  # the green confirm button
    assert min(done.at_design(425, 160)[:3]) > 200, "the info panel's cream board"

    # The level shows the drinks of the counter's new stage (a wheat backdrop, no longer sky).
    level = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "110 await @Button_14_quding",
             "110 tap @Button_14_quding", "140 probe @Button_anniu_5"]
    run = s.run(frames=150, script=level, shots={145: "level"}, script_frames=True).ok()
    x, y = run.where("Button_anniu_5")
    shot = run.shot("level")
    rim = [shot.at_design(x, y + dy) for dy in range(10, 24)]
    assert any(near(pixel, (238, 198, 132), 25) for pixel in rim), rim
    assert not any(near(pixel, (88, 170, 230), 40) for pixel in rim), rim
print("ok")
