"""vemba.distributed on a local cluster of worker processes: the chunked runs give the single
call's matrix bit for bit, in memory and in HDF5, with per-point delays, through errors and a
worker killed during the run; the README's example."""

import os
import re
import pathlib
import signal
import sys

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")
h5py = pytest.importorskip("h5py")

ROOT = pathlib.Path(__file__).resolve().parents[2]
try:
    import vemba
except ImportError:
    sys.path.insert(0, str(ROOT / "build" / "python"))
    vemba = pytest.importorskip("vemba", reason="no vemba package in build/python")
from vemba.distributed import DELAY_ARG, N_CPU_ARG, delay_argument, sir  # noqa: E402


@pytest.fixture(scope="module")
def client():
    from distributed import Client, LocalCluster
    # The workers import the same package as this process, whatever set its path.
    package = str(pathlib.Path(vemba.__file__).resolve().parents[1])
    paths = [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    os.environ["PYTHONPATH"] = os.pathsep.join([package] + paths)
    cluster = LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                           dashboard_address=None, worker_dashboard_address=None)
    c = Client(cluster)
    yield c
    c.close()
    cluster.close()


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


def points(n, seed=1, z=(15, 30)):
    rng = np.random.default_rng(seed)
    return np.column_stack([rng.uniform(-8, 8, n), rng.uniform(-8, 8, n), rng.uniform(*z, n)])


def rect(P, delay=None, dx=0.5, nt=400):
    """vembarect's arguments after P; by default each column starting 0.5 us before the
    arrival from the piston's plane, one DELAY per point."""
    if delay is None:
        delay = P[:, 2] * 1000 / 1500 - 0.5
    return [[10.0, 8.0], [dx, dx, 0.02, nt], delay, [1.0, 1500.0, 0.0]]


N = 8
C = np.column_stack([(np.arange(N) - (N - 1) / 2) * 0.5, np.zeros(N), np.zeros(N)])


def arr(P, delay=None):
    if delay is None:
        delay = (P[:, 2] * 1000 / 1500 - 0.5).reshape(-1, 1)   # a column: any shape will do
    return [[0.4, 5.0], C, [0.1, 0.5, 0.02, 400], delay, [1.0, 1500.0, 0.0],
            "x", 30.0, "off", [0.0, 0.0], "triangle", 0.0, 0.0]


def test_single_element_per_point_delay(client):
    P = points(257)
    ref = vemba.vembarect(P, *rect(P))
    got = sir(client, "vembarect", P, *rect(P), chunk=40)
    assert same_bits(got, ref) and got.flags.f_contiguous
    # A matrix of delays, one per point, read in column-major order by vemba.
    grid = (P[:256, 2] * 1000 / 1500 - 0.5).reshape(16, 16, order="F")
    ref = vemba.vembarect(P[:256], *rect(P[:256], delay=grid))
    assert same_bits(sir(client, "vembarect", P[:256], *rect(P[:256], delay=grid), chunk=30),
                     ref)
    scalar = rect(P, delay=9.0, nt=800)
    assert same_bits(sir(client, "vembarect", P, *scalar, chunk=100),
                     vemba.vembarect(P, *scalar))


def test_array_per_point_delay(client):
    P = points(190, seed=2, z=(20, 35))
    ref = vemba.vemba_arr_rect(P, *arr(P))
    assert same_bits(sir(client, "vemba_arr_rect", P, *arr(P), chunk=33), ref)
    assert same_bits(sir(client, "vemba_arr_rect", P, *arr(P), chunk=1000), ref)   # one chunk
    scalar = arr(P, delay=12.0)
    scalar[2] = [0.1, 0.5, 0.02, 1200]
    assert same_bits(sir(client, "vemba_arr_rect", P, *scalar, chunk=50),
                     vemba.vemba_arr_rect(P, *scalar))


