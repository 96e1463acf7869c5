## Tests of vemba_att, run by run_test.m with the toolbox folder on the path.

## r = 1.5 mm at 1500 m/s, dt = 0.1 us: a unit impulse at the 0-based sample 11.
%!test
%!  h = vemba_att ([0 0 1.5], [0.1 20], 0, [1500 0]);
%!  assert (size (h), [20 1]);
%!  [~, k] = max (h);
%!  assert (k - 1, 11);
%!  assert (h(k), 1, 1e-12);
%!  assert (sum (abs (h)) - 1, 0, 1e-11);

## Attenuated pulses keep their unit sum and spread more with distance.
%!test
%!  h = vemba_att ([0 0 10; 0 0 60], [0.01 8000], [0; 0], [1500 0.5]);
%!  assert (sum (h), [1 1], 1e-12);
%!  assert (max (h(:, 2)) < max (h(:, 1)));

%!assert (vemba_att ([0 0 7; 1 2 3], [0.02 1], 0, [1500 2]), [1 1])
%!assert (size (vemba_att (zeros (0, 3), [0.01 50], 0, [1500 0.5])), [50 0])
%!assert (size (vemba_att ([0 0 10], [0.01 0], 0, [1500 0.5])), [0 1])
%!error <vemba_att requires 4 input arguments!> vemba_att ([0 0 1], [0.1 20], 0)
%!error <vemba_att requires one output argument!> [a, b] = vemba_att ([0 0 1], [0.1 20], 0, [1500 0])
%!error <Argument 2 must be a vector of length 2!> vemba_att ([0 0 1], [0.1 20 1], 0, [1500 0])
%!error <Argument 4 must be a vector of length 2!> vemba_att ([0 0 1], [0.1 20], 0, 1500)
