## Tests of vemba_timewin, run by run_test.m with the toolbox folder on the path: its windows
## hold every arrival of the SIR plug-ins (no sample out of bounds at the "stop" level), with two
## samples of margin and no more than a few, for every shape, both cell models, and arrays fired
## with delays and weights.

## Points in front, beside and behind the rim of each surface.
%!function P = points ()
%!  P = [0 0 5; 2 1 8; -6 0 3; 0.5 -4 12; 9 9 2];
%!endfunction

## The first and last non-zero sample of every column (0-based).
%!function [first, last] = extent (h)
%!  n = columns (h);
%!  [first, last] = deal (zeros (1, n));
%!  for k = 1:n
%!    i = find (h(:, k));
%!    first(k) = i(1) - 1;
%!    last(k) = i(end) - 1;
%!  endfor
%!endfunction

## Every single-element shape, both cell models: the window holds the SIR at "stop", DELAY is a
## whole number of samples, the first cell lands two samples in or a few more (the box of the
## cells reaches nearer than they do), and the last a few samples before each point's own count.
%!test
%!  dt = 0.02; cp = 1500;
%!  cases = {"rect", [4 3], @(P, s, d) vembarect (P, [4 3], s, d, [1 cp 0])
%!           "circ", 2.5, @(P, s, d) vembacirc (P, 2.5, s, d, [1 cp 0])
%!           "line", 5, @(P, s, d) vembaline (P, 5, s, d, [1 cp 0])
%!           "cylind_f", [4 3 6], @(P, s, d) vembacylind_f (P, [4 3 6], s, d, [1 cp 0])
%!           "cylind_d", [4 3 6], @(P, s, d) vembacylind_d (P, [4 3 6], s, d, [1 cp 0])
%!           "sphere_f", [2.5 8], @(P, s, d) vembasphere_f (P, [2.5 8], s, d, [1 cp 0])
%!           "sphere_d", [2.5 8], @(P, s, d) vembasphere_d (P, [2.5 8], s, d, [1 cp 0])};
%!  old = vemba_cellmodel ();
%!  unwind_protect
%!    for model = {"point", "footprint"}
%!      vemba_cellmodel (model{1});
%!      for k = 1:rows (cases)
%!        [shape, g, sir] = cases{k, :};
%!        P = points ();
%!        [d, nt, nts] = vemba_timewin (P, shape, g, [], [0.1 0.1 dt], cp);
%!        assert (abs (d / dt - round (d / dt)) < 1e-9);
%!        assert (nt, max (nts));
%!        h = sir (P, [0.1 0.1 dt nt], d);
%!        [first, last] = extent (h);
%!        what = [shape " " model{1}];
%!        ## The curved surfaces' boxes reach farther beside them.
%!        loose = 14 + 56 * (k > 3);
%!        assert (all (first >= 2 & first <= loose), what);
%!        assert (all (last <= nts' - 2 & last >= nts' - loose), what);
%!      endfor
%!    endfor
%!  unwind_protect_cleanup
%!    vemba_cellmodel (old);
%!  end_unwind_protect

