"""The docstrings of the array SIR functions, the delay-and-sum of point elements, synthetic
focusing and the apodization windows (numpydoc)."""

DOCS = {}

# The parameters that the four element arrays share, from the element centres on.
_LAWS = """foc_met : {"off", "x", "y", "xy", "x+y", "ud"}
    Focusing law: none, on the line x = 0 (or y = 0, or the point on the axis) at the depth
    `foc_par`, the sum of the "x" and "y" laws on one reference, or the user's delays.
foc_par : float or array_like
    The focal distance F, mm (read, not used, with "off"); with "ud" the N element delays, us,
    in the order of the rows of `c`.
steer_met : {"off", "x", "y", "xy"}
    Steering law: none, toward +x by `theta`, toward +y by `phi`, or both.
theta, phi : float
    Steering angles, degrees, in the x-z plane and in the y-z plane (both needed also with
    "off").
apod_met : {"off", "ud", "triangle", "gauss", "raised", "simply", "clamped"}
    Apodization law: weights of 1, the user's weights, or a law of the distance of each centre
    from the z axis (see `vemba_apodwin`).
w : float or array_like
    With "ud" the N element weights in the order of the rows of `c` (zero and negative ones
    too); not read otherwise (any number, such as 0).
apod_par : float
    The parameter p of "gauss" (exp(-p r^2 / rmax^2)) and "raised" (cos(pi r / rmax) + p); not
    used by the other laws.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
"""

_SAMPLING = """dx, dy : float
    Cell sides, mm (positive; not used by the exact model).
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
v : float
    Normal velocity of the elements, m/s.
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium. Each attenuated pulse is circular
    over the `nt` samples (its tail past the last comes round to the first): leave room.
"""

_CELLS = """cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`).
"""

_CELLS_CURVED = """cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`); the curved surface has no exact
    form and takes the footprint model under "exact".
"""

_RETURNS = """Returns
-------
h : ndarray, shape (nt, no)
    The SIR, m/s: the sum of the elements' delayed and weighted SIRs; shape (nt,) for a 1-D
    `p`.
err : int
    With ``nout=2``: 0, or the error level's value (-2 "warn", -3 "ignore") when a cell fell
    outside its column.
"""


def _raises(name, extra=""):
    return f"""Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see
    ``octave_help("{name}")``): a method name it does not know ("Unknown
    focusing method!" ...), "ud" delays or weights not one per element{extra}.
OutOfBoundsError
    A cell's sample outside its column at the "stop" level.
TypeError
    A complex argument, or a parameter missing or unknown.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.
"""


_LAW_NOTES = """The laws are measured from the z axis, with xmax = max |x_i|, ymax = max |y_i| and
rmax = sqrt(xmax^2 + ymax^2): "x" delays element i by (sqrt(xmax^2 + F^2) - sqrt(x_i^2
+ F^2)) / cp, so that the waves of the centres meet at the depth F, and "x" steering by
sin(theta) (xmax + x_i) / cp. For laws relative to a sub-aperture, pass `vemba_txlaw`'s delays
and weights as "ud" with steering "off"."""

