"""The few values of the game's data tables the server needs for a new player."""
import os
import xml.etree.ElementTree as ET

INGREDIENTS = 13
FIRST_DECORATION = 2001
# A map chest's prize types, and the prop that is coins.
PRIZE_PROP, PRIZE_DECORATION, PRIZE_INGREDIENT = 1, 2, 3
COIN_PROP = 9
# Utensils 1 to 14; from the ninth on (the chairs) they share a row of the utensil table.
UTENSILS = 14
LAST_UTENSIL_ROW = 9


def _rows(resources, name):
    path = os.path.join(resources, "xml", name + ".xml")
    try:
        return ET.parse(path).getroot().findall("RECORD")
    except (OSError, ET.ParseError) as error:
        raise SystemExit("gameserver: cannot read %s: %s" % (path, error))


def _int(text, default=0):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def chest_reward(row):
    """What claiming a map chest adds: (group, member, amount) of the upload document."""
    reward = [("gamedata", "zuanshi", _int(row.get("zhuanshi")))]
    prize = (row.get("prize") or "").split(",")
    item, count = _int(prize[0]), _int(prize[1]) if len(prize) > 1 else 0
    kind = _int(row.get("type"))
    if kind == PRIZE_PROP:
        reward.append(("gamedata", "jinbi", count) if item == COIN_PROP else ("daoju", str(item), count))
    elif kind == PRIZE_INGREDIENT:
        reward.append(("cailiao", str(item), count))
    elif kind == PRIZE_DECORATION:
        # The claim adds a second to the decoration, which makes it owned.
        reward.append(("zhuangshi", str(item - FIRST_DECORATION), 1))
    return reward


def utensil_row(utensil):
    """The utensil table's row of a utensil (1 to 14): the chairs share the last one."""
    return 1000 + min(utensil, LAST_UTENSIL_ROW)


def upgrade_prices(resources):
    """The coins each utensil's upgrade costs: {(utensil, level): coins} of the upgrade
    from that level, as the upgrade screen sells it (the utensil table's row of the
    utensil names its kind's level table; the next level's row holds the price)."""
    kinds = {row.get("id"): row.get("image") or "" for row in _rows(resources, "daoju")}
    prices, tables = {}, {}
    for utensil in range(1, UTENSILS + 1):
        kind = kinds.get(str(utensil_row(utensil)), "")
        if not kind:
            continue
        if kind not in tables:
            tables[kind] = {_int(row.get("id"), -1): _int(row.get("jinbi"), -1) for row in _rows(resources, kind)}
        for level, coins in tables[kind].items():
            if level >= 1 and coins >= 0:
                prices[(utensil, level - 1)] = coins
    return prices


class Tables:
    """Ingredient stocks of a new player (row 1 of the garden capacity table, the two
    soup bases at 100), the number of map chests and their rewards, the price of each
    utensil's upgrade from each level, the extra friends of each VIP
    level ("viptq_6"), the nickname rules' banned words and default nickname, and the
    daily sign-in's rewards."""

    def __init__(self, resources):
        self.resources = resources
        first = next((row for row in _rows(resources, "shoucaishu") if row.get("id") == "1"), None)
        self.ingredients = {}
        for ingredient in range(1, INGREDIENTS):
            stock = _int(first.get("shicai%d" % ingredient)) if first is not None else 0
            self.ingredients[ingredient] = 100 if ingredient in (1, 2) else stock
        chests = _rows(resources, "ditubaoxiang")
        self.chests = len(chests)
        self.chest_rewards = {_int(row.get("id")): chest_reward(row) for row in chests}
        self.upgrade_prices = upgrade_prices(resources)
        self.vip_friends = {_int(row.get("viplevel")): _int(row.get("viptq_6")) for row in _rows(resources, "viplevel")}
        self.banned_words = [row.get("id", "") for row in _rows(resources, "pingbi")]
        words = {row.get("id"): row.get("name", "") for row in _rows(resources, "words")}
        self.default_nickname = words.get("yonghumorenmingzi", "")
        # The daily sign-in's rewards by row id ((month % 3) * 100 + the month's count):
        # (count, type, type2, the VIP level from which the count doubles).
        self.signin_rewards = {_int(row.get("id")): (_int(row.get("number")), _int(row.get("type")),
                                                     _int(row.get("type2")), _int(row.get("vip_num")))
                               for row in _rows(resources, "qiandao")}
