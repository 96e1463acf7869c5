"""The docstrings of the closed forms, the attenuation pulses and the cell model (numpydoc)."""

DOCS = {}

DOCS["anrect"] = """Closed-form spatial impulse response of a baffled rectangular piston.

The piston of `vembarect` (sides `a` along x and `b` along y, in the plane z = 0, centred at
the origin), without cells: each column is the SIR at one observation point times `v`, taken
at the instants delay + j * dt. It is the reference of the discretised rectangles; compare
them with the mean of a few instants of each sampling interval, which is what their samples
tend to.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm, in front of the piston (z > 0); a 1-D [x, y, z] is one
    point.
a, b : float
    Sides of the piston along x and y, mm.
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
nout : int, optional
    Octave's nargout: 0 or 1 (one output only).

Returns
-------
ndarray, shape (nt, no)
    The SIR times `v`, m/s; shape (nt,) for a 1-D `p`. A sample outside the arrivals is 0.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("anrect")``), such
    as "Argument 2 must be a two element vector!".
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread (after the point in progress).
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembarect : The discretised piston, with the same geometry.
ancirc : The closed form of a disc.

Notes
-----
The response is the signed sum of those of four rectangles with a corner at the point's
projection (abs(x), abs(y)): a corner rectangle of sides l and m gives cp / 4 from z / cp on,
less an arccosine term from each far side it reaches, and nothing once its far corner has
arrived. Inside the piston's shadow the four add up to the plane wave, v * cp.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 20], [3, 0, 20], [8, 0, 20]])   # on axis, in the shadow, outside
>>> h = vemba.anrect(P, a=10, b=10, dt=0.01, nt=2000, delay=0, v=1, cp=1500)
>>> h.shape
(2000, 3)
>>> print(np.round(h[1350], 1))                 # 13.5 us
[1500.  1075.7  158. ]
>>> on = np.flatnonzero(h[:, 0])                # on axis: z / cp to the corners, 14.14 us
>>> print(np.round(on[[0, -1]] * 0.01, 2))
[13.34 14.14]
"""

DOCS["ancirc"] = """Closed-form spatial impulse response of a baffled disc piston, at instants.

The disc of `vembacirc` (radius `r`, in the plane z = 0, centred at the origin), without cells:
each column is the SIR at one observation point times `v`, taken at the instants
delay + j * dt. For the reference of the discretised discs, whose samples tend to the mean over
each sampling interval, use `anscirc`.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
r : float
    Radius of the piston, mm.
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
nout : int, optional
    Octave's nargout: 0 or 1 (one output only).

Returns
-------
ndarray, shape (nt, no)
    The SIR times `v`, m/s; shape (nt,) for a 1-D `p`. A sample outside the arrivals is 0.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("ancirc")``), such
    as "Argument 2 must be a scalar!".
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread (after the point in progress).
TypeError
    A complex argument (the function reads real values only).

See Also
--------
anscirc : The same averaged over each sampling interval.
vembacirc : The discretised disc.

Notes
-----
With d the distance of the point's projection from the axis and r1, r2 its distances to the
nearest and farthest points of the rim, the SIR is v * cp from z / cp to r1 / cp when d < r,
then v * cp * phi(t) / pi until r2 / cp: phi(t) is half the angle that the disc takes of the
circle of radius sqrt((cp t)^2 - z^2) about the projection.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 20], [4, 0, 20], [8, 0, 20]])   # on axis, in the shadow, outside
>>> h = vemba.ancirc(P, r=5, dt=0.01, nt=2000, delay=0, v=1, cp=1500)
>>> print(np.round(h[1350], 1))                 # 13.5 us
[1500.   730.   123.6]
>>> for column in h.T:                          # first and last arrivals, us: z or r1, r2
...     on = np.flatnonzero(column)
...     print(np.round(on[[0, -1]] * 0.01, 2))
[13.34 13.74]
[13.34 14.62]
[13.49 15.9 ]
"""

DOCS["anscirc"] = """Closed-form SIR of a baffled disc piston, averaged over each interval.

The disc of `vembacirc` (radius `r`, in the plane z = 0, centred at the origin), without cells:
each sample is the mean of the SIR times `v` over its interval [t - dt/2, t + dt/2] (cut at 0),
t = delay + j * dt. This is what the samples of a discretised disc tend to as its cells
shrink: the reference to measure them against.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
r : float
    Radius of the piston, mm.
dt : float
    Sampling period, us (positive, finite and not subnormal).
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the piston, m/s.
cp : float
    Sound speed, m/s.
n : int
    Number of trapezoid sub-intervals of each sample for the arccosine part (at least 1,
    finite; truncated toward zero).
nout : int, optional
    Octave's nargout: 0 or 1 (one output only).

Returns
-------
ndarray, shape (nt, no)
    The interval means of the SIR times `v`, m/s; shape (nt,) for a 1-D `p`.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("anscirc")``), such
    as "Number of intervals (argument 6) must be larger than one !" for `n` below 1.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread (also within one sample of a huge `n`).
TypeError
    A complex argument (the function reads real values only).

See Also
--------
ancirc : The same at instants.
vembacirc : The discretised disc that this one is the reference of.

Notes
-----
The plateau v * cp is integrated exactly over the part of the interval it covers, the
arccosine part phi(t) * v * cp / pi of `ancirc` by the trapezoid rule on `n` sub-intervals,
and the sum is divided by dt. A column's sum times dt is thus close to the SIR's integral,
without the error that instants make where the response jumps.

Examples
--------
>>> import numpy as np, vemba
>>> ref = vemba.anscirc([3, 0, 20], r=5, dt=0.01, nt=2000, delay=0, v=1, cp=1500, n=16)
>>> for cell in (0.1, 0.05):                    # vembacirc's error as the cells halve
...     h = vemba.vembacirc([3, 0, 20], r=5, dx=cell, dy=cell, dt=0.01, nt=2000, delay=0,
...                         v=1, cp=1500, alpha=0, cells="point")
...     print(f"{np.linalg.norm(h - ref) / np.linalg.norm(ref):.3f}")
0.106
0.034
>>> on_axis = vemba.anscirc([0, 0, 20], r=5, dt=0.01, nt=2000, delay=0, v=1, cp=1500, n=16)
>>> print(np.round(on_axis[1333:1336], 1))      # the arrival at 13.333 us, a quarter in
[ 250. 1500. 1500.]
>>> print(np.round([on_axis.sum() * 0.01, (np.sqrt(20**2 + 5**2) - 20) * 1000], 2))   # um
[615.53 615.53]
"""

