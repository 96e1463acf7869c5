## Tests of the rectangular piston plug-ins vembarect and vembarect_p, run by run_test.m with the
## toolbox folder on the path.

## Omega(s): the total angle (radians) of the arcs of the circle of radius s (mm) around (x, y)
## that lie inside the rectangle |x| < a/2, |y| < b/2. The circle meets each edge line at up to
## two angles; between consecutive crossings an arc is wholly inside or outside, which its
## midpoint decides. A circle that crosses no edge is wholly inside or wholly outside.
%!function om = arc_angle (x, y, s, a, b)
%!  s = s(:);
%!  om = zeros (size (s));
%!  live = s > 0;
%!  s = s(live);
%!  th = NaN (numel (s), 9);
%!  X = [-a/2, a/2] - x;
%!  Y = [-b/2, b/2] - y;
%!  for k = 1:2
%!    c = X(k) ./ s;  ok = abs (c) < 1;          # s cos(th) = X(k)
%!    th(ok, 2*k-1) = acos (c(ok));
%!    th(ok, 2*k) = 2*pi - acos (c(ok));
%!    c = Y(k) ./ s;  ok = abs (c) < 1;          # s sin(th) = Y(k)
%!    th(ok, 3+2*k) = mod (asin (c(ok)), 2*pi);
%!    th(ok, 4+2*k) = pi - asin (c(ok));
%!  endfor
%!  th = sort (th, 2);                            # crossings first, NaN last
%!  nv = sum (! isnan (th), 2);
%!  r = find (nv > 0);
%!  th(sub2ind (size (th), r, nv(r) + 1)) = th(r, 1) + 2*pi;   # close the circle
%!  d = diff (th, 1, 2);
%!  mid = th(:, 1:8) + d / 2;
%!  d(! (abs (x + s .* cos (mid)) < a/2 & abs (y + s .* sin (mid)) < b/2) | isnan (d)) = 0;
%!  o = sum (d, 2);
%!  o(nv == 0 & abs (x + s) < a/2 & abs (y) < b/2) = 2*pi;
%!  om(live) = o;
%!endfunction

