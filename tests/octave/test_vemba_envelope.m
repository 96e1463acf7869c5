## Tests of vemba_envelope, run by run_test.m with the toolbox folder on the path: the envelope
## against the analytic signal formed with Octave's fft and ifft, a modulated Gaussian's envelope,
## complex input, the same bits for any thread count, log compression, empty shapes, bad calls.

## The analytic signal of every column of x as the DFT weighting g_k defines it (g_0 = 1, g_k = 2
## for 0 < k < N/2, g_(N/2) = 1 for an even N, 0 above), through Octave's own transforms.
%!function z = analytic (x)
%!  N = rows (x);
%!  g = zeros (N, 1);
%!  g(1) = 1;
%!  g(2:floor ((N + 1) / 2)) = 2;
%!  if (mod (N, 2) == 0)
%!    g(N / 2 + 1) = 1;
%!  endif
%!  z = ifft (fft (x) .* g);
%!endfunction

## N x M values without a random generator: sines of incommensurate frequencies and phases.
%!function x = signals (N, M)
%!  [n, m] = ndgrid (1:N, 1:M);
%!  x = sin (0.7 * n .* (1 + m / 7) + m) + 0.5 * cos (sqrt (2) * n .^ 1.1 + 3 * m);
%!endfunction

## Against the direct computation, odd and even N, one sample, two samples, a prime length.
%!test
%!  for N = [1 2 3 4 5 8 64 99 100 1009]
%!    x = signals (N, 3);
%!    ref = sqrt (x .^ 2 + imag (analytic (x)) .^ 2);
%!    e = vemba_envelope (x, 2);
%!    assert (size (e), [N 3]);
%!    assert (e, ref, 1e-14 * max (ref(:)));
%!  endfor
%!  ## One and two samples: the transform leaves no imaginary part.
%!  x = signals (1, 4);
%!  assert (isequal (vemba_envelope (x), abs (x)));
%!  x = signals (2, 4);
%!  assert (isequal (vemba_envelope (x, 3), abs (x)));

## A modulated Gaussian's envelope is its Gaussian, to the part of its spectrum below zero
## frequency, exp(-(pi s f0)^2): below rounding for s = 0.5 us (measured 2.2e-14), 5e-5 for
## s = 0.2 us (measured 7.9e-6).
%!test
%!  t = (0:999)' * 0.01;
%!  for c = {0.5, 1e-13; 0.2, 2e-5}'
%!    [s, tol] = c{:};
%!    g = exp (-((t - 5) / s) .^ 2);
%!    e = vemba_envelope ([cos(2 * pi * 5 * t) .* g, sin(2 * pi * 5 * t + 0.7) .* g]);
%!    assert (e, [g g], tol);
%!  endfor

## A complex X is the analytic signal already: its magnitude, no transform.
%!test
%!  x = signals (50, 4);
%!  z = complex (x, flipud (signals (50, 4)));
%!  assert (vemba_envelope (z, 2), abs (z), 4 * eps);
%!  assert (isequal (vemba_envelope (complex (x, zeros (size (x)))), abs (x)));
%!  assert (vemba_envelope (analytic (x)), vemba_envelope (x), 1e-14);
%!  assert (vemba_envelope (complex (x(1, :), x(2, :)), 3), abs (complex (x(1, :), x(2, :))), ...
%!          4 * eps);

## The same bits for 1, 3, as many threads as columns, and more, real and complex, with and
## without log compression.
%!test
%!  x = signals (301, 37);
%!  z = complex (x, fliplr (x));
%!  for a = {{x}, {x, 50}, {z}, {z, 30}}
%!    more = a{1}(2:end);
%!    r = vemba_envelope (a{1}{1}, 1, more{:});
%!    for n = [3 37 nproc() + 40]
%!      assert (isequal (vemba_envelope (a{1}{1}, n, more{:}), r), sprintf ("%d threads", n));
%!    endfor
%!  endfor

## Log compression over the whole matrix: 0 dB at its largest sample, clipped at -DR, each column
## against the largest of all; zeros give -DR; a NaN stays NaN.
%!test
%!  x = signals (200, 5) .* [1 0.1 0.01 1e-5 0];
%!  e = vemba_envelope (x, 2);
%!  b = vemba_envelope (x, 2, 60);
%!  assert (b, max (20 * log10 (e / max (e(:))), -60), 1e-12);
%!  [~, k] = max (e(:));
%!  assert (b(k), 0);
%!  assert (max (b(:)), 0);
%!  assert (min (b(:)), -60);
%!  assert (all (b(:, 4:5)(:) == -60));
%!  assert (max (b(:, 2)), 20 * log10 (max (e(:, 2)) / max (e(:))), 1e-12);
%!  assert (vemba_envelope (zeros (30, 4), 3, 45), -45 * ones (30, 4));
%!  x(7, 2) = NaN;
%!  b2 = vemba_envelope (x, 2, 60);
%!  assert (all (isnan (b2(:, 2))));
%!  assert (b2(:, [1 3 4 5]), b(:, [1 3 4 5]));

## Empty shapes give an empty result of that size; a row is taken as columns of one sample.
%!test
%!  assert (size (vemba_envelope (zeros (0, 3))), [0 3]);
%!  assert (size (vemba_envelope (zeros (4, 0), 2, 30)), [4 0]);
%!  assert (size (vemba_envelope ([])), [0 0]);
%!  assert (vemba_envelope ([-3 4 -0.5], 1, 15), [20 * log10(3 / 4), 0, -15], 1e-12);

## Bad calls and their texts, in the order of the tests.
%!test
%!  x = signals (8, 2);
%!  cases = {
%!    "vemba_envelope", 1, {}, "vemba_envelope requires 1 to 3 input arguments!"
%!    "vemba_envelope", 1, {x, 1, 40, 1}, "vemba_envelope requires 1 to 3 input arguments!"
%!    "vemba_envelope", 2, {x}, "vemba_envelope requires one output argument!"
%!    "vemba_envelope", 1, {single(x)}, "Argument 1 must be a double matrix!"
%!    "vemba_envelope", 1, {sparse(x)}, "Argument 1 must be a double matrix!"
%!    "vemba_envelope", 1, {zeros(2, 2, 2), 0}, "Argument 1 must be a matrix!"
%!    "vemba_envelope", 1, {zeros(2^31, 0), 0}, "Argument 1 is too large!"
%!    "vemba_envelope", 1, {x, int8(2)}, "Argument 2 must be a double matrix!"
%!    "vemba_envelope", 1, {x, [1 2], 0}, "Argument 2 must be a scalar!"
%!    "vemba_envelope", 1, {x, 0.5}, "Argument 2 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_envelope", 1, {x, Inf}, "Argument 2 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_envelope", 1, {x, NaN}, "Argument 2 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_envelope", 1, {x, 1, "40"}, "Argument 3 must be a double matrix!"
%!    "vemba_envelope", 1, {x, 1, 0}, "Argument 3 must be a positive finite dynamic range in dB!"
%!    "vemba_envelope", 1, {x, 1, -20}, "Argument 3 must be a positive finite dynamic range in dB!"
%!    "vemba_envelope", 1, {x, 1, Inf}, "Argument 3 must be a positive finite dynamic range in dB!"
%!    "vemba_envelope", 1, {x, 1, NaN}, "Argument 3 must be a positive finite dynamic range in dB!"
%!    "vemba_envelope", 1, {x, 1, []}, "Argument 3 must be a positive finite dynamic range in dB!"
%!    "vemba_envelope", 1, {x, 1, [40 50]}, "Argument 3 must be a positive finite dynamic range in dB!"
%!  };
%!  expect_messages (cases);
