"""Many workbooks on a Dask scheduler (a dask.distributed cluster included).

    import kelda.dask
    frame = kelda.dask.read_excel("reports/*.xls")      # one partition per file
    outcomes = kelda.dask.convert(paths, "out/")        # as `kelda convert --out-dir`
"""
import glob as _glob
import os
import shutil
import subprocess


def _paths(paths_or_glob):
    if isinstance(paths_or_glob, (str, os.PathLike)):
        found = sorted(_glob.glob(os.fspath(paths_or_glob)))
        if not found:
            raise FileNotFoundError("no file matches %s" % os.fspath(paths_or_glob))
        return found
    return [os.fspath(p) for p in paths_or_glob]


def _read_partition(path, sheet_name, kwargs):
    from .frames import read_excel
    return read_excel(path, sheet_name=sheet_name, **kwargs)


def read_excel(paths_or_glob, sheet_name=0, **kwargs):
    """A dask DataFrame with one partition per file: partition i is what
    kelda.read_excel(paths[i], sheet_name, **kwargs) gives. The files' frames need not
    share their columns; the first one is read at once for the frame's metadata."""
    import dask.dataframe as dd
    paths = _paths(paths_or_glob)
    return dd.from_map(_read_partition, paths, sheet_name=sheet_name, kwargs=kwargs,
                       enforce_metadata=False)


def _tool():
    """The kelda command: $KELDA_TOOL, beside the library (build/tools or PREFIX/bin), or
    on the PATH."""
    from . import library
    env = os.environ.get("KELDA_TOOL")
    if env:
        return env
    lib = getattr(library(), "_name", "")
    here = os.path.dirname(os.path.abspath(lib)) if os.sep in lib else ""
    for candidate in (os.path.join(here, "tools", "kelda"),
                      os.path.join(here, "..", "bin", "kelda")):
        if here and os.access(candidate, os.X_OK):
            return os.path.normpath(candidate)
    found = shutil.which("kelda")
    if not found:
        raise FileNotFoundError("the kelda command is not found; set KELDA_TOOL")
    return found


def _convert_one(path, out_dir, tool):
    os.makedirs(out_dir, exist_ok=True)
    stem = os.path.splitext(os.path.basename(path))[0]
    output = os.path.join(out_dir, stem + ".xls")
    done = subprocess.run([tool, "convert", path, "-o", output], capture_output=True,
                          text=True, errors="replace")
    return {"input": path, "output": output if done.returncode == 0 else None,
            "exit_code": done.returncode, "ok": done.returncode == 0,
            "message": (done.stderr or done.stdout).strip()}


def convert(paths, out_dir, client=None):
    """Converts each file to BIFF8 as `kelda convert IN -o OUT_DIR/NAME.xls` does, one task
    per file on the current Dask scheduler (or `client`); returns one outcome per file, in
    order: {"input", "output" (None on failure), "ok", "exit_code", "message"}."""
    import dask
    tool = _tool()
    out_dir = os.path.abspath(os.fspath(out_dir))
    tasks = [dask.delayed(_convert_one)(p, out_dir, tool) for p in _paths(paths)]
    if client is not None:
        return client.gather(client.compute(tasks))
    return list(dask.compute(*tasks))
