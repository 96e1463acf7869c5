## Tests of the "exact" cell model, run by run_test.m with the toolbox folder on the path: every
## sample the mean of the SIR over its interval, against the closed forms averaged over each
## interval (bench/refs), for the rectangle and the disc at points on the axis, inside and outside
## the shadow, near the plane and over a corner and the rim; the point and footprint models
## converging to it; the line against its cells; the arrays' laws; the twins' bits; and the
## families without an exact form under the footprint model.

%!shared cp, dt
%! top = fileparts (fileparts (fileparts (fileparts (which ("round_even")))));
%! addpath (fullfile (top, "bench", "refs"));
%! cp = 1500; dt = 0.025;

%!function h = under (model, f, varargin)
%!  old = vemba_cellmodel (model);
%!  unwind_protect
%!    h = f (varargin{:});
%!  unwind_protect_cleanup
%!    vemba_cellmodel (old);
%!  end_unwind_protect
%!endfunction

%!function h = exact (f, varargin)
%!  h = under ("exact", f, varargin{:});
%!endfunction

## The rectangle and the disc against the interval means of anrect and ancirc, to 1e-10 of the
## column's largest sample, at points of every kind, with a delay per point (the intervals then
## straddle the arrivals in other places).
%!test
%!  P = [0 0 10; 1.2 0.9 10; 2.5 1.5 6; 4 3 3; 1.6 1.2 0.05; 0.3 -0.2 25];
%!  delay = [5.3; 5.1; 2.9; 1.0; 0.0; 16.2];
%!  nt = 220;
%!  hr = exact (@vembarect, P, [3.2 2.4], [0.1 0.1 dt nt], delay, [1 cp 0]);
%!  hc = exact (@vembacirc, P, 2, [0.1 0.1 dt nt], delay, [1 cp 0]);
%!  for k = 1:rows (P)
%!    rr = ref_rect (P(k, :), [3.2 2.4], [dt nt], delay(k), [1 cp], 24);
%!    rc = ref_circ (P(k, :), 2, [dt nt], delay(k), [1 cp], 24);
%!    assert (max (abs (hr(:, k) - rr)) <= 1e-10 * max (abs (rr)), sprintf ("rect, point %d", k));
%!    assert (max (abs (hc(:, k) - rc)) <= 1e-10 * max (abs (rc)), sprintf ("circ, point %d", k));
%!  endfor

