"""vemba.distributed on a local cluster of worker processes (stand-in module for now)."""

import os
import pathlib
import shutil
import signal
import sys
import textwrap

import numpy as np
import pytest

distributed = pytest.importorskip("distributed")
h5py = pytest.importorskip("h5py")

ROOT = pathlib.Path(__file__).resolve().parents[2]

STAND_IN = textwrap.dedent('''
    import time
    import numpy as np

    class VembaError(RuntimeError):
        pass

    _model = ["point"]

    def vemba_cellmodel(*a):
        old = _model[0]
        if a:
            _model[0] = a[0]
        return old

    def _sir(P, delay, nt, dt, slow):
        P = np.asarray(P, dtype=float)
        if P.ndim != 2 or P.shape[1] != 3:
            raise VembaError("Argument 1 must be a (number of observation points) x 3 matrix!")
        d = np.asarray(delay, dtype=float).ravel()
        if d.size not in (1, P.shape[0]):
            raise VembaError("Argument 4 must be a scalar or a vector with a length equal to "
                             "the number of observation points!")
        d = np.broadcast_to(d, (P.shape[0],))
        r = np.sqrt((P ** 2).sum(axis=1))
        t = d[None, :] + dt * np.arange(int(nt))[:, None]
        if slow:
            time.sleep(slow * P.shape[0])
        h = np.exp(-(t - r[None, :]) ** 2) / (1 + r[None, :])
        return h * 0.5 if _model[0] == "footprint" else h

    def vembarect(P, ab, cells, delay, vca, *rest):
        if cells[0] <= 0:
            raise VembaError("Argument 3 must hold positive finite cell sizes dx and dy!")
        h = _sir(P, delay, cells[3], cells[2], ab[0] * 1e-4)
        far = bool((np.asarray(P)[:, 2] > 1000).any())
        if far and (not rest or rest[0] == "stop"):
            raise VembaError("")
        return (h, (-3 if far else 0)) if rest else h

    def vembarect_p(P, ab, cells, delay, vca, ncpu, *rest):
        return vembarect(P, ab, cells, delay, vca, *rest)

    def vemba_arr_rect(P, ab, C, cells, delay, vca, *rest):
        h = sum(_sir(np.asarray(P) - c, delay, cells[3], cells[2], 0) for c in np.asarray(C))
        return (h, 0) if len(rest) > 7 else h
''')


@pytest.fixture(scope="module")
def vemba(tmp_path_factory):
    where = tmp_path_factory.mktemp("standin")
    (where / "vemba").mkdir()
    (where / "vemba" / "__init__.py").write_text(STAND_IN)
    shutil.copy(ROOT / "python" / "vemba" / "distributed.py", where / "vemba" / "distributed.py")
    sys.path.insert(0, str(where))
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(where)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
    import vemba
    import vemba.distributed
    yield vemba


@pytest.fixture(scope="module")
def client(vemba):
    from distributed import Client, LocalCluster
    cluster = LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                           dashboard_address=None, worker_dashboard_address=None)
    c = Client(cluster)
    yield c
    c.close()
    cluster.close()


def same_bits(a, b):
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()


def points(n, seed=1):
    rng = np.random.default_rng(seed)
    return np.column_stack([rng.uniform(-8, 8, n), rng.uniform(-8, 8, n), rng.uniform(5, 30, n)])


RECT = ([10.0, 8.0], [0.5, 0.5, 0.02, 1800], None, [1.0, 1500.0, 0.0])


def rect_args(delay):
    a = list(RECT)
    a[2] = delay
    return a


def test_single_element_per_point_delay(vemba, client):
    from vemba.distributed import sir
    P = points(257)
    delay = np.linspace(5.0, 9.0, 257)
    ref = vemba.vembarect(P, *rect_args(delay))
    got = sir(client, "vembarect", P, *rect_args(delay), chunk=40)
    assert same_bits(got, ref)
    scalar = sir(client, "vembarect", P, *rect_args(6.5), chunk=100)
    assert same_bits(scalar, vemba.vembarect(P, *rect_args(6.5)))


ARR = ([0.4, 5.0], None, [0.1, 0.5, 0.02, 2000], None, [1.0, 1500.0, 0.0],
       "x", 30.0, "off", [0.0, 0.0], "triangle", 0.0, 0.0)