# One call of every SIR function with a DELAY per point: (points, arguments after P); the
# threaded twins take the same with N_CPU = 2 inserted at its place.
P3 = np.column_stack([np.linspace(-3, 8, 11), np.linspace(-1, 1, 11), np.linspace(20, 25, 11)])
PA = np.column_stack([np.linspace(-4, 4, 11), np.zeros(11), np.linspace(25, 30, 11)])
PN = np.column_stack([np.linspace(0, 2, 11), np.zeros(11), np.full(11, 30.0)])
D = np.linspace(0.0, 0.5, 11)
S, SL, M = [0.2, 0.2, 0.01, 2000], [0.2, 0.2, 0.01, 4000], [1, 1500, 0]
LAWS = ["x", 30, "off", [0, 0], "triangle", 0, 0]
RADII = [1.5, 1.7, 2.9, 3.1, 4.0, 4.2, 4.9, 5.1, 5.6]
CALLS = {
    "vembarect": (P3, [[10, 10], S, D, M]),
    "vembacirc": (P3, [5, S, D, M]),
    "vembaline": (P3, [10, [0.05, 0.1, 0.01, 2000], D, M]),
    "vembarect_f": (P3, [[20, 5], SL, D, M, "x", 30]),
    "vembacirc_f": (P3, [8, S, D, M, "xy", 30]),
    "vembasphere_f": (P3, [[10, 40], S, D, M]),
    "vembasphere_d": (P3, [[10, 40], SL, D, M]),
    "vembacylind_f": (P3, [[10, 12, 20], S, D, M]),
    "vembacylind_d": (P3, [[10, 12, 20], S, D, M]),
    "vemba_arr_rect": (PA, [[0.4, 5], C, [0.1, 0.1, 0.01, 3000], D, M, *LAWS]),
    "vemba_arr_circ": (PA, [0.2, C, [0.05, 0.05, 0.01, 3000], D, M, *LAWS]),
    "vemba_arr_cylind_f": (PA, [[0.4, 5, 30], C, [0.1, 0.1, 0.01, 3000], D, M, *LAWS]),
    "vemba_arr_cylind_d": (PA, [[0.4, 5, 30], C, [0.1, 0.1, 0.01, 3000], D, M, *LAWS]),
    "vemba_arr_annu": (PN, [RADII, [0.1, 0.1, 0.01, 600], 19.4 + D / 5, M, "on", 30, "off",
                            [], 0]),
    "anrect": (P3, [[10, 10], [0.01, 2000], D, [1, 1500]]),
    "ancirc": (P3, [5, [0.01, 2000], D, [1, 1500]]),
    "anscirc": (P3, [5, [0.01, 2000], D, [1, 1500], 16]),
    "bfsum": (P3, [[0.1, 300], D, 1500]),
    "bfsum_arr": (PA, [C, [0.01, 4000], D, 1500, "x", 30, "off", [0, 0], "off", 0, 0]),
    "vemba_att": (P3, [[0.01, 800], D, [1500, 0.5]]),
}
for _name in list(CALLS):
    if _name + "_p" in N_CPU_ARG:
        _P, _args = CALLS[_name]
        _args = list(_args)
        _args.insert(N_CPU_ARG[_name + "_p"] - 2, 2)
        CALLS[_name + "_p"] = (_P, _args)


def test_every_function_with_a_delay_per_point(client):
    assert set(CALLS) == set(DELAY_ARG)
    for name, (P, args) in sorted(CALLS.items()):
        assert np.size(args[DELAY_ARG[name] - 2]) == len(P), name
        ref = getattr(vemba, name)(P, *args)
        assert same_bits(sir(client, name, P, *args, chunk=4), ref), name


def test_threaded_twin_and_out(client):
    P = points(120, seed=3)
    ref = vemba.vembarect(P, *rect(P))
    assert same_bits(sir(client, "vembarect", P, *rect(P), chunk=50, threads=2), ref)
    assert same_bits(sir(client, "vembarect_p", P, *rect(P), 2, chunk=50), ref)
    out = np.full(ref.shape, np.nan)
    assert sir(client, "vembarect", P, *rect(P), chunk=7, out=out) is out
    assert same_bits(out, ref)
    with pytest.raises(ValueError):
        sir(client, "vembarect_p", P, *rect(P), 2, threads=2)


def test_hdf5(client, tmp_path):
    P = points(230, seed=4)
    ref = vemba.vembarect(P, *rect(P))
    seen = []
    path = tmp_path / "field.h5"
    assert sir(client, "vembarect", P, *rect(P), chunk=25, h5=path, dataset="h",
               progress=lambda done, total: seen.append((done, total))) is None
    assert seen == [(i, 10) for i in range(1, 11)]
    with h5py.File(path, "r") as f:
        ds = f["h"]
        assert ds.shape == ref.shape and ds.dtype == np.float64
        assert same_bits(ds[...], ref)
        assert ds.attrs["complete"] == True  # noqa: E712 -- h5py gives numpy's bool
    # Into an open file, beside the first dataset.
    with h5py.File(path, "a") as f:
        ds = sir(client, "vemba_arr_rect", P, *arr(P), chunk=64, h5=f, dataset="arr")
        assert ds.name == "/arr"
        assert same_bits(ds[...], vemba.vemba_arr_rect(P, *arr(P)))
        with pytest.raises(ValueError, match="already"):
            sir(client, "vembarect", P, *rect(P), h5=f, dataset="h")


