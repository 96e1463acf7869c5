## Tests of the transmit laws vemba_txlaw, run by run_test.m with the toolbox folder on the path.

## The delays of one law written out: O the mean of the centres of non-zero weight, one column
## per row of PAR.
%!function tau = direct_law (law, C, PAR, cp, apod)
%!  O = mean (C(apod != 0, :), 1);
%!  dist = @(A, q) sqrt (sum ((A - q) .^ 2, 2));
%!  tau = zeros (rows (C), rows (PAR));
%!  for t = 1:rows (PAR)
%!    switch (law)
%!      case "focus"
%!        tau(:, t) = (norm (PAR(t, :) - O) - dist (C, PAR(t, :))) * 1000 / cp;
%!      case "plane"
%!        s = sin ([PAR(t, :), 0](1:2) * pi / 180);
%!        n = [s, sqrt(1 - sum (s .^ 2))];
%!        tau(:, t) = (C - O) * n' * 1000 / cp;
%!      case "diverging"
%!        tau(:, t) = (dist (C, PAR(t, :)) - norm (O - PAR(t, :))) * 1000 / cp;
%!    endswitch
%!  endfor
%!endfunction

## The SIR at the points P of the rectangular elements [A B] at the centres C fired with the
## delays tau and weights w (one transmit), sampled at DT = 0.01 us from time 0, and the times
## of its first non-zero sample and of its largest one.
%!function [h, onset, peak] = fired_sir (P, g, C, s, cp, tau, w)
%!  h = vemba_arr_rect (P, g, C, s, 0, [1 cp 0], "ud", tau, "off", [0 0], "ud", w, 0);
%!  onset = peak = zeros (1, rows (P));
%!  for j = 1:rows (P)
%!    onset(j) = (find (h(:, j), 1) - 1) * s(3);
%!    [~, k] = max (h(:, j));
%!    peak(j) = (k - 1) * s(3);
%!  endfor
%!endfunction

