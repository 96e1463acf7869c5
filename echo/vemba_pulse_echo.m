% VEMBA_PULSE_ECHO  Pulse-echo RF of point scatterers, per element and transmit.
%
%  [RF, T0] = vemba_pulse_echo(S, A, SHAPE, GEOM, C, TAU, W, RXSHAPE, RXGEOM,
%                              RXC, [DX DY DT], [V CP ALPHA], WAVELET)
%  [RF, T0] = vemba_pulse_echo(S, A, SHAPE, GEOM, C, TAU, W, RXSHAPE, RXGEOM,
%                              RXC, [DX DY DT], [V CP ALPHA RHO], WAVELET,
%                              WINDOW, UNITS)
%
%  Pulse-echo RF of point scatterers, per receiving element and per transmit:
%  what every element of a receiving array records from a phantom of point
%  scatterers when a transmitting array fires with the delays and weights of
%  each transmit. Every SIR is computed by the array plug-ins' own cell loop
%  (and cell model, see vemba_cellmodel), only over the samples where it is not
%  zero, and the echoes of the scatterers are added at their own times.
%
%  The echoes
%    With h_tx(s, t) the SIR at scatterer s of the transmitting array fired for
%    transmit t and h_rx(e, s) the SIR at s of receiving element e alone, column
%    e of transmit t is
%      RF(:, e, t) = sum over s of A(s) * (WAVELET * h_tx(s, t) * h_rx(e, s))
%                                                                      ("sir")
%    or, in pressure units, the pulse-echo equation
%      RF(:, e, t) = sum over s of A(s) * RHO/(2 CP^2)
%                    * d^3/dt^3 (WAVELET * h_tx * h_rx)             ("pressure")
%    where * is the convolution in time over the samples (a plain sum, as
%    mtconv's; "pressure" takes the third derivative by the central difference
%    of vemba_pressure and divides by DT in seconds, and is vemba_pressure's
%    two-way field summed over the scatterers). h_tx(s, t) is the SIR that the
%    array plug-in of SHAPE (vemba_arr_rect for "rect" ...) gives at S(s, :) for
%    the elements C with "ud" focusing delays TAU(:, t), steering "off", "ud"
%    apodization W(:, t) and the velocity V; h_rx(e, s) the one it gives for
%    RXC(e, :) alone, velocity 1, laws "off". Units: h in m/s; "sir" gives RF in
%    the unit of WAVELET times A times (m/s)^2 (the convolutions' sums are not
%    scaled by DT); "pressure" takes WAVELET as the transmitting surface's
%    velocity (m/s) convolved with the receiver's own (dimensionless) impulse
%    response and A as each scatterer's strength in m^3 (its volume times its
%    contrast drho/rho - 2 dc/c), and gives N, the pressure integrated over the
%    receiving element's surface.
%
%  Time
%    Time 0 is the firing time origin of TAU (vemba_txlaw: the instant the
%    transmitted wave passes the aperture's centre); WAVELET's first sample is
%    at time 0. Sample k of RF (k = 0 .. NT-1) is at the time T0 + k*DT. By
%    default the window holds every echo: T0 is a whole number of samples, two
%    or more before the earliest arrival, and the last sample holds the end of
%    the latest echo. WINDOW = [T0 NT] asks for a window of its own; echoes
%    outside it are left out (they are not errors).
%
%  How it is computed
%    Each scatterer's transmit SIR (per transmit) and receive SIRs (per element)
%    are formed over the windows that vemba_timewin gives for that scatterer
%    alone, convolved with each other in the time domain and added at their own
%    offsets; no column of all the samples is ever formed per scatterer. The
%    scatterers are summed in their order, in blocks of 4096: each block's
%    echoes are summed over its scatterers in order, convolved with the wavelet,
%    and added to RF block after block. A call with more threads gives the same
%    bits, and so does vemba.distributed in Python, which splits the scatterers
%    at blocks. With attenuation (ALPHA > 0) every pulse has tails without end,
%    and every transmit SIR of the call is formed over one window that holds all
%    the scatterers' transmit arrivals (of every transmit), every receive SIR
%    over one window that holds all the receive arrivals (the union of
%    vemba_timewin's windows), each widened for the pulses' spread, and the
%    convolutions are taken through FFTW. An attenuated SIR's pulses are
%    circular over its window (as over a SIR plug-in's NT samples): the
%    widening leaves only their far tails to wrap round. With the attenuation
%    time of a window's longest path in samples, ar = ALPHA / 86860 * CP *
%    (TE - TAU0) / DT, where TE is the time just past the window's last sample
%    (us) and TAU0 the earliest firing delay (0 for a receive window), a
%    window starts ceil(4 ar) samples earlier and ends ceil(32 ar) samples
%    later (each at most 65536). RF is the composition of the SIRs over the
%    widened windows, to rounding, over the echoes' span (RF's window is not
%    widened); against SIRs over windows thousands of samples longer it differs
%    by 4e-6 (relative L2) at ALPHA 0.5 and 6e-4 at ALPHA 0.05, for a scatterer
%    30 mm deep and a 5 MHz wavelet.
%    Memory: RF, one more array of RF's size for the block being summed, and at
%    most 32 MB of SIRs at a time, whatever the number of scatterers.
%
%  Inputs
%    S          ns x 3 matrix of scatterer positions [x y z], mm.
%    A          ns scatterer amplitudes (any vector shape), or [] for all 1.
%    SHAPE      transmitting element shape: "rect", "circ", "cylind_f" or
%               "cylind_d" (as vemba_arr_rect, vemba_arr_circ,
%               vemba_arr_cylind_f, vemba_arr_cylind_d).
%    GEOM       its geometry as that plug-in's argument 2: [A B], R, or [A B R],
%               mm.
%    C          N x 3 matrix of transmitting element centres, mm.
%    TAU        N x T firing delays, us, one column per transmit (vemba_txlaw
%               gives them).
%    W          N x T element weights, one column per transmit (or one column
%               for all, or [] for all 1); elements of weight 0 take no part in
%               a transmit, nor do elements whose delay or centre is not a
%               number.
%    RXSHAPE, RXGEOM, RXC   the receiving array likewise (E elements), or [] for
%               each to receive with the transmitting array's.
%    [DX DY DT] cell sides DX and DY (mm, positive and finite) of every SIR,
%               sampling period DT (us) of the SIRs, of WAVELET and of RF.
%    [V CP ALPHA]  normal velocity V of the transmitting surface (m/s, 1 for
%               SIRs in m/s), sound speed CP (m/s), attenuation ALPHA
%               (dB/(cm MHz)), as the array plug-ins take them; [V CP ALPHA RHO]
%               with the density RHO (kg/m^3, 1000 by default), read by
%               "pressure".
%    WAVELET    NW samples of the pulse-echo wavelet (any vector shape), the
%               excitation convolved with the transmit and receive impulse
%               responses, at DT.
%    WINDOW     optional: [] for the window of every echo, or [T0 NT]: the first
%               sample's time (us) and the number of samples.
%    UNITS      optional: "sir" (default) or "pressure".
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    RF         NT x E x T array of echoes (NT x E for one transmit).
%    T0         the time of RF's first sample, us.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_pulse_echo: <text>".
%    Each error has an identifier vemba:vemba_pulse_echo:<kind>
%    (help vemba lists the kinds).
%      "vemba_pulse_echo requires 13 to 15 input arguments!"
%      "Too many output arguments for vemba_pulse_echo!"   more than two
%                 outputs.
%      "Argument N must be a double matrix!"   a numeric argument of another
%                 class.
%      "Argument 1 must be a (number of scatterers) x 3 matrix!"
%      "Argument 2 must be empty or hold one amplitude per scatterer!"
%      "Argument 3 must be a string", "Argument 8 must be a string"
%      "Unknown element shape! (rect, circ, cylind_f or cylind_d)"
%      "Argument 4 must be a vector of length K!",
%      "Argument 9 must be a vector of length K!"   the geometry of another
%                 length than the shape takes (K = 1, 2 or 3).
%      "Argument 4 must hold finite element dimensions!" (9 likewise); a
%                 cylinder's chord B above 2R: "Argument 4 must hold a chord B
%                 of at most 2R!" (9 likewise).
%      "Argument 5  must a (number of array elements) x 3 matrix!" (10
%                 likewise).
%      "Argument 6 must have one row per element!"   TAU with another number of
%                 rows than C.
%      "Argument 7 must have one row per element and one column or one per
%       transmit!"
%      "Argument 11 must be a vector of length 3!"
%      "Argument 11 must hold positive finite cell sizes dx and dy!"
%      "Argument 11 must hold a positive finite sampling period DT (not
%       subnormal)!"
%      "Argument 11 must hold a sampling period DT of at most 1e300 us!"
%      "Argument 11 holds cell sizes dx and dy too small for the elements!"
%                 an element of either array with more than 2^50 cells along x
%                 or y (a cylinder's along x or its arc), counted from the
%                 origin (an infinite centre among them).
%      "Argument 12 must be a vector of length 3 or 4!"
%      "Argument 12 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 12 must hold a positive finite sound speed and density!"
%      "Argument 13 must be a vector!"   WAVELET.
%      "Argument 14 must be empty or a vector of length 2!"   WINDOW (a finite
%                 T0 and an NT of 0 to 2147483647).
%      "Argument 15 must be a string", "Unknown units! (sir or pressure)"
%      "The echoes need more than 2147483647 samples!"   the window of every
%                 echo is too long.
%    During the computation
%      "An echo fell outside its window!"   a SIR sample outside the window
%                 computed for it (a fault of the toolbox: please report the
%                 call).
%
%  Ctrl-C
%    Ctrl-C stops a running call within about a second with the error
%    "CTRL-C pressed!"; no RF is returned, and Octave stays usable.
%
%  Example
%    % 32 elements of 0.25 x 5 mm at a 0.3 mm pitch, 3 plane waves, 3 point
%    % scatterers
%    C = [((0:31)' - 15.5) * 0.3, zeros(32, 2)];
%    tau = vemba_txlaw(C, 'plane', [-5; 0; 5], 1540);
%    t = (0:79)' * 0.01;
%    w = sin(2 * pi * 5 * t) .* hanning(80);    % 5 MHz wavelet, dt = 0.01 us
%    S = [0 0 10; -2 0 15; 2 0 20];
%    [rf, t0] = vemba_pulse_echo(S, [], 'rect', [0.25 5], C, tau, [], ...
%                                [], [], [], [0.05 0.05 0.01], [1 1540 0], w);
%    imagesc(1:32, t0 + (0:size(rf, 1) - 1) * 0.01, rf(:, :, 2));
%    xlabel('element'); ylabel('t [us]'); title('0 degrees');
%
%  See also: vemba_pulse_echo_p, vemba_das, vemba_txlaw, vemba_timewin,
%            vemba_pressure, vemba_arr_rect, vemba_cellmodel.

%!demo
%! % the echoes of 3 point scatterers on 32 elements (0.25 x 5 mm, 0.3 mm
%! % pitch) for a plane wave at 0 degrees
%! C = [((0:31)' - 15.5) * 0.3, zeros(32, 2)];
%! tau = vemba_txlaw(C, "plane", 0, 1540);
%! t = (0:79)' * 0.01; w = sin(2 * pi * 5 * t) .* hanning(80);
%! S = [0 0 10; -2 0 15; 2 0 20];
%! [rf, t0] = vemba_pulse_echo(S, [], "rect", [0.25 5], C, tau, [], [], [], ...
%!                             [], [0.05 0.05 0.01], [1 1540 0], w);
%! imagesc(1:32, t0 + (0:rows(rf) - 1) * 0.01, rf); colormap(gray);
%! xlabel("element"); ylabel("t [us]"); title("pulse-echo RF, plane wave");

%!shared C, S, g, cs, tau, wt, w, rf, t0
%! C = [-0.3 0 0; 0 0 0; 0.3 0 0]; S = [0.5 0 8];
%! g = [0.25 5]; cs = [0.05 0.05 0.01];
%! tau = [0.1; 0; 0.05]; wt = [1; 0.5; 1];
%! w = sin(2 * pi * 5 * (0:39)' * 0.01);
%! [rf, t0] = vemba_pulse_echo(S, 2, "rect", g, C, tau, wt, [], [], [], ...
%!                             cs, [1 1540 0], w);

%!test
%! % each column is A times the wavelet convolved with the array's transmit SIR
%! % and the element's receive SIR (vemba_arr_rect over vemba_timewin's
%! % windows), placed at the time of their first samples
%! assert(size(rf), [133 3]);
%! [d, nt] = vemba_timewin(S, "rect", g, C, cs, 1540, tau, wt);
%! htx = vemba_arr_rect(S, g, C, [cs nt], d, [1 1540 0], "ud", tau, ...
%!                      "off", [0 0], "ud", wt, 0);
%! for e = 1:3
%!   [dr, ntr] = vemba_timewin(S, "rect", g, C(e, :), cs, 1540);
%!   hrx = vemba_arr_rect(S, g, C(e, :), [cs ntr], dr, [1 1540 0], "off", ...
%!                        0, "off", [0 0], "off", 1, 0);
%!   y = 2 * conv(w, conv(htx, hrx));
%!   k = round((d + dr - t0) / 0.01);
%!   want = zeros(rows(rf), 1); want(k + (1:numel(y))) = y;
%!   assert(rf(:, e), want, 1e-12 * max(abs(y)));
%! end

%!test
%! % a window of its own holds the same samples; "pressure" is vemba_pressure's
%! % two-way field, times A
%! [rf2, t02] = vemba_pulse_echo(S, 2, "rect", g, C, tau, wt, [], [], [], ...
%!                               cs, [1 1540 0], w, [t0 - 0.05, 200]);
%! assert(size(rf2), [200 3]); assert(t02, t0 - 0.05, 1e-12);
%! assert(rf2(6:138, :), rf, 1e-12 * max(abs(rf(:))));
%! assert(rf2([1:5, 139:200], :), zeros(67, 3));
%! [rfp, t0p] = vemba_pulse_echo(S, 2, "rect", g, C, tau, wt, [], [], [], ...
%!                               cs, [1 1540 0 1000], w, [], "pressure");
%! [d, nt] = vemba_timewin(S, "rect", g, C, cs, 1540, tau, wt);
%! htx = vemba_arr_rect(S, g, C, [cs nt], d, [1 1540 0], "ud", tau, ...
%!                      "off", [0 0], "ud", wt, 0);
%! [dr, ntr] = vemba_timewin(S, "rect", g, C(2, :), cs, 1540);
%! hrx = vemba_arr_rect(S, g, C(2, :), [cs ntr], dr, [1 1540 0], "off", 0, ...
%!                      "off", [0 0], "off", 1, 0);
%! [p, tp] = vemba_pressure(htx, w, [0.01 1000 1540], d + dr, hrx);
%! k = round((tp - t0p) / 0.01);
%! want = zeros(rows(rfp), 1); want(k + (1:numel(p))) = 2 * p;
%! assert(rfp(:, 2), want, 1e-12 * max(abs(want)));

%!error <vemba_pulse_echo requires 13 to 15 input arguments!>
%! vemba_pulse_echo(1)
%!error <Unknown element shape! \(rect, circ, cylind_f or cylind_d\)>
%! vemba_pulse_echo([0 0 5], [], "square", 1, [0 0 0], 0, [], [], [], [], ...
%!                  [0.05 0.05 0.01], [1 1540 0], 1)
