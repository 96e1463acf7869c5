"""The same calls in GNU Octave (the plug-ins of build/toolbox) and in Python give the same arrays,
bit for bit, and print the same lines: a table of calls of every family, run once in one
octave-cli process."""
import os
import re
import shutil
import struct
import subprocess

import numpy as np
import pytest

import vemba

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OCTAVE = os.environ.get("VEMBA_OCTAVE_CLI") or shutil.which("octave-cli")
TOOLBOX = os.environ.get("VEMBA_TOOLBOX") or os.path.join(ROOT, "build", "toolbox")

rng = np.random.default_rng(20240611)

P3 = [[0, 0, 20], [3, 1, 20], [8, 0, 25]]
S = [0.1, 0.1, 0.01, 2000]   # dx dy dt nt
SL = [0.1, 0.1, 0.01, 4000]  # longer columns, for the focusing and defocusing surfaces
M = [1, 1500, 0]
MA = [1, 1500, 0.5]          # attenuating
N = 16
C = np.column_stack([(np.arange(N) - (N - 1) / 2) * 0.5, np.zeros(N), np.zeros(N)])
PA = [[0, 0, 30], [4, 0, 25]]
LAWS = ["x", 30, "off", [0, 0], "off", 0, 0]           # focused on x, no steering, no apodization
LAWS_ST = ["xy", 25, "x", [10, 0], "triangle", 0, 0]   # focused, steered, apodized
RADII = [1.5, 1.7, 2.9, 3.1, 4.0, 4.2, 4.9, 5.1, 5.6]
SA = [0.05, 0.05, 0.01, 400]

XS = np.arange(-2, 2.0001, 0.1)
T_SCAN = np.column_stack([XS, np.zeros_like(XS), np.zeros_like(XS)])
B_SCAN = np.zeros((400, len(XS)))
# One point scatterer at (0, 0, 4) mm: a unit echo at the two-way time of flight of each A-scan.
B_SCAN[np.round(2 * np.sqrt(XS ** 2 + 4 ** 2) / 1500 * 1000 / 0.025).astype(int),
       np.arange(len(XS))] = 1
GX, GZ = np.meshgrid(np.arange(-1, 1.01, 0.25), np.arange(3, 5.01, 0.25))
P_IMG = np.column_stack([GX.ravel(order="F"), np.zeros(GX.size), GZ.ravel(order="F")])

A7 = rng.standard_normal((300, 7))
K16 = rng.standard_normal(16)
K7 = rng.standard_normal((16, 7))
A3D = rng.standard_normal((200, 5, 3))
B3D = rng.standard_normal((20, 3))


# Plane-wave delays of the 16 elements at -5, 0 and 5 degrees, and a short wavelet.
TAU = np.outer(C[:, 0], np.sin(np.radians([-5, 0, 5]))) * 1000 / 1500
W5 = np.sin(2 * np.pi * 5 * np.arange(20) * 0.01)
# Channel data of 400 samples for the 16 elements and 3 transmits, with content everywhere.
_k, _e, _t = np.meshgrid(np.arange(400), np.arange(16), np.arange(3), indexing="ij")
RF3 = np.asfortranarray(np.sin(_k / 7 + _e / 3 + _t) * np.cos(_k / 31 - _t))


def target(shape):
    return np.asfortranarray(rng.standard_normal(shape))


def call(name, *args, **keywords):
    return (name, args, keywords)


