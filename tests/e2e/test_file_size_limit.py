"""Under a file-size limit too small for the settings store the game does not die of the
limit's signal: the writes fail, the game runs on with its values in memory and tells
the player that progress is not saved."""
import resource
import subprocess

from savlen_e2e import ENVIRONMENT, Run, Savlen

LIMIT = 4096


def limited():
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))


game = Savlen.from_argv()
with game.session() as s:
    command, paths = s._command(120, None, None, None, None)
    result = subprocess.run(command, env=ENVIRONMENT, capture_output=True, text=True, timeout=240,
                            preexec_fn=limited)
    run = Run(result, paths)
    assert result.returncode >= 0, "ended by signal %d: %s" % (-result.returncode, run.describe())
    run.ok()
    assert run.logged("settings are kept in memory only and will not survive this run"), run.describe()
    assert run.logged("the player is told about the save: 存档无法打开，本次进度不保存"), run.describe()
print("ok")