def arr_args(delay, n=8):
    a = list(ARR)
    a[1] = np.column_stack([(np.arange(n) - (n - 1) / 2) * 0.5, np.zeros(n), np.zeros(n)])
    a[3] = delay
    return a


def test_array_per_point_delay(vemba, client):
    from vemba.distributed import sir
    P = points(190, seed=2)
    delay = np.linspace(3.0, 6.0, 190).reshape(190, 1)      # a column: any shape of no values
    ref = vemba.vemba_arr_rect(P, *arr_args(delay))
    got = sir(client, "vemba_arr_rect", P, *arr_args(delay), chunk=33)
    assert same_bits(got, ref)
    got = sir(client, "vemba_arr_rect", P, *arr_args(4.0), chunk=1000)   # one chunk
    assert same_bits(got, vemba.vemba_arr_rect(P, *arr_args(4.0)))


def test_threaded_twin_and_out(vemba, client):
    from vemba.distributed import sir
    P = points(120, seed=3)
    delay = np.linspace(5.0, 9.0, 120)
    ref = vemba.vembarect(P, *rect_args(delay))
    assert same_bits(sir(client, "vembarect", P, *rect_args(delay), chunk=50, threads=2), ref)
    # A twin named with its own N_CPU among the arguments.
    a = rect_args(delay) + [2]
    assert same_bits(sir(client, "vembarect_p", P, *a, chunk=50), ref)
    out = np.full(ref.shape, np.nan)
    assert sir(client, "vembarect", P, *rect_args(delay), chunk=7, out=out) is out
    assert same_bits(out, ref)
    with pytest.raises(ValueError):
        sir(client, "vembarect_p", P, *a, threads=2)


def test_hdf5(vemba, client, tmp_path):
    from vemba.distributed import sir
    P = points(230, seed=4)
    delay = np.linspace(5.0, 9.0, 230)
    ref = vemba.vembarect(P, *rect_args(delay))
    seen = []
    path = tmp_path / "field.h5"
    assert sir(client, "vembarect", P, *rect_args(delay), chunk=25, h5=path, dataset="h",
               progress=lambda done, total: seen.append((done, total))) is None
    assert seen == [(i, 10) for i in range(1, 11)]
    with h5py.File(path, "r") as f:
        ds = f["h"]
        assert ds.shape == ref.shape and ds.dtype == np.float64
        assert same_bits(ds[...], ref)
    # Into an open file, beside the first dataset, with the per-point delays cut into chunks.
    with h5py.File(path, "a") as f:
        ds = sir(client, "vemba_arr_rect", P, *arr_args(delay), chunk=64, h5=f, dataset="arr")
        assert ds.name == "/arr"
        assert same_bits(ds[...], vemba.vemba_arr_rect(P, *arr_args(delay)))
        with pytest.raises(ValueError):
            sir(client, "vembarect", P, *rect_args(delay), h5=f, dataset="h")


def test_cell_model_of_the_caller(vemba, client):
    from vemba.distributed import sir
    P = points(90, seed=7)
    delay = np.linspace(5.0, 9.0, 90)
    point = vemba.vembarect(P, *rect_args(delay))
    old = vemba.vemba_cellmodel("footprint")
    try:
        ref = vemba.vembarect(P, *rect_args(delay))
        assert not same_bits(ref, point)
        assert same_bits(sir(client, "vembarect", P, *rect_args(delay), chunk=20), ref)
    finally:
        vemba.vemba_cellmodel(old)
    assert same_bits(sir(client, "vembarect", P, *rect_args(delay), chunk=20), point)
    assert same_bits(sir(client, "vembarect", P, *rect_args(delay), chunk=20,
                         cellmodel="footprint"), ref)


def test_no_points(vemba, client):
    from vemba.distributed import sir
    P = np.zeros((0, 3))
    got = sir(client, "vembarect", P, *rect_args(0.0))
    assert same_bits(got, vemba.vembarect(P, *rect_args(0.0)))


