"""The docstrings of the threaded signal functions: the convolutions and the block copy
(numpydoc)."""

DOCS = {}

DOCS["mtconv"] = """Full linear convolution of every column with a kernel, by the direct sum.

Column i of `a` is convolved with its kernel by the direct sum, the columns shared out among
`n_cpu` worker threads. The result is a new array, or is written into the target `y` (in
place), overwriting it, adding to it or subtracting from it.

Parameters
----------
a : array_like, shape (m, n)
    The signals, one per column (n signals of m samples); a 1-D `a` is one signal.
b : array_like, shape (k,) or (k, n)
    The kernel: k samples used for every column of `a`, or a matrix whose column i is the
    kernel of column i.
n_cpu : int, optional
    Number of worker threads (Octave's N_CPU), at least 1, truncated toward zero; by default
    every core this process may run on. No more threads than columns are started, and the
    result does not depend on it, bit for bit.
y : ndarray, shape (m + k - 1, n), optional
    The target of the in-place form: a writable, contiguous float64 array in Fortran order,
    such as ``np.zeros((m + k - 1, n), order="F")``, that shares no memory with `a` or `b`;
    1-D, of m + k - 1 samples, when `a` and `b` are 1-D. It is written and returned.
mode : {"=", "+=", "-="}, optional
    In place only: overwrite `y` (the default), add the convolutions to it, or subtract them
    from it (the whole text, exact).
workers : int, optional
    The same as `n_cpu`, by keyword.
nout : int, optional
    Octave's nargout: 1 by default, 0 for the in-place form (which refuses an output).

Returns
-------
ndarray, shape (m + k - 1, n)
    The convolutions, (0, n) when m + k - 1 < 1; shape (m + k - 1,) when `a` and `b` are 1-D.
    The in-place form returns its target `y`.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("mtconv")``), and for
    a target `y` that is not a writable, contiguous float64 array in Fortran order.
TypeError
    Complex `a` or `b` (pass their ``.real``), or `mode` without `y`.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread; an in-place `y` then holds the finished columns
    and its old values elsewhere.

See Also
--------
mtfftconv : The same convolutions through the FFT, faster for long kernels.
mtsumfftconv : Sums of convolutions over the pages of a 3-D array.
mtcopy : Writes a block into an existing matrix in place.

Notes
-----
Column i of the result is y[j, i] = sum over l of b_i[j - l] * a[l, i], j = 0 .. m + k - 2,
the terms added in increasing order of l: the same as ``np.convolve(a[:, i], b_i)`` to
rounding, and the same bits on any number of threads. The sum is a discrete one: multiply by
the sampling period for the convolution integral of sampled signals. The cost is m k n
products; for long kernels `mtfftconv` is faster.

Examples
--------
>>> import numpy as np, vemba
>>> vemba.mtconv([1.0, 2.0, 3.0], [1.0, 1.0])       # 1-D: one signal, a 1-D result
array([1., 3., 5., 3.])
>>> boxes = np.ones((5, 2), order="F")
>>> boxes[:, 1] = 2                                  # two boxes of 5 samples
>>> tri = vemba.mtconv(boxes, np.ones(5), n_cpu=2)  # with a box kernel: two triangles
>>> tri.shape
(9, 2)
>>> print(tri[4])                                    # their peaks, at the middle sample
[ 5. 10.]
>>> y = np.zeros((9, 2), order="F")                 # in place: a target made once
>>> vemba.mtconv(boxes, np.ones(5), y=y) is y
True
>>> vemba.mtconv(boxes, np.ones(5), y=y, mode="+=") is y   # added to what it holds
True
>>> print(y[4])
[10. 20.]
"""

