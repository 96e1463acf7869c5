## Tests of the focused piston plug-ins vembarect_f, vembacirc_f and their threaded twins
## vembarect_f_p and vembacirc_f_p, run by run_test.m with the toolbox folder on the path.

## The focusing delay (us) of a cell at (xs, ys) for the reference lengths A, B and D.
%!function tau = focus_law (method, F, xs, ys, A, B, D, cp)
%!  switch (method)
%!    case "off"
%!      tau = 0;
%!    case "x"
%!      tau = (sqrt (A^2 + F^2) - sqrt (xs^2 + F^2)) * 1000 / cp;
%!    case "y"
%!      tau = (sqrt (B^2 + F^2) - sqrt (ys^2 + F^2)) * 1000 / cp;
%!    case "xy"
%!      tau = (sqrt (D^2 + F^2) - sqrt (xs^2 + ys^2 + F^2)) * 1000 / cp;
%!    case "x+y"
%!      tau = (sqrt (D^2 + F^2) - (sqrt (xs^2 + F^2) + sqrt (ys^2 + F^2))) * 1000 / cp;
%!  endswitch
%!endfunction

## The delay laws on pistons of a single cell, whose sample and amplitude are known: the
## reference lengths are the whole sides a and b and the diagonal for the rectangle, the radius
## for the disc. F = 0 with "x" is the linear law (a - |xs|) / cp; "x+y" with a long focal
## distance fires the cell so early that its sample lies before the column.
%!test
%!  P = [1.3 -0.7 6]; dt = 0.01; nt = 2000; v = 1.2; cp = 1500; delay = 0.37;
%!  ab = [1.4 1]; srect = [1 0.8 dt nt];          # one cell at (-0.2, -0.1)
%!  R = 0.6; scirc = [1 1 dt nt];                 # one cell at (0.5 - sqrt(0.35), -0.1)
%!  ys = -R + 0.5;
%!  pistons = {
%!    @vembarect_f, ab, srect, (0 - ab(1)/2) + 0.5, (0 - ab(2)/2) + 0.4, ab(1), ab(2), hypot(ab(1), ab(2))
%!    @vembacirc_f, R, scirc, -sqrt(R^2 - ys^2) + 0.5, ys, R, R, R
%!  };
%!  for p = 1:rows (pistons)
%!    [f, g, s, xs, ys, A, B, D] = pistons{p, :};
%!    r = sqrt ((P(1) - xs)^2 + P(3)^2 + (P(2) - ys)^2);
%!    amp = (s(1) * s(2) * v) / (2*pi * r) / dt * 1000;
%!    for c = {{"off", 5}, {"x", 5}, {"y", 5}, {"xy", 5}, {"x+y", 5}, {"x", 0}, {"xy", 17}, {"x+y", 50}}
%!      [method, F] = c{1}{:};
%!      tau = focus_law (method, F, xs, ys, A, B, D, cp);
%!      it = round_even ((r * 1000 / cp - delay + tau) / dt);
%!      label = sprintf ("%s, %s, F = %g", func2str (f), method, F);
%!      out = evalc ("[h, err] = f (P, g, s, delay, [v cp 0], method, F, 'warn');");
%!      if (it >= 0)
%!        assert (isequal (find (h) - 1, it), label);
%!        assert (abs (h(it + 1) - amp) < 1e-12 * amp, label);
%!        assert (err == 0 && isempty (out), label);
%!      else
%!        assert (strcmp (out, sprintf ("SIR out of bounds (offset = %d samples)\n", it)), label);
%!        assert (! any (h) && err == -2, label);
%!      endif
%!    endfor
%!  endfor
%!  ## The laws on the rectangle differ from each other here, and from half-side references.
%!  law = @(m, A, B) round_even (focus_law (m, 5, -0.2, -0.1, A, B, hypot (A, B), cp) / dt);
%!  assert (numel (unique (cellfun (@(m) law (m, 1.4, 1), {"x", "y", "xy", "x+y"}))), 4);
%!  assert (law ("x", 1.4, 1) != law ("x", 0.7, 0.5));