def test_errors_propagate(vemba, client):
    from vemba.distributed import sir
    P = points(100, seed=5)
    bad = rect_args(0.0)
    bad[1] = [0.0, 0.5, 0.02, 1800]
    with pytest.raises(Exception) as single:
        vemba.vembarect(P, *bad)
    with pytest.raises(type(single.value)) as many:
        sir(client, "vembarect", P, *bad, chunk=10)
    assert str(many.value) == str(single.value)
    # A delay of neither one value nor one per point: vemba's own error.
    wrong = rect_args(np.zeros(7))
    with pytest.raises(Exception) as single:
        vemba.vembarect(P, *wrong)
    for size in (10, 7):
        with pytest.raises(type(single.value)) as many:
            sir(client, "vembarect", P, *wrong, chunk=size)
        assert str(many.value) == str(single.value)
    # One point whose response falls past the last sample, in the last chunk of all.
    far = P.copy()
    far[-1, 2] = 2000.0
    with pytest.raises(Exception) as single:
        vemba.vembarect(far, *rect_args(0.0))
    with pytest.raises(type(single.value)):
        sir(client, "vembarect", far, *rect_args(0.0), chunk=10)
    # ... dropped with "ignore": the second output as the single call's.
    h, err = vemba.vembarect(far, *rect_args(0.0), "ignore")
    got, got_err = sir(client, "vembarect", far, *rect_args(0.0), "ignore", chunk=10,
                       with_err=True)
    assert same_bits(got, h) and got_err == err and err != 0


def test_worker_killed_during_run(vemba, client):
    from vemba.distributed import sir
    P = points(600, seed=6)
    delay = np.linspace(5.0, 9.0, 600)
    ref = vemba.vembarect(P, *rect_args(delay))
    pids = client.run(os.getpid)
    killed = {}

    def kill_one(done, total):
        if killed:
            return
        busy = {w: keys for w, keys in client.processing().items() if keys}
        worker = sorted(busy)[0]
        killed.update(worker=worker, keys=list(busy[worker]), done=done, total=total)
        os.kill(pids[worker], signal.SIGKILL)

    got = sir(client, "vembarect", P, *rect_args(delay), chunk=20, progress=kill_one)
    assert killed["keys"] and killed["done"] < killed["total"]
    assert same_bits(got, ref)
    client.wait_for_workers(3, timeout=60)
    assert pids[killed["worker"]] not in client.run(os.getpid).values()


def synopsis(path):
    """The arguments of the first call form of a help text, e.g. ["P", "[A B]", ...]."""
    lines = []
    for line in path.read_text().splitlines():
        text = line[2:].strip()
        if not text or (lines and "=" in text):
            break
        lines.append(text)
    form = " ".join(lines)
    inner = form[form.index("(") + 1:form.rindex(")")]
    args, depth, word = [], 0, ""
    for ch in inner:
        depth += ch == "["
        depth -= ch == "]"
        if ch == "," and depth == 0:
            args.append(word.strip())
            word = ""
        else:
            word += ch
    return args + [word.strip()]


def test_argument_numbers_follow_the_help_texts(vemba):
    from vemba.distributed import DELAY_ARG, N_CPU_ARG, delay_argument
    helps = {p.stem: p for folder in ("single", "arr", "analytic", "imaging", "model")
             for p in (ROOT / folder).glob("*.m")}
    with_delay = {name for name, p in helps.items()
                  if synopsis(p)[0] == "P" and "DELAY" in synopsis(p)}
    assert with_delay == set(DELAY_ARG)
    assert len(DELAY_ARG) == 34
    for name in with_delay:
        args = synopsis(helps[name])
        assert DELAY_ARG[name] == delay_argument(name) == args.index("DELAY") + 1, name
        if "N_CPU" in args:
            assert N_CPU_ARG[name] == args.index("N_CPU") + 1, name
        else:
            assert not name.endswith("_p"), name
    assert set(N_CPU_ARG) == {n for n in with_delay if n.endswith("_p")}
    assert DELAY_ARG["vembarect"] == 4 and DELAY_ARG["vemba_arr_rect"] == 5
    assert DELAY_ARG["vemba_arr_annu"] == 4 and DELAY_ARG["bfsum"] == 3
    with pytest.raises(ValueError, match="delay="):
        delay_argument("synfoc")
