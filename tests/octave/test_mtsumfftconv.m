## Tests of mtsumfftconv, run by run_test.m with the toolbox folder on the path: sums of the
## pages' convolutions against Octave's conv, every call form, in-place sums, a target that
## shares its data, wisdom out and back in, bad calls, help.

%!function R = page_sums (A, B)
%!  ## sum over d of conv (A(:, i, d), B(:, d)), column by column.
%!  R = zeros (rows (A) + rows (B) - 1, columns (A));
%!  for d = 1:size (A, 3)
%!    for i = 1:columns (A)
%!      R(:, i) += conv (A(:, i, d), B(:, d));
%!    endfor
%!  endfor
%!endfunction

## Against conv over a table of sizes (a one-sample kernel, one-sample signals, fewer and more
## columns than threads), and with equal pages the sum is L times one page's convolution.
%!test
%!  rand ("seed", 2);
%!  cases = {
%!    ## M, N, L, K, threads
%!    50, 4, 2, 7, 2
%!    3, 1, 5, 2, 1
%!    1, 6, 3, 9, 4
%!    200, 9, 4, 1, 3
%!    97, 2, 6, 33, 8
%!    2000, 30, 3, 200, nproc()
%!  };
%!  for k = 1:rows (cases)
%!    [M, N, L, K, n] = cases{k, :};
%!    A = rand (M, N, L) - 0.5; B = rand (K, L) - 0.5;
%!    R = page_sums (A, B);
%!    Y = mtsumfftconv (A, B, n);
%!    assert (isequal (size (Y), size (R)), sprintf ("case %d", k));
%!    assert (Y, R, 1e-12 * max (abs (R(:))));
%!  endfor
%!  A = rand (150, 6); b = rand (21, 1);
%!  one = mtfftconv (A, b, 3);
%!  assert (mtsumfftconv (cat (3, A, A), [b b], 3), 2 * one, 1e-12);
%!  assert (mtsumfftconv (cat (3, A, A, A), [b b b], 3), 3 * one, 1e-12);
%!  ## Only the real part of a complex array is read.
%!  A = rand (20, 3, 2) + 1i; B = rand (4, 2);
%!  assert (mtsumfftconv (A, B, 2), mtsumfftconv (real (A), B, 2));

## Every call form: new results with and without wisdom, in place adding to Y.
%!test
%!  A = rand (300, 8, 3); B = rand (25, 3); n = 4;
%!  R = mtsumfftconv (A, B, n);
%!  assert (R, page_sums (A, B), 1e-11);
%!  [R2, w] = mtsumfftconv (A, B, n);
%!  assert (R2, R, 1e-12);
%!  assert (ischar (w) && w(1) == "(" && ! isempty (strfind (w, "fftw_wisdom")));
%!  assert (mtsumfftconv (A, B, n, w), R2);
%!  [R3, w3] = mtsumfftconv (A, B, n, w);
%!  assert (R3, R2);
%!  assert (! isempty (strfind (w3, "fftw_wisdom")));
%!  Y0 = rand (324, 8);
%!  for extra = {{}, {w}}
%!    Y = Y0; Y(1) = Y(1);
%!    mtsumfftconv (A, B, n, Y, extra{1}{:});
%!    assert (Y, Y0 + R, 1e-12);
%!    Y = zeros (324, 8);
%!    mtsumfftconv (A, B, n, Y, extra{1}{:});
%!    mtsumfftconv (A, B, n, Y, extra{1}{:});
%!    assert (Y, 2 * R, 1e-12);
%!  endfor

## A result passed back as the target: written in place, and only that variable (targets that
## other variables share, temporaries and elements are refused: test_in_place.m).
%!test
%!  A = cat (3, [1; 2; 3], [0; 1; 0]); B = [1 1; 1 0];
%!  Y = mtsumfftconv (A, B, 1);
%!  assert (Y, [1; 4; 5; 3], 1e-14);
%!  mtsumfftconv (A, B, 2, Y);
%!  assert (Y, [2; 8; 10; 6], 1e-14);

