## H = ref_circ (P, R, [DT NT], DELAY, [V CP], N)
##
## The SIR of the flat circular piston of ancirc (radius R, mm) at the point P = [x y z] (mm),
## each sample the mean of the closed form over its interval DELAY + (k - 1/2) DT ..
## DELAY + (k + 1/2) DT (us), k = 0 .. NT-1. An NT x 1 column in m/s, times V.
##
## ancirc is evaluated at arbitrary instants (one copy of the point per instant, each with its own
## delay and one sample) and averaged by ref_interval_mean with N nodes per smooth piece; the
## breaks are the arrivals from the foot of the point, z, and from the nearest and farthest edge
## points, sqrt(z^2 + (R -+ r)^2) (r the distance of the foot from the axis), where the plateau
## ends and the arccosine term has its square-root edges.

function h = ref_circ (p, R, sampling, delay, medium, n)
  dt = sampling(1); nt = sampling(2);
  c = medium(2) / 1000;                 # mm/us
  edges = delay + ((0:nt)' - 0.5) * dt;
  r = hypot (p(1), p(2));
  breaks = [p(3); hypot(p(3), R - r); hypot(p(3), R + r)] / c;
  f = @(t) ancirc (repmat (p(:)', numel (t), 1), R, [dt 1], t(:), medium);
  h = ref_interval_mean (f, edges, breaks, n);
endfunction
