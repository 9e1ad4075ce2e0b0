"""A short level 4 and the script that wins it, shared by the tests of what a won level
stores."""
LEVEL = 4
# Level 4 (its first guest comes unscripted), short, in a copy of the bundle: 10 s of
# opening, one guest (the next would come a minute later) of a kind that eats one course,
# one dish and its twin; any coins win and they make two stars, so no chest follows the
# count-up.
SHORT_LEVEL = {"shijian": "10", "gukesudu": "60;60", "NPCleixing": "1", "huoguoleixing": "101",
               "kaiqileixing": "0", "yiboguai": "", "tiaojian_jinbi": "1", "tiaojianhaoping": "0",
               "tiaojian_chaping": "0", "pingjia1": "1", "pingjia2": "2", "pingjia3": "9999999"}
MUSHROOM = 8
# The start button, the level the map stands on, its start (it costs stamina: it takes
# taps 0.6 s after it came); a pot of each soup base with mushrooms (the guest orders one
# of the two); then the wait for the count-up's first line.
SCRIPT = ["5 tap @Button_Kaishi", "80 tap @Button_guanka", "110 await @Button_14_quding",
          "110 tap @Button_14_quding",
          "150 tap @Button_shicai_2", f"160 tap @Button_shicai_{MUSHROOM}", "170 tap @CheckBox_anniu_1",
          "650 tap @Button_shicai_1", f"660 tap @Button_shicai_{MUSHROOM}", "670 tap @CheckBox_anniu_1",
          "700 await @Image_sljb01"]