DOCS["vemba_arr_rect"] = """Spatial impulse response of an array of flat rectangular elements.

Element i is an `a` x `b` rectangle parallel to the x-y plane, centred at row i of `c`. Each is
fired with its own focusing and steering delay and weighted by its apodization weight; each
column is the sum over the elements of their SIRs at one observation point, each computed as
`vembarect` computes a piston (cells, or the exact mean over each sampling interval).

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
a, b : float
    Sides of every element along x and y, mm.
c : array_like, shape (N, 3)
    Element centres [x, y, z], mm, one row per element (element i lies in the plane
    z = c[i, 2]); with no rows every column is zero.
""" + _SAMPLING + _LAWS + _CELLS + "\n" + _RETURNS + "\n" + _raises("vemba_arr_rect") + """
See Also
--------
vemba_arr_rect_p : The same on several threads.
vembarect : One rectangular piston.
vemba_txlaw : Focusing delays and weights relative to a sub-aperture, to pass as "ud".
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
Every cell of element i adds v w_i dx dy / (2 pi d) at the time d / cp + f_i + s_i, d its
distance from the point and f_i, s_i, w_i the element's focusing and steering delays and weight.
""" + _LAW_NOTES + """

Examples
--------
>>> import numpy as np, vemba
>>> N, pitch = 16, 0.5                         # elements 0.4 x 5 mm along x, at a 0.5 mm pitch
>>> C = np.zeros((N, 3))
>>> C[:, 0] = (np.arange(N) - (N - 1) / 2) * pitch
>>> P = np.array([[0, 0, 30], [3, 0, 30]])     # the focus, and 3 mm aside
>>> for foc in ("off", "x"):
...     h = vemba.vemba_arr_rect(P, a=0.4, b=5, c=C, dx=0.05, dy=0.05, dt=0.01, nt=3000,
...                              delay=0, v=1, cp=1500, alpha=0, foc_met=foc, foc_par=30,
...                              steer_met="off", theta=0, phi=0, apod_met="off", w=0,
...                              apod_par=0, cells="exact")
...     print(foc, h.shape, np.round(h.max(axis=0)))        # the peaks, m/s
off (3000, 2) [1256. 1155.]
x (3000, 2) [4196.  466.]

Focused, the 16 pulses meet at the focus at the time of flight from the outermost
elements, sqrt(3.75^2 + 30^2) / 1.5 = 20.16 us:

>>> print(np.round(h[:, 0].argmax() * 0.01, 2))
20.16
"""

DOCS["vemba_arr_circ"] = """Spatial impulse response of an array of flat circular elements.

Element i is the disc of radius `r` centred at (c[i, 0], c[i, 1]) in the plane z = 0 (the z
column of `c` is read but ignored). Each is fired with its own focusing and steering delay and
weighted by its apodization weight; each column is the sum over the elements of their SIRs at
one observation point, each computed as `vembacirc` computes a disc.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
r : float
    Radius of every element, mm.
c : array_like, shape (N, 3)
    Element centres [x, y, z], mm, one row per element; z is ignored (every disc lies in
    z = 0). With no rows every column is zero.
""" + _SAMPLING + _LAWS + _CELLS + "\n" + _RETURNS + "\n" + _raises("vemba_arr_circ") + """
See Also
--------
vemba_arr_circ_p : The same on several threads.
vembacirc : One circular piston.
vemba_txlaw : Focusing delays and weights relative to a sub-aperture, to pass as "ud".
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
Every cell of element i adds v w_i dx dy / (2 pi d) at the time d / cp + f_i + s_i, d its
distance from the point and f_i, s_i, w_i the element's focusing and steering delays and weight.
""" + _LAW_NOTES + """

Examples
--------
>>> import numpy as np, vemba
>>> N, pitch = 16, 0.5                         # discs of radius 0.2 mm at a 0.5 mm pitch
>>> C = np.zeros((N, 3))
>>> C[:, 0] = (np.arange(N) - (N - 1) / 2) * pitch
>>> angles = np.radians([-10, 0, 10])          # points at 30 mm from the centre
>>> P = np.column_stack([30 * np.sin(angles), 0 * angles, 30 * np.cos(angles)])
>>> for theta in (0, 10):                      # focused at 30 mm, steered by theta toward +x
...     h = vemba.vemba_arr_circ(P, r=0.2, c=C, dx=0.02, dy=0.02, dt=0.01, nt=3000, delay=0,
...                              v=1, cp=1500, alpha=0, foc_met="x", foc_par=30,
...                              steer_met="x", theta=theta, phi=0, apod_met="off", w=0,
...                              apod_par=0, cells="exact")
...     print(theta, h.shape, np.round(h.max(axis=0)))      # the peaks, m/s
0 (3000, 3) [ 58. 608.  58.]
10 (3000, 3) [ 58.  67. 368.]
"""

