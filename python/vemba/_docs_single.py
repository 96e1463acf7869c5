"""The docstrings of the single-element SIR functions and the closed forms (numpydoc)."""

DOCS = {}

DOCS["vembarect"] = """Spatial impulse response of a flat rectangular piston in a rigid baffle.

The piston lies in the plane z = 0, centred at the origin, its sides along x and y. Each
column is the SIR at one observation point, sampled from `delay` on, found by summing the
piston's cells (or, under ``cells="exact"``, the exact mean over every sampling interval).

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
a, b : float
    Sides of the piston along x and y, mm.
dx, dy : float
    Cell sides, mm (positive; not used by the exact model).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the piston, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`).

Returns
-------
h : ndarray, shape (nt, no)
    The SIR, m/s; shape (nt,) for a 1-D `p`.
err : int
    With ``nout=2``: 0, or the error level's value (-2 "warn", -3 "ignore") when a cell fell
    outside its column.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembarect")``).
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
vembarect_p : The same on several threads.
anrect : The closed form, the reference of this function.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
The SIR is h(x, t) = v / (2 pi) * integral over the piston of delta(t - R / cp) / R dS: at a
point inside the piston's shadow it rises at once to v * cp (the plane wave) and falls as the
spherical waves from the edges arrive. Each cell adds its share to the sample of its arrival
time; finer cells, or the footprint and exact models, bring the columns to the mean of the SIR
over each sampling interval.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 20], [5, 0, 20], [10, 0, 20]])   # on axis, at the edge, outside
>>> h = vemba.vembarect(P, a=10, b=10, dx=0.05, dy=0.05, dt=0.01, nt=2000, delay=0,
...                     v=1, cp=1500, alpha=0, cells="exact")
>>> h.shape
(2000, 3)
>>> print(np.round(h[1340], 1))         # 13.4 us: the plane wave, half of it, none yet
[1500.  750.    0.]
"""
