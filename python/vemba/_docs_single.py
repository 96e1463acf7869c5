"""The docstrings of the single-element SIR functions (numpydoc)."""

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
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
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

DOCS["vembacirc"] = """Spatial impulse response of a flat disc piston in a rigid baffle.

The piston is the disc of radius `r` in the plane z = 0, centred at the origin, cut into rows of
`dx` by `dy` cells whose centres all lie inside the disc. Each column is the SIR at one
observation point, sampled from `delay` on; under ``cells="exact"`` every sample is the exact
mean of the SIR over its sampling interval, without cells.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
r : float
    Radius of the piston, mm.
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
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembacirc")``),
    such as "Argument 2 must hold a finite radius!".
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembacirc_p : The same on several threads.
anscirc : The closed form averaged over each sampling interval, the reference of this one.
vembacirc_f : The same disc fired with a focusing delay law.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
At a distance z on the axis every ring of the disc arrives in turn, each adding the same
amount: the SIR is the plateau v * cp from z / cp until the rim arrives at sqrt(z^2 + r^2) / cp.
Off the axis it is v * cp times the fraction of the circle of radius sqrt((cp t)^2 - z^2) about
the point's projection that lies on the disc (v * cp at first inside the piston's shadow).

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 20], [3, 0, 20], [6, 0, 20]])   # on axis, in the shadow, outside
>>> h = vemba.vembacirc(P, r=5, dx=0.05, dy=0.05, dt=0.01, nt=2000, delay=0,
...                     v=1, cp=1500, alpha=0, cells="exact")
>>> h.shape
(2000, 3)
>>> print(np.round(h[1360], 1))         # 13.6 us: the plateau, past the nearest edge, outside
[1500.   746.9  464.5]
>>> on = np.flatnonzero(h[:, 0])        # on axis: from z / cp to the rim's sqrt(z^2 + r^2) / cp
>>> print(np.round(on[[0, -1]] * 0.01, 2))
[13.33 13.74]
"""

DOCS["vembaline"] = """Spatial impulse response of a line source, a thin strip along x.

The source is a strip of length `a` along the x axis, centred at the origin, cut into
segments of length `dx`; its width `dy` only scales the result. Each column is the SIR at one
observation point, sampled from `delay` on; under ``cells="exact"`` every sample is the exact
mean of the SIR over its sampling interval, in closed form.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
a : float
    Length of the line, mm.
dx : float
    Segment length, mm (positive; not used by the exact model).
dy : float
    Width of the strip, mm: a factor of the whole result (any number).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the source, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
err_level : {"stop", "warn", "ignore"}, optional
    What a segment landing outside its column does: raise OutOfBoundsError (the default),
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
    With ``nout=2``: 0, or the error level's value (-2 "warn", -3 "ignore") when a segment
    fell outside its column.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembaline")``),
    such as "Argument 3 must hold a positive finite cell size dx!".
OutOfBoundsError
    A segment's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembaline_p : The same on several threads.
vembarect : A strip of finite width, cut in both directions.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
A point at the distance d from the line's axis sees two segments arrive at each instant, and
the SIR is v * dy * cp / (pi * sqrt((cp t)^2 - d^2)) while both lie on the line: a sharp peak
at d / cp that decays, half of it once one end has been passed. Only d enters, so the response
is the same all around the line; its integral over time is v * dy / (2 pi) times the integral
of dx / R along the line.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 10], [0, 6, 8], [8, 0, 10]])   # 10 mm from the middle twice, aside
>>> h = vemba.vembaline(P, a=10, dx=0.01, dy=0.1, dt=0.01, nt=1200, delay=0,
...                     v=1, cp=1500, alpha=0, cells="exact")
>>> print(np.array_equal(h[:, 0], h[:, 1]))     # the same distance from the line
True
>>> print(np.argmax(h, axis=0))                 # the peaks: 10 mm / cp, then the near end
[667 667 697]
>>> print(np.round(h[:, 0].sum() * 0.01, 2))    # the integral, v * dy / pi * asinh(a / 2d), um
15.32
"""

