## Tests of synfoc and synfoc_p, run by run_test.m with the toolbox folder on the path.

## The plain reconstruction, position by position, as the help text states it (samples 0-based;
## squares as products: Octave's scalar x^2 is not always x * x to the last bit).
%!function img = plain_saft (B, T, d, dt, cp, P, a)
%!  img = zeros (rows (P), 1);
%!  if (isscalar (d))
%!    d = repmat (d, rows (T), 1);
%!  endif
%!  for i = 1:rows (P)
%!    s = 0;
%!    for j = 1:rows (T)
%!      dx = T(j, 1) - P(i, 1);
%!      dy = T(j, 2) - P(i, 2);
%!      w = sqrt (dx * dx + dy * dy);
%!      if (a * 0.5 >= w)
%!        dz = P(i, 3) - T(j, 3);
%!        r = sqrt (dz * dz + w * w);
%!        t = ((r * 2) / cp * 1000 - d(j) * 2) / dt;
%!        k = round_even (t);
%!        if (k >= 2 && k <= rows (B) - 2)
%!          f = t - k;
%!          if (f >= 0)
%!            s = s + (1 - f) * B(k + 1, j);
%!            s = s + f * B(k + 2, j);
%!          else
%!            s = s + (1 + f) * B(k + 1, j);
%!            s = s + (-f) * B(k, j);
%!          endif
%!        endif
%!      endif
%!    endfor
%!    img(i) = s;
%!  endfor
%!endfunction

## A line scan over one point scatterer: the image peaks at the scatterer, and equals the plain
## loop (and the threaded twin on any number of threads) bit for bit.
%!test
%!  dt = 0.02; cp = 1500; xs = (-12:0.25:12)';
%!  T = [xs, zeros(size(xs)), 0.01 * sin(xs)];
%!  B = zeros (1500, rows (T));
%!  t = (0:1499)' * dt;
%!  for j = 1:rows (T)
%!    tof = 2 * sqrt ((xs(j) - 1)^2 + 15^2) / cp * 1000;
%!    B(:, j) = cos (2 * pi * 5 * (t - tof)) .* exp (-(t - tof).^2 / (2 * 0.05^2));
%!  endfor
%!  d = 0.01 * (1:rows (T))';
%!  [X, Z] = meshgrid (-2:0.2:4, 13:0.2:17);
%!  P = [X(:), 0.1 * ones(numel (X), 1), Z(:)];
%!  img = synfoc (B, T, 0, dt, cp, P, 8);
%!  [~, at] = max (img);
%!  assert (P(at, :), [1 0.1 15], 1e-9);
%!  assert (isequal (img, plain_saft (B, T, 0, dt, cp, P, 8)));
%!  for n = [1 3 1000]
%!    assert (isequal (synfoc_p (B, T, 0, dt, cp, P, 8, n), img));
%!  endfor
%!  assert (isequal (synfoc (B, T, d, dt, cp, P, 8), plain_saft (B, T, d, dt, cp, P, 8)));

## Readings between samples, the aperture's edge, and images that nothing reaches.
%!test
%!  B = (1000 + (0:19)'.^2);                  # sample k holds 1000 + k^2
%!  read = @(z, a) synfoc (B, [0 0 0], 0, 1000 / 512, 1024, [0 0 z], a);
%!  assert (read (10, 1), B(11));             # two-way time 10 samples: sample 10 alone
%!  assert (read (10.25, 1), 0.75 * B(11) + 0.25 * B(12));
%!  assert (read (9.75, 1), 0.75 * B(11) + 0.25 * B(10));
%!  assert ([read(1, 1), read(19, 1)], [0 0]);  # samples 1 and M - 1 are not read
%!  assert (read (18, 1), B(19));
%!  edge = @(a) synfoc (ones (400, 1), [3 4 0], 0, 0.1, 1500, [0 0 20], a);
%!  assert ([edge(10), edge(9.999), edge(-1)], [1 0 0]);   # the lateral distance is 5 mm
%!  assert (size (synfoc (B, [0 0 0], 0, 1, 1500, zeros (0, 3), 1)), [0 1]);
%!  assert (size (synfoc_p (B, [0 0 0], 0, 1, 1500, zeros (0, 3), 1, 4)), [0 1]);
%!  assert (synfoc (B, [NaN 0 0], 0, 1, 1500, [0 0 1], 10), 0);

%!test
%!  B = ones (10, 2); T = zeros (2, 3); P = [0 0 1];
%!  expect_messages ({
%!    "synfoc", 1, {B, T, 0, 1, 1500, P}, "synfoc requires 7 input arguments!"
%!    "synfoc", 2, {B, T, 0, 1, 1500, P, 1}, "Too many output arguments for synfoc!"
%!    "synfoc", 1, {B, zeros(3, 3), 0, 1, 1500, P, 1}, "Arg 2 must be a (number of transducer positions) x 3 matrix!"
%!    "synfoc", 1, {B, T, [0 0 0], 1, 1500, P, 1}, "Argument 3 (delay(s)) must be a scalar or a vector with a length equal to the number of A-scans!"
%!    "synfoc", 1, {B, T, 0, [1 1], 1500, P, 1}, "Argument 4 (temporal sampling period) must be a scalar"
%!    "synfoc", 1, {B, T, 0, 1, [], P, 1}, "Argument 5 (sound speed) must be a scalar!"
%!    "synfoc", 1, {B, T, 0, 1, 1500, [0 0], 1}, "Argument 6 must be a (number of observation points) x 3 matrix!"
%!    "synfoc", 1, {B, T, 0, 1, 1500, P, [1 2]}, "Argument 7 must be a scalar!"
%!    "synfoc", 1, {single(B), T, 0, 1, 1500, P, 1}, "Argument 1 must be a double matrix!"
%!    "synfoc_p", 1, {B, T, 0, 1, 1500, P, 1}, "synfoc_p requires 8 input arguments!"
%!    "synfoc_p", 2, {B, T, 0, 1, 1500, P, 1, 2}, "Too many output arguments for synfoc_p!"
%!    "synfoc_p", 1, {B, T, 0, 1, 1500, P, 1, [1 2]}, "Argument 8 must be a scalar!"
%!    "synfoc_p", 1, {B, T, 0, 1, 1500, P, 1, 0.9}, "Argument 8 must be larger or equal to 1 (min number of CPUs)!"
%!    "synfoc_p", 1, {B, T, 0, 1, 1500, P, 1, Inf}, "Argument 8 must be larger or equal to 1 (min number of CPUs)!"
%!  });
