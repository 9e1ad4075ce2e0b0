"""Sound effects and music loops synthesised with sox (and encoded with lame), as
tools/bundle/sounds.txt describes them:

    effect sounds/jinbi.wav sox="synth 0.08 square 1319 : synth 0.2 square 1760 fade 0 0.2 0.15"
    music beijing2.mp3 tempo=96
      voice lead sound=pluck gain=-3 notes="D5/1 E5/1 G5/2 R/1 ..."

An effect line gives the sox effects that make it from silence. A music loop is one
or more voices played together; each voice is a list of notes NAME OCTAVE / beats
(C4/1 is a quarter note of middle C, R/2 a half-note rest), and every voice of a loop
lasts the same number of beats, so the loop closes."""
import os
import shutil
import subprocess
import tempfile

from . import records
from .output import BundleError

RATE = 44100
EFFECT_RATE = 22050
NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
SOUNDS = {"pluck", "sine", "triangle", "square", "sawtooth", "noise"}


def _tool(name):
    path = shutil.which(name)
    if path is None:
        raise BundleError(f"the sound generator needs '{name}' (Debian package {name}): run scripts/install-deps.sh")
    return path


def _run(command, where):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise BundleError(f"{where}: {os.path.basename(command[0])} failed: {result.stderr.strip()}")


def _sox(out, rate, effects, where):
    # -R: seeded, so noise and plucks repeat exactly; -D: no dither noise.
    _run([_tool("sox"), "-R", "-D", "-n", "-r", str(rate), "-c", "1", "-b", "16", out] + effects, where)


def frequency(note, where):
    """'A4' -> 440.0; sharps as 'C#5', flats as 'Bb3'."""
    name, rest = note[0], note[1:]
    step = NOTE_STEPS.get(name)
    if rest.startswith("#"):
        step, rest = step + 1 if step is not None else None, rest[1:]
    elif rest.startswith("b"):
        step, rest = step - 1 if step is not None else None, rest[1:]
    if step is None or not rest.isdigit():
        raise BundleError(f"{where}: '{note}' is no note (C4, F#5, Bb3 or R for a rest)")
    return 440.0 * 2 ** ((step + 12 * (int(rest) - 4)) / 12)


def parse_notes(text, where):
    """'D5/1 R/0.5' -> [(frequency or None, beats)]."""
    notes = []
    for word in text.split():
        name, sep, beats = word.partition("/")
        try:
            length = float(beats) if sep else 1.0
        except ValueError:
            length = -1
        if length <= 0:
            raise BundleError(f"{where}: '{word}' needs a positive length in beats after '/'")
        notes.append((None if name == "R" else frequency(name, where), length))
    if not notes:
        raise BundleError(f"{where}: a voice without notes")
    return notes


def _voice_effects(notes, seconds_per_beat, sound):
    """sox effect chains, one per note, joined end to end."""
    effects = []
    for i, (freq, beats) in enumerate(notes):
        length = beats * seconds_per_beat
        if i:
            effects.append(":")
        if freq is None:
            effects += ["synth", f"{length:.4f}", "sine", "0"]
            continue
        if sound == "noise":
            # A short hit, then silence to the end of the note.
            hit = min(length, 0.05)
            effects += ["synth", f"{hit:.4f}", "whitenoise", "highpass", "3000", "fade", "q", "0.001", f"{hit:.4f}",
                        f"{hit * 0.9:.4f}", "pad", "0", f"{length - hit:.4f}"]
            continue
        effects += ["synth", f"{length:.4f}", sound, f"{freq:.3f}", "fade", "q", "0.005", f"{length:.4f}",
                    f"{length * 0.9:.4f}"]
    return effects


def _output_name(record, form, extension):
    if len(record.words) != 2:
        record.fail(f"expected '{form}'")
    name = record.words[1]
    if not name.endswith(extension):
        record.fail(f"{record.words[0]} is written as {extension}")
    return name


def _music(record, tmp):
    name = _output_name(record, "music <file>.mp3 tempo=...", ".mp3")
    tempo = record.number("tempo")
    bitrate = record.integer("kbps", 96)
    reverb = record.number("reverb", 30)
    if tempo <= 0:
        record.fail("'tempo' must be positive")
    seconds_per_beat = 60.0 / tempo
    voices, beats = [], None
    for i, voice in enumerate(record.children):
        if len(voice.words) != 2 or voice.words[0] != "voice":
            voice.fail("expected 'voice <name> sound=... notes=\"...\"'")
        sound = voice.choice("sound", sorted(SOUNDS), "pluck")
        notes = parse_notes(voice.text("notes"), voice.where())
        total = sum(b for _, b in notes)
        if beats is not None and abs(total - beats) > 1e-6:
            voice.fail(f"the voice lasts {total:g} beats, the first voice {beats:g}: the loop would not close")
        beats = total
        path = os.path.join(tmp, f"voice{i}.wav")
        _sox(path, RATE, _voice_effects(notes, seconds_per_beat, sound) + ["gain", f"{voice.number('gain', 0):g}"],
             voice.where())
        voices.append(path)
        voice.check_used()
    if not voices:
        record.fail("a music loop needs at least one voice")
    mixed = os.path.join(tmp, "mix.wav")
    command = [_tool("sox"), "-R", "-D"] + (["-m"] if len(voices) > 1 else []) + voices + [mixed]
    if reverb > 0:
        command += ["reverb", f"{reverb:g}"]
    # The loop's exact length (reverb adds a tail), then a safe level.
    command += ["trim", "0", f"{beats * seconds_per_beat:.4f}", "gain", "-n", "-1.5"]
    _run(command, record.where())
    encoded = os.path.join(tmp, "music.mp3")
    _run([_tool("lame"), "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate), mixed, encoded], record.where())
    with open(encoded, "rb") as f:
        data = f.read()
    record.check_used()
    return name, data


def _effect(record, tmp):
    name = _output_name(record, 'effect <file>.wav sox="..."', ".wav")
    raw = os.path.join(tmp, "raw.wav")
    out = os.path.join(tmp, "effect.wav")
    _sox(raw, EFFECT_RATE, record.text("sox").split(), record.where())
    # A pass of its own: effects after a ':' would apply to the last part only.
    _run([_tool("sox"), "-R", "-D", raw, out, "gain", "-n", f"{record.number('level', -3):g}"], record.where())
    with open(out, "rb") as f:
        data = f.read()
    record.check_used()
    return name, data


def _make(record, tmp):
    kind = record.words[0] if record.words else ""
    if kind == "effect":
        if record.children:
            record.fail("an effect has nothing indented under it")
        return _effect(record, tmp)
    if kind == "music":
        return _music(record, tmp)
    record.fail("expected 'effect' or 'music'")


def build(source, bundle):
    """Each sound is made in a folder of its own, several at a time (sox and lame do the
    work in processes of their own); the bundle gets them in the source's order."""
    from concurrent.futures import ThreadPoolExecutor

    sounds = records.load(source, os.path.relpath(source, os.path.dirname(os.path.dirname(source))))
    with tempfile.TemporaryDirectory(prefix="bundle-sounds-") as tmp:
        folders = [os.path.join(tmp, str(i)) for i in range(len(sounds))]
        for folder in folders:
            os.mkdir(folder)
        with ThreadPoolExecutor(max_workers=4) as pool:
            made = [pool.submit(_make, record, folder) for record, folder in zip(sounds, folders)]
            for future in made:
                name, data = future.result()
                bundle.write(name, data)
