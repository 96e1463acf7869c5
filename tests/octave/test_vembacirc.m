## Tests of the circular piston plug-ins vembacirc and vembacirc_p, run by run_test.m with the
## toolbox folder on the path.

## Omega(s): the angle (radians) of the arc of the circle of radius s (mm) around a point at the
## distance rho from the disc's centre that lies inside the disc of radius R. A point of the
## circle at the angle th from the direction of the centre lies at the squared distance
## rho^2 + s^2 - 2 rho s cos(th) from it, so the arc is
## |th| < acos((rho^2 + s^2 - R^2) / (2 rho s)).
%!function om = disc_angle (rho, s, R)
%!  om = zeros (size (s));
%!  live = s > 0;
%!  if (rho == 0)
%!    om(live) = 2*pi * (s(live) < R);
%!  else
%!    c = (rho ^ 2 + s(live) .^ 2 - R ^ 2) ./ (2 * rho * s(live));
%!    om(live) = 2 * acos (min (max (c, -1), 1));
%!  endif
%!endfunction

## The closed-form SIR h(t) = v cp / (2 pi) Omega(t), averaged over each sample interval
## [delay + (k - 1/2) dt, delay + (k + 1/2) dt] with nsub sub-samples: the value a sample of the
## discretised response tends to as the cells shrink. t in us, lengths in mm, cp and v in m/s.
%!function ref = disc_reference (P, R, dt, nt, delay, v, cp, nsub)
%!  ref = zeros (nt, rows (P));
%!  sub = ((1:nsub) - 0.5) / nsub - 0.5;
%!  for i = 1:rows (P)
%!    t = delay(i) + ((0:nt-1)' + sub) * dt;
%!    s = sqrt (max ((cp * t(:) / 1000) .^ 2 - P(i,3) ^ 2, 0));
%!    om = reshape (disc_angle (hypot (P(i,1), P(i,2)), s, R), nt, nsub);
%!    ref(:, i) = v * cp / (2*pi) * mean (om, 2);
%!  endfor
%!endfunction

## The reference itself, against the share of many points on the circle that lie in the disc:
## inside the disc, on its rim, outside it, at the centre.
%!test
%!  R = 3;
%!  th = ((1:100000) - 0.5) / 100000 * 2*pi;
%!  for c = {[0 1], [0 2.9], [0 3.1], [1 1.5], [1 2.5], [1 3.9], [3 0.01], [3 2], [3 5.9], [4.5 2]}
%!    [rho, s] = num2cell (c{1}){:};
%!    inside = mean (hypot (rho + s * cos (th), s * sin (th)) < R) * 2*pi;
%!    assert (disc_angle (rho, s, R), inside, 1e-4);
%!  endfor
%!  assert (disc_angle (3, 1e-9, R), pi, 1e-6);   # half a tiny circle on the rim
%!  assert (disc_angle (1, [0 -1], R), [0 0]);     # before the first arrival

## On the axis: nothing before the first arrival z/cp or after the edge arrival
## sqrt(z^2 + R^2)/cp, the plateau v * cp in between, and the area of the response
## v * (sqrt(z^2 + R^2) - z) (the integral of the cells' 1/r over the disc).
%!test
%!  v = 1.3; cp = 1500; dt = 0.02; nt = 200; d = 0.025;
%!  for c = {[3 15], [3 4], [5 20], [1.5 8]}
%!    [R, z] = num2cell (c{1}){:};
%!    t1 = z * 1000 / cp;
%!    t2 = sqrt (z^2 + R^2) * 1000 / cp;
%!    delay = t1 - 1.366;                         # first arrival 68.3 samples after the start
%!    k1 = round ((t1 - delay) / dt);
%!    k2 = round ((t2 - delay) / dt);
%!    h = vembacirc ([0 0 z], R, [d d dt nt], delay, [v cp 0]);
%!    label = sprintf ("R = %g, z = %g", R, z);
%!    assert (all (h(1:k1) == 0) && all (h(k2+2:end) == 0) && k2 + 2 < nt, label);
%!    assert (h(k1+2:k2), v * cp * ones (k2 - k1 - 1, 1), 0.05 * v * cp);
%!    assert (mean (h(k1+2:k2)), v * cp, 0.005 * v * cp);
%!    assert (sum (h) * dt / 1000, v * (sqrt (z^2 + R^2) - z), 0.002 * v * (sqrt (z^2 + R^2) - z));
%!  endfor

## Against the closed form: on the axis, off it inside the disc's shadow, near the rim, outside
## the shadow and in the near field, each with its own delay. The error falls at every
## refinement of the cells and is small at the finest.
%!test
%!  R = 3; v = 1.3; cp = 1500; dt = 0.02; nt = 200;
%!  P = [0 0 15; 1 0.5 12; -2.5 1.5 8; 4 -3 10; 0.3 -0.6 3];
%!  near = sqrt (max (hypot (P(:,1), P(:,2)) - R, 0) .^ 2 + P(:,3) .^ 2);
%!  delay = near * 1000 / cp - 1.366;
%!  ref = disc_reference (P, R, dt, nt, delay, v, cp, 64);
%!  assert (all (ref(1, :) == 0) && all (ref(end, :) == 0));   # columns hold the whole response
%!  cells = [0.2 0.1 0.05 0.025];
%!  total = zeros (size (cells));
%!  point = zeros (numel (cells), rows (P));
%!  for k = 1:numel (cells)
%!    h = vembacirc (P, R, [cells(k) cells(k) dt nt], delay, [v cp 0]);
%!    total(k) = norm (h - ref, "fro") / norm (ref, "fro");
%!    point(k, :) = sqrt (sum ((h - ref) .^ 2)) ./ sqrt (sum (ref .^ 2));
%!  endfor
%!  ## Measured: total 0.189, 0.052, 0.016, 0.0070; per point at 0.025 mm at most 0.0095.
%!  assert (all (diff (point) < 0));
%!  assert (total(2:end) < 0.6 * total(1:end-1));
%!  assert (total(end) < 0.01);
%!  assert (max (point(end, :)) < 0.015);

## The threaded twin gives the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point.
%!test
%!  R = 3; nt = 256; dt = 0.05; cp = 1540;
%!  for no = [0 1 7]
%!    P = [linspace(-6, 6, no)', linspace(2, -2, no)', linspace(4, 20, no)'];
%!    delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 2};
%!    for alpha = [0 0.5]
%!      s = [0.2 0.2 dt nt];
%!      if (alpha > 0)
%!        s(1:2) = 0.5;                           # one pulse per cell: keep the cells few
%!      endif
%!      for d = delays
%!        [h, err] = vembacirc (P, R, s, d{1}, [1 cp alpha], "ignore");
%!        assert (size (h), [nt no]);
%!        assert (no == 0 || any (h(:) != 0));
%!        for cpus = [1 2 3 no+5]
%!          [hp, errp] = vembacirc_p (P, R, s, d{1}, [1 cp alpha], cpus, "ignore");
%!          assert (isequal (hp, h) && isequal (errp, err), ...
%!                  sprintf ("no = %d, alpha = %g, cpus = %d", no, alpha, cpus));
%!        endfor
%!      endfor
%!    endfor
%!  endfor

## Error levels, with the tail of the responses past the last sample: "ignore" and "warn" keep
## exactly the samples of a longer column; "warn" reports a cell in every sample the longer
## column has beyond it and returns -2; "ignore" prints nothing and returns -3; "stop" (the
## default) prints one line and raises an error with empty text. The threaded twin alike.
%!test
%!  P = [0 0 10; 2 1 10]; R = 3; s = [0.1 0.1 0.02 80]; m = [1 1500 0]; delay = 6.5;
%!  full = vembacirc (P, R, s, delay, m);
%!  cut = 30;                                     # the second point's response lasts longer
%!  assert (all (full(end, :) == 0) && any (full(cut+1:end, 2) != 0));
%!  past = find (any (full(cut+1:end, :) != 0, 2));   # the offsets the cut columns report
%!  for f = {@vembacirc, @(varargin) vembacirc_p (varargin{1:5}, 2, varargin{6:end})}
%!    out = evalc ("[h, err] = f{1} (P, R, [s(1:3) cut], delay, m, 'warn');");
%!    assert (isequal (h, full(1:cut, :)) && err == -2);
%!    offsets = sscanf (out, "SIR out of bounds (offset = %d samples)\n");
%!    assert (numel (offsets), numel (strfind (out, "\n")));
%!    assert (unique (offsets), past);
%!    out = evalc ("[h, err] = f{1} (P, R, [s(1:3) cut], delay, m, 'ignore');");
%!    assert (isequal (h, full(1:cut, :)) && err == -3 && isempty (out));
%!    out = evalc ("try, f{1} (P(2, :), R, [s(1:3) cut], delay, m); msg = []; catch e, msg = e.message; end");
%!    assert (numel (strfind (out, "\n")), 1);
%!    assert (ischar (msg) && isempty (strtrim (msg)));
%!  endfor

## Bad calls and their messages, arguments tested in order. Octave shows a plug-in's error
## text after "<name>: ".
%!test
%!  P = [0 0 10; 1 1 10]; R = 3; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  cases = {
%!    "vembacirc", 1, {P, R, s, 0}, "vembacirc requires 5 or 6 input arguments!"
%!    "vembacirc", 1, {P, R, s, 0, m, "stop", 1}, "vembacirc requires 5 or 6 input arguments!"
%!    "vembacirc", 3, {P, R, s, 0}, "vembacirc requires 5 or 6 input arguments!"
%!    "vembacirc", 3, {P, R, s, 0, m}, "Too many output arguments for vembacirc!"
%!    "vembacirc", 1, {P(:, 1:2), R, s, 0, m}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembacirc", 1, {single(P), R, s, 0, m}, "Argument 1 must be a double matrix!"
%!    "vembacirc", 1, {P, [3 3], s, 0, m}, "Argument 2 must be a scalar!"
%!    "vembacirc", 1, {P, [], s, 0, m}, "Argument 2 must be a scalar!"
%!    "vembacirc", 1, {P, int32(3), s, 0, m}, "Argument 2 must be a double matrix!"
%!    "vembacirc", 1, {P, Inf, s, 0, m}, "Argument 2 must hold a finite radius!"
%!    "vembacirc", 1, {P, NaN, s(1:3), 0, m}, "Argument 2 must hold a finite radius!"
%!    "vembacirc", 1, {P, R, s(1:3), 0, m}, "Argument 3 must be a vector of length 4!"
%!    "vembacirc", 1, {P, R, s > 0, 0, m}, "Argument 3 must be a double matrix!"
%!    "vembacirc", 1, {P, R, [0 0.5 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacirc", 1, {P, R, [0.5 -1 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacirc", 1, {P, R, [NaN 0.5 0.05 400], 0, m}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacirc", 1, {P, R, [0.5 Inf 0.05 400], 0, [1 1500]}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacirc", 1, {P, R, [1e-20 0.5 0.05 400], 0, m}, "Argument 3 holds cell sizes dx and dy too small for the radius!"
%!    "vembacirc", 1, {P, R, [0.5 1e-20 0.05 400], 0, m}, "Argument 3 holds cell sizes dx and dy too small for the radius!"
%!    "vembacirc", 1, {P, R, s, [0 0 0], m}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembacirc", 1, {P, R, s, "0", m}, "Argument 4 must be a double matrix!"
%!    "vembacirc", 1, {P, R, s, 0, [1 1500]}, "Argument 5 must be a vector of length 3!"
%!    "vembacirc", 1, {P, R, s, 0, sparse(m)}, "Argument 5 must be a double matrix!"
%!    "vembacirc", 1, {P, R, s, 0, m, 6}, "Argument 6 must be a string"
%!    "vembacirc", 1, {P, R, s, 0, m, "Stop"}, "Unknown error level!"
%!    "vembacirc", 1, {P, R, s, 0, m, "warn "}, "Unknown error level!"
%!    "vembacirc_p", 1, {P, R, s, 0, m}, "vembacirc_p requires 6 or 7 input arguments!"
%!    "vembacirc_p", 1, {P, R, s, 0, m, 2, "stop", 1}, "vembacirc_p requires 6 or 7 input arguments!"
%!    "vembacirc_p", 3, {P, R, s, 0, m, 2}, "Too many output arguments for vembacirc_p!"
%!    "vembacirc_p", 1, {P', R, s, 0, m, 2}, "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembacirc_p", 1, {P, [3 3], s, 0, m, 2}, "Argument 2 must be a scalar!"
%!    "vembacirc_p", 1, {P, -Inf, s, 0, m, 2}, "Argument 2 must hold a finite radius!"
%!    "vembacirc_p", 1, {P, R, [0.5 0 0.05 400], 0, m, 2}, "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacirc_p", 1, {P, R, [1e-20 1e-20 0.05 400], 0, m, 2}, "Argument 3 holds cell sizes dx and dy too small for the radius!"
%!    "vembacirc_p", 1, {P, R, s, [0 0 0], m, 2}, "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembacirc_p", 1, {P, R, s, 0, m(1:2), 2}, "Argument 5 must be a vector of length 3!"
%!    "vembacirc_p", 1, {P, R, s, 0, m, [1 2]}, "Argument 6 must be a scalar!"
%!    "vembacirc_p", 1, {P, R, s, 0, m, int8(2)}, "Argument 6 must be a double matrix!"
%!    "vembacirc_p", 1, {P, R, s, 0, m, 0.9}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembacirc_p", 1, {P, R, s, 0, m, NaN}, "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembacirc_p", 1, {P, R, s, 0, m, 2, 7}, "Argument 7 must be a string"
%!    "vembacirc_p", 1, {P, R, s, 0, m, 2, "ignored"}, "Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## Good calls nearby raise nothing: column vectors, a truncated CPU count, a disc with no cell.
%!  assert (call_message (@vembacirc, 2, {P, R, s', [0; 0], m', "ignore"}), "");
%!  assert (call_message (@vembacirc_p, 2, {P, R, s, 0, m, 1.9, "warn"}), "");
%!  [h, err] = vembacirc (P, 0.12, s, 0, m);          # R < dy/4: the first row is past R
%!  assert (isequal (h, zeros (400, 2)) && err == 0);

## The help texts give the synopsis.
%!test
%!  for c = {{"vembacirc", "[H, ERR] = vembacirc(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembacirc_p", "[H, ERR] = vembacirc_p(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "CTRL-C pressed!")), c{1}{1});
%!  endfor
