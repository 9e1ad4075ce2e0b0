"""How a device's progress meets the server's copy.

A device keeps, beside its values, its base: the server's values as of its last
acknowledged upload (or of the copy it last took). An upload carries, for each member
that changed, the device's value and its base value; the server merges that change with
whatever it booked since (another device's uploads, a paid path's price and goods), one
member at a time, by the member's kind:

- count (coins, diamonds, VIP experience, props, ingredients, decoration time): both
  sides' changes add;
- max (levels, stars, unlocks, VIP level, map chests, utensil levels): the larger;
- set (avatar, name, a decoration's timer state): the device's, since it changed it;
- stamina: both sides' changes add, but regrowth on two devices never lifts it past the
  larger of the cap and either side's value (stamina is time, not progress);
- daily (a shop's purchases left today, day * 100 + left): the later day's, and within
  one day the fewer left, so a purchase on either device counts.

The game runs the same rules (game/player/ProgressMerge.cpp); both test the same table.
"""

COUNT, MAX, SET, STAMINA, DAILY = "count", "max", "set", "stamina", "daily"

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

# A decoration's timer state ("sj<n>"): 0 not owned, 1 owned and not started, 2 expired,
# else the time it started.
DECORATION_UNOWNED, DECORATION_OWNED, DECORATION_EXPIRED = 0, 1, 2


def kind(group, member):
    """The merge kind of an uploaded member."""
    if group == "gamedata":
        return MAX if member.startswith("baoxiang") else _GAMEDATA_KINDS.get(member, SET)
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
        return min(device, server) if device // 100 == server // 100 else max(device, server)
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