## Bad calls and their messages, in the order of the tests (Octave drops the trailing newline
## of the texts that have one).
%!test
%!  A = rand (5, 3, 2); B = rand (2, 2); Y = zeros (6, 3); w = "(fftw-3 fftw_wisdom)";
%!  g = {A, B, 2};
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  io = "No output arguments required for mtsumfftconv in in-place operating mode!";
%!  cases = {
%!    "mtsumfftconv", 1, g(1:2), "mtsumfftconv requires 3 to 5 input arguments!"
%!    "mtsumfftconv", 0, [g, {Y, w, 1}], "mtsumfftconv requires 3 to 5 input arguments!"
%!    "mtsumfftconv", 3, g, "Too many output arguments for mtsumfftconv!"
%!    "mtsumfftconv", 1, [g, {"wisdom"}], "The string in arg 4 do not seem to be in fftw wisdom format!"
%!    "mtsumfftconv", 3, [g, {w}], "Too many output arguments for mtsumfftconv!"
%!    "mtsumfftconv", 1, [g, {Y}], io
%!    "mtsumfftconv", 0, [g, {Y, 1}], "Argument 5 do not seem to be in fftw wisdom string format!"
%!    "mtsumfftconv", 0, [g, {Y, "+="}], "The string in arg 5 do not seem to be in fftw wisdom format!"
%!    "mtsumfftconv", 1, [g, {Y, w}], io
%!    "mtsumfftconv", 1, with(g, 1, rand(5, 3)), "Argument 1 should be a 3D Matrix"
%!    "mtsumfftconv", 1, with(g, 1, rand(5, 3, 1)), "Argument 1 should be a 3D Matrix"
%!    "mtsumfftconv", 1, with(g, 1, rand(5, 3, 2, 2)), "Argument 1 should be a 3D Matrix"
%!    "mtsumfftconv", 1, with(g, 1, single(A)), "Argument 1 must be a double matrix!"
%!    "mtsumfftconv", 1, with(g, 2, rand(2, 3)), "3rd dimension of arg 1 must match the number of columns in arg 2"
%!    "mtsumfftconv", 1, with(g, 2, uint8(B)), "Argument 2 must be a double matrix!"
%!    "mtsumfftconv", 1, with(g, 3, []), "Argument 3 must be a scalar!"
%!    "mtsumfftconv", 1, with(g, 3, 0), "Argument 3 must be larger or equal to 1 (min number of CPUs)!"
%!    "mtsumfftconv", 0, [g, {zeros(5, 3)}], "Wrong number of rows in argument 4!"
%!    "mtsumfftconv", 0, [g, {zeros(6, 4), w}], "Wrong number of columns in argument 4!"
%!    "mtsumfftconv", 0, [g, {int32(Y)}], "Argument 4 must be a real double matrix!"
%!    "mtsumfftconv", 1, [g, {"(fftw_wisdom junk)"}], "Failed to load fftw wisdom!"
%!  };
%!  Yk = Y;
%!  expect_messages (cases);
%!  assert (Y, Yk);
%!  ## In place, the wisdom is imported after every argument test (the target passed as the
%!  ## variable it is, with data of its own: the table's cells and Yk hold its data as well).
%!  clear cases;
%!  Y(1) = Y(1);
%!  try
%!    mtsumfftconv (A, B, 2, Y, w);
%!    error ("a refused wisdom text was taken");
%!  catch err
%!    assert (err.message, "mtsumfftconv: Failed to load fftw wisdom!");
%!  end_try_catch
%!  assert (Y, Yk);

## The help text gives the synopsis and an example that runs.
%!test
%!  text = evalc ("help mtsumfftconv");
%!  assert (! isempty (strfind (text, "[Y, WISDOM] = mtsumfftconv(A, B, N_CPU)")));
%!  assert (! isempty (strfind (text, "mtsumfftconv(A, B, N_CPU, Y, WISDOM_IN)")));
%!  assert (! isempty (strfind (text, "CTRL-C pressed!")));
%!  code = text(strfind (text, "Example") + 7 : strfind (text, "See also") - 1);
%!  set (0, "defaultfigurevisible", "off");
%!  warning ("off", "Octave:gnuplot-graphics", "local");
%!  unwind_protect
%!    eval (code);
%!  unwind_protect_cleanup
%!    close all;
%!  end_unwind_protect
%!  R = page_sums (A, B) * dt;
%!  assert (y, R, 1e-12 * max (abs (R(:))));
