% VEMBACYLIND_D  Spatial impulse response of a convex, defocusing cylinder.
%
%  H = vembacylind_d(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA])
%  [H, ERR] = vembacylind_d(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA],
%                           ERR_LEVEL)
%
%  Spatial impulse response (SIR) of a convex (defocusing) cylindrical
%  transducer, computed at each observation point by cutting the surface into
%  cells; each cell adds its contribution at the sample of its time of flight
%  (or, with ALPHA > 0, a whole attenuated pulse).
%
%  The transducer is a rectangle bent across y into a piece of a cylinder of
%  radius R: straight along x, of length A, and curved across y, of chord width
%  B. Its middle line (y = 0) is the x axis, in the plane z = 0, and the
%  cylinder axis runs parallel to it behind, along the line y = 0, z = -R. The
%  surface
%    z(y) = -(R - sqrt(R^2 - y^2))
%  falls from 0 on the middle line toward the two long edges. The observation
%  points lie in front, in z > 0, on the bulging side ("defocused": its waves
%  diverge as from the cylinder axis); see vembacylind_f for the concave
%  surface.
%
%  Cells: across the curvature the rows are laid out in arc angle phi, measured
%  at the cylinder axis from the middle line, with the half opening angle
%  phimax = asin(B/(2R)) and the step dphi = asin(DY/R): the rows lie at
%  phi = -phimax + (k + 1/2)*dphi, k = 0, 1, 2, ..., while phi <= phimax, at
%  y = R*sin(phi) (their number follows from the angles, not from B/DY). Along x
%  the cell positions start at -A/2 + DX/2 and advance by DX while they
%  are <= A/2. Every cell has the same area R*DX*dphi. At the distance
%    r = sqrt((xo - x)^2 + (yo - y)^2 + (zo - z(y))^2)   (mm)
%  from the observation point (xo, yo, zo) the cell (x, y) adds
%    R*DX*dphi * V * w / (2*pi*r) / DT * 1000
%  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a
%  column is the time DELAY + k*DT (us). The visibility w is 1, or 0 for a cell
%  that faces away from the point: when the ray from the cell to the point makes
%  an obtuse angle with the vector from the point (0, 0, -R) on the cylinder
%  axis to the cell (its x component counts too). A cell with w = 0 still has
%  its sample, and is reported like any other when that sample falls outside the
%  column.
%
%  The surface needs B <= 2R: B = 2R is the half cylinder (phimax = pi/2), and a
%  larger B is refused with the geometry message below as soon as there is an
%  observation point (with no point the result is an empty NT x 0 matrix). With
%  DY > R there is no row at all (dphi is not a number): the columns are zero
%  and ERR is 0.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    [A B R]    length along x, chord width across y and radius of curvature,
%               mm.
%    [DX DY DT NT]  cell sides DX (along x) and DY (the arc step across), mm,
%               positive and finite; sampling period DT (us); number of samples
%               NT per column (truncated toward zero).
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
%    Octave shows each text after the name: "error: vembacylind_d: <text>".
%    Each error has an identifier vemba:vembacylind_d:<kind> (help vemba lists
%    the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vembacylind_d:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 gives the DELAY and NT that hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vembacylind_d requires 5 or 6 input arguments!"
%      "Too many output arguments for vembacylind_d!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a vector of length 3!"
%      "Argument 2 must hold a finite size and radius!"   A, B or R is Inf or
%                 NaN.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the cylinder!"
%                 more than 2^50 cells along A, or more than 2^50 angular steps
%                 across the opening, a loop that would not end.
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 6 must be a string", "Unknown error level!"   ERR_LEVEL.
%      "Error in vembacylind_d: the y-size, b, must be less than the
%       diameter 2R!"
%                 B > 2R, with at least one observation point (after all the
%                 other tests).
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
%    % near the surface, farther, beside the axis
%    P = [0 0 5; 0 0 20; 0 8 20];
%    [h, err] = vembacylind_d(P, [10 12 20], [0.05 0.05 0.01 2000], 0, ...
%                             [1 1500 0]);
%    t = (0:1999) * 0.01;                      % us
%    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vembacylind_d_p, vembacylind_f, vembarect, vemba_arr_cylind_d,
%            vemba_timewin, vemba_pressure, vemba_cellmodel.

%!demo
%! ## A convex cylinder (length 10 mm, chord width 12 mm, radius 20 mm): near
%! ## the surface, farther, and beside the axis.
%! P = [0 0 5; 0 0 20; 0 8 20];
%! h = vembacylind_d (P, [10 12 20], [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%! t = (0:1999) * 0.01;
%! plot (t, h);
%! xlim ([2 17]);
%! xlabel ("t [us]"); ylabel ("SIR [m/s]");
%! legend ("(0, 0, 5) mm", "(0, 0, 20) mm", "(0, 8, 20) mm");
%! title ("vembacylind_d: convex cylinder 10 x 12 mm, R = 20 mm", ...
%!        "interpreter", "none");

%!test
%! ## Rows at the arc angles -phimax + (k + 1/2)*dphi, every cell of area
%! ## R*DX*dphi adding R*DX*dphi * V / (2*pi*r) / DT * 1000 (a point far in
%! ## front sees every cell).
%! old = vemba_cellmodel ("point");
%! unwind_protect
%!   A = 10; B = 12; R = 20; d = 0.05;
%!   phimax = asin (B / (2*R));
%!   dphi = asin (d / R);
%!   phi = -phimax + ((0:1000) + 0.5) * dphi;
%!   phi = phi(phi <= phimax);
%!   [x, ph] = meshgrid (-A/2 + d/2:d:A/2, phi);
%!   y = R * sin (ph);
%!   z = -(R - sqrt (R^2 - y.^2));
%!   r = sqrt (x(:).^2 + y(:).^2 + (30 - z(:)).^2);
%!   h = vembacylind_d ([0 0 30], [A B R], [d d 0.01 3000], 0, [1 1500 0]);
%!   s = sum (R * d * dphi ./ (2 * pi * r)) / 0.01 * 1000;
%!   assert (sum (h), s, 1e-10 * s);
%!   assert (find (h, 1) - 1, round (min (r) / 1.5 / 0.01));
%!   assert (find (h, 1, "last") - 1, round (max (r) / 1.5 / 0.01));
%! unwind_protect_cleanup
%!   vemba_cellmodel (old);
%! end_unwind_protect

%!test
%! ## With DY > R no row (the columns zero, ERR 0); a window too short for the
%! ## arrivals: "ignore" drops those cells (ERR -3), "stop" prints the offset
%! ## of the first and ends with the identifier vemba:vembacylind_d:outOfBounds.
%! [h, err] = vembacylind_d ([0 0 30], [10 12 20], [0.05 25 0.01 100], 0, ...
%!                           [1 1500 0]);
%! assert (h, zeros (100, 1));
%! assert (err, 0);
%! [h, err] = vembacylind_d ([0 0 10], [10 12 20], [0.1 0.1 0.01 10], 0, ...
%!                           [1 1500 0], "ignore");
%! assert (err, -3);
%! assert (h, zeros (10, 1));
%! f = @() vembacylind_d ([0 0 10], [10 12 20], [0.1 0.1 0.01 10], 0, ...
%!                        [1 1500 0]);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembacylind_d:outOfBounds");
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (! isempty (regexp (strtrim (out), pat)));

%!error <the y-size, b, must be less than the diameter 2R!>
%! vembacylind_d ([0 0 10], [10 50 20], [0.1 0.1 0.01 100], 0, [1 1500 0])
%!error <Argument 2 must be a vector of length 3!>
%! vembacylind_d ([0 0 10], [10 12], [0.1 0.1 0.01 100], 0, [1 1500 0])