## "off" gives the unfocused pistons: vembacirc to rounding (the same cells; the distance sums
## its squares in another order), and vembarect where both constructions of the cell centres
## agree (sides and cells exact in binary). Where they do not, the last centre of a row can
## differ: a = 0.65 with dx = 0.1 has six columns of cells in vembarect_f and seven in vembarect.
%!test
%!  P = [0 0 20; 2 -1 10; -4 3 8; 7 0 5]; m = [1 1540 0];
%!  delay = P(:, 3) * 1000 / 1540 - 1;            # the columns start 1 us before the axis arrival
%!  h = vembacirc (P, 3, [0.1 0.1 0.02 500], delay, m);
%!  hf = vembacirc_f (P, 3, [0.1 0.1 0.02 500], delay, m, "off", 30);
%!  assert (any (h(:) != 0) && all (h(end, :) == 0));
%!  assert (hf, h, 1e-12 * max (h(:)));
%!  h = vembarect (P, [6 4], [0.25 0.125 0.02 500], delay, m);
%!  hf = vembarect_f (P, [6 4], [0.25 0.125 0.02 500], delay, m, "off", 30);
%!  assert (any (h(:) != 0) && all (h(end, :) == 0));
%!  assert (hf, h, 1e-12 * max (h(:)));
%!  ## One row of cells, seen from so far that every cell adds at one sample.
%!  z = 1000; cell_sum = 0.1 * 0.1 / (2*pi * z) / 0.01 * 1000;
%!  h = vembarect ([0 0 z], [0.65 0.1], [0.1 0.1 0.01 200], z / 1.5 - 1, [1 1500 0]);
%!  hf = vembarect_f ([0 0 z], [0.65 0.1], [0.1 0.1 0.01 200], z / 1.5 - 1, [1 1500 0], "off", 0);
%!  assert ([nnz(h), nnz(hf)], [1 1]);
%!  assert ([sum(h), sum(hf)] / cell_sum, [7 6], 1e-6);

## Focusing at the focal point (0, 0, F) of pistons fired with each law: the cells and their
## amplitudes stay, only their samples move, so every law keeps the area of the response. With
## "xy" every cell arrives at sqrt(D^2 + F^2) / cp: the whole response in one sample. With "x"
## the long rectangle's cells arrive within sqrt(b^2/4 + F^2) - F of sqrt(a^2 + F^2): a response
## many times shorter and taller than the unfocused one.
%!test
%!  F = 30; v = 1; cp = 1500; dt = 0.02; nt = 1500; P = [0 0 F];
%!  pistons = {@vembarect_f, [20 4], hypot(20, 4); @vembacirc_f, 6, 6};
%!  for p = 1:rows (pistons)
%!    [f, g, D] = pistons{p, :};
%!    T = sqrt (D^2 + F^2) * 1000 / cp;
%!    delay = T - (1100 + 0.3) * dt;              # the focus 0.3 samples past sample 1100
%!    s = [0.05 0.05 dt nt];
%!    h0 = f (P, g, s, delay, [v cp 0], "off", F);
%!    assert (all (h0(1:10) == 0) && all (h0(end-10:end) == 0));
%!    for method = {"x", "y", "xy", "x+y"}
%!      h = f (P, g, s, delay, [v cp 0], method{1}, F);
%!      assert (all (h(1:10) == 0) && all (h(end-10:end) == 0), method{1});
%!      assert (abs (sum (h) - sum (h0)) < 1e-12 * sum (h0), method{1});
%!    endfor
%!    h = f (P, g, s, delay, [v cp 0], "xy", F);
%!    assert (find (h) - 1, 1100);
%!  endfor
%!  a = 20; b = 4;
%!  s = [0.05 0.05 dt nt];
%!  h0 = vembarect_f (P, [a b], s, 0, [v cp 0], "off", F);
%!  h = vembarect_f (P, [a b], s, 0, [v cp 0], "x", F);
%!  first = sqrt (a^2 + F^2) * 1000 / cp;
%!  last = first + (sqrt (b^2/4 + F^2) - F) * 1000 / cp;
%!  k = find (h) - 1;
%!  assert (k(1) >= round (first / dt) && k(end) <= round (last / dt));
%!  k0 = find (h0) - 1;
%!  assert (numel (k) < (k0(end) - k0(1)) / 10);
%!  assert (max (h) > 5 * max (h0));