DOCS["vembarect_f"] = """Spatial impulse response of a rectangular piston with focusing delays.

The piston of `vembarect` (sides `a` along x and `b` along y, in the plane z = 0, centred at
the origin) is cut into `dx` by `dy` cells, and each cell fires with the delay of the focusing
method `foc_met` for the focal distance `f` before its contribution reaches the column. The
delays move the cells' arrivals, never their sizes: a focused column holds the same total as
the unfocused one, gathered toward the time the waves meet at the focus.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
a, b : float
    Sides of the piston along x and y, mm.
dx, dy : float
    Cell sides, mm (positive).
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
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
foc_met : {"off", "x", "y", "xy", "x+y"}
    Focusing method: none, a line focus along y (focusing in x), a line focus along x
    (focusing in y), the focal point (0, 0, f), or the x and y laws added.
f : float
    Focal distance, mm (read also for "off").
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); this surface has no exact
    form, and "exact" takes the footprint model.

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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembarect_f")``),
    such as "Unknown focusing method!".
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembarect_f_p : The same on several threads.
vembarect : The unfocused piston, with an exact model.
vembacirc_f : A focused disc.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
With "xy" a cell at (xs, ys) waits (sqrt(D^2 + f^2) - sqrt(xs^2 + ys^2 + f^2)) * 1000 / cp us,
D the piston's diagonal, so every wave reaches (0, 0, f) at sqrt(D^2 + f^2) * 1000 / cp. The
laws "x", "y" and "xy" never have negative delays: the whole response comes later than without
focusing, and `nt` must leave room for it.

Examples
--------
>>> import numpy as np, vemba
>>> kw = dict(a=20, b=5, dx=0.05, dy=0.05, dt=0.01, nt=4000, delay=0, v=1, cp=1500,
...           alpha=0, f=30, cells="footprint")
>>> h0 = vemba.vembarect_f([0, 0, 30], foc_met="off", **kw)   # at the focal point
>>> h = vemba.vembarect_f([0, 0, 30], foc_met="xy", **kw)
>>> h.shape
(4000,)
>>> print(np.count_nonzero(h0), np.count_nonzero(h), np.argmax(h))   # all in one sample
116 1 2427
>>> print(np.round(np.sqrt(20**2 + 5**2 + 30**2) / 1.5, 2))          # sqrt(D^2 + f^2) / cp, us
24.27
>>> print(np.round([h0.sum() * 0.01, h.sum() * 0.01], 1))            # the same total
[520.6 520.6]
"""

DOCS["vembacirc_f"] = """Spatial impulse response of a disc piston fired with focusing delays.

The disc of `vembacirc` (radius `r`, in the plane z = 0, centred at the origin) is cut into
`dx` by `dy` cells, and each cell fires with the delay of the focusing method `foc_met` for
the focal distance `f`. Every reference length of the laws is the radius: under "xy" the rim
fires at once and the centre last, under "x" ("y") the cells at the distance `r` from the y (x)
axis fire at once.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
r : float
    Radius of the piston, mm.
dx, dy : float
    Cell sides, mm (positive).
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
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
foc_met : {"off", "x", "y", "xy", "x+y"}
    Focusing method: none, a line focus along y (focusing in x), a line focus along x
    (focusing in y), the focal point (0, 0, f), or the x and y laws added.
f : float
    Focal distance, mm (read also for "off").
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); this surface has no exact
    form, and "exact" takes the footprint model.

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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembacirc_f")``),
    such as "Unknown focusing method!".
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembacirc_f_p : The same on several threads.
vembacirc : The unfocused disc, with an exact model.
vembarect_f : A focused rectangle.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
With "xy" a cell at the distance s from the centre waits (sqrt(r^2 + f^2) - sqrt(s^2 + f^2))
* 1000 / cp us: all waves meet at (0, 0, f) at sqrt(r^2 + f^2) * 1000 / cp, where the whole
disc falls into one sample; beside the focus the arrivals spread out again. "x+y" has the
single reference sqrt(r^2 + f^2) for two terms, and negative delays near the centre when
f^2 > r^2 / 3.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 30], [3, 0, 30]])              # the focus, 3 mm beside it
>>> h = vemba.vembacirc_f(P, r=8, dx=0.05, dy=0.05, dt=0.01, nt=3000, delay=0, v=1,
...                       cp=1500, alpha=0, foc_met="xy", f=30, cells="footprint")
>>> print(np.count_nonzero(h, axis=0))                  # samples reached
[  1 103]
>>> print(np.argmax(h, axis=0))                         # the focus at sqrt(r^2 + f^2) / cp
[2070 2083]
>>> print(np.round(h.max(axis=0)))
[104844.   1275.]
"""