DOCS["vemba_att"] = """Attenuation pulses that one lossy cell at the origin adds to a column.

For each observation point, the pulse of unit sum that a single surface cell at the origin
adds to a column in a medium of frequency-linear attenuation `alpha`, with its dispersion over
the path to the point: the attenuation model of the SIR functions on its own. The pulse is
made in the frequency domain and placed circularly: one that starts outside the column wraps
around it.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
dt : float
    Sampling period, us (positive, finite and not subnormal).
nt : int
    Number of samples of each column; below 1, an empty result of no rows.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz), 0 to 1e6; 0 gives unit impulses.
nout : int, optional
    Octave's nargout: 0 or 1 (one output only).

Returns
-------
ndarray, shape (nt, no)
    The pulses, one column per point, each summing to 1; shape (nt,) for a 1-D `p`.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vemba_att")``),
    such as "Argument 4 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!".
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread (after the point in progress).
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembarect : A SIR whose cells each add such a pulse when `alpha` > 0.
vemba_pressure : The pressure from a SIR and the velocity's waveform.

Notes
-----
At the distance r the pulse's spectrum is exp(-a r f) with a = alpha / 86860 Np/(m Hz), its
phase the dispersion -(a r / pi^2) w ln(w_ref / w) (w_ref = pi / (0.95 dt)) and the delay to
the sample fix((r * 1000 / cp - delay) / dt + 1), one past the truncated arrival. The farther
the point, the lower and wider the pulse, and the later its peak.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 10], [0, 0, 30], [0, 0, 60]])   # three depths, mm
>>> h = vemba.vemba_att(P, dt=0.01, nt=8000, delay=0, cp=1500, alpha=0.5)
>>> print(np.round(h.sum(axis=0), 6))
[1. 1. 1.]
>>> print(np.argmax(h, axis=0), np.round(h.max(axis=0), 3))
[ 667 2004 4009] [0.282 0.103 0.052]
>>> h0 = vemba.vemba_att(P, dt=0.01, nt=8000, delay=0, cp=1500, alpha=0)   # lossless
>>> print(np.argmax(h0[:, 0]), np.round(h0[667, 0], 6))  # 10 mm / cp = 666.7 samples
667 1.0
"""

DOCS["vemba_cellmodel"] = """Read or set the cell model of the discretised SIR functions.

How each surface cell's contribution is placed in its column, one setting for the whole
process (kept in its environment variable VEMBA_CELL_MODEL, so that os.environ shows it):
"point" (the default) puts a cell whole at the sample of its centre's arrival, "footprint"
shares it among the samples its arrival times span, and "exact" takes no cells but the exact
mean of the SIR over each interval, for the surfaces that have it (flat rectangles, discs and
lines; the others take the footprint model). Each call reads the setting when it starts; the
keyword ``cells=`` of a function sets the model of that call alone.

Parameters
----------
model : {"point", "footprint", "exact"}, optional
    The model to set (exact and case-sensitive); without it the setting is only read.
nout : int, optional
    Octave's nargout: with `model`, 0 returns None.

Returns
-------
str
    The model in force before the call: "point", "footprint" or "exact".

Raises
------
ValueError
    "Argument 1 must be a string" for a `model` that is no str, or "Unknown cell model!
    (point, footprint or exact)"; a refused call leaves the setting as it was.
TypeError
    A complex `model`, or one of a kind the package cannot read.

See Also
--------
vembarect : A flat piston under each model.
vemba_arr_rect : An array, whose elements take the same model.

Notes
-----
Over a cell the arrival time is, to first order, t0 + tu * p + tv * q with p and q uniform in
-1/2 .. 1/2: the footprint model spreads each cell as that trapezoid over the samples, with
the same total as "point", and reaches the same accuracy with far larger cells.

Examples
--------
>>> import numpy as np, vemba
>>> old = vemba.vemba_cellmodel("footprint")    # set; returns the model it replaces
>>> vemba.vemba_cellmodel()
'footprint'
>>> kw = dict(a=10, b=10, dx=0.5, dy=0.5, dt=0.01, nt=1500, delay=0, v=1, cp=1500, alpha=0)
>>> h_fp = vemba.vembarect([4, 0, 10], **kw)    # coarse cells of 0.5 mm, off axis
>>> h_pt = vemba.vembarect([4, 0, 10], **kw, cells="point")      # this call alone
>>> ref = vemba.vembarect([4, 0, 10], **kw, cells="exact")
>>> for h in (h_pt, h_fp):                      # relative L2 error
...     print(f"{np.linalg.norm(h - ref) / np.linalg.norm(ref):.2f}")
1.27
0.03
>>> vemba.vemba_cellmodel(old)                  # put back; returns "footprint"
'footprint'
"""
