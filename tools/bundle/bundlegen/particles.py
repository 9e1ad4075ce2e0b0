"""Particle property lists from tools/bundle/particles.txt: one 'particle <file>.plist'
line per effect with the plist's own keys (the particle system's configuration keys),
checked by name and type. texture= names a picture of the bundle beside the plist
(written as "textureFileName"); embed=1 puts it into the plist instead
("textureImageData": base64 of the gzip-compressed PNG)."""
import base64
import gzip
import posixpath

from . import records

FLOATS = (
    "angle angleVariance duration startColorRed startColorGreen startColorBlue startColorAlpha "
    "startColorVarianceRed startColorVarianceGreen startColorVarianceBlue startColorVarianceAlpha "
    "finishColorRed finishColorGreen finishColorBlue finishColorAlpha finishColorVarianceRed "
    "finishColorVarianceGreen finishColorVarianceBlue finishColorVarianceAlpha startParticleSize "
    "startParticleSizeVariance finishParticleSize finishParticleSizeVariance sourcePositionx sourcePositiony "
    "sourcePositionVariancex sourcePositionVariancey rotationStart rotationStartVariance rotationEnd "
    "rotationEndVariance gravityx gravityy speed speedVariance radialAcceleration radialAccelVariance "
    "tangentialAcceleration tangentialAccelVariance maxRadiusVariance minRadiusVariance "
    "rotatePerSecondVariance particleLifespan particleLifespanVariance maxRadius minRadius rotatePerSecond").split()
INTEGERS = "maxParticles blendFuncSource blendFuncDestination emitterType yCoordFlipped".split()
BOOLEANS = ["rotationIsDir"]
STRINGS = ["configName"]
REQUIRED = ["maxParticles", "particleLifespan", "emitterType"]


def _value(record, key):
    if key in FLOATS:
        return record.number(key)
    if key in INTEGERS:
        return record.integer(key)
    if key in BOOLEANS:
        return record.flag(key)
    return record.text(key)


def particle(record, bundle):
    if len(record.words) != 2 or record.words[0] != "particle" or record.children:
        record.fail("expected 'particle <file>.plist key=value...'")
    name = record.words[1]
    if not name.endswith(".plist"):
        record.fail("particle files end in .plist")
    for key in REQUIRED:
        if not record.has(key):
            record.fail(f"'{key}' is required")
    plist = {}
    for key in sorted(record.attrs):
        if key in ("texture", "embed"):
            continue
        if key not in FLOATS + INTEGERS + BOOLEANS + STRINGS:
            record.fail(f"unknown particle key '{key}'")
        plist[key] = _value(record, key)
    if plist["emitterType"] not in (0, 1):
        record.fail("'emitterType' is 0 (gravity) or 1 (radius)")
    if plist["particleLifespan"] <= 0:
        record.fail("'particleLifespan' must be positive")
    texture = record.text("texture")
    folder = posixpath.dirname(name)
    if posixpath.dirname(texture) != folder:
        record.fail(f"the texture {texture} must lie beside the plist, in {folder or 'the bundle root'}/")
    data = bundle.written.get(texture)
    if data is None:
        record.fail(f"'{texture}' is no picture of the bundle (tools/bundle/art)")
    if record.flag("embed", False):
        plist["textureFileName"] = ""
        plist["textureImageData"] = base64.b64encode(gzip.compress(data, mtime=0)).decode("ascii")
    else:
        plist["textureFileName"] = posixpath.basename(texture)
    plist.setdefault("blendFuncSource", 770)
    plist.setdefault("blendFuncDestination", 1)
    record.check_used()
    bundle.write_plist(name, plist)


def build(source, bundle):
    for record in records.load(source, posixpath.basename(source)):
        particle(record, bundle)