def test_a_failed_run_leaves_its_dataset_marked_incomplete(client, tmp_path):
    # The last chunk's last point lies too far for its column: that task fails at "stop".
    P = points(100, seed=6)
    P[-1, 2] = 200.0
    path = tmp_path / "failed.h5"
    with pytest.raises(vemba.OutOfBoundsError):
        sir(client, "vembarect", P, *rect(P, delay=9.0, nt=800), chunk=10, h5=path)
    with h5py.File(path, "r") as f:
        assert f["sir"].shape == (800, 100)
        assert f["sir"].attrs["complete"] == False  # noqa: E712 -- h5py gives numpy's bool


def test_cell_model_of_the_caller(client):
    P = points(90, seed=7)
    point = vemba.vembarect(P, *rect(P))
    footprint = vemba.vembarect(P, *rect(P), cells="footprint")
    assert not same_bits(footprint, point)
    old = vemba.vemba_cellmodel("footprint")
    try:
        assert same_bits(sir(client, "vembarect", P, *rect(P), chunk=20), footprint)
    finally:
        vemba.vemba_cellmodel(old)
    assert same_bits(sir(client, "vembarect", P, *rect(P), chunk=20), point)
    assert same_bits(sir(client, "vembarect", P, *rect(P), chunk=20, cells="footprint"),
                     footprint)


def test_no_points(client):
    P = np.zeros((0, 3))
    got = sir(client, "vembarect", P, *rect(P, delay=0.0))
    assert got.shape == (400, 0)
    assert same_bits(got, vemba.vembarect(P, *rect(P, delay=0.0)))


def test_errors_propagate(client):
    P = points(100, seed=5)
    cases = []
    bad = rect(P)
    bad[1] = [0.0, 0.5, 0.02, 400]
    cases.append(bad)
    cases.append(rect(P, delay=np.zeros(7)))    # neither one value nor one per point
    cases.append(rect(P, delay=np.zeros(10)))   # ... nor when a chunk has as many points
    for args in cases:
        with pytest.raises(ValueError) as single:
            vemba.vembarect(P, *args)
        with pytest.raises(ValueError) as many:
            sir(client, "vembarect", P, *args, chunk=10)
        assert str(many.value) == str(single.value)
    # One point whose response falls past the last sample, in the last chunk.
    far = P.copy()
    far[-1, 2] = 200.0
    args = rect(P, delay=9.0, nt=800)
    with pytest.raises(vemba.OutOfBoundsError) as single:
        vemba.vembarect(far, *args)
    with pytest.raises(vemba.OutOfBoundsError) as many:
        sir(client, "vembarect", far, *args, chunk=10)
    assert str(many.value) == str(single.value) and many.value.offset == single.value.offset
    # ... dropped at the "ignore" level: the error value as the single call's.
    h, err = vemba.vembarect(far, *args, "ignore", nout=2)
    got, got_err = sir(client, "vembarect", far, *args, "ignore", chunk=10, nout=2)
    assert same_bits(got, h) and got_err == err == -3
    got, got_err = sir(client, "vembarect", P, *args, "ignore", chunk=10, nout=2)
    assert got_err == 0


