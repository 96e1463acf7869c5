## Tests of the cylindrical transducer plug-ins vembacylind_f, vembacylind_d and their threaded
## twins vembacylind_f_p and vembacylind_d_p, run by run_test.m with the toolbox folder on the
## path.

## The SIR of the concave surface [a b R] seen from the point (0, 0, R) on its cylinder axis,
## averaged over each sample interval [delay + (k - 1/2) dt, delay + (k + 1/2) dt]: the value a
## sample of the discretised response tends to as the cells shrink. The strip of the surface at
## the length position x, of area 2 phimax R dx (phimax = asin(b / (2R))), lies at the distance
## s = sqrt(x^2 + R^2), so by the Rayleigh integral the response up to the path length s adds up
## to G(s) = v / (2 pi) * 2 phimax R * 2 asinh(X / R) with X = min(sqrt(s^2 - R^2), a/2): nothing
## before R / cp, nothing after sqrt((a/2)^2 + R^2) / cp. Lengths in mm, t in us, v, cp in m/s.
%!function ref = axis_reference (a, b, R, dt, nt, delay, v, cp)
%!  G = @(t) v / (2*pi) * 2 * asin (b / (2*R)) * R * 2 ...
%!           * asinh (min (sqrt (max ((cp * t / 1000) .^ 2 - R^2, 0)), a/2) / R);
%!  tk = delay + (0:nt-1)' * dt;
%!  ref = (G (tk + dt/2) - G (tk - dt/2)) / dt * 1000;
%!endfunction

## On the cylinder axis of the concave surface, for a part of a cylinder, the half cylinder
## (b = 2R) and a long shallow strip: the response starts at the sample of R / cp and its last
## sample is that of the outermost cells, within the length a. Every row of cells at the length
## position x lies at the same distance from the axis, so against the closed form the error is
## set by dx (dy only sets the rows): it falls at every refinement of dx and is small at the
## finest. The response adds up to the closed form's whole v / (2 pi) * 2 phimax R * int 1/s dx.
%!test
%!  v = 1.3; cp = 1500; dt = 0.02; nt = 400;
%!  cells = [0.1 0.05 0.025 0.0125 0.00625 0.003125];
%!  shapes = {[10 12 10], [6 20 10], [20 4 30]};
%!  err = zeros (numel (cells), numel (shapes));
%!  for c = 1:numel (shapes)
%!    [a, b, R] = num2cell (shapes{c}){:};
%!    delay = R * 1000 / cp - 40.3 * dt;          # the first arrival 40.3 samples after the start
%!    ref = axis_reference (a, b, R, dt, nt, delay, v, cp);
%!    whole = v / (2*pi) * 2 * asin (b / (2*R)) * R * integral (@(x) 1 ./ hypot (x, R), -a/2, a/2, ...
%!                                                          "RelTol", 1e-12);
%!    assert (ref(end) == 0 && abs (sum (ref) * dt / 1000 - whole) < 1e-9 * whole);
%!    for k = 1:numel (cells)
%!      d = cells(k);
%!      h = vembacylind_f ([0 0 R], [a b R], [d 0.05 dt nt], delay, [v cp 0]);
%!      err(k, c) = norm (h - ref) / norm (ref);
%!      label = sprintf ("a = %g, b = %g, R = %g, dx = %g", a, b, R, d);
%!      nz = find (h) - 1;
%!      assert (nz(1) == 40, label);
%!      last = @(x) round_even ((hypot (x, R) * 1000 / cp - delay) / dt);
%!      assert (nz(end) >= last (a/2 - d) && nz(end) <= last (a/2), label);
%!      assert (sum (h) * dt / 1000, whole, 0.02 * whole);
%!    endfor
%!  endfor
%!  ## Measured, dx from 0.1 mm to 0.003125 mm: [10 12 10] 0.279 0.133 0.059 0.030 0.017 0.010;
%!  ## [6 20 10] 0.199 0.087 0.042 0.019 0.010 0.0076; [20 4 30] 0.156 0.084 0.035 0.019 0.010
%!  ## 0.0044.
%!  assert (all (diff (err) < 0));
%!  assert (max (err(end, :)) < 0.015);

