"""How a device's progress meets the server's copy.

A device keeps, beside its values, its base: the server's values as of its last
acknowledged upload (or of the copy it last took). An upload carries, for each member
that changed, the device's value and its base value; the server merges that change with
whatever it booked since (another device's uploads, a paid path's price and goods), one
member at a time, by the member's kind:

- count (coins, diamonds, VIP experience, props, ingredients, decoration time): both
  sides' changes add;
- max (levels, stars, unlocks, VIP level, utensil levels): the larger;
- set (avatar, name, a decoration's timer state): the device's, since it changed it;
- stamina: both sides' changes add, but regrowth on two devices never lifts it past the
  larger of the cap and either side's value (stamina is time, not progress);
- daily (a shop's purchases left today, day * 100 + left): the later day's; within the
  base's day both sides' changes add (purchases and VIP raises alike); within a day both
  sides began anew, the fewer left;
- chest (a map chest: locked, ready, claimed): the further on; a chest both sides claimed
  since the base pays once (repeated_claims);
- a running utensil upgrade ("shengji": index_<n>, kaishi_<n>, time_<n>) moves whole:
  the device's where it changed any of the three, else the server's (changed_units);
  an upgrade both sides bought since the base (the same level's) is paid once
  (repeated_upgrades), and one running from a level the merge passed is over
  (upgrades_passed): the other side finished that step.

The game runs the same rules (game/player/ProgressMerge.cpp); both test the same table.
"""

COUNT, MAX, SET, STAMINA, DAILY, CHEST = "count", "max", "set", "stamina", "daily", "chest"

# Stamina regrows to this on its own; more only comes bought.
STAMINA_CAP = 30

_GAMEDATA_KINDS = {
    "jinbi": COUNT,
    "zuanshi": COUNT,
    "jileivipzuanshi": COUNT,
    "tili": STAMINA,
    "vip_level": MAX,
    "level": MAX,
    "allstars": MAX,
    "touxiang": SET,
    "name": SET,
}

_GROUP_KINDS = {"daoju": COUNT, "cailiao": COUNT, "chuju": MAX, "guanka_xing": MAX}

# A map chest's states; the ranks say how far each is on.
CHEST_LOCKED, CHEST_CLAIMED, CHEST_READY = 0, 1, 2
_CHEST_RANK = {CHEST_LOCKED: 0, CHEST_READY: 1, CHEST_CLAIMED: 2}

# A decoration's timer state ("sj<n>"): 0 not owned, 1 owned and not started, 2 expired,
# else the time it started.
DECORATION_UNOWNED, DECORATION_OWNED, DECORATION_EXPIRED = 0, 1, 2


def kind(group, member):
    """The merge kind of an uploaded member."""
    if group == "gamedata":
        return CHEST if member.startswith("baoxiang") else _GAMEDATA_KINDS.get(member, SET)
    if group == "zhuangshi":
        return SET if member.startswith("sj") else COUNT
    if group == "shop":
        return DAILY if member.startswith("djgmsxid_") else MAX
    return _GROUP_KINDS.get(group, SET)


def merge(member_kind, base, device, server, low=0, high=2 ** 31 - 1):
    """The merged value of one member: base is what the device last had acknowledged,
    device what it holds now, server what the server holds now (None: the server has
    booked nothing of it since, so it stands at base)."""
    if server is None:
        server = base
    if member_kind == MAX:
        return max(device, server)
    if member_kind == DAILY:
        return _daily(base, device, server)
    if member_kind == CHEST:
        return device if _CHEST_RANK.get(device, 0) >= _CHEST_RANK.get(server, 0) else server
    if member_kind == SET:
        return device if device != base else server
    if not all(isinstance(value, int) for value in (base, device, server)):
        return device if device != base else server
    merged = server + device - base
    if member_kind == STAMINA and device > base:
        merged = min(merged, max(STAMINA_CAP, device, server))
    return max(low, min(high, merged))


def mend_decorations(members):
    """A decoration the merge left expired while time was added to it on the other side is
    owned again (not started), so the added time is not lost with the old expiry."""
    for member, value in list(members.items()):
        if member.startswith("sj") or not isinstance(value, int) or value <= 0:
            continue
        timer = "sj" + member
        if members.get(timer) in (DECORATION_UNOWNED, DECORATION_EXPIRED):
            members[timer] = DECORATION_OWNED
    return members



