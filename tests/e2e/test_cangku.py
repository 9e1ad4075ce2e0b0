"""A player sells two beef slices in the storehouse, equips a red lantern bought earlier,
starts a level whose wall shows the lantern, then sells the lantern and the wall loses it."""
from savlen_e2e import Savlen, near

MENU = ["5 tap @Button_Kaishi", "80 tap @Button_ck_011"]
SELL_MATERIAL = MENU + ["110 tap @Image_scg01", "120 tap @Button_tscs01", "130 tap @Button_csja01",
                        "140 tap @Button_shcs03"]
EQUIP = SELL_MATERIAL + ["150 tap @Button_ckzs01", "175 tap @CheckBox_zszb01", "185 probe @Image_zsg01"]
SELL_LAMP = MENU + ["110 tap @Button_ckzs01", "135 tap @Image_zsg01", "145 tap @Button_tscs01",
                    "155 tap @Button_shcs03", "170 probe @Image_ck02"]
# The start costs stamina: it takes taps 0.6 s after it came (script frames move on).
LEVEL = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "110 await @Button_14_quding",
         "110 tap @Button_14_quding"]
LANTERN_RED = (214, 40, 40)


def lantern_shown(shot, at):
    """Whether the red of the lantern shows around the wall decoration's place."""
    x, y = at
    pixels = [shot.at_design(x + dx, y + dy) for dx in range(-12, 13, 4) for dy in range(-12, 13, 4)]
    return any(near(p, LANTERN_RED, 60) for p in pixels)


game = Savlen.from_argv()
with game.session() as s:
    s.run(frames=60).ok()
    # Past level 2's guides, 40 beef slices (material 3, 9 coins each) and a red lantern
    # (decoration 2018: a lamp, one day of rent, never used).
    s.set_integers({"guanka_th": 3, "guanka_1": 3, "guanka_2": 3, "normalGuide_1": 1, "normalGuide_2": 1,
                    "normalGuide_3": 1, "mapGuide_3": 1, "jinbi": 100, "shicai3": 40, "zhuangshi18": 86400,
                    "hqzssj18": 1, "zhuangshi_3": 0})

    run = s.run(frames=190, script=EQUIP, shots={186: "store"}).ok()
    assert not run.logged("has no widget"), run.describe()
    assert run.logged("savlen: Button_ck_011 ENDED"), run.describe()
    settings = s.settings()
    assert settings["shicai3"] == 38, settings.get("shicai3")
    assert settings["jinbi"] == 118, settings.get("jinbi")
    assert settings["zhuangshi_3"] == 2018, settings.get("zhuangshi_3")
    assert settings["hqzssj18"] > 2, "the lantern's rent started"
    store = run.shot("store")
    # The storehouse's cream board, away from the coins flying to the purse.
    assert min(store.at_design(650, 90)[:3]) > 200, store.at_design(650, 90)

    run = s.run(frames=150, script=LEVEL + ["140 probe @Image_bjdd"], shots={145: "level"}, script_frames=True).ok()
    lamp = run.where("Image_bjdd")
    assert lantern_shown(run.shot("level"), lamp), "the level shows the lantern"

    run = s.run(frames=175, script=SELL_LAMP).ok()
    settings = s.settings()
    assert settings["zhuangshi_3"] == 0, settings.get("zhuangshi_3")
    assert settings["hqzssj18"] == 0, settings.get("hqzssj18")
    assert settings["jinbi"] == 518, settings.get("jinbi")

    run = s.run(frames=150, script=LEVEL, shots={145: "bare"}, script_frames=True).ok()
    assert not lantern_shown(run.shot("bare"), lamp), "the sold lantern is gone from the wall"
print("ok")