## A large radius of curvature flattens both surfaces into the rectangle of vembarect: the cell
## rows tend to the rectangle's rows and the cell areas to dx dy, so the difference falls as R
## grows and vanishes to a few cells at the largest.
%!test
%!  ab = [6 4]; v = 1; cp = 1500; dt = 0.02; nt = 300; s = [0.1 0.1 dt nt];
%!  P = [0 0 12; 1 0.5 10; -4 3 8; 0.2 -0.4 3];
%!  near = hypot (max (abs (P(:,1)) - ab(1)/2, 0), max (abs (P(:,2)) - ab(2)/2, 0));
%!  delay = hypot (near, P(:,3)) * 1000 / cp - 1;
%!  flat = vembarect (P, ab, s, delay, [v cp 0]);
%!  assert (all (flat(end, :) == 0) && all (any (flat)));
%!  for f = {@vembacylind_f, @vembacylind_d}
%!    d = [];
%!    for R = [20 200 2000 2e5 2e7]
%!      h = f{1} (P, [ab R], s, delay, [v cp 0]);
%!      d(end+1) = norm (h - flat, "fro") / norm (flat, "fro");
%!    endfor
%!    assert (all (diff (d) < 0), func2str (f{1}));
%!    assert (d(end) < 1e-6, func2str (f{1}));
%!  endfor

## The threaded twins give the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point.
%!test
%!  nt = 256; dt = 0.05; cp = 1540; g = [6 5 8];
%!  pairs = {@vembacylind_f, @vembacylind_f_p; @vembacylind_d, @vembacylind_d_p};
%!  for p = 1:rows (pairs)
%!    [f, fp] = pairs{p, :};
%!    for no = [0 1 7]
%!      P = [linspace(-6, 6, no)', linspace(2, -2, no)', linspace(4, 20, no)'];
%!      delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 2};
%!      for alpha = [0 0.5]
%!        s = [0.2 0.2 dt nt];
%!        if (alpha > 0)
%!          s(1:2) = 0.5;                         # one pulse per cell: keep the cells few
%!        endif
%!        for d = delays
%!          [h, err] = f (P, g, s, d{1}, [1 cp alpha], "ignore");
%!          assert (size (h), [nt no]);
%!          assert (no == 0 || any (h(:) != 0));
%!          for cpus = [1 2 3 no+5]
%!            [hp, errp] = fp (P, g, s, d{1}, [1 cp alpha], cpus, "ignore");
%!            assert (isequal (hp, h) && isequal (errp, err), ...
%!                    sprintf ("%s, no = %d, alpha = %g, cpus = %d", func2str (fp), no, ...
%!                             alpha, cpus));
%!          endfor
%!        endfor
%!      endfor
%!    endfor
%!  endfor

