## Tests of the annular array plug-ins vemba_arr_annu and vemba_arr_annu_p, run by run_test.m
## with the toolbox folder on the path. The references are built from vembacirc: the SIR of a
## disc, a ring as the difference of two discs.

## h moved s samples later (earlier for s < 0), cut to its rows; nothing for a shift that is not
## a finite number.
%!function out = move (h, s)
%!  nt = rows (h);
%!  out = zeros (size (h));
%!  if (isfinite (s))
%!    out(max (1, 1+s):min (nt, nt+s), :) = h(max (1, 1-s):min (nt, nt-s), :);
%!  endif
%!endfunction

## The unmoved SIRs of the elements of the radii r = [r0 r1 r2 ...], from vembacirc: E{1} the
## centre disc (zero for r0 = 0), E{j+1} the disc r(2j) minus the disc r(2j-1), that is
## r(2*j+1) and r(2*j) of the 1-based vector.
%!function E = elements (P, r, s, delay, m)
%!  disc = @(R) vembacirc (P, R, s, delay, m, "ignore");
%!  E = {disc(r(1))};
%!  for j = 1:fix ((numel (r) + 1) / 2) - 1
%!    E{end+1} = disc (r(2*j+1)) - disc (r(2*j));
%!  endfor
%!endfunction

## The mean radii of the elements of r = [r0 r1 r2 ...]: r0/2, then (r(2j-1) + r(2j))/2.
%!function A = mean_radii (r)
%!  j = 1:fix ((numel (r) + 1) / 2) - 1;
%!  A = [r(1)/2, (r(2*j) + r(2*j+1)) / 2];
%!endfunction

## The element vector x padded to n entries with NaN: entries past the last element are not read.
%!function v = padded (x, n)
%!  v = [x, NaN(1, n - numel (x))];
%!endfunction

%!function a = with_arg (a, k, v)
%!  a{k} = v;
%!endfunction

## A single disc with everything "off" is vembacirc one sample later, its last sample dropped:
## lossless and lossy, one delay or one per point, columns cut inside the responses (cells
## reported out of bounds, the last sample of vembacirc not 0), cells of several sizes.
%!test
%!  P = [0 0 10; 1.5 -0.5 8; 4 2 6]; cp = 1500; dt = 0.02;
%!  near = sqrt (max (hypot (P(:,1), P(:,2)) - 3, 0) .^ 2 + P(:,3) .^ 2);
%!  cases = {
%!    3,   [0.1 0.1 dt 200], near * 1000 / cp - 0.3, 0,   false
%!    3,   [0.1 0.1 dt 200], 3.5,                    0,   false
%!    3,   [0.1 0.1 dt 60],  near * 1000 / cp - 0.3, 0,   true
%!    2.2, [0.2 0.1 dt 200], near * 1000 / cp - 0.3, 0,   false
%!    3,   [0.3 0.3 dt 200], near * 1000 / cp - 0.3, 0.5, false
%!    3,   [0.3 0.3 dt 60],  near * 1000 / cp - 0.3, 0.5, true
%!  };
%!  for k = 1:rows (cases)
%!    [R, s, delay, alpha, cut] = cases{k, :};
%!    m = [1.2 cp alpha];
%!    [h, err] = vemba_arr_annu (P, R, s, delay, m, "off", 0, "off", 0, 0, "ignore");
%!    [c, errc] = vembacirc (P, R, s, delay, m, "ignore");
%!    label = sprintf ("row %d", k);
%!    assert (size (h), [s(4) 3]);
%!    assert (all (h(1, :) == 0) && err == errc && errc == -3 * cut, label);
%!    assert (! cut || any (c(end, :) != 0), label);
%!    assert (h(2:end, :), c(1:end-1, :), 1e-10 * max (abs (c(:))));
%!  endfor

