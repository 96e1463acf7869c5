## Tests of the interval-averaged references of bench/bench_cellmodel.m (the functions in
## bench/refs), run by run_test.m with the toolbox folder on the path. Each reference is held
## against what does not share its derivation: the static surface integral that the whole
## response must add up to, another evaluation of the closed form, and a fine run of the
## discretised plug-in.

%!shared dt, cp, v, c
%! ## bench/refs, found from the test helpers' folder (tests/octave/helpers) on the path.
%! top = fileparts (fileparts (fileparts (fileparts (which ("round_even")))));
%! addpath (fullfile (top, "bench", "refs"));
%! dt = 0.025; cp = 1500; v = 1.3; c = cp / 1000;

## The Gauss-Legendre rule is exact up to degree 2n - 1, and the interval means integrate a
## function with a square-root edge and a jump inside an interval to rounding; the means times
## the interval widths add up to the whole integral.
%!test
%! [u, w] = ref_gauss (7);
%! assert (sum (w), 1, 1e-15);
%! assert (w' * u .^ 13, 1 / 14, 1e-15);
%! assert (abs (w' * u .^ 14 - 1 / 15) > 1e-12);
%! f = @(t) sqrt (max (t - 0.3, 0)) + (t > 0.71);
%! G = @(t) (2/3) * max (t - 0.3, 0) .^ 1.5 + max (t - 0.71, 0);
%! edges = [0 0.25 0.5 0.75 1];
%! m = ref_interval_mean (f, edges, [0.3 0.71], 12);
%! assert (m', diff (G (edges)) ./ diff (edges), 1e-10);
%! assert (sum (m' .* diff (edges)), G (1), 1e-12);

## The rectangle: the whole response is the static integral v int dS / (2 pi r); the means
## agree with plain sub-sampling of anrect (4096 instants per interval, which is good to some
## 1e-6 only because of the jump at the first arrival) and with a fine vembarect, on the axis
## and off it, inside and outside the shadow.
%!test
%! sides = [3.2 2.4];
%! for p = {[0 0 10], [2 1 10], [0.5 -0.3 4]}
%!   P = p{1};
%!   delay = P(3) / c - 0.5; nt = 60;
%!   ref = ref_rect (P, sides, [dt nt], delay, [v cp], 16);
%!   label = sprintf ("(%g, %g, %g)", P);
%!   assert (ref(1) == 0 && ref(end) == 0, label);
%!   assert (sum (ref) * dt, ref_sir_integral ("rect", P, sides, v), 1e-10 * sum (ref) * dt);
%!   sub = 4096;
%!   fine = anrect (P, sides, [dt/sub, nt*sub], delay - dt/2 + dt/sub/2, [v cp]);
%!   mid = mean (reshape (fine, sub, nt), 1)';
%!   assert (norm (mid - ref) / norm (ref) < 2e-6, label);
%!   h = vembarect (P, sides, [0.00625 0.00625 dt nt], delay, [v cp 0]);
%!   assert (norm (h - ref) / norm (ref) < 0.003, label);
%! endfor

## The disc: the means agree with anscirc's trapezoid rule at many sub-intervals, with the exact
## plateau share on the axis, with the static integral and with a fine vembacirc.
%!test
%! R = 2;
%! for p = {[0 0 10], [1.2 0.9 10], [3 0 5]}
%!   P = p{1};
%!   delay = P(3) / c - 0.5; nt = 80;
%!   ref = ref_circ (P, R, [dt nt], delay, [v cp], 16);
%!   label = sprintf ("(%g, %g, %g)", P);
%!   assert (ref(1) == 0 && ref(end) == 0, label);
%!   assert (sum (ref) * dt, ref_sir_integral ("circ", P, R, v), 1e-10 * sum (ref) * dt);
%!   a = anscirc (P, R, [dt nt], delay, [v cp], 4096);
%!   assert (norm (a - ref) / norm (ref) < 1e-6, label);
%!   h = vembacirc (P, R, [0.00625 0.00625 dt nt], delay, [v cp 0]);
%!   assert (norm (h - ref) / norm (ref) < 0.005, label);
%!   if (P(1) == 0 && P(2) == 0)
%!     edges = delay + ((0:nt)' - 0.5) * dt;
%!     share = diff (min (max (c * edges, P(3)), hypot (P(3), R))) / (c * dt);
%!     assert (ref, v * cp * share, 1e-10 * v * cp);
%!   endif
%! endfor

## The cap on its axis, before and beyond the centre of curvature: the plateau's whole integral
## is the static integral over the cap's surface (its area element from the outline disc, not the
## ring relation the plateau comes from), and a fine vembasphere_f comes close to it.
%!test
%! for g = {[10 40 20], [10 40 60], [5 10 3]}
%!   [R, Rc, z] = num2cell (g{1}){:};
%!   zrim = Rc - sqrt (Rc^2 - R^2);
%!   s = sort ([z, hypot(R, z - zrim)]);
%!   delay = s(1) / c - 0.5; nt = ceil ((s(2) - s(1)) / c / dt) + 40;
%!   ref = ref_cap_axis (z, [R Rc], [dt nt], delay, [v cp]);
%!   label = sprintf ("R = %g, Rc = %g, z = %g", R, Rc, z);
%!   assert (max (ref), v * cp * Rc / abs (z - Rc), 1e-9 * max (ref));
%!   assert (sum (ref) * dt, ref_sir_integral ("cap", [0 0 z], [R Rc], v), 1e-9 * sum (ref) * dt);
%!   h = vembasphere_f ([0 0 z], [R Rc], [0.0125 0.0125 dt nt], delay, [v cp 0]);
%!   assert (norm (h - ref) / norm (ref) < 0.01, label);
%! endfor

## The cylinder on the z axis, before, on and beyond its cylinder axis: off the cylinder axis the
## quadgk form tends to the closed form on it as the point approaches it; the whole integral is the static one over x and the arc
## angle; a fine vembacylind_f comes close (on the cylinder axis only with fine steps along x,
## where its error falls slowly).
%!test
%! g = [12 10 15];
%! for zc = {{15, 0.003125}, {8, 0.0125}, {20, 0.0125}}
%!   [z, d] = zc{1}{:};
%!   rho = sqrt (g(3)^2 + (z - g(3))^2 + 2 * g(3) * (z - g(3)) * cos ([0 asin(g(2) / (2*g(3)))]));
%!   delay = min (rho) / c - 0.5;
%!   nt = ceil ((hypot (max (rho), g(1)/2) - min (rho)) / c / dt) + 40;
%!   ref = ref_cylind_axis (z, g, [dt nt], delay, [v cp], 1e-12);
%!   label = sprintf ("z = %g", z);
%!   assert (ref(1) == 0 && ref(end) == 0, label);
%!   assert (sum (ref) * dt, ref_sir_integral ("cylind", [0 0 z], g, v), 1e-9 * sum (ref) * dt);
%!   N = round (2 * asin (g(2) / (2*g(3))) * g(3) / d);
%!   dy = g(3) * sin (2 * asin (g(2) / (2*g(3))) / N);
%!   h = vembacylind_f ([0 0 z], g, [d dy dt nt], delay, [v cp 0]);
%!   assert (norm (h - ref) / norm (ref) < 0.01, label);
%!   if (z == g(3))
%!     ## A point 1.5e-9 mm off the axis moves the singular start by 1e-9 us: some 2.5e-8.
%!     for e = [-1e-10 1e-10]
%!       near = ref_cylind_axis (z * (1 + e), g, [dt nt], delay, [v cp], 1e-12);
%!       assert (norm (near - ref) / norm (ref) < 1e-7, label);
%!     endfor
%!   endif
%! endfor

## The references refuse the points they do not describe.
%!error <off its centre of curvature> ref_cap_axis (40, [10 40], [0.025 10], 0, [1 1500])
%!error <above the edges> ref_cylind_axis (0.5, [12 10 15], [0.025 10], 0, [1 1500], 1e-10)