## The threaded twins give the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point.
%!test
%!  nt = 400; dt = 0.05; cp = 1540;
%!  pairs = {@vembarect_f, @vembarect_f_p, [6 4]; @vembacirc_f, @vembacirc_f_p, 3};
%!  for p = 1:rows (pairs)
%!    [f, fp, g] = pairs{p, :};
%!    for no = [0 1 7]
%!      P = [linspace(-6, 6, no)', linspace(2, -2, no)', linspace(4, 20, no)'];
%!      delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 2};
%!      for alpha = [0 0.5]
%!        s = [0.2 0.2 dt nt];
%!        if (alpha > 0)
%!          s(1:2) = 0.5;                         # one pulse per cell: keep the cells few
%!        endif
%!        for c = {{"x", 12, delays{1}}, {"x+y", 2, delays{2}}, {"xy", 8, delays{2}}}
%!          [method, F, d] = c{1}{:};
%!          [h, err] = f (P, g, s, d, [1 cp alpha], method, F, "ignore");
%!          assert (size (h), [nt no]);
%!          assert (no == 0 || any (h(:) != 0));
%!          for cpus = [1 2 3 no+5]
%!            [hp, errp] = fp (P, g, s, d, [1 cp alpha], method, F, cpus, "ignore");
%!            assert (isequal (hp, h) && isequal (errp, err), ...
%!                    sprintf ("%s, %s, no = %d, alpha = %g, cpus = %d", func2str (fp), method, ...
%!                             no, alpha, cpus));
%!          endfor
%!        endfor
%!      endfor
%!    endfor
%!  endfor