_CYLIND = """Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
a, b, r : float
    Length of every element along x, its chord width across y and its radius of curvature,
    mm; `b` at most 2 `r`.
c : array_like, shape (N, 3)
    Element centres [x, y, z], mm, one row per element; x and z place the element, y does not
    (every element is centred on y = 0) but enters the laws. With no rows every column is zero.
""" + _SAMPLING.replace(
    "Cell sides, mm (positive; not used by the exact model).",
    "Cell side along x, and across y the length that makes the angular step\n    "
    "asin(dy / r), mm (positive).") + _LAWS + _CELLS_CURVED + "\n" + _RETURNS + "\n"

DOCS["vemba_arr_cylind_f"] = \
    """Spatial impulse response of an array of concave cylindrical elements.

Element i is an `a` x `b` rectangle bent across y into a piece of a cylinder of radius `r`,
hollow toward +z: it focuses across y at about the depth `r`, and its length along x is
straight. Each element is fired with its own focusing and steering delay and weighted by its
apodization weight; each column is the sum of the element SIRs at one point, each computed as
`vembacylind_f` computes one element.

""" + _CYLIND + _raises("vemba_arr_cylind_f", ", or `b` wider than\n"
                        "    2 `r` (\"Error in vemba_arr_cylind_f: the y-size, b, must be less "
                        "than the\n    diameter 2R!\")") + """
See Also
--------
vemba_arr_cylind_f_p : The same on several threads.
vembacylind_f : One concave cylindrical element.
vemba_arr_cylind_d : The convex elements.
vemba_arr_rect : The flat elements.

Notes
-----
Element i's surface is z(y) = c[i, 2] + r - sqrt(r^2 - y^2), shifted along x by c[i, 0]. Its
cells lie on equal angular steps asin(dy / r), each of the area r dx asin(dy / r), and add
v w_i dA / (2 pi d) at the time d / cp + f_i + s_i; a cell that faces away from the point adds
nothing.
""" + _LAW_NOTES + """

Examples
--------
>>> import numpy as np, vemba
>>> N, pitch = 16, 0.5                         # elements 0.4 x 5 mm, at a 0.5 mm pitch
>>> C = np.zeros((N, 3))
>>> C[:, 0] = (np.arange(N) - (N - 1) / 2) * pitch
>>> P = np.array([[0, 0, 30], [0, 1, 30]])     # the focus, and 1 mm aside across y
>>> h = vemba.vemba_arr_cylind_f(P, a=0.4, b=5, r=30, c=C, dx=0.05, dy=0.05, dt=0.01,
...                              nt=3000, delay=0, v=1, cp=1500, alpha=0, foc_met="x",
...                              foc_par=30, steer_met="off", theta=0, phi=0,
...                              apod_met="off", w=0, apod_par=0, cells="footprint")
>>> h.shape
(3000, 2)
>>> print(np.round(h.max(axis=0)))             # the peaks, m/s
[8850. 1530.]

Curved with r = 30 mm, the elements focus across y as well: the flat elements of
`vemba_arr_rect` give about 4196 m/s at both points.
"""

