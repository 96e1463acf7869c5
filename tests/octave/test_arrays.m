## Tests of the array plug-ins vemba_arr_rect, vemba_arr_circ, vemba_arr_cylind_f,
## vemba_arr_cylind_d and their threaded twins, run by run_test.m with the toolbox folder on the
## path.

## Each family: the serial and the threaded plug-in, the single-element plug-in of the same shape
## and an element geometry.
%!function f = families ()
%!  f = {@vemba_arr_rect,     @vemba_arr_rect_p,     @vembarect,     [1.2 2]
%!       @vemba_arr_circ,     @vemba_arr_circ_p,     @vembacirc,     0.8
%!       @vemba_arr_cylind_f, @vemba_arr_cylind_f_p, @vembacylind_f, [1.2 2 6]
%!       @vemba_arr_cylind_d, @vemba_arr_cylind_d_p, @vembacylind_d, [1.2 2 6]};
%!endfunction

## Arguments 2 to 13 of an array call: the methods and their parameters (focusing, F or delays,
## steering, angles, apodization, weights, p) are "off" unless given.
%!function args = arr_args (g, C, s, delay, m, varargin)
%!  methods = {"off", 0, "off", [0 0], "off", 0, 0};
%!  methods(1:numel (varargin)) = varargin;
%!  args = [{g, C, s, delay, m}, methods];
%!endfunction

## One element at the origin with every method "off" is the single-element plug-in, lossless and
## lossy, up to the order of the floating-point sums.
%!test
%!  P = [0 0 10; 2 -1 8; -3 2 5; 0.5 0.3 3]; cp = 1500; s = [0.1 0.1 0.02 600];
%!  delay = sqrt (sum (P .^ 2, 2)) * 1000 / cp - 1;
%!  fam = families ();
%!  for k = 1:rows (fam)
%!    [f, ~, single, g] = fam{k, :};
%!    for alpha = [0 0.5]
%!      m = [1.3 cp alpha];
%!      h1 = single (P, g, s, delay, m);
%!      h = f (P, arr_args (g, [0 0 0], s, delay, m){:});
%!      label = sprintf ("%s, alpha = %g", func2str (f), alpha);
%!      assert (all (any (h1)) && (alpha > 0 || ! any (h1(end, :))), label);
%!      assert (h, h1, 1e-12 * max (abs (h1(:))));
%!    endfor
%!  endfor

