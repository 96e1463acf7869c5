## Tests of mtconv, run by run_test.m with the toolbox folder on the path.

## Every column against Octave's conv, to rounding (each output sample within a few ulps of the
## sum of the terms' magnitudes), over a table of sizes and kernel forms on 1 to 64 threads; the
## same bits on any number of threads.
%!test
%!  sizes = [1 1 1; 1 6 9; 40 3 1; 7 4 30; 200 17 16; 33 64 33; 500 2 3; 3000 5 200];  # M N K
%!  for s = sizes'
%!    M = s(1); N = s(2); K = s(3);
%!    A = randn (M, N);
%!    kernels = {randn(K, 1), randn(1, K)};
%!    if (K > 1 && N > 1)
%!      kernels{end + 1} = randn (K, N);
%!    endif
%!    for b = kernels
%!      B = b{1};
%!      R = zeros (M + K - 1, N); S = R;
%!      for i = 1:N
%!        if (isvector (B))
%!          bi = B(:);
%!        else
%!          bi = B(:, i);
%!        endif
%!        R(:, i) = conv (A(:, i), bi);
%!        S(:, i) = conv (abs (A(:, i)), abs (bi));
%!      endfor
%!      Y1 = mtconv (A, B, 1);
%!      assert (size (Y1), [M + K - 1, N]);
%!      assert (all (abs (Y1(:) - R(:)) <= 4 * K * eps * S(:)), sprintf ("M %d N %d K %d", M, N, K));
%!      for n = [2 3 64]
%!        assert (isequal (mtconv (A, B, n), Y1));
%!      endfor
%!    endfor
%!  endfor

## The edge cases: a short example, a kernel of one sample 1 gives A back, kernels as rows and
## columns, integers exactly, a thread count truncated toward zero, only the real parts.
%!test
%!  assert (mtconv ([1; 2; 3], [1; 1], 1), [1; 3; 5; 3]);
%!  A = randn (50, 4);
%!  assert (isequal (mtconv (A, 1, 3), A));
%!  assert (isequal (mtconv (A, [1 2 3], 2), mtconv (A, [1; 2; 3], 2)));
%!  A = randi ([-9 9], 30, 5); B = randi ([-9 9], 7, 5);
%!  R = zeros (36, 5);
%!  for i = 1:5
%!    R(:, i) = conv (A(:, i), B(:, i));
%!  endfor
%!  assert (mtconv (A, B, 2.9), R);
%!  assert (mtconv (A + 5i, B - 2i, 4), mtconv (A, B, 1));
%!  assert (size (mtconv (zeros (0, 3), [1 2], 2)), [1 3]);
%!  assert (size (mtconv (zeros (5, 0), [1 2], 2)), [6 0]);

## In place: "=" (four arguments or the text), "+=" onto the convolution doubles it, "-=" takes it
## back to zero, a four-argument call overwrites again; nothing is returned. Each mode gives what
## the plain sum gives on whatever Y held (integers: exact).
%!test
%!  A = randi ([-9 9], 80, 6); b = randi ([-9 9], 12, 1);
%!  C = mtconv (A, b, 1);
%!  for n = [1 4]
%!    Y = 7 * ones (size (C));
%!    mtconv (A, b, n, Y);
%!    assert (Y, C);
%!    mtconv (A, b, n, Y, "+=");
%!    assert (Y, 2 * C);
%!    mtconv (A, b, n, Y, "-=");
%!    assert (Y, C);
%!    mtconv (A, b, n, Y, "-=");
%!    assert (Y, zeros (size (C)));
%!    mtconv (A, b, n, Y, "-=");
%!    assert (Y, -C);
%!    mtconv (A, b, n, Y);
%!    assert (Y, C);
%!    mtconv (A, b, n, Y, "=");
%!    assert (Y, C);
%!    Y0 = Y + 3;
%!    Y = Y0;
%!    Y(1) = Y(1);  # data of its own, Y0 stays
%!    mtconv (A, b, n, Y, "+=");
%!    assert (Y, Y0 + C);
%!  endfor
%!  msg = "";
%!  try
%!    out = mtconv (A, b, 1, Y);
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!  assert (msg, "mtconv: No output arguments required for mtconv in in-place operating mode!");

## The target is written in place, and only the variable named (targets that other variables
## share, temporaries and elements are refused: test_in_place.m).
%!test
%!  A = [1 2; 3 4; 5 6]; b = [1; 1]; C = [1 2; 4 6; 8 10; 5 6];
%!  Y = zeros (4, 2);
%!  mtconv (A, b, 4, Y, "+=");
%!  assert (Y, C);
%!  ## A target holding the data of a source is refused before anything is written.
%!  Y = A;
%!  assert (call_message (@mtconv, 0, {A, 1, 1, Y}), "mtconv: Argument 4 must not share its data with the arguments it is computed from!");
%!  assert (Y, A);