DOCS["vemba_arr_cylind_d"] = \
    """Spatial impulse response of an array of convex cylindrical elements.

Element i is an `a` x `b` rectangle bent across y into a piece of a cylinder of radius `r`,
bulging toward +z: it spreads its beam across y, and its length along x is straight. Each
element is fired with its own focusing and steering delay and weighted by its apodization
weight; each column is the sum of the element SIRs at one point, each computed as
`vembacylind_d` computes one element.

""" + _CYLIND + _raises("vemba_arr_cylind_d", ", or `b` wider than\n"
                        "    2 `r` (\"Error in vemba_arr_cylind_d: the y-width, b, must be less "
                        "than the\n    diameter 2R!\")") + """
See Also
--------
vemba_arr_cylind_d_p : The same on several threads.
vembacylind_d : One convex cylindrical element.
vemba_arr_cylind_f : The concave elements.
vemba_arr_rect : The flat elements.

Notes
-----
Element i's surface is z(y) = -(c[i, 2] + r - sqrt(r^2 - y^2)), shifted along x by c[i, 0]:
its apex lies at z = -c[i, 2], so a positive z moves it back. Its cells lie on equal angular steps
asin(dy / r), each of the area r dx asin(dy / r), and add v w_i dA / (2 pi d) at the time
d / cp + f_i + s_i; a cell that faces away from the point adds nothing.
""" + _LAW_NOTES + """

Examples
--------
>>> import numpy as np, vemba
>>> N, pitch = 16, 0.5                         # elements 0.4 x 5 mm, at a 0.5 mm pitch
>>> C = np.zeros((N, 3))
>>> C[:, 0] = (np.arange(N) - (N - 1) / 2) * pitch
>>> P = np.array([[0, 0, 20], [0, 4, 20]])     # on the axis, and 4 mm aside across y
>>> h = vemba.vemba_arr_cylind_d(P, a=0.4, b=5, r=5, c=C, dx=0.05, dy=0.05, dt=0.01,
...                              nt=3000, delay=0, v=1, cp=1500, alpha=0, foc_met="x",
...                              foc_par=20, steer_met="off", theta=0, phi=0,
...                              apod_met="off", w=0, apod_par=0, cells="footprint")
>>> peaks = h.max(axis=0)
>>> print(h.shape, np.round(peaks), np.round(peaks[1] / peaks[0], 2))
(3000, 2) [1963. 1897.] 0.97

Curved with r = 5 mm, the elements cover 4 mm across y almost as well as the axis; the
flat elements of `vemba_arr_rect` keep 0.18 of their peak there.
"""

DOCS["vemba_arr_annu"] = \
    """Spatial impulse response of an annular array: a disc and concentric rings.

The elements lie in the plane z = 0, centred on the z axis: a centre disc and rings, each
fired with its own focusing delay and weighted by its apodization weight. The SIR of a whole
disc is computed for every radius given; each ring is the difference of its outer and inner
discs, and the element SIRs are moved by their delays, weighted and added.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
radii : array_like, shape (n,)
    Radii [r0, r1, r2, ...], mm: the centre disc of radius r0 (none for r0 = 0), then the
    rings from r(2j-1) to r(2j); n odd for a complete set, ascending (not checked).
""" + _SAMPLING + """foc_met : {"off", "on", "ud"}
    Focusing law: none, on the axis at the depth `foc_par`, or the user's delays.
foc_par : float or array_like
    The focal distance F, mm (read also with "off"); with "ud" one delay per radius, us, entry
    j for element j (the entries past the last element are not read).
apod_met : {"off", "ud", "triangle", "gauss", "raised", "simply", "clamped"}
    Apodization law: weights of 1, the user's weights, or a law of the element's mean radius
    over that of the last element.
apod : float or array_like
    With "ud" one weight per radius, entry j for element j; not read otherwise (any value).
par : float
    The parameter p of "gauss" and "raised"; not used by the other laws.
err_level : {"stop", "warn", "ignore"}, optional
    What a cell of a disc landing outside its column does: raise OutOfBoundsError (the
    default), print a report, or nothing.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.
""" + _CELLS + """
Returns
-------
h : ndarray, shape (nt, no)
    The SIR, m/s: the sum of the elements' delayed and weighted SIRs; shape (nt,) for a 1-D
    `p`.
err : int
    With ``nout=2``: 0, or the error level's value (-2 "warn", -3 "ignore") when a cell of a
    disc fell outside its column.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vemba_arr_annu")``):
    a method name it does not know ("Unknown focusing method!" ...), "ud" delays or weights not
    one per radius, radii in a matrix.
OutOfBoundsError
    A cell's sample outside its disc's column at the "stop" level (the moves by the focusing
    delays drop what leaves the column without a report).
TypeError
    A complex argument, or a parameter missing or unknown.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
vemba_arr_annu_p : The same on several threads.
vembacirc : One disc.
vemba_timewin : The delay and length of columns that hold every arrival.

Notes
-----
Element j of the mean radius A_j is moved by fix(W_j / dt) + 1 samples, W_j its delay in us:
"on" gives W_j = (sqrt(Aref^2 + F^2) - sqrt(A_j^2 + F^2)) / cp, Aref the mean radius of the last
element, and even a zero delay moves an element by one sample (a single disc gives the column
of `vembacirc` one sample later). Each disc is cut on its own grid: keep `dx`, `dy` well below
the ring widths.

Examples
--------
>>> import numpy as np, vemba
>>> r = [1.5, 1.7, 2.9, 3.1, 4.0, 4.2, 4.9, 5.1, 5.6]   # a centre disc and four rings, mm
>>> for foc in ("off", "on"):
...     h = vemba.vemba_arr_annu([0, 0, 30], radii=r, dx=0.05, dy=0.05, dt=0.01, nt=100,
...                              delay=19.8, v=1, cp=1500, alpha=0, foc_met=foc,
...                              foc_par=30, apod_met="off", apod=0, par=0, cells="exact")
...     print(foc, h.shape, f"{h.max():.1f}")                 # the peak on the axis, m/s
off (100,) 1500.0
on (100,) 7500.0

On the axis each element's SIR is the plateau v * cp = 1500 m/s; focused at 30 mm, the five
plateaus overlap.
"""