## Bad calls and their messages, arguments tested in order. Octave shows a plug-in's error
## text after "<name>: "; the twins name their serial plug-in in some count messages.
%!test
%!  P = [0 0 10; 1 1 10]; ab = [6 4]; R = 3; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  rect = {P, ab, s, 0, m, "x", 20};
%!  circ = {P, R, s, 0, m, "x", 20};
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  cases = {
%!    "vembarect_f", 1, rect(1:6), "vembarect_f requires 7 or 8 input arguments!"
%!    "vembarect_f", 1, [rect, {"stop", 1}], "vembarect_f requires 7 or 8 input arguments!"
%!    "vembarect_f", 3, rect(1:6), "vembarect_f requires 7 or 8 input arguments!"
%!    "vembarect_f", 3, rect, "Too many output arguments for vembarect_f!"
%!    "vembarect_f", 1, with(rect, 1, P(:, [1 2 3 3])), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vembarect_f", 1, with(rect, 2, [6 4 1]), "Argument 2 must be a 2 element vector!"
%!    "vembarect_f", 1, with(rect, 2, 6), "Argument 2 must be a 2 element vector!"
%!    "vembarect_f", 1, with(rect, 2, int32(ab)), "Argument 2 must be a double matrix!"
%!    "vembarect_f", 1, with(rect, 2, [6 NaN]), "Argument 2 must hold finite piston sides!"
%!    "vembarect_f", 1, with(rect, 3, s(1:3)), "Argument 3 must be a vector of length 4!"
%!    "vembarect_f", 1, with(rect, 3, [0.5 0 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembarect_f", 1, with(rect, 3, [1e-20 0.5 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the piston sides!"
%!    "vembarect_f", 1, with(rect, 4, [0 0 0]), "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vembarect_f", 1, with(rect, 5, m(1:2)), "Argument 5 must be a vector of length 3!"
%!    "vembarect_f", 1, with(rect, 6, 1), "Argument 6 must be a string"
%!    "vembarect_f", 1, with(rect, 6, "X"), "Unknown focusing method!"
%!    "vembarect_f", 1, with(rect, 6, "x "), "Unknown focusing method!"
%!    "vembarect_f", 1, with(rect, 6, "ud"), "Unknown focusing method!"
%!    "vembarect_f", 1, with(rect, 6, ""), "Unknown focusing method!"
%!    "vembarect_f", 1, with(rect, 6, repmat("x+y", 1, 20)), "Unknown focusing method!"
%!    "vembarect_f", 1, [with(rect, 6, "z"), {"bogus"}], "Unknown focusing method!"
%!    "vembarect_f", 1, with(rect, 7, [20 20]), "Argument 7 must be a scalar!"
%!    "vembarect_f", 1, with(with(rect, 6, "off"), 7, []), "Argument 7 must be a scalar!"
%!    "vembarect_f", 1, with(rect, 7, "20"), "Argument 7 must be a double matrix!"
%!    "vembarect_f", 1, [rect, {8}], "Argument 8 must be a string"
%!    "vembarect_f", 1, [rect, {"Warn"}], "Unknown error level!"
%!    "vembarect_f_p", 1, rect, "vembarect_f_p requires 8 or 9 input arguments!"
%!    "vembarect_f_p", 3, [rect, {2}], "Too many output arguments for vembarect_f!"
%!    "vembarect_f_p", 1, [with(rect, 2, [6 4 1]), {2}], "Argument 2 must be a 2 element vector!"
%!    "vembarect_f_p", 1, [with(rect, 6, "XY"), {2}], "Unknown focusing method!"
%!    "vembarect_f_p", 1, [rect, {[1 2]}], "Argument 8 must be a scalar!"
%!    "vembarect_f_p", 1, [rect, {0.5}], "Argument 8 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembarect_f_p", 1, [rect, {2, 9}], "Argument 9 must be a string"
%!    "vembarect_f_p", 1, [rect, {2, "loud"}], "Unknown error level!"
%!    "vembacirc_f", 1, circ(1:6), "vembacirc_f requires 7 or 8 input arguments!"
%!    "vembacirc_f", 3, circ, "Too many output arguments for vembacirc_f!"
%!    "vembacirc_f", 1, with(circ, 2, [3 3]), "Argument 2 must be a scalar!"
%!    "vembacirc_f", 1, with(circ, 2, Inf), "Argument 2 must hold a finite radius!"
%!    "vembacirc_f", 1, with(circ, 3, [0.5 NaN 0.05 400]), "Argument 3 must hold positive finite cell sizes dx and dy!"
%!    "vembacirc_f", 1, with(circ, 3, [0.5 1e-20 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the radius!"
%!    "vembacirc_f", 1, with(circ, 6, "Off"), "Unknown focusing method!"
%!    "vembacirc_f", 1, with(circ, 6, {"x"}), "Argument 6 must be a string"
%!    "vembacirc_f", 1, with(circ, 7, [1 2 3]), "Argument 7 must be a scalar!"
%!    "vembacirc_f", 1, [circ, {"ignored"}], "Unknown error level!"
%!    "vembacirc_f_p", 1, circ, "vembacirc_f requires 8 or 9 input arguments!"
%!    "vembacirc_f_p", 1, [circ, {2, "stop", 1}], "vembacirc_f requires 8 or 9 input arguments!"
%!    "vembacirc_f_p", 3, [circ, {2}], "Too many output arguments for vembacirc_f!"
%!    "vembacirc_f_p", 1, [with(circ, 2, NaN), {2}], "Argument 2 must hold a finite radius!"
%!    "vembacirc_f_p", 1, [with(circ, 6, "x-y"), {2}], "Unknown focusing method!"
%!    "vembacirc_f_p", 1, [circ, {int8(2)}], "Argument 8 must be a double matrix!"
%!    "vembacirc_f_p", 1, [circ, {-1}], "Argument 8 must be larger or equal to 1 (min number of CPUs)!"
%!    "vembacirc_f_p", 1, [circ, {2, "Stop"}], "Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## Every method and level is taken.
%!  circ = with (circ, 7, 2);                     # no cell before the column start
%!  for method = {"off", "x", "y", "xy", "x+y"}
%!    assert (call_message (@vembarect_f, 2, [with(rect, 6, method{1}), {"ignore"}]), "");
%!    assert (call_message (@vembacirc_f_p, 2, [with(circ, 6, method{1}), {1.9, "warn"}]), "");
%!  endfor

## The help texts give the synopsis.
%!test
%!  for c = {{"vembarect_f", "[H, ERR] = vembarect_f(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F, ERR_LEVEL)"},
%!           {"vembarect_f_p", "[H, ERR] = vembarect_f_p(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F, N_CPU,"},
%!           {"vembacirc_f", "[H, ERR] = vembacirc_f(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F, ERR_LEVEL)"},
%!           {"vembacirc_f_p", "[H, ERR] = vembacirc_f_p(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F, N_CPU,"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "CTRL-C pressed!")), c{1}{1});
%!  endfor
