## Accuracy of the cell models of the discretised plug-ins against closed forms, in one Octave run:
##
##   bash scripts/run.sh bench-octave cellmodel
##   octave-cli --no-gui --norc --quiet --no-history bench/bench_cellmodel.m [toolbox dir]
##
## For every case below and every cell model ("point": each cell whole at the sample nearest to its
## arrival time; "footprint": each cell shared among the sampling intervals its arrival times
## overlap; "exact": no cells, every sample the exact mean of the SIR over its interval where the
## surface has a closed form, the footprint model elsewhere; chosen for the whole process by the
## environment variable VEMBA_CELL_MODEL, which this script sets before each call and restores at
## the end), the plug-in runs at the cell sides
## dx = 0.4, 0.2, ..., 0.003125 mm (dy = dx, the cylinder's dy see below) and the table gives the
## relative L2 error norm(h - ref) / norm(ref) against the reference column ref, the SIR averaged
## over each sampling interval t_k - dt/2 .. t_k + dt/2 (a sample of a discretised plug-in tends
## to that mean as its cells shrink). dt = 0.025 us, cp = 1500 m/s, v = 1 m/s; each column runs
## from 1 us before the first arrival to 1 us after the last. A summary follows: the cell side at
## which the error falls to 1 % (the largest side below which it stays under 1 %, interpolated
## log-log between the two sizes that bracket it), the ratio of the two models' 1 % sides, the
## observed order (least-squares slope of log error against log dx over the four finest sizes,
## with the range of the single halving steps there), and the rate of each model at the finest
## size (cells per second: points x cells of the surface, a cap's cells all counted, over the
## wall time of repeated calls), and how many times sooner the footprint model reaches 1 % (its
## side over the point model's, squared, times its rate over the point model's). The script says
## so when a footprint column equals its point column bit for bit (a build whose kernels do not
## read the setting). A last table gives the exact model's largest and smallest error over the
## cell sides, its error against the reference's second evaluation (for the flat pistons the
## finer Gauss rule: the errors against the first are those of the reference itself, the
## differences of its check), and whether its columns are the same bits at every side (they do
## not read DX and DY) or the footprint model's bits at every side (the cap and the cylinder,
## without an exact form).
##
## The cases (lengths in mm):
##   rect    vembarect, a 3.2 x 2.4 piston (a whole number of cells along both sides at every dx),
##           at (0, 0, 10) and at (2, 1, 10), outside its shadow in x;
##   circ    vembacirc, R = 2, at (0, 0, 10) and at (1.2, 0.9, 10), inside its shadow;
##   cap     vembasphere_f, R = 10, RCURV = 40, at (0, 0, 20) on the axis, halfway to the centre
##           of curvature;
##   cyl     vembacylind_f, [A B R] = [12 10 15], at (0, 0, 15) on the cylinder axis and at
##           (0, 0, 8) on the z axis between the surface and its cylinder axis. The cells' arc
##           step is the one of the N rows that tile the arc exactly, N = 25 * 0.4 / dx (the arc is
##           10.195 mm long; dphi = 2 phimax / N, dy = R sin(dphi), 2 % above dx), so that no
##           row overhangs the edge or leaves a strip uncovered at any size.
##
## The references (bench/refs, each documented there) and how they are checked before the runs:
##   rect, circ   anrect and ancirc evaluated at arbitrary instants (one copy of the point per
##                instant, with its own delay) and averaged over each sampling interval by
##                Gauss-Legendre rules on the smooth pieces between the arrivals from the foot,
##                the edges and the corners, after a substitution that makes the square-root
##                edges of the arccosine terms smooth (ref_interval_mean). Checked: 16 against
##                32 nodes per piece.
##   cap          closed form: on the axis the SIR is the plateau cp RCURV / |z - RCURV| between
##                the arrivals from the apex and from the rim (ref_cap_axis has the derivation),
##                integrated exactly over each interval. Checked: against the same plateau
##                averaged numerically by ref_interval_mean.
##   cyl          the response up to the instant T is (R/pi) int asinh(X/rho) dphi over the arc
##                (rho the distance of the arc point from the point in the y-z plane, X the half
##                length reached by then; ref_cylind_axis has the derivation); each interval's
##                integral by quadgk to a relative 1e-12 (in closed form on the cylinder axis).
##                Checked: against the same integral over phi by Gauss-Legendre pieces split at
##                the integrand's square-root edges.
##   every case   the whole integral, sum(ref) * dt, against the static surface integral
##                v int dS / (2 pi r) that the Rayleigh integral gives it, by integral2
##                (ref_sir_integral).
## The script stops if a check differs by more than 1e-9; the table of checks gives the
## differences (all far below the smallest errors measured). The 512 midpoints per interval of
## examples/closed_forms.m would do for the errors there but not here: they are shown too.
##
## The cap's cells have the area of their lifted corners (see help vembasphere_f), which tends to
## dx dy sqrt((1 + zx^2) (1 + zy^2)) instead of the surface element dx dy sqrt(1 + zx^2 + zy^2):
## the discretised cap tends to a response slightly above the true one. The script prints that
## limit's distance from the reference, the floor under the cap's errors.