DOCS["bfsum"] = """Delay-and-sum of a point transducer: one unit impulse per point.

For each observation point, a column of `nt` samples that holds 1 at the sample of the point's
time of flight from the origin and zeros elsewhere: the arrival times of a point source at
the origin.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
cp : float
    Sound speed, m/s.
err_level : {"stop", "warn", "ignore"}, optional
    What a point whose sample lies outside its column does: raise OutOfBoundsError (the
    default), print a report and leave the column zero, or leave it zero.
nout : int, optional
    Octave's nargout: 2 returns ``(h, err)``.

Returns
-------
h : ndarray, shape (nt, no)
    The impulses (no unit); shape (nt,) for a 1-D `p`.
err : int
    With ``nout=2``: 0, or the error level's value (-2 "warn", -3 "ignore") when a point's
    sample fell outside its column.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("bfsum")``).
OutOfBoundsError
    A point's sample outside its column at the "stop" level ("Delay out of bounds (offset = N
    samples)").
TypeError
    A complex argument, or a parameter missing or unknown.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
bfsum_arr : The same for an array of point elements, focused, steered and weighted.

Notes
-----
The point at the distance r (mm) from the origin has its 1 at the sample
round((r / cp - delay) / dt), rounded half to even; sample k is the time delay + k dt.

Examples
--------
>>> import numpy as np, vemba
>>> P = np.array([[0, 0, 10], [0, 0, 20], [3, 4, 30]])     # 10, 20 and 30.4 mm away
>>> h, err = vemba.bfsum(P, dt=0.1, nt=300, delay=0, cp=1500, nout=2)
>>> print(h.shape, err, h.argmax(axis=0), h.sum(axis=0))
(300, 3) 0 [ 67 133 203] [1. 1. 1.]
"""