DOCS["mtfftconv"] = """FFT convolution of every column with a kernel (FFTW), on several threads.

Each column of `a` and its kernel are padded with zeros to a fast transform length,
transformed by FFTW, multiplied bin by bin and transformed back, the columns shared out among
`n_cpu` worker threads. The result is a new array, or is written into the target `y` (in
place), overwriting it, adding to it or subtracting from it.

Parameters
----------
a : array_like, shape (m, n)
    The signals, one per column (n signals of m samples); a 1-D `a` is one signal.
b : array_like, shape (k,) or (k, n)
    The kernel: k samples used for every column of `a`, or a matrix of k > 1 rows whose
    column i is the kernel of column i.
n_cpu : int, optional
    Number of worker threads (Octave's N_CPU), at least 1, truncated toward zero; by default
    every core this process may run on. No more threads than columns are started, and the
    result does not depend on it, bit for bit.
y : ndarray, shape (m + k - 1, n), optional
    The target of the in-place form: a writable, contiguous float64 array in Fortran order,
    such as ``np.zeros((m + k - 1, n), order="F")``, that shares no memory with `a` or `b`;
    1-D, of m + k - 1 samples, when `a` and `b` are 1-D. It is written and returned.
wisdom_in : str, optional
    FFTW wisdom, a text as returned with ``nout=2`` (it begins with "(" and holds
    "fftw_wisdom"), imported before planning.
mode : {"=", "+=", "-="}, optional
    In place only: overwrite `y` (the default), add the convolutions to it, or subtract them
    from it; only the beginning of the text is compared.
workers : int, optional
    The same as `n_cpu`, by keyword.
nout : int, optional
    Octave's nargout: 2 returns ``(y, wisdom)`` (not with a target `y`). Asking for the wisdom
    makes this and every later call of mtfftconv in the process plan with FFTW_MEASURE (slower
    to plan, faster to run) instead of FFTW_ESTIMATE.

Returns
-------
y : ndarray, shape (m + k - 1, n)
    The convolutions (empty when m + k - 1 < 1); shape (m + k - 1,) when `a` and `b` are 1-D.
    The in-place form returns its target `y`.
wisdom : str
    With ``nout=2``: FFTW's wisdom text right after planning, all the wisdom of the process's
    planner; `wisdom_in` of a later call (of the same FFTW) spares it the measuring.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses or wisdom that FFTW does not load (see
    ``octave_help("mtfftconv")``), and for a target `y` that is not a writable, contiguous
    float64 array in Fortran order.
TypeError
    Complex `a` or `b` (pass their ``.real``), or `mode` without `y`.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread; an in-place `y` then holds the finished columns
    and its old values elsewhere.

See Also
--------
mtconv : The same convolutions in the time domain, exact sums, for short kernels.
mtsumfftconv : Sums of convolutions over the pages of a 3-D array.
vemba_pressure : The pressure from SIRs and a velocity.

Notes
-----
Column i of the result is y[j, i] = sum over l of a[l, i] * b_i[j - l], what
``np.convolve(a[:, i], b_i)`` gives to the rounding of the transforms (about 1e-15 of the
largest value). The transform length is the next one of the factors 2, 3, 5 and 7 at or above
m + k - 1; the plans are made once per call, a vector kernel is transformed once. The in-place
form with a target alone (no `wisdom_in`, no `mode`) forgets the process's FFTW wisdom first.

Examples
--------
>>> import numpy as np, vemba
>>> pulse = np.exp(-((np.arange(41) - 20) / 5.0) ** 2)   # peak at sample 20
>>> y = vemba.mtfftconv(pulse, pulse)                   # 1-D: one signal, a 1-D result
>>> y.shape
(81,)
>>> print(np.allclose(y, np.convolve(pulse, pulse)))
True
>>> echoes = np.zeros((200, 3), order="F")
>>> echoes[[20, 50, 90], [0, 1, 2]] = 1                 # a unit echo in each column
>>> Y = vemba.mtfftconv(echoes, pulse, n_cpu=2)
>>> Y.shape
(240, 3)
>>> print(Y.argmax(axis=0))                             # each echo's sample + 20
[ 40  70 110]
>>> T = np.zeros((240, 3), order="F")                  # in place, then added once more
>>> vemba.mtfftconv(echoes, pulse, y=T) is T
True
>>> vemba.mtfftconv(echoes, pulse, y=T, mode="+=") is T
True
>>> print(np.round(T[40, 0], 6))
2.0
"""