# id -> the calls of one case, run in order (each case starts from the "point" model).
CASES = {
    "vembarect": [call("vembarect", P3, [10, 10], S, 0, M)],
    "vembarect_att": [call("vembarect", P3, [10, 10], S, 0, MA)],
    "vembarect_footprint": [call("vembarect", P3, [10, 10], [0.5, 0.5, 0.01, 2000], 0, M,
                                 cells="footprint")],
    "vembarect_warn": [call("vembarect", [[0, 0, 20]], [1, 1], [0.25, 0.25, 0.01, 1334], 0, M,
                            "warn", nout=2)],
    "vembarect_ignore": [call("vembarect", P3, [10, 10], [0.1, 0.1, 0.01, 1400], 0, M, "ignore",
                              nout=2)],
    "vembarect_p_att_footprint": [call("vembarect_p", P3, [10, 10], [0.4, 0.4, 0.01, 2000],
                                       [0, 0.5, 1], MA, 3, cells="footprint")],
    "vembacirc": [call("vembacirc", P3, 5, S, 0, M)],
    "vembacirc_p_att": [call("vembacirc_p", P3, 5, S, 0, MA, 2)],
    "vembaline": [call("vembaline", P3, 10, [0.05, 0.1, 0.01, 2000], 0, M)],
    "vembaline_p_footprint": [call("vembaline_p", P3, 10, [0.2, 0.1, 0.01, 2000], 0, M, 3,
                                   cells="footprint")],
    "vembarect_f": [call("vembarect_f", P3, [20, 5], SL, 0, M, "x", 30)],
    "vembarect_f_p": [call("vembarect_f_p", P3, [20, 5], SL, 0, MA, "xy", 30, 2)],
    "vembacirc_f": [call("vembacirc_f", P3, 8, S, 0, M, "xy", 30)],
    "vembacirc_f_p_footprint": [call("vembacirc_f_p", P3, 8, [0.3, 0.3, 0.01, 2000], 0, M, "x",
                                     30, 3, cells="footprint")],
    "vembasphere_f": [call("vembasphere_f", P3, [10, 40], S, 0, M)],
    "vembasphere_f_p_att": [call("vembasphere_f_p", P3, [10, 40], S, 0, MA, 2)],
    "vembasphere_d": [call("vembasphere_d", P3, [10, 40], SL, 0, M)],
    "vembasphere_d_p_footprint": [call("vembasphere_d_p", P3, [10, 40], [0.4, 0.4, 0.01, 4000],
                                       0, M, 3, cells="footprint")],
    "vembacylind_f": [call("vembacylind_f", P3, [10, 12, 20], S, 0, M)],
    "vembacylind_f_p": [call("vembacylind_f_p", P3, [10, 12, 20], S, 0, MA, 3)],
    "vembacylind_d": [call("vembacylind_d", P3, [10, 12, 20], S, 0, M)],
    "vembacylind_d_p_footprint": [call("vembacylind_d_p", P3, [10, 12, 20],
                                       [0.4, 0.4, 0.01, 2000], 0, M, 2, cells="footprint")],
    "vemba_arr_rect": [call("vemba_arr_rect", PA, [0.4, 5], C, [0.05, 0.05, 0.01, 3000], 0, M,
                            *LAWS)],
    "vemba_arr_rect_p_steered_att": [call("vemba_arr_rect_p", PA, [0.4, 5], C,
                                          [0.1, 0.1, 0.01, 3000], 0, MA, *LAWS_ST, 3)],
    "vemba_arr_circ": [call("vemba_arr_circ", PA, 0.2, C, [0.02, 0.02, 0.01, 3000], 0, M, *LAWS)],
    "vemba_arr_circ_p_footprint": [call("vemba_arr_circ_p", PA, 0.2, C, [0.05, 0.05, 0.01, 3000],
                                        0, M, *LAWS_ST, 2, cells="footprint")],
    "vemba_arr_cylind_f": [call("vemba_arr_cylind_f", PA, [0.4, 5, 30], C,
                                [0.05, 0.05, 0.01, 3000], 0, M, *LAWS)],
    "vemba_arr_cylind_f_p": [call("vemba_arr_cylind_f_p", PA, [0.4, 5, 30], C,
                                  [0.1, 0.1, 0.01, 3000], 0, MA, *LAWS_ST, 3)],
    "vemba_arr_cylind_d": [call("vemba_arr_cylind_d", PA, [0.4, 5, 30], C,
                                [0.05, 0.05, 0.01, 3000], 0, M, *LAWS)],
    "vemba_arr_cylind_d_p_footprint": [call("vemba_arr_cylind_d_p", PA, [0.4, 5, 30], C,
                                            [0.1, 0.1, 0.01, 3000], 0, M, *LAWS, 2,
                                            cells="footprint")],
    "vemba_arr_annu": [call("vemba_arr_annu", [0, 0, 30], RADII, SA, 19.8, M, "on", 30, "off",
                            [], 0)],
    "vemba_arr_annu_p_att_footprint": [call("vemba_arr_annu_p", [[0, 0, 30], [2, 0, 30]], RADII,
                                            [0.1, 0.1, 0.01, 600], 19.5, MA, "on", 30, "off", [],
                                            0, 2, cells="footprint")],
    "anrect": [call("anrect", P3, [10, 10], [0.01, 2000], 0, [1, 1500])],
    "ancirc": [call("ancirc", P3, 5, [0.01, 2000], 0, [1, 1500])],
    "anscirc": [call("anscirc", P3, 5, [0.01, 2000], 0, [1, 1500], 16)],
    "bfsum": [call("bfsum", [[0, 0, 10], [0, 0, 20], [3, 4, 30]], [0.1, 300], 0, 1500, nout=2)],
    "bfsum_warn": [call("bfsum", [[0, 0, 10], [0, 0, 50], [0, 0, 60]], [0.1, 300], 0, 1500,
                        "warn", nout=2)],
    "bfsum_arr": [call("bfsum_arr", [[0, 0, 10], [0, 0, 30], [2, 0, 40]], C, [0.01, 4000], 0,
                       1500, "x", 30, "off", [0, 0], "off", 0, 0)],
    "synfoc": [call("synfoc", B_SCAN, T_SCAN, 0, 0.025, 1500, P_IMG, 10)],
    "synfoc_p": [call("synfoc_p", B_SCAN, T_SCAN, 0, 0.025, 1500, P_IMG, 10, 3)],
    "vemba_envelope": [call("vemba_envelope", A7), call("vemba_envelope", A7, 3),
                       call("vemba_envelope", A7, 2, 40)],
    "mtconv": [call("mtconv", A7, K16, 3)],
    "mtconv_in_place_add": [call("mtconv", A7, K7, 2, target((315, 7)), "+=")],
    "mtfftconv": [call("mtfftconv", A7, K16, 3)],
    "mtfftconv_in_place_subtract": [call("mtfftconv", A7, K7, 2, target((315, 7)), "-=")],
    "mtsumfftconv": [call("mtsumfftconv", A3D, B3D, 2)],
    "mtsumfftconv_in_place": [call("mtsumfftconv", A3D, B3D, 3, target((219, 5)))],
    "mtcopy": [call("mtcopy", target((6, 5)), [2, 4], [2, 3], rng.standard_normal((5, 2)), 2)],
    "vemba_att": [call("vemba_att", P3, [0.01, 800], 0, [1500, 0.5])],
    "vemba_apodwin": [call("vemba_apodwin", kind, 16, param)
                      for kind, param in [("triangle", 0), ("gauss", 2), ("raised", 1),
                                          ("simply", 0), ("clamped", 0), ("off", 0)]],
    "vemba_txlaw": [call("vemba_txlaw", C, "focus", [[0, 0, 20], [3, 0, 25]], 1540, nout=2),
                    call("vemba_txlaw", C, "single", [], 1540)],
    "vemba_timewin": [call("vemba_timewin", PA, "rect", [0.4, 5], C, [0.1, 0.1, 0.01], 1500,
                           TAU, nout=3)],
    "vemba_pulse_echo": [call("vemba_pulse_echo", PA, [1, -2], "rect", [0.4, 5], C, TAU, [],
                              [], [], [], [0.1, 0.1, 0.01], M, W5, nout=2)],
    "vemba_pulse_echo_p": [call("vemba_pulse_echo_p", PA, [1, -2], "rect", [0.4, 5], C, TAU, [],
                                "circ", 0.3, C[:4], [0.1, 0.1, 0.01], MA, W5, 3, [], "pressure",
                                nout=2)],
    "vemba_das": [call("vemba_das", RF3, [1.5, 0.02], C, C, "plane", [[-4], [0], [4]], 1500, P_IMG,
                       "fnumber", 1.5, "window", "hann"),
                  call("vemba_das", RF3, [1.5, 0.02], C, C, "focus", [[0, 0, 4]] * 3, 1500, P_IMG,
                       "interp", "cubic", "compound", "each")],
    "vemba_das_p": [call("vemba_das_p", RF3, [1.5, 0.02], C, C, "single", [[1], [8], [16]], 1500,
                         P_IMG, 3, "weights", np.arange(1, 17) / 16)],
    "vemba_pressure": [call("vemba_pressure", K7, W5, [0.01, 1000], 2.5, nout=2),
                       call("vemba_pressure", K7, W5, [0.01, 1000, 1500], 2.5, K16.reshape(-1, 1))],
    "vemba_cellmodel": [call("vemba_cellmodel"), call("vemba_cellmodel", "footprint"),
                        call("vemba_cellmodel"),
                        call("vembarect", P3, [10, 10], [0.5, 0.5, 0.01, 2000], 0, M),
                        call("vemba_cellmodel", "point")],
}