## Superposition. A two-element array is the sum of the two one-element arrays at its centres;
## "ud" weights scale each element's contribution, all-zero weights give zero columns; "ud"
## delays that are whole samples (DT a power of 2) shift each element's contribution by them,
## to the bit. The cylinders do not read the y coordinates nor the discs the z coordinates,
## under laws that leave them out too (the y coordinates enter the "y" and "xy" laws and the
## radial weights).
%!test
%!  P = [0 0 9; 2.5 -1 7; -4 2 5]; cp = 1540; dt = 2^-6; nt = 900; s = [0.1 0.1 dt nt];
%!  m = [1 cp 0]; delay = sqrt (sum (P .^ 2, 2)) * 1000 / cp - 2;
%!  C = [-2.5 0.7 0.4; 1.5 -0.5 -0.3];
%!  shift = @(h, k) [zeros(k, columns (h)); h(1:end-k, :)];
%!  fam = families ();
%!  for k = 1:rows (fam)
%!    [f, ~, ~, g] = fam{k, :};
%!    label = func2str (f);
%!    h1 = f (P, arr_args (g, C(1, :), s, delay, m){:});
%!    h2 = f (P, arr_args (g, C(2, :), s, delay, m){:});
%!    assert (all (any (h1)) && all (any (h2)) && ! any ([h1(end-40:end, :); h2(end-40:end, :)](:)),
%!            label);
%!    tol = 1e-12 * max (abs ([h1(:); h2(:)]));
%!    h = f (P, arr_args (g, C, s, delay, m){:});
%!    assert (h, h1 + h2, tol);
%!    h = f (P, arr_args (g, C, s, delay, m, "off", 0, "off", [0 0], "ud", [0.7 -1.3], 0){:});
%!    assert (h, 0.7 * h1 - 1.3 * h2, tol);
%!    h = f (P, arr_args (g, C, s, delay, m, "x", 20, "x", [15 0], "ud", [0; 0], 0){:});
%!    assert (size (h), [nt rows(P)]);
%!    assert (! any (h(:)), label);
%!    h = f (P, arr_args (g, C, s, delay, m, "ud", [3 7] * dt){:});
%!    assert (isequal (h, shift (h1, 3) + shift (h2, 7)), label);
%!    methods = {"ud", [40; 11] * dt, "off", [0 0], "ud", [2 0.5], 0};
%!    h = f (P, arr_args (g, C, s, delay, m, methods{:}){:});
%!    assert (h, 2 * shift (h1, 40) + 0.5 * shift (h2, 11), tol);
%!  endfor
%!  moved = C; moved(:, 2) = [5; -3];
%!  for f = {@vemba_arr_cylind_f, @vemba_arr_cylind_d}
%!    methods = {"x", 20, "x", [15 -7], "ud", [0.7 1.1], 0.3};
%!    h = f{1} (P, arr_args ([1.2 2 6], C, s, delay, m, methods{:}){:});
%!    hm = f{1} (P, arr_args ([1.2 2 6], moved, s, delay, m, methods{:}){:});
%!    assert (any (h(:)) && isequal (hm, h), func2str (f{1}));
%!  endfor
%!  moved = C; moved(:, 3) = [4; -9];
%!  methods = {"xy", 20, "xy", [15 -7], "triangle", 0, 0};
%!  h = vemba_arr_circ (P, arr_args (0.8, C, s, delay, m, methods{:}){:});
%!  flat = C; flat(:, 3) = 0;
%!  assert (any (h(:)));
%!  assert (isequal (vemba_arr_circ (P, arr_args (0.8, moved, s, delay, m, methods{:}){:}), h));
%!  assert (isequal (vemba_arr_circ (P, arr_args (0.8, flat, s, delay, m, methods{:}){:}), h));

