% VEMBA_ARR_CIRC  Spatial impulse response of an array of circular elements.
%
%  H = vemba_arr_circ(P, R, C, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET,
%                     FOC_PAR, STEER_MET, [THETA PHI], APOD_MET, W, APOD_PAR)
%  [H, ERR] = vemba_arr_circ(P, R, C, [DX DY DT NT], DELAY, [V CP ALPHA],
%                            FOC_MET, FOC_PAR, STEER_MET, [THETA PHI],
%                            APOD_MET, W, APOD_PAR, ERR_LEVEL)
%
%  Spatial impulse response (SIR) of an array of identical flat circular
%  elements (discs), each fired with its own focusing and steering delay and
%  weighted by its own apodization weight. At each observation point the SIR is
%  the sum, element by element in the order of the rows of C, of the element
%  SIRs; each is computed as vembacirc computes a single piston: the disc is cut
%  into DX x DY cells, and every cell adds its contribution at the sample of its
%  time of flight (or, with ALPHA > 0, a whole attenuated pulse).
%
%  Elements
%    Element i is the disc of radius R centred at (x_i, y_i) in the plane z = 0:
%    all discs lie in z = 0, whatever the z column of C holds (z_i is ignored).
%    The cell rows of element i lie at y = (y_i - R) + DY/2, advancing by DY
%    while y <= y_i + R; the row at y spans the chord of half-width
%    xh = sqrt(R^2 - (y_i - y)^2) and has its cells at x = (x_i - xh) + DX/2,
%    advancing by DX while x <= x_i + xh. Every cell centre thus lies inside the
%    disc; the uncovered piece of a row is at its +x end, a row whose chord is
%    shorter than DX/2 has no cell, and with DY > 4*R an element has no row. The
%    cell at (x, y, 0), at the distance
%      d = sqrt(zo^2 + (xo - x)^2 + (yo - y)^2)   (mm)
%    from the observation point (xo, yo, zo), adds
%      V * w_i * (DX*DY) / (2*pi*d) / DT * 1000
%    at sample round((d*1000/CP - DELAY + (f_i + s_i)) / DT) (ties to even),
%    where f_i and s_i are the element's focusing and steering delays (us; added
%    to each other first) and w_i is its weight, both given by the laws below.
%    Sample k of a column is the time DELAY + k*DT (us): positive element delays
%    move the element's contribution to later samples, negative ones to earlier
%    samples.
%
%  Delay and weight laws
%    The laws refer to the extent of the element centres, measured from the z
%    axis through the origin (not from the centroid of the elements; the z_i
%    take no part):
%      xmax = max |x_i|,   ymax = max |y_i|,   rmax = sqrt(xmax^2 + ymax^2).
%    Focusing delay f_i (us) of element i for the focal distance F (mm):
%      "off"   0
%      "x"     (sqrt(xmax^2 + F^2) - sqrt(x_i^2 + F^2)) * 1000/CP
%      "y"     (sqrt(ymax^2 + F^2) - sqrt(y_i^2 + F^2)) * 1000/CP
%      "xy"    (sqrt(rmax^2 + F^2) - sqrt(x_i^2 + y_i^2 + F^2)) * 1000/CP
%      "x+y"   (sqrt(rmax^2 + F^2) - (sqrt(x_i^2 + F^2) + sqrt(y_i^2 + F^2)))
%              * 1000/CP
%      "ud"    FOC_PAR(i): the user's delay of element i, us, used as given
%    "x", "y" and "xy" are zero for the outermost elements and largest on the
%    axis, never negative: the waves from the element centres meet at z = F on
%    the axis ("x" focuses on the line x = 0, z = F, "y" on the line y = 0,
%    z = F). "x+y" has the single reference term of "xy", so it is lower by a
%    constant than the sum of "x" and "y": negative at the outermost elements,
%    and at every element when rmax < sqrt(3) * F (about -F * 1000/CP for an
%    array much narrower than F).
%    Steering delay s_i (us) for the angles THETA and PHI in degrees:
%      "off"   0
%      "x"     (sin(THETA)*xmax + sin(THETA)*x_i) * 1000/CP
%      "y"     (sin(PHI)*ymax + sin(PHI)*y_i) * 1000/CP
%      "xy"    the "y" delay plus the "x" delay
%    "x" is zero on the plane x = -xmax and, for THETA > 0, grows with x: the
%    beam turns by THETA from the z axis toward +x ("y": by PHI toward +y).
%    Negative angles give negative delays.
%    Apodization weight w_i, with r_i = sqrt(x_i^2 + y_i^2) the distance of the
%    centre from the z axis and p = APOD_PAR:
%      "off"        1
%      "ud"         W(i), used as given (zero and negative weights too)
%      "triangle"   1 - r_i/rmax
%      "gauss"      exp(-(p * r_i^2/rmax^2))
%      "raised"     cos(pi * r_i/rmax) + p
%      "simply"     1 - r_i^2/rmax^2
%      "clamped"    (1 - r_i^2/rmax^2) * (1 - r_i/rmax^2)
%                   (note: r_i over rmax squared)
%    No weight is clipped: "raised" with p < 1 is negative near r_i = rmax, and
%    "triangle", "simply" and "clamped" are 0 for the outermost elements. With
%    every centre on the z axis rmax is 0 and these five laws give NaN weights.
%    vemba_apodwin tabulates the laws for rmax = 1.
%    These laws are measured from the z axis and the plane x = -xmax, not from
%    the aperture: an off-axis sub-aperture focused with "x" focuses on the
%    axis. vemba_txlaw gives laws relative to the aperture (given C with z = 0):
%    "ud" focusing delays and "ud" weights, steering "off".
%
%  Inputs
%    All thirteen are required, also those that the chosen methods do not read.
%    P          no x 3 matrix of observation points [x y z], mm.
%    R          element radius, mm; the same for every element.
%    C          N x 3 matrix of element centres [x_i y_i z_i], mm, one row per
%               element; N is the number of elements. z_i is read but ignored:
%               every disc lies in z = 0. With no rows (N = 0) every column
%               is zero.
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
%    FOC_MET    focusing method: "off", "x", "y", "xy", "x+y" or "ud" (exact,
%               case-sensitive, as all the option texts).
%    FOC_PAR    for "ud": the N element delays, us, in the order of the rows of
%               C (any shape with N entries); for the other methods the focal
%               distance F, mm, one value (read, not used, with "off").
%    STEER_MET  steering method: "off", "x", "y" or "xy".
%    [THETA PHI]  steering angles, degrees: THETA in the x-z plane ("x", "xy"),
%               PHI in the y-z plane ("y", "xy"); two values also with "off".
%    APOD_MET   apodization method: "off", "ud", "triangle", "gauss", "raised",
%               "simply" or "clamped".
%    W          for "ud": the N element weights, in the order of the rows of C
%               (any shape with N entries); for the other methods present but
%               not read.
%    APOD_PAR   parameter p of "gauss" and "raised", one value; read, not used,
%               by the other methods.
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a cell's sample falls outside the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column n is the SIR of point n, in m/s (an
%               NT x 0 matrix for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_arr_circ: <text>".
%    Each error has an identifier vemba:vemba_arr_circ:<kind> (help vemba lists
%    the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vemba_arr_circ:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 (the element delays as its TAU) gives the DELAY and NT that
%                 hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vemba_arr_circ requires 13 or 14 input arguments!"
%      "Too many output arguments for vemba_arr_circ !"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 6, 8, 10, 13,
%                 and 12 for "ud" weights) of another class (single, integer,
%                 logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
%      "Argument 2 must hold a finite element radius!"   R is Inf or NaN, or R^2
%                 overflows.
%      "Argument 3 must a (number of array elements) x 3 matrix!"   C without 3
%                 columns.
%      "Argument 4 must be a vector of length 4!"
%      "Argument 4 must hold positive finite cell sizes dx and dy!"
%      "Argument 4 must hold a number of samples NT of at most 2147483647!"
%      "Argument 4 holds cell sizes dx and dy too small for the elements!"   an
%                 element with more than 2^50 cells along x or y, counted from
%                 the origin (an infinite centre among them): a loop that would
%                 not end.
%      "Argument 5 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 6 must be a vector of length 3!"
%      "Argument 6 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 7 must be a string"   FOC_MET is no character array.
%      "delays must have the same length as the number of array elements.!"
%                 "ud" focusing with a FOC_PAR of another length than N; the
%                 call first prints the line
%          The time delay vector (argument 8) for user defined ('ud') focusing
%      "Argument 8 to must be a scalar!"   FOC_PAR of any other method name
%                 (known or not) is not one value.
%      "Unknown focusing method!"
%      "Argument 9 must be a string"   STEER_MET is no character array.
%      "Unknown beamsteering method!"
%      "Argument 10 must be a vector of length 2!"
%      "Argument 11 must be a string"   APOD_MET is no character array.
%      "The length of argument 12 (apodization vector) must be the same as the
%       number of array elements!"   "ud" apodization with a W of another
%                 length than N.
%      "Unknown apodization method!"
%      "Argument 13 must be a scalar"   APOD_PAR.
%      "Argument 14 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "SIR out of bounds (offset = N samples)"   printed, as the error
%                 level says.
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
%    % discs of radius 0.2 mm at a 0.5 mm pitch
%    N = 16; pitch = 0.5;
%    C = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];   % on the x axis, mm
%    h = vemba_arr_circ([0 0 30], 0.2, C, [0.02 0.02 0.01 3000], 0, ...
%                       [1 1500 0], 'x', 30, 'off', [0 0], 'off', 0, 0);
%    plot((0:2999) * 0.01, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%    title('at the focus (0, 0, 30) mm');
%
%  See also: vemba_arr_circ_p, vembacirc, vemba_arr_rect, vemba_apodwin,
%            vemba_txlaw, vemba_timewin, vemba_cellmodel, vemba_pressure.

%!demo
%! % 16 discs of radius 0.2 mm at a 0.5 mm pitch, seen at (0, 0, 30) mm:
%! % unfocused, and focused there with the "x" law
%! C = [((0:15)' - 7.5) * 0.5, zeros(16, 2)];
%! arr = @(foc) vemba_arr_circ([0 0 30], 0.2, C, [0.02 0.02 0.01 60], 19.9, ...
%!                             [1 1500 0], foc, 30, "off", [0 0], "off", 0, 0);
%! t = 19.9 + (0:59) * 0.01;
%! plot(t, arr("off"), t, arr("x"));
%! legend('no focusing', 'focused at 30 mm (x law)');
%! xlabel('t [us]'); ylabel('SIR [m/s]');
%! title('array of 16 discs, at (0, 0, 30) mm');

%!test
%! % exact cell model: a disc of radius 5 mm seen from 20 mm on its axis has
%! % the plateau V*CP from 20/1.5 us to the rim's arrival sqrt(425)/1.5 us
%! % (samples 1333.3 to 1374.4, 0-based), then nothing; z_i is not read
%! m = [1 1500 0];  s = [0.1 0.1 0.01 2000];
%! old = vemba_cellmodel("exact");
%! unwind_protect
%!   h = vemba_arr_circ([0 0 20], 5, [0 0 0], s, 0, m, "off", 0, "off", ...
%!                      [0 0], "off", 0, 0);
%!   h7 = vemba_arr_circ([0 0 20], 5, [0 0 7], s, 0, m, "off", 0, "off", ...
%!                       [0 0], "off", 0, 0);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect
%! assert(size(h), [2000 1]);
%! assert(find(h, 1), 1334);
%! assert(h(1334), 1500 / 6, 1e-9);
%! assert(h(1335:1374), 1500 * ones(40, 1), 1e-9);
%! assert(h(1375) > 0 && h(1375) < 1500);
%! assert(h(1376:end), zeros(625, 1));
%! assert(h7, h);

%!test
%! % the "xy" laws and the "gauss" weights as written above, passed as "ud"
%! % delays and weights: the same bits
%! [x, y] = meshgrid((-1:1) * 0.5, (-1:1) * 0.6);
%! C = [x(:), y(:), zeros(9, 1)];
%! P = [0 0 20; 1 0.5 20; -2 0 15];
%! s = [0.05 0.05 0.01 2500];  m = [1 1500 0];
%! arr = @(varargin) vemba_arr_circ(P, 0.2, C, s, 0, m, varargin{:});
%! xmax = 0.5;  ymax = 0.6;  rmax = sqrt(ymax^2 + xmax^2);
%! F = 20;  sx = sin(5 * (pi / 180));  sy = sin(3 * (pi / 180));
%! f = (sqrt(rmax^2 + F^2) - sqrt(C(:, 1).^2 + C(:, 2).^2 + F^2)) * 1000 / 1500;
%! st = (sy * ymax + sy * C(:, 2)) * 1000 / 1500 ...
%!      + (sx * xmax + sx * C(:, 1)) * 1000 / 1500;
%! r = sqrt(C(:, 1).^2 + C(:, 2).^2);
%! w = exp(-(2 * r.^2 / rmax^2));
%! h = arr("xy", F, "xy", [5 3], "gauss", 0, 2);
%! assert(h, arr("ud", f + st, "off", [0 0], "ud", w, 0));
%! % one disc at the origin is vembacirc, to rounding
%! h1 = vemba_arr_circ(P, 0.2, [0 0 0], s, 0, m, "off", 0, "off", [0 0], ...
%!                     "off", 0, 0);
%! assert(h1, vembacirc(P, 0.2, s, 0, m), -1e-12);

%!test
%! % "stop" prints the report of the first cell out of bounds and raises
%! % vemba:vemba_arr_circ:outOfBounds; "ignore" gives ERR -3
%! % (the counts of the point model, the default)
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   f = @(varargin) vemba_arr_circ([0 0 30], 0.2, [0 0 0], ...
%!                                  [0.1 0.1 0.01 10], 0, [1 1500 0], "off", ...
%!                                  0, "off", [0 0], "off", 0, 0, varargin{:});
%!   out = evalc("try, f(); catch e, end");
%!   assert(e.identifier, "vemba:vemba_arr_circ:outOfBounds");
%!   assert(strtrim(out), "SIR out of bounds (offset = 1991 samples)");
%!   [h, err] = f("ignore");
%!   assert(err, -3);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect

%!error <Unknown apodization method!>
%! vemba_arr_circ([0 0 30], 0.2, [0 0 0], [0.1 0.1 0.01 10], 0, ...
%!                [1 1500 0], "off", 0, "off", [0 0], "hann", 0, 0);
%!error <Argument 2 must be a scalar!>
%! vemba_arr_circ([0 0 30], [0.2 0.3], [0 0 0], [0.1 0.1 0.01 10], 0, ...
%!                [1 1500 0], "off", 0, "off", [0 0], "off", 0, 0);
