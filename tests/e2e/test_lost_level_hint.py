"""A lost level brings the tutorial's hint: back on the main menu, the dialogue's page 3
suggests upgrades, and its button opens the upgrade screen."""
from savlen_e2e import Savlen

# Level 1 with one right pot (so its clock runs to closing time), a touch on the level
# every 30 s (so it does not pause itself), then no more serving: the level is lost.
SCRIPT = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "110 await @Button_14_quding",
          "110 tap @Button_14_quding",
          "150 tap @Button_shicai_2", "160 tap @Button_shicai_8", "170 tap @CheckBox_anniu_1",
          "1900 tap @Button_shicai_2", "3700 tap @Button_shicai_2", "5500 tap @Button_shicai_2",
          # The revive panel: give up; the lost result: back to the menu once it counted up.
          "5600 await @Button_15_guanbi", "5630 tap @Button_15_guanbi",
          "6200 await @Button_14_guanbi", "6230 tap @Button_14_guanbi",
          "6260 await @Button_3_shengji", "6300 probe @Button_3_shengji", "6302 tap @Button_3_shengji",
          "6330 probe @Button_fanhui"]
FRAMES = 10000

game = Savlen.from_argv()
with game.session() as s:
    # A player past level 1's guide (its own road is tested on its own): a first start
    # makes the new player, then the guide is marked done.
    s.run(frames=60).ok()
    s.set_integers({"normalGuide_1": 1, "mapGuide_1": 1})
    run = s.run(frames=FRAMES, script=SCRIPT, shots={FRAMES - 1: "upgrades"}).ok()
    # The probe found the hint's button shown (a probe looks at visible nodes only).
    assert run.logged("touch script: @Button_3_shengji at"), "the hint came\n" + run.describe()
    assert not run.logged("YinDaoLayer:"), run.describe()
    # Its button opened the upgrade screen (its back button is there) over the menu,
    # and the hint is gone.
    assert run.logged("touch script: @Button_fanhui at"), "the upgrade screen opened\n" + run.describe()
    shot = run.shot("upgrades")
    x, y = run.where("Button_3_shengji")
    button = shot.at_design(x, y)
    assert not (button[1] > 150 and button[0] < 150 and button[2] < 100), f"the green button is gone: {button}"
    assert s.settings().get("YinDaoNum", 0) in (0, "0"), "the hint is no guide"
