"""The docstrings of the transmit laws, the time windows, the pulse-echo and pressure functions and
the imaging of channel data (numpydoc)."""

DOCS = {}

DOCS["vemba_txlaw"] = """Firing delays and weights of an array's elements for each transmit.

The law of a focused wave, a plane wave, a wave diverging from a virtual source, or one element
alone (synthetic aperture), measured from the array's own aperture. The columns go as they are
to `vemba_pulse_echo` and `vemba_timewin`, and to the array SIR functions as "ud" focusing
delays and "ud" apodization weights (with steering "off"); `vemba_das` takes the same law.

Parameters
----------
c : array_like, shape (N, 3)
    Element centres [x, y, z], mm, one row per element (finite).
law : {"focus", "plane", "diverging", "single"}
    The transmit law (exact, case-sensitive).
par : array_like
    One row per transmit: for "focus" (T, 3) focal points, mm; for "plane" (T, 1) angles
    theta or (T, 2) angles [theta, phi], degrees (a 1-D list is one row: give T angles as a
    column); for "diverging" (T, 3) virtual sources, mm; for "single" the T element numbers
    (1 .. N) that fire, in order, or [] for every element in turn (T = N).
cp : float
    Sound speed, m/s (positive, finite).
apod : array_like, shape (N,), optional
    Element weights, 1 by default; elements of weight 0 are left out of the aperture. Every
    transmit has the same weights.
nout : int, optional
    Octave's nargout: 2 returns ``(tau, w)``.

Returns
-------
tau : ndarray, shape (N, T)
    Firing delays, us, one column per transmit: a positive delay fires its element later.
w : ndarray, shape (N, T)
    With ``nout=2``: the element weights, one column per transmit.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vemba_txlaw")``),
    and for an aperture with no element of non-zero weight.
TypeError
    Complex values (pass their ``.real``).

See Also
--------
vemba_pulse_echo : The echoes of point scatterers for these transmits.
vemba_timewin : The SIR windows of the array fired with these delays.
vemba_das : The image of the echoes, from the same law and parameters.
vemba_arr_rect : The array's SIR, `tau` as "ud" focusing delays.

Notes
-----
O is the centre of the aperture (the mean of the centres of its elements of non-zero weight)
and time 0 the instant the wave passes O. "focus": tau_i = (|F - O| - |F - c_i|) * 1000 / cp,
every element's wave reaching F at |F - O| * 1000 / cp; "plane": tau_i = ((c_i - O) . n) *
1000 / cp, n = [sin(theta), sin(phi), sqrt(1 - sin(theta)^2 - sin(phi)^2)]; "diverging":
tau_i = (|c_i - V| - |O - V|) * 1000 / cp; "single": tau = 0, one element of weight apod.

Examples
--------
>>> import numpy as np, vemba
>>> C = np.column_stack([(np.arange(8) - 3.5) * 0.5, np.zeros(8), np.zeros(8)])  # pitch 0.5
>>> F = np.array([0, 0, 20])                                # focus, mm
>>> tau = vemba.vemba_txlaw(C, law="focus", par=F, cp=1500)
>>> tau.shape
(8, 1)
>>> print(np.round(tau[:, 0], 3))                           # the outer elements fire first
[-0.051 -0.026 -0.009 -0.001 -0.001 -0.009 -0.026 -0.051]
>>> arrival = tau[:, 0] + np.linalg.norm(F - C, axis=1) * 1000 / 1500
>>> print(np.round(arrival, 4))                             # all at the focus at 20 mm / cp
[13.3333 13.3333 13.3333 13.3333 13.3333 13.3333 13.3333 13.3333]
>>> angles = np.array([[-10], [0], [10]])                   # 3 plane waves: a column
>>> tau = vemba.vemba_txlaw(C, law="plane", par=angles, cp=1500)
>>> print(np.round(tau[1] - tau[0], 4))                     # 0.5 mm * sin(theta) / cp
[-0.0579  0.      0.0579]
>>> tau, w = vemba.vemba_txlaw(C, law="single", par=[], cp=1500, nout=2)
>>> print(tau.shape, np.array_equal(w, np.eye(8)))          # one element per transmit
(8, 8) True
"""

