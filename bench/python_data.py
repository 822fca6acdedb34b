"""The Python data path beside its peers (bench/PYTHON.md): W1 and W2 into a DataFrame with
kelda.read_excel and pandas.read_excel(engine="xlrd") (and `kelda cat` to /dev/null for
reference), Sheet.row_values over W1 with Kelda and xlrd, and a 65,536 x 20 frame written with
kelda.to_excel and with pandas' xlwt engine. Each run is a process of its own, timed in the
process (the work alone) and from outside (wall, peak RSS).

Usage: python_data.py BUILD_DIR [ROUNDS] [MARKDOWN]"""
import datetime
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile

PY = "/usr/bin/python3"
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

PRELUDE = """
import sys, time, warnings
warnings.simplefilter("ignore")
import pandas.compat._optional as optional
optional.VERSIONS["xlrd"] = "1.2.0"   # Debian's pandas asks for xlrd 2; its .xls reading is 1.2's
import numpy as np, pandas as pd
path = sys.argv[1]
"""

TASKS = {
    ("read into a DataFrame", "kelda.read_excel"):
        "import kelda\nt=time.perf_counter()\nf=kelda.read_excel(path)\n",
    ("read into a DataFrame", "pandas.read_excel(engine='xlrd')"):
        "t=time.perf_counter()\nf=pd.read_excel(path, engine='xlrd')\n",
    ("row_values of every row", "kelda.open_workbook"):
        "import kelda\nt=time.perf_counter()\nb=kelda.open_workbook(path)\ns=b.sheet_by_index(0)\n"
        "rows=[s.row_values(r) for r in range(s.nrows)]\n",
    ("row_values of every row", "xlrd.open_workbook"):
        "import xlrd\nt=time.perf_counter()\nb=xlrd.open_workbook(path)\ns=b.sheet_by_index(0)\n"
        "rows=[s.row_values(r) for r in range(s.nrows)]\n",
    ("write a 65,536 x 20 frame", "kelda.to_excel"):
        "import kelda\nframe=pd.read_pickle(path)\nt=time.perf_counter()\n"
        "kelda.to_excel(frame, sys.argv[2], index=False, header=False)\n",
    ("write a 65,536 x 20 frame", "DataFrame.to_excel(engine='xlwt')"):
        "frame=pd.read_pickle(path)\nt=time.perf_counter()\n"
        "frame.to_excel(sys.argv[2], engine='xlwt', index=False, header=False)\n",
}
FINISH = "print('in-process %.4f s' % (time.perf_counter() - t), file=sys.stderr)\n"

# The least any reader can take to hand over W2's frame: its distinct texts made into str
# (from their bytes already in memory, a piece at a time and split at NULs, the fastest way
# measured) and its object block gathered from them, with nothing read from a file.
W2_OBJECTS = """import codecs
blob = open(path + '.texts', 'rb').read()
indices = np.fromfile(path + '.indices', dtype=np.int32).reshape(10, -1)
t = time.perf_counter()
texts, view, at = [], memoryview(blob), 0
while at < len(blob):
    end = blob.find(b'\\0', min(at + 100000, len(blob) - 1)) + 1
    texts += codecs.latin_1_decode(view[at:end])[0].split('\\0')
    texts.pop()
    at = end
table = np.empty(len(texts), dtype=object)
table[:] = texts
f = pd.DataFrame(table[indices].T, copy=False)
"""


