## H = ref_cap_axis (Z, [R RCURV], [DT NT], DELAY, [V CP])
##
## The SIR of the concave spherical cap of vembasphere_f (outline radius R, radius of curvature
## RCURV, mm) at the point (0, 0, Z) on its axis (0 < Z, Z != RCURV), each sample the mean over
## its interval DELAY + (k - 1/2) DT .. DELAY + (k + 1/2) DT (us), k = 0 .. NT-1, in closed form.
## An NT x 1 column in m/s, times V.
##
## The cap lies on the sphere of radius Rc = RCURV about C = (0, 0, Rc). Its point at the polar
## angle th (at C, from the direction of the apex) and the azimuth psi is
## C + Rc (sin th cos psi, sin th sin psi, -cos th), and with d = Z - Rc, the point's signed
## distance from C, its distance s from the point satisfies
##   s^2 = Rc^2 sin^2 th + (d + Rc cos th)^2 = Rc^2 + d^2 + 2 Rc d cos th.
## The ring th .. th + dth has the area dS = 2 pi Rc^2 sin th dth, and s ds = -Rc d sin th dth, so
##   dS = 2 pi Rc s |ds| / |d|:
## the ring reached between the path lengths s and s + ds has an area proportional to s ds. The
## Rayleigh integral of the SIR, h(t) = int dS delta(t - s/c) / (2 pi s), then is
##   h(t) = c Rc / |d|         for t between the arrivals of the apex and of the rim,
## 0 otherwise: a plateau V CP RCURV / |Z - RCURV| (m/s). The apex lies at s = Z, the rim
## (sin th = R / Rc, height zrim = Rc - sqrt(Rc^2 - R^2)) at s = sqrt(R^2 + (Z - zrim)^2): the apex
## is reached first before the centre of curvature, the rim first beyond it. Every ring faces a
## point of the axis in front of the cap: the ray from the cap to the point makes an acute angle
## with the inward normal, (Q - S).(C - S) = Rc (Rc + d cos th) > 0 for Z > 0. The response up to
## the instant T adds up to
##   G(T) = (Rc / |d|) (min(max(c T, s1), s2) - s1),   s1, s2 the nearer and the farther arrival,
## so the interval means (G(b) - G(a)) / DT are exact: the plateau times the share of each
## interval that it covers. At Z = RCURV every ring lies at the distance Rc and the response is
## a single impulse, which this form does not describe.

function h = ref_cap_axis (z, geometry, sampling, delay, medium)
  R = geometry(1); Rc = geometry(2);
  dt = sampling(1); nt = sampling(2);
  v = medium(1); c = medium(2) / 1000;  # mm/us
  d = z - Rc;
  if (! (z > 0) || d == 0)
    error ("ref_cap_axis: the point must lie in front of the cap, off its centre of curvature");
  endif
  zrim = Rc - sqrt (Rc^2 - R^2);
  s = [z, hypot(R, z - zrim)];
  s1 = min (s); s2 = max (s);
  G = @(T) Rc / abs (d) * (min (max (c * T, s1), s2) - s1);   # mm
  edges = delay + ((0:nt)' - 0.5) * dt;
  h = v * 1000 * diff (G (edges)) / dt;
endfunction