DOCS["vemba_timewin"] = """Start times and length of SIR columns that hold every arrival.

For each observation point the start time, and for all of them one number of samples, that
hold every arrival from a transducer, or from an array fired with given element delays, so
that no sample of the SIR functions falls out of bounds. The pair goes to those functions'
`delay` and `nt`, with the same `dx`, `dy` and `dt`.

Parameters
----------
p : array_like, shape (no, 3)
    Observation points [x, y, z], mm; a 1-D [x, y, z] is one point.
shape : {"rect", "circ", "line", "cylind_f", "cylind_d", "sphere_f", "sphere_d"}
    The element, as in vembarect (and vemba_arr_rect), vembacirc (vemba_arr_circ), vembaline,
    vembacylind_f (vemba_arr_cylind_f), vembacylind_d (vemba_arr_cylind_d), vembasphere_f and
    vembasphere_d.
geom : float or array_like
    The element's geometry, mm, as that function takes it: [a, b] for "rect", r for "circ", a
    for "line", [a, b, r] for the cylinders, [r, rcurv] for the caps.
c : array_like, shape (N, 3)
    Element centres, mm; [] for a single element in its own place (centred at the origin). As
    the array functions read them, discs lie in z = 0 and cylinders are centred on y = 0.
dx, dy : float
    Cell sides of the SIR call, mm (positive).
dt : float
    Sampling period of the SIR call, us.
cp : float
    Sound speed, m/s.
tau : array_like, shape (N, T), optional
    Element delays, us, one column per transmit, such as vemba_txlaw's (a single element takes
    a row of T); [] for none.
w : array_like, shape (N, T) or (N, 1), optional
    Element weights, one column per transmit or one for all; [] for all 1. Elements of weight 0
    in a transmit are left out of it.
nout : int, optional
    Octave's nargout: 2 returns ``(delay, nt)``, 3 ``(delay, nt, nts)``.

Returns
-------
delay : ndarray, shape (no, 1)
    The start time of each point's column, us, a whole number of samples.
nt : ndarray, shape (1, 1)
    With ``nout`` of 2 or more: the number of samples that holds every point's arrivals (0
    without points): the SIR functions' `nt`, as it is.
nts : ndarray, shape (no, 1)
    With ``nout=3``: the number of samples each point needs (`nt` is the largest).

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vemba_timewin")``).
TypeError
    Complex values (pass their ``.real``), or `tau` without `w`.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
vemba_arr_rect : The array's SIR over these windows.
vembarect : The SIR of a single element.
vemba_txlaw : Element delays and weights for each transmit.
vemba_att : The spread of an arrival under attenuation, to widen `nt` by.

Notes
-----
Element i's arrivals at p lie between d_near * 1000 / cp + tau_i and d_far * 1000 / cp + tau_i,
the distances to the nearest and farthest points of a region that holds the element's cells
(wider by the footprint cell model's reach). With t1 the earliest arrival and t2 the latest,
delay = (floor(t1 / dt) - 2) dt and nt is the largest floor(t2 / dt) - floor(t1 / dt) + 5: two
samples of margin at least on each side. With attenuation widen `nt` by the spread of the pulse.

Examples
--------
>>> import numpy as np, vemba
>>> C = np.column_stack([(np.arange(16) - 7.5) * 0.5, np.zeros(16), np.zeros(16)])
>>> tau, w = vemba.vemba_txlaw(C, "focus", [0, 0, 30], 1500, nout=2)    # focused at 30 mm
>>> P = np.column_stack([np.zeros(5), np.zeros(5), [10, 20, 30, 40, 50]])  # on the axis
>>> delay, nt = vemba.vemba_timewin(P, "rect", [0.4, 5], C, dx=0.05, dy=0.05, dt=0.01,
...                                 cp=1500, tau=tau, w=w, nout=2)
>>> print(np.round(delay.ravel(), 2), int(nt.item()))
[ 6.59 13.26 19.91 26.54 33.19] 69
>>> h, err = vemba.vemba_arr_rect(P, a=0.4, b=5, c=C, dx=0.05, dy=0.05, dt=0.01,
...                               nt=nt, delay=delay, v=1, cp=1500, alpha=0,
...                               foc_met="ud", foc_par=tau, steer_met="off", theta=0, phi=0,
...                               apod_met="off", w=0, apod_par=0, nout=2)
>>> h.shape, err                       # 69 samples per point, and none out of bounds
((69, 5), 0)
>>> print(P[h.max(axis=0).argmax(), 2])    # the strongest SIR: at the focus
30.0
"""

