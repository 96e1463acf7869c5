## Tests of mtfftconv, run by run_test.m with the toolbox folder on the path: the convolution of
## every column against Octave's conv over a table of sizes, every call form, the in-place modes
## and their sequences, a target that shares its data, wisdom out and back in, bad calls, help.

%!function expect_conv (Y, A, B, label)
%!  ## Column i of Y against conv (A(:, i), kernel), to 1e-12 of the largest value.
%!  if (isvector (B))
%!    B = repmat (B(:), 1, columns (A));
%!  endif
%!  R = zeros (rows (A) + rows (B) - 1, columns (A));
%!  for i = 1:columns (A)
%!    R(:, i) = conv (A(:, i), B(:, i));
%!  endfor
%!  assert (isequal (size (Y), size (R)), label);
%!  assert (Y, R, 1e-12 * max ([abs(R(:)); 0]));
%!endfunction

## Against conv: K = 1, M = 1, a kernel as a row and as a column, a kernel matrix, fewer and
## more columns than threads, a transform length with a large prime factor.
%!test
%!  rand ("seed", 1);
%!  cases = {
%!    ## M, N, kernel size, threads
%!    3, 1, [2 1], 1
%!    40, 6, [1 1], 4
%!    1, 5, [1 30], 2
%!    100, 7, [1 13], 3
%!    100, 7, [13 1], 3
%!    64, 9, [17 9], 4
%!    250, 3, [40 3], 16
%!    997, 40, [13 1], 3
%!    4000, 12, [200 1], nproc()
%!  };
%!  for k = 1:rows (cases)
%!    [M, N, ks, n] = cases{k, :};
%!    A = rand (M, N) - 0.5;
%!    B = rand (ks) - 0.5;
%!    expect_conv (mtfftconv (A, B, n), A, B, sprintf ("case %d", k));
%!  endfor
%!  assert (mtfftconv ([1; 2; 3], [1; 1], 1), [1; 3; 5; 3], 1e-15);
%!  ## Only the real part of a complex matrix is read.
%!  A = rand (20, 3) + 1i * rand (20, 3);
%!  assert (mtfftconv (A, [1 2 3], 2), mtfftconv (real (A), [1 2 3], 2));
%!  ## Empty shapes: M + K - 1 below 1 rows, no columns.
%!  assert (size (mtfftconv (zeros (0, 4), 1, 2)), [0 4]);
%!  assert (size (mtfftconv (zeros (5, 0), [1 2 3], 2)), [7 0]);

## Every call form gives the same convolution; the in-place forms write Y and return nothing.
%!test
%!  A = rand (300, 8); b = rand (25, 1); n = 4;
%!  R = mtfftconv (A, b, n);
%!  expect_conv (R, A, b, "three inputs");
%!  [R2, w] = mtfftconv (A, b, n);
%!  assert (R2, R, 1e-12);
%!  assert (ischar (w) && rows (w) == 1 && w(1) == "(" && ! isempty (strfind (w, "fftw_wisdom")));
%!  assert (mtfftconv (A, b, n, w), R2);
%!  [R3, w3] = mtfftconv (A, b, n, w);
%!  assert (R3, R2);
%!  assert (! isempty (strfind (w3, "fftw_wisdom")));
%!  Y0 = rand (324, 8);
%!  forms = {
%!    {}, R
%!    {"="}, R
%!    {"+="}, Y0 + R
%!    {"-="}, Y0 - R
%!    {"+= and more"}, Y0 + R
%!    {w}, R
%!    {w, "="}, R
%!    {w, "+="}, Y0 + R
%!    {w, "-="}, Y0 - R
%!  };
%!  for k = 1:rows (forms)
%!    Y = Y0; Y(1) = Y(1);
%!    mtfftconv (A, b, n, Y, forms{k, 1}{:});
%!    assert (Y, forms{k, 2}, 1e-12);
%!  endfor

## Mode sequences: "+=" into the convolution doubles it, "-=" twice leaves zeros, and a
## four-argument call after "-=" overwrites; a kernel matrix in place.
%!test
%!  A = rand (128, 5); b = rand (1, 9);
%!  Y = mtfftconv (A, b, 3); R = Y; Y(1) = Y(1);
%!  mtfftconv (A, b, 3, Y, "+=");
%!  assert (Y, 2 * R, 1e-12);
%!  mtfftconv (A, b, 3, Y, "-=");
%!  mtfftconv (A, b, 3, Y, "-=");
%!  assert (Y, zeros (size (R)), 1e-12);
%!  mtfftconv (A, b, 3, Y);
%!  assert (Y, R, 1e-12);
%!  B = rand (9, 5);
%!  mtfftconv (A, B, 2, Y, "=");
%!  expect_conv (Y, A, B, "kernel matrix in place");

## A result passed back as the target: written in place, and only that variable (targets that
## other variables share, temporaries and elements are refused: test_in_place.m).
%!test
%!  A = [1; 2; 3]; b = [1; 1];
%!  Y = mtfftconv (A, b, 1);
%!  mtfftconv (A, b, 4, Y, "+=");
%!  assert (Y, [2; 6; 10; 6], 1e-14);
%!  mtfftconv (A, b, 4, Y, "-=");
%!  assert (Y, [1; 3; 5; 3], 1e-14);
%!  ## A target that is one of the sources is refused.
%!  A = rand (6, 2); msg = call_message (@mtfftconv, 0, {A, 1, 1, A});
%!  assert (msg, "mtfftconv: Argument 4 must not share its data with the arguments it is computed from!");

