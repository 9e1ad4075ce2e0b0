#!/usr/bin/env python3
"""Generates the game's data tables (resources/xml/*.xml) from the catalogue and a
difficulty curve. The output is the same on every run: nothing here draws at random
without a fixed seed. Usage: gen_gamedata.py [--out DIR]"""

import argparse
import os
import random
import sys

# Runs from the source tree (tests call it too): leave no byte-code behind.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from catalog import (DECORATIONS, DISHES, FIRST_DECORATION, FIRST_DISH, GUESTS, INGREDIENTS,  # noqa: E402
                     PROPS, SHORT, SPECIAL_GUEST, UTENSILS)
from words import WORDS  # noqa: E402
from xmltable import render  # noqa: E402
import levelmodel  # noqa: E402
import yindao  # noqa: E402

LEVELS = 100
FIRST_RUN = {}
SEED = 20240517


def dish_ids():
    return [FIRST_DISH + 2 * i for i in range(len(DISHES))]


def dish_of(dish_id):
    return DISHES[(dish_id - FIRST_DISH) // 2]


def unlock_level_of(dish_id):
    return dish_of(dish_id)[3]


def retail(ingredient):
    return INGREDIENTS[ingredient][2]


def dish_price(base, sides):
    return retail(base) + sum(retail(s) for s in sides)


# --- ingredients, dishes -------------------------------------------------------------

def cailiao():
    rows = []
    for i, (name, picture, price, cost, about) in INGREDIENTS.items():
        rows.append({"id": i, "name": name, "shuoming": about, "tishi1": f"{name}用完了，快去补充吧！",
                     "imagelie": picture, "imageyou": picture, "lingshoujia": price, "jinjiayou": cost,
                     "jinjialie": cost})
    return ["id", "name", "shuoming", "tishi1", "imagelie", "imageyou", "lingshoujia", "jinjiayou",
            "jinjialie"], rows


def caipu():
    rows = []
    for dish_id in dish_ids():
        sides, clear_name, spicy_name, level = dish_of(dish_id)
        for twin, base, name in ((dish_id, 2, clear_name), (dish_id + 1, 1, spicy_name)):
            padded = list(sides) + [0] * (4 - len(sides))
            rows.append({"id": twin, "name": name, "tupian": f"huoguo{twin}", "guodi": base,
                         "peiliao1": padded[0], "peiliao2": padded[1], "peiliao3": padded[2],
                         "peiliao4": padded[3], "kaiqicaipin": level, "kaiqidengji": level,
                         "goumaijiage": 0})
    return ["id", "name", "tupian", "guodi", "peiliao1", "peiliao2", "peiliao3", "peiliao4",
            "kaiqicaipin", "kaiqidengji", "goumaijiage"], rows


# --- levels -----------------------------------------------------------------------------

def guest_pool(level, rng):
    """Guest kinds of a level: a few early, more and faster ones later, the impatient ones
    while a plate can reach them."""
    impatient = levelmodel.impatient_kinds_come(level)
    open_kinds = [k for k in range(1, 11) if k <= 2 + level // 6] + \
        [k for k in (12, 13, 14) if impatient and level >= 30 + (k - 12) * 15]
    if level == 1:
        return [1, 2]
    if level == 2:
        return [1, 2, 3]
    if level == 3:
        return [1, 3, 10]
    size = min(len(open_kinds), 3 + level // 20)
    newest = open_kinds[-1]
    others = [k for k in open_kinds if k != newest]
    return sorted([newest] + rng.sample(others, size - 1))


def level_dishes(level, rng):
    known = [d for d in dish_ids() if unlock_level_of(d) <= level]
    if level <= 3:
        return {1: [101], 2: [101, 109], 3: [109, 111]}[level]
    count = min(len(known), 2 + level // 15)
    newest = max(known, key=unlock_level_of)
    others = [d for d in known if d != newest]
    return sorted([newest] + rng.sample(others, count - 1))


def round_to(value, step):
    return int(round(value / step)) * step


def level_clock(level):
    """Time limit and arrival interval range of a level: longer levels, faster guests."""
    d = (level - 1) / (LEVELS - 1)
    fast = round(7.0 - 4.0 * d, 1)
    return round_to(90 + 60 * d, 5), fast, round(fast + 4.0 - 2.0 * d, 1)

# Pots the level-1 guides have the player cook on top of the level's own.
GUIDED_POTS = 3


FULL_HOUSE_SECONDS = 35
FULL_HOUSE_INTERVAL = 10.0


def special_odds(level):
    return 0 if level < 5 else min(15, 5 + level // 10)


def rush_wave(level):
    """(divisor, count) of the level's rush wave, or None."""
    return (2, 4 + level // 25) if level >= 8 and level % 4 == 0 else None


def level_model(level, time_limit, fast, slow, dishes, pool):
    prices = [dish_price(base, dish_of(x)[0]) for x in dishes for base in (2, 1)]
    return levelmodel.Level(level, time_limit, fast, slow, sum(prices) / len(prices), pool,
                            rush_wave(level), special_odds(level))


def guanka():
    rng = random.Random(SEED)
    unlocks = {unlock_level_of(d): d for d in dish_ids()}
    rows = []
    for level in range(1, LEVELS + 1):
        time_limit, fast, slow = level_clock(level)
        if level == levelmodel.FULL_HOUSE_LEVEL:
            # Six guests at once: the kitchen loses some of them, so the day is longer and the
            # guests after them slower, to keep three stars in reach.
            time_limit, fast, slow = time_limit + FULL_HOUSE_SECONDS, FULL_HOUSE_INTERVAL, FULL_HOUSE_INTERVAL + 4.0
        dishes = level_dishes(level, rng)
        pool = guest_pool(level, rng)
        model = level_model(level, time_limit, fast, slow, dishes, pool)
        # Guests no faster than the kitchen serves 90 % of them.
        while model.kitchen_load() > levelmodel.KITCHEN_LOAD:
            fast, slow = round(fast + 0.1, 1), round(slow + 0.1, 1)
            model = level_model(level, time_limit, fast, slow, dishes, pool)
        star2, star3 = model.thresholds()
        goal = model.coin_goal()
        wave = rush_wave(level)
        row = {"guanka_id": level, "shijian": time_limit, "tiaojian_jinbi": 0, "tiaojianhaoping": 0,
               "tiaojian_chaping": 0, "pingjia1": goal, "pingjia2": star2, "pingjia3": star3,
               "huoguoleixing": ";".join(str(x) for x in dishes),
               "yiboguai": f"{wave[0]};{wave[1]}" if wave else "",
               "gukesudu": f"{fast};{slow}", "NPCleixing": ";".join(str(x) for x in pool),
               "fuhuojinbi": 5 if level < 30 else 10, "kaiqileixing": unlocks.get(level, 0),
               "daweiwang": special_odds(level), "guankaleixing": 2 if level % 10 == 9 else 1}
        if level > 5 and level % 10 == 5:
            row["tiaojianhaoping"] = model.satisfied_goal()
        elif level > 10 and level % 10 == 8:
            row["tiaojian_chaping"] = model.unsatisfied_limit()
        else:
            row["tiaojian_jinbi"] = goal
        rows.append(row)
    return ["guanka_id", "shijian", "tiaojian_jinbi", "tiaojianhaoping", "tiaojian_chaping", "pingjia1",
            "pingjia2", "pingjia3", "huoguoleixing", "yiboguai", "gukesudu", "NPCleixing", "fuhuojinbi",
            "kaiqileixing", "daweiwang", "guankaleixing"], rows


def saodang():
    rows = []
    for level in range(1, LEVELS + 1):
        low = 2 + level // 20
        rows.append({"id": level, "shicaishuliang": f"{low},{low + 3}"})
    return ["id", "shicaishuliang"], rows


def gongneng():
    rows = []
    kinds = [d for d in dish_ids()]
    for i in range(1, 25):
        dish = kinds[i - 1]
        rows.append({"id": i, "caipu": dish, "npc": (i - 1) % 14 + 1, "gua": unlock_level_of(dish)})
    return ["id", "caipu", "npc", "gua"], rows


# --- guests -----------------------------------------------------------------------------

def npc():
    rows = [{"id": i, "name": n, "image": img, "kaiqidengji": 1, "details": about, "leixing": kind}
            for i, (n, img, kind, about) in GUESTS.items()]
    return ["id", "name", "image", "kaiqidengji", "details", "leixing"], rows


def npcgailv():
    rows = [{"id": i, "npc": i, "gailv": 0 if i == SPECIAL_GUEST else 100 // (len(GUESTS) - 1)} for i in GUESTS]
    return ["id", "npc", "gailv"], rows


def pingjia():
    rows = [{"id": 1, "name": "差评"}, {"id": 2, "name": "中评"}, {"id": 3, "name": "好评"}]
    return ["id", "name"], rows


# --- props, utensils, decorations ---------------------------------------------------------

def daojubiao():
    rows = [{"id": i, "name": p[0], "tubiao": p[1], "tishi1": p[2], "tishi2": p[3], "tishi3": p[4],
             "lingshoujia": p[5]} for i, p in PROPS.items()]
    return ["id", "name", "tubiao", "tishi1", "tishi2", "tishi3", "lingshoujia"], rows


def daoju():
    rows = []
    for i, (name, image, effect, effect2, title, shown) in enumerate(UTENSILS, start=1001):
        rows.append({"id": i, "name": name, "image": image, "miaoshu": effect, "miaoshu1": effect2,
                     "tupian": title, "xianshi": shown})
    return ["id", "name", "image", "miaoshu", "miaoshu1", "tupian", "xianshi"], rows


# The first upgrade of every furnishing (row 1, level 0 to 1) is free in coins and in
# diamonds, so the upgrade guides' free badges tell the truth; it still takes this many
# seconds, long enough for the guides to show the finish-now button.
FIRST_UPGRADE_SECONDS = 30


def upgrade_coins(index, level):
    """Coins to raise a furnishing from level to level + 1: priced so that the coins of
    two-star play pay for the furnishings the balance check assumes (levelmodel)."""
    return 0 if level == 0 else 2 * level * level + 10 * level * (1 + index % 3)


def utensil_levels(index):
    """Rows 1 to 21: row n holds level n - 1 and what raising it to level n costs."""
    rows = []
    for n in range(1, 22):
        level = n - 1
        rows.append({"id": n, "jinbi": upgrade_coins(index, level),
                     "shijian": FIRST_UPGRADE_SECONDS if level == 0 else 60 * level * (level + 1),
                     "zuanshi": 0 if level == 0 else 2 + level * 3,
                     "baifenbi": 5 * min(level, 20)})
    return ["id", "jinbi", "shijian", "zuanshi", "baifenbi"], rows


def zhuangshi():
    rows = []
    for i, (slot, quality, name) in enumerate(DECORATIONS, start=FIRST_DECORATION):
        rows.append({"id": i, "type": slot, "pinzhi": quality, "mingcheng": name,
                     "tubiao": f"zhuangshi/zs{i}_s.png", "tupian": f"zhuangshi/zs{i}.png",
                     "shoujia": 100 * quality * quality,
                     "shuoming": f"{name}：摆进店里，{'客人更有耐心' if slot in (2, 3) else '客人更愿意多付钱'}（品质{quality}星）。"})
    return ["id", "type", "pinzhi", "mingcheng", "tubiao", "tupian", "shoujia", "shuoming"], rows


# --- VIP, gifts, rewards -----------------------------------------------------------------

VIP_THRESHOLDS = [60, 300, 1000, 3000, 10000]


def viplevel():
    rows = []
    gifts = ["5,2;9,5000", "1,3;5,3;9,10000", "1,5;3,5;10,50", "1,10;4,10;2001,7", "1,20;3,20;2005,30"]
    shown = ["1,5,2", "1,5,2,4", "1,5,2,4,7,9", "1,5,2,4,7,9,10", "1,5,2,4,7,8,9,10"]
    for v in range(1, 6):
        rows.append({"id": v, "czzhuanshi": VIP_THRESHOLDS[v - 1], "viplevel": v, "viplibao": gifts[v - 1],
                     "xstq": shown[v - 1], "viptq_1": [1, 1, 2, 2, 3][v - 1], "viptq_2": [1.1, 1.2, 1.3, 1.5, 2.0][v - 1],
                     "viptq_3": [0, 1, 2, 3, 5][v - 1], "viptq_4": [5, 10, 15, 20, 30][v - 1],
                     "viptq_5": [1, 1, 2, 2, 3][v - 1], "viptq_6": [5, 10, 15, 20, 30][v - 1],
                     "viptq_7": 1 if v >= 3 else 0, "viptq_8": 1 if v >= 5 else 0,
                     "viptq_9": 1 if v >= 3 else 0, "viptq_10": 1 if v >= 1 else 0,
                     "viptq_11": [0, 2, 5, 10, 20][v - 1], "tqlbjg": [10, 30, 80, 200, 500][v - 1]})
    return ["id", "czzhuanshi", "viplevel", "viplibao", "xstq"] + [f"viptq_{i}" for i in range(1, 12)] + ["tqlbjg"], rows


def vip():
    rows = [{"id": v, "libao": 5100 + v, "jibishangcishu": 3 + [1, 1, 2, 2, 3][v - 1]} for v in range(1, 6)]
    return ["id", "libao", "jibishangcishu"], rows


def libaobiao():
    packs = [
        (5001, "超值新手包", "1,3;2,3;4,3;9,5000"),
        (5002, "超值豪华包", "1,10;3,10;10,100"),
        (5003, "超值至尊包", "1,20;3,20;10,300;2004,7"),
        (5004, "每日充值礼1", "1,2;9,3000"),
        (5005, "每日充值礼2", "1,5;4,5;10,30"),
        (5006, "每日充值礼3", "1,10;3,10;10,100;2012,3"),
    ] + [(5100 + v, f"VIP{v}礼包", viplevel()[1][v - 1]["viplibao"]) for v in range(1, 6)]
    rows = [{"id": i, "name": n, "content": c, "libaotype": 0} for i, n, c in packs]
    # Mail gift packs: a random-ingredient pack ("libaotype" 1: weights in hundredths with
    # the count each gives) and the pack that holds three of it.
    rows += [{"id": 5201, "name": "随机食材包", "content": "30,1;45,2;25,3", "libaotype": 1},
             {"id": 5202, "name": "鲜蔬大礼包", "content": "5201,3;2,2;9,2000", "libaotype": 0}]
    return ["id", "name", "content", "libaotype"], rows


def richonglibao():
    rows = [{"id": 1, "needpay": 6, "value": 60, "wuping": 5004, "emailname": "每日充值奖励"},
            {"id": 2, "needpay": 30, "value": 300, "wuping": 5005, "emailname": "每日充值奖励"},
            {"id": 3, "needpay": 98, "value": 980, "wuping": 5006, "emailname": "每日充值奖励"}]
    return ["id", "needpay", "value", "wuping", "emailname"], rows


def chaozhitaocan():
    rows = [{"id": 1, "price": 60, "wuping": 5001}, {"id": 2, "price": 300, "wuping": 5002},
            {"id": 3, "price": 680, "wuping": 5003}]
    return ["id", "price", "wuping"], rows


def ditubaoxiang():
    prizes = [(1, "1,2", "一键上菜X2"), (3, "3,10", "肥牛片X10"), (1, "9,3000", "金币X3000"),
              (2, "2001,3", "温馨木纹墙3天"), (3, "4,15", "鲜虾X15"), (1, "4,5", "食材补给箱X5"),
              (1, "9,8000", "金币X8000"), (2, "2020,7", "水晶吊灯7天"), (3, "5,30", "鱼片X30"),
              (2, "2029,15", "纯金招财猫15天")]
    rows = []
    for k, (kind, prize, name) in enumerate(prizes, start=1):
        rows.append({"id": k, "needstars": 10 + (k - 1) * 28, "zhuanshi": 5 * k, "type": kind,
                     "prize": prize, "name": name})
    return ["id", "needstars", "zhuanshi", "type", "prize", "name"], rows


def to_hundred(odds):
    """The odds with the difference to 100 spread one point at a time over the rows,
    the likeliest first: the game draws rand() % 100 over the running sum, so odds
    short of 100 would leave draws without a prize."""
    odds = list(odds)
    order = sorted(range(len(odds)), key=lambda i: -odds[i])
    step = 1 if sum(odds) < 100 else -1
    k = 0
    while sum(odds) != 100:
        i = order[k % len(order)]
        if odds[i] + step > 0:
            odds[i] += step
        k += 1
    return odds


def prize():
    # Rows 1 to 36 of the level chest: coins (type 209) and ingredients 3 to 12.
    rows = []
    pattern = [4, 3, 2, 3, 3, 2]
    odds = to_hundred(pattern[(k - 1) % 6] - (1 if k > 30 else 0) for k in range(1, 37))
    for k in range(1, 37):
        if k % 6 == 0:
            kind, amount = 209, 100 * (k // 6 + 1)
        else:
            kind, amount = 3 + (k - 1) % 10, 3 + k % 5
        rows.append({"id": k, "type": kind, "amount": amount, "odds": odds[k - 1]})
    return ["id", "type", "amount", "odds"], rows


def prize_zs():
    rows = []
    odds = to_hundred({1: 5, 2: 4, 3: 3, 4: 1, 5: 1}[quality] - (1 if k % 4 == 0 and quality < 4 else 0)
                      for k, (_, quality, _) in enumerate(DECORATIONS, start=1))
    for k, (slot, quality, name) in enumerate(DECORATIONS, start=1):
        days = {1: 3, 2: 3, 3: 7, 4: 7, 5: 15}[quality]
        rows.append({"id": k, "type": 2, "amount": days, "odds": odds[k - 1],
                     "zsid": FIRST_DECORATION + k - 1, "maxtime": days, "quality": quality, "name": name})
    return ["id", "type", "amount", "odds", "zsid", "maxtime", "quality", "name"], rows


def zhufujiangli():
    prizes = [(9, 500, "金币"), (9, 1000, "金币"), (9, 3000, "金币"), (10, 5, "钻石"), (10, 10, "钻石"),
              (10, 30, "钻石"), (1, 1, "一键上菜"), (1, 3, "一键上菜"), (2, 2, "饮料补给"), (3, 1, "时间沙漏"),
              (3, 3, "时间沙漏"), (4, 2, "食材补给箱"), (4, 5, "食材补给箱"), (5, 1, "体力药水"),
              (5, 3, "体力药水"), (7, 5, "祝福种子"), (10, 100, "钻石")]
    odds = to_hundred([12, 8, 4, 10, 6, 2, 8, 4, 8, 7, 3, 8, 3, 6, 3, 6, 1])
    rows = [{"id": k, "odds": odds[k - 1], "type": 2, "prizeid": p, "num": n, "name": name}
            for k, (p, n, name) in enumerate(prizes, start=1)]
    return ["id", "odds", "type", "prizeid", "num", "name"], rows


def chouzuanshi():
    rows = [{"id": 1, "consume": 10, "jiangli": "12,15,20,30", "odds": "50,30,15,5"},
            {"id": 2, "consume": 20, "jiangli": "24,30,40,60", "odds": "50,30,15,5"},
            {"id": 3, "consume": 50, "jiangli": "55,70,100,150", "odds": "55,28,12,5"},
            {"id": 4, "consume": 100, "jiangli": "110,140,200,300", "odds": "60,25,11,4"},
            {"id": 5, "consume": 200, "jiangli": "210,280,400,600", "odds": "60,26,10,4"}]
    return ["id", "consume", "jiangli", "odds"], rows


def qiandao():
    rows = []
    for group in range(3):
        for day in range(1, 32):
            k = (day + group * 3) % 5
            if k == 0:
                kind, what, number = 2, 9, 500 * (1 + day // 10)
            elif k == 1:
                kind, what, number = 1, 3 + (day + group) % 10, 5
            elif k == 2:
                kind, what, number = 2, 1 + (day + group) % 4, 1
            elif k == 3:
                kind, what, number = 2, 10, 5 + day // 10 * 5
            else:
                kind, what, number = 1, 3 + (day * 3 + group) % 10, 8
            rows.append({"id": group * 100 + day, "number": number, "type": kind, "type2": what,
                         "vip_num": 1 + day % 5})
    return ["id", "number", "type", "type2", "vip_num"], rows


def qitiandenglu():
    days = ["9,2000;1,1", "10,10;4,2", "9,5000;8,30", "10,20;1,3", "9,8000;2,3", "10,30;3,3", "10,50;8,100;1,5"]
    rows = [{"id": i, "shicaishuliang": s} for i, s in enumerate(days, start=1)]
    return ["id", "shicaishuliang"], rows


def jishi(page):
    rows = []
    for k in range(1, 13):
        if k % 3 == 0:
            kind, what, name = 2, 1 + (k + page) % 5, PROPS[1 + (k + page) % 5][0]
        else:
            what = 3 + (k * 2 + page) % 10
            kind, name = 1, INGREDIENTS[what][0]
        num = (5 + k % 4 * 5) * page
        coins = 0 if k % 2 == 0 else 120 * num
        diamonds = 0 if coins else max(2, num // 2)
        rows.append({"id": k, "type": kind, "propid": what, "name": name, "num": num, "jinbi": coins, "zuanshi": diamonds})
    return ["id", "type", "propid", "name", "num", "jinbi", "zuanshi"], rows


# --- garden -------------------------------------------------------------------------------

def first_run_stock():
    """A new player's stock of each ingredient (row 1 of the garden table): at least
    what cooking every pot the clock allows on levels 1 to 3 uses, rounded up to
    fives, so the first levels never end in a restock."""
    rng = random.Random(SEED)
    stock = {}
    for level in range(1, 4):
        dishes = level_dishes(level, rng)
        pool = guest_pool(level, rng)
        model = levelmodel.Level(level, *level_clock(level), 0, pool)
        for side in {s for x in dishes for s in dish_of(x)[0]}:
            stock[side] = stock.get(side, 0) + model.pots() + (GUIDED_POTS if level == 1 else 0)
    return {i: -(-n // 5) * 5 for i, n in stock.items()}


def shoucaishu():
    FIRST_RUN.update(first_run_stock())
    rows = []
    for level in range(1, 16):
        row = {"id": level}
        for i in range(13):
            row[f"shicai{i}"] = 0 if i < 3 else max(20 - (i % 3), FIRST_RUN.get(i, 0)) + 5 * (level - 1)
        row["jinbi"] = 0 if level >= 15 or level >= 10 else 600 * level
        row["zuanshi"] = 0 if level >= 15 or level < 10 else 10 * (level - 8)
        rows.append(row)
    return ["id"] + [f"shicai{i}" for i in range(13)] + ["jinbi", "zuanshi"], rows


def shoucaisudu():
    rows = []
    for level in range(1, 16):
        row = {"id": level}
        for i in range(13):
            row[f"shicai{i}"] = 0 if i < 3 else 600 - 30 * (level - 1) + 20 * (i % 4)
        row["jinbi"] = 0 if level >= 10 else 800 * level
        row["zuanshi"] = 0 if level >= 15 or level < 10 else 12 * (level - 8)
        rows.append(row)
    return ["id"] + [f"shicai{i}" for i in range(13)] + ["jinbi", "zuanshi"], rows


def shoucaikaiqi():
    first_use = {}
    for dish_id in dish_ids():
        for side in dish_of(dish_id)[0]:
            first_use.setdefault(side, unlock_level_of(dish_id))
    rows = [{"id": i, "kaiqi": max(2, first_use.get(i, 2))} for i in range(3, 13)]
    return ["id", "kaiqi"], rows


# --- shop, promotions, texts ----------------------------------------------------------------

def sdprop():
    rows = [
        {"id": 5, "name": PROPS[5][0], "buyrestrictions": 1, "buynumber": 1, "threegains": 0, "price": 20, "icon": PROPS[5][1], "note": "立即恢复30点体力，每日限购。"},
        {"id": 9, "name": "金币袋", "buyrestrictions": 1, "buynumber": 1, "threegains": 0, "price": 20, "icon": "daoju209.png", "note": "获得20000金币，每日限购。"},
        {"id": 1, "name": PROPS[1][0], "buyrestrictions": 0, "buynumber": 1, "threegains": 3, "price": 10, "icon": PROPS[1][1], "note": "让所有等菜的客人立刻吃上火锅。"},
        {"id": 2, "name": PROPS[2][0], "buyrestrictions": 0, "buynumber": 1, "threegains": 3, "price": 5, "icon": PROPS[2][1], "note": "三杯饮料立刻补满。"},
        {"id": 4, "name": PROPS[4][0], "buyrestrictions": 0, "buynumber": 1, "threegains": 3, "price": 8, "icon": PROPS[4][1], "note": "每种食材增加5份。"},
        {"id": 3, "name": PROPS[3][0], "buyrestrictions": 0, "buynumber": 1, "threegains": 3, "price": 12, "icon": PROPS[3][1], "note": "营业时间增加20秒。"},
        {"id": 7, "name": PROPS[7][0], "buyrestrictions": 0, "buynumber": 1, "threegains": 0, "price": 2, "icon": PROPS[7][1], "note": "攒够10颗可以种下祝福树。"},
    ]
    return ["id", "name", "buyrestrictions", "buynumber", "threegains", "price", "icon", "note"], rows


def sdfoodmaterial():
    rows = [{"id": k, "type": i, "name": INGREDIENTS[i][0], "amount": 10, "note": INGREDIENTS[i][4],
             "price": max(2, INGREDIENTS[i][2] // 2), "icon": f"shouji/sj0{i}.png"} for k, i in enumerate(range(3, 13), start=1)]
    return ["id", "type", "name", "amount", "note", "price", "icon"], rows


def sddecoration():
    sets = ["春日套装", "夏夜套装", "金秋套装"]
    rows = []
    for day in range(3):
        for slot_index, slot in enumerate((1, 2, 3, 5)):
            choices = [i for i, d in enumerate(DECORATIONS, start=FIRST_DECORATION) if d[0] == slot]
            dec = choices[(day * 2 + slot_index) % len(choices)]
            quality = DECORATIONS[dec - FIRST_DECORATION][1]
            price = 10 * quality
            rows.append({"everydaytype": day, "id": dec, "type": slot, "zcname": sets[day],
                         "name": DECORATIONS[dec - FIRST_DECORATION][2], "time": 3, "price": price,
                         "icon": f"shangdian/zs{dec}.png", "yuanjia": price * 2,
                         "note": "限时出售，可使用3天。"})
    # The row key (the first column) is the decoration id.
    return ["id", "everydaytype", "type", "zcname", "name", "time", "price", "icon", "yuanjia", "note"], rows


def shop():
    packs = [(1, 6, 60, 0), (2, 30, 300, 30), (3, 98, 980, 120), (4, 198, 1980, 300), (5, 328, 3280, 600), (6, 648, 6480, 1500)]
    rows = [{"id": i, "name": f"{d}钻石", "price": p, "zuanshi": d, "zengsong": extra} for i, p, d, extra in packs]
    return ["id", "name", "price", "zuanshi", "zengsong"], rows


def pingbi():
    # Traditional forms too: a name in them reads the same.
    words = ["管理员", "管理員", "客服", "系统", "系統", "官方", "GM", "admin", "fuck", "傻逼", "去死"]
    return ["id"], [{"id": w} for w in words]


def guanggao():
    rows = [{"id": 1, "type": 1, "name": "首充礼包", "youxianji": 1, "beizhu": "0"},
            {"id": 2, "type": 5, "name": "超值套餐", "youxianji": 3, "beizhu": "0"},
            {"id": 3, "type": 3, "name": "VIP特权", "youxianji": 2, "beizhu": "3"},
            {"id": 4, "type": 4, "name": "新手七日", "youxianji": 4, "beizhu": "7"},
            {"id": 5, "type": 2, "name": "节日活动", "youxianji": 5, "beizhu": "1,1;5,1;10,1"},
            {"id": 6, "type": 5, "name": "每日促销", "youxianji": 6, "beizhu": "0"},
            {"id": 7, "type": 5, "name": "祝福树", "youxianji": 7, "beizhu": "0"}]
    return ["id", "type", "name", "youxianji", "beizhu"], rows


def words():
    return ["id", "name"], [{"id": k, "name": v} for k, v in WORDS.items()]


TABLES = {
    "words": words, "guanka": guanka, "saodang": saodang, "gongneng": gongneng,
    "NPC": npc, "NPCgailv": npcgailv, "pingjia": pingjia,
    "caipu": caipu, "cailiao": cailiao, "daojubiao": daojubiao, "daoju": daoju, "zhuangshi": zhuangshi,
    "viplevel": viplevel, "vip": vip, "libaobiao": libaobiao, "richonglibao": richonglibao,
    "chaozhitaocan": chaozhitaocan, "ditubaoxiang": ditubaoxiang, "prize": prize, "prize_zs": prize_zs,
    "zhufujiangli": zhufujiangli, "chouzuanshi": chouzuanshi, "qiandao": qiandao, "qitiandenglu": qitiandenglu,
    "jishi_1": lambda: jishi(1), "jishi_2": lambda: jishi(2), "jishi_3": lambda: jishi(3),
    "shoucaishu": shoucaishu, "shoucaisudu": shoucaisudu, "shoucaikaiqi": shoucaikaiqi,
    "sdProp": sdprop, "sdFoodmaterial": sdfoodmaterial, "sdDecoration": sddecoration, "shop": shop,
    "pingbi": pingbi, "guanggao": guanggao, "yindao": yindao.table,
}


def all_tables():
    tables = dict(TABLES)
    for index, utensil in enumerate(UTENSILS):
        tables[utensil[1]] = (lambda i=index: utensil_levels(i))
    return tables


def check_catalogue():
    seen = set()
    for sides, _, _, _ in DISHES:
        key = tuple(sorted(sides))
        assert key not in seen, f"two dishes with the sides {key}"
        assert 1 <= len(sides) <= 4 and all(3 <= s <= 12 for s in sides)
        seen.add(key)
    unlocks = [d[3] for d in DISHES]
    assert len(set(unlocks)) == len(unlocks), "one level unlocks one dish at most"
    assert dish_of(101)[0] == (8,) and dish_of(109)[0] == (4, 8) and dish_of(111)[0] == (3, 11)
    assert len(DECORATIONS) == 33
    assert all(s in SHORT for s in range(3, 13))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--out", default=os.path.join(root, "resources", "xml"))
    args = parser.parse_args()
    check_catalogue()
    os.makedirs(args.out, exist_ok=True)
    for name, build in sorted(all_tables().items()):
        columns, rows = build()
        with open(os.path.join(args.out, f"{name}.xml"), "w", encoding="utf-8", newline="\n") as out:
            out.write(render(columns, rows))


if __name__ == "__main__":
    main()