def _daily(base, device, server):
    day = device // 100
    if day != server // 100:
        return max(device, server)
    if base // 100 != day:
        # Both began the day anew: what either spent of it counts.
        return min(device, server)
    return max(day * 100, min(day * 100 + 99, server + device - base))


def repeated_claims(bases, device, held):
    """The map chests ("baoxiang<n>" of "gamedata") this upload claims that the server
    holds claimed since the device's base: their rewards go back once."""
    repeated = []
    for member, value in device.items():
        if not member.startswith("baoxiang") or value != CHEST_CLAIMED or member not in bases:
            continue
        if bases[member] != CHEST_CLAIMED and held.get(member) == CHEST_CLAIMED:
            repeated.append(member)
    return repeated


def upgrade_unit(member):
    """The utensil an upgrade member ("index_3", "kaishi_3", "time_3") is of."""
    return member.rsplit("_", 1)[-1]


def changed_units(device, bases):
    """The upgrades of which the device changed any member since its base: they are the
    device's whole."""
    return {upgrade_unit(member) for member, value in device.items()
            if not isinstance(bases, dict) or member not in bases or bases[member] != value}


def _level(value):
    """A stored or sent utensil level or running flag; None for anything else."""
    return value if isinstance(value, int) and not isinstance(value, bool) and 0 <= value <= 2 ** 31 - 1 else None


def upgrades_bought(level, running):
    """How far a utensil's upgrades are bought: its level, one more while one runs."""
    return level + (1 if running else 0)


def _upgrade_groups(bases, device):
    """An upload's running upgrades and utensil levels with their bases, as (sent,
    sent_bases, levels, level_bases); None when it sends no upgrade with its base."""
    sent, sent_bases = device.get("shengji"), bases.get("shengji")
    if not isinstance(sent, dict) or not isinstance(sent_bases, dict):
        return None
    levels, level_bases = device.get("chuju"), bases.get("chuju")
    return (sent, sent_bases, levels if isinstance(levels, dict) else {},
            level_bases if isinstance(level_bases, dict) else {})


def repeated_upgrades(bases, device, held, prices):
    """The utensil upgrades this upload bought that the server holds bought since the
    device's base as well, each as (utensil, level it went up from): the device's price
    of each goes back once. bases and device are the upload's base and document (their
    "chuju" and "shengji" groups), held the server's groups, prices {(utensil, level):
    coins}. A device sends its level when it changed; one it did not send stands at
    the level the server holds."""
    groups = _upgrade_groups(bases, device)
    if groups is None:
        return []
    sent, sent_bases, levels, level_bases = groups
    held_levels, held_units = held.get("chuju", {}), held.get("shengji", {})
    repeated = []
    for unit in changed_units(sent, sent_bases):
        index = "index_" + unit
        held_level = _level(held_levels.get(unit, 0))
        base_level = _level(level_bases.get(unit, held_level))
        device_level = _level(levels.get(unit, base_level))
        flags = (_level(sent_bases.get(index)), _level(sent.get(index)), _level(held_units.get(index, 0)))
        if None in (held_level, base_level, device_level) + flags or not unit.isdigit():
            continue
        base = upgrades_bought(base_level, flags[0])
        both = min(upgrades_bought(device_level, flags[1]), upgrades_bought(held_level, flags[2]))
        for level in range(base, both):
            if (int(unit), level) not in prices:
                break
            repeated.append((int(unit), level))
    return repeated


def upgrades_passed(bases, device, held):
    """The utensils whose upgrade this upload sends running from a level below the one
    the server holds after the merge (held): the other side finished that step, so the
    upgrade is over. Only where the device's level is known (sent, or its base)."""
    groups = _upgrade_groups(bases, device)
    if groups is None:
        return []
    sent, sent_bases, levels, level_bases = groups
    passed = []
    for unit in changed_units(sent, sent_bases):
        level = _level(levels.get(unit, level_bases.get(unit)))
        merged = _level(held.get("chuju", {}).get(unit))
        if sent.get("index_" + unit) == 1 and level is not None and merged is not None and level < merged:
            passed.append(unit)
    return passed
