"""The game's warm palette. Sources name colours by these names or as #rrggbb."""
from .output import BundleError

COLOURS = {
    # panels and paper
    "cream": (255, 243, 214),
    "paper": (255, 250, 236),
    "sand": (246, 222, 176),
    "wheat": (238, 198, 132),
    # wood and borders
    "wood": (177, 106, 58),
    "walnut": (122, 68, 36),
    "cocoa": (92, 50, 26),
    # buttons and accents
    "orange": (250, 146, 38),
    "tangerine": (255, 178, 62),
    "tomato": (232, 76, 52),
    "chili": (196, 40, 36),
    "honey": (255, 204, 64),
    "gold": (246, 180, 20),
    "leaf": (112, 180, 60),
    "jade": (52, 160, 110),
    "sky": (88, 170, 230),
    "plum": (150, 70, 140),
    # neutral
    "white": (255, 255, 255),
    "ink": (72, 40, 20),
    "stone": (168, 160, 150),
    "ash": (210, 204, 196),
    "black": (0, 0, 0),
    # soups
    "broth": (246, 214, 150),
    "redoil": (214, 64, 30),
}


def colour(value, where="palette"):
    """(r, g, b) of a palette name or of #rrggbb."""
    if value in COLOURS:
        return COLOURS[value]
    if len(value) == 7 and value[0] == "#":
        try:
            return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
        except ValueError:
            pass
    raise BundleError(f"{where}: '{value}' is no palette colour and no #rrggbb")


def darker(rgb, factor=0.72):
    return tuple(max(0, int(c * factor)) for c in rgb)


def lighter(rgb, amount=0.35):
    return tuple(min(255, int(c + (255 - c) * amount)) for c in rgb)