## Bad calls and their messages, in the order of the tests.
%!test
%!  A = rand (5, 3); b = [1 1]; Y = zeros (6, 3); w = "(fftw-3 fftw_wisdom)";
%!  g = {A, b, 2};
%!  with = @(args, k, value) [args(1:k-1), {value}, args(k+1:end)];
%!  io = "4th arg is not a fftw wisdom string and in-place mode is assumed. But then there should be no output args!";
%!  cases = {
%!    "mtfftconv", 1, g(1:2), "mtfftconv requires 3 to 6 input arguments!"
%!    "mtfftconv", 0, [g, {Y, w, "=", 1}], "mtfftconv requires 3 to 6 input arguments!"
%!    "mtfftconv", 3, g, "Too many output arguments for mtfftconv!"
%!    "mtfftconv", 1, [g, {"wisdom"}], "The string in arg 4 do not seem to be in fftw wisdom format!"
%!    "mtfftconv", 3, [g, {w}], "Too many output arguments for mtfftconv!"
%!    "mtfftconv", 1, [g, {Y}], io
%!    "mtfftconv", 0, [g, {Y, 1}], "Argument 5 is not a valid string format!"
%!    "mtfftconv", 0, [g, {Y, "+ ="}], "Non-valid string in arg 5!"
%!    "mtfftconv", 1, [g, {Y, "+="}], io
%!    "mtfftconv", 0, [g, {Y, w, 1}], "Argument 6 is not a valid string format!"
%!    "mtfftconv", 0, [g, {Y, w, "*="}], "Non-valid string in arg 6!"
%!    "mtfftconv", 0, [g, {Y, 1, "+="}], "Argument 5 must be a string!"
%!    "mtfftconv", 0, [g, {Y, "+=", "+="}], "The string in 5th arg do not seem to be in a fftw wisdom format!"
%!    "mtfftconv", 1, [g, {Y, w, "="}], io
%!    "mtfftconv", 1, with(g, 1, single(A)), "Argument 1 must be a double matrix!"
%!    "mtfftconv", 1, with(g, 2, ones(2, 2)), "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!"
%!    "mtfftconv", 1, with(g, 2, int8(b)), "Argument 2 must be a double matrix!"
%!    "mtfftconv", 1, with(g, 3, [2 2]), "Argument 3 must be a scalar!"
%!    "mtfftconv", 1, with(g, 3, 0.5), "Argument 3 must be larger or equal to 1 (min number of CPUs)!"
%!    "mtfftconv", 0, [g, {zeros(7, 3)}], "Wrong number of rows in argument 4!"
%!    "mtfftconv", 0, [g, {zeros(6, 2), "-="}], "Wrong number of columns in argument 4!"
%!    "mtfftconv", 0, [g, {single(Y)}], "Argument 4 must be a real double matrix!"
%!    "mtfftconv", 0, [g, {complex(Y), "+="}], "Argument 4 must be a real double matrix!"
%!    "mtfftconv", 0, [g, {sparse(Y), w, "="}], "Argument 4 must be a real double matrix!"
%!    "mtfftconv", 0, [g, {repmat("x", 6, 3), "="}], "Argument 4 must be a real double matrix!"
%!    "mtfftconv", 1, [g, {"(fftw_wisdom junk)"}], "Failed to load fftw wisdom!"
%!  };
%!  Yk = Y;
%!  expect_messages (cases);
%!  assert (Y, Yk);
%!  ## In place, the wisdom is imported after every argument test (the target passed as the
%!  ## variable it is, with data of its own: the table's cells and Yk hold its data as well).
%!  clear cases;
%!  Y(1) = Y(1);
%!  for more = {{w}, {w, "+="}}
%!    try
%!      mtfftconv (A, b, 2, Y, more{1}{:});
%!      error ("a refused wisdom text was taken");
%!    catch err
%!      assert (err.message, "mtfftconv: Failed to load fftw wisdom!");
%!    end_try_catch
%!  endfor
%!  assert (Y, Yk);

## The help text gives the synopsis, the wisdom notes, and an example that runs.
%!test
%!  text = evalc ("help mtfftconv");
%!  assert (! isempty (strfind (text, "[Y, WISDOM] = mtfftconv(A, B, N_CPU)")));
%!  assert (! isempty (strfind (text, "mtfftconv(A, B, N_CPU, Y, WISDOM_IN, MODE)")));
%!  assert (! isempty (strfind (text, "Y(1) = Y(1)")));
%!  assert (! isempty (strfind (text, "CTRL-C pressed!")));
%!  code = text(strfind (text, "Example") + 7 : strfind (text, "See also") - 1);
%!  set (0, "defaultfigurevisible", "off");
%!  warning ("off", "Octave:gnuplot-graphics", "local");
%!  unwind_protect
%!    eval (code);
%!  unwind_protect_cleanup
%!    close all;
%!  end_unwind_protect
%!  assert (size (pe), [997 201]);
%!  expect_conv (pe, hh, conv (e, r) * dt, "the example");
