## Tests of vemba_pressure, run by run_test.m with the toolbox folder on the path.

## The sums of the definition, through conv: the stencil of V (zero outside its samples), then
## its convolution with each column of H and, for the two-way field, with HRX's column. S holds
## the same sums of the terms' magnitudes, the scale of their rounding.
%!function [P, S] = direct (H, v, p, hrx)
%!  v = v(:); z = @(n) zeros (n, 1);
%!  if (nargin < 4)
%!    s = p(2) * ([v; z(2)] - [z(2); v]) / 2;
%!  else
%!    s = ([v; z(4)] - 2 * [z(1); v; z(3)] + 2 * [z(3); v; z(1)] - [z(4); v]) / 2;
%!    s = p(2) / (2 * p(3)^2) / (p(1) * 1e-6) * s;
%!  endif
%!  n = columns (H);
%!  if (nargin == 4 && n == 1)
%!    n = columns (hrx);
%!  endif
%!  P = S = [];
%!  for i = 1:n
%!    h = H(:, min (i, end));
%!    y = conv (s, h); a = conv (abs (s), abs (h));
%!    if (nargin == 4)
%!      r = hrx(:, min (i, end));
%!      y = conv (y, r); a = conv (a, abs (r));
%!    endif
%!    P(:, i) = y; S(:, i) = a;
%!  endfor
%!endfunction

## Deterministic test signals: n samples of m columns, each column a different mix of tones.
%!function x = tones (n, m, phase)
%!  x = sin (0.37 * (1:n)' * (1:m) + phase) + 0.5 * cos (1.9 * (1:n)' + (1:m));
%!endfunction

## Small cases worked by hand: the stencils (RHO * [v0 v1 v2-v0 -v1 -v2] / 2 of V = [1 2 3], and
## [1 -2 0 2 -1] / 2 times RHO / (2 CP^2) / DT(s) of a unit sample), a two-sample SIR, and T0
## (DELAY - DT or DELAY - 2 DT, in DELAY's shape).
%!test
%!  q = 1000 / (2 * 1500^2) / 0.1e-6;
%!  cases = {
%!    {1, [1 2 3], [0.1 1000], 5},              1000 * [0.5; 1; 1; -1; -1.5],   4.9
%!    {[1 1], [1; 2; 3], [0.1 1000], [5; 6]},   1000 * [0.5; 1; 1; -1; -1.5] * [1 1], [4.9; 5.9]
%!    {[1; 1], 2, [0.5 3], 0},                  [3; 3; -3; -3],                 -0.5
%!    {1, 1, [0.1 1000 1500], [5 6], [1 1]},    q * [0.5 0.5; -1 -1; 0 0; 1 1; -0.5 -0.5], [4.8 5.8]
%!    {[1; 2], 1, [0.1 1000 1500], 0, 1},       q * [0.5; 0; -2; 1; 1.5; -1],     -0.2
%!  };
%!  for k = 1:rows (cases)
%!    [P, T0] = vemba_pressure (cases{k, 1}{:});
%!    assert (P, cases{k, 2}, 1e-12 * max (abs (cases{k, 2}(:))));
%!    assert (T0, cases{k, 3}, 1e-12);
%!  endfor

