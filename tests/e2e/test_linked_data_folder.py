"""A data folder reached through a symbolic link saves: --data-dir naming a linked folder,
and one whose parent is a link (a linked home or ~/.local). Two starts each: the first
writes the settings store in the real folder, the second reads it back (the device id
stays) and keeps its last good copy there; neither says the progress is not saved. A
store file that is itself a link is still refused, and the player told."""
import contextlib
import os
import sqlite3

from savlen_e2e import Savlen

STORE = "UserDefaults.sqlite"
UNSAVED = "will not survive this run"
TOLD = "the player is told about the save"


def stored(folder):
    with contextlib.closing(sqlite3.connect(f"file:{os.path.join(folder, STORE)}?mode=ro", uri=True)) as db:
        return dict(db.execute("SELECT key, value FROM defaults"))


def two_starts(s, data_dir, real):
    s.data_dir = data_dir
    path = os.path.join(real, STORE)
    first = s.run(frames=30).ok()
    assert not first.logged(UNSAVED) and not first.logged(TOLD), first.describe()
    assert os.path.isfile(path) and not os.path.islink(path), os.listdir(real)
    device = stored(real).get("uuid")
    assert device is not None, stored(real)

    second = s.run(frames=30).ok()
    assert not second.logged(UNSAVED) and not second.logged(TOLD), second.describe()
    assert stored(real).get("uuid") == device, "the second start read the store back"
    copy = path + ".lastgood"
    assert os.path.isfile(copy) and not os.path.islink(copy), os.listdir(real)
    return path


game = Savlen.from_argv()
with game.session() as s:
    # --data-dir names a link to the real data folder.
    real = os.path.join(s.folder, "real-data")
    os.makedirs(real)
    linked = os.path.join(s.folder, "linked-data")
    os.symlink(real, linked)
    path = two_starts(s, linked, real)

    # A store file that is itself a link stays refused, and the player is told.
    elsewhere = os.path.join(s.folder, "elsewhere.sqlite")
    os.rename(path, elsewhere)
    os.symlink(elsewhere, path)
    refused = s.run(frames=30).ok()
    assert refused.logged("a symbolic link stands in the settings file's place"), refused.describe()
    assert refused.logged(TOLD), refused.describe()

with game.session() as s:
    # The data folder's parent is a link (a linked home folder).
    home = os.path.join(s.folder, "real-home")
    real = os.path.join(home, "savlen")
    os.makedirs(real)
    linked_home = os.path.join(s.folder, "home")
    os.symlink(home, linked_home)
    two_starts(s, os.path.join(linked_home, "savlen"), real)
print("ok")