## The closed-form SIR h(t) = v cp / (2 pi) Omega(t), averaged over each sample interval
## [delay + (k - 1/2) dt, delay + (k + 1/2) dt] with nsub sub-samples: the value a sample of the
## discretised response tends to as the cells shrink. t in us, lengths in mm, cp and v in m/s.
%!function ref = piston_reference (P, a, b, dt, nt, delay, v, cp, nsub)
%!  ref = zeros (nt, rows (P));
%!  sub = ((1:nsub) - 0.5) / nsub - 0.5;
%!  for i = 1:rows (P)
%!    t = delay(i) + ((0:nt-1)' + sub) * dt;
%!    ct = cp * t(:) / 1000;                      # path length, mm
%!    s = sqrt (max (ct .^ 2 - P(i,3) ^ 2, 0));
%!    om = reshape (arc_angle (P(i,1), P(i,2), s, a, b), nt, nsub);
%!    ref(:, i) = v * cp / (2*pi) * mean (om, 2);
%!  endfor
%!endfunction

## The reference itself: whole circle inside, half at an edge, a quarter at a corner, none once
## the circle encloses the piston; a circle cut by all four edges.
%!test
%!  a = 6; b = 4;
%!  assert (arc_angle (0, 0, [0.5; 1.9; 10], a, b), [2*pi; 2*pi; 0], 1e-12);
%!  assert (arc_angle (3, 0, 0.5, a, b), pi, 1e-12);
%!  assert (arc_angle (0, -2, 1, a, b), pi, 1e-12);
%!  assert (arc_angle (-3, 2, 1, a, b), pi/2, 1e-12);
%!  s = 3.2;                                      # crosses x = +-3 and y = +-2
%!  assert (arc_angle (0, 0, s, a, b), 2*pi - 4 * (acos (3/s) + acos (2/s)), 1e-12);

## Against the closed form: points on the axis, off it in x and in y, near an edge, outside the
## piston's shadow and in the near field, each with its own delay. The error falls at every
## refinement of the cells and is small at the finest.
%!test
%!  a = 6; b = 4; v = 1.3; cp = 1500; dt = 0.02; nt = 400;
%!  P = [0 0 20; 1.5 0.5 15; -2 1.8 10; 5 -4 10; 0.3 -1 3];
%!  near = sqrt (max (abs (P(:,1)) - a/2, 0) .^ 2 + max (abs (P(:,2)) - b/2, 0) .^ 2 + P(:,3) .^ 2);
%!  delay = near * 1000 / cp - 1.37;              # first arrival 1.37 us after the column start
%!  ref = piston_reference (P, a, b, dt, nt, delay, v, cp, 16);
%!  assert (all (ref(1, :) == 0) && all (ref(end, :) == 0));   # columns hold the whole response
%!  cells = [0.2 0.1 0.05];
%!  total = zeros (size (cells));
%!  point = zeros (numel (cells), rows (P));
%!  for k = 1:numel (cells)
%!    h = vembarect (P, [a b], [cells(k) cells(k) dt nt], delay, [v cp 0]);
%!    total(k) = norm (h - ref, "fro") / norm (ref, "fro");
%!    point(k, :) = sqrt (sum ((h - ref) .^ 2)) ./ sqrt (sum (ref .^ 2));
%!  endfor
%!  ## Measured: total 0.203, 0.140, 0.040; per point at 0.05 mm at most 0.049 (the near field).
%!  assert (all (diff (point) < 0));
%!  assert (total(2:end) < 0.8 * total(1:end-1));
%!  assert (total(end) < 0.06);
%!  assert (max (point(end, :)) < 0.07);

## A time of flight exactly half-way between two samples goes to the even one, before the column
## start as well (one cell right below the point: r = z, 1 mm/us, dt = 1 us).
%!test
%!  for c = {[0.5 0 0], [1.5 0 2], [2.5 0 2], [3.5 0 4], [0.5 3 -2], [1.5 3 -2], [2.5 7 -4]}
%!    [z, delay, k] = num2cell (c{1}){:};
%!    out = evalc ("h = vembarect ([0 0 z], [0.01 0.01], [0.01 0.01 1 8], delay, [1 1000 0], 'warn');");
%!    if (k >= 0)
%!      assert (find (h) - 1, k, sprintf ("z = %g", z));
%!    else
%!      assert (out, sprintf ("SIR out of bounds (offset = %d samples)\n", k), sprintf ("z = %g", z));
%!    endif
%!  endfor

## The threaded twin gives the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point; column i is the response of
## point i with its own delay.
%!test
%!  ab = [6 4]; nt = 256; dt = 0.05; cp = 1540;
%!  for no = [0 1 7]
%!    P = [linspace(-8, 8, no)', linspace(3, -3, no)', linspace(4, 25, no)'];
%!    delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 2};
%!    for alpha = [0 0.7]
%!      s = [0.25 0.25 dt nt];
%!      if (alpha > 0)
%!        s(1:2) = 0.5;                           # one pulse per cell: keep the cells few
%!      endif
%!      for d = delays
%!        [h, err] = vembarect (P, ab, s, d{1}, [1 cp alpha], "ignore");
%!        assert (size (h), [nt no]);
%!        for cpus = [1 2 3 8 no+5]
%!          [hp, errp] = vembarect_p (P, ab, s, d{1}, [1 cp alpha], cpus, "ignore");
%!          assert (isequal (hp, h) && isequal (errp, err), ...
%!                  sprintf ("no = %d, alpha = %g, cpus = %d", no, alpha, cpus));
%!        endfor
%!        if (numel (d{1}) > 1)
%!          for i = 1:no
%!            assert (isequal (h(:, i), vembarect (P(i,:), ab, s, d{1}(i), [1 cp alpha], "ignore")));
%!          endfor
%!        endif
%!      endfor
%!    endfor
%!  endfor

## Bad calls and their messages, arguments tested in order. Octave shows a plug-in's error
## text after "<name>: ".
%!test
%!  P = [0 0 10; 1 1 10]; ab = [6 4]; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  cases = {
%!    "vembarect", 1, {P, ab, s, 0}, "vembarect requires 5 or 6 input arguments!"
%!    "vembarect", 1, {P, ab, s, 0, m, "stop", 1}, "vembarect requires 5 or 6 input arguments!"
%!    "vembarect", 3, {P, ab, s, 0}, "vembarect requires 5 or 6 input arguments!"
%!    "vembarect", 3, {P, ab, s, 0, m}, "Too many output arguments for vembarect !"
%!    "vembarect", 1, {zeros(2, 2), ab, s, 0, m}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembarect", 1, {P', ab, s, 0, m}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembarect", 1, {single(P), ab, s, 0, m}, "Argument 1 must be a double matrix!"
%!    "vembarect", 1, {{P}, ab, s, 0, m}, "Argument 1 must be a double matrix!"
%!    "vembarect", 1, {P, [6 4 1], s, 0, m}, "Argument 2 must be a vector of length 2!"
%!    "vembarect", 1, {P, [6 4; 1 1], s, 0, m}, "Argument 2 must be a vector of length 2!"
%!    "vembarect", 1, {P, int32(ab), s, 0, m}, "Argument 2 must be a double matrix!"
%!    "vembarect", 1, {P, struct("a", 6), s, 0, m}, "Argument 2 must be a double matrix!"
%!    "vembarect", 1, {P, [Inf 4], s, 0, m}, "Argument 2 must hold finite piston sides!"
%!    "vembarect", 1, {P, [6 4 1], s, 0, [1 1500]}, "Argument 2 must be a vector of length 2!"
%!    "vembarect", 1, {P, ab, s(1:3), 0, m}, "Argument 3 must be a vector of length 4!"
%!    "vembarect", 1, {P, ab, s > 0, 0, m}, "Argument 3 must be a double matrix!"
%!    "vembarect", 1, {P, ab, [0 0.5 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembarect", 1, {P, ab, [0.5 -1 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembarect", 1, {P, ab, [NaN 0.5 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembarect", 1, {P, ab, [0.5 Inf 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembarect", 1, {P, ab, s, [0 0 0], m}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembarect", 1, {P, ab, s, [], m}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembarect", 1, {P, ab, s, "0", m}, "Argument 4 must be a double matrix!"
%!    "vembarect", 1, {P, ab, s, 0, [1 1500]}, "Argument 5 must be a vector of length 3!"
%!    "vembarect", 1, {P, ab, s, 0, sparse(m)}, "Argument 5 must be a double matrix!"
%!    "vembarect", 1, {P, ab, s, 0, m, 6}, "Argument 6 must be a string"
%!    "vembarect", 1, {P, ab, s, 0, m, "Stop"}, "Unknown error level!"
%!    "vembarect", 1, {P, ab, s, 0, m, "warning"}, "Unknown error level!"
%!    "vembarect", 1, {P, ab, s, 0, m, ""}, "Unknown error level!"
%!    "vembarect", 1, {P, ab, s, 0, m, repmat("stop", 1, 20)}, "Unknown error level!"
%!    "vembarect_p", 1, {P, ab, s, 0, m}, "vembarect_p requires 6 or 7 input arguments!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, 2, "stop", 1}, "vembarect_p requires 6 or 7 input arguments!"
%!    "vembarect_p", 3, {P, ab, s, 0, m, 2}, "Too many output arguments for vembarect_p !"
%!    "vembarect_p", 1, {zeros(2, 2), ab, s, 0, m, 2}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembarect_p", 1, {zeros(2, 2), ab, s, 0, m, [1 2]}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembarect_p", 1, {P, ab, [0.5 0 0.05 400], 0, m, 2}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembarect_p", 1, {P, ab, s, [0 0 0], m, 2}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembarect_p", 1, {P, ab, s, 0, m(1:2), 2}, "Argument 5 must be a vector of length 3!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, [1 2]}, "Argument 6 must be a scalar!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, []}, "Argument 6 must be a scalar!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, int8(2)}, "Argument 6 must be a double matrix!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, 0}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, 0.9}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, -2}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, NaN}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembarect_p", 1, {P, ab, s, 0, m, 2, 7}, "Argument 7 must be a string"
%!    "vembarect_p", 1, {P, ab, s, 0, m, 2, "ignored"}, "Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## Good calls nearby raise nothing: column vectors, a truncated CPU count, a level per keyword.
%!  assert (call_message (@vembarect, 2, {P, ab', s', [0; 0], m', "ignore"}), "");
%!  assert (call_message (@vembarect_p, 2, {P, ab, s, 0, m, 1.9, "warn"}), "");

## Error levels, with cells landing before the first sample and past the last one: "warn"
## prints a line for every such cell (rows in y, cells in x within a row) and returns -2;
## "ignore" prints nothing and returns -3; both keep exactly the in-bounds cells. "stop" (also
## the default) prints the first line and raises an error with empty text.
%!test
%!  a = 6; b = 4; dx = 1; dy = 1; dt = 0.05; nt = 5; delay = 3.5; v = 1; cp = 1500;
%!  P = [0 0 5];
%!  [xs, ys] = meshgrid (-a/2 + dx/2 : dx : a/2, -b/2 + dy/2 : dy : b/2);
%!  xs = xs'(:); ys = ys'(:);                     # rows in y, cells in x within a row
%!  r = sqrt ((P(1) - xs) .^ 2 + (P(2) - ys) .^ 2 + P(3) ^ 2);
%!  it = round_even ((r * 1000 / cp - delay) / dt);
%!  in = it >= 0 & it < nt;
%!  assert (any (it < 0) && any (it >= nt) && any (in));
%!  offset = it(! in) - (it(! in) >= nt) * (nt - 1);
%!  lines = sprintf ("SIR out of bounds (offset = %d samples)\n", offset);
%!  kept = accumarray (it(in) + 1, dx * dy * v ./ (2*pi * r(in)) / dt * 1000, [nt 1]);
%!  args = {P, [a b], [dx dy dt nt], delay, [v cp 0]};
%!  for f = {@vembarect, @(varargin) vembarect_p (varargin{1:5}, 1, varargin{6:end})}
%!    out = evalc ("[h, err] = f{1} (args{:}, 'warn');");
%!    assert (out, lines);
%!    assert (err, -2);
%!    assert (h, kept, 1e-12 * max (kept));
%!    out = evalc ("[h2, err] = f{1} (args{:}, 'ignore');");
%!    assert (out, "");
%!    assert (err, -3);
%!    assert (isequal (h2, h));
%!    for level = {{}, {"stop"}}
%!      out = evalc ("try, f{1} (args{:}, level{1}{:}); msg = []; catch e, msg = e.message; end");
%!      assert (out, sprintf ("SIR out of bounds (offset = %d samples)\n", offset(1)));
%!      assert (ischar (msg) && isempty (strtrim (msg)));
%!    endfor
%!  endfor
%!  ## Several threads: the same lines in some order; at "stop" each thread that meets such a cell
%!  ## prints its first line.
%!  out = evalc ("[h, err] = vembarect_p ([P; P; P], [a b], [dx dy dt nt], delay, [v cp 0], 3, 'warn');");
%!  assert (sort (strsplit (out, "\n")), sort (strsplit (repmat (lines, 1, 3), "\n")));
%!  assert (err, -2);
%!  assert (h, repmat (kept, 1, 3), 1e-12 * max (kept));
%!  out = evalc ("try, vembarect_p ([P; P], [a b], [dx dy dt nt], delay, [v cp 0], 2); msg = []; catch e, msg = e.message; end");
%!  assert (out, repmat (sprintf ("SIR out of bounds (offset = %d samples)\n", offset(1)), 1, 2));
%!  assert (ischar (msg) && isempty (strtrim (msg)));
%!  ## In bounds the error value is 0 at every level.
%!  [~, err] = vembarect (P, [a b], [dx dy dt 200], 3, [v cp 0], "warn");
%!  assert (err, 0);

## Attenuation. One cell straight below the point: the pulse has unit area and the amplitude
## spectrum exp(-alpha f r) of a frequency-linear loss (alpha in dB/(cm MHz), 1 Np = 8.686 dB);
## more loss makes it later and lower. A whole piston: with the pulses well inside the column
## the column sum stays that of the lossless response.
%!test
%!  dt = 0.01; nt = 1024; z = 20; cp = 1500; d = 0.1; delay = 12;
%!  h0 = vembarect ([0 0 z], [d d], [d d dt nt], delay, [1 cp 0]);
%!  A = sum (h0);
%!  assert (nnz (h0), 1);
%!  assert (A, d * d / (2*pi * z) / dt * 1000, 1e-12 * A);
%!  arrival = find (h0) - 1;
%!  f = (0:nt/2-1)' / (nt * dt * 1e-6);            # bins below the Nyquist frequency, Hz
%!  centroid = peak = [];
%!  for alpha = [0.25 0.5 1 2]
%!    h = vembarect ([0 0 z], [d d], [d d dt nt], delay, [1 cp alpha]);
%!    assert (sum (h), A, 1e-12 * A);
%!    H = fft (h) / A;
%!    assert (abs (H(1:nt/2)), exp (-alpha * 100 / 8.686 / 1e6 * z / 1000 * f), 1e-9);
%!    centroid(end+1) = sum ((0:nt-1)' .* h) / A;
%!    peak(end+1) = max (h);
%!  endfor
%!  assert (all (centroid > arrival) && all (diff (centroid) > 0));
%!  assert (all (peak < A) && all (diff (peak) < 0));
%!  ## The piston at two points 20 mm in front of it, one on the axis and one off it.
%!  P = [0 0 20; 3 -2 20];
%!  s = [0.25 0.25 0.02 512];
%!  h0 = vembarect (P, [6 4], s, 12, [1 cp 0]);
%!  h = vembarect (P, [6 4], s, 12, [1 cp 0.5]);
%!  assert (all (h0(1:50, :)(:) == 0) && all (h0(end-200:end, :)(:) == 0));
%!  assert (sum (h), sum (h0), 1e-9 * max (sum (h0)));
%!  assert (max (h) < max (h0));

## The help texts give the synopsis.
%!test
%!  for c = {{"vembarect", "[H, ERR] = vembarect(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembarect_p", "[H, ERR] = vembarect_p(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "Ctrl-C")), c{1}{1});
%!  endfor

## Attenuated calls share Octave's FFTW library: Octave's thread setting for its own transforms
## stays as it was, and its transforms of the same and other lengths still work afterwards.
%!test
%!  before = fftw ("threads");
%!  x = randn (512, 1);
%!  X = fft (x);
%!  P = [0 0 20; 2 1 20; -1 3 22];
%!  h = vembarect (P, [4 4], [0.5 0.5 0.02 512], 12, [1 1500 0.5]);
%!  hp = vembarect_p (P, [4 4], [0.5 0.5 0.02 512], 12, [1 1500 0.5], 3);
%!  assert (isequal (h, hp));
%!  assert (fftw ("threads"), before);
%!  assert (fft (x), X);
%!  assert (real (ifft (fft (h))), h, 1e-12);