## The exact discrete definition: every column against conv to rounding (within a few ulps of the
## sum of the terms' magnitudes), one DELAY or one per column; one HRX column for every H column,
## and one H column for every HRX column, give the very bits of the columns repeated. V's shape
## does not matter, and of complex inputs only the real parts are read.
%!test
%!  H = tones (300, 5, 0); v = tones (37, 1, 1)'; p2 = [0.02 1060]; p3 = [0.02 1060 1580];
%!  [P, T0] = vemba_pressure (H, v, p2, (1:5) * 0.5);
%!  [R, S] = direct (H, v, p2);
%!  assert (size (P), [300 + 37 + 1, 5]);
%!  assert (abs (P - R) <= 4 * rows (P) * eps * S);
%!  assert (T0, (1:5) * 0.5 - 0.02, 1e-14);
%!  assert (isequal (vemba_pressure (H + 2i, v', p2 - 1i, 3 + 1i), P));
%!  hrx = tones (250, 5, 2);
%!  calls = {{H, hrx}, {H, hrx(:, 2)}, {H(:, 3), hrx}};
%!  for c = calls
%!    [h, r] = c{1}{:};
%!    [P, T0] = vemba_pressure (h, v, p3, (1:5)', r);
%!    [R, S] = direct (h, v, p3, r);
%!    assert (size (P), [37 + 300 + 250 + 2, 5]);
%!    assert (abs (P - R) <= 4 * rows (P) * eps * S);
%!    assert (T0, (1:5)' - 0.04, 1e-14);
%!    assert (isequal (P, vemba_pressure (repmat (h, 1, 6 - columns (h)), v, p3, (1:5)', ...
%!                                        repmat (r, 1, 6 - columns (r)))));
%!  endfor
%!  assert (isequal (vemba_pressure (H + 1i, v' - 1i, p3, 0, hrx + 3i), ...
%!                   vemba_pressure (H, v, p3, 0, hrx)));

## The closed form on the axis of a disc of radius R: the SIR is CP from t1 = z/CP to
## t2 = sqrt(z^2 + R^2)/CP, so the emitted pressure is RHO CP (v(t - t1) - v(t - t2)) and the
## two-way field (h_tx = h_rx) RHO/2 (v'(t - 2 t1) - 2 v'(t - t1 - t2) + v'(t - 2 t2)), v' in
## m/s^2. The velocity is a 3-cycle 3 MHz burst under a Hann window. The error is that of the
## central differences and of the sampled sums, second order in DT: relative errors (2-norm)
## measured 3.6e-2 at DT = DX = 0.02 and 8.9e-3 at 0.01 emitted, 6.6e-2 and 1.6e-2 two-way, a
## quarter each time DT halves; the cells add little (4e-4 at DX = 0.01 with DT = 0.0025).
%!test
%!  R = 2; z = 10; c = 1500; rho = 1000; f = 3; T = 1;
%!  t1 = z / c * 1000; t2 = sqrt (z^2 + R^2) / c * 1000;
%!  on = @(t) t >= 0 & t <= T;
%!  vf = @(t) sin (2 * pi * f * t) .* (0.5 - 0.5 * cos (2 * pi * t / T)) .* on (t);
%!  dvf = @(t) 1e6 * (2 * pi * f * cos (2 * pi * f * t) .* (0.5 - 0.5 * cos (2 * pi * t / T)) ...
%!                    + sin (2 * pi * f * t) .* (pi / T) .* sin (2 * pi * t / T)) .* on (t);
%!  dts = [0.02 0.01];
%!  err = zeros (2, 2);
%!  for k = 1:2
%!    dt = dts(k);
%!    d = (floor (t1 / dt) - 3) * dt; nt = ceil ((t2 - d) / dt) + 4;
%!    h = vembacirc ([0 0 z], R, [dt dt dt nt], d, [1 c 0]);
%!    v = vf ((0:round (T / dt))' * dt);
%!    [p, t0] = vemba_pressure (h, v, [dt rho], d);
%!    t = t0 + (0:rows (p) - 1)' * dt;
%!    ref = rho * c * (vf (t - t1) - vf (t - t2));
%!    err(k, 1) = norm (p - ref) / norm (ref);
%!    [p, t0] = vemba_pressure (h, v, [dt rho c], 2 * d, h);
%!    t = t0 + (0:rows (p) - 1)' * dt;
%!    ref = rho / 2 * (dvf (t - 2 * t1) - 2 * dvf (t - t1 - t2) + dvf (t - 2 * t2));
%!    err(k, 2) = norm (p - ref) / norm (ref);
%!  endfor
%!  assert (err(1, :) < [0.05 0.09]);
%!  assert (err(2, :) < [0.012 0.022]);
%!  assert (err(2, :) < 0.3 * err(1, :));

## Empty inputs: the rows follow the sizes in every case (NT + NV + 1, NV + NT + NTRX + 2) and
## are zeros when H, V or HRX has no samples; no columns give none; up to 2147483647 rows (one
## more is refused: see the bad calls).
%!test
%!  p2 = [0.1 1000]; p3 = [0.1 1000 1500];
%!  cases = {
%!    {zeros(5, 0), [1 2 3], p2, 0},                   [9 0],   -0.1
%!    {zeros(5, 0), [1 2 3], p2, []},                  [9 0],   []
%!    {zeros(0, 3), [1 2 3], p2, [1 2 3]},             [4 3],   [0.9 1.9 2.9]
%!    {ones(4, 3), [], p2, 0},                         [5 3],   -0.1
%!    {zeros(0, 2), [], p2, 0},                        [1 2],   -0.1
%!    {ones(4, 3), zeros(1, 0), p2, 0},                [5 3],   -0.1
%!    {ones(4, 3), [1 2], p3, 0, zeros(0, 1)},         [8 3],   -0.2
%!    {zeros(0, 2), [1 2], p3, 0, ones(3, 2)},         [7 2],   -0.2
%!    {ones(4, 2), [], p3, 1, ones(3, 1)},             [9 2],   0.8
%!    {ones(4, 1), [1 2], p3, zeros(1, 0), ones(3, 0)}, [11 0], zeros(1, 0)
%!    {ones(4, 0), [1 2], p3, 0, ones(3, 1)},          [11 0],  -0.2
%!    {zeros(2147483645, 0), 1, p2, 0},                [2147483647 0], -0.1
%!    {zeros(2147483640, 0), 1, p3, 0, zeros(4, 0)},   [2147483647 0], -0.2
%!  };
%!  for k = 1:rows (cases)
%!    [P, T0] = vemba_pressure (cases{k, 1}{:});
%!    assert (isequal (P, zeros (cases{k, 2})), sprintf ("row %d", k));
%!    assert (T0, cases{k, 3}, 1e-14);
%!  endfor

## Bad calls and their texts, the arguments tested in order (a row with two faults gives the
## earlier argument's text).
%!test
%!  H = ones (4, 2); v = [1 2 3]; p2 = [0.01 1000]; p3 = [0.01 1000 1500];
%!  n = "vemba_pressure requires 4 or 5 input arguments!";
%!  dmsg = "Argument 4 must be a scalar or a vector with a length equal to the number of columns!";
%!  big = "The result would have more than 2147483647 rows or columns!";
%!  dt = "Argument 3 must hold a positive finite sampling period DT (not subnormal)!";
%!  rho = "Argument 3 must hold a positive finite density RHO!";
%!  cp = "Argument 3 must hold a positive finite sound speed CP!";
%!  cases = {
%!    "vemba_pressure", 1, {H, v, p2}, n
%!    "vemba_pressure", 1, {H, v, p3, 0, H, 1}, n
%!    "vemba_pressure", 3, {H, v, p2, 0}, "Too many output arguments for vemba_pressure!"
%!    "vemba_pressure", 1, {single(H), ones(2, 2), p2, 0}, "Argument 1 must be a double matrix!"
%!    "vemba_pressure", 1, {sparse(H), v, p2, 0}, "Argument 1 must be a double matrix!"
%!    "vemba_pressure", 1, {H, int8(v), p2, 0}, "Argument 2 must be a double matrix!"
%!    "vemba_pressure", 1, {H, v, "ab", 0}, "Argument 3 must be a double matrix!"
%!    "vemba_pressure", 1, {H, v, p2, {0}}, "Argument 4 must be a double matrix!"
%!    "vemba_pressure", 1, {H, v, p3, 0, true(4, 2)}, "Argument 5 must be a double matrix!"
%!    "vemba_pressure", 1, {H, ones(2, 3), single(p2), 0}, "Argument 2 must be a vector!"
%!    "vemba_pressure", 1, {H, v, p3, 0}, "Argument 3 must be a vector of length 2!"
%!    "vemba_pressure", 1, {H, v, p2, 0, H}, "Argument 3 must be a vector of length 3!"
%!    "vemba_pressure", 1, {H, v, [0 1000], 0}, dt
%!    "vemba_pressure", 1, {H, v, [realmin/2 1000], 0}, dt
%!    "vemba_pressure", 1, {H, v, [Inf 1000 1500], 0, H}, dt
%!    "vemba_pressure", 1, {H, v, [NaN 0], [0 0 0]}, dt
%!    "vemba_pressure", 1, {H, v, [0.01 0], 0}, rho
%!    "vemba_pressure", 1, {H, v, [0.01 -Inf], 0}, rho
%!    "vemba_pressure", 1, {H, v, [0.01 NaN 0], 0, H}, rho
%!    "vemba_pressure", 1, {H, v, [0.01 1000 0], 0, H}, cp
%!    "vemba_pressure", 1, {H, v, [0.01 1000 Inf], [0 0 0], H}, cp
%!    "vemba_pressure", 1, {H, v, p2, [0 0 0]}, dmsg
%!    "vemba_pressure", 1, {ones(4, 4), v, p2, ones(2, 2)}, dmsg
%!    "vemba_pressure", 1, {zeros(4, 0), v, p2, [0 0]}, dmsg
%!    "vemba_pressure", 1, {ones(4, 1), v, p3, [0 0], ones(3, 3)}, dmsg
%!    "vemba_pressure", 1, {H, v, p3, [0 0 0], ones(3, 3)}, dmsg
%!    "vemba_pressure", 1, {ones(4, 1), v, p3, [0 0 0], single(ones(3, 3))}, "Argument 5 must be a double matrix!"
%!    "vemba_pressure", 1, {H, v, p3, [0 0], ones(3, 3)}, "Argument 5 must have one column or as many columns as argument 1!"
%!    "vemba_pressure", 1, {zeros(2147483647, 0), v, p3, 0, ones(2, 2)}, "Argument 5 must have one column or as many columns as argument 1!"
%!    "vemba_pressure", 1, {zeros(2147483646, 0), 1, p2, 0}, big
%!    "vemba_pressure", 1, {zeros(0, 2147483648), 1, p2, 0}, big
%!    "vemba_pressure", 1, {zeros(5, 0), 1, p3, 0, zeros(2147483640, 0)}, big
%!  };
%!  expect_messages (cases);