DOCS["vemba_pulse_echo"] = """RF of point scatterers at each receiving element, for each transmit.

What every element of a receiving array records from a phantom of point scatterers when a
transmitting array fires with the delays and weights of each transmit. The SIRs are the array
functions' own (with their cell model), formed only over the samples where they are not zero,
and each scatterer's echo is added at its own time.

Parameters
----------
s : array_like, shape (ns, 3)
    Scatterer positions [x, y, z], mm.
a : array_like, shape (ns,)
    Scatterer amplitudes, or [] for all 1.
shape : {"rect", "circ", "cylind_f", "cylind_d"}
    The transmitting elements' shape, as in vemba_arr_rect, vemba_arr_circ,
    vemba_arr_cylind_f and vemba_arr_cylind_d.
geom : float or array_like
    Their geometry, mm, as that function takes it: [a, b], r, or [a, b, r].
c : array_like, shape (N, 3)
    Transmitting element centres, mm.
tau : array_like, shape (N, T)
    Firing delays, us, one column per transmit (`vemba_txlaw` gives them).
w : array_like, shape (N, T) or (N, 1)
    Element weights, one column per transmit or one for all, or [] for all 1; elements of
    weight 0 are left out of a transmit, and so are those whose delay or centre is no number.
rxshape, rxgeom, rxc : str or array_like
    The receiving array likewise (E elements), or [] each to receive with the transmitting
    array.
dx, dy : float
    Cell sides of every SIR, mm (positive, finite).
dt : float
    Sampling period of the SIRs, of `wavelet` and of the result, us.
v : float
    Normal velocity of the transmitting surface, m/s (1 for SIRs in m/s).
cp : float
    Sound speed, m/s.
alpha : float
    Attenuation, dB/(cm MHz); 0 for a lossless medium.
wavelet : array_like, shape (nw,)
    The pulse-echo wavelet at `dt`, its first sample at time 0: the excitation convolved with
    the transmit and receive impulse responses.
rho : float, optional
    Density, kg/m^3, read by "pressure".
window : array_like, optional
    [] for the window of every echo, or [t0, nt]: the first sample's time (us) and the number
    of samples; echoes outside it are left out.
units : {"sir", "pressure"}, optional
    "sir" (the default): sums of convolutions; "pressure": the pulse-echo equation.
nout : int, optional
    Octave's nargout: 2 returns ``(rf, t0)``.
cells : {"point", "footprint", "exact"}, optional
    The cell model of this call alone (see `vemba_cellmodel`).

Returns
-------
rf : ndarray, shape (nt, E, T)
    The echoes, shape (nt, E) for one transmit; sample k at the time t0 + k dt. In "sir" units
    the unit of `wavelet` times `a` times (m/s)^2; in "pressure" units N, the pressure
    integrated over the receiving element (with `wavelet` a velocity, m/s, and `a` in m^3).
t0 : ndarray, shape (1, 1)
    With ``nout=2``: the time of the first sample, us; by default a whole number of samples,
    two or more before the earliest arrival.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see
    ``octave_help("vemba_pulse_echo")``).
TypeError
    Complex values (pass their ``.real``).
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread (within about a second).

See Also
--------
vemba_pulse_echo_p : The same on several threads.
vemba_das : The image of these echoes.
vemba_envelope : The envelope of each column.
vemba_txlaw : Firing delays and weights of the transmits.

Notes
-----
Column e of transmit t is the sum over the scatterers s of a_s (wavelet * h_tx(s, t) *
h_rx(e, s)), * the convolution over the samples (plain sums, as mtconv's), h_tx the SIR of the
transmitting array fired for transmit t, h_rx that of receiving element e alone; "pressure"
gives rho / (2 cp^2) d^3/dt^3 of the same sum, vemba_pressure's two-way field. The scatterers
are summed in order, in blocks of 4096: the same bits on any number of threads, and from
``vemba.distributed.pulse_echo`` on a Dask cluster.
With attenuation each SIR spans one window joined over all the scatterers, widened by the
attenuated pulses' spread (by 4 and 32 attenuation times of its longest path), so that only
their far tails wrap round; ``octave_help("vemba_pulse_echo")`` gives the rule.

Examples
--------
>>> import numpy as np, vemba
>>> C = np.column_stack([(np.arange(32) - 15.5) * 0.3, np.zeros(32), np.zeros(32)])
>>> tau, w = vemba.vemba_txlaw(C, "plane", [[0]], 1540, nout=2)      # one plane wave, 0 deg
>>> t = np.arange(80) * 0.01
>>> wavelet = np.sin(2 * np.pi * 5 * (t - 0.4)) * np.exp(-((t - 0.4) / 0.15) ** 2)
>>> rf, t0 = vemba.vemba_pulse_echo([[0, 0, 10]], [], "rect", [0.25, 5], C, tau, w, [], [],
...                                 [], dx=0.05, dy=0.05, dt=0.01, v=1, cp=1540, alpha=0,
...                                 wavelet=wavelet, nout=2)
>>> rf.shape, t0                          # one transmit: samples x elements
((284, 32), array([[12.84]]))
>>> peak = t0 + 0.01 * vemba.vemba_envelope(rf).argmax(axis=0)
>>> print(np.round(peak[0, [0, 15, 31]], 2))   # the echo's hyperbola, its apex at the centre
[14.06 13.39 14.06]
>>> print(np.round((10 + np.hypot(10, C[[0, 15, 31], 0])) / 1.54 + 0.4, 2))  # geometry
[14.05 13.39 14.05]
"""