## Edge cases of the surface, its shadowing and its limits, each with a point or size just
## across the border where the response is there. [a b R] = [10 12 10]: the edges lie at the
## height zedge = 2 and the cylinder's half-width at the depth 1 is sqrt(19 * 1) = 4.36.
%!test
%!  m = [1 1500 0]; dt = 0.02; nt = 1000; g = [10 12 10];
%!  ## {plug-in, point, [a b R], [dx dy], expect: "zero" or "some"}
%!  cases = {
%!    @vembacylind_f, [0 9 1],   g,          [0.1 0.1],  "zero"   # below the edges, beyond the cylinder
%!    @vembacylind_f, [12 0 1],  g,          [0.1 0.1],  "zero"   # beyond it by xo alone
%!    @vembacylind_f, [12 0 2.1], g,         [0.1 0.1],  "some"   # just above the edges
%!    @vembacylind_f, [0 4 1],   g,          [0.1 0.1],  "some"   # below the edges, within the cylinder
%!    @vembacylind_d, [0 0 -1],  g,          [0.1 0.1],  "zero"   # behind the convex surface
%!    @vembacylind_d, [0 9 -1],  g,          [0.1 0.1],  "some"   # beside it
%!    @vembacylind_f, [0 0 5],   [10 20 10], [0.1 0.1],  "some"   # b = 2R, the half cylinder
%!    @vembacylind_d, [0 0 5],   [10 20 10], [0.1 0.1],  "some"
%!    @vembacylind_f, [0 0 5],   g,          [0.1 10.5], "zero"   # dy > R: no row
%!    @vembacylind_d, [0 0 5],   g,          [0.1 10.5], "zero"
%!    @vembacylind_f, [0 0 5],   [10 20 10], [0.1 9],    "some"   # dy < R: three rows
%!    @vembacylind_d, [0 0 5],   [10 20 10], [0.1 9],    "some"
%!  };
%!  for k = 1:rows (cases)
%!    [f, P, g, d, expect] = cases{k, :};
%!    label = sprintf ("row %d", k);
%!    [h, err] = f (P, g, [d dt nt], 0, m, "warn");
%!    assert (isequal (size (h), [nt 1]) && err == 0, label);
%!    if (strcmp (expect, "zero"))
%!      assert (all (h == 0), label);
%!    else
%!      assert (any (h > 0) && all (isfinite (h)), label);
%!    endif
%!  endfor
%!  ## A cell out of view keeps its sample: out of the column it is reported like any other.
%!  out = evalc ("[h, err] = vembacylind_f ([12 0 1], g, [0.5 0.5 dt 10], 0, m, 'warn');");
%!  assert (all (h == 0) && err == -2 && ! isempty (strfind (out, "SIR out of bounds")));
%!  ## b slightly above 2R: refused when there is a point, by the threaded twins under the serial
%!  ## name; with no point the result is an empty matrix.
%!  s = [0.1 0.1 dt nt]; g = [10 20 * (1 + 1e-12) 10];
%!  for c = {{@vembacylind_f, {}, "vembacylind_f"}, {@vembacylind_d, {}, "vembacylind_d"},
%!           {@vembacylind_f_p, {2}, "vembacylind_f"}, {@vembacylind_d_p, {3}, "vembacylind_d"}}
%!    [f, cpu, serial] = c{1}{:};
%!    msg = call_message (f, 1, [{[0 0 5; 1 1 5], g, s, 0, m}, cpu]);
%!    text = sprintf ("%s: Error in %s: the y-size, b, must be less than the diameter 2R!", ...
%!                    func2str (f), serial);
%!    assert (regexprep (msg, "\n$", ""), text);      # the text ends in a newline
%!    [h, err] = f (zeros (0, 3), g, s, 0, m, cpu{:});
%!    assert (size (h), [nt 0]);
%!    assert (err, 0);
%!  endfor

