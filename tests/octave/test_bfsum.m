## Tests of the delay-and-sum plug-ins bfsum and bfsum_arr, run by run_test.m with the toolbox
## folder on the path.

## bfsum: one unit impulse per column at round_even (((r * 1000) / cp - delay) / dt), for one
## delay and for one per point (a row or a column); halves go to the even neighbour.
%!test
%!  P = [0 0 10; 3 4 12; -2 1 7.5; 0 0 2.5; 0 0 3.5]; dt = 0.02; nt = 900; cp = 1540;
%!  r = sqrt ((P(:, 1) .^ 2 + P(:, 2) .^ 2) + P(:, 3) .^ 2);
%!  for delay = {0.25, [0.5; 1; 0; 0.1; 0.2], [0.5 1 0 0.1 0.2]}
%!    d = delay{1}(:);
%!    k = round_even (((r * 1000) / cp - d) / dt);
%!    H = zeros (nt, rows (P));
%!    H(sub2ind (size (H), k + 1, (1:rows (P))')) = 1;
%!    [h, err] = bfsum (P, [dt nt], delay{1}, cp);
%!    assert (isequal (h, H) && err == 0);
%!  endfor
%!  h = bfsum ([0 0 2.5; 0 0 3.5; 0 0 4.5], [1 10], 0, 1000);
%!  assert (find (h) - 1, [2; 10 + 4; 20 + 4]);

## Shapes: NT truncated toward zero, no points, no samples.
%!test
%!  assert (size (bfsum ([0 0 5], [1 100.9], 0, 1000)), [100 1]);
%!  assert (size (bfsum (zeros (0, 3), [1 64], 0, 1000)), [64 0]);
%!  [h, err] = bfsum (zeros (0, 3), [1 64], zeros (0, 1), 1000, "warn");
%!  assert (size (h), [64 0]);
%!  assert (err, 0);
%!  out = evalc ("[h, err] = bfsum ([0 0 5; 0 0 8], [1 0], 0, 1000, 'warn');");
%!  assert (out, "Delay out of bounds (offset = 6 samples)\nDelay out of bounds (offset = 9 samples)\n");
%!  assert (size (h), [0 2]);
%!  assert (err, -2);

## Out of bounds: "warn" prints the offset and leaves that column zero, "ignore" is silent, and
## "stop" (the default) prints the line and raises an error with empty text.
%!test
%!  P = [0 0 5; 0 0 12; 0 0 1]; args = {P, [1 10], [0; 0; 4], 1000};
%!  out = evalc ("[h, err] = bfsum (args{:}, 'warn');");
%!  assert (out, "Delay out of bounds (offset = 3 samples)\nDelay out of bounds (offset = -3 samples)\n");
%!  assert (err, -2);
%!  H = zeros (10, 3); H(6, 1) = 1;
%!  assert (isequal (h, H));
%!  out = evalc ("[h, err] = bfsum (args{:}, 'ignore');");
%!  assert (out, "");
%!  assert (err, -3);
%!  assert (isequal (h, H));
%!  for level = {{}, {"stop"}}
%!    out = evalc ("try, bfsum (args{:}, level{1}{:}); msg = []; catch e, msg = e.message; end");
%!    assert (out, "Delay out of bounds (offset = 3 samples)\n");
%!    assert (ischar (msg) && isempty (strtrim (msg)));
%!  endfor

## bfsum_arr with every method "off" and one element at the origin is bfsum.
%!test
%!  P = [3 4 0; 0 2 2; -1 12 6; 2 2 9]; off = {"off", 0, "off", [0 0], "off", 0, 0};
%!  for delay = {0.75, [0.5 1 0 2.25]}
%!    h = bfsum_arr (P, [0 0 0], [0.1 200], delay{1}, 1540, off{:});
%!    assert (isequal (h, bfsum (P, [0.1 200], delay{1}, 1540)));
%!  endfor

## The centroid: seen from the origin with cp = 1000 m/s and dt = 1 us an element at depth z mm
## lands on sample z; the column holds a 1 at round_even (S1 / S0).
%!test
%!  E = @(z) [zeros(numel (z), 2), z(:)];
%!  arr = @(z, apod, w, varargin) bfsum_arr ([0 0 0], E (z), [1 40], 0, 1000, "off", 0, ...
%!                                           "off", [0 0], apod, w, 0, varargin{:});
%!  assert (find (arr ([10 13], "off", 0)) - 1, 12);
%!  assert (find (arr ([10 11], "off", 0)) - 1, 10);
%!  assert (isequal (arr ([10 10], "off", 0), full (sparse (11, 1, 1, 40, 1))));
%!  assert (find (arr ([10 14], "ud", [3 1])) - 1, 11);
%!  ## Weights that sum to zero: no centroid, a zero column; the error value is the elements'.
%!  for w = {[1 -1], [0 0]}
%!    out = evalc ("[h, err] = arr ([10 13], 'ud', w{1}, 'warn');");
%!    assert (out, "Centroid out of bounds (offset = 0 samples)\n");
%!    assert (isequal (h, zeros (40, 1)) && err == 0);
%!  endfor
%!  ## An element past the end takes no part; all of them past it: no centroid either.
%!  out = evalc ("[h, err] = arr ([10 100 13], 'off', 0, 'warn');");
%!  assert (out, "Delay out of bounds (offset = 61 samples)\n");
%!  assert (find (h) - 1, 12);
%!  assert (err, -2);
%!  out = evalc ("[h, err] = arr ([100 50], 'off', 0, 'warn');");
%!  assert (out, ["Delay out of bounds (offset = 61 samples)\nDelay out of bounds (offset = 11 samples)\n" ...
%!                "Centroid out of bounds (offset = 0 samples)\n"]);
%!  assert (isequal (h, zeros (40, 1)) && err == -2);
%!  out = evalc ("[h, err] = arr ([10 100 13], 'off', 0, 'ignore');");
%!  assert (out, "");
%!  assert (find (h) - 1, 12);
%!  assert (err, -3);

## A linear array focused "x" at F: at the focus every element's impulse lands on the sample of
## the outermost elements' distance, sqrt (xmax^2 + F^2); steered "x" by theta the element at
## x_i is delayed by sin (theta) (xmax + x_i) / cp.
%!test
%!  N = 8; pitch = 0.5; F = 25; cp = 1500; dt = 0.01; nt = 4000;
%!  xc = ((0:N-1)' - (N-1)/2) * pitch; E = [xc, zeros(N, 2)]; xmax = max (abs (xc));
%!  h = bfsum_arr ([0 0 F], E, [dt nt], 0, cp, "x", F, "off", [0 0], "off", 0, 0);
%!  assert (find (h) - 1, round_even (sqrt (xmax^2 + F^2) * 1000 / cp / dt));
%!  theta = 20;
%!  for i = [1 5]
%!    w = zeros (N, 1); w(i) = 1;
%!    h = bfsum_arr ([1 0 F], E, [dt nt], 0, cp, "off", F, "x", [theta 0], "ud", w, 0);
%!    s = sind (theta) * (xmax + xc(i)) * 1000 / cp;
%!    assert (find (h) - 1, round_even ((hypot (1 - xc(i), F) * 1000 / cp + s) / dt));
%!  endfor

## Bad calls and their messages, arguments tested in order.
%!test
%!  b = {[0 0 1; 0 0 2], [1 20], 0, 1000};
%!  E = [0 0 1; 0 0 2; 0 0 3];
%!  a = {b{1}, E, [1 20], 0, 1000, "off", 20, "off", [0 0], "off", [1 1 1], 0};
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  cases = {
%!    "bfsum", 1, b(1:3), "bfsum requires 4 or 5 input arguments!"
%!    "bfsum", 1, [b, {"stop", 1}], "bfsum requires 4 or 5 input arguments!"
%!    "bfsum", 3, b, "Too many output arguments for bfsum!"
%!    "bfsum", 1, with(b, 1, [0 0]), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "bfsum", 1, with(b, 2, [1 20 3]), "Argument 2 must be a vector of length 2!"
%!    "bfsum", 1, with(b, 2, single([1 20])), "Argument 2 must be a double matrix!"
%!    "bfsum", 1, with(b, 3, [0 0 0]), "Argument 3 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "bfsum", 1, with(b, 4, []), "Argument 4 must be a scalar!"
%!    "bfsum", 1, [b, {1}], "Argument 5 must be a string"
%!    "bfsum", 1, [b, {"Stop"}], "Unknown error level!"
%!    "bfsum_arr", 1, a(1:11), "bfsum_arr requires 12 or 13 input arguments!"
%!    "bfsum_arr", 3, a, "Too many output arguments for bfsum_arr !"
%!    "bfsum_arr", 1, with(a, 1, [1 2 3 4]), "Argument 1 must be a (number of observation points) x 3 matrix!"
%!    "bfsum_arr", 1, with(a, 2, E(:, 1:2)), "Argument 2 must a (number of array elements) x 3 matrix!"
%!    "bfsum_arr", 1, with(a, 2, int8(E)), "Argument 2 must be a double matrix!"
%!    "bfsum_arr", 1, with(a, 3, 20), "Argument 3 must be a vector of length 2!"
%!    "bfsum_arr", 1, with(a, 4, [0 0 0]), "Argument 4 must be a scalar or a vector with a length equal to the number of observation points!"
%!    "bfsum_arr", 1, with(a, 5, [1000 1]), "Argument 5 must be a scalar!"
%!    "bfsum_arr", 1, with(a, 6, 1), "Argument 6 must be a string"
%!    "bfsum_arr", 1, with(a, 7, [20 20]), "Argument 7 to must be a scalar!"
%!    "bfsum_arr", 1, with(with(a, 6, "X"), 7, []), "Argument 7 to must be a scalar!"
%!    "bfsum_arr", 1, with(a, 6, "X"), "Unknown focusing method!"
%!    "bfsum_arr", 1, with(a, 8, {"x"}), "Argument 8 must be a string"
%!    "bfsum_arr", 1, with(a, 8, "z"), "Unknown beamsteering method!"
%!    "bfsum_arr", 1, with(a, 9, 5), "Argument 9 must be a vector of length 2!"
%!    "bfsum_arr", 1, with(a, 10, 0), "Argument 10 must be a string"
%!    "bfsum_arr", 1, with(with(a, 10, "ud"), 11, [1 1]), "The length of argument 11 (apodization vector) must be the same as the number of array elements!"
%!    "bfsum_arr", 1, with(a, 10, "hann"), "Unknown apodization method!"
%!    "bfsum_arr", 1, with(a, 12, [1 2]), "Argument 12 must be a scalar"
%!    "bfsum_arr", 1, [a, {3}], "Argument 13 must be a string"
%!    "bfsum_arr", 1, [a, {"Warn"}], "Unknown error level!"
%!  };
%!  expect_messages (cases);
%!  ## "ud" focusing with a delay vector of another length first prints a line of its own.
%!  args = with (with (a, 6, "ud"), 7, [1 2]);
%!  msg = "";
%!  out = evalc ("try, bfsum_arr (args{:}); catch err, msg = err.message; end_try_catch");
%!  assert (out, "The time delay vector (argument 7) for user defined ('ud') focusing\n");
%!  assert (msg, "bfsum_arr: delays must have the same length as the number of array elements.!");

## The help texts give the synopsis.
%!test
%!  text = regexprep (evalc ("help bfsum"), "\\s+", " ");
%!  assert (! isempty (strfind (text, "[H, ERR] = bfsum(P, [DT NT], DELAY, CP, ERR_LEVEL)")));
%!  text = regexprep (evalc ("help bfsum_arr"), "\\s+", " ");
%!  assert (! isempty (strfind (text, "[H, ERR] = bfsum_arr(P, E, [DT NT], DELAY, CP, FOC_MET, FOC_PAR, STEER_MET, [THETA PHI],")));
%!  assert (! isempty (strfind (text, "CTRL-C pressed!")));
