% VEMBA_ARR_CYLIND_F  Spatial impulse response of an array of concave cylinders.
%
%  H = vemba_arr_cylind_f(P, [A B R], C, [DX DY DT NT], DELAY, [V CP ALPHA],
%                         FOC_MET, FOC_PAR, STEER_MET, [THETA PHI], APOD_MET,
%                         W, APOD_PAR)
%  [H, ERR] = vemba_arr_cylind_f(P, [A B R], C, [DX DY DT NT], DELAY,
%                                [V CP ALPHA], FOC_MET, FOC_PAR, STEER_MET,
%                                [THETA PHI], APOD_MET, W, APOD_PAR, ERR_LEVEL)
%
%  Spatial impulse response (SIR) of an array of identical concave (focusing)
%  cylindrical elements, each fired with its own focusing and steering delay and
%  weighted by its own apodization weight. At each observation point the SIR is
%  the sum, element by element in the order of the rows of C, of the element
%  SIRs; each is computed as vembacylind_f computes a single transducer: the
%  surface is cut into cells, and every cell adds its contribution at the sample
%  of its time of flight (or, with ALPHA > 0, a whole attenuated pulse).
%
%  Elements
%    Element i is a rectangle bent across y into a piece of a cylinder of radius
%    R: straight along x, of length A, and curved across y, of chord width B,
%    hollow toward +z. It is shifted along x by x_i and along z by z_i; y_i does
%    not move it. Its surface
%      z(y) = z_i + R - sqrt(R^2 - y^2)
%    rises from z_i on its middle line (y = 0) to z_i + zedge at its two long
%    edges, with zedge = R - sqrt(R^2 - (B/2)^2).
%    Across the curvature the cell rows lie at the arc angles
%    phi = -phimax + (k + 1/2)*dphi, k = 0, 1, 2, ..., while phi <= phimax
%    (repeated addition), at y = R*sin(phi), with the half opening angle
%    phimax = asin(B/(2R)) and the step dphi = asin(DY/R); along x every row has
%    its cells at x = (x_i - A/2) + DX/2, advancing by DX while x <= x_i + A/2.
%    Every cell has the area R*DX*dphi. The cell (x, y), at the distance
%      r = sqrt((xo - x)^2 + (yo - y)^2 + (zo - z(y))^2)   (mm)
%    from the observation point (xo, yo, zo), adds
%      R*DX*dphi * V * w_i * vis / (2*pi*r) / DT * 1000
%    at sample round((r*1000/CP - DELAY + (f_i + s_i)) / DT) (ties to even),
%    where f_i and s_i are the element's focusing and steering delays (us; added
%    to each other first) and w_i is its weight, both given by the laws below.
%    Sample k of a column is the time DELAY + k*DT (us): positive element delays
%    move the element's contribution to later samples, negative ones to earlier
%    samples.
%    The visibility vis is 1, or 0 for a cell that faces away from the point:
%    when the ray from the cell to the point makes an obtuse angle with the
%    vector from the cell to the point (0, 0, R) (of the global frame, whatever
%    x_i and z_i are; its x component counts too), and, for a point at or below
%    the edge height (zo <= zedge, zo measured from z = 0), also when
%    sqrt(xo^2 + yo^2) > sqrt((2*R - zo)*zo).
%    A cell with vis = 0 still has its sample, and is reported like any other
%    when that sample falls outside the column. The elements need B <= 2R
%    (B = 2R is the half cylinder); a larger B is refused with the geometry
%    message below when there are at least one observation point and one
%    element. With DY > R there is no row at all (dphi is not a number): the
%    elements add nothing.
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
%    axis. vemba_txlaw gives laws relative to the aperture (given C with y = 0):
%    "ud" focusing delays and "ud" weights, steering "off".
%
%  Inputs
%    All thirteen are required, also those that the chosen methods do not read.
%    P          no x 3 matrix of observation points [x y z], mm.
%    [A B R]    element length A along x, chord width B across y and radius of
%               curvature R, mm; the same for every element. B must not
%               exceed 2R.
%    C          N x 3 matrix of element centres [x_i y_i z_i], mm, one row per
%               element; N is the number of elements. x_i and z_i place the
%               element; y_i does not (every element is centred on y = 0) but
%               takes part in the laws below.
%               With no rows (N = 0) every column is zero.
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
%    Octave shows each text after the name: "error: vemba_arr_cylind_f: <text>".
%    Each error has an identifier vemba:vemba_arr_cylind_f:<kind> (help vemba
%    lists the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vemba_arr_cylind_f:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 (the element delays as its TAU) gives the DELAY and NT that
%                 hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vemba_arr_cylind_f requires 13 or 14 input arguments!"
%      "Too many output arguments for vemba_arr_cylind_f!"   more than two
%                 outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 6, 8, 10, 13,
%                 and 12 for "ud" weights) of another class (single, integer,
%                 logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a vector of length 3!"
%      "Argument 2 must hold a finite element size and radius!"   A, B or R is
%                 Inf or NaN.
%      "Argument 3  must a (number of array elements) x 3 matrix!"   C without 3
%                 columns.
%      "Argument 4 must be a vector of length 4!"
%      "Argument 4 must hold positive finite cell sizes dx and dy!"
%      "Argument 4 must hold a number of samples NT of at most 2147483647!"
%      "Argument 4 holds cell sizes dx and dy too small for the elements!"   an
%                 element with more than 2^50 cells along x, counted from the
%                 origin (an infinite centre among them), or more than 2^50
%                 angular steps across its opening: a loop that would not end.
%      "Argument 5 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 6 must be a vector of length 3!"
%      "Argument 6 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 7 must be a string"   FOC_MET is no character array.
%      "delays must have the same length as the number of array elements.!"
%                 "ud" focusing with a FOC_PAR of another length than N; the
%                 call first prints the line
%          The time delay vector (argument 8) for user defined ('ud') focusing
%      "Argument 8 must be a scalar!"   FOC_PAR of any other method name
%                 (known or not) is not one value.
%      "Unknown focusing method!"
%      "Argument 9 must be a string"   STEER_MET is no character array.
%      "Unknown beamsteering method!"
%      "Argument 10  must be a vector of length 2!"
%      "Argument 11 must be a string"   APOD_MET is no character array.
%      "The length of argument 12 (apodization vector) must be the same as the
%       number of array elements!"   "ud" apodization with a W of another
%                 length than N.
%      "Unknown apodization method!"
%      "Argument 13 must be a scalar"   APOD_PAR.
%      "Argument 14 must be a string", "Unknown error level!"   ERR_LEVEL.
%      "Error in vemba_arr_cylind_f: the y-size, b, must be less than the
%       diameter 2R!"   B > 2R, after all the other tests, when there are at
%                 least one observation point and one element.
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
%    sample nearest to the arrival time of its centre) or "footprint" (the cell
%    shared among the samples its arrival times span: the same accuracy with far
%    fewer cells); this surface has no exact form, and under "exact" takes the
%    footprint model. See help vemba_cellmodel.
%
%  Example
%    % elements 0.4 x 5 mm, curved with R = 30 mm, at a 0.5 mm pitch
%    N = 16; pitch = 0.5;
%    C = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];   % on the x axis, mm
%    h = vemba_arr_cylind_f([0 0 30], [0.4 5 30], C, [0.05 0.05 0.01 3000], ...
%                           0, [1 1500 0], 'x', 30, 'off', [0 0], 'off', 0, 0);
%    plot((0:2999) * 0.01, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%    title('at the focus (0, 0, 30) mm');
%
%  See also: vemba_arr_cylind_f_p, vemba_arr_cylind_d, vembacylind_f,
%            vemba_arr_rect, vemba_txlaw, vemba_timewin, vemba_cellmodel,
%            vemba_pressure.

%!demo
%! % 16 concave elements 0.4 x 5 mm (R = 30 mm) at a 0.5 mm pitch, seen at
%! % (0, 0, 30) mm: unfocused, and focused there with the "x" law
%! C = [((0:15)' - 7.5) * 0.5, zeros(16, 2)];
%! arr = @(foc) vemba_arr_cylind_f([0 0 30], [0.4 5 30], C, ...
%!                               [0.05 0.05 0.01 40], 19.9, [1 1500 0], ...
%!                               foc, 30, "off", [0 0], "off", 0, 0);
%! t = 19.9 + (0:39) * 0.01;
%! plot(t, arr("off"), t, arr("x"));
%! legend('no focusing', 'focused at 30 mm (x law)');
%! xlabel('t [us]'); ylabel('SIR [m/s]');
%! title('array of 16 concave cylinders, at (0, 0, 30) mm');

%!test
%! % one element at the origin is vembacylind_f, bit for bit; x_i and z_i
%! % move the element, y_i does not
%! P = [0 0 30; 2 1 30; -3 0 20];
%! g = [2 8 20];  s = [0.05 0.05 0.01 3000];  m = [1 1500 0];
%! off = {"off", 0, "off", [0 0], "off", 0, 0};
%! h = vemba_arr_cylind_f(P, g, [0 0 0], s, 0, m, off{:});
%! assert(size(h), [3000 3]);
%! assert(h, vembacylind_f(P, g, s, 0, m));
%! assert(vemba_arr_cylind_f(P, g, [0 5 0], s, 0, m, off{:}), h);
%! assert(vemba_arr_cylind_f(P, g, [1 0 2], s, 0, m, off{:}), ...
%!        vembacylind_f(P - [1 0 2], g, s, 0, m), -1e-12);

%!test
%! % the "x+y" focusing, "y" steering and "raised" weights as written above,
%! % passed as "ud" delays and weights: the same bits
%! [x, y] = meshgrid((-1.5:1:1.5) * 0.5, [-0.3 0.3]);
%! C = [x(:), y(:), zeros(8, 1)];
%! P = [0 0 30; 1 0.5 30];
%! s = [0.05 0.05 0.01 3000];  m = [1 1500 0];
%! arr = @(varargin) vemba_arr_cylind_f(P, [0.4 5 30], C, s, -21, m, ...
%!                                      varargin{:});
%! xmax = 0.75;  ymax = 0.3;  rmax = sqrt(ymax^2 + xmax^2);
%! F = 30;  sy = sin(4 * (pi / 180));
%! f = (sqrt(rmax^2 + F^2) ...
%!      - (sqrt(C(:, 1).^2 + F^2) + sqrt(C(:, 2).^2 + F^2))) * 1000 / 1500;
%! st = (sy * ymax + sy * C(:, 2)) * 1000 / 1500;
%! w = cos(pi * sqrt(C(:, 1).^2 + C(:, 2).^2) / rmax) + 0.5;
%! h = arr("x+y", F, "y", [0 4], "raised", 0, 0.5);
%! assert(h, arr("ud", f + st, "off", [0 0], "ud", w, 0));
%! assert(all(f < 0));                      % lower by about F*1000/CP

%!test
%! % "stop" prints the report of the first cell out of bounds and raises
%! % vemba:vemba_arr_cylind_f:outOfBounds; "ignore" gives ERR -3
%! % (the counts of the point model, the default)
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   f = @(varargin) vemba_arr_cylind_f([0 0 30], [0.4 5 30], [0 0 0], ...
%!                                      [0.1 0.1 0.01 10], 0, [1 1500 0], ...
%!                                      "off", 0, "off", [0 0], "off", 0, 0, ...
%!                                      varargin{:});
%!   out = evalc("try, f(); catch e, end");
%!   assert(e.identifier, "vemba:vemba_arr_cylind_f:outOfBounds");
%!   assert(numel(strfind(out, "SIR out of bounds (offset = ")), 1);
%!   [h, err] = f("ignore");
%!   assert(err, -3);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect

%!error <the y-size, b, must be less than the diameter 2R!>
%! vemba_arr_cylind_f([0 0 30], [0.4 61 30], [0 0 0], [0.1 0.1 0.01 10], 0, ...
%!                    [1 1500 0], "off", 0, "off", [0 0], "off", 0, 0);
%!error <Unknown beamsteering (\s)?method!>
%! vemba_arr_cylind_f([0 0 30], [0.4 5 30], [0 0 0], [0.1 0.1 0.01 10], 0, ...
%!                    [1 1500 0], "off", 0, "z", [0 0], "off", 0, 0);