## Every law against its formula, on a curved, uneven array whose zero weights lie to one side
## (the centre of all the elements is not the aperture's) and whose negative weight counts; the
## weights go to every transmit unchanged.
%!test
%!  x = (-3:4)' * 0.4;
%!  C = [x, 0.3 * sin(x), 0.05 * x .^ 2 - 0.2];
%!  apod = [0; 0; 1; -0.5; 2; 1; 1; 0.3];
%!  cp = 1480;
%!  cases = {"focus",     [1 0.5 15; -4 2 30; 0 0 0.5]
%!           "plane",     [-20; 0; 35]
%!           "plane",     [10 -5; 0 30; -40 20]
%!           "diverging", [0 0 -5; 3 -1 -12; -2 4 2]};
%!  for k = 1:rows (cases)
%!    [law, par] = cases{k, :};
%!    [tau, w] = vemba_txlaw (C, law, par, cp, apod);
%!    assert (tau, direct_law (law, C, par, cp, apod), 1e-12);
%!    assert (w, repmat (apod, 1, rows (par)));
%!    assert (vemba_txlaw (C, law, par, cp, apod'), tau);
%!    assert (vemba_txlaw (C, law, par, cp), direct_law (law, C, par, cp, ones (8, 1)), 1e-12);
%!  endfor
%!  [tau, w] = vemba_txlaw (C, "focus", zeros (0, 3), cp);
%!  assert (size (tau), [8 0]);
%!  assert (size (w), [8 0]);

## The elements of weight 0 take no part in the aperture: the delays of a sub-aperture of a larger
## array are those of the sub-aperture alone, and the plane wave passes the centre of the
## sub-aperture, the plain mean of its centres, at time 0 (its delays average to 0).
%!test
%!  C = [((0:9)' - 4.5) * 0.5, zeros(10, 2)];
%!  apod = [0; 0; 0; 0; 0; 1; 3; 0.5; 1; 0];
%!  sub = C(6:9, :);
%!  for law = {"focus", [2 0 10]; "plane", [12 0]; "diverging", [-1 0 -4]}'
%!    [name, par] = law{:};
%!    [tau, w] = vemba_txlaw (C, name, par, 1540, apod);
%!    assert (tau(6:9), vemba_txlaw (sub, name, par, 1540), 1e-12);
%!    assert (w, apod);
%!  endfor
%!  tau = vemba_txlaw (C, "plane", 12, 1540, apod);
%!  assert (mean (tau(6:9)), 0, 1e-12);
%!  assert (tau(1) < 0 && tau(10) > 0);

## The focus law focuses where PAR says: a 32-element sub-aperture centred at x = 3 mm of a
## 64-element array, focused at [3 0 20], peaks there at |F - O| * 1000/cp, as high as the array's
## own "x" focusing peaks at its focus on the axis for the same sub-aperture moved onto the axis;
## the array's "x" focusing at [3 0 20] is far from focused there.
%!test
%!  C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
%!  apod = double (abs (C(:, 1) - 3) < 4.8);
%!  assert (sum (apod), 32);
%!  F = [3 0 20]; cp = 1540; g = [0.25 5]; s = [0.05 0.05 0.01 2000];
%!  [tau, w] = vemba_txlaw (C, "focus", F, cp, apod);
%!  [h, ~, peak] = fired_sir (F, g, C, s, cp, tau, w);
%!  t0 = norm (F - mean (C(apod != 0, :))) * 1000 / cp;
%!  assert (abs (peak - t0) <= 2 * s(3));
%!  m = [1 cp 0];
%!  centred = double (abs (C(:, 1)) < 4.8);
%!  h_axis = vemba_arr_rect ([0 0 20], g, C, s, 0, m, "x", 20, "off", [0 0], "ud", centred, 0);
%!  assert (max (h), max (h_axis), 0.05 * max (h_axis));
%!  h_x = vemba_arr_rect (F, g, C, s, 0, m, "x", 20, "off", [0 0], "ud", apod, 0);
%!  assert (max (h_x) < 0.1 * max (h));

## The plane wave reaches a point p at ((p - O) . n) * 1000/cp, and the diverging wave at
## (|p - V| - |O - V|) * 1000/cp: a 16 x 16 matrix array whose elements are one cell each (at
## their centres), so that a SIR starts at the earliest element arrival, to the sample.
%!test
%!  [ix, iy] = meshgrid (((0:15) - 7.5) * 0.3);
%!  C = [ix(:), iy(:), zeros(256, 1)];
%!  O = mean (C);
%!  cp = 1540; g = [0.2 0.2]; s = [0.2 0.2 0.01 2000];
%!  ang = [10 -6];
%!  [tau, w] = vemba_txlaw (C, "plane", ang, cp);
%!  n = [sind(ang), sqrt(1 - sum (sind (ang) .^ 2))];
%!  P = O + [8 * n; 15 * n; 12 * n + [0.5 -0.4 0]];
%!  [~, onset] = fired_sir (P, g, C, s, cp, tau, w);
%!  assert (onset, ((P - O) * n')' * 1000 / cp, s(3));
%!  V = [1 -1.5 -6];
%!  [tau, w] = vemba_txlaw (C, "diverging", V, cp);
%!  P = [0 0 10; 1.5 -0.5 12; -1 1.2 8];
%!  [~, onset] = fired_sir (P, g, C, s, cp, tau, w);
%!  assert (onset, (sqrt (sum ((P - V) .^ 2, 2)) - norm (O - V))' * 1000 / cp, s(3));

## "single": every element in turn for [], the listed ones in order (any vector shape, repeats
## too), each with its own weight and at time 0; a zero weight is no error there.
%!test
%!  C = [0 0 0; 1 0 0; 2 0.5 0; 3 0 1];
%!  apod = [2; 0; -1; 3];
%!  [tau, w] = vemba_txlaw (C, "single", [], 1540, apod);
%!  assert (tau, zeros (4));
%!  assert (w, diag (apod));
%!  [tau, w] = vemba_txlaw (C, "single", [3; 2; 3], 1540, apod);
%!  assert (tau, zeros (4, 3));
%!  assert (w, [0 0 0; 0 0 0; -1 0 -1; 0 0 0]);
%!  [tau, w] = vemba_txlaw (C, "single", [4 1], 1540);
%!  assert (w, [0 1; 0 0; 0 0; 1 0]);
%!  [tau, w] = vemba_txlaw (C, "single", zeros (1, 0), 1540);
%!  assert (size (tau), [4 0]);
%!  assert (size (w), [4 0]);
%!  assert (size (vemba_txlaw (zeros (0, 3), "single", [], 1540)), [0 0]);

## Only the real part of complex arguments is read.
%!test
%!  C = [-1 0 0; 0 0.5 0; 1.5 0 0.2];
%!  apod = [1; 0; 2];
%!  for law = {"focus", [1 0 10]; "plane", [10 -4]; "diverging", [0 1 -5]; "single", [3 1]}'
%!    [name, par] = law{:};
%!    [tau, w] = vemba_txlaw (C, name, par, 1500, apod);
%!    [tau_c, w_c] = vemba_txlaw (complex (C, 2), name, complex (par, -3), complex (1500, 700),
%!                                complex (apod, 1));
%!    assert (tau_c, tau);
%!    assert (w_c, w);
%!  endfor

## Every error text, the arguments tested in their order.
%!test
%!  C = [0 0 0; 1 0 0; 2 0 0];
%!  F = [1 0 10];
%!  cases = {
%!    "vemba_txlaw", 1, {C, "focus", F}, "vemba_txlaw requires 4 or 5 input arguments!"
%!    "vemba_txlaw", 1, {C, "focus", F, 1540, [1 1 1], 0}, "vemba_txlaw requires 4 or 5 input arguments!"
%!    "vemba_txlaw", 3, {C, "focus", F, 1540}, "Too many output arguments for vemba_txlaw!"
%!    "vemba_txlaw", 1, {single(C), "focus", F, 1540}, "Argument 1 must be a double matrix!"
%!    "vemba_txlaw", 1, {C(:, 1:2), "focus", F, 1540}, "Argument 1 must be a (number of array elements) x 3 matrix!"
%!    "vemba_txlaw", 1, {[C; 0 Inf 0], "focus", F, 1540}, "Argument 1 must hold finite element centres!"
%!    "vemba_txlaw", 1, {C, 1, F, 1540}, "Argument 2 must be a string"
%!    "vemba_txlaw", 1, {C, "Focus", F, 1540}, "Unknown transmit law! (focus, plane, diverging or single)"
%!    "vemba_txlaw", 1, {C, "focus", int32(F), 1540}, "Argument 3 must be a double matrix!"
%!    "vemba_txlaw", 1, {C, "focus", F', 1540}, "Argument 3 must be a (number of transmits) x 3 matrix of points!"
%!    "vemba_txlaw", 1, {C, "diverging", [F; 0 NaN 0], 1540}, "Argument 3 must be a (number of transmits) x 3 matrix of points!"
%!    "vemba_txlaw", 1, {C, "plane", [1 2 3], 1540}, "Argument 3 must be a (number of transmits) x 1 or x 2 matrix of angles!"
%!    "vemba_txlaw", 1, {C, "plane", [5; Inf], 1540}, "Argument 3 must be a (number of transmits) x 1 or x 2 matrix of angles!"
%!    "vemba_txlaw", 1, {C, "plane", [0 0; 60 40], 1540}, "Argument 3 must hold angles whose sines have squares summing to at most 1!"
%!    "vemba_txlaw", 1, {C, "single", [1 4], 1540}, "Argument 3 must hold element numbers from 1 to the number of elements!"
%!    "vemba_txlaw", 1, {C, "single", 0, 1540}, "Argument 3 must hold element numbers from 1 to the number of elements!"
%!    "vemba_txlaw", 1, {C, "single", 1.5, 1540}, "Argument 3 must hold element numbers from 1 to the number of elements!"
%!    "vemba_txlaw", 1, {C, "single", [1 2; 3 1], 1540}, "Argument 3 must hold element numbers from 1 to the number of elements!"
%!    "vemba_txlaw", 1, {C, "focus", F, int16(1540)}, "Argument 4 must be a double matrix!"
%!    "vemba_txlaw", 1, {C, "focus", F, [1540 1540]}, "Argument 4 must be a positive finite sound speed!"
%!    "vemba_txlaw", 1, {C, "focus", F, 0}, "Argument 4 must be a positive finite sound speed!"
%!    "vemba_txlaw", 1, {C, "focus", F, Inf}, "Argument 4 must be a positive finite sound speed!"
%!    "vemba_txlaw", 1, {C, "focus", F, NaN}, "Argument 4 must be a positive finite sound speed!"
%!    "vemba_txlaw", 1, {C, "focus", F, 1540, true(3, 1)}, "Argument 5 must be a double matrix!"
%!    "vemba_txlaw", 1, {C, "focus", F, 1540, [1 1]}, "Argument 5 must be a vector with one weight per element!"
%!    "vemba_txlaw", 1, {C, "focus", F, 1540, [1 NaN 1]}, "Argument 5 must be a vector with one weight per element!"
%!    "vemba_txlaw", 1, {[C; 3 0 0], "focus", F, 1540, ones(2)}, "Argument 5 must be a vector with one weight per element!"
%!    "vemba_txlaw", 1, {C, "focus", F, 1540, [0 0 0]}, "The aperture has no element of non-zero weight!"
%!    "vemba_txlaw", 1, {C, "plane", 0, 1540, [0 -0 0]}, "The aperture has no element of non-zero weight!"
%!    "vemba_txlaw", 1, {zeros(0, 3), "diverging", F, 1540}, "The aperture has no element of non-zero weight!"
%!    "vemba_txlaw", 1, {C(:, 1:2), "nope", F, 0}, "Argument 1 must be a (number of array elements) x 3 matrix!"
%!    "vemba_txlaw", 1, {C, "nope", F', 0}, "Unknown transmit law! (focus, plane, diverging or single)"
%!    "vemba_txlaw", 1, {C, "focus", F', 0, [1 1]}, "Argument 3 must be a (number of transmits) x 3 matrix of points!"
%!    "vemba_txlaw", 1, {C, "focus", F, 0, [0 0 0]}, "Argument 4 must be a positive finite sound speed!"
%!  };
%!  expect_messages (cases);
