% VEMBASPHERE_F  Spatial impulse response of a concave, focusing spherical cap.
%
%  H = vembasphere_f(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA])
%  [H, ERR] = vembasphere_f(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA],
%                           ERR_LEVEL)
%
%  Spatial impulse response (SIR) of a concave (focusing) spherical cap,
%  computed at each observation point by cutting the cap into cells; each cell
%  adds its contribution at the sample of its time of flight (or, with
%  ALPHA > 0, a whole attenuated pulse).
%
%  The cap is the part of the sphere of radius RCURV whose outline, seen along
%  the z axis, is the circle of radius R centred on the axis. Its apex is the
%  origin and its centre of curvature lies in front of it on the axis, at
%  (0, 0, RCURV); its surface
%    z(x, y) = RCURV - sqrt(RCURV^2 - x^2 - y^2)
%  rises from 0 at the apex to zrim = RCURV - sqrt(RCURV^2 - R^2) at the rim.
%  The observation points lie in front, in z > 0, on the hollow side of the cap
%  ("focused": its waves converge toward the centre of curvature); see
%  vembasphere_d for the convex cap.
%
%  Cells: the disc of radius R in the plane z = 0 is cut into rows along x as in
%  vembacirc: row positions y start at -R + DY/2 and advance by DY while they
%  are <= R; a row spans the chord of half-width xlim = sqrt(R^2 - y^2), its
%  positions x start at -xlim + DX/2 and advance by DX while they are <= xlim.
%  The point (x, y) is the first corner of the cell [x, x + DX] x [y, y + DY];
%  its four corners are lifted onto the cap, with the heights z00 at (x, y), z10
%  at (x + DX, y), z01 at (x, y + DY) and z11 at (x + DX, y + DY), and its area
%  is taken from the four edges of the lifted cell:
%    A = (sqrt((z11-z10)^2 + DY^2) * sqrt((z11-z01)^2 + DX^2)
%         + sqrt((z01-z00)^2 + DY^2) * sqrt((z10-z00)^2 + DX^2)) / 2.
%  The cell is seen from its lifted first corner (x, y, z00): at the distance
%    r = sqrt((xo - x)^2 + (yo - y)^2 + (zo - z00)^2)   (mm)
%  from the observation point (xo, yo, zo) it adds
%    A * V / (2*pi*r) / DT * 1000
%  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a
%  column is the time DELAY + k*DT (us). A cell that faces away from the point
%  counts with zero area: when the ray from its corner to the point makes an
%  obtuse angle with the inward normal (toward the centre of curvature), and,
%  for a point at or below the rim plane (zo <= zrim), also when the point lies
%  farther from the axis than the sphere at its depth, sqrt(xo^2 + yo^2) >
%  sqrt((2*RCURV - zo)*zo). Such a cell still has its sample, and is reported
%  like any other when that sample falls outside the column.
%
%  On the axis the response tends, as the cells shrink, to the plateau
%  V*CP*RCURV/|zo - RCURV| between the arrivals from the apex, zo/CP, and from
%  the rim, sqrt(R^2 + (zo - zrim)^2)/CP. At the centre of curvature every cell
%  lies at the distance RCURV: the whole cap falls into one sample, of about
%  V * zrim / DT * 1000 (the cap's area 2*pi*RCURV*zrim over 2*pi*RCURV).
%
%  The surface formula needs the corners inside the sphere's outline,
%  x^2 + y^2 <= RCURV^2; the corners reach one DX (DY) beyond the disc, so the
%  cap is meant for R + max(DX, DY) below RCURV. Larger caps are accepted, and
%  the cells past the sphere give values that are not numbers (NaN).
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    [R RCURV]  radius of the circular outline and radius of curvature, mm.
%    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period
%               DT (us), number of samples NT per column (truncated toward
%               zero).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation
%               ALPHA (dB/(cm MHz)); ALPHA = 0 for a lossless medium. With
%               attenuation the pulses of a point's cells are summed as one
%               spectrum: every column equals the sum of the cells' own pulses
%               to within 1e-10 of its largest sample. Each pulse is circular
%               over the NT samples (its tail past the last sample comes round
%               to the first): leave NT room for the tails (see vemba_att).
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a cell's sample falls outside the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column i is the SIR of point i, in m/s (NT x 0
%               for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vembasphere_f: <text>".
%    Each error has an identifier vemba:vembasphere_f:<kind> (help vemba lists
%    the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vembasphere_f:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 gives the DELAY and NT that hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vembasphere_f requires 5 or 6 input arguments!"
%      "Too many output arguments for vembasphere_f!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a vector of length 2!"
%      "Argument 2 must hold a finite radius and radius of curvature!"   R or
%                 RCURV is Inf or NaN, or R is so large that R^2 overflows.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the radius!"   more
%                 than 2^50 cells across the diameter 2R, a loop that would not
%                 end.
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 6 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "SIR out of bounds (offset = N samples)"   printed, as the error level
%                 says.
%
%  Ctrl-C
%    Ctrl-C stops a running call within about a second with the error
%    "CTRL-C pressed!"; no H is returned, and Octave stays usable.
%
%  Cell model
%    How a cell's contribution is placed in its column is set for the whole
%    process with vemba_cellmodel: "point" (the default: the whole cell at the
%    sample nearest to the arrival time of its centre) or "footprint" (the cell
%    shared among the samples its arrival times span: the same accuracy with far
%    fewer cells); this surface has no exact form, and under "exact" takes the
%    footprint model. See help vemba_cellmodel.
%
%  Example
%    % before the centre of curvature, at it, beside it
%    P = [0 0 20; 0 0 40; 4 0 40];
%    [h, err] = vembasphere_f(P, [10 40], [0.05 0.05 0.01 4000], 0, [1 1500 0]);
%    t = (0:3999) * 0.01;                      % us
%    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vembasphere_f_p, vembasphere_d, vembacirc, vemba_timewin,
%            vemba_pressure, vemba_cellmodel.

%!demo
%! ## The peak SIR along the axis of a concave cap (outline radius 10 mm,
%! ## radius of curvature 40 mm): at the centre of curvature the whole cap
%! ## falls into one sample.
%! z = (5:0.5:80)';
%! P = [zeros(size(z)), zeros(size(z)), z];
%! h = vembasphere_f (P, [10 40], [0.05 0.05 0.01 6000], 0, [1 1500 0]);
%! semilogy (z, max (h));
%! xlabel ("z [mm]"); ylabel ("peak SIR [m/s]");
%! title ("vembasphere_f: concave cap, R = 10 mm, RCURV = 40 mm",
%!        "interpreter", "none");

%!test
%! ## On the axis the plateau v*cp*RCURV/|zo - RCURV| between the arrivals from
%! ## the apex, zo/cp, and from the rim; at the centre of curvature one sample
%! ## of about v * zrim / DT * 1000.
%! old = vemba_cellmodel ("point");
%! unwind_protect
%!   R = 10;
%!   RC = 40;
%!   zrim = RC - sqrt (RC^2 - R^2);
%!   h = vembasphere_f ([0 0 20; 0 0 RC], [R RC], [0.05 0.05 0.01 3000], 0, ...
%!                      [1 1500 0]);
%!   assert (size (h), [3000 2]);
%!   first = find (h(:,1), 1) - 1;
%!   last = find (h(:,1), 1, "last") - 1;
%!   assert (first, round (20 / 1.5 / 0.01));
%!   assert (abs (last - sqrt (R^2 + (20 - zrim)^2) / 1.5 / 0.01) <= 1);
%!   k = (first + 5):(last - 5);
%!   assert (mean (h(k + 1, 1)), 1500 * RC / 20, 0.005 * 3000);
%!   assert (find (h(:,2)) - 1, round (RC / 1.5 / 0.01));
%!   assert (sum (h(:,2)), zrim / 0.01 * 1000, 0.001 * zrim / 0.01 * 1000);
%! unwind_protect_cleanup
%!   vemba_cellmodel (old);
%! end_unwind_protect

%!test
%! ## A window too short for the arrivals: "ignore" drops those cells (ERR -3),
%! ## "stop" prints the offset of the first and ends with the identifier
%! ## vemba:vembasphere_f:outOfBounds.
%! [h, err] = vembasphere_f ([0 0 10], [10 40], [0.1 0.1 0.01 10], 0, ...
%!                           [1 1500 0], "ignore");
%! assert (err, -3);
%! assert (h, zeros (10, 1));
%! f = @() vembasphere_f ([0 0 10], [10 40], [0.1 0.1 0.01 10], 0, [1 1500 0]);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembasphere_f:outOfBounds");
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (! isempty (regexp (strtrim (out), pat)));

%!error <vembasphere_f requires 5 or 6 input arguments!>
%! vembasphere_f ([0 0 10], [10 40])
%!error <Argument 2 must be a vector of length 2!>
%! vembasphere_f ([0 0 10], 10, [0.1 0.1 0.01 100], 0, [1 1500 0])
