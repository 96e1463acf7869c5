## Tests of the spherical cap plug-ins vembasphere_f, vembasphere_d and their threaded twins
## vembasphere_f_p and vembasphere_d_p, run by run_test.m with the toolbox folder on the path.

## The SIR of a spherical cap seen from a point on its axis at the depth z, from the Rayleigh
## integral h(t) = v cp / (2 pi) * (1/s) dS/ds at the path length s = cp t. A ring of the cap
## at the polar angle th about the centre of curvature C has the area 2 pi Rc^2 sin(th) dth and
## lies at s^2 = Rc^2 + D^2 -+ 2 Rc D cos(th) from the point, D the signed distance from C to
## the point (z - Rc for the concave cap, C at +Rc in front; z + Rc for the convex one, C at -Rc
## behind; the sign is - for the convex cap). So s ds = Rc D sin(th) dth up to the sign and
## dS / s = 2 pi Rc ds / |D|: a plateau v cp Rc / |D| between the arrivals of the nearest and
## the farthest ring in view. Every ring of the concave cap faces a point on the axis in front;
## of the convex cap only those with cos(th) >= Rc / D. The plateau is averaged over each sample
## interval [delay + (k - 1/2) dt, delay + (k + 1/2) dt], the value a sample of the discretised
## response tends to as the cells shrink. Lengths in mm, t in us, v and cp in m/s.
%!function ref = cap_axis_reference (z, R, Rc, convex, dt, nt, delay, v, cp)
%!  thmax = asin (R / Rc);
%!  if (convex)
%!    D = z + Rc;
%!    thmax = min (thmax, acos (min (Rc / D, 1)));
%!    s = @(th) sqrt (Rc^2 + D^2 - 2 * Rc * D * cos (th));
%!  else
%!    D = z - Rc;
%!    s = @(th) sqrt (Rc^2 + D^2 + 2 * Rc * D * cos (th));
%!  endif
%!  t1 = min (s(0), s(thmax)) * 1000 / cp;
%!  t2 = max (s(0), s(thmax)) * 1000 / cp;
%!  tk = delay + (0:nt-1)' * dt;
%!  inside = max (0, min (t2, tk + dt/2) - max (t1, tk - dt/2));
%!  ref = v * cp * Rc / abs (D) * inside / dt;
%!endfunction

