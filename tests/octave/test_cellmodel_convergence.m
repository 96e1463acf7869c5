## Convergence of the discretised plug-ins to the interval-averaged closed forms of bench/refs
## under both cell models, run by run_test.m with the toolbox folder on the path. The cases and
## their parameters are those of bench/bench_cellmodel.m (dt = 0.025 us, cp = 1500 m/s, v = 1,
## each column from 1 us before the first arrival to 1 us after the last); each runs at three cell
## sides, halving, where both models are past their coarse-cell start. The error is the relative
## L2 norm(h - ref) / norm(ref), the order the slope of log error against log side (with three
## sides halving: log2 of the first error over the last, halved). Every run also checks that the
## footprint model moves the point model's amplitude without losing any: both columns start and
## end with zeros, and their sums agree to 1e-12 relative.
##
## Measured with this build (errors at the three sides, point / footprint; orders):
##   rect (0,0,10)      0.05 .. 0.0125   point 6.8e-3 4.8e-3 6.2e-4   footprint 4.2e-4 9.5e-5 2.6e-5
##                      footprint order 2.00, error ratio point / footprint 16 .. 51
##   rect (2,1,10)      0.05 .. 0.0125   point 2.0e-2 8.0e-3 3.1e-3   footprint 1.5e-4 4.1e-5 9.4e-6
##                      footprint order 1.98, ratio 138 .. 327
##   circ (0,0,10)      0.025 .. 0.00625 point 4.5e-3 5.6e-4 2.9e-4   footprint 6.3e-4 2.0e-4 1.2e-4
##                      footprint order 1.19, ratio 2.8 at the middle side
##   circ (1.2,0.9,10)  0.025 .. 0.00625 point 2.9e-3 1.4e-3 4.4e-4   footprint 8.1e-4 2.3e-4 7.5e-5
##                      footprint order 1.71, ratio 6.2 at the middle side
##   cyl (0,0,15)       0.05 .. 0.0125   point 8.0e-2 4.9e-2 1.8e-2   footprint 3.9e-4 9.3e-5 2.4e-5
##                      orders point 1.08, footprint 1.99 (difference 0.91), ratio 208 .. 731
##   cap (0,0,20)       0.2, 0.1         point 4.2e-2 2.8e-2          footprint 4.9e-3 7.1e-4
##                      ratio 8.6 and 40
##   sums: footprint against point within 5e-15 relative in every run.
## The thresholds: error ratios and the cylinder's order difference are at most half the measured
## values (ratios >= 4 for rectangles and cap, >= 10 for the cylinder, > 1 for circles at the
## middle side; difference >= 0.45); the footprint orders have fixed floors, 1.7 for rectangles
## and cylinder (measured 1.98 .. 2.00) and 1.0 for the circles, whose staircase outline holds
## them back (measured 1.19 on the axis: the thinnest margin here); the point model's order on
## the cylinder must lie in 0.6 .. 1.5.

## bench/refs, found from the test helpers' folder (tests/octave/helpers) on the path, as
## test_refs.m finds it.
%!shared dt, cp, v, c
%! top = fileparts (fileparts (fileparts (fileparts (which ("round_even")))));
%! addpath (fullfile (top, "bench", "refs"));
%! dt = 0.025; cp = 1500; v = 1; c = cp / 1000;

## The first sample time and the number of samples of a column covering t1 .. t2 (us) with 1 us
## on either side, as the benchmark lays it out.
%!function [delay, nt] = window (t1, t2, dt)
%!  delay = t1 - 1;
%!  nt = ceil ((t2 - t1 + 2) / dt) + 1;
%!endfunction

## The errors of the plug-in call run(d) against ref at each cell side of sizes, under "point"
## (row 1) and "footprint" (row 2), with the conservation check on every pair of columns. The
## model is "point" again on return, failed or not.
%!function e = errors (label, run, ref, sizes)
%!  e = zeros (2, numel (sizes));
%!  unwind_protect
%!    for j = 1:numel (sizes)
%!      vemba_cellmodel ("point");
%!      hp = run (sizes(j));
%!      vemba_cellmodel ("footprint");
%!      hf = run (sizes(j));
%!      vemba_cellmodel ("point");
%!      at = sprintf ("%s, dx = %g", label, sizes(j));
%!      assert (hp([1 end]) == 0 & hf([1 end]) == 0, at);
%!      assert (abs (sum (hf) - sum (hp)) <= 1e-12 * abs (sum (hp)), at);
%!      e(:, j) = [norm(hp - ref); norm(hf - ref)] / norm (ref);
%!    endfor
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect
%!endfunction