## Bad calls and their messages, arguments tested in order. Octave shows a plug-in's error
## text after "<name>: "; the count texts differ in their names and blanks.
%!test
%!  P = [0 0 10; 1 1 10]; g = [6 5 8]; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  args = {P, g, s, 0, m};
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  cases = {
%!    "vembacylind_f", 1, args(1:4), "vembacylind_f requires 5 or 6 input arguments!"
%!    "vembacylind_f", 3, [args, {"stop", 1}], "vembacylind_f requires 5 or 6 input arguments!"
%!    "vembacylind_f", 3, args, "Too many output arguments for vembacylind_f !"
%!    "vembacylind_d", 1, args(1:4), "vembacylind_d requires 5 or 6 input arguments!"
%!    "vembacylind_d", 3, args, "Too many output arguments for vembacylind_d!"
%!    "vembacylind_f_p", 1, args, "vembacylind_f_p requires 6 or 7 input arguments!"
%!    "vembacylind_f_p", 3, [args, {2}], "Too many output arguments for vembacylind_f_p !"
%!    "vembacylind_d_p", 1, [args, {2, "stop", 1}], "vembacylind_d_p requires 6 or 7 input arguments!"
%!    "vembacylind_d_p", 3, [args, {2}], "Too many output arguments for vembacylind_d_p !"
%!    "vembacylind_f", 1, with(args, 1, P'), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembacylind_d", 1, with(args, 1, int32(P)), "Argument 1 must be a double matrix!"
%!    "vembacylind_f", 1, with(args, 2, [6 5]), "Argument 2 must be a vector of length 3!"
%!    "vembacylind_d", 1, with(args, 2, [g 1]), "Argument 2 must be a vector of length 3!"
%!    "vembacylind_f", 1, with(args, 2, single(g)), "Argument 2 must be a double matrix!"
%!    "vembacylind_f", 1, with(args, 2, [Inf 5 8]), "Argument 2 must hold a finite size and radius!"
%!    "vembacylind_d", 1, with(args, 2, [6 NaN 8]), "Argument 2 must hold a finite size and radius!"
%!    "vembacylind_f", 1, with(args, 2, [6 5 -Inf]), "Argument 2 must hold a finite size and radius!"
%!    "vembacylind_f", 1, with(args, 3, s(1:3)), "Argument 3 must be a vector of length 4!"
%!    "vembacylind_f", 1, with(args, 3, [0 0.5 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacylind_d", 1, with(args, 3, [0.5 -0.5 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacylind_f", 1, with(args, 3, [Inf 0.5 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacylind_f", 1, with(args, 3, [1e-20 0.5 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the cylinder!"
%!    "vembacylind_d", 1, with(args, 3, [0.5 1e-20 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the cylinder!"
%!    "vembacylind_f", 1, with(args, 4, [0 0 0]), "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembacylind_d", 1, with(args, 5, [1 1500]), "Argument 5 must be a vector of length 3!"
%!    "vembacylind_f", 1, with(args, 5, logical(m)), "Argument 5 must be a double matrix!"
%!    "vembacylind_f", 1, [args, {6}], "Argument 6 must be a string"
%!    "vembacylind_d", 1, [args, {"WARN"}], "Unknown error level!"
%!    "vembacylind_f_p", 1, [with(args, 2, [6 5 NaN]), {2}], "Argument 2 must hold a finite size and radius!"
%!    "vembacylind_d_p", 1, [with(args, 3, [1e-20 1e-20 0.05 400]), {2}], "Argument 3 holds cell sizes dx and dy too small for the cylinder!"
%!    "vembacylind_f_p", 1, [args, {[]}], "Argument 6 must be a scalar!"
%!    "vembacylind_d_p", 1, [args, {"2"}], "Argument 6 must be a double matrix!"
%!    "vembacylind_f_p", 1, [args, {0}], "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembacylind_d_p", 1, [args, {2, {"stop"}}], "Argument 7 must be a string"
%!    "vembacylind_f_p", 1, [args, {2, "ignore "}], "Unknown error level!"
%!    "vembacylind_f", 1, [with(args, 2, [6 17 8]), {"bad"}], "Unknown error level!"   # b > 2R is tested last
%!    "vembacylind_d_p", 1, [with(args, 2, [6 17 8]), {0}], "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!  };
%!  expect_messages (cases);
%!  ## Good calls nearby raise nothing: column vectors, a truncated CPU count, every level.
%!  assert (call_message (@vembacylind_d, 2, {P, g', s', [0; 0], m', "ignore"}), "");
%!  assert (call_message (@vembacylind_f_p, 2, {P, g, s, 0, m, 1.9, "warn"}), "");
%!  assert (call_message (@vembacylind_d_p, 2, {P, g, s, 0, m, 3, "stop"}), "");

## The help texts give the synopsis and the interrupt message.
%!test
%!  for c = {{"vembacylind_f", "[H, ERR] = vembacylind_f(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembacylind_d", "[H, ERR] = vembacylind_d(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembacylind_f_p", "[H, ERR] = vembacylind_f_p(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"},
%!           {"vembacylind_d_p", "[H, ERR] = vembacylind_d_p(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "CTRL-C pressed!")), c{1}{1});
%!  endfor
