## Tests of the line source plug-ins vembaline and vembaline_p, run by run_test.m with the
## toolbox folder on the path.

## The sample averages of the closed-form SIR of the strip of length a and width dy along the x
## axis: sample k collects the pieces of the line whose distance r lies in the sample's interval
## [r_lo, r_hi]; a length element dx at offset u along the line from the point's foot adds
## v dy / (2 pi r) dx / dt * 1000, and the integral of dx / r is asinh(u / rho) (rho the point's
## distance from the line). t in us, lengths in mm, cp and v in m/s.
%!function ref = line_reference (P, a, dy, dt, nt, delay, v, cp)
%!  ref = zeros (nt, rows (P));
%!  for i = 1:rows (P)
%!    rho = hypot (P(i,2), P(i,3));
%!    L = [-a/2, a/2] - P(i,1);                   # the line, as offsets from the foot
%!    r = cp * (delay(i) + ((0:nt-1)' + [-0.5 0.5]) * dt) / 1000;
%!    u = sqrt (max (r .^ 2 - rho ^ 2, 0));       # |offset| at the interval's ends
%!    F = @(x) asinh (x / rho);
%!    ahead = max (F (min (u(:,2), L(2))) - F (max (u(:,1), L(1))), 0);
%!    behind = max (F (min (-u(:,1), L(2))) - F (max (-u(:,2), L(1))), 0);
%!    ref(:, i) = v * dy / (2*pi) * (ahead + behind) / dt * 1000;
%!  endfor
%!endfunction

## Against the closed form: facing the middle, off the middle, near an end, past an end and
## close to the line, each with its own delay; the area of a response is that of the closed
## form, v dy (asinh(L2 / rho) - asinh(L1 / rho)) * 1000 / (2 pi). The error falls at every
## refinement of the segments and is small at the finest.
%!test
%!  a = 10; dy = 0.3; v = 1.3; cp = 1500; dt = 0.02; nt = 400;
%!  P = [0 0 15; 2 1 8; -4 -3 5; 8 2 6; 0.5 0.2 1];
%!  rho = hypot (P(:,2), P(:,3));
%!  near = sqrt (max (abs (P(:,1)) - a/2, 0) .^ 2 + rho .^ 2);
%!  delay = near * 1000 / cp - 1.366;
%!  ref = line_reference (P, a, dy, dt, nt, delay, v, cp);
%!  assert (all (ref(1, :) == 0) && all (ref(end, :) == 0));   # columns hold the whole response
%!  area = asinh ((a/2 - P(:,1)) ./ rho) + asinh ((a/2 + P(:,1)) ./ rho);
%!  area = v * dy * area' * 1000 / (2*pi);
%!  assert (sum (ref) * dt, area, 1e-12 * max (area));
%!  cells = [0.1 0.02 0.004 0.0008];
%!  total = zeros (size (cells));
%!  point = zeros (numel (cells), rows (P));
%!  for k = 1:numel (cells)
%!    h = vembaline (P, a, [cells(k) dy dt nt], delay, [v cp 0]);
%!    total(k) = norm (h - ref, "fro") / norm (ref, "fro");
%!    point(k, :) = sqrt (sum ((h - ref) .^ 2)) ./ sqrt (sum (ref .^ 2));
%!  endfor
%!  ## Measured: total 0.722, 0.121, 0.028, 0.0052; per point at 0.8 um at most 0.0073.
%!  assert (all (diff (point) < 0));
%!  assert (total(2:end) < 0.3 * total(1:end-1));
%!  assert (total(end) < 0.007);
%!  assert (max (point(end, :)) < 0.01);
%!  assert (sum (h) * dt, area, 1e-6 * max (area));

## y and z enter only through y^2 + z^2: mirrored points give the same columns. The width dy
## only scales the amplitude: exactly for a factor 2 and a change of sign, to rounding for 3;
## dy = 0 gives zeros. A line shorter than dx/2 has no segment.
%!test
%!  a = 10; s = [0.05 0.3 0.02 600]; m = [1 1500 0];
%!  P = [1.5 2 7; -3 0.5 4; 6 -1 2];
%!  h = vembaline (P, a, s, 0, m);
%!  assert (all (any (h != 0)) && all (h(end, :) == 0));
%!  for flip = {[1 -1 1], [1 1 -1], [1 -1 -1]}
%!    assert (isequal (vembaline (P .* flip{1}, a, s, 0, m), h));
%!  endfor
%!  assert (isequal (vembaline (P, a, [s(1) 2*s(2) s(3:4)], 0, m), 2 * h));
%!  assert (isequal (vembaline (P, a, [s(1) -s(2) s(3:4)], 0, m), -h));
%!  assert (vembaline (P, a, [s(1) 3*s(2) s(3:4)], 0, m), 3 * h, 1e-13 * max (abs (h(:))));
%!  assert (isequal (vembaline (P, a, [s(1) 0 s(3:4)], 0, m), zeros (size (h))));
%!  [h, err] = vembaline (P, 0.02, s, 0, m);
%!  assert (isequal (h, zeros (600, 3)) && err == 0);

## The threaded twin gives the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point.
%!test
%!  a = 8; nt = 256; dt = 0.05; cp = 1540;
%!  for no = [0 1 7]
%!    P = [linspace(-6, 6, no)', linspace(2, -2, no)', linspace(4, 20, no)'];
%!    delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 2};
%!    for alpha = [0 0.5]
%!      s = [0.02 0.5 dt nt];
%!      if (alpha > 0)
%!        s(1) = 0.2;                             # one pulse per segment: keep them few
%!      endif
%!      for d = delays
%!        [h, err] = vembaline (P, a, s, d{1}, [1 cp alpha], "ignore");
%!        assert (size (h), [nt no]);
%!        assert (no == 0 || any (h(:) != 0));
%!        for cpus = [1 2 3 no+5]
%!          [hp, errp] = vembaline_p (P, a, s, d{1}, [1 cp alpha], cpus, "ignore");
%!          assert (isequal (hp, h) && isequal (errp, err), ...
%!                  sprintf ("no = %d, alpha = %g, cpus = %d", no, alpha, cpus));
%!        endfor
%!      endfor
%!    endfor
%!  endfor

## Error levels, with the start of the responses before the first sample: "ignore" and "warn"
## keep exactly the samples of a column that starts earlier; "warn" reports a segment in every
## sample that column has before the cut and returns -2; "stop" prints one line and raises an
## error with empty text. The threaded twin alike.
%!test
%!  P = [0 0 10; 3 1 5]; a = 10; s = [0.05 1 0.02 400]; m = [1 1500 0];
%!  delay = [10; sqrt(26)] * 1000 / 1500 - 1;     # first arrivals 50 samples after the start
%!  full = vembaline (P, a, s, delay, m);
%!  early = 150;                                  # the columns cut at sample 150
%!  assert (all (full(end, :) == 0) && all (any (full(1:early, :) != 0)));
%!  before = flipud (find (any (full(1:early, :) != 0, 2))) - early - 1;
%!  cut = [s(1:3) s(4) - early];
%!  for f = {@vembaline, @(varargin) vembaline_p (varargin{1:5}, 2, varargin{6:end})}
%!    out = evalc ("[h, err] = f{1} (P, a, cut, delay + early * s(3), m, 'warn');");
%!    assert (h, full(early+1:end, :), 1e-12 * max (full(:)));
%!    assert (err, -2);
%!    offsets = sscanf (out, "SIR out of bounds (offset = %d samples)\n");
%!    assert (numel (offsets), numel (strfind (out, "\n")));
%!    assert (all (offsets < 0));
%!    assert (sort (unique (offsets), "descend"), before);
%!    out = evalc ("try, f{1} (P(1, :), a, cut, delay(1) + early * s(3), m, 'stop'); msg = []; catch e, msg = e.message; end");
%!    assert (numel (strfind (out, "\n")), 1);
%!    assert (ischar (msg) && isempty (strtrim (msg)));
%!  endfor

## Bad calls and their messages, arguments tested in order. Octave shows a plug-in's error
## text after "<name>: ".
%!test
%!  P = [0 0 10; 1 1 10]; a = 10; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  cases = {
%!    "vembaline", 1, {P, a, s, 0}, "vembaline requires 5 or 6 input arguments!"
%!    "vembaline", 1, {P, a, s, 0, m, "stop", 1}, "vembaline requires 5 or 6 input arguments!"
%!    "vembaline", 3, {P, a, s, 0}, "vembaline requires 5 or 6 input arguments!"
%!    "vembaline", 3, {P, a, s, 0, m}, "Too many output arguments for vembaline!"
%!    "vembaline", 1, {[P, P], a, s, 0, m}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembaline", 1, {int16(P), a, s, 0, m}, "Argument 1 must be a double matrix!"
%!    "vembaline", 1, {P, [a a], s, 0, m}, "Argument 2 must be a scalar!"
%!    "vembaline", 1, {P, true, s, 0, m}, "Argument 2 must be a double matrix!"
%!    "vembaline", 1, {P, Inf, s, 0, m}, "Argument 2 must hold a finite length!"
%!    "vembaline", 1, {P, NaN, s(1:3), 0, m}, "Argument 2 must hold a finite length!"
%!    "vembaline", 1, {P, a, s(1:3), 0, m}, "Argument 3 must be a vector of length 4!"
%!    "vembaline", 1, {P, a, single(s), 0, m}, "Argument 3 must be a double matrix!"
%!    "vembaline", 1, {P, a, [0 0.5 0.05 400], 0, m}, "Argument 3 must hold a positive finite cell size dx!"
%!    "vembaline", 1, {P, a, [-0.5 0.5 0.05 400], 0, m}, "Argument 3 must hold a positive finite cell size dx!"
%!    "vembaline", 1, {P, a, [Inf 0.5 0.05 400], 0, [1 1500]}, "Argument 3 must hold a positive finite cell size dx!"
%!    "vembaline", 1, {P, a, [1e-20 0.5 0.05 400], 0, m}, "Argument 3 holds a cell size dx too small for the line length!"
%!    "vembaline", 1, {P, a, s, [0 0 0], m}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembaline", 1, {P, a, s, {0}, m}, "Argument 4 must be a double matrix!"
%!    "vembaline", 1, {P, a, s, 0, [1 1500 0 0]}, "Argument 5 must be a vector of length 3!"
%!    "vembaline", 1, {P, a, s, 0, m, 6}, "Argument 6 must be a string"
%!    "vembaline", 1, {P, a, s, 0, m, "IGNORE"}, "Unknown error level!"
%!    "vembaline_p", 1, {P, a, s, 0, m}, "vembaline_p requires 6 or 7 input arguments!"
%!    "vembaline_p", 1, {P, a, s, 0, m, 2, "stop", 1}, "vembaline_p requires 6 or 7 input arguments!"
%!    "vembaline_p", 3, {P, a, s, 0, m, 2}, "Too many output arguments for vembaline_p!"
%!    "vembaline_p", 1, {P(:, 1), a, s, 0, m, 2}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembaline_p", 1, {P, [], s, 0, m, 2}, "Argument 2 must be a scalar!"
%!    "vembaline_p", 1, {P, -Inf, s, 0, m, 2}, "Argument 2 must hold a finite length!"
%!    "vembaline_p", 1, {P, a, [NaN 0.5 0.05 400], 0, m, 2}, "Argument 3 must hold a positive finite cell size dx!"
%!    "vembaline_p", 1, {P, a, [1e-20 0.5 0.05 400], 0, m, 2}, "Argument 3 holds a cell size dx too small for the line length!"
%!    "vembaline_p", 1, {P, a, s, [0 0 0], m, 2}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembaline_p", 1, {P, a, s, 0, m(1:2), 2}, "Argument 5 must be a vector of length 3!"
%!    "vembaline_p", 1, {P, a, s, 0, m, [2 2]}, "Argument 6 must be a scalar!"
%!    "vembaline_p", 1, {P, a, s, 0, m, single(2)}, "Argument 6 must be a double matrix!"
%!    "vembaline_p", 1, {P, a, s, 0, m, 0}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembaline_p", 1, {P, a, s, 0, m, 2, {"stop"}}, "Argument 7 must be a string"
%!    "vembaline_p", 1, {P, a, s, 0, m, 2, "stopp"}, "Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## The strip width is free: zero, negative and infinite widths are taken.
%!  for dy = [0 -0.5 Inf]
%!    assert (call_message (@vembaline, 2, {P, a, [0.5 dy 0.05 400], [0; 0], m', "ignore"}), "");
%!    assert (call_message (@vembaline_p, 2, {P, a, [0.5 dy 0.05 400], 0, m, 1.9, "warn"}), "");
%!  endfor

## The help texts give the synopsis.
%!test
%!  for c = {{"vembaline", "[H, ERR] = vembaline(P, A, [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembaline_p", "[H, ERR] = vembaline_p(P, A, [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "CTRL-C pressed!")), c{1}{1});
%!  endfor