DOCS["vembasphere_f"] = """Spatial impulse response of a concave spherical cap, a focusing bowl.

The cap is the part of the sphere of radius `rcurv` whose outline, seen along z, is the circle
of radius `r`: its apex is the origin and its centre of curvature is (0, 0, rcurv), in front.
The disc of the outline is cut into `dx` by `dy` cells lifted onto the cap, each counted with
the area of its lifted corners; a cell facing away from a point adds nothing to its column.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm, in front of the cap (z > 0); a 1-D [x, y, z] is one
    point.
r : float
    Radius of the cap's circular outline, mm.
rcurv : float
    Radius of curvature, mm; meant to exceed ``r + max(dx, dy)``, or the cells past the sphere
    give NaN.
dx, dy : float
    Cell sides in the plane of the outline, mm (positive).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the cap, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); this surface has no exact
    form, and "exact" takes the footprint model.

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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembasphere_f")``),
    such as "Argument 2 must hold a finite radius and radius of curvature!".
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembasphere_f_p : The same on several threads.
vembasphere_d : The convex cap.
vembacirc_f : A flat disc focused by delays instead.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
On the axis at zo the SIR is the plateau v * cp * rcurv / abs(zo - rcurv) between the apex's
arrival zo / cp and the rim's. Its gain grows without bound toward the centre of curvature,
where all of the cap arrives in one sample of about v * zrim / dt * 1000 (zrim the cap's depth:
its area over 2 pi rcurv).

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 20], [0, 0, 40]])      # halfway, the centre of curvature
>>> h = vemba.vembasphere_f(P, r=10, rcurv=40, dx=0.05, dy=0.05, dt=0.01, nt=4000,
...                         delay=0, v=1, cp=1500, alpha=0, cells="footprint")
>>> print(np.round(h[1380, 0]))                 # 13.8 us: cp * rcurv / (rcurv - zo)
3000.0
>>> print(np.count_nonzero(h[:, 1]), np.argmax(h[:, 1]))   # at the centre: one sample
1 2667
>>> zrim = 40 - np.sqrt(40**2 - 10**2)                     # the depth of the cap, mm
>>> print(np.round(h[:, 1].sum() * 0.01), np.round(zrim * 1000))  # that sample times dt, um
1270.0 1270.0
"""

DOCS["vembasphere_d"] = """Spatial impulse response of a convex spherical cap, a dome.

The cap is the part of the sphere of radius `rcurv` whose outline, seen along z, is the circle
of radius `r`: its apex is the origin and its centre of curvature is (0, 0, -rcurv), behind it,
so that it bulges toward the points in front. The disc of the outline is cut into `dx` by `dy`
cells lifted onto the cap; a cell hidden behind the bulge adds nothing to a point's column.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm, in front of the cap (z > 0); a 1-D [x, y, z] is one
    point.
r : float
    Radius of the cap's circular outline, mm.
rcurv : float
    Radius of curvature, mm; meant to exceed ``r + max(dx, dy)``, or the cells past the sphere
    give NaN.
dx, dy : float
    Cell sides in the plane of the outline, mm (positive).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the cap, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); this surface has no exact
    form, and "exact" takes the footprint model.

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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembasphere_d")``),
    such as "Argument 2 must hold a finite radius and radius of curvature!".
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembasphere_d_p : The same on several threads.
vembasphere_f : The concave cap.
vembacirc : The flat disc, the limit of a large `rcurv`.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
The waves spread as from the centre of curvature: on the axis at zo the SIR is the plateau
v * cp * rcurv / (zo + rcurv), below the flat piston's v * cp, from the apex's arrival zo / cp
to that of the farthest cell in view. Near the apex the outer cells lie out of sight, behind the
bulge.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 5], [0, 0, 20]])       # on the axis, near the apex and farther
>>> h = vemba.vembasphere_d(P, r=10, rcurv=40, dx=0.05, dy=0.05, dt=0.01, nt=2000,
...                         delay=0, v=1, cp=1500, alpha=0, cells="footprint")
>>> print(np.round(h[350, 0]), np.round(h[1350, 1]))       # cp * rcurv / (zo + rcurv)
1333.0 1000.0
>>> print(np.round(1500 * 40 / np.array([45, 60]), 1))
[1333.3 1000. ]
"""

