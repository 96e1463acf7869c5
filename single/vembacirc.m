% VEMBACIRC  Spatial impulse response of a flat circular piston (disc).
%
%  H = vembacirc(P, R, [DX DY DT NT], DELAY, [V CP ALPHA])
%  [H, ERR] = vembacirc(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)
%
%  Spatial impulse response (SIR) of a flat circular piston, computed at each
%  observation point by cutting the disc into DX x DY cells; each cell adds its
%  contribution at the sample of its time of flight (or, with ALPHA > 0, a whole
%  attenuated pulse).
%
%  The piston is the disc of radius R in the plane z = 0, centred at the origin.
%  The cells lie in rows along x: row centres ys start at -R + DY/2 and advance
%  by DY while they are <= R. A row spans the chord of half-width
%  xl = sqrt(R^2 - ys^2); its cell centres start at -xl + DX/2 and advance by DX
%  while they are <= xl. Every cell centre thus lies inside the disc; a row
%  whose half-width is below DX/2 has no cell, and a row is symmetric about the
%  y axis only when 2*xl is a whole multiple of DX (the uncovered piece is at
%  its +x end). A cell at distance
%    r = sqrt((x - xs)^2 + (y - ys)^2 + z^2)   (mm)
%  from the point (x, y, z) adds
%    (DX*DY*V) / (2*pi*r) / DT * 1000
%  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a
%  column is the time DELAY + k*DT (us). On the axis the response tends to the
%  plateau V*CP from z/CP to sqrt(z^2 + R^2)/CP as the cells shrink.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    R          radius of the piston, mm.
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
%    Each bracketed argument is a vector of as many values (a row or a column),
%    R one value. Every number is read from a double matrix (of a complex one
%    only the real part).
%
%  Outputs
%    H          NT x no matrix; column i is the SIR of point i, in m/s (NT x 0
%               for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vembacirc: <text>".
%    Each error has an identifier vemba:vembacirc:<kind> (help vemba lists the
%    kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vembacirc:outOfBounds. To find the points whose arrivals
%                 fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 gives the DELAY and NT that hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vembacirc requires 5 or 6 input arguments!"
%      "Too many output arguments for vembacirc!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
%      "Argument 2 must hold a finite radius!"   R is Inf or NaN, or so large
%                 that R^2 overflows.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the radius!"   more
%                 than 2^50 cells across the disc, a loop that would not end.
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
%    sample nearest to the arrival time of its centre), "footprint" (the cell
%    shared among the samples its arrival times span: the same accuracy with far
%    fewer cells) or "exact" (every sample the exact mean of the SIR over its
%    interval, without cells; with ALPHA > 0 each sample attenuated part by
%    part). See help vemba_cellmodel.
%
%  Example
%    % on the axis, inside and outside the shadow
%    P = [0 0 20; 3 0 20; 6 0 20];
%    [h, err] = vembacirc(P, 5, [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%    t = (0:1999) * 0.01;                      % us
%    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vembacirc_p, vembacirc_f, vembarect, vemba_arr_circ, vemba_timewin,
%            vemba_pressure, vemba_cellmodel.

%!demo
%! ## A disc of radius 5 mm seen from 20 mm: on the axis the plateau
%! ## v*cp = 1500 m/s until the rim's arrival, inside the shadow (x = 3 mm) a
%! ## step down from it, outside (x = 6 mm) a late, low response.
%! P = [0 0 20; 3 0 20; 6 0 20];
%! h = vembacirc (P, 5, [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%! t = (0:1999) * 0.01;
%! plot (t, h);
%! xlim ([13 15.5]);
%! xlabel ("t [us]"); ylabel ("SIR [m/s]");
%! legend ("x = 0 mm", "x = 3 mm", "x = 6 mm");
%! title ("vembacirc: disc of radius 5 mm, points 20 mm in front");

%!test
%! ## The cells in rows, every centre inside the disc; each adds
%! ## (DX*DY*V) / (2*pi*r) / DT * 1000 at the sample of its arrival. On the
%! ## axis the plateau v*cp from z/cp to sqrt(z^2 + R^2)/cp.
%! old = vemba_cellmodel ("point");
%! unwind_protect
%!   R = 5;
%!   d = 0.1;
%!   P = [0 0 20; 3 0 20; 6 0 20];
%!   h = vembacirc (P, R, [d d 0.01 2000], 0, [1 1500 0]);
%!   assert (size (h), [2000 3]);
%!   xs = ys = [];
%!   y = -R + d/2;
%!   while (y <= R)
%!     xl = sqrt (R^2 - y^2);
%!     x = -xl + d/2;
%!     while (x <= xl)
%!       xs(end+1) = x;
%!       ys(end+1) = y;
%!       x += d;
%!     endwhile
%!     y += d;
%!   endwhile
%!   for i = 1:3
%!     r = sqrt ((P(i,1) - xs).^2 + (P(i,2) - ys).^2 + P(i,3)^2);
%!     s = sum (d * d ./ (2 * pi * r)) / 0.01 * 1000;
%!     assert (sum (h(:,i)), s, 1e-10 * s);
%!     assert (find (h(:,i), 1) - 1, round (min (r) / 1.5 / 0.01));
%!     assert (find (h(:,i), 1, "last") - 1, round (max (r) / 1.5 / 0.01));
%!   endfor
%!   k = (1333 + 5):(round (sqrt (425) / 1.5 / 0.01) - 5);
%!   assert (mean (h(k + 1, 1)), 1500, 0.005 * 1500);
%! unwind_protect_cleanup
%!   vemba_cellmodel (old);
%! end_unwind_protect

%!test
%! ## A window too short for the arrivals: "ignore" drops those cells (ERR -3),
%! ## "stop" prints the offset of the first and ends with the identifier
%! ## vemba:vembacirc:outOfBounds.
%! [h, err] = vembacirc ([0 0 10], 5, [0.1 0.1 0.01 10], 0, [1 1500 0], ...
%!                       "ignore");
%! assert (err, -3);
%! assert (h, zeros (10, 1));
%! f = @() vembacirc ([0 0 10], 5, [0.1 0.1 0.01 10], 0, [1 1500 0]);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembacirc:outOfBounds");
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (! isempty (regexp (strtrim (out), pat)));

%!error <vembacirc requires 5 or 6 input arguments!> vembacirc ([0 0 10], 5)
%!error <Argument 2 must hold a finite radius!>
%! vembacirc ([0 0 10], NaN, [0.1 0.1 0.01 100], 0, [1 1500 0])
