% VEMBA_TXLAW  Transmit law of an array: element delays and weights.
%
%  [TAU, W] = vemba_txlaw(C, LAW, PAR, CP)
%  [TAU, W] = vemba_txlaw(C, LAW, PAR, CP, APOD)
%
%  Transmit laws of an array, measured from its own aperture: for each transmit,
%  the firing time of every element (its delay, us) and its weight, for a
%  focused wave, a plane wave, a wave diverging from a virtual source, or one
%  element alone (synthetic aperture). The columns go as they are to
%  vemba_pulse_echo, to vemba_timewin, and to the array plug-ins as "ud"
%  focusing delays and "ud" apodization weights (with steering "off").
%
%  Aperture and time origin
%    The aperture is the set of elements whose weight in APOD is not zero; its
%    centre O is the mean of their centres (rows of C). Time 0 is the instant at
%    which the transmitted wave passes O. Element i fires at TAU(i, t): a
%    positive delay fires it later. With the element centre c_i, the unit vector
%    n of a plane wave and distances in mm:
%      "focus"      TAU(i, t) = (|F - O| - |F - c_i|) * 1000/CP
%                   for the focal point F = PAR(t, :): the waves of all the
%                   elements meet at F at the time |F - O| * 1000/CP.
%      "plane"      TAU(i, t) = ((c_i - O) . n) * 1000/CP,
%                   n = [sin(THETA), sin(PHI),
%                        sqrt(1 - sin(THETA)^2 - sin(PHI)^2)]
%                   for the angles PAR(t, :) in degrees, the same angles as the
%                   array plug-ins' "xy" steering: THETA turns the wave from the
%                   z axis toward +x, PHI toward +y. The wave reaches a point p
%                   at ((p - O) . n) * 1000/CP.
%      "diverging"  TAU(i, t) = (|c_i - V| - |O - V|) * 1000/CP
%                   for the virtual source V = PAR(t, :), usually behind the
%                   aperture: the wave spreads as from V, and reaches a point p
%                   at (|p - V| - |O - V|) * 1000/CP.
%      "single"     TAU(:, t) = 0; element PAR(t) alone fires (at time 0), with
%                   weight APOD(PAR(t)), every other element has weight 0.
%    The array plug-ins' own laws differ: their focusing ("x", "y", "xy", "x+y")
%    and steering delays are measured from the z axis and from the edge
%    x = -xmax of the element centres, not from the aperture: the focusing
%    delays are 0 at the outermost elements, the steering delays at x = -xmax,
%    and a sub-aperture away from the axis focused with "x" focuses on the z
%    axis, not in front of itself. vemba_txlaw's delays, as "ud" focusing,
%    place the focus where PAR says.
%
%  Inputs
%    C          N x 3 matrix of element centres [x y z], mm, one row per element
%               (finite).
%    LAW        "focus", "plane", "diverging" or "single" (exact,
%               case-sensitive).
%    PAR        "focus": T x 3 focal points, mm, one row per transmit.
%               "plane": T x 1 angles THETA, or T x 2 angles [THETA PHI],
%               degrees. "diverging": T x 3 virtual sources, mm.
%               "single": the T element numbers (1 .. N) that fire, in order
%               (any vector shape), or [] (0 x 0) for every element in turn
%               (T = N); an empty vector of another shape (1 x 0, 0 x 1) fires
%               none (T = 0).
%    CP         sound speed, m/s (positive, finite).
%    APOD       optional: N element weights (any vector shape), 1 by default;
%               zero weights leave their elements out of the aperture. Every
%               transmit has the same weights.
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    TAU        N x T matrix of firing delays, us, one column per transmit.
%    W          N x T matrix of element weights, one column per transmit.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_txlaw: <text>".
%    Each error has an identifier vemba:vemba_txlaw:<kind>
%    (help vemba lists the kinds).
%      "vemba_txlaw requires 4 or 5 input arguments!"
%      "Too many output arguments for vemba_txlaw!"   more than two outputs.
%      "Argument N must be a double matrix!"   argument N (1, 3, 4 or 5) of
%                 another class.
%      "Argument 1 must be a (number of array elements) x 3 matrix!"
%      "Argument 1 must hold finite element centres!"
%      "Argument 2 must be a string"
%      "Unknown transmit law! (focus, plane, diverging or single)"
%      "Argument 3 must be a (number of transmits) x 3 matrix of points!"
%                 "focus" and "diverging"; the points must be finite too.
%      "Argument 3 must be a (number of transmits) x 1 or x 2 matrix of angles!"
%                 "plane"; the angles must be finite too.
%      "Argument 3 must hold angles whose sines have squares summing to at most
%       1!"   "plane": sin(THETA)^2 + sin(PHI)^2 above 1, no unit vector n has
%                 those components.
%      "Argument 3 must hold element numbers from 1 to the number of elements!"
%                 "single".
%      "Argument 4 must be a positive finite sound speed!"
%      "Argument 5 must be a vector with one weight per element!"   APOD
%                 (finite weights).
%      "The aperture has no element of non-zero weight!"   "focus", "plane",
%                 "diverging".
%
%  Ctrl-C
%    The call is too short to be interrupted: Ctrl-C takes effect when it has
%    returned.
%
%  Example
%    % a 64-element linear array, pitch 0.3 mm; a 32-element sub-aperture at
%    % x = 3 mm
%    C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
%    apod = double(abs(C(:, 1) - 3) < 4.8);
%    [tau, w] = vemba_txlaw(C, 'focus', [3 0 20], 1540, apod);
%    [tau_pw, w_pw] = vemba_txlaw(C, 'plane', (-8:2:8)', 1540);  % 9 waves
%    plot(C(:, 1), tau, 'o-', C(:, 1), tau_pw(:, [1 9]));
%    xlabel('element x [mm]'); ylabel('firing delay [us]');
%
%  See also: vemba_pulse_echo, vemba_das, vemba_timewin, vemba_arr_rect,
%            vemba_apodwin.

%!demo
%! % a 64-element array (pitch 0.3 mm): a sub-aperture focused at (3, 0, 20) mm,
%! % and the plane waves of -8 and 8 degrees
%! C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
%! apod = double(abs(C(:, 1) - 3) < 4.8);
%! tau = vemba_txlaw(C, "focus", [3 0 20], 1540, apod);
%! tau(apod == 0) = NaN;                              % elements that stay still
%! tau_pw = vemba_txlaw(C, "plane", [-8; 8], 1540);
%! plot(C(:, 1), tau, "o-", C(:, 1), tau_pw);
%! xlabel("element x [mm]"); ylabel("firing delay [us]");
%! legend("focus (3, 0, 20) mm", "plane -8 degrees", "plane 8 degrees");
%! title("transmit laws");

%!test
%! % focus: every element's wave reaches F at |F - O| * 1000/CP, O the centre
%! % of the aperture; the weights are APOD's
%! C = [((0:9)' - 4.5) * 0.5, zeros(10, 1), 0.1 * (0:9)'];
%! apod = [0; 0; ones(8, 1)]; F = [1 0 15; -2 1 25];
%! [tau, w] = vemba_txlaw(C, "focus", F, 1500, apod);
%! O = mean(C(3:10, :));
%! assert(size(tau), [10 2]); assert(w, [apod, apod]);
%! for t = 1:2
%!   arrive = tau(:, t) + sqrt(sum((F(t, :) - C) .^ 2, 2)) * 1000 / 1500;
%!   assert(arrive, norm(F(t, :) - O) * 1000 / 1500 * ones(10, 1), 1e-12);
%! end

%!test
%! % plane: the delays of the direction n; single: one element at a time
%! C = [((0:7)' - 3.5) * 0.3, zeros(8, 2)];
%! tau = vemba_txlaw(C, "plane", [0; 10; -30], 1540);
%! s = sind([0 10 -30]);
%! assert(tau, (C(:, 1) - mean(C(:, 1))) * s * 1000 / 1540, 1e-12);
%! [tau, w] = vemba_txlaw(C, "single", [], 1540, 1:8);
%! assert(tau, zeros(8)); assert(w, diag(1:8));
%! [tau, w] = vemba_txlaw(C, "single", [3 5], 1540);
%! assert(w, full(sparse([3 5], [1 2], 1, 8, 2)));

%!error <Unknown transmit law! \(focus, plane, diverging or single\)>
%! vemba_txlaw([0 0 0], "steer", 0, 1540)
%!error <The aperture has no element of non-zero weight!>
%! vemba_txlaw([0 0 0; 1 0 0], "focus", [0 0 10], 1540, [0 0])