## A linear array of 16 narrow elements along x, focused "x" at F = 30 mm, over an aperture of
## 30 mm. At the focus every element centre's wave arrives at sqrt(xmax^2 + F^2) / cp, and the
## cells of element i arrive within the distances from the focus of the nearest point and the
## farthest corner of the element, less that of its centre: one pulse of a few samples, holding
## the whole area of the unfocused response (focusing moves samples, not amplitudes) in a small
## part of its duration. The peak over a line of points through the focus, along x and along z,
## lies at the focus. Steered "x" by theta instead, the array sends a short pulse to a far point
## in the direction theta, from the z axis toward +x, and there its peak over directions lies.
%!test
%!  N = 16; pitch = 2; a = 0.2; b = 1; F = 30; cp = 1500; dt = 0.02; nt = 400;
%!  xc = ((0:N-1)' - (N-1)/2) * pitch; C = [xc, zeros(N, 2)]; xmax = max (abs (xc));
%!  s = [0.05 0.05 dt nt]; m = [1 cp 0];
%!  T = @(z) sqrt (xmax^2 + z .^ 2) * 1000 / cp;    # arrival of the centres' waves on the axis
%!  delay = T (F) - 200 * dt;
%!  h = vemba_arr_rect ([0 0 F], arr_args ([a b], C, s, delay, m, "x", F){:});
%!  h0 = vemba_arr_rect ([0 0 F], arr_args ([a b], C, s, delay, m, "off", F){:});
%!  near = sqrt (max (abs (xc) - a/2, 0) .^ 2 + F^2) - hypot (xc, F);
%!  far = sqrt ((abs (xc) + a/2) .^ 2 + b^2/4 + F^2) - hypot (xc, F);
%!  first = (T (F) + min (near) * 1000 / cp - delay) / dt;
%!  last = (T (F) + max (far) * 1000 / cp - delay) / dt;
%!  k = find (h) - 1; k0 = find (h0) - 1;
%!  assert (k(1) >= floor (first) && k(end) <= ceil (last));
%!  assert (ceil (last) - floor (first) <= 5 && k0(end) - k0(1) > 50);
%!  assert (sum (h), sum (h0), 1e-12 * sum (h0));
%!  assert (max (h) > 4 * max (h0));
%!  x = (-5:5)';
%!  H = vemba_arr_rect ([x, 0*x, F + 0*x], arr_args ([a b], C, s, delay, m, "x", F){:});
%!  [~, i] = max (max (H));
%!  assert (x(i), 0);
%!  z = (20:2.5:40)';
%!  H = vemba_arr_rect ([0*z, 0*z, z], arr_args ([a b], C, s, T (z) - 200 * dt, m, "x", F){:});
%!  [~, i] = max (max (H));
%!  assert (z(i), F);
%!  theta = 20; far = 2000; angles = (-30:10:30)';
%!  P = far * [sind(angles), 0*angles, cosd(angles)];
%!  H = vemba_arr_rect (P, arr_args ([a b], C, [0.05 0.05 dt 1200], (far - 10) * 1000 / cp, m,
%!                                   "off", 0, "x", [theta 0]){:});
%!  [~, i] = max (max (H));
%!  assert (angles(i), theta);
%!  k = find (H(:, i));
%!  assert (k(end) - k(1) <= 10);

## The threaded twins give the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy, with one delay or one per point, for every kind of law (the last
## two calls, whose columns start just before the points' distance from the origin, put some
## cells before the start).
%!test
%!  nt = 300; dt = 0.05; cp = 1540;
%!  C = [-3 -0.5 0; -1 0.5 0.2; 1 0 -0.1; 3 0.25 0];
%!  calls = {{"x", 12, "off", [0 0], "off", 0, 0}
%!           {"xy", 8, "xy", [10 -5], "gauss", 0, 1.5}
%!           {"ud", [0.2 -0.1 0.4 0], "x", [-8 0], "ud", [1 0.5 -0.25 2], 0}
%!           {"x+y", 2, "y", [0 15], "raised", 0, 0.3}};
%!  fam = families ();
%!  for p = 1:rows (fam)
%!    [f, fp, ~, g] = fam{p, :};
%!    for no = [0 1 7]
%!      P = [linspace(-6, 6, no)', linspace(2, -2, no)', linspace(4, 20, no)'];
%!      delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 0.5};
%!      for alpha = [0 0.5]
%!        s = [0.25 0.25 dt nt];
%!        if (alpha > 0)
%!          s(1:2) = 0.5;                         # one pulse per cell: keep the cells few
%!        endif
%!        for c = 1:numel (calls)
%!          d = delays{1 + (c > 2)};
%!          args = arr_args (g, C, s, d, [1 cp alpha], calls{c}{:});
%!          [h, err] = f (P, args{:}, "ignore");
%!          assert (size (h), [nt no]);
%!          assert (no == 0 || any (h(:) != 0));
%!          assert (err, -3 * (no > 0 && c > 2));
%!          for cpus = [1 2 3 no+5]
%!            [hp, errp] = fp (P, args{:}, cpus, "ignore");
%!            assert (isequal (hp, h) && isequal (errp, err), ...
%!                    sprintf ("%s, call %d, no = %d, alpha = %g, cpus = %d", func2str (fp), c, ...
%!                             no, alpha, cpus));
%!          endfor
%!        endfor
%!      endfor
%!    endfor
%!  endfor

## Bad calls and their messages, arguments tested in order; Octave shows a plug-in's error text
## after "<name>: ". The shapes' texts differ between the plug-ins.
%!test
%!  P = [0 0 10; 1 1 10]; C = [-1 0 0; 1 0 0]; s = [0.5 0.5 0.05 400]; m = [1 1500 0];
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  rect = [{P}, arr_args([1 2], C, s, 0, m, "x", 20)];
%!  circ = with (rect, 2, 0.5);
%!  cyl = with (rect, 2, [1 2 6]);
%!  wide = with (cyl, 2, [1 12.5 6]);                # b > 2R
%!  ud = "The length of argument 12 (apodization vector) must be the same as the number of array elements!";
%!  cases = {
%!    "vemba_arr_rect", 1, rect(1:12), "vemba_arr_rect requires 13 or 14 input arguments!"
%!    "vemba_arr_rect", 1, [rect, {"stop", 1}], "vemba_arr_rect requires 13 or 14 input arguments!"
%!    "vemba_arr_rect", 3, rect, "Too many output arguments for vemba_arr_rect!"
%!    "vemba_arr_rect_p", 1, rect, "vemba_arr_rect_p requires 14 or 15 input arguments!"
%!    "vemba_arr_rect_p", 3, [rect, {2}], "Too many output arguments for vemba_arr_rect_p!"
%!    "vemba_arr_circ", 3, circ, "Too many output arguments for vemba_arr_circ !"
%!    "vemba_arr_circ_p", 3, [circ, {2}], "Too many output arguments for vemba_arr_circ_p !"
%!    "vemba_arr_cylind_f", 1, cyl(1:12), "vemba_arr_cylind_f requires 13 or 14 input arguments!"
%!    "vemba_arr_cylind_d_p", 1, [cyl, {2, "stop", 1}], "vemba_arr_cylind_d_p requires 14 or 15 input arguments!"
%!    "vemba_arr_cylind_d", 3, cyl, "Too many output arguments for vemba_arr_cylind_d!"
%!    "vemba_arr_rect", 1, with(rect, 1, P(:, 1:2)), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "vemba_arr_rect", 1, with(rect, 2, [1 2 3]), "Argument 2 must be a vector of length 2!"
%!    "vemba_arr_rect", 1, with(rect, 2, [1 NaN]), "Argument 2 must hold finite element sides!"
%!    "vemba_arr_rect", 1, with(rect, 2, single([1 2])), "Argument 2 must be a double matrix!"
%!    "vemba_arr_circ", 1, with(circ, 2, [1 1]), "Argument 2 must be a scalar!"
%!    "vemba_arr_circ", 1, with(circ, 2, 1e200), "Argument 2 must hold a finite element radius!"
%!    "vemba_arr_cylind_f", 1, with(cyl, 2, [1 2]), "Argument 2 must be a vector of length 3!"
%!    "vemba_arr_cylind_d", 1, with(cyl, 2, [1 Inf 6]), "Argument 2 must hold a finite element size and radius!"
%!    "vemba_arr_rect", 1, with(rect, 3, C(:, 1:2)), "Argument 3  must a (number of array elements) x 3 matrix!"
%!    "vemba_arr_circ", 1, with(circ, 3, C(:, 1:2)), "Argument 3 must a (number of array elements) x 3 matrix!"
%!    "vemba_arr_circ_p", 1, [with(circ, 3, [C C]), {2}], "Argument 3 must a (number of array elements) x 3 matrix!"
%!    "vemba_arr_cylind_f", 1, with(cyl, 3, [C C]), "Argument 3  must a (number of array elements) x 3 matrix!"
%!    "vemba_arr_rect", 1, with(rect, 3, int32(C)), "Argument 3 must be a double matrix!"
%!    "vemba_arr_rect", 1, with(rect, 4, s(1:3)), "Argument 4 must be a vector of length 4!"
%!    "vemba_arr_rect", 1, with(rect, 4, [0.5 0 0.05 400]), "Argument 4 must hold positive finite cell sizes dx and dy!"
%!    "vemba_arr_rect", 1, with(rect, 3, [Inf 0 0; 1 0 0]), "Argument 4 holds cell sizes dx and dy too small for the elements!"
%!    "vemba_arr_cylind_d", 1, with(cyl, 4, [0.5 1e-20 0.05 400]), "Argument 4 holds cell sizes dx and dy too small for the elements!"
%!    "vemba_arr_rect", 1, with(rect, 5, [0 0 0]), "Argument 5 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "vemba_arr_rect", 1, with(rect, 6, m(1:2)), "Argument 6 must be a vector of length 3!"
%!    "vemba_arr_rect", 1, with(rect, 7, 1), "Argument 7 must be a string"
%!    "vemba_arr_rect", 1, with(rect, 7, "X"), "Unknown focusing method!"
%!    "vemba_arr_rect", 1, with(with(rect, 7, "bogus"), 8, [1 2]), "Argument 8  must be a scalar!"
%!    "vemba_arr_rect", 1, with(rect, 8, [20 20]), "Argument 8  must be a scalar!"
%!    "vemba_arr_circ", 1, with(circ, 8, [20 20]), "Argument 8 to must be a scalar!"
%!    "vemba_arr_cylind_f", 1, with(with(cyl, 7, "off"), 8, []), "Argument 8 must be a scalar!"
%!    "vemba_arr_cylind_d_p", 1, [with(cyl, 8, [1 2]), {2}], "Argument 8 must be a scalar!"
%!    "vemba_arr_rect", 1, with(with(rect, 7, "ud"), 8, "ab"), "Argument 8 must be a double matrix!"
%!    "vemba_arr_rect", 1, with(rect, 9, {"x"}), "Argument 9 must be a string"
%!    "vemba_arr_rect", 1, with(rect, 9, "z"), "Unknown beamsteering method!"
%!    "vemba_arr_cylind_d", 1, with(cyl, 9, "z"), "Unknown beamsteering  method!"
%!    "vemba_arr_cylind_d_p", 1, [with(cyl, 9, "z"), {2}], "Unknown beamsteering method!"
%!    "vemba_arr_rect", 1, with(rect, 10, 5), "Argument 10 must be a vector of length 2!"
%!    "vemba_arr_cylind_d", 1, with(cyl, 10, 5), "Argument 10 must be a vector of length 2!"
%!    "vemba_arr_cylind_f", 1, with(cyl, 10, 5), "Argument 10  must be a vector of length 2!"
%!    "vemba_arr_cylind_d_p", 1, [with(cyl, 10, [1 2 3]), {2}], "Argument 10  must be a vector of length 2!"
%!    "vemba_arr_rect", 1, with(rect, 11, 0), "Argument 11 must be a string"
%!    "vemba_arr_rect", 1, with(rect, 11, "Off"), "Unknown apodization!"
%!    "vemba_arr_rect_p", 1, [with(rect, 11, "hann"), {2}], "Unknown apodization!"
%!    "vemba_arr_circ", 1, with(circ, 11, "hann"), "Unknown apodization method!"
%!    "vemba_arr_cylind_f", 1, with(cyl, 11, "hann"), "Unknown apodization method!"
%!    "vemba_arr_rect", 1, with(with(rect, 11, "ud"), 12, [1 2 3]), ud
%!    "vemba_arr_cylind_d_p", 1, [with(cyl, 11, "ud"), {2}], ud
%!    "vemba_arr_rect", 1, with(rect, 13, [1 2]), "Argument 13 must be a scalar"
%!    "vemba_arr_circ_p", 1, [with(circ, 13, []), {2}], "Argument 13 must be a scalar"
%!    "vemba_arr_rect", 1, [rect, {3}], "Argument 14 must be a string"
%!    "vemba_arr_rect", 1, [rect, {"Stop"}], "Unknown error level!"
%!    "vemba_arr_rect_p", 1, [rect, {[1 2]}], "Argument 14 must be a scalar!"
%!    "vemba_arr_rect_p", 1, [rect, {0.5}], "Argument 14 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_arr_circ_p", 1, [circ, {int8(2)}], "Argument 14 must be a double matrix!"
%!    "vemba_arr_rect_p", 1, [rect, {2, 15}], "Argument 15 must be a string"
%!    "vemba_arr_cylind_f_p", 1, [cyl, {2, "loud"}], "Unknown error level!"
%!    "vemba_arr_cylind_f", 1, wide, "Error in vemba_arr_cylind_f: the y-size, b, must be less than the diameter 2R!"
%!    "vemba_arr_cylind_f_p", 1, [wide, {2}], "Error in vemba_arr_cylind_f: the y-size, b, must be less than the diameter 2R!"
%!    "vemba_arr_cylind_d", 1, wide, "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!"
%!    "vemba_arr_cylind_d_p", 1, [wide, {3}], "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!"
%!    "vemba_arr_cylind_f", 1, with(wide, 13, [1 2]), "Argument 13 must be a scalar"
%!    "vemba_arr_cylind_d", 1, [wide, {"loud"}], "Unknown error level!"
%!    "vemba_arr_cylind_f_p", 1, [wide, {0}], "Argument 14 must be larger or equal to 1 (min number of CPUs)!"
%!  };
%!  expect_messages (cases);
%!  ## With "ud" focusing a delay vector of another length first prints a line of its own.
%!  for c = {{@vemba_arr_rect, rect}, {@vemba_arr_circ_p, [circ, {2}]}, {@vemba_arr_cylind_d, cyl}}
%!    [f, args] = c{1}{:};
%!    args = with (with (args, 7, "ud"), 8, [1 2 3]);
%!    msg = "";
%!    out = evalc ("try, f (args{:}); catch err, msg = err.message; end_try_catch");
%!    assert (out, "The time delay vector (argument 8) for user defined ('ud') focusing\n");
%!    assert (msg, [func2str(f) ": delays must have the same length as the number of array elements.!"]);
%!  endfor
%!  ## b = 2R is a half cylinder; b > 2R passes without a point or an element, and an element
%!  ## matrix without rows gives zero columns for every shape.
%!  for f = {@vemba_arr_cylind_f, @vemba_arr_cylind_d}
%!    assert (any (f{1} (with (cyl, 2, [1 12 6]){:})(:)));
%!    assert (size (f{1} (zeros (0, 3), wide{2:end})), [400 0]);
%!    assert (f{1} (with (wide, 3, zeros (0, 3)){:}), zeros (400, 2));
%!  endfor
%!  assert (vemba_arr_cylind_d_p (zeros (0, 3), wide{2:end}, 4), zeros (400, 0));
%!  for c = {{@vemba_arr_rect, rect}, {@vemba_arr_circ, circ}, {@vemba_arr_rect_p, [rect, {2}]}}
%!    [f, args] = c{1}{:};
%!    assert (f (with (args, 3, zeros (0, 3)){:}), zeros (400, 2));
%!  endfor

## The help texts give the synopsis.
%!test
%!  geometry = {"[A B]", "R", "[A B R]", "[A B R]"};
%!  kinds = {"rect", "circ", "cylind_f", "cylind_d"};
%!  for k = 1:numel (kinds)
%!    for suffix = {"", "_p"}
%!      name = ["vemba_arr_" kinds{k} suffix{1}];
%!      text = regexprep (evalc (["help " name]), "\\s+", " ");
%!      head = sprintf ("[H, ERR] = %s(P, %s, C, [DX DY DT NT], DELAY, [V CP ALPHA],", name, geometry{k});
%!      assert (! isempty (strfind (text, head)), name);
%!      assert (! isempty (strfind (text, "CTRL-C pressed!")), name);
%!    endfor
%!  endfor
