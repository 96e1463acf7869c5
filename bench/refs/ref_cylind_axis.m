## H = ref_cylind_axis (Z, [A B R], [DT NT], DELAY, [V CP], TOL)
##
## The SIR of the concave cylindrical surface of vembacylind_f (length A along x, chord width B
## across y, radius of curvature R, mm) at the point (0, 0, Z) on the z axis, between the surface
## and beyond (Z above the edge height R - sqrt(R^2 - B^2/4), so that all of the surface is in
## view), each sample the mean over its interval DELAY + (k - 1/2) DT .. DELAY + (k + 1/2) DT (us),
## k = 0 .. NT-1. An NT x 1 column in m/s, times V. TOL is the relative tolerance of quadgk
## (1e-12 is met; 1e-13 is beyond the arcsinh differences' rounding).
##
## The surface is x in -A/2 .. A/2 and the arc (y, z) = (R sin phi, R - R cos phi), phi in
## -phimax .. phimax, phimax = asin(B / (2R)), with the area element dS = R dphi dx. With
## d = Z - R, the point's signed distance from the cylinder axis, the arc point at phi lies at
##   rho(phi) = sqrt(R^2 + d^2 + 2 R d cos phi)
## from the point in the y-z plane, and the surface point (x, phi) at s = sqrt(x^2 + rho^2). By
## the Rayleigh integral h(t) = int dS delta(t - s/c) / (2 pi s) the response up to the instant T
## adds up to the part of int dS / (2 pi s) within s < c T; along x that is
## int dx / sqrt(x^2 + rho^2) over |x| < X = min(A/2, sqrt(max(c^2 T^2 - rho^2, 0))), which is
## 2 asinh(X / rho), so
##   G(T) = (R / pi) int_{-phimax}^{phimax} asinh(X(T, phi) / rho(phi)) dphi.
## A sample's integral over a .. b is G(b) - G(a): one integral over phi of the difference of the
## two arcsinh terms (no cancellation between two large values), even in phi and taken over
## 0 .. phimax twice, by quadgk with waypoints where the integrand has its square-root edges (c a
## or c b reaching rho(phi), and X reaching A/2).
##
## On the cylinder axis itself (Z = R, d = 0) rho = R for every phi, and G has the closed form
##   G(T) = (R / pi) 2 phimax asinh(X / R),   X = min(A/2, sqrt(max(c^2 T^2 - R^2, 0))):
## the response starts at R / c with an integrable singularity 1 / sqrt(c t - R) and ends at
## sqrt(A^2/4 + R^2) / c.

function h = ref_cylind_axis (z, geometry, sampling, delay, medium, tol)
  A = geometry(1); B = geometry(2); R = geometry(3);
  dt = sampling(1); nt = sampling(2);
  v = medium(1); c = medium(2) / 1000;  # mm/us
  phimax = asin (B / (2*R));
  if (! (z > R - sqrt (R^2 - B^2 / 4)))
    error ("ref_cylind_axis: the point must lie above the edges of the surface");
  endif
  d = z - R;
  edges = delay + ((0:nt)' - 0.5) * dt;
  X = @(T, rho) min (A/2, sqrt (max ((c * T)^2 - rho .^ 2, 0)));
  if (d == 0)
    G = @(T) R / pi * 2 * phimax * asinh (X (T, R) / R);
    h = v * 1000 * diff (arrayfun (G, edges)) / dt;
    return;
  endif
  rho = @(phi) sqrt (R^2 + d^2 + 2 * R * d * cos (phi));
  rlo = min (rho (0), rho (phimax)); rhi = max (rho (0), rho (phimax));
  h = zeros (nt, 1);
  for k = 1:nt
    a = edges(k); b = edges(k+1);
    if (c * b <= rlo || c * a >= hypot (rhi, A/2))
      continue;                         # before the first arrival or after the last
    endif
    g = @(phi) asinh (X (b, rho (phi)) ./ rho (phi)) - asinh (X (a, rho (phi)) ./ rho (phi));
    s = [c*a, c*b, sqrt(max((c*a)^2 - A^2/4, 0)), sqrt(max((c*b)^2 - A^2/4, 0))];
    cosw = (s .^ 2 - R^2 - d^2) / (2 * R * d);
    w = acos (cosw(cosw > cos (phimax) & cosw < 1));
    w = unique (w(w > 0 & w < phimax));
    [I, e] = quadgk (g, 0, phimax, "Waypoints", w, "AbsTol", 1e-15, "RelTol", tol,
                     "MaxIntervalCount", 2000);
    if (e > 10 * tol * abs (I) + 1e-14)
      error ("ref_cylind_axis: quadgk missed the tolerance %g at sample %d (error %g)", tol, k - 1, e);
    endif
    h(k) = v * 1000 * 2 * R / pi * I / dt;
  endfor
endfunction
