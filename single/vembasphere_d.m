##  [H, ERR] = vembasphere_d(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)
##
##  Spatial impulse response (SIR) of a convex (defocusing) spherical cap, computed at each
##  observation point by cutting the cap into cells; each cell adds its contribution at the
##  sample of its time of flight (or, with ALPHA > 0, a whole attenuated pulse).
##
##  The cap is the part of the sphere of radius RCURV whose outline, seen along the z axis, is the
##  circle of radius R centred on the axis. Its apex is the origin and its centre of curvature
##  lies behind it on the axis, at (0, 0, -RCURV); its surface
##    z(x, y) = -(RCURV - sqrt(RCURV^2 - x^2 - y^2))
##  falls from 0 at the apex toward the rim. The observation points lie in front, in z > 0, on
##  the bulging side of the cap ("defocused": its waves diverge as from the centre of curvature);
##  see vembasphere_f for the concave cap.
##
##  Cells: the disc of radius R in the plane z = 0 is cut into rows along x as in vembacirc: row
##  positions y start at -R + DY/2 and advance by DY while they are <= R; a row spans the chord of
##  half-width xlim = sqrt(R^2 - y^2), its positions x start at -xlim + DX/2 and advance by DX
##  while they are <= xlim. The point (x, y) is the first corner of the cell
##  [x, x + DX] x [y, y + DY]; its four corners are lifted onto the cap, with the heights z00 at
##  (x, y), z10 at (x + DX, y), z01 at (x, y + DY) and z11 at (x + DX, y + DY), and its area is
##  taken from the four edges of the lifted cell:
##    A = (sqrt((z11-z10)^2 + DY^2) * sqrt((z11-z01)^2 + DX^2)
##         + sqrt((z01-z00)^2 + DY^2) * sqrt((z10-z00)^2 + DX^2)) / 2.
##  The cell is seen from its lifted first corner (x, y, z00): at the distance
##    r = sqrt((xo - x)^2 + (yo - y)^2 + (zo - z00)^2)   (mm)
##  from the observation point (xo, yo, zo) it adds
##    A * V / (2*pi*r) / DT * 1000
##  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a column is the time
##  DELAY + k*DT (us). A cell that faces away from the point counts with zero area: when the ray
##  from its corner to the point makes an obtuse angle with the outward normal (away from the
##  centre of curvature). Such a cell still has its sample, and is reported like any other when
##  that sample falls outside the column. Seen from the axis at zo, a cell counts when
##  (zo + RCURV) * sqrt(RCURV^2 - x^2 - y^2) >= RCURV^2, so close to the apex the outer cells
##  are hidden behind the bulge.
##
##  On the axis the response tends, as the cells shrink, to the plateau V*CP*RCURV/(zo + RCURV)
##  from the arrival from the apex, zo/CP, to that of the farthest cell in view.
##
##  The surface formula needs the corners inside the sphere's outline, x^2 + y^2 <= RCURV^2; the
##  corners reach one DX (DY) beyond the disc, so the cap is meant for R + max(DX, DY) below
##  RCURV. Larger caps are accepted, and the cells past the sphere give values that are not
##  numbers (NaN).
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    [R RCURV]  radius of the circular outline and radius of curvature, mm.
##    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period DT (us),
##               number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)); ALPHA = 0 for a lossless medium. With attenuation the pulses
##               of a point's cells are summed as one spectrum: every column equals the sum of
##               the cells' own pulses to within 1e-10 of its largest sample.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when a cell's
##               sample falls outside the NT samples of its column.
##
##  Outputs
##    H          NT x no matrix; column i is the SIR of point i, in m/s.
##    ERR        optional: 0, or -2 ("warn") / -3 ("ignore") when a cell fell out of bounds.
##
##  Error levels
##    "stop"     prints "SIR out of bounds (offset = N samples)" and ends the call with an error.
##               N < 0: the sample lies N samples before the first; N > 0: N samples past the end.
##    "warn"     prints the same line for every such cell and goes on; ERR is -2.
##    "ignore"   drops such cells silently; ERR is -3.
##
##  Refused arguments (besides wrong counts and shapes)
##    "Argument N must be a double matrix!"  a numeric argument of another class (single,
##               integer, logical, sparse, char, cell ...).
##    "Argument 2 must hold a finite radius and radius of curvature!"  R or RCURV is Inf or
##               NaN, or R is so large that R^2 overflows.
##    "Argument 3 must hold positive finite cell sizes dx and dy!"
##    "Argument 3 holds cell sizes dx and dy too small for the radius!"  more than 2^50 cells
##               across the diameter 2R, a loop that would not end.
##  Too many outputs give "Too many output arguments for dvembasphere_d!".
##
##  Ctrl-C stops a running call with the error "CTRL-C pressed!".
##
##  Cell model: how a cell's contribution is placed in its column is set for the whole process
##  with vemba_cellmodel: "point" (the default: the whole cell at the sample nearest to the
##  arrival time of its centre) or "footprint" (the cell shared among the samples its arrival
##  times span: the same accuracy with far fewer cells). See help vemba_cellmodel.
##
##  Example
##    P = [0 0 5; 0 0 20; 8 0 20];             % near the apex, farther, beside the axis
##    [h, err] = vembasphere_d(P, [10 40], [0.05 0.05 0.01 2000], 0, [1 1500 0]);
##    t = (0:1999) * 0.01;                      % us
##    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
##
##  See also: vembasphere_d_p, vembasphere_f, vembacirc, vemba_cellmodel.