## Bad calls and their messages, arguments tested in order.
%!test
%!  A = [1 2; 3 4; 5 6]; b = [1; 1]; Y = zeros (4, 2);
%!  kmsg = "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!";
%!  cmsg = "Argument 3 must be larger or equal to 1 (min number of CPUs)!";
%!  tmsg = "Argument 4 must be a real double matrix!";
%!  cases = {
%!    "mtconv", 1, {A, b}, "mtconv requires 3 to 5 input arguments!"
%!    "mtconv", 0, {A, b, 1, Y, "=", 1}, "mtconv requires 3 to 5 input arguments!"
%!    "mtconv", 2, {A, b, 1}, "Too many output arguments for mtconv!"
%!    "mtconv", 1, {A, b, 1, Y}, "No output arguments required for mtconv in in-place operating mode!"
%!    "mtconv", 0, {A, b, 1, "abcd", "*="}, "Arg 4 must be a matrix (not a string)"
%!    "mtconv", 0, {A, b, 1, Y, "*="}, "Non-valid string in arg 5!"
%!    "mtconv", 0, {A, b, 1, Y, "+ ="}, "Non-valid string in arg 5!"
%!    "mtconv", 0, {A, b, 1, Y, "+= "}, "Non-valid string in arg 5!"
%!    "mtconv", 0, {A, b, 1, Y, ""}, "Non-valid string in arg 5!"
%!    "mtconv", 0, {single(A), b, 1, Y, "=="}, "Non-valid string in arg 5!"
%!    "mtconv", 1, {single(A), b, 1}, "Argument 1 must be a double matrix!"
%!    "mtconv", 1, {int8(A), ones(2, 3), 1}, "Argument 1 must be a double matrix!"
%!    "mtconv", 1, {sparse(A), b, 1}, "Argument 1 must be a double matrix!"
%!    "mtconv", 1, {A, logical(b), 1}, "Argument 2 must be a double matrix!"
%!    "mtconv", 1, {A, ones(2, 3), 1}, kmsg
%!    "mtconv", 1, {A, [], 1}, kmsg
%!    "mtconv", 1, {A, ones(2, 3), 0}, kmsg
%!    "mtconv", 1, {A, b, [1 2]}, "Argument 3 must be a scalar!"
%!    "mtconv", 1, {A, b, "4"}, "Argument 3 must be a double matrix!"
%!    "mtconv", 1, {A, b, 0.5}, cmsg
%!    "mtconv", 1, {A, b, Inf}, cmsg
%!    "mtconv", 1, {A, b, NaN}, cmsg
%!    "mtconv", 0, {A, b, 0, zeros(5, 2)}, cmsg
%!    "mtconv", 0, {A, b, 1, single(Y)}, tmsg
%!    "mtconv", 0, {A, b, 1, int32(Y)}, tmsg
%!    "mtconv", 0, {A, b, 1, false(4, 2)}, tmsg
%!    "mtconv", 0, {A, b, 1, Y + 1i}, tmsg
%!    "mtconv", 0, {A, b, 1, sparse(Y)}, tmsg
%!    "mtconv", 0, {A, b, 1, {Y}}, tmsg
%!    "mtconv", 0, {A, b, 1, zeros(5, 2)}, "Wrong number of rows in argument 4!"
%!    "mtconv", 0, {A, b, 1, zeros(3, 2)}, "Wrong number of rows in argument 4!"
%!    "mtconv", 0, {A, b, 1, zeros(4, 3)}, "Wrong number of columns in argument 4!"
%!  };
%!  expect_messages (cases);
%!  ## A fifth argument that is no text leaves the mode at "=" (Y passed as the variable it is:
%!  ## the table holds its data as well).
%!  clear cases;
%!  mtconv (A, b, 1, Y, 5);
%!  assert (Y, [1 2; 4 6; 8 10; 5 6]);

## The help text gives the call forms, the shared-data behaviour and the interrupt.
%!test
%!  text = evalc ("help mtconv");
%!  assert (! isempty (strfind (text, "mtconv(A, B, N_CPU, Y, MODE)")));
%!  assert (! isempty (strfind (text, "Y(1) = Y(1)")));
%!  assert (! isempty (strfind (text, "CTRL-C pressed!")));
