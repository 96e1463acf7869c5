## Tests of ancirc and anscirc, run by run_test.m with the toolbox folder on the path: the
## discretised circular piston converges to the interval-averaged closed form.

%!test
%!  P = [0 0 20; 3 0 20; 8 0 20];
%!  ref = anscirc (P, 5, [0.01 2000], 0, [1 1500], 16);
%!  err = @(d) sqrt (sum ((vembacirc (P, 5, [d d 0.01 2000], 0, [1 1500 0]) - ref) .^ 2) ./ sum (ref .^ 2));
%!  e1 = err (0.1); e2 = err (0.05);
%!  assert (all (e2 < 0.6 * e1));
%!  assert (all (e2 < 0.07));

## The mean over many samples of anscirc approaches that of ancirc.
%!test
%!  P = [3 1 15];
%!  a = ancirc (P, 5, [0.001 20000], 0, [1 1500]);
%!  s = anscirc (P, 5, [0.001 20000], 0, [1 1500], 8);
%!  assert (sum (s), sum (a), 1e-3 * sum (a));

%!error <ancirc requires 5 input arguments!> ancirc ([0 0 1], 5, [0.1 20], 0)
%!error <Number of intervals \(argument 6\) must be larger than one !> anscirc ([0 0 1], 5, [0.1 20], 0, [1 1500], 0.5)