DOCS["bfsum_arr"] = """Delay-and-sum of an array of point elements: one impulse at the centroid.

Every element at row i of `e`, fired with its own focusing and steering delay, puts its
weight at the sample of its time of flight to the point; each column then holds a single 1 at
the centroid of those weighted impulses, and zeros elsewhere.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
e : array_like, shape (N, 3)
    Element positions [x, y, z], mm, one row per element.
dt : float
    Sampling period, us.
nt : int
    Number of samples of each column.
delay : float or array_like
    Time of the first sample, us: one value, or one per point.
cp : float
    Sound speed, m/s.
""" + _LAWS.replace("rows of `c`", "rows of `e`").replace(
    """err_level : {"stop", "warn", "ignore"}, optional
    What a cell landing outside its column does: raise OutOfBoundsError (the default),
    print a report, or nothing.""",
    """err_level : {"stop", "warn", "ignore"}, optional
    What an element's impulse or a centroid outside its column does: raise OutOfBoundsError
    (the default), print a report, or nothing (the element then takes no part).""") + """
Returns
-------
h : ndarray, shape (nt, no)
    The impulses (no unit), a column left zero where there is no centroid; shape (nt,) for a
    1-D `p`.
err : int
    With ``nout=2``: 0, or the error level's value (-2 "warn", -3 "ignore") when an element's
    impulse fell outside its column (a centroid outside does not change it).

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("bfsum_arr")``): a
    method name it does not know, "ud" delays or weights not one per element.
OutOfBoundsError
    At the "stop" level, an element's impulse outside its column ("Delay out of bounds ..."),
    or a centroid outside it or none, such as weights that sum to zero ("Centroid out of
    bounds ...").
TypeError
    A complex argument, or a parameter missing or unknown.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
bfsum : One point transducer at the origin.
vemba_arr_rect : The SIR of an array under the same laws.

Notes
-----
Element i adds its weight w_i at the sample k_i = round((d_i / cp - delay + f_i + s_i) / dt);
the column becomes a 1 at round(sum k h(k) / sum h(k)). The laws are those of
`vemba_arr_rect`: at the focus every impulse lands on one sample.

Examples
--------
>>> import numpy as np, vemba
>>> N, pitch = 16, 0.5                         # 16 elements on the x axis, 0.5 mm apart
>>> E = np.zeros((N, 3))
>>> E[:, 0] = (np.arange(N) - (N - 1) / 2) * pitch
>>> z = np.arange(10.0, 51.0, 10.0)            # points on the axis, focused at 30 mm
>>> P = np.column_stack([0 * z, 0 * z, z])
>>> h = vemba.bfsum_arr(P, E, dt=0.01, nt=4000, delay=0, cp=1500, foc_met="x",
...                     foc_par=30, steer_met="off", theta=0, phi=0, apod_met="off", w=0,
...                     apod_par=0)
>>> print(h.shape, np.round(h.argmax(axis=0) * 0.01, 2))      # the centroid times, us
(4000, 5) [ 6.94 13.52 20.16 26.81 33.47]

At the focus, 30 mm, the time of flight from the outermost elements:
sqrt(3.75^2 + 30^2) / 1.5 = 20.16 us.
"""