DOCS["mtsumfftconv"] = """Sum over the pages of a 3-D array of their convolutions with kernels.

Column i of the result is the sum over the pages d of the convolution of ``a[:, i, d]`` with
column d of `b`, formed in the frequency domain (FFTW): one inverse transform per column,
however many pages, the columns shared out among `n_cpu` worker threads. The sums are a new
array, or are added to the target `y` (in place).

Parameters
----------
a : array_like, shape (m, n, L)
    The signals: page d holds n signals of m samples, such as the SIRs of element d of an
    array at n points. It must be 3-D (a 1-D or 2-D `a` is refused).
b : array_like, shape (k, L)
    The kernels: column d is the kernel of page d, such as the excitation of element d.
n_cpu : int, optional
    Number of worker threads (Octave's N_CPU), at least 1, truncated toward zero; by default
    every core this process may run on. No more threads than columns are started, and the
    result does not depend on it, bit for bit.
y : ndarray, shape (m + k - 1, n), optional
    The target of the in-place form: a writable, contiguous float64 array in Fortran order,
    such as ``np.zeros((m + k - 1, n), order="F")``, that shares no memory with `a` or `b`.
    The sums are added to it (there is no mode), and it is returned.
wisdom_in : str, optional
    FFTW wisdom, a text as returned with ``nout=2`` (it begins with "(" and holds
    "fftw_wisdom"), imported before planning.
workers : int, optional
    The same as `n_cpu`, by keyword.
nout : int, optional
    Octave's nargout: 2 returns ``(y, wisdom)`` (not with a target `y`). Asking for the wisdom
    makes this and every later call of mtsumfftconv in the process plan with FFTW_MEASURE
    instead of FFTW_ESTIMATE.

Returns
-------
y : ndarray, shape (m + k - 1, n)
    The sums of convolutions, 2-D (as `a` is 3-D). The in-place form returns its target `y`.
wisdom : str
    With ``nout=2``: FFTW's wisdom text right after planning, all the wisdom of the process's
    planner.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses or wisdom that FFTW does not load (see
    ``octave_help("mtsumfftconv")``), and for a target `y` that is not a writable, contiguous
    float64 array in Fortran order.
TypeError
    Complex `a` or `b` (pass their ``.real``).
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread; an in-place `y` then holds the finished
    columns' sums added and its old values elsewhere.

See Also
--------
mtfftconv : The convolution of every column with one kernel, or with one of its own.
mtconv : The convolutions in the time domain.
vemba_pulse_echo : The pulse-echo signals of an array and point scatterers.

Notes
-----
Column i is y[:, i] = sum over d of ``np.convolve(a[:, i, d], b[:, d])`` to the rounding of
the transforms. The sum is taken over the spectra, bin by bin, before the one inverse
transform of each column. The sums hold products of samples: multiply by the sampling period
for the convolution of continuous-time signals. The in-place form with a target alone (no
`wisdom_in`) forgets the process's FFTW wisdom first.

Examples
--------
>>> import numpy as np, vemba
>>> a = np.zeros((100, 2, 3), order="F")         # 3 elements (pages), 2 points
>>> a[10, 0, :] = 1                              # point 0: every element's pulse at sample 10
>>> a[[10, 20, 30], 1, [0, 1, 2]] = 1            # point 1: element d's at sample 10 + 10 d
>>> pulse = np.exp(-((np.arange(21) - 10) / 3.0) ** 2)
>>> b = np.zeros((41, 3))
>>> for d in range(3):                           # element d fired 10 (2 - d) samples late
...     b[10 * (2 - d):10 * (2 - d) + 21, d] = pulse
>>> y = vemba.mtsumfftconv(a, b, n_cpu=2)        # focused on point 1
>>> y.shape
(140, 2)
>>> print(np.round(y.max(axis=0), 3))            # three pulses apart, and one of 3 at point 1
[1. 3.]
>>> t = np.ones((140, 2), order="F")            # in place: the sums added to the target
>>> vemba.mtsumfftconv(a, b, y=t) is t
True
>>> print(np.round(t.max(axis=0), 3))
[2. 4.]
"""

DOCS["mtcopy"] = """Write a block into rows r1 to r2 and columns c1 to c2 of a matrix, in place.

The same as ``a[r1 - 1:r2, c1 - 1:c2] = b[:r2 - r1 + 1, :]`` (the rows and columns counted from
1, both ends included, as in Octave), the block's columns shared out among `n_cpu` worker
threads, without a new copy of `a`.

Parameters
----------
a : ndarray, shape (m1, n1)
    The destination: a writable, contiguous float64 array in Fortran order, such as
    ``np.zeros((m1, n1), order="F")``, changed through its memory; a 1-D `a` is one row.
r1, r2 : int
    The first and last rows of the block, 1 <= r1 <= r2 <= m1 (truncated toward zero).
c1, c2 : int
    The first and last columns of the block, 1 <= c1 <= c2 <= n1.
b : array_like, shape (mb, c2 - c1 + 1)
    The block, at least r2 - r1 + 1 rows: column j of the region receives the first
    r2 - r1 + 1 rows of column j of `b`. It must share no memory with `a`; a 1-D `b` is a row.
n_cpu : int, optional
    Number of worker threads (Octave's N_CPU), at least 1, truncated toward zero; by default
    every core this process may run on. No more threads than block columns are started.
workers : int, optional
    The same as `n_cpu`, by keyword.
nout : int, optional
    Octave's nargout: 0, the only value the call takes (1 raises ValueError).

Returns
-------
ndarray
    The destination `a` itself, changed.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("mtcopy")``), and for
    a destination `a` that is not a writable, contiguous float64 array in Fortran order.
TypeError
    A complex `b` (pass its ``.real``).
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread; the columns not yet copied keep what they held.

See Also
--------
mtconv : Convolutions written into, or added to, an existing matrix.
mtfftconv : The same through the FFT.

Notes
-----
Each worker copies whole columns of the block, memory to memory: a copy of a C-ordered or
other `b` is made first, never one of `a`. The first row copied is fix(r1 - 1) + 1 and the
number of rows fix(r2 - r1 + 1), as the plug-in reads its arguments.

Examples
--------
>>> import numpy as np, vemba
>>> A = np.zeros((4, 3), order="F")
>>> vemba.mtcopy(A, r1=2, r2=3, c1=2, c2=3, b=[[1, 2], [3, 4]]) is A
True
>>> A
array([[0., 0., 0.],
       [0., 1., 2.],
       [0., 3., 4.],
       [0., 0., 0.]])
>>> row = np.zeros(5)                       # 1-D: one row
>>> vemba.mtcopy(row, r1=1, r2=1, c1=2, c2=4, b=[7, 8, 9])
array([0., 7., 8., 9., 0.])
>>> S = np.zeros((1000, 50), order="F")
>>> _ = vemba.mtcopy(S, 1, 1000, 1, 50, np.ones((1200, 50)), n_cpu=2)   # the first 1000 rows
>>> print(S.sum())
50000.0
"""