## The cell models converge to it: over three halvings of the cell side the relative L2 error of
## the point and of the footprint model against the exact columns falls at every halving by at
## least the factor of the case's row, and the footprint model is the closer at every side.
## Measured (factors per halving, point; footprint): the rectangle off its axis, outside its
## shadow in x, 1.70 .. 4.72; 3.91 .. 4.18; the disc off its axis 2.19 .. 3.02; 2.70 .. 3.60 (its
## staircase outline holds the footprint model back); the array of rectangles, focused and
## steered, 1.88 .. 2.87; 3.83 .. 4.88. The footprint model 3.8 .. 1400 times closer.
%!test
%!  C = [((0:7)' - 3.5) * 0.5, zeros(8, 2)];
%!  cases = {
%!    "rect", @(d) vembarect ([2 1 10], [3.2 2.4], [d d dt 200], 5.5, [1 cp 0]), 1.5, 3;
%!    "disc", @(d) vembacirc ([1.2 0.9 10], 2, [d d dt 200], 5.5, [1 cp 0]), 1.5, 2;
%!    "arr_rect", @(d) vemba_arr_rect ([3 0.5 6], [0.4 2], C, [d d dt 200], 3, [1 cp 0], "x", ...
%!                                     10, "x", [5 0], "triangle", 0, 0), 1.5, 3};
%!  sizes = [0.05 0.025 0.0125 0.00625];
%!  for i = 1:rows (cases)
%!    [label, run, point_falls, foot_falls] = cases{i, :};
%!    he = exact (run, sizes(1));
%!    assert (he([1 end]) == 0 && any (he), label);    # every arrival inside the column
%!    e = zeros (2, numel (sizes));
%!    for j = 1:numel (sizes)
%!      e(:, j) = [norm(under ("point", run, sizes(j)) - he);
%!                 norm(under ("footprint", run, sizes(j)) - he)] / norm (he);
%!    endfor
%!    falls = e(:, 1:end-1) ./ e(:, 2:end);
%!    assert (min (falls(1, :)) >= point_falls, [label ", point: " mat2str(falls(1, :), 3)]);
%!    assert (min (falls(2, :)) >= foot_falls, [label ", footprint: " mat2str(falls(2, :), 3)]);
%!    assert (e(2, :) < e(1, :), label);
%!  endfor

## The line: its strip of width DY, against fine segments.
%!test
%!  P = [0 0 5; 3 1 4];
%!  he = exact (@vembaline, P, 6, [0.05 0.3 dt 200], 2, [1 cp 0]);
%!  hp = vembaline (P, 6, [0.0005 0.3 dt 200], 2, [1 cp 0]);
%!  assert (norm (he - hp) / norm (he) < 2e-3);
%!  assert (sum (he), sum (hp), 1e-3 * sum (hp));

## Arrays of flat elements: each element's delay and weight shift and scale its column; the
## twins give the serial bits; the pulse-echo plug-in takes the model too.
%!test
%!  C = [((0:7)' - 3.5) * 0.5, zeros(8, 2)];
%!  P = [0 0 10; 2 0 8];
%!  args = {[0.4 2], C, [0.1 0.1 0.01 1000], 0, [1 cp 0], "x", 10, "x", [5 0], "triangle", 0, 0};
%!  h = exact (@vemba_arr_rect, P, args{:});
%!  assert (isequal (exact (@vemba_arr_rect_p, P, args{:}, 3), h));
%!  sum_of = zeros (size (h));
%!  xmax = max (abs (C(:, 1)));
%!  for e = 1:rows (C)
%!    f = (sqrt (xmax^2 + 100) - sqrt (C(e, 1)^2 + 100)) * 1000 / cp;
%!    s = (sind (5) * xmax + sind (5) * C(e, 1)) * 1000 / cp;
%!    w = 1 - abs (C(e, 1)) / xmax;
%!    sum_of += w * exact (@vembarect, P - C(e, :), [0.4 2], [0.1 0.1 0.01 1000], -(f + s), [1 cp 0]);
%!  endfor
%!  assert (h, sum_of, 1e-10 * max (abs (h(:))));
%!  hc = exact (@vemba_arr_circ, P, 0.3, C, [0.1 0.1 0.01 1000], 0, [1 cp 0], "off", 0, "off", ...
%!              [0 0], "off", 0, 0);
%!  assert (isequal (exact (@vemba_arr_circ_p, P, 0.3, C, [0.1 0.1 0.01 1000], 0, [1 cp 0], ...
%!                          "off", 0, "off", [0 0], "off", 0, 0, 2), hc));

## Without an exact form (a cap, a focused piston) the footprint model's columns, bit for bit.
%!test
%!  P = [0 0 20; 1 0 25];
%!  cap = @() vembasphere_f (P, [5 30], [0.2 0.2 0.02 600], 10, [1 cp 0]);
%!  he = exact (cap);
%!  old = vemba_cellmodel ("footprint");
%!  hf = cap ();
%!  vemba_cellmodel (old);
%!  assert (isequal (he, hf));

## Out of bounds: the samples before the column reported with their farthest offset.
%!test
%!  old = vemba_cellmodel ("exact");
%!  unwind_protect
%!    [h, err] = vembarect ([0 0 10], [3 3], [0.1 0.1 dt 40], 6.7, [1 cp 0], "ignore");
%!    assert (err, -3);
%!    out = evalc ("vembarect ([0 0 10], [3 3], [0.1 0.1 dt 40], 6.7, [1 cp 0], 'warn');");
%!    assert (! isempty (strfind (out, "SIR out of bounds (offset = ")));
%!  unwind_protect_cleanup
%!    vemba_cellmodel (old);
%!  end_unwind_protect

## Intervals at the edges of what the closed forms hold: one that starts a hair before the disc's
## farthest rim arrival (its share a few ulps of rounding, which once kept the quadrature
## splitting for seconds) gives the column of an interval grid a little off it; a point all but
## on a line gives finite means; a negative DT takes the footprint model's columns.
%!test
%!  P = [1.2 0.9 10]; R = 2; far = hypot (hypot (1.2, 0.9) + R, 10);
%!  near_far = @(d) exact (@vembacirc, P, R, [0.1 0.1 dt 300], (far - d) / 1.5 - 199.5 * dt, ...
%!                         [1 cp 0]);
%!  h7 = near_far (1e-7);
%!  h3 = near_far (1e-3);
%!  assert (sum (h7), sum (h3), 1e-9 * sum (h3));
%!  hl = exact (@vembaline, [0.5 2e-311 0], 3, [0.05 0.2 dt 100], 0, [1 cp 0]);
%!  assert (all (isfinite (hl)) && any (hl > 0));
%!  args = {[0 0 10; 2 0 8], [3 2], [0.2 0.2 -dt 400], 0, [1 cp 0], "ignore"};
%!  old = vemba_cellmodel ("footprint");
%!  hf = vembarect (args{:});
%!  vemba_cellmodel (old);
%!  assert (isequal (exact (@vembarect, args{:}), hf));

## A rectangle of a negative side has no surface: zero columns, as the cells give. A thin one
## (1 um by 10 mm, seen from 30 mm along its normal and from beside it in its plane's height of
## 1 mm) adds up to the integral of dA/R over it, (v/DT) (1000/(2 pi)) times that.
%!test
%!  s = [0.5 0.5 0.01 4000];
%!  assert (all (exact (@vembarect, [0.5 0 10], [-3 2], s, 0, [1 cp 0], "ignore") == 0));
%!  corner = @(u, v, k) u * asinh (v / hypot (u, k)) + v * asinh (u / hypot (v, k)) ...
%!                      - k * atan (u * v / (k * hypot (hypot (u, v), k)));
%!  for p = {[0 0 30], [4 0 1]}
%!    x = p{1}(1); z = p{1}(3); b = 1e-3;
%!    w = corner (5 - x, b / 2, z) + corner (5 + x, b / 2, z);
%!    whole = 2 * w * 1000 / (2 * pi) / s(3);
%!    h = exact (@vembarect, p{1}, [10 b], s, 0, [1 cp 0], "ignore");
%!    assert (sum (h), whole, 1e-9 * whole);
%!  endfor