DOCS["synfoc"] = """Synthetic aperture focusing of a pulse-echo B-scan onto observation points.

Column j of `b` is the A-scan recorded by a transducer at row j of `t`. The image value of a
point is the sum, over the positions within `a` / 2 of it laterally, of their A-scans read at
the two-way time of flight to the point, interpolated linearly between samples.

Parameters
----------
b : array_like, shape (M, N)
    The B-scan, one A-scan per column (any unit).
t : array_like, shape (N, 3)
    Transducer positions [x, y, z], mm, one row per A-scan.
delay : float or array_like
    The one-way start time of the A-scans, us: sample k of them is the two-way time
    2 delay + k dt. One value, or one per A-scan.
dt : float
    Sampling period of the A-scans, us.
cp : float
    Sound speed, m/s.
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
a : float
    Aperture width, mm: the positions within `a` / 2 laterally (x-y distance) add.
nout : int, optional
    Octave's nargout: at most 1 (one output).

Returns
-------
ndarray, shape (no, 1)
    The image values, in the unit of `b`; 0 for a point that nothing reaches.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("synfoc")``), such as
    `t` not one row of three per column of `b`.
TypeError
    A complex argument, or a parameter missing or unknown.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
synfoc_p : The same on several threads.
vemba_das : Delay-and-sum of array channel data.
vemba_envelope : The envelope of the image lines.

Notes
-----
Position j reads its A-scan at t = (2 r / cp - 2 delay) / dt samples, r its distance from the
point; only samples 2 to M - 2 are read, and times outside add nothing, without a report. The
sum is taken in position order.

Examples
--------
>>> import numpy as np, vemba
>>> dt, cp = 0.025, 1500
>>> xs = np.linspace(-20, 20, 401)               # a line scan along x, 0.1 mm apart
>>> T = np.column_stack([xs, 0 * xs, 0 * xs])
>>> B = np.zeros((2000, xs.size))                # the echoes of a point at (0, 0, 20) mm
>>> k = np.round(2 * np.hypot(xs, 20) / cp * 1000 / dt).astype(int)
>>> B[k, np.arange(xs.size)] = 1
>>> P = np.array([[-1, 0, 20], [0, 0, 20], [1, 0, 20], [0, 0, 19.5], [0, 0, 20.5]])
>>> img = vemba.synfoc(B, T, delay=0, dt=dt, cp=cp, p=P, a=10)
>>> print(img.shape, np.round(img[:, 0], 1))
(5, 1) [ 4.9 77.8  4.9  0.   0. ]

At the scatterer the 101 positions within 5 mm add their echoes: each, recorded at the
nearest sample, is read at its exact time, which keeps 1 - |f| of it (77.8 of 101 in all).
1 mm aside, or 0.5 mm off in depth, the echoes do not line up.
"""

DOCS["vemba_apodwin"] = """Tabulate an apodization law of the arrays on evenly spaced positions.

The weight laws that the array functions apply to their elements, with the reference radius
1, on `n` positions from one rim to a step short of the other, to look at, plot or reuse as
"ud" weights.

Parameters
----------
apod_type : {"triangle", "gauss", "raised", "simply", "clamped", "off"}
    The law; "off" gives zeros ("ud" is refused).
n : int
    Number of samples, 0 to 2**24 (truncated toward zero).
param : float
    The parameter p of "gauss" and "raised"; read but not used by the others.
nout : int, optional
    Octave's nargout: at most 1 (one output).

Returns
-------
ndarray, shape (n,)
    The weights, not clipped ("raised" with p < 1 is negative near the rim).

Raises
------
ValueError
    With the plug-in's text (see ``octave_help("vemba_apodwin")``): "ud" or a name it does not
    know, `n` below 0 or above 16777216, `n` or `param` not one value.
TypeError
    A complex argument, or a parameter missing or unknown.

See Also
--------
vemba_arr_rect : An array that applies these laws to its elements.
vemba_arr_annu : The annular array, whose laws read the elements' mean radii.
bfsum_arr : The delay-and-sum of point elements under the same laws.

Notes
-----
Sample i lies at x_i = (0.5 - i / n) * 2, from 1 down to -1 + 2 / n, so the window is not
symmetric about its middle sample. The laws: "triangle" 1 - |x|, "gauss" exp(-p x^2),
"raised" cos(pi |x|) + p, "simply" 1 - x^2, "clamped" (1 - x^2)(1 - |x|).

Examples
--------
>>> import numpy as np, vemba
>>> print((0.5 - np.arange(4) / 4) * 2)          # the positions of 4 samples
[ 1.   0.5  0.  -0.5]
>>> w = vemba.vemba_apodwin(apod_type="triangle", n=4, param=0)
>>> print(w.shape, w)
(4,) [0.  0.5 1.  0.5]
>>> print(np.round(vemba.vemba_apodwin(apod_type="gauss", n=4, param=2), 3))
[0.135 0.607 1.    0.607]
"""