DOCS["vemba_pressure"] = """Pressure from SIRs and a velocity, or the two-way pulse-echo field.

The pressure that a surface moving with the velocity `v` emits at each observation point, or,
given `hrx`, the two-way pulse-echo field of a point scatterer there. `h` is any SIR matrix of
the toolbox computed with the normal velocity 1 m/s (its columns in m/s), such as vembarect's
or vemba_arr_rect's.

Parameters
----------
h : array_like, shape (nt, no)
    SIRs, m/s, one column per observation point; a 1-D `h` is one column.
v : array_like, shape (nv,)
    Samples of the surface velocity, m/s, the first at t = 0; for the two-way field, the
    velocity convolved with the receiver's own (dimensionless) impulse response.
dt : float
    Sampling period of `h`, `hrx` and `v`, us.
rho : float
    Density, kg/m^3.
delay : float or array_like
    Time of the first sample of `h`, us: one value, or one per column; for the two-way field,
    the sum of the first times of `h` and `hrx`.
cp : float, optional
    Sound speed, m/s, of the two-way field (given together with `hrx`).
hrx : array_like, shape (ntrx, no) or (ntrx, 1), optional
    Receiving SIRs, m/s, one column per column of `h` or one for all of them (or `h` a single
    column for every column of `hrx`); a 1-D `hrx` is one column.
nout : int, optional
    Octave's nargout: 2 returns ``(p, t0)``.

Returns
-------
p : ndarray, shape (nt + nv + 1, no)
    The pressure, Pa; with `hrx` of shape (nv + nt + ntrx + 2, no), in Pa/m (times a
    scatterer's strength in m^3 the pressure integrated over the receiving surface, N). 1-D
    when `h` (and `hrx`) are 1-D.
t0 : ndarray
    With ``nout=2``: the time of the first sample of each column, us, delay - dt (delay - 2 dt
    for the two-way field), shaped as `delay`: (1, 1) for a number, a row for a 1-D one.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vemba_pressure")``).
TypeError
    Complex values (pass their ``.real``), or one of `cp` and `hrx` without the other.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread, after the column in progress.

See Also
--------
vemba_timewin : The delay and length of SIR columns that hold every arrival.
vemba_pulse_echo : The two-way field of many scatterers, summed, from the arrays.
mtfftconv : Convolutions of SIRs with any signal.

Notes
-----
The emitted pressure is p(t) = rho d/dt (v * h)(t), * the convolution in time, the derivative
the central difference of v, Dv_k = (v_(k+1) - v_(k-1)) / 2 (its dt cancels the sum's). The
two-way field is rho / (2 cp^2) d^3/dt^3 (v * h_tx * h_rx), the third derivative the central
difference (v_(k+2) - 2 v_(k+1) + 2 v_(k-1) - v_(k-2)) / 2 divided by dt^3 (s).

Examples
--------
>>> import numpy as np, vemba
>>> dt = 0.01
>>> v = np.sin(2 * np.pi * 5 * np.arange(21) * dt)           # one 5 MHz cycle, 1 m/s
>>> delay, nt = vemba.vemba_timewin([0, 0, 30], "circ", 5, [], 0.02, 0.02, dt, 1540, nout=2)
>>> h = vemba.vembacirc([0, 0, 30], r=5, dx=0.02, dy=0.02, dt=dt, nt=nt,
...                     delay=delay.item(), v=1, cp=1540, alpha=0)     # on the axis
>>> p, t0 = vemba.vemba_pressure(h, v, dt=dt, rho=1000, delay=delay.item(), nout=2)
>>> p.shape                                                 # 1-D: one column
(57,)
>>> t = t0.item() + dt * np.arange(p.size)                 # the edge's wave from 19.75 us
>>> print(np.round(p[t < 19.7].max() / 1e6, 2), np.round(p[t > 19.7].min() / 1e6, 2))
1.5 -1.5
"""

