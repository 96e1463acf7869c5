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
        return np.exp(-(t - r[None, :]) ** 2) / (1 + r[None, :])

    def vembarect(P, ab, cells, delay, vca, *rest):
        if cells[0] <= 0:
            raise VembaError("Argument 3 must hold positive finite cell sizes dx and dy!")
        h = _sir(P, delay, cells[3], cells[2], ab[0] * 1e-4)
        return (h, 0) if rest else h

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
