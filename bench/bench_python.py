"""Benchmark of the Python module against the same calls in GNU Octave, side by side:

    /usr/bin/python3 bench/bench_python.py <build dir> [row ...]

Each row is one call with the same arguments in both (Python writes them to a file that Octave
reads, so that both get the same bits); the figure is the least wall time of several repetitions
(time.perf_counter in Python, tic/toc in Octave). The results of the two are checked to be equal.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
sys.path.insert(0, os.path.join(build, "python"))
import vemba  # noqa: E402

cores = os.cpu_count() or 1
rng = np.random.default_rng(1)
x = np.linspace(-10, 10, 1000)
P1000 = np.column_stack([x, np.zeros_like(x), np.full_like(x, 20.0)])
P100 = P1000[::10]
N = 16
C = np.column_stack([(np.arange(N) - (N - 1) / 2) * 0.5, np.zeros(N), np.zeros(N)])
A = np.asfortranarray(rng.standard_normal((4000, 1000)))
A_C = np.ascontiguousarray(A)   # the same in C order: Python converts it in every call
b = rng.standard_normal(200)
TARGET = np.zeros((4199, 1000), order="F")

# name of the row, function, arguments, repetitions
ROWS = [
    ("vembarect, 1 point, 1 cell (call overhead)", "vembarect",
     ([[0, 0, 20]], [0.05, 0.05], [0.05, 0.05, 0.01, 2000], 0, [1, 1500, 0]), 200),
    ("vembarect, 1000 points, 200 x 200 cells", "vembarect",
     (P1000, [10, 10], [0.05, 0.05, 0.01, 2000], 0, [1, 1500, 0]), 5),
    (f"vembarect_p, the same on {cores} threads", "vembarect_p",
     (P1000, [10, 10], [0.05, 0.05, 0.01, 2000], 0, [1, 1500, 0], cores), 7),
    ("vembarect, 100 points, attenuated", "vembarect",
     (P100, [10, 10], [0.1, 0.1, 0.01, 2000], 0, [1, 1500, 0.5]), 5),
    (f"vemba_arr_rect_p, 16 elements, 1000 points, {cores} threads", "vemba_arr_rect_p",
     (P1000, [0.4, 5], C, [0.05, 0.05, 0.01, 3000], 0, [1, 1500, 0], "x", 30, "off", [0, 0],
      "off", 0, 0, cores), 5),
    (f"mtconv, 1000 columns of 4000, kernel 200, {cores} threads", "mtconv", (A, b, cores), 5),
    (f"mtfftconv, the same, {cores} threads", "mtfftconv", (A, b, cores), 7),
    (f"mtfftconv, in place, {cores} threads", "mtfftconv", (A, b, cores, TARGET, "="), 7),
    (f"mtfftconv, in place, A in C order, {cores} threads", "mtfftconv",
     (A_C, b, cores, TARGET, "="), 7),
]


def put(f, value):
    if isinstance(value, str):
        data = value.encode()
        f.write(struct.pack("<4q", 1, 2, 1, len(data)) + data)
        return
    a = np.asarray(value, dtype=float)
    if a.ndim < 2:
        a = a.reshape(1, -1)
    f.write(struct.pack("<2q", 0, a.ndim) + struct.pack(f"<{a.ndim}q", *a.shape))
    f.write(a.ravel(order="F").astype("<f8").tobytes())


OCTAVE = r"""
1;
function a = get_array (f)
  kind = fread (f, 1, "int64"); nd = fread (f, 1, "int64"); dims = fread (f, nd, "int64")';
  if (kind == 0)
    a = reshape (fread (f, prod (dims), "double"), dims);
  else
    a = reshape (char (fread (f, prod (dims), "uint8")'), dims);
  endif
endfunction
args = argv ();
addpath (args{1});
f = fopen (args{2}, "r");
g = fopen (args{3}, "w");
rows = fread (f, 1, "int64");
for r = 1:rows
  name = get_array (f);
  reps = fread (f, 1, "int64");
  in_place = fread (f, 1, "int64");
  n = fread (f, 1, "int64");
  in = cell (1, n);
  for k = 1:n
    in{k} = get_array (f);
  endfor
  if (in_place)
    T = in{4}; T(1) = T(1); in{4} = T; clear T;
  endif
  best = inf;
  for k = 1:reps
    if (in_place)
      tic; feval (name, in{:}); t = toc;
      y = in{4};
    else
      tic; y = feval (name, in{:}); t = toc;
    endif
    best = min (best, t);
  endfor
  fwrite (g, [best, numel(y)], "double");
  fwrite (g, y(:), "double");
endfor
fclose (f); fclose (g);
"""


def python_time(name, args, reps):
    f = getattr(vemba, name)
    best = np.inf
    for _ in range(reps):
        t = time.perf_counter()
        y = f(*args)
        best = min(best, time.perf_counter() - t)
    return best, (args[3] if y is None else y)


def main(selected):
    rows = [r for r in ROWS if not selected or any(s in r[0] for s in selected)]
    octave = shutil.which("octave-cli")
    toolbox = os.path.join(build, "toolbox")
    octave_times = [None] * len(rows)
    octave_results = [None] * len(rows)
    if octave and os.path.isdir(toolbox):
        with tempfile.TemporaryDirectory() as work:
            script, inputs, outputs = (os.path.join(work, n) for n in ("b.m", "in", "out"))
            with open(script, "w") as f:
                f.write(OCTAVE)
            with open(inputs, "wb") as f:
                f.write(struct.pack("<q", len(rows)))
                for _, name, args, reps in rows:
                    put(f, name)
                    f.write(struct.pack("<3q", reps, int(vemba._target(name, args) is not None),
                                        len(args)))
                    for a in args:
                        put(f, a)
            subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--no-history", script,
                            toolbox, inputs, outputs], check=True,
                           env=dict(os.environ, VEMBA_CELL_MODEL="point"))
            with open(outputs, "rb") as g:
                for k in range(len(rows)):
                    best, n = struct.unpack("<2d", g.read(16))
                    octave_times[k] = best
                    octave_results[k] = np.frombuffer(g.read(8 * int(n)), dtype="<f8")
    else:
        print("(no octave-cli or no build/toolbox: Python alone)")

    vemba.vemba_cellmodel("point")
    width = max(len(r[0]) for r in rows)
    print(f"{'call':<{width}}  {'Python ms':>10}  {'Octave ms':>10}  {'ratio':>6}  same")
    for k, (label, name, args, reps) in enumerate(rows):
        t, y = python_time(name, args, reps)
        o = octave_times[k]
        same = "-" if o is None else ("yes" if np.array_equal(
            np.ravel(y, order="F").view(np.uint64), octave_results[k].view(np.uint64)) else "NO")
        ratio = "" if o is None else f"{t / o:6.2f}"
        octave_ms = "" if o is None else f"{o * 1e3:10.3f}"
        print(f"{label:<{width}}  {t * 1e3:10.3f}  {octave_ms:>10}  {ratio:>6}  {same}")


if __name__ == "__main__":
    main(sys.argv[2:])