def test_argument_numbers_follow_the_help_texts():
    def synopsis(path):
        """The arguments of the first call form of a help text: ["P", "[A B]", ...]."""
        lines = []
        for line in path.read_text().splitlines():
            text = line.lstrip("#%").strip()
            if not lines and not re.match(r"^(\[[^\]]*\]\s*=\s*|\w+\s*=\s*)?\w+\(", text):
                continue  # the one-line summary before the synopsis, and the line after it
            if not text or (lines and "=" in text):
                break
            lines.append(text)
        form = " ".join(lines)
        inner = form[form.index("(") + 1:form.rindex(")")]
        args, depth, word = [], 0, ""
        for ch in inner:
            depth += (ch == "[") - (ch == "]")
            if ch == "," and depth == 0:
                args.append(word.strip())
                word = ""
            else:
                word += ch
        return args + [word.strip()]

    helps = {p.stem: synopsis(p) for folder in ("single", "arr", "analytic", "imaging", "model")
             for p in (ROOT / folder).glob("*.m")}
    with_delay = {name for name, args in helps.items() if args[0] == "P" and "DELAY" in args}
    assert with_delay == set(DELAY_ARG) and len(DELAY_ARG) == 34
    assert with_delay <= set(vemba.FUNCTIONS)
    for name in with_delay:
        args = helps[name]
        assert DELAY_ARG[name] == delay_argument(name) == args.index("DELAY") + 1, name
        assert N_CPU_ARG.get(name) == (args.index("N_CPU") + 1 if "N_CPU" in args else None)
    assert set(N_CPU_ARG) == {n for n in with_delay if n.endswith("_p")}
    assert (DELAY_ARG["vembarect"], DELAY_ARG["vemba_arr_rect"], DELAY_ARG["vemba_arr_annu"],
            DELAY_ARG["bfsum"]) == (4, 5, 4, 3)
    with pytest.raises(ValueError, match="delay="):
        delay_argument("synfoc")


def test_worker_killed_during_run(client):
    # Tasks of some 70 ms each (fine cells), so that the worker killed is busy with one.
    P = points(2400, seed=6)
    args = rect(P, dx=0.02)
    ref = vemba.vembarect(P, *args)
    pids = client.run(os.getpid)
    killed = {}

    def kill_one(done, total):
        if killed:
            return
        busy = {w: keys for w, keys in client.processing().items() if keys}
        worker = sorted(busy)[0]
        killed.update(worker=worker, keys=list(busy[worker]), done=done, total=total)
        os.kill(pids[worker], signal.SIGKILL)

    got = sir(client, "vembarect", P, *args, chunk=100, progress=kill_one)
    assert killed["keys"] and killed["done"] < killed["total"]
    assert same_bits(got, ref)
    client.wait_for_workers(3, timeout=60)
    assert pids[killed["worker"]] not in client.run(os.getpid).values()


def test_the_readme_example_runs(tmp_path, monkeypatch):
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    section = readme[readme.index("\n### Many machines\n"):]
    code = section[section.index("```python\n") + 10:]
    code = code[:code.index("```")]
    monkeypatch.chdir(tmp_path)
    names = {"__name__": "__main__"}
    exec(compile(code, "README.md", "exec"), names)
    ref = vemba.vembarect(names["P"], *names["args"])
    assert ref.shape == (500, 14241) and same_bits(names["h"], ref)
    with h5py.File(tmp_path / "field.h5", "r") as f:
        assert same_bits(f["h"][...], ref)


def test_pulse_echo_parts_add_up_to_the_single_call(client):
    """The scatterers cut at blocks of ECHO_BLOCK, each part a task, added in order: the single
    call's RF bit for bit, lossless and attenuated (the parts then carry the scatterers that set
    the call's SIR windows), serial and threaded, with the default window and the caller's."""
    from vemba.distributed import ECHO_BLOCK, pulse_echo
    n = 2 * ECHO_BLOCK + 300
    k = np.arange(n)
    S = np.column_stack([(k * 0.618034) % 1 * 6 - 3, np.zeros(n), 8 + (k * 0.414214) % 1 * 6])
    A = np.cos(k)
    C3 = np.array([[-0.3, 0, 0], [0, 0, 0], [0.3, 0, 0]])
    tau = np.outer(C3[:, 0], [0.0, 0.05])
    w = np.array([1.0, -2.0, 1.0])
    for alpha in (0.0, 0.5):
        args = ["rect", [0.25, 1], C3, tau, [], [], [], [], [0.2, 0.2, 0.02], [1, 1540, alpha], w]
        rf, t0 = vemba.vemba_pulse_echo(S, A, *args, nout=2)
        got, g0 = pulse_echo(client, S, A, *args, nout=2)
        assert same_bits(got, rf) and g0 == float(t0[0, 0]), f"alpha {alpha}"
        assert same_bits(pulse_echo(client, S, A, *args, threads=2), rf)
    args = ["rect", [0.25, 1], C3, tau, [], [], [], [], [0.2, 0.2, 0.02], [1, 1540, 0], w,
            [float(t0[0, 0]) + 1, 200]]
    assert same_bits(pulse_echo(client, S, A, *args), vemba.vemba_pulse_echo(S, A, *args))
