"""The item shop from the main menu sells two of a prop for diamonds; with too little
stamina the level start opens the stamina pop-up, whose large item refills stamina at the
tap, and its continue button leads back to the level start."""
from savlen_e2e import Savlen

# The menu shows once the start screen's cover has left (about 50 frames after start).
MENU = ["5 tap @Button_Kaishi", "80 probe @Button_menu_11"]
# The shop's props shelf: the third row ("一键上菜", prop 1) has its buy button here once
# the shop has popped in.
SHOP = MENU + ["82 tap @Button_menu_11", "110 probe @Panel_sd03", "112 tap 369 186", "122 probe @Button_gmja01",
               "124 tap @Button_gmja01", "126 await @Button_shgm03", "130 tap @Button_shgm03"]
# The buy and the start cost: each takes taps 0.6 s after it came (the script's frames
# move on with the awaits).
STAMINA = MENU + ["82 tap @Button_guanka", "108 probe @Image_14_board", "110 await @Button_14_quding",
                  "110 tap @Button_14_quding",
                  "124 probe @Button_tlsyd", "126 tap @Button_tlsyd", "140 tap @Button_tljx01",
                  "160 probe @Image_14_board"]

game = Savlen.from_argv()
with game.session() as s:
    # A player past level 1's guides with 100 diamonds, no prop 1, one large stamina item
    # and 3 stamina that does not regrow meanwhile (its start lies ahead of the clock).
    s.run(frames=60).ok()
    s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1, "zuanshi": 100, "daoju1_num": 0, "daoju5_num": 1, "tili": 3,
                    "tilibuzu": 2147483000})

    run = s.run(frames=111, script=SHOP[:3], shots={110: "shop"}).ok()
    assert not run.logged("has no widget"), run.describe()
    shop = run.shot("shop")
    # The shop's cream board with its red ribbon, the props' rows on paper.
    ribbon = shop.at_design(425, 465)
    assert ribbon[0] > 200 and ribbon[1] < 120 and ribbon[2] < 100, ribbon
    row = shop.at_design(300, 230)
    assert min(row[:3]) > 200, row

    run = s.run(frames=140, script=SHOP, script_frames=True).ok()
    assert run.logged("savlen: Button_goumai ENDED"), run.describe()
    assert run.logged("savlen: Button_shgm03 ENDED"), run.describe()
    settings = s.settings()
    assert settings["daoju1_num"] == 2, settings.get("daoju1_num")
    assert settings["zuanshi"] == 80, settings.get("zuanshi")

    run = s.run(frames=125, script=STAMINA[:7], shots={124: "stamina"}, script_frames=True).ok()
    stamina = run.shot("stamina")
    # The stamina pop-up: its green use button on the large item's card.
    use = stamina.at_widget(run, "Button_tlsyd")
    assert use[1] > use[0] and use[1] > use[2], use
    assert s.settings()["tili"] == 3, "a start without stamina pays nothing"

    run = s.run(frames=180, script=STAMINA + ["165 await @Button_14_quding", "170 tap @Button_14_quding"],
                script_frames=True).ok()
    assert run.logged("savlen: Button_tljx01 ENDED"), run.describe()
    settings = s.settings()
    assert settings["daoju5_num"] == 0, settings.get("daoju5_num")
    # 3 + 30 from the item, then the level start reopened by continue pays 5.
    assert settings["tili"] == 28, settings.get("tili")
print("ok")
