% VEMBA_DAS  Delay-and-sum beamforming of array channel data onto image points.
%
%  IMG = vemba_das(RF, [T0 DT], RXC, TXC, LAW, PAR, CP, P)
%  IMG = vemba_das(RF, [T0 DT], RXC, TXC, LAW, PAR, CP, P, NAME, VALUE, ...)
%
%  Delay-and-sum beamforming of channel data: the image at any points from the
%  RF that every receiving element recorded for each transmit (such as
%  vemba_pulse_echo's), for plane-wave, focused, diverging and single-element
%  (synthetic aperture) transmits, with a dynamic receive aperture by F-number,
%  compounded over the transmits or one image per transmit.
%
%  The delays
%    The transmit times are those of vemba_txlaw's laws for the same TXC, LAW,
%    PAR, CP and transmit apodization ("apod"): with O the centre of the
%    transmitting aperture (the mean of the centres of its elements of non-zero
%    weight) and time 0 the instant the wave passes O, the wave of transmit t
%    reaches the image point p at (distances in mm, times in us)
%      "plane"      t_tx = ((p - O) . n) * 1000/CP, n the direction of the
%                   angles PAR(t, :)
%      "focus"      t_tx = (|F - O| + s |p - F|) * 1000/CP, F = PAR(t, :),
%                   s = +1 at or beyond the focus ((p - F) . (F - O) >= 0), -1
%                   before it
%      "diverging"  t_tx = (|p - V| - |O - V|) * 1000/CP, V = PAR(t, :)
%      "single"     t_tx = |p - c_k| * 1000/CP, c_k = TXC(k, :) for k = PAR(t)
%                   ([] for every element in turn)
%    and its echo from p reaches receiving element e (centre r_e = RXC(e, :)) at
%      tau = t_tx + |p - r_e| * 1000/CP.
%    The RF sample k (k = 0 .. NT-1) of column e of transmit t is the time
%    T0 + k*DT. Give as T0 the time of RF's first sample less the delay of the
%    wavelet's peak (or its envelope's centre), so that a scatterer images at
%    its place.
%  The sum
%    IMG(p) = sum over t, then over e (in order), of a_e(p) * v_e,t(p), v the
%    value of the column at tau (between samples: "interp"); a sample outside
%    the column counts as 0. With "compound" "each" the sum over t is left out:
%    one image per transmit.
%    The receive apodization a_e(p) = W(e) * window(u), u = rho / h: rho the
%    distance of r_e from p across (in x and y), h = (z_p - z_e) / (2 FNUM) the
%    half width of the aperture at p's depth; window(u) = 0 for u > 1 (an
%    element outside the aperture), and for u <= 1
%      "boxcar"  1
%      "hann"    (1 + cos(pi u)) / 2
%      "tukey"   1 for u <= 1 - ALPHA,
%                else (1 + cos(pi (u - 1 + ALPHA) / ALPHA)) / 2
%    FNUM 0 (the default) takes every element with its weight alone, at every
%    depth.
%  Interpolation, at s = (tau - T0) / DT, k = floor(s), f = s - k:
%      "linear"  (1 - f) x_k + f x_(k+1)   (the default)
%      "cubic"   Keys' cubic convolution (a = -1/2) over x_(k-1) .. x_(k+2)
%  IQ data
%    A complex RF is beamformed as it is (the real and imaginary parts alike)
%    into a complex image. With "demod" F0 (MHz), RF is baseband IQ (the
%    analytic signal times exp(-2j pi F0 t)): each value is turned back by
%    exp(2j pi F0 tau) before it is added.
%
%  Inputs
%    RF         NT x E x T array of channel data (NT x E for one transmit), real
%               or complex.
%    [T0 DT]    the time of RF's first sample and the sampling period, us.
%    RXC        E x 3 receiving element centres, mm.
%    TXC        N x 3 transmitting element centres, mm (the same as RXC for one
%               array).
%    LAW, PAR   the transmit law and its parameters, one row (element number)
%               per transmit, as vemba_txlaw takes them: "plane" T x 1 or T x 2
%               angles (degrees), "focus" T x 3 focal points, "diverging" T x 3
%               virtual sources (mm), "single" T element numbers or [].
%    CP         sound speed, m/s.
%    P          no x 3 image points, mm (any list; a grid's points in any
%               order).
%    Options, as names (exact, case-sensitive) and values, in any order:
%      "fnumber", FNUM      F-number of the receive aperture (0 or
%                           positive, finite; 0).
%      "window", NAME       "boxcar" (the default), "hann" or "tukey".
%      "alpha", ALPHA       the Tukey window's taper fraction,
%                           0 < ALPHA <= 1 (0.5).
%      "weights", W         E receive weights (any vector shape; all 1).
%      "apod", APOD         N transmit weights: the transmitting aperture, as
%                           vemba_txlaw's APOD (all 1).
%      "compound", NAME     "sum" (the default) or "each".
%      "interp", NAME       "linear" (the default) or "cubic".
%      "demod", F0          demodulation frequency of baseband IQ data, MHz
%                           (0).
%    Every number is read from a double matrix (of a complex one only the real
%    part, except RF).
%
%  Outputs
%    IMG        no x 1 image ("sum"), or no x T ("each"); complex when RF is
%               complex. Reshape it to the grid of P, and take its envelope
%               (vemba_envelope) for display.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_das: <text>".
%    Each error has an identifier vemba:vemba_das:<kind>
%    (help vemba lists the kinds).
%      "vemba_das requires at least 8 input arguments!"
%      "vemba_das requires one output argument!"
%      "Argument N must be a double matrix!"   argument N of another class.
%      "Argument 1 must be an NT x E x T array!"   RF of more than three
%                 dimensions.
%      "Argument 2 must be a vector of length 2!"
%      "Argument 2 must hold a finite T0 and a positive finite DT!"
%      "Argument 3 must be a (number of receiving elements) x 3 matrix!"   also
%                 for another E than RF's columns.
%      "Argument 4 must be a (number of array elements) x 3 matrix!"
%      "Argument 4 must hold finite element centres!"
%      "Argument 5 must be a string"
%      "Unknown transmit law! (focus, plane, diverging or single)"
%      "Argument 6 must be a (number of transmits) x 3 matrix of points!"
%                 "focus", "diverging" (finite points).
%      "Argument 6 must be a (number of transmits) x 1 or x 2 matrix of angles!"
%                 "plane".
%      "Argument 6 must hold angles whose sines have squares summing to at most
%       1!"
%      "Argument 6 must hold element numbers from 1 to the number of elements!"
%                 "single".
%      "Argument 6 must give as many transmits as RF has pages!"
%      "Argument 7 must be a positive finite sound speed!"
%      "Argument 8 must be a (number of image points) x 3 matrix!"
%      "Options come as names and values: argument N is no option name!"
%      "Unknown option NAME!"   (NAME as given)
%      "The value of NAME is missing!"
%      "The value of NAME is not valid!"   (with NAME the option's name)
%      "The transmitting aperture has no element of non-zero weight!"
%
%  Ctrl-C
%    Ctrl-C stops a running call within about a second with the error
%    "CTRL-C pressed!"; no IMG is returned, and Octave stays usable.
%
%  Example
%    % the RF of three scatterers for 5 plane waves, and its compounded image
%    C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
%    angles = (-4:2:4)';
%    tau = vemba_txlaw(C, 'plane', angles, 1540);
%    t = (0:79)' * 0.01;
%    w = sin(2 * pi * 5 * (t - 0.4)) .* exp(-((t - 0.4) / 0.15) .^ 2);
%    S = [0 0 10; -2 0 14; 2 0 18];
%    [rf, t0] = vemba_pulse_echo(S, [], 'rect', [0.25 5], C, tau, [], [], ...
%                                [], [], [0.05 0.05 0.01], [1 1540 0], w);
%    [x, z] = meshgrid(-4:0.05:4, 8:0.05:20);
%    P = [x(:), zeros(numel(x), 1), z(:)];
%    img = vemba_das(rf, [t0 - 0.4, 0.01], C, C, 'plane', angles, 1540, P, ...
%                    'fnumber', 1.5, 'window', 'hann');
%    b = vemba_envelope(reshape(img, size(x)), 1, 40);
%    imagesc(x(1, :), z(:, 1), b); axis image; colormap(gray);
%    xlabel('x [mm]'); ylabel('z [mm]');
%
%  See also: vemba_das_p, vemba_envelope, vemba_pulse_echo, vemba_txlaw.

%!demo
%! % three point scatterers, 5 plane waves compounded, 40 dB
%! C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
%! angles = (-4:2:4)';
%! tau = vemba_txlaw(C, "plane", angles, 1540);
%! t = (0:79)' * 0.01;
%! w = sin(2 * pi * 5 * (t - 0.4)) .* exp(-((t - 0.4) / 0.15) .^ 2);
%! S = [0 0 10; -2 0 14; 2 0 18];
%! [rf, t0] = vemba_pulse_echo(S, [], "rect", [0.25 5], C, tau, [], [], ...
%!                             [], [], [0.05 0.05 0.01], [1 1540 0], w);
%! [x, z] = meshgrid(-4:0.05:4, 8:0.05:20);
%! P = [x(:), zeros(numel(x), 1), z(:)];
%! img = vemba_das(rf, [t0 - 0.4, 0.01], C, C, "plane", angles, 1540, P, ...
%!                 "fnumber", 1.5, "window", "hann");
%! imagesc(x(1, :), z(:, 1), vemba_envelope(reshape(img, size(x)), 1, 40));
%! axis image; colormap(gray); colorbar; xlabel("x [mm]"); ylabel("z [mm]");
%! title("plane-wave compounding, 40 dB");

%!shared C, O, ang, cp, T0, dt, RF, P, tau
%! % channel data that hold their own time, T0 + k*DT: linear interpolation
%! % reads the delay itself, so an image value is the sum of its delays
%! C = [((0:7)' - 3.5) * 0.4, zeros(8, 2)]; O = mean(C);
%! ang = [-10; 0; 15]; cp = 1540; T0 = -1; dt = 0.01;
%! RF = repmat(T0 + (0:3999)' * dt, [1 8 3]);
%! P = [0 0 10; 1 0 15; -2 0 20; 0.5 0.3 12];
%! tau = zeros(4, 8, 3);                       % point, element, transmit
%! for t = 1:3
%!   n = [sind(ang(t)), 0, cosd(ang(t))];
%!   for i = 1:4
%!     back = sqrt(sum((P(i, :) - C) .^ 2, 2));
%!     tau(i, :, t) = ((P(i, :) - O) * n' + back) * 1000 / cp;
%!   end
%! end

%!test
%! % plane waves: t_tx = ((p - O) . n) * 1000/CP plus the way back, per
%! % transmit ("each") and compounded; Keys' cubic keeps a linear signal
%! img = vemba_das(RF, [T0 dt], C, C, "plane", ang, cp, P, "compound", "each");
%! assert(size(img), [4 3]);
%! assert(img, squeeze(sum(tau, 2)), 1e-12 * max(abs(img(:))));
%! img = vemba_das(RF, [T0 dt], C, C, "plane", ang, cp, P, "interp", "cubic");
%! assert(img, sum(sum(tau, 3), 2), 1e-12 * max(abs(img)));

%!test
%! % receive weights, and the F-number's aperture: at z = 10 mm FNUM 5 takes
%! % the elements within 1 mm across (u = 1 included: the middle six), FNUM 5.5
%! % those within 0.91 mm (the middle four)
%! W = (1:8)';
%! img = vemba_das(RF, [T0 dt], C, C, "plane", ang, cp, P, "weights", W);
%! assert(img, sum(sum(tau .* W', 3), 2), 1e-12 * max(abs(img)));
%! img = vemba_das(RF, [T0 dt], C, C, "plane", ang, cp, P(1, :), "fnumber", 5);
%! assert(img, sum(sum(tau(1, 2:7, :))), 1e-12 * img);
%! img = vemba_das(RF, [T0 dt], C, C, "plane", ang, cp, P(1, :), ...
%!                 "fnumber", 5.5);
%! assert(img, sum(sum(tau(1, 3:6, :))), 1e-12 * img);

%!test
%! % baseband IQ: each value turned back by exp(2j pi F0 tau)
%! IQ = complex(ones(4000, 8, 3), 0);
%! img = vemba_das(IQ, [T0 dt], C, C, "plane", ang, cp, P, "demod", 5);
%! assert(img, sum(sum(exp(2j * pi * 5 * tau), 3), 2), 1e-12);

%!error <vemba_das requires at least 8 input arguments!> vemba_das(1, [0 1])
%!error <Unknown option fnum!>
%! vemba_das(zeros(10, 1), [0 0.01], [0 0 0], [0 0 0], "single", 1, 1540, ...
%!           [0 0 1], "fnum", 1)
%!error <The value of fnumber is not valid!>
%! vemba_das(zeros(10, 1), [0 0.01], [0 0 0], [0 0 0], "single", 1, 1540, ...
%!           [0 0 1], "fnumber", -1)