def measure(cmd, env):
    with tempfile.NamedTemporaryFile("r") as usage:
        proc = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", usage.name] + cmd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        if proc.returncode != 0:
            raise RuntimeError("%s failed: %s" % (cmd, proc.stderr.decode()[-2000:]))
        wall, rss = usage.read().split()[-2:]
    inner = re.search(r"in-process ([0-9.]+) s", proc.stderr.decode())
    return float(wall), int(rss) / 1024.0, float(inner.group(1)) if inner else float(wall)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    markdown = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "PYTHON.md")
    out = os.path.join(build, "peers", "python")
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, KELDA_LIBRARY=os.path.join(build, "libkelda.so"),
               PYTHONPATH=os.path.join(ROOT, "python"), PYTHONDONTWRITEBYTECODE="1")
    files = {}
    peer = os.path.join(build, "bench", "kelda_peer")
    for w in ("w1", "w2"):
        files[w] = os.path.join(out, w + ".xls")
        # Made again when the writer is newer than the file, so that the file is what it
        # writes now.
        if not os.path.exists(files[w]) or os.path.getmtime(files[w]) < os.path.getmtime(peer):
            subprocess.run([peer, "write", w, files[w], "1"],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frame = os.path.join(out, "w1-frame.pkl")
    subprocess.run([PY, "-c", PRELUDE + "sys.path.insert(0, %r)\nimport workloads\n"
                    "v=np.fromiter((x for *_, x in workloads.w1()), float).reshape(65536, 20)\n"
                    "pd.DataFrame(v, columns=['c%%d' %% i for i in range(20)]).to_pickle(path)\n"
                    % os.path.join(HERE, "peers"), frame], check=True, env=env)
    # W2's distinct texts and the cells' indices into them, for the objects-alone reference.
    subprocess.run([PY, "-c", PRELUDE + "sys.path.insert(0, %r)\nimport workloads\n"
                    "seen = {}\n"
                    "idx = [seen.setdefault(t, len(seen)) for *_, t in workloads.w2()]\n"
                    "open(path + '.texts', 'wb').write(''.join(t + '\\0' for t in seen)"
                    ".encode('latin-1', 'replace'))\n"
                    "np.array(idx, np.int32).reshape(-1, 10).T.tofile(path + '.indices')\n"
                    % os.path.join(HERE, "peers"), files["w2"]], check=True, env=env)
    jobs = []
    for w in ("w1", "w2"):
        for (task, name), code in TASKS.items():
            if task.startswith("read"):
                jobs.append((task, w, name, [PY, "-c", PRELUDE + code + FINISH, files[w]]))
        jobs.append(("read into a DataFrame", w, "kelda cat > /dev/null (reference)",
                     ["sh", "-c", '"$0" cat "$1" > /dev/null',
                      os.path.join(build, "tools", "kelda"), files[w]]))
    jobs.append(("read into a DataFrame", "w2", "the frame's objects alone (reference)",
                 [PY, "-c", PRELUDE + W2_OBJECTS + FINISH, files["w2"]]))
    for (task, name), code in TASKS.items():
        if task.startswith("row_values"):
            jobs.append((task, "w1", name, [PY, "-c", PRELUDE + code + FINISH, files["w1"]]))
        if task.startswith("write"):
            jobs.append((task, "w1", name, [PY, "-c", PRELUDE + code + FINISH, frame,
                                            os.path.join(out, "written.xls")]))
    results = {}
    load_before = os.getloadavg()[0]
    for rnd in range(rounds + 1):
        for task, w, name, cmd in (jobs if rnd % 2 == 0 else jobs[::-1]):
            r = measure(cmd, env)
            if rnd:
                results.setdefault((task, w, name), []).append(r)
    lines = ["Measured %s on %s (%d cores, %s), %d rounds after a warm-up; medians. "
             "In-process: the work alone (imports and process start left out); wall: the "
             "whole process. Ratio: the peer's in-process time / Kelda's. Load average "
             "(1 minute) before and after: %.1f, %.1f." %
             (datetime.date.today(), platform.node(), os.cpu_count(), platform.platform(),
              rounds, load_before, os.getloadavg()[0]), "",
             "| task | workload | program | in-process s | wall s | peak RSS MB | peer ÷ Kelda |",
             "|---|---|---|---|---|---|---|"]
    for task, w, name, _ in jobs:
        runs = results[(task, w, name)]
        inner = statistics.median(r[2] for r in runs)
        kelda = [v for (t, ww, n), v in results.items() if t == task and ww == w and
                 n.startswith("kelda.")]
        ratio = ""
        if kelda and not name.startswith("kelda") and not name.endswith("(reference)"):
            ratio = "%.1f" % (inner / statistics.median(r[2] for r in kelda[0]))
        lines.append("| %s | %s | %s | %.3f | %.3f | %.0f | %s |" % (
            task, w.upper(), name, inner, statistics.median(r[0] for r in runs),
            max(r[1] for r in runs), ratio))
    text = "\n".join(lines) + "\n"
    print(text)
    # What follows the table (a "## " section of notes) is kept from the file's last version.
    notes = ""
    if os.path.exists(markdown):
        with open(markdown) as f:
            old = f.read()
        if "\n## " in old:
            notes = "\n" + old[old.index("\n## ") + 1:]
    with open(markdown, "w") as f:
        f.write("# The Python data path beside pandas, xlrd and xlwt\n\n" + text + notes)


if __name__ == "__main__":
    main()