DOCS["vemba_das"] = """Delay-and-sum image at any points from the channel data of the transmits.

The image from the RF that every receiving element recorded for each transmit (such as
vemba_pulse_echo's), for plane-wave, focused, diverging and single-element (synthetic aperture)
transmits, with a dynamic receive aperture by F-number, compounded over the transmits or one
image per transmit.

Parameters
----------
rf : array_like, shape (nt, E, T)
    Channel data, shape (nt, E) for one transmit; real, or complex (IQ data).
t0 : float
    Time of the first sample of `rf` less the delay of the wavelet's peak, us, so that a
    scatterer images at its place.
dt : float
    Sampling period, us.
rxc : array_like, shape (E, 3)
    Receiving element centres, mm.
txc : array_like, shape (N, 3)
    Transmitting element centres, mm (the same as `rxc` for one array).
law : {"plane", "focus", "diverging", "single"}
    The transmit law, as `vemba_txlaw` takes it.
par : array_like
    Its parameters, one row per transmit, as `vemba_txlaw` takes them: (T, 1) or (T, 2) angles
    (degrees), (T, 3) focal points or virtual sources (mm), or T element numbers or [].
cp : float
    Sound speed, m/s.
p : array_like, shape (no, 3)
    Image points [x, y, z], mm, in any order (a grid's points as a list).
nout : int, optional
    Octave's nargout, at most 1 (more raises ValueError).

Returns
-------
ndarray, shape (no, 1) or (no, T)
    The image ("sum"), or one column per transmit ("each"); complex when `rf` is complex.
    Reshape it to the grid of `p`, and take its envelope for display.

Other Parameters
----------------
**options
    Options by keyword (Octave's NAME, VALUE pairs), in any order.

    - fnumber : float. The receive aperture's F-number, 0 or positive; 0 (the default) takes
      every element at every depth.
    - window : {"boxcar", "hann", "tukey"}. The receive aperture's window, "boxcar" by
      default.
    - alpha : float. The Tukey window's taper fraction, 0 < alpha <= 1 (0.5).
    - weights : array_like, shape (E,). Receive weights, all 1 by default.
    - apod : array_like, shape (N,). Transmit weights, the aperture as vemba_txlaw's `apod`.
    - compound : {"sum", "each"}. One compounded image (the default) or one per transmit.
    - interp : {"linear", "cubic"}. Between samples, linear (the default) or Keys' cubic.
    - demod : float. Demodulation frequency of baseband IQ data, MHz (0: none).

Raises
------
ValueError
    With the plug-in's text, for arguments and options it refuses (see
    ``octave_help("vemba_das")``).
TypeError
    Complex values other than `rf` (pass their ``.real``).
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread (within about a second).

See Also
--------
vemba_das_p : The same on several threads.
vemba_envelope : The envelope and log compression of the image.
vemba_pulse_echo : Channel data of point scatterers.
vemba_txlaw : The delays of the transmit laws.

Notes
-----
The echo from p reaches element e at tau = t_tx(p) + |p - r_e| * 1000 / cp, t_tx the time the
transmitted wave reaches p under vemba_txlaw's law. The image is the sum over the transmits and
elements of a_e(p) rf_e,t(tau), interpolated between samples (0 outside the column), with the
receive apodization a_e(p) = weights_e window(rho / h), rho the lateral distance of r_e from p
and h = (z_p - z_e) / (2 fnumber) the half-width of the aperture at p's depth.

Examples
--------
>>> import numpy as np, vemba
>>> C = np.column_stack([(np.arange(32) - 15.5) * 0.3, np.zeros(32), np.zeros(32)])
>>> angles = np.array([[-4], [0], [4]])                     # 3 plane waves, degrees
>>> tau = vemba.vemba_txlaw(C, "plane", angles, 1540)
>>> t = np.arange(80) * 0.01
>>> wavelet = np.sin(2 * np.pi * 5 * (t - 0.4)) * np.exp(-((t - 0.4) / 0.15) ** 2)
>>> rf, t0 = vemba.vemba_pulse_echo([[0, 0, 10]], [], "rect", [0.25, 5], C, tau, [], [], [],
...                                 [], 0.05, 0.05, 0.01, 1, 1540, 0, wavelet, nout=2)
>>> z = np.arange(9, 11.001, 0.01)                          # a line down the axis, mm
>>> P = np.column_stack([np.zeros_like(z), np.zeros_like(z), z])
>>> img = vemba.vemba_das(rf, t0=t0.item() - 0.4, dt=0.01, rxc=C, txc=C, law="plane",
...                       par=angles, cp=1540, p=P, fnumber=1.5, window="hann")
>>> img.shape
(201, 1)
>>> print(np.round(z[vemba.vemba_envelope(img).argmax()], 2))   # the scatterer's depth
10.0
>>> each = vemba.vemba_das(rf, t0.item() - 0.4, 0.01, C, C, "plane", angles, 1540, P,
...                        compound="each")
>>> print(each.shape, np.round(z[vemba.vemba_envelope(each).argmax(axis=0)], 2))
(201, 3) [10. 10. 10.]
"""