## Rings are differences of discs, each element moved one sample: no centre disc, a disc and a
## ring, two rings, radii as a column; a ring given outside in is the negative of the ring.
%!test
%!  P = [0 0 9; 1 -2 7; 5 0 5]; s = [0.1 0.1 0.02 300]; cp = 1500; m = [1 cp 0];
%!  delay = P(:, 3) * 1000 / cp - 0.4;
%!  for c = {[0 1 2.5], [1.2 2 3], [1 1.5 2.5 3 4], [0 0.6 1.4 2.2 3.6]', [0.8 2.5 1.5]}
%!    r = c{1};
%!    h = vemba_arr_annu (P, r, s, delay, m, "off", 0, "off", 0, 0);
%!    E = elements (P, r, s, delay, m);
%!    ref = move (sum (cat (3, E{:}), 3), 1);
%!    assert (any (ref(:) != 0));
%!    assert (max (abs (h(:) - ref(:))) < 1e-10 * max (abs (ref(:))), mat2str (r));
%!  endfor
%!  inside_out = vemba_arr_annu (P, [0 2.5 1.5], s, delay, m, "off", 0, "off", 0, 0);
%!  ring = vemba_arr_annu (P, [0 1.5 2.5], s, delay, m, "off", 0, "off", 0, 0);
%!  assert (isequal (inside_out, -ring));

## An even count: the last radius enters no element, not even the reference radius, but its disc
## is sampled, so its cells outside the column are reported ("warn": a line each and -2; "stop",
## the default: one line and an error with an empty text).
%!test
%!  P = [0 0 8; 2 1 6]; s = [0.2 0.2 0.05 80]; cp = 1500; m = [1 cp 0];
%!  delay = P(:, 3) * 1000 / cp - 0.5;
%!  r = [1 1.5 2.5 3 4];
%!  for c = {{"off", 0, 0, "off", 0}, {"on", 15, 15, "triangle", 0}, ...
%!           {"ud", [0.3 -0.1 0.8 0 0], [0.3 -0.1 0.8 0 0 7], "raised", 0.4}}
%!    [fm, fodd, feven, am, p] = c{1}{:};
%!    [odd, err] = vemba_arr_annu (P, r, s, delay, m, fm, fodd, am, [], p, "warn");
%!    assert (any (odd(:) != 0) && err == 0, fm);
%!    out = evalc (["[even, err] = vemba_arr_annu (P, [r 12], s, delay, m, fm, feven, am, ", ...
%!                  "[], p, 'warn');"]);
%!    assert (isequal (even, odd) && err == -2, fm);
%!    lines = '^(SIR out of bounds \(offset = \d+ samples\)\n)+$';
%!    assert (! isempty (regexp (out, lines, "once")), fm);
%!  endfor
%!  args = {P, [r 12], s, delay, m, "off", 0, "off", 0, 0};
%!  out = evalc ("msg = call_message (@vemba_arr_annu, 1, args);");
%!  assert (numel (strfind (out, "SIR out of bounds")), 1);
%!  assert (ischar (msg) && isempty (strtrim (msg)));

## "ud" focusing moves element j by fix(w/dt) + 1 samples, later or earlier; samples moved out of
## the column are dropped, and an element moved beyond it, or by a delay that is not a number,
## gives nothing; none of it is an error. The third delay belongs to no element.
%!test
%!  P = [0 0 8; 1 0.5 6]; dt = 0.0625; nt = 64; s = [0.1 0.1 dt nt]; cp = 1500; m = [1 cp 0];
%!  delay = P(:, 3) * 1000 / cp - 20 * dt;        # responses from about sample 20 to 35
%!  r = [1 1.5 2.5];
%!  E = elements (P, r, s, delay, m);
%!  for k = {[0 0], [0.5 -0.5], [2.75 -1], [-1.5 -3.25], [13.5 -25], [nt-1.5 -40], [nt+4 0], ...
%!           [0 -(nt+7)], [NaN 1], [Inf -Inf]}
%!    w = k{1} * dt;
%!    [h, err] = vemba_arr_annu (P, r, s, delay, m, "ud", [w NaN], "off", 0, 0);
%!    ref = move (E{1}, fix (w(1) / dt) + 1) + move (E{2}, fix (w(2) / dt) + 1);
%!    assert (max (abs (h(:) - ref(:))) < 1e-10 * max (abs ([E{:}](:))), mat2str (k{1}));
%!    assert (err, 0);
%!  endfor
%!  assert (all (any (E{2}(1:24, :) != 0)));      # -25 dt drops a part of the ring

## Focusing "on" is "ud" with the delays (sqrt(Aref^2 + F^2) - sqrt(A_j^2 + F^2)) * 1000/cp of
## the mean radii, Aref the last one's: rings, no centre disc, a single disc, an even count,
## F = 0.
%!test
%!  P = [0 0 30; 1 0 20; 0.5 2 12]; s = [0.2 0.2 0.01 300]; cp = 1480; m = [1 cp 0];
%!  delay = P(:, 3) * 1000 / cp - 0.3;
%!  for c = {{[1 1.5 2.5 3 4], 30}, {[0 1 2 2.5 3.5], 20}, {2, 10}, {[1 1.5 2.5 3], 15}, ...
%!           {[1.2 2 3], 0}}
%!    [r, F] = c{1}{:};
%!    A = mean_radii (r);
%!    w = (sqrt (A(end)^2 + F^2) - sqrt (A .^ 2 + F^2)) * 1000 / cp;
%!    on = vemba_arr_annu (P, r, s, delay, m, "on", F, "off", 0, 0);
%!    ud = vemba_arr_annu (P, r, s, delay, m, "ud", padded (w, numel (r)), "off", 0, 0);
%!    assert (isequal (on, ud) && any (on(:) != 0), mat2str (r));
%!  endfor

## The apodization laws are "ud" weights of the mean radii, A_j / Aref; "ud" weights scale each
## element of the vembacirc reference; with "on" focusing they apply to the moved elements.
%!test
%!  P = [0 0 10; 2 1 7]; s = [0.1 0.1 0.02 250]; cp = 1500; m = [1 cp 0];
%!  delay = P(:, 3) * 1000 / cp - 0.2;
%!  laws = {
%!    "triangle", 0,   @(A, R, p) 1 - abs (A) / R
%!    "gauss",    0.7, @(A, R, p) exp (-(A * p .* A) / R^2)
%!    "raised",   0.3, @(A, R, p) cos (pi * A / R) + p
%!    "simply",   0,   @(A, R, p) 1 - A .^ 2 / R^2
%!    "clamped",  0,   @(A, R, p) (1 - A .^ 2 / R^2) .^ 2
%!  };
%!  for c = {[1 1.5 2.5 3 4], [0 1 2 2.5 3.5], [1 1.5 2.5 3]}
%!    r = c{1};
%!    A = mean_radii (r);
%!    E = elements (P, r, s, delay, m);
%!    for k = 1:rows (laws)
%!      [name, p, law] = laws{k, :};
%!      wt = law (A, A(end), p);
%!      h = vemba_arr_annu (P, r, s, delay, m, "off", 0, name, "not read", p);
%!      ud = vemba_arr_annu (P, r, s, delay, m, "off", 0, "ud", padded (wt, numel (r)), 0);
%!      assert (max (abs (h(:) - ud(:))) <= 1e-12 * max (abs (ud(:))), [name " " mat2str(r)]);
%!      ref = move (sum (cat (3, E{:}) .* reshape (wt, 1, 1, []), 3), 1);
%!      assert (max (abs (ud(:) - ref(:))) < 1e-10 * max (abs ([E{:}](:))), [name " " mat2str(r)]);
%!    endfor
%!  endfor
%!  h = vemba_arr_annu (P, [1 1.5 2.5], s, delay, m, "on", 12, "gauss", 0, 0.7);
%!  A = mean_radii ([1 1.5 2.5]);
%!  F = (sqrt (A(end)^2 + 144) - sqrt (A .^ 2 + 144)) * 1000 / cp;
%!  wt = laws{2, 3} (A, A(end), 0.7);
%!  ud = vemba_arr_annu (P, [1 1.5 2.5], s, delay, m, "ud", [F 0], "ud", [wt 0], 0);
%!  assert (h, ud, 1e-12 * max (abs (ud(:))));

## No radius: all-zero columns and no error, whatever the focusing and the apodization.
%!test
%!  P = [0 0 10; 1 1 10]; s = [0.1 0.1 0.02 50]; m = [1 1500 0.5];
%!  for r = {[], zeros(1, 0), zeros(0, 1)}
%!    for c = {{"off", 0, "off", 0}, {"on", 20, "triangle", 0}, {"ud", [], "ud", []}}
%!      [fm, fp, am, aw] = c{1}{:};
%!      [h, err] = vemba_arr_annu (P, r{1}, s, 0, m, fm, fp, am, aw, 0.5);
%!      assert (isequal (h, zeros (50, 2)) && err == 0, fm);
%!      [h, err] = vemba_arr_annu_p (P, r{1}, s, 0, m, fm, fp, am, aw, 0.5, 2);
%!      assert (isequal (h, zeros (50, 2)) && err == 0, fm);
%!    endfor
%!  endfor

## The threaded twin gives the same bits, and the same error value, for any number of CPUs and
## points, lossless and lossy (coarse cells), with one delay or one per point.
%!test
%!  r = [1 1.5 2.5 3 4]; nt = 256; dt = 0.05; cp = 1540;
%!  for no = [0 1 7]
%!    P = [linspace(-6, 6, no)', linspace(2, -2, no)', linspace(4, 20, no)'];
%!    delays = {1, sqrt(sum(P .^ 2, 2)) * 1000 / cp - 2};
%!    for alpha = [0 0.5]
%!      s = [0.2 0.2 dt nt];
%!      if (alpha > 0)
%!        s(1:2) = 0.5;
%!      endif
%!      for d = delays
%!        args = {P, r, s, d{1}, [1 cp alpha], "on", 15, "gauss", 0, 0.8};
%!        [h, err] = vemba_arr_annu (args{:}, "ignore");
%!        assert (size (h), [nt no]);
%!        assert (no == 0 || any (h(:) != 0));
%!        for cpus = [1 2 3 no+5]
%!          [hp, errp] = vemba_arr_annu_p (args{:}, cpus, "ignore");
%!          assert (isequal (hp, h) && isequal (errp, err), ...
%!                  sprintf ("no = %d, alpha = %g, cpus = %d", no, alpha, cpus));
%!        endfor
%!      endfor
%!    endfor
%!  endfor

## Bad calls and their messages. Octave shows a plug-in's error text after "<name>: ".
%!test
%!  P = [0 0 10; 1 1 10];
%!  a = {P, [1 1.5 2.5], [0.5 0.5 0.05 400], 0, [1 1500 0], "off", 20, "off", 0, 0};
%!  cases = {
%!    "vemba_arr_annu", 1, a(1:9), "vemba_arr_annu requires 10 or 11 input arguments!"
%!    "vemba_arr_annu", 3, [a {"stop", 1}], "vemba_arr_annu requires 10 or 11 input arguments!"
%!    "vemba_arr_annu", 3, a, "Too many output arguments for vemba_arr_annu!"
%!    "vemba_arr_annu", 1, with_arg(a, 1, P(:, 1:2)), "Argument 1 to vemba_arr_annu must be a (number of observation points) x 3 matrix!"
%!    "vemba_arr_annu", 1, with_arg(a, 2, [1 2; 3 4]), "Argument 2 must a vector (number of array elements)"
%!    "vemba_arr_annu", 1, with_arg(a, 2, [1 NaN 2]), "Argument 2 must hold finite radii!"
%!    "vemba_arr_annu", 1, with_arg(a, 3, [1e-20 0.5 0.05 400]), "Argument 3 holds cell sizes dx and dy too small for the radii!"
%!    "vemba_arr_annu", 1, with_arg(a, 7, [20 30]), "Argument 7 must be a scalar!"
%!    "vemba_arr_annu", 1, with_arg(a, 6, "On"), "Unknown focusing method!"
%!    "vemba_arr_annu", 1, [a(1:7) {"ud", [1 1], 0}], "The length of argument 9 (apodization vector) must be the same as the number of array elements!"
%!    "vemba_arr_annu", 1, with_arg(a, 10, []), "Argument 10 must be a scalar"
%!    "vemba_arr_annu", 1, with_arg(a, 10, [1 2]), "Argument 10 must be a scalar"
%!    "vemba_arr_annu_p", 1, a, "vemba_arr_annu_p requires 11 or 12 input arguments!"
%!    "vemba_arr_annu_p", 3, [a {2}], "Too many output arguments for vemba_arr_annu_p!"
%!    "vemba_arr_annu_p", 1, [with_arg(a, 1, P') {2}], "Argument 1 to vemba_arr_annu must be a (number of observation points) x 3 matrix!"
%!    "vemba_arr_annu_p", 1, [with_arg(a, 10, "0") {2}], "Argument 10 must be a double matrix!"
%!    "vemba_arr_annu_p", 1, [a {0.5}], "Argument 11 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_arr_annu_p", 1, [a {2, "Stop"}], "Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## "ud" focusing with a delay vector of another length prints a line, then raises the rest.
%!  line = "The time delay vector (argument 7) for user defined ('ud') focusing\n";
%!  text = "delays must have the same length as the number of array elements.!";
%!  bad = [a(1:5) {"ud", [0 0], "off", 0, 0}];
%!  for c = {{"vemba_arr_annu", bad}, {"vemba_arr_annu_p", [bad {2}]}}
%!    [name, args] = c{1}{:};
%!    out = evalc ("msg = call_message (str2func (name), 1, args);");
%!    assert (out, line, name);
%!    assert (msg, [name ": " text]);
%!  endfor
%!  ## Good calls nearby raise nothing: columns, "ud" vectors of the radii's length, a truncated
%!  ## CPU count, weights that are not read.
%!  good = {P, [1 1.5 2.5]', [0.5 0.5 0.05 400]', [0; 0], [1; 1500; 0], "ud", [0; 0.1; 9], ...
%!          "ud", [1; 0.5; 9], 0};
%!  assert (call_message (@vemba_arr_annu, 2, [good {"warn"}]), "");
%!  assert (call_message (@vemba_arr_annu_p, 2, [with_arg(a, 9, {}) {1.9, "ignore"}]), "");

## The help texts give the synopsis.
%!test
%!  for c = {{"vemba_arr_annu", "[H, ERR] = vemba_arr_annu(P, RADII, [DX DY DT NT], DELAY,"},
%!           {"vemba_arr_annu_p", "FOC_MET, FOC_PAR, APOD_MET, APOD, PAR, N_CPU, ERR_LEVEL)"}}
%!    text = regexprep (evalc (["help " c{1}{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, c{1}{2})), c{1}{1});
%!    assert (! isempty (strfind (text, "CTRL-C pressed!")), c{1}{1});
%!  endfor