DOCS["vembacylind_f"] = """Spatial impulse response of a concave cylindrical strip, focusing.

The transducer is a rectangle of length `a` along x bent across y into a piece of the
cylinder of radius `r` whose axis runs in front of it, along y = 0, z = r; `b` is its chord
width. Its cells lie at equal steps of arc across the curvature and of `dx` along x, each of
the same area; a cell facing away from a point adds nothing to its column.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm, in front of the surface (z > 0); a 1-D [x, y, z] is one
    point.
a : float
    Length along x, mm.
b : float
    Chord width across y, mm; at most the diameter ``2 * r`` (the half cylinder).
r : float
    Radius of curvature, mm.
dx, dy : float
    Cell side along x and arc step across, mm (positive; with ``dy > r`` there is no row and
    the columns are zero).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the surface, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); this surface has no exact
    form, and "exact" takes the footprint model.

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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembacylind_f")``),
    such as "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!" for
    ``b > 2 * r`` (given at least one point).
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembacylind_f_p : The same on several threads.
vembacylind_d : The convex cylinder.
vemba_arr_cylind_f : An array of such elements.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
The surface is curved in one direction only: on the middle plane, at zo < r, the SIR starts
near v * cp * sqrt(r / (r - zo)), the square root of a sphere's gain. On the cylinder axis
each arc across arrives whole at once, so the response runs from r / cp to the ends'
sqrt((a / 2)^2 + r^2) / cp, as that of a line source as wide as the arc.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 20], [0, 0, 10]])      # on the cylinder axis, halfway to it
>>> h = vemba.vembacylind_f(P, a=10, b=12, r=20, dx=0.05, dy=0.05, dt=0.01, nt=2000,
...                         delay=0, v=1, cp=1500, alpha=0, cells="footprint")
>>> on = np.flatnonzero(h[:, 0])                # r / cp to sqrt((a/2)^2 + r^2) / cp
>>> print(np.round(on[[0, -1]] * 0.01, 2))
[13.33 13.74]
>>> print(np.round(h[668, 1]), np.round(1500 * np.sqrt(20 / 10)))   # the start halfway
2121.0 2121.0
"""

DOCS["vembacylind_d"] = """Spatial impulse response of a convex, defocusing cylindrical strip.

The transducer is a rectangle of length `a` along x bent across y into a piece of the
cylinder of radius `r` whose axis runs behind it, along y = 0, z = -r, so that it bulges
toward the points in front; `b` is its chord width. Its cells lie at equal steps of arc across
the curvature and of `dx` along x, each of the same area; a cell out of a point's sight adds
nothing to its column.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm, in front of the surface (z > 0); a 1-D [x, y, z] is one
    point.
a : float
    Length along x, mm.
b : float
    Chord width across y, mm; at most the diameter ``2 * r`` (the half cylinder).
r : float
    Radius of curvature, mm.
dx, dy : float
    Cell side along x and arc step across, mm (positive; with ``dy > r`` there is no row and
    the columns are zero).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the surface, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); this surface has no exact
    form, and "exact" takes the footprint model.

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
    With the plug-in's text, for arguments it refuses (see ``octave_help("vembacylind_d")``),
    such as "Error in vembacylind_d: the y-size, b, must be less than the diameter 2R!" for
    ``b > 2 * r`` (given at least one point).
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
TypeError
    A complex argument (the function reads real values only).

See Also
--------
vembacylind_d_p : The same on several threads.
vembacylind_f : The concave cylinder.
vemba_arr_cylind_d : An array of such elements.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
The waves spread across y as from the cylinder axis and not along x: on the middle plane at zo
the SIR starts near v * cp * sqrt(r / (zo + r)), between the flat piston's v * cp and the
convex cap's v * cp * r / (zo + r).

Examples
--------
>>> import numpy as np, vemba
>>> h = vemba.vembacylind_d([0, 0, 20], a=10, b=12, r=20, dx=0.05, dy=0.05, dt=0.01,
...                         nt=2000, delay=0, v=1, cp=1500, alpha=0, cells="footprint")
>>> h.shape
(2000,)
>>> print(np.argmax(h > 0), np.round(h[1335]))  # from zo / cp on, cp * sqrt(r / (zo + r))
1333 1061.0
>>> print(np.round(1500 * np.sqrt(20 / 40), 1))
1060.7
"""
