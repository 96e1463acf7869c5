"""The in-place forms write into a writable float64 NumPy array in Fortran order, and refuse any
other target before the call, leaving it as it was."""
import pickle

import numpy as np
import pytest

import vemba

rng = np.random.default_rng(5)
A = rng.standard_normal((40, 6))
B = rng.standard_normal((9, 6))       # a kernel per column
A3 = rng.standard_normal((40, 6, 3))
B3 = rng.standard_normal((9, 3))
SHAPE = (48, 6)


def start():
    return np.asfortranarray(rng.standard_normal(SHAPE))


# name, the arguments around the target (None), and the result the target must hold after,
# from the target's old values.
WRITES = [
    ("mtconv", (A, B, 2, None), lambda y: vemba.mtconv(A, B, 2)),
    ("mtconv", (A, B, 1, None, "+="), lambda y: y + vemba.mtconv(A, B, 1)),
    ("mtfftconv", (A, B, 2, None, "-="), lambda y: y - vemba.mtfftconv(A, B, 2)),
    ("mtfftconv", (A, B, 3, None), lambda y: vemba.mtfftconv(A, B, 3)),
    ("mtsumfftconv", (A3, B3, 2, None), lambda y: y + vemba.mtsumfftconv(A3, B3, 2)),
]


def with_target(args, y):
    return tuple(y if a is None else a for a in args)


@pytest.mark.parametrize("name, args, expected", WRITES,
                         ids=[f"{w[0]}-{k}" for k, w in enumerate(WRITES)])
def test_writes_into_a_fortran_float64_array(name, args, expected):
    y = start()
    old = y.copy(order="F")
    assert getattr(vemba, name)(*with_target(args, y)) is y
    # Sums formed in another order may differ in the last bits.
    assert np.allclose(y, expected(old), rtol=0, atol=1e-12)
    assert not np.array_equal(y, old)


def test_mtcopy_writes_the_block_and_a_view_of_whole_columns_writes_its_source():
    a = np.zeros((6, 5), order="F")
    block = np.arange(1.0, 7.0).reshape(3, 2)
    assert vemba.mtcopy(a, [2, 4], [2, 3], block, 2) is a
    expected = np.zeros((6, 5))
    expected[1:4, 1:3] = block
    assert np.array_equal(a, expected)
    # Whole columns of a Fortran array are a Fortran array themselves, sharing its data.
    view = a[:, 3:5]
    vemba.mtcopy(view, [1, 1], [1, 2], [[7, 8]], 1)
    assert a[0, 3] == 7 and a[0, 4] == 8


def refused_targets():
    y = start()
    read_only = start()
    read_only.flags.writeable = False
    return [
        ("C-ordered", np.ascontiguousarray(y), "a C-ordered array"),
        ("float32", np.asfortranarray(y, dtype=np.float32), "an array of dtype float32"),
        ("int64", np.zeros(SHAPE, dtype=np.int64, order="F"), "an array of dtype int64"),
        ("complex", np.zeros(SHAPE, dtype=complex, order="F"), "an array of dtype complex128"),
        ("read-only", read_only, "a read-only array"),
        ("rows of a larger array", np.asfortranarray(rng.standard_normal((96, 6)))[::2],
         "a non-contiguous array"),
        ("list", y.tolist(), "a list"),
    ]


@pytest.mark.parametrize("target_id", [r[0] for r in refused_targets()])
@pytest.mark.parametrize("name, args", [(w[0], w[1]) for w in WRITES] +
                         [("mtcopy", (None, [1, 2], [1, 2], np.ones((2, 2)), 1))])
def test_refuses_other_targets_before_the_call(name, args, target_id):
    _, y, what = next(r for r in refused_targets() if r[0] == target_id)
    before = np.array(y, copy=True)
    pos = next(k for k, a in enumerate(args) if a is None) + 1
    with pytest.raises(ValueError) as caught:
        getattr(vemba, name)(*with_target(args, y))
    assert str(caught.value).startswith(f"{name}(): argument {pos} is written in place")
    assert str(caught.value).endswith("got " + what)
    assert np.array_equal(np.asarray(y), before)


def test_writes_into_an_unpickled_array():
    # Its dtype is float64 but another object than NumPy's own (as for arrays sent between
    # processes); it is written all the same, not a copy of it.
    y = pickle.loads(pickle.dumps(np.zeros(SHAPE, order="F")))
    assert y.flags.f_contiguous and y.dtype is not np.dtype("float64")
    vemba.mtconv(A, B, 2, y)
    assert np.array_equal(y, vemba.mtconv(A, B, 2))
