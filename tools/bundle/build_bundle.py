#!/usr/bin/python3
"""Builds the game's resource bundle: the committed files of resources/ plus every
generated resource (pictures and sprite sheets, sounds, layouts, armatures,
particles), written into one folder. Same input, same bytes.

    build_bundle.py --out build/release/resources [--preview DIR] [--binary DIR] [--stamp FILE]

--binary writes the binary (".csb") twin of every layout and armature into DIR, for the
readers' tests and the fuzzing corpus; the game loads the JSON forms.
"""
import argparse
import json
import os
import sys
import warnings

# cairosvg asks the locale module in a way Python 3.11 deprecates; nothing to act on.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="cairosvg")

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from bundlegen import armatures, catalogue, csb, layouts, particles, sounds  # noqa: E402
from bundlegen import preview as preview_module  # noqa: E402
from bundlegen.output import Bundle, BundleError  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))


def copy_sources(source, bundle):
    """The hand-made files of resources/, as they are."""
    if not os.path.isdir(source):
        return
    for folder, dirs, files in os.walk(source):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source).replace(os.sep, "/")
            with open(path, "rb") as f:
                bundle.write(relative, f.read())


def write_binary(bundle, folder):
    """Layouts stored, armatures zlib-compressed: both forms of the container are read."""
    written = 0
    for name in sorted(bundle.written):
        if not name.endswith(".ExportJson"):
            continue
        value = json.loads(bundle.written[name])
        if name.startswith("animation/"):
            data = csb.armature_document(value, compressed=True)
        else:
            data = csb.document(value)
        path = os.path.join(folder, name[:-len(".ExportJson")] + ".csb")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        try:
            with open(path, "rb") as f:
                if f.read() == data:
                    written += 1
                    continue
        except OSError:
            pass
        with open(path, "wb") as f:
            f.write(data)
        written += 1
    return written


def build(source, out, preview):
    bundle = Bundle(out)
    copy_sources(source, bundle)
    pictures = catalogue.Catalogue().build(os.path.join(HERE, "art"), bundle)
    sounds.build(os.path.join(HERE, "sounds.txt"), bundle)
    screens = layouts.build(os.path.join(HERE, "layouts"), pictures.index, bundle, pictures.sizes)
    particles.build(os.path.join(HERE, "particles.txt"), bundle)
    armatures.build(os.path.join(HERE, "armatures"), pictures.index, pictures.sizes, bundle)
    bundle.finish()
    if preview:
        # The three kinds of preview are independent: drawn side by side.
        from concurrent.futures import ThreadPoolExecutor
        with ThreadPoolExecutor(max_workers=3) as pool:
            jobs = [pool.submit(pictures.contact_sheets, preview),
                    pool.submit(preview_module.write, screens, bundle, preview),
                    pool.submit(preview_module.write_armatures, bundle, preview)]
            sheets = [path for job in jobs for path in job.result()]
        print(f"bundle: {len(bundle.written)} files in {out}; {len(sheets)} previews in {preview}")
    return bundle


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", default=os.path.join(ROOT, "resources"), help="committed resources folder")
    parser.add_argument("--out", required=True, help="bundle folder to write")
    parser.add_argument("--preview", help="folder for contact sheets of the pictures")
    parser.add_argument("--binary", help="folder for the binary twins of the layouts and armatures")
    parser.add_argument("--stamp", help="file touched after a successful build")
    args = parser.parse_args()
    try:
        bundle = build(args.source, args.out, args.preview)
        if args.binary:
            write_binary(bundle, args.binary)
    except (BundleError, csb.CsbError) as error:
        print(f"bundle: {error}", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(f"{len(bundle.written)} files\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