## An array fired with delays and weights over several transmits: one window per point holds
## every transmit (negative delays too); elements of weight 0 are left out of it, so a single
## element's window is its own.
%!test
%!  C = [((0:7)' - 3.5) * 0.5, zeros(8, 2)];
%!  tau = [C(:, 1) * 0.2, -C(:, 1) * 0.2, zeros(8, 1)];
%!  W = [ones(8, 2), (1:8)' == 1];
%!  P = [0 0 10; 4 0 6; -3 1 15];
%!  [d, nt] = vemba_timewin (P, "rect", [0.4 2], C, [0.1 0.1 0.01], 1500, tau, W);
%!  for t = 1:3
%!    h = vemba_arr_rect (P, [0.4 2], C, [0.1 0.1 0.01 nt], d, [1 1500 0], "ud", tau(:, t), ...
%!                        "off", [0 0], "ud", W(:, t), 0);
%!    assert (all (any (h)));
%!  endfor
%!  [d1, nt1] = vemba_timewin (P, "rect", [0.4 2], C, [0.1 0.1 0.01], 1500, tau(:, 3), W(:, 3));
%!  [d0, nt0] = vemba_timewin (P - C(1, :), "rect", [0.4 2], [], [0.1 0.1 0.01], 1500);
%!  assert ([d1; nt1], [d0; nt0], 1e-12);
%!  ## One column of weights serves every transmit; no element of non-zero weight, no samples.
%!  assert (vemba_timewin (P, "rect", [0.4 2], C, [0.1 0.1 0.01], 1500, tau, ones (8, 1)),
%!          vemba_timewin (P, "rect", [0.4 2], C, [0.1 0.1 0.01], 1500, tau));
%!  [dz, ntz, nsz] = vemba_timewin (P, "rect", [0.4 2], C, [0.1 0.1 0.01], 1500, tau, zeros (8, 3));
%!  assert ({dz, ntz, nsz}, {zeros(3, 1), 0, zeros(3, 1)});

## Discs lie in z = 0 and cylinders on y = 0 as the array plug-ins place them, whatever C says;
## a convex cylinder's apex at z = -z_i.
%!test
%!  P = [0 0 6; 1 2 9];
%!  C = [0.5 0.7 0.9; -0.5 -0.7 1.3];
%!  shapes = {"circ", 0.6, @vemba_arr_circ; "cylind_f", [1 2 5], @vemba_arr_cylind_f;
%!            "cylind_d", [1 2 5], @vemba_arr_cylind_d};
%!  for k = 1:rows (shapes)
%!    [shape, g, sir] = shapes{k, :};
%!    [d, nt] = vemba_timewin (P, shape, g, C, [0.05 0.05 0.01], 1500);
%!    h = sir (P, g, C, [0.05 0.05 0.01 nt], d, [1 1500 0], "off", 0, "off", [0 0], "off", 0, 0);
%!    first = extent (h);
%!    assert (all (first >= 2 & first <= 70), shape);
%!  endfor

%!assert (size (vemba_timewin (zeros (0, 3), "rect", [1 1], [], [0.1 0.1 0.01], 1500)), [0 1])
%!test
%!  [~, nt] = vemba_timewin (zeros (0, 3), "circ", 1, [], [0.1 0.1 0.01], 1500);
%!  assert (nt, 0);

%!test
%!  ok = {[0 0 5], "rect", [1 1], [], [0.1 0.1 0.01], 1500};
%!  with = @(k, v) [ok(1:k - 1), {v}, ok(k + 1:end)];
%!  cyl_f = with (2, "cylind_f"); cyl_f{3} = [1 1];
%!  cyl_d = with (2, "cylind_d"); cyl_d{3} = [1 3 1];
%!  cases = {
%!    "vemba_timewin", 1, ok(1:5), "vemba_timewin requires 6 to 8 input arguments!"
%!    "vemba_timewin", 4, ok, "Too many output arguments for vemba_timewin!"
%!    "vemba_timewin", 1, with(1, [0 0]), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vemba_timewin", 1, with(1, int8([0 0 1])), "Argument 1 must be a double matrix!"
%!    "vemba_timewin", 1, with(2, 3), "Argument 2 must be a string"
%!    "vemba_timewin", 1, with(2, "square"), "Unknown element shape!"
%!    "vemba_timewin", 1, with(3, [1 1 1]), "Argument 3 must be a vector of length 2!"
%!    "vemba_timewin", 1, cyl_f, "Argument 3 must be a vector of length 3!"
%!    "vemba_timewin", 1, with(3, [1 Inf]), "Argument 3 must hold finite element dimensions!"
%!    "vemba_timewin", 1, cyl_d, "Argument 3 must hold a chord B of at most 2R!"
%!    "vemba_timewin", 1, with(4, [0 0]), "Argument 4 must be a (number of array elements) x 3 matrix!"
%!    "vemba_timewin", 1, with(5, [0.1 0.1]), "Argument 5 must be a vector of length 3!"
%!    "vemba_timewin", 1, with(5, [0.1 -1 0.01]), "Argument 5 must hold positive finite cell sizes dx and dy!"
%!    "vemba_timewin", 1, with(5, [0.1 0.1 0]), "Argument 5 must hold a positive finite sampling period DT (not subnormal)!"
%!    "vemba_timewin", 1, with(6, -1), "Argument 6 must be a positive finite sound speed!"
%!    "vemba_timewin", 1, with(6, [1 2]), "Argument 6 must be a positive finite sound speed!"
%!    "vemba_timewin", 1, [ok, {[0; 0]}], "Argument 7 must have one row per element!"
%!    "vemba_timewin", 1, [ok, {[0 0], [1 1 1]}], "Argument 8 must have one row per element and one column or one per transmit!"
%!    "vemba_timewin", 1, [ok, {[0 1e12]}], "The window holds more than 2147483647 samples!"
%!  };
%!  expect_messages (cases);