DOCS["vemba_envelope"] = """Envelope of each column by its analytic signal, or log-compressed.

What an image needs after beamforming (`vemba_das`): the magnitude of each column's analytic
signal, and with a dynamic range its log compression, the columns shared out among `n_cpu`
worker threads (the same bits for any number).

Parameters
----------
x : array_like, shape (n, m)
    One signal per column (an image grid with its depth down the rows); a 1-D `x` is one
    signal. Real, or complex for IQ (analytic) data.
n_cpu : int, optional
    Number of worker threads (Octave's N_CPU, 1 by default there), at least 1, truncated
    toward zero; by default every core this process may run on.
dr : float, optional
    Dynamic range, dB (positive, finite): the result is then log-compressed.
workers : int, optional
    The same as `n_cpu`, by keyword.
nout : int, optional
    Octave's nargout, at most 1 (more raises ValueError).

Returns
-------
ndarray, shape (n, m)
    The envelopes, in the unit of `x`; with `dr`, in dB from -dr to 0 (0 at the strongest
    sample of the whole array). Shape (n,) for a 1-D `x`.

Raises
------
ValueError
    With the plug-in's text, for arguments it refuses (see ``octave_help("vemba_envelope")``).
TypeError
    A complex `n_cpu` or `dr`.
KeyboardInterrupt
    Ctrl-C, or `interrupt` from another thread.

See Also
--------
vemba_das : The image whose envelope this takes.
vemba_pulse_echo : Channel data, whose columns this also takes.

Notes
-----
With X_k the DFT of a real column of n samples, the analytic signal is the inverse DFT of
X_k g_k, g_0 = 1, g_k = 2 for 0 < k < n/2, g_(n/2) = 1 for an even n, 0 above (the discrete
Hilbert transform, periodic over the column); a complex column is taken as analytic already.
The envelope is its magnitude, and B = max(20 log10(E / max E), -dr) its log compression.

Examples
--------
>>> import numpy as np, vemba
>>> t = np.arange(1000) * 0.01                               # us
>>> g = np.exp(-((t - 5) / 0.5) ** 2)
>>> x = np.sin(2 * np.pi * 5 * t) * g                        # a 5 MHz burst
>>> e = vemba.vemba_envelope(x)                              # 1-D: one signal
>>> e.shape, t[e.argmax()]
((1000,), 5.0)
>>> print(np.abs(e - g).max() < 1e-12)                       # the burst's Gaussian envelope
True
>>> b = vemba.vemba_envelope(x, dr=40)                       # dB
>>> print(b.max(), b.min(), t[b > -6][[0, -1]])              # its -6 dB width
0.0 -40.0 [4.59 5.41]
>>> iq = np.exp(2j * np.pi * 5 * t) * g                      # complex: taken as analytic
>>> print(np.abs(vemba.vemba_envelope(iq) - g).max() < 1e-12)
True
"""