## The reference itself, against a direct surface integral over the cap in polar and azimuthal
## angles: many thin rings of exact area and distance, each in the sample of its own time, the
## rings that face away from the point left out. Before and beyond the centre of curvature of
## the concave cap; for the convex cap with all of it in view and with its rim hidden.
%!test
%!  R = 5; Rc = 10; v = 1.3; cp = 1500; dt = 0.02; nt = 300; n = 20000;
%!  for c = {[3 0], [6 0], [14 0], [0.5 1], [8 1]}
%!    [z, convex] = num2cell (c{1}){:};
%!    delay = z * 1000 / cp - 3;
%!    if (convex) C = -Rc; sg = 1; else C = Rc; sg = -1; endif
%!    th = ((1:n)' - 0.5) / n * asin (R / Rc);
%!    ring = 2*pi * Rc^2 * sin (th) * asin (R / Rc) / n;
%!    rho = Rc * sin (th);
%!    zc = C + sg * Rc * cos (th);                # the ring's height on the cap
%!    s = hypot (rho, z - zc);
%!    facing = sg * (-rho .^ 2 + (zc - C) .* (z - zc)) >= 0;   # normal toward the front
%!    it = round ((s * 1000 / cp - delay) / dt);
%!    ok = facing & it >= 0 & it < nt;
%!    direct = accumarray (it(ok) + 1, v * ring(ok) ./ (2*pi * s(ok)) / dt * 1000, [nt 1]);
%!    ref = cap_axis_reference (z, R, Rc, convex, dt, nt, delay, v, cp);
%!    assert (any (! facing) == (convex && z < 1));
%!    assert (ref(1) == 0 && ref(end) == 0);
%!    assert (norm (direct - ref) / norm (ref) < 0.005, sprintf ("z = %g, convex = %d", z, convex));
%!  endfor

## On the axis against the closed form, concave and convex, before and beyond the centre of
## curvature of the concave cap and with the convex cap's rim out of view. The error falls at
## every refinement of the cells and is small at the finest.
%!test
%!  R = 5; Rc = 10; v = 1.3; cp = 1500; dt = 0.02; nt = 300;
%!  cells = [0.2 0.1 0.05 0.025 0.0125];
%!  cases = {@vembasphere_f, 0, 3; @vembasphere_f, 0, 6; @vembasphere_f, 0, 14;
%!           @vembasphere_d, 1, 0.5; @vembasphere_d, 1, 2; @vembasphere_d, 1, 8};
%!  err = zeros (numel (cells), rows (cases));
%!  for c = 1:rows (cases)
%!    [f, convex, z] = cases{c, :};
%!    zrim = Rc - sqrt (Rc^2 - R^2);
%!    delay = min (z, hypot (R, z - zrim)) * 1000 / cp - 1.366;   # 68.3 samples before
%!    ref = cap_axis_reference (z, R, Rc, convex, dt, nt, delay, v, cp);
%!    for k = 1:numel (cells)
%!      h = f ([0 0 z], [R Rc], [cells(k) cells(k) dt nt], delay, [v cp 0]);
%!      err(k, c) = norm (h - ref) / norm (ref);
%!    endfor
%!  endfor
%!  ## Measured, concave z = 3, 6, 14 and convex z = 0.5, 2, 8, from 0.2 mm to 0.0125 mm cells:
%!  ## 0.280 0.135 0.032 0.015 0.0057; 0.170 0.052 0.016 0.0060 0.0032;
%!  ## 0.036 0.025 0.0074 0.0031 0.0027; 0.572 0.240 0.096 0.030 0.011;
%!  ## 0.416 0.207 0.075 0.020 0.0084; 0.368 0.168 0.049 0.026 0.0093.
%!  assert (all (diff (err) < 0));
%!  assert (max (err(end, :)) < 0.015);
%!  assert (max (err(end, 1:3)) < 0.008);

## At the centre of curvature of the concave cap every cell lies at the distance Rc: the whole
## response falls into one sample, the cells' areas summed, over 2 pi Rc. Their sum tends to the
## integral over the disc of the product of the lifted cell's edge lengths per unit area,
## sqrt((1 + zx^2) (1 + zy^2)) with the slopes zx, zy of the cap; that is the cap's area
## 2 pi Rc zrim to a small excess on shallow caps and a few per cent above it on deep ones.
%!test
%!  v = 1.3; cp = 1500; dt = 0.02; nt = 200;
%!  for c = {[5 20], [5 10], [8 9]}
%!    [R, Rc] = num2cell (c{1}){:};
%!    zrim = Rc - sqrt (Rc^2 - R^2);
%!    edges = @(rho, th) rho .* sqrt ((1 + (rho .* cos (th)) .^ 2 ./ (Rc^2 - rho .^ 2)) ...
%!                                    .* (1 + (rho .* sin (th)) .^ 2 ./ (Rc^2 - rho .^ 2)));
%!    area = integral2 (edges, 0, R, 0, 2*pi, "AbsTol", 1e-10, "RelTol", 1e-10);
%!    delay = Rc * 1000 / cp - 100.3 * dt;        # the centre 100.3 samples after the start
%!    h = vembasphere_f ([0 0 Rc], [R Rc], [0.025 0.025 dt nt], delay, [v cp 0]);
%!    label = sprintf ("R = %g, Rc = %g", R, Rc);
%!    assert (isequal (find (h) - 1, 100), label);
%!    assert (h(101) / (v * area / (2*pi * Rc) / dt * 1000), 1, 5e-4);
%!    cap = v * (2*pi * Rc * zrim) / (2*pi * Rc) / dt * 1000;
%!    if (R / Rc <= 0.5)
%!      assert (h(101) / cap, 1, 0.003);
%!    else
%!      assert (h(101) / cap > 1.03);
%!    endif
%!  endfor

## A large radius of curvature flattens both caps into the disc of vembacirc, whose cells they
## share: the difference falls as Rcurv grows and vanishes to a few cells at the largest.
%!test
%!  R = 3; v = 1; cp = 1500; dt = 0.02; nt = 300; s = [0.1 0.1 dt nt];
%!  P = [0 0 12; 1 0.5 10; -4 3 8; 0.2 -0.4 3];
%!  near = sqrt (max (hypot (P(:,1), P(:,2)) - R, 0) .^ 2 + P(:,3) .^ 2);
%!  delay = near * 1000 / cp - 1;
%!  flat = vembacirc (P, R, s, delay, [v cp 0]);
%!  assert (all (flat(end, :) == 0) && all (any (flat)));
%!  for f = {@vembasphere_f, @vembasphere_d}
%!    d = [];
%!    for Rc = [30 300 3000 3e5 3e7]
%!      h = f{1} (P, [R Rc], s, delay, [v cp 0]);
%!      d(end+1) = norm (h - flat, "fro") / norm (flat, "fro");
%!    endfor
%!    assert (all (diff (d) < 0), func2str (f{1}));
%!    assert (d(end) < 1e-6, func2str (f{1}));
%!  endfor

## The threaded twins give the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point.
%!test
%!  nt = 256; dt = 0.05; cp = 1540; g = [3 8];
%!  pairs = {@vembasphere_f, @vembasphere_f_p; @vembasphere_d, @vembasphere_d_p};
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

## Edge cases of the surface and its shadowing, each with a point or size just across the
## border where the response is there. R = 5, Rcurv = 10: the rim plane lies at zrim = 1.34 and
## the sphere's half-width at the depth 1 is sqrt(19 * 1) = 4.36.
%!test
%!  R = 5; Rc = 10; m = [1 1500 0]; dt = 0.02; nt = 1000;
%!  zrim = Rc - sqrt (Rc^2 - R^2);
%!  ## {plug-in, point, [R Rc], [dx dy], expect: "zero", "some" or "nan"}
%!  cases = {
%!    @vembasphere_f, [12 0 1],       [R Rc],   [0.1 0.1],   "zero"  # below the rim, beyond the sphere
%!    @vembasphere_f, [0 -4.5 1],     [R Rc],   [0.1 0.1],   "zero"
%!    @vembasphere_f, [12 0 zrim+0.1], [R Rc],  [0.1 0.1],   "some"  # just above the rim plane
%!    @vembasphere_f, [4 0 1],        [R Rc],   [0.1 0.1],   "some"  # below the rim, within the sphere
%!    @vembasphere_f, [0 0 10],       [R 6*R],  [0.1 4.01*R], "zero" # dy > 4R: the first row is past R
%!    @vembasphere_d, [0 0 10],       [R 6*R],  [0.1 4.01*R], "zero"
%!    @vembasphere_f, [0 0 10],       [R 6*R],  [0.1 3.9*R],  "some" # one row near the rim
%!    @vembasphere_d, [0 0 10],       [R 6*R],  [0.1 3.9*R],  "some"
%!    @vembasphere_d, [12 0 -1],      [R Rc],   [0.1 0.1],   "some"  # the convex cap seen from its side
%!    @vembasphere_d, [0 0 -1],       [R Rc],   [0.1 0.1],   "zero"  # behind it
%!    @vembasphere_f, [0 0 10],       [R 5.05], [0.1 0.1],   "nan"   # corners past the sphere
%!    @vembasphere_d, [15 15 5],      [R 5.05], [0.1 0.1],   "nan"   # the rim in view
%!  };
%!  for k = 1:rows (cases)
%!    [f, P, g, d, expect] = cases{k, :};
%!    label = sprintf ("row %d", k);
%!    [h, err] = f (P, g, [d dt nt], 0, m, "ignore");
%!    assert (isequal (size (h), [nt 1]), label);
%!    switch (expect)
%!      case "zero"
%!        assert (all (h == 0) && err == 0, label);
%!      case "some"
%!        assert (any (h > 0) && all (isfinite (h)) && err == 0, label);
%!      case "nan"
%!        assert (any (isnan (h)), label);
%!    endswitch
%!  endfor
%!  ## A shadowed cell keeps its sample: out of the column it is reported like any other.
%!  out = evalc ("[h, err] = vembasphere_f ([12 0 1], [R Rc], [0.5 0.5 dt 10], 0, m, 'warn');");
%!  assert (all (h == 0) && err == -2 && ! isempty (strfind (out, "SIR out of bounds")));

## Bad calls and their messages, arguments tested in order. Octave shows a plug-in's error
## text after "<name>: "; the count texts differ in their names and blanks.
%!test
%!  P = [0 0 10; 1 1 10]; g = [3 8]; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  args = {P, g, s, 0, m};
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  cases = {
%!    "vembasphere_f", 1, args(1:4), "vembasphere_f requires 5 or 6 input arguments!"
%!    "vembasphere_f", 3, [args, {"stop", 1}], "vembasphere_f requires 5 or 6 input arguments!"
%!    "vembasphere_f", 3, args, "Too many output arguments for vembasphere_f!"
%!    "vembasphere_d", 1, args(1:4), "vembasphere_d requires 5 or 6 input arguments!"
%!    "vembasphere_d", 3, args, "Too many output arguments for dvembasphere_d!"
%!    "vembasphere_f_p", 1, args, "vembasphere_f_p requires 6 or 7 input arguments!"
%!    "vembasphere_f_p", 3, [args, {2}], "Too many output arguments for vembasphere_f_p!"
%!    "vembasphere_d_p", 1, [args, {2, "stop", 1}], "vembasphere_d_p requires 6 or 7 input arguments!"
%!    "vembasphere_d_p", 3, [args, {2}], "Too many output arguments for vembasphere_d_p!"
%!    "vembasphere_f", 1, with(args, 1, P(:, 1:2)), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembasphere_d", 1, with(args, 1, single(P)), "Argument 1 must be a double matrix!"
%!    "vembasphere_f", 1, with(args, 2, 3), "Argument 2 must be a vector of length 2!"
%!    "vembasphere_d", 1, with(args, 2, [3 8 1]), "Argument 2 must be a vector of length 2!"
%!    "vembasphere_f", 1, with(args, 2, int16(g)), "Argument 2 must be a double matrix!"
%!    "vembasphere_f", 1, with(args, 2, [Inf 8]), "Argument 2 must hold a finite radius and radius of curvature!"
%!    "vembasphere_d", 1, with(args, 2, [3 NaN]), "Argument 2 must hold a finite radius and radius of curvature!"
%!    "vembasphere_f", 1, with(args, 2, [1e200 8]), "Argument 2 must hold a finite radius and radius of curvature!"
%!    "vembasphere_f", 1, with(args, 3, s(1:3)), "Argument 3 must be a vector of length 4!"
%!    "vembasphere_f", 1, with(args, 3, [0 0.5 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembasphere_d", 1, with(args, 3, [0.5 -0.5 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembasphere_f", 1, with(args, 3, [0.5 NaN 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembasphere_f", 1, with(args, 3, [1e-20 0.5 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the radius!"
%!    "vembasphere_d", 1, with(args, 3, [0.5 1e-20 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the radius!"
%!    "vembasphere_f", 1, with(args, 4, [0 0 0]), "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembasphere_f", 1, with(args, 4, true), "Argument 4 must be a double matrix!"
%!    "vembasphere_d", 1, with(args, 5, m(1:2)), "Argument 5 must be a vector of length 3!"
%!    "vembasphere_f", 1, [args, {6}], "Argument 6 must be a string"
%!    "vembasphere_f", 1, [args, {"Ignore"}], "Unknown error level!"
%!    "vembasphere_d", 1, [args, {"stop "}], "Unknown error level!"
%!    "vembasphere_f_p", 1, [with(args, 2, [3 Inf]), {2}], "Argument 2 must hold a finite radius and radius of curvature!"
%!    "vembasphere_d_p", 1, [with(args, 3, [0.5 0 0.05 400]), {2}], "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembasphere_f_p", 1, [args, {[1 2]}], "Argument 6 must be a scalar!"
%!    "vembasphere_d_p", 1, [args, {uint8(2)}], "Argument 6 must be a double matrix!"
%!    "vembasphere_f_p", 1, [args, {0.9}], "Argument 6 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembasphere_d_p", 1, [args, {2, 7}], "Argument 7 must be a string"
%!    "vembasphere_f_p", 1, [args, {2, "Warn"}], "vembasphere_f_p: Unknown error level!"
%!    "vembasphere_d_p", 1, [args, {2, "quiet"}], "vembasphere_d_p: Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## Good calls nearby raise nothing: column vectors, a truncated CPU count, every level.
%!  assert (call_message (@vembasphere_f, 2, {P, g', s', [0; 0], m', "ignore"}), "");
%!  assert (call_message (@vembasphere_d_p, 2, {P, g, s, 0, m, 1.9, "warn"}), "");
%!  assert (call_message (@vembasphere_f_p, 2, {P, g, s, 0, m, 3, "stop"}), "");

## The help texts give the synopsis and the interrupt message; the examples run.
%!test
%!  for c = {{"vembasphere_f", "[H, ERR] = vembasphere_f(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembasphere_d", "[H, ERR] = vembasphere_d(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)"},
%!           {"vembasphere_f_p", "[H, ERR] = vembasphere_f_p(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"},
%!           {"vembasphere_d_p", "[H, ERR] = vembasphere_d_p(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "CTRL-C pressed!")), c{1}{1});
%!  endfor
