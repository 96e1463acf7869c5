## Tests of anrect, run by run_test.m with the toolbox folder on the path.

## On the axis: v * cp from the first arrival to the nearest edge's; zero after the corners'.
%!test
%!  h = anrect ([0 0 20], [10 8], [0.01 3000], 0, [1 1500]);
%!  t_edge = sqrt (4^2 + 20^2) / 1500 * 1000;
%!  assert (all (h(1335:floor (t_edge / 0.01)) == 1500));
%!  assert (h(end), 0);

## Symmetry in the signs of x and y, and vembarect tending to the interval mean of anrect.
%!test
%!  P = [3 2 15];
%!  assert (isequal (anrect (P, [10 8], [0.01 3000], 0, [1 1500]),
%!                   anrect (P .* [-1 -1 1], [10 8], [0.01 3000], 0, [1 1500])));
%!  sub = 16;
%!  fine = anrect (P, [10 8], [0.01 / sub, 3000 * sub], -0.005 + 0.01 / sub / 2, [1 1500]);
%!  ref = mean (reshape (fine, sub, 3000), 1)';
%!  err = @(d) norm (vembarect (P, [10 8], [d d 0.01 3000], 0, [1 1500 0]) - ref) / norm (ref);
%!  e1 = err (0.1); e2 = err (0.05);
%!  assert (e2 < e1 && e2 < 0.05);

%!assert (size (anrect (zeros (0, 3), [10 8], [0.01 70], 0, [1 1500])), [70 0])
%!assert (size (anrect ([0 0 20], [10 8], [0.01 0], 0, [1 1500])), [0 1])
%!error <anrect requires 5 input arguments!> anrect ([0 0 1], [1 1], [0.1 20], 0)
%!error <Argument 2 must be a two element vector!> anrect ([0 0 1], [1 1 1], [0.1 20], 0, [1 1500])
