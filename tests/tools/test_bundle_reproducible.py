"""Generating the bundle twice gives identical files; a run over an existing bundle
rewrites nothing that did not change and removes what it no longer makes."""
import filecmp
import os
import subprocess
import sys
import tempfile

root, built = sys.argv[1], sys.argv[2]
generator = os.path.join(root, "tools", "bundle", "build_bundle.py")


def generate(out):
    run = subprocess.run([sys.executable, "-B", generator, "--out", out], capture_output=True, text=True, timeout=240)
    assert run.returncode == 0, run.stdout + run.stderr
    return run


def files(folder):
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            found[os.path.relpath(path, folder)] = path
    return found


with tempfile.TemporaryDirectory() as tmp:
    first, second = os.path.join(tmp, "first"), os.path.join(tmp, "second")
    generate(first)
    generate(second)
    a, b = files(first), files(second)
    assert a.keys() == b.keys(), sorted(a.keys() ^ b.keys())
    different = [name for name in sorted(a) if not filecmp.cmp(a[name], b[name], shallow=False)]
    assert not different, f"not reproducible: {different}"
    # The build's own bundle came from the same sources.
    mine = files(built)
    for name in sorted(a):
        assert name in mine, f"{name} missing from the build's bundle {built}"
        assert filecmp.cmp(a[name], mine[name], shallow=False), f"{name} differs from the build's bundle"

    # Unchanged files keep their time; a file this run no longer makes goes, others stay.
    times = {name: os.stat(path).st_mtime_ns for name, path in a.items()}
    stale = os.path.join(first, "ui", "stale.png")
    with open(stale, "wb") as f:
        f.write(b"old")
    manifest = os.path.join(first, ".bundle-manifest")
    with open(manifest, "a") as f:
        f.write("ui/stale.png\n")
    foreign = os.path.join(first, "fonts", "copied-by-someone-else.ttf")
    os.makedirs(os.path.dirname(foreign), exist_ok=True)
    with open(foreign, "wb") as f:
        f.write(b"font")
    generate(first)
    assert not os.path.exists(stale), "a file no longer generated was kept"
    assert os.path.exists(foreign), "a file the generator never wrote was removed"
    changed = [name for name, path in files(first).items()
               if name in times and name != ".bundle-manifest" and os.stat(path).st_mtime_ns != times[name]]
    assert not changed, f"rewritten without a change: {changed}"
print("ok")