%!function q = order (sizes, e)
%!  q = polyfit (log (sizes), log (e), 1)(1);
%!endfunction

## The rectangle 3.2 x 2.4 mm, on its axis and off it outside its shadow in x: second order under
## "footprint", and at every side at least 4x below the point model's error.
%!test
%! sides = [3.2 2.4];
%! sizes = [0.05 0.025 0.0125];
%! for p = {[0 0 10], [2 1 10]}
%!   P = p{1};
%!   label = sprintf ("rect (%g,%g,%g)", P);
%!   near = hypot (max (abs (P(1)) - sides(1)/2, 0), max (abs (P(2)) - sides(2)/2, 0));
%!   [delay, nt] = window (hypot (near, P(3)) / c, norm (abs (P) + [sides/2 0]) / c, dt);
%!   ref = ref_rect (P, sides, [dt nt], delay, [v cp], 16);
%!   e = errors (label, @(d) vembarect (P, sides, [d d dt nt], delay, [v cp 0]), ref, sizes);
%!   assert (order (sizes, e(2, :)) >= 1.7, label);
%!   assert (all (e(2, :) * 4 <= e(1, :)), label);
%! endfor

## The disc R = 2 mm, on its axis and off it inside its shadow: at the middle side the footprint
## error is below the point error, and it falls at least at first order.
%!test
%! R = 2;
%! sizes = [0.025 0.0125 0.00625];
%! for p = {[0 0 10], [1.2 0.9 10]}
%!   P = p{1};
%!   label = sprintf ("circ (%g,%g,%g)", P);
%!   r = hypot (P(1), P(2));
%!   [delay, nt] = window (hypot (max (r - R, 0), P(3)) / c, hypot (r + R, P(3)) / c, dt);
%!   ref = ref_circ (P, R, [dt nt], delay, [v cp], 16);
%!   e = errors (label, @(d) vembacirc (P, R, [d d dt nt], delay, [v cp 0]), ref, sizes);
%!   assert (e(2, 2) < e(1, 2), label);
%!   assert (order (sizes, e(2, :)) >= 1.0, label);
%! endfor

## The cylinder [A B R] = [12 10 15] mm on its own axis (0, 0, R), where every cell of an arc row
## arrives at once and the point model is first order only: the footprint model is second order,
## clearly above it, and at least 10x more accurate at every side. The arc step is the one of
## the rows that tile the arc exactly (25 rows at 0.4 mm), as in the benchmark.
%!test
%! cyl = [12 10 15];
%! sizes = [0.05 0.025 0.0125];
%! phimax = asin (cyl(2) / (2 * cyl(3)));
%! rows0 = round (2 * phimax * cyl(3) / 0.4);
%! arc_dy = @(d) cyl(3) * sin (2 * phimax / (rows0 * 0.4 / d));
%! z = cyl(3);
%! [delay, nt] = window (cyl(3) / c, hypot (cyl(3), cyl(1)/2) / c, dt);
%! ref = ref_cylind_axis (z, cyl, [dt nt], delay, [v cp], 1e-12);
%! run = @(d) vembacylind_f ([0 0 z], cyl, [d arc_dy(d) dt nt], delay, [v cp 0]);
%! e = errors ("cyl (0,0,15)", run, ref, sizes);
%! q_point = order (sizes, e(1, :));
%! q_foot = order (sizes, e(2, :));
%! assert (q_point >= 0.6 && q_point <= 1.5);
%! assert (q_foot >= 1.7);
%! assert (q_foot - q_point >= 0.45);
%! assert (all (e(2, :) * 10 <= e(1, :)));

## The spherical cap R = 10, RCURV = 40 mm on its axis at z = 20: its finer errors level off at
## the floor of its cells' area rule (1.1e-4, see the benchmark), so only coarse sides, where the
## footprint model is at least 4x below the point model.
%!test
%! cap = [10 40]; z = 20;
%! zrim = cap(2) - sqrt (cap(2)^2 - cap(1)^2);
%! arrivals = sort ([z, hypot(cap(1), z - zrim)]) / c;
%! [delay, nt] = window (arrivals(1), arrivals(2), dt);
%! ref = ref_cap_axis (z, cap, [dt nt], delay, [v cp]);
%! run = @(d) vembasphere_f ([0 0 z], cap, [d d dt nt], delay, [v cp 0]);
%! e = errors ("cap (0,0,20)", run, ref, [0.2 0.1]);
%! assert (all (e(2, :) * 4 <= e(1, :)));