def python_outputs(name, args, keywords):
    """The outputs of one call in Python, as a list; an in-place call's output is its target."""
    t = vemba._target(name, args)
    if t is not None:
        args = list(args)
        args[t] = np.asfortranarray(np.array(args[t], dtype=float, order="F", copy=True))
        getattr(vemba, name)(*args, **keywords)
        return [args[t]]
    out = getattr(vemba, name)(*args, **keywords)
    return list(out) if isinstance(out, tuple) else [out]


# --- The exchange with Octave: arrays as kind, number of dimensions, dimensions, data.

def put(f, value):
    if isinstance(value, str):
        data = value.encode()
        f.write(struct.pack("<3q", 1, 2, 1) + struct.pack("<q", len(data)) + data)
        return
    a = np.asarray(value, dtype=float)
    if isinstance(value, (list, tuple)) and len(value) == 0:
        a = np.zeros((0, 0))
    if a.ndim < 2:
        a = a.reshape(1, -1)
    f.write(struct.pack("<2q", 0, a.ndim) + struct.pack(f"<{a.ndim}q", *a.shape))
    f.write(a.ravel(order="F").astype("<f8").tobytes())


def get(f):
    kind, nd = struct.unpack("<2q", f.read(16))
    dims = struct.unpack(f"<{nd}q", f.read(8 * nd))
    n = int(np.prod(dims))
    if kind == 1:
        return f.read(n).decode()
    return np.frombuffer(f.read(8 * n), dtype="<f8").reshape(dims, order="F")