args = argv ();
root = fileparts (fileparts (mfilename ("fullpath")));
toolbox = fullfile (root, "build", "toolbox");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (! isfolder (toolbox))
  error ("bench_cellmodel: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);
addpath (fullfile (root, "bench", "refs"));

dt = 0.025;                # us
cp = 1500;                 # m/s
v = 1;                     # m/s
c = cp / 1000;             # mm/us
sizes = 0.4 ./ 2 .^ (0:7); # cell sides, mm
models = {"point", "footprint", "exact"};
nodes = 16;                # Gauss nodes per smooth piece of the flat pistons' references
tol = 1e-12;               # quadgk's relative tolerance for the cylinder off its axis
margin = 1;                # us before the first and after the last arrival
least = 0.5;               # s of repeated calls behind each rate

## The number of positions k = 0, 1, ... with (k*d - half) + d/2 <= half: a rectangle's cells
## along one side.
function n = along (half, d)
  k = 0:ceil (2 * half / d) + 1;
  n = nnz ((k * d - half) + d / 2 <= half);
endfunction

## The cells of the disc of radius R in rows as vembacirc lays them out.
function n = disc_cells (R, dx, dy)
  ys = ((0:ceil (2 * R / dy) + 1) * dy - R) + dy / 2;
  ys = ys(ys <= R);
  half = sqrt (max (R^2 - ys .^ 2, 0));
  n = sum ((-half + dx / 2 <= half) .* (floor ((2 * half - dx / 2) / dx) + 1));
endfunction

## The first sample time and the number of samples of a column that covers t1 .. t2 with margins.
function [delay, nt] = window (t1, t2, dt, margin)
  delay = t1 - margin;
  nt = ceil ((t2 - t1 + 2 * margin) / dt) + 1;
endfunction

## The cylinder reference again, each interval's integral over phi by ref_interval_mean (Gauss
## pieces between the integrand's square-root edges) instead of quadgk.
function h = cylind_by_pieces (z, geometry, dt, nt, delay, v, cp, n)
  A = geometry(1); B = geometry(2); R = geometry(3);
  c = cp / 1000; d = z - R; phimax = asin (B / (2*R));
  rho = @(phi) sqrt (R^2 + d^2 + 2 * R * d * cos (phi));
  X = @(T, r) min (A/2, sqrt (max ((c * T)^2 - r .^ 2, 0)));
  edges = delay + ((0:nt)' - 0.5) * dt;
  h = zeros (nt, 1);
  for k = 1:nt
    a = edges(k); b = edges(k+1);
    g = @(phi) asinh (X (b, rho (phi)) ./ rho (phi)) - asinh (X (a, rho (phi)) ./ rho (phi));
    w = [];
    if (d != 0)
      s = [c*a, c*b, sqrt(max((c*a)^2 - A^2/4, 0)), sqrt(max((c*b)^2 - A^2/4, 0))];
      cosw = (s .^ 2 - R^2 - d^2) / (2 * R * d);
      w = acos (cosw(cosw > cos (phimax) & cosw < 1));
    endif
    I = phimax * ref_interval_mean (g, [0 phimax], w, n);
    h(k) = v * 1000 * 2 * R / pi * I / dt;
  endfor
endfunction

## The response the cap's cells tend to on its axis: the reference with the ring at the polar
## angle th weighted by the azimuthal mean of sqrt((1 + zx^2) (1 + zy^2) / (1 + zx^2 + zy^2)),
## zx = tan(th) cos(psi), zy = tan(th) sin(psi), the slopes of the cap there.
function q = cap_weight (t, z, Rc, c, s)
  d = z - Rc;
  t = t(:)';
  psi = ((0:63)' + 0.5) / 64 * 2*pi;    # periodic and smooth: the midpoint rule converges fast
  costh = ((c * t) .^ 2 - Rc^2 - d^2) / (2 * Rc * d);
  tan2 = max (1 - costh .^ 2, 0) ./ costh .^ 2;
  zx2 = tan2 .* cos (psi) .^ 2; zy2 = tan2 .* sin (psi) .^ 2;
  q = mean (sqrt ((1 + zx2) .* (1 + zy2) ./ (1 + zx2 + zy2)), 1);
  q = q .* (c * t > s(1) & c * t < s(2)) * c * 1000 * Rc / abs (d);
endfunction

function h = cap_area_limit (z, geometry, dt, nt, delay, v, cp)
  R = geometry(1); Rc = geometry(2); c = cp / 1000;
  zrim = Rc - sqrt (Rc^2 - R^2);
  s = sort ([z, hypot(R, z - zrim)]);
  edges = delay + ((0:nt)' - 0.5) * dt;
  h = v * ref_interval_mean (@(t) cap_weight (t, z, Rc, c, s), edges, s / c, 24);
endfunction

## The largest cell side below which err stays under target, interpolated log-log between the
## bracketing sides: Inf when even the coarsest is under it, NaN when the finest is not.
function d = side_at (sizes, err, target)
  above = find (err > target, 1, "last");
  if (isempty (above))
    d = Inf;
  elseif (above == numel (sizes))
    d = NaN;
  else
    k = above;
    f = (log (target) - log (err(k))) / (log (err(k+1)) - log (err(k)));
    d = exp (log (sizes(k)) + f * (log (sizes(k+1)) - log (sizes(k))));
  endif
endfunction

function s = side_text (d, sizes)
  if (isinf (d))
    s = sprintf (">%g", sizes(1));
  elseif (isnan (d))
    s = sprintf ("<%g", sizes(end));
  else
    s = sprintf ("%.3g", d);
  endif
endfunction

## A case: its label, the plug-in call at a cell side (a handle), the reference column, the
## number of cells at a side (a handle), the reference's second evaluation and its name, the
## surface as ref_sir_integral takes it, the column's first sample time and length, and for the
## cap the response its cells tend to (limit).
function s = new_case (label, run, ref, count, again, how, surface, delay, nt)
  s = struct ("label", label, "run", run, "ref", ref, "count", count, "again", again,
              "how", how, "surface", {surface}, "delay", delay, "nt", nt, "limit", []);
endfunction

function s = ifelse_label (first, label)
  s = "";
  if (first)
    s = label;
  endif
endfunction

cases = {};

sides = [3.2 2.4];
for p = {[0 0 10], [2 1 10]}
  P = p{1};
  near = hypot (max (abs (P(1)) - sides(1)/2, 0), max (abs (P(2)) - sides(2)/2, 0));
  [delay, nt] = window (hypot (near, P(3)) / c, norm (abs (P) + [sides/2 0]) / c, dt, margin);
  cases{end+1} = new_case (sprintf ("rect (%g,%g,%g)", P),
                           @(d) vembarect (P, sides, [d d dt nt], delay, [v cp 0]),
                           ref_rect (P, sides, [dt nt], delay, [v cp], nodes),
                           @(d) along (sides(1)/2, d) * along (sides(2)/2, d),
                           ref_rect (P, sides, [dt nt], delay, [v cp], 2 * nodes),
                           "Gauss, 32 nodes", {"rect", P, sides}, delay, nt);
endfor

R = 2;
for p = {[0 0 10], [1.2 0.9 10]}
  P = p{1};
  r = hypot (P(1), P(2));
  [delay, nt] = window (hypot (max (r - R, 0), P(3)) / c, hypot (r + R, P(3)) / c, dt, margin);
  cases{end+1} = new_case (sprintf ("circ (%g,%g,%g)", P),
                           @(d) vembacirc (P, R, [d d dt nt], delay, [v cp 0]),
                           ref_circ (P, R, [dt nt], delay, [v cp], nodes),
                           @(d) disc_cells (R, d, d),
                           ref_circ (P, R, [dt nt], delay, [v cp], 2 * nodes),
                           "Gauss, 32 nodes", {"circ", P, R}, delay, nt);
endfor

cap = [10 40]; zc = 20;
zrim = cap(2) - sqrt (cap(2)^2 - cap(1)^2);
arrivals = sort ([zc, hypot(cap(1), zc - zrim)]) / c;
[delay, nt] = window (arrivals(1), arrivals(2), dt, margin);
plateau = @(t) v * cp * cap(2) / abs (zc - cap(2)) * (t > arrivals(1) & t < arrivals(2));
cases{end+1} = new_case (sprintf ("cap (0,0,%g)", zc),
                         @(d) vembasphere_f ([0 0 zc], cap, [d d dt nt], delay, [v cp 0]),
                         ref_cap_axis (zc, cap, [dt nt], delay, [v cp]),
                         @(d) disc_cells (cap(1), d, d),
                         ref_interval_mean (plateau, delay + ((0:nt)' - 0.5) * dt, arrivals, nodes),
                         "plateau, Gauss", {"cap", [0 0 zc], cap}, delay, nt);
cases{end}.limit = cap_area_limit (zc, cap, dt, nt, delay, v, cp);
cap_floor = norm (cases{end}.limit - cases{end}.ref) / norm (cases{end}.ref);

cyl = [12 10 15];
phimax = asin (cyl(2) / (2 * cyl(3)));
rows0 = round (2 * phimax * cyl(3) / sizes(1));      # 25 rows at the coarsest side
arc_dy = @(d) cyl(3) * sin (2 * phimax / (rows0 * sizes(1) / d));
for zp = [cyl(3), 8]
  rho = sqrt (cyl(3)^2 + (zp - cyl(3))^2 + 2 * cyl(3) * (zp - cyl(3)) * cos ([0 phimax]));
  [delay, nt] = window (min (rho) / c, hypot (max (rho), cyl(1)/2) / c, dt, margin);
  cases{end+1} = new_case (sprintf ("cyl (0,0,%g)", zp),
                           @(d) vembacylind_f ([0 0 zp], cyl, [d arc_dy(d) dt nt], delay, [v cp 0]),
                           ref_cylind_axis (zp, cyl, [dt nt], delay, [v cp], tol),
                           @(d) along (cyl(1)/2, d) * round (rows0 * sizes(1) / d),
                           cylind_by_pieces (zp, cyl, dt, nt, delay, v, cp, 24),
                           "Gauss pieces in phi", {"cylind", [0 0 zp], cyl}, delay, nt);
endfor
nc = numel (cases);

## The references' checks.
printf ("Checks of the references (relative L2 differences; whole integrals relative):\n\n");
printf ("  %-17s  %-20s  %10s  %14s  %14s\n", "case", "second evaluation", "difference",
        "sum(ref)*dt", "512 midpoints");
for i = 1:nc
  k = cases{i};
  [label, ref, surface, delay, nt] = deal (k.label, k.ref, k.surface, k.delay, k.nt);
  diff2 = norm (k.again - ref) / norm (ref);
  whole = ref_sir_integral (surface{:}, v);
  cons = abs (sum (ref) * dt / whole - 1);
  mid = "-";
  if (any (strcmp (surface{1}, {"rect", "circ"})))
    sub = 512;
    start = delay - dt/2 + dt/sub/2;     # the midpoint of the first sub-interval
    if (strcmp (surface{1}, "rect"))
      fine = anrect (surface{2}, surface{3}, [dt/sub, nt*sub], start, [v cp]);
    else
      fine = ancirc (surface{2}, surface{3}, [dt/sub, nt*sub], start, [v cp]);
    endif
    mid = sprintf ("%.1e", norm (mean (reshape (fine, sub, nt), 1)' - ref) / norm (ref));
  endif
  printf ("  %-17s  %-20s  %10.1e  %14.1e  %14s\n", label, k.how, diff2, cons, mid);
  if (! (diff2 < 1e-9 && cons < 1e-9))
    error ("bench_cellmodel: the reference of %s fails its check", label);
  endif
endfor
printf ("\n  cap: the cells' area rule alone gives a limit %.1e away from the reference.\n\n",
        cap_floor);

## The runs. A case with a limit (the cap) also has its errors against that limit, from the same
## columns.
## The exact model has no cells: it runs at every side (to show that DX and DY do not matter, or
## that the footprint model stands in), but has no rate, no 1 % side and no order.
previous = getenv ("VEMBA_CELL_MODEL");
nm = numel (models); ns = numel (sizes);
celled = find (! strcmp (models, "exact"));
ex = find (strcmp (models, "exact"));
err = zeros (nc, nm, ns);
err_limit = zeros (nc, nm, ns);
rate = zeros (nc, nm);
same = true (nc, 1);          # footprint columns the point model's bits at every side
exact_fixed = true (nc, 1);   # exact columns the same bits at every side
exact_foot = true (nc, 1);    # exact columns the footprint model's bits at every side
kept_exact = cell (nc, 1);    # the exact columns at the finest side
wall = tic;
for i = 1:nc
  k = cases{i};
  kept = cell (nm, ns);
  for m = 1:nm
    setenv ("VEMBA_CELL_MODEL", models{m});
    for j = 1:ns
      tic;
      h = k.run (sizes(j));
      took = toc;
      err(i, m, j) = norm (h - k.ref) / norm (k.ref);
      if (! isempty (k.limit))
        err_limit(i, m, j) = norm (h - k.limit) / norm (k.limit);
      endif
      kept{m, j} = h;
    endfor
    if (m == ex)
      rate(i, m) = NaN;
      continue;
    endif
    calls = 1;
    while (took < least)
      tic;
      for r = 1:calls
        k.run (sizes(end));
      endfor
      took = toc;
      if (took < least)
        calls *= 2;
      endif
    endwhile
    rate(i, m) = k.count (sizes(end)) * calls / took;
  endfor
  same(i) = all (cellfun (@isequal, kept(celled(1), :), kept(celled(2), :)));
  exact_fixed(i) = all (cellfun (@(h) isequal (h, kept{ex, 1}), kept(ex, :)));
  exact_foot(i) = all (cellfun (@isequal, kept(ex, :), kept(celled(2), :)));
  kept_exact{i} = kept{ex, end};
endfor
if (isempty (previous))
  unsetenv ("VEMBA_CELL_MODEL");
else
  setenv ("VEMBA_CELL_MODEL", previous);
endif

## The rows of the tables: every case, and after the cap the same columns against its limit.
labels = {}; errs = {}; rates = {};
for i = 1:nc
  labels{end+1} = cases{i}.label; errs{end+1} = squeeze (err(i, :, :)); rates{end+1} = rate(i, :);
  if (! isempty (cases{i}.limit))
    labels{end+1} = "  to its limit"; errs{end+1} = squeeze (err_limit(i, :, :));
    rates{end+1} = [];
  endif
endfor

printf ("Relative L2 error against the interval-averaged closed form, dt = %g us, cp = %g m/s\n",
        dt, cp);
printf ("at the cell sides dx (mm) of the header (\"to its limit\": the cap's columns against the\n");
printf ("response its cells' areas tend to):\n\n");
printf ("  %-17s %-9s", "case", "model");
printf ("%9.4g", sizes);
printf ("\n");
for i = 1:numel (labels)
  for m = 1:nm
    printf ("  %-17s %-9s", ifelse_label (m == 1, labels{i}), models{m});
    printf ("%9.2e", errs{i}(m, :));
    printf ("\n");
  endfor
endfor

printf ("\nCell side at 1 %% error, observed order (least-squares slope over the four finest sides,\n");
printf ("in brackets the range of its three halving steps) and rate at dx = %g mm:\n\n", sizes(end));
printf ("  %-17s %-26s   %-32s%19s %9s\n", "", "cell side at 1 % (mm)", "order", "Mcells/s",
        "sooner");
printf ("  %-17s %8s %9s %7s   %-15s %-15s %9s %9s\n", "case", "point", "footprint", "ratio",
        "point", "footprint", "point", "footprint");
fin = ns-3:ns;
for i = 1:numel (labels)
  side = zeros (1, 2); order = cell (1, 2);
  for m = 1:2
    e = errs{i}(celled(m), :);
    side(m) = side_at (sizes, e, 0.01);
    q = polyfit (log (sizes(fin)), log (e(fin)), 1)(1);
    steps = log2 (e(fin(1:end-1)) ./ e(fin(2:end)));
    order{m} = sprintf ("%.2f (%.1f..%.1f)", q, min (steps), max (steps));
  endfor
  ratio = side(2) / side(1);
  if (isfinite (ratio))
    ratio = sprintf ("%.2f", ratio);
  else
    ratio = "-";
  endif
  if (isempty (rates{i}))
    speed = "";
  else
    r = rates{i}(celled);
    speed = sprintf ("%9.1f %9.1f", r / 1e6);
    ## How many times sooner the footprint model reaches 1 %: the cells of a surface go as the
    ## inverse square of their side, and each costs what its rate says.
    soon = (side(2) / side(1))^2 * r(2) / r(1);
    if (isfinite (soon))
      speed = [speed sprintf("%9.1f", soon)];
    else
      speed = [speed sprintf("%9s", "-")];
    endif
  endif
  printf ("%s\n", deblank (sprintf ("  %-17s %8s %9s %7s   %-15s %-15s %s", labels{i},
                                     side_text (side(1), sizes), side_text (side(2), sizes),
                                     ratio, order{:}, speed)));
endfor
if (all (same))
  printf ("\n  The footprint setting gave the point model's bits in every case: this build's kernels\n");
  printf ("  do not read it yet.\n");
elseif (any (same))
  printf ("\n  The footprint setting gave the point model's bits for: %s.\n",
          strjoin (cellfun (@(k) k.label, cases(same), "UniformOutput", false), ", "));
endif

printf ("\nThe exact model: its largest and smallest error over the cell sides, its columns:\n\n");
printf ("  %-17s %9s %9s %9s   %s\n", "case", "largest", "smallest", "second", "columns");
for i = 1:nc
  e = squeeze (err(i, ex, :));
  again = norm (kept_exact{i} - cases{i}.again) / norm (cases{i}.again);
  if (exact_foot(i) && ! exact_fixed(i))
    what = "the footprint model's bits at every side (no exact form)";
  elseif (exact_foot(i))
    what = "the footprint model's bits, the same at every side";
  elseif (exact_fixed(i))
    what = "the same bits at every side";
  else
    what = "differ with the cell side";
  endif
  printf ("  %-17s %9.1e %9.1e %9.1e   %s\n", cases{i}.label, max (e), min (e), again, what);
endfor

printf ("\n  Cells at dx = %g mm:\n", sizes(end));
for i = 1:nc
  printf ("    %-17s %9d\n", cases{i}.label, cases{i}.count (sizes(end)));
endfor
printf ("\n  Whole run %.0f s.\n", toc (wall));