OCTAVE_SCRIPT = r"""
1;
function a = get_array (f)
  kind = fread (f, 1, "int64");
  nd = fread (f, 1, "int64");
  dims = fread (f, nd, "int64")';
  n = prod (dims);
  if (kind == 0)
    a = reshape (fread (f, n, "double"), dims);
  else
    a = reshape (char (fread (f, n, "uint8")'), dims);
  endif
endfunction
function put_array (g, a)
  fwrite (g, [ischar(a), ndims(a), size(a)], "int64");
  if (ischar (a))
    fwrite (g, double (a(:)), "uint8");
  else
    fwrite (g, a(:), "double");
  endif
endfunction
args = argv ();
addpath (args{1});
f = fopen (args{2}, "r");
g = fopen (args{3}, "w");
ncalls = fread (f, 1, "int64");
for c = 1:ncalls
  name = get_array (f);
  nout = fread (f, 1, "int64");
  tgt = fread (f, 1, "int64");
  cells = get_array (f);
  nargs = fread (f, 1, "int64");
  in = cell (1, nargs);
  for k = 1:nargs
    in{k} = get_array (f);
  endfor
  if (strcmp (name, "reset"))
    vemba_cellmodel ("point");
    continue;
  endif
  printf ("@@call %d\n", c);
  old = "";
  try
    if (! isempty (cells))
      old = vemba_cellmodel (cells);
    endif
    if (tgt > 0)
      ## The target as a variable of its own, named in the call (an element of the cell in, or
      ## an argument passed on by feval, would be refused).
      T = in{tgt}; T(1) = T(1); in{tgt} = [];
      plugin = str2func (name);
      plugin (in{1:tgt-1}, T, in{tgt+1:end});
      out = {T};
    else
      out = cell (1, nout);
      [out{:}] = feval (name, in{:});
    endif
    status = 0;
  catch err
    out = {err.message};
    status = 1;
  end_try_catch
  if (! isempty (old))
    vemba_cellmodel (old);
  endif
  fwrite (g, [status, numel(out)], "int64");
  for k = 1:numel (out)
    put_array (g, out{k});
  endfor
endfor
fclose (f);
fclose (g);
"""


@pytest.fixture(scope="module")
def octave_results(tmp_path_factory):
    if not OCTAVE or not os.path.isdir(TOOLBOX):
        pytest.skip("no octave-cli or no build/toolbox")
    folder = tmp_path_factory.mktemp("octave")
    script, inputs, outputs = (folder / n for n in ("calls.m", "in.bin", "out.bin"))
    script.write_text(OCTAVE_SCRIPT)
    with open(inputs, "wb") as f:
        calls = [(case, c) for case, cs in CASES.items() for c in cs + [("reset", (), {})]]
        f.write(struct.pack("<q", len(calls)))
        for case, (name, args, keywords) in calls:
            t = vemba._target(name, args)
            nout = keywords.get("nout", 1) if t is None else 0
            put(f, name)
            f.write(struct.pack("<2q", nout, -1 if t is None else t + 1))
            put(f, keywords.get("cells", ""))
            f.write(struct.pack("<q", len(args)))
            for a in args:
                put(f, a)
    env = dict(os.environ, VEMBA_CELL_MODEL="point")
    run = subprocess.run([OCTAVE, "--no-gui", "--norc", "--quiet", "--no-history", str(script),
                          TOOLBOX, str(inputs), str(outputs)],
                         capture_output=True, text=True, env=env, timeout=600)
    assert run.returncode == 0, run.stderr
    # What each call printed: the text after its marker line.
    parts = re.split(r"^@@call (\d+)\n", run.stdout, flags=re.M)
    console = {int(n): text for n, text in zip(parts[1::2], parts[2::2])}
    results = {case: [] for case in CASES}
    with open(outputs, "rb") as g:
        for number, (case, c) in enumerate(calls, 1):
            if c[0] == "reset":
                continue
            status, count = struct.unpack("<2q", g.read(16))
            values = [get(g) for _ in range(count)]
            assert status == 0, f"{case}: Octave: {values[0]}"
            results[case].append((values, console.get(number, "")))
    return results


def same(octave, python):
    if isinstance(octave, str):
        return octave == python
    if isinstance(python, int):
        return octave.shape == (1, 1) and octave[0, 0] == python
    python = np.asarray(python)
    if python.ndim == 1 and octave.ndim == 2 and octave.shape[1] == 1:
        # One point, one signal or a window: its column 1-D.
        python = python.reshape(-1, 1)
    return (python.dtype == np.float64 and octave.shape == python.shape
            and np.array_equal(octave.view(np.uint64), python.view(np.uint64)))


@pytest.mark.parametrize("case", list(CASES))
def test_same_bits_as_octave(case, octave_results, capsys):
    vemba.vemba_cellmodel("point")
    for k, (name, args, keywords) in enumerate(CASES[case]):
        capsys.readouterr()
        python = python_outputs(name, args, keywords)
        octave, printed = octave_results[case][k]
        assert capsys.readouterr().out == printed, f"{name}: printed lines differ from Octave's"
        assert len(python) == len(octave), f"{name}: {len(python)} outputs, Octave {len(octave)}"
        for j, (o, p) in enumerate(zip(octave, python)):
            assert same(o, p), \
                f"{case}, call {k + 1} ({name}), output {j + 1} differs from Octave's"


def named(name, args):
    """The keywords of the named form for a call's Octave arguments: each packed vector spread
    over its values' names. None when no form has as many arguments (or its vectors another
    length)."""
    from vemba import _signatures
    for form in _signatures.signature_of(name, vemba.octave_help(name)).forms:
        if len(form.slots) != len(args) or form.options:
            continue
        out = {}
        for slot, value in zip(form.slots, args):
            if len(slot) == 1:
                out[slot[0]] = value
                continue
            values = np.ravel(value)
            if len(values) != len(slot):
                break
            out.update(zip(slot, values))
        else:
            return out
    return None


# Every case but the setting's own, whose calls return the setting before them.
@pytest.mark.parametrize("case", [c for c in CASES if c != "vemba_cellmodel"])
def test_the_named_form_gives_the_octave_forms_bits(case):
    vemba.vemba_cellmodel("point")
    for name, args, keywords in CASES[case]:
        keywords = dict(keywords)
        if "nout" in keywords and name in ("mtfftconv", "mtsumfftconv") and keywords["nout"] > 1:
            continue  # wisdom makes every later plan of the process another
        words = named(name, args)
        if words is None:
            continue
        copies = {k: v.copy(order="F") if isinstance(v, np.ndarray) else v
                  for k, v in words.items()}
        by_position = python_outputs(name, args, keywords)
        by_name = getattr(vemba, name)(**copies, **keywords)
        by_name = by_name if isinstance(by_name, tuple) else (by_name,)
        for p, q in zip(by_position, by_name):
            if isinstance(p, np.ndarray):
                assert np.array_equal(np.asarray(p).view(np.uint64),
                                      np.asarray(q).view(np.uint64)), name
            else:
                assert p == q, name
