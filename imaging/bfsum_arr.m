% BFSUM_ARR  Delay-and-sum beamforming impulse of an array of point elements.
%
%  H = bfsum_arr(P, E, [DT NT], DELAY, CP, FOC_MET, FOC_PAR, STEER_MET,
%                [THETA PHI], APOD_MET, W, APOD_PAR)
%  [H, ERR] = bfsum_arr(P, E, [DT NT], DELAY, CP, FOC_MET, FOC_PAR, STEER_MET,
%                       [THETA PHI], APOD_MET, W, APOD_PAR, ERR_LEVEL)
%
%  Delay-and-sum of an array of point elements, each fired with its own focusing
%  and steering delay and weighted by its own apodization weight: for each
%  observation point a column of NT samples that holds a single unit impulse at
%  the centroid of the elements' weighted impulses, and zeros elsewhere.
%
%  For the observation point (xo, yo, zo), element i, at row i of E (x_i, y_i,
%  z_i), at the distance
%    d_i = sqrt((zo - z_i)^2 + (xo - x_i)^2 + (yo - y_i)^2)   (mm),
%  adds its weight w_i at the sample
%    k_i = round((d_i*1000/CP - DELAY + (f_i + s_i)) / DT)   (ties to even),
%  where f_i and s_i are its focusing and steering delays (us; added to each
%  other first), when 0 <= k_i < NT; the elements are taken in the order of the
%  rows of E. The column h so formed is then replaced by a single 1 at the
%  centroid sample
%    c = round(S1 / S0),   S1 = sum of k * h(k),   S0 = sum of h(k),
%  over k = 0 .. NT-1 (summed in the order of k). Two elements of equal weight
%  on the samples 10 and 13 give c = round(11.5) = 12; weights 3 and 1 on the
%  samples 10 and 14 give c = 11. A single element at the origin with every
%  method "off" gives bfsum's H (the squares of d_i are summed in another order
%  than bfsum's r, which may move a sample whose time lies within a rounding
%  error of a half-sample tie). Sample k of a column is the time DELAY + k*DT
%  (us).
%
%  Delay and weight laws (as for the SIR arrays, see help vemba_arr_rect)
%    The laws refer to the extent of the element centres, measured from the z
%    axis:
%      xmax = max |x_i|,   ymax = max |y_i|,   rmax = sqrt(xmax^2 + ymax^2).
%    Focusing delay f_i (us) of element i for the focal distance F (mm):
%      "off"   0
%      "x"     (sqrt(xmax^2 + F^2) - sqrt(x_i^2 + F^2)) * 1000/CP
%      "y"     (sqrt(ymax^2 + F^2) - sqrt(y_i^2 + F^2)) * 1000/CP
%      "xy"    (sqrt(rmax^2 + F^2) - sqrt(x_i^2 + y_i^2 + F^2)) * 1000/CP
%      "x+y"   (sqrt(rmax^2 + F^2) - (sqrt(x_i^2 + F^2) + sqrt(y_i^2 + F^2)))
%              * 1000/CP
%      "ud"    FOC_PAR(i): the user's delay of element i, us, used as given
%    Steering delay s_i (us) for the angles THETA and PHI in degrees:
%      "off"   0
%      "x"     (sin(THETA)*xmax + sin(THETA)*x_i) * 1000/CP
%      "y"     (sin(PHI)*ymax + sin(PHI)*y_i) * 1000/CP
%      "xy"    the "y" delay plus the "x" delay
%    Apodization weight w_i, with r_i = sqrt(x_i^2 + y_i^2) and p = APOD_PAR:
%      "off"        1
%      "ud"         W(i), used as given (zero and negative weights too)
%      "triangle"   1 - r_i/rmax
%      "gauss"      exp(-(p * r_i^2/rmax^2))
%      "raised"     cos(pi * r_i/rmax) + p
%      "simply"     1 - r_i^2/rmax^2
%      "clamped"    (1 - r_i^2/rmax^2) * (1 - r_i/rmax^2)
%                   (note: r_i over rmax squared)
%    No weight is clipped; with every centre on the z axis rmax is 0 and the
%    last five laws give NaN weights.
%
%  No centroid
%    When no element's impulse lands in the column, or the weights that land sum
%    to zero (say "ud" weights 1 and -1 on one sample), S1 / S0 is not a finite
%    number: the column stays zero and
%    "Centroid out of bounds (offset = 0 samples)" is reported at the error
%    level. A centroid outside the column (possible with weights of both signs)
%    is reported as "Centroid out of bounds (offset = N samples)" and leaves the
%    column zero too.
%
%  Inputs
%    All twelve are required, also those that the chosen methods do not read.
%    P          no x 3 matrix of observation points [x y z], mm.
%    E          N x 3 matrix of element centres [x_i y_i z_i], mm, one row per
%               element; N is the number of elements (with N = 0 there is no
%               centroid).
%    [DT NT]    sampling period DT (us) and number of samples NT per column
%               (truncated toward zero).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    CP         sound speed, m/s, one value.
%    FOC_MET    focusing method: "off", "x", "y", "xy", "x+y" or "ud" (exact,
%               case-sensitive, as all the option texts).
%    FOC_PAR    for "ud": the N element delays, us, in the order of the rows of
%               E (any shape with N entries); for the other methods the focal
%               distance F, mm, one value (read, not used, with "off").
%    STEER_MET  steering method: "off", "x", "y" or "xy".
%    [THETA PHI]  steering angles, degrees: THETA in the x-z plane ("x", "xy"),
%               PHI in the y-z plane ("y", "xy"); two values also with "off".
%    APOD_MET   apodization method: "off", "ud", "triangle", "gauss", "raised",
%               "simply" or "clamped".
%    W          for "ud": the N element weights, in the order of the rows of E
%               (any shape with N entries); for the other methods present but
%               not read.
%    APOD_PAR   parameter p of "gauss" and "raised", one value; read, not used,
%               by the other methods.
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               an element's impulse or the centroid falls outside the NT
%               samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column n is the impulse of point n (an NT x 0
%               matrix for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when an element's impulse fell out of bounds. A
%               centroid out of bounds, or no centroid, does not change ERR.
%
%  Errors
%    Octave shows each text after the name: "error: bfsum_arr: <text>".
%    Each error has an identifier vemba:bfsum_arr:<kind>
%    (help vemba lists the kinds).
%    Error levels, for an element's impulse or a centroid outside 0 .. NT-1 (no
%    centroid counts as one with the offset 0):
%      "stop"     the first element's impulse out of bounds prints
%                 "Delay out of bounds (offset = N samples)" and ends the call
%                 with an error of no text (Octave shows "error: " alone); so
%                 does a centroid out of bounds (or none), printing
%                 "Centroid out of bounds (offset = N samples)". N < 0: the
%                 sample lies N samples before the first; N > 0: N samples past
%                 the end (N = k - NT + 1). The error's identifier is
%                 vemba:bfsum_arr:outOfBounds. To find the points whose delays
%                 fall outside their columns, call again with "ignore" (ERR is
%                 -3 when an element's impulse fell outside; a centroid
%                 outside, or none, leaves ERR alone: look for zero columns) or
%                 "warn" (every report printed); the columns hold every
%                 element's impulse when DELAY is at most the smallest
%                 d_i*1000/CP + f_i + s_i and NT is above
%                 (d_i*1000/CP + f_i + s_i - DELAY)/DT + 0.5 for the largest.
%      "warn"     prints the line for every element out of bounds, which then
%                 takes no part in the centroid, and for a centroid out of
%                 bounds, and goes on; ERR is -2 when an element was out of
%                 bounds.
%      "ignore"   the same without printing; ERR is -3 when an element was out
%                 of bounds.
%    Argument counts
%      "bfsum_arr requires 12 or 13 input arguments!"
%      "Too many output arguments for bfsum_arr !"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5, 7, 9, 12, and
%                 11 for "ud" weights) of another class (single, integer,
%                 logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must a (number of array elements) x 3 matrix!"   E without 3
%                 columns.
%      "Argument 3 must be a vector of length 2!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a scalar!"   CP.
%      "Argument 6 must be a string"   FOC_MET is no character array.
%      "delays must have the same length as the number of array elements.!"
%                 "ud" focusing with a FOC_PAR of another length than N; the
%                 call first prints the line
%        The time delay vector (argument 7) for user defined ('ud') focusing
%      "Argument 7 to must be a scalar!"   FOC_PAR of any other method name
%                 (known or not) is not one value.
%      "Unknown focusing method!"
%      "Argument 8 must be a string"   STEER_MET is no character array.
%      "Unknown beamsteering method!"
%      "Argument 9 must be a vector of length 2!"
%      "Argument 10 must be a string"   APOD_MET is no character array.
%      "The length of argument 11 (apodization vector) must be the same as the
%       number of array elements!"   "ud" apodization with a W of another
%                 length than N.
%      "Unknown apodization method!"
%      "Argument 12 must be a scalar"   APOD_PAR.
%      "Argument 13 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "Delay out of bounds (offset = N samples)"   printed, as the error level
%                 says.
%      "Centroid out of bounds (offset = N samples)"   printed, as the error
%                 level says.
%
%  Ctrl-C
%    Ctrl-C stops a running call after the point in progress (within about a
%    second, also for a huge array) with the error "CTRL-C pressed!"; no H is
%    returned, and Octave stays usable.
%
%  Example
%    % 16 elements at a 0.5 mm pitch on the x axis, focused 'x' at 30 mm
%    N = 16; pitch = 0.5;
%    E = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];   % on the x axis, mm
%    z = (10:10:50)';
%    h = bfsum_arr([0*z, 0*z, z], E, [0.01 4000], 0, 1500, 'x', 30, 'off', ...
%                  [0 0], 'off', 0, 0);
%    [~, k] = max(h); t = (k - 1) * 0.01            % the centroid times, us
%
%  See also: bfsum, vemba_txlaw, vemba_arr_rect.

%!demo
%! % 16 elements at a 0.5 mm pitch focused "x" at 30 mm: how much later than
%! % the straight time of flight z/CP the centroid of points on the axis lies
%! N = 16; E = [((0:N-1)' - (N-1)/2) * 0.5, zeros(N, 2)];
%! z = (10:2:50)';
%! h = bfsum_arr([0*z, 0*z, z], E, [0.01 4000], 0, 1500, "x", 30, "off", ...
%!               [0 0], "off", 0, 0);
%! [~, k] = max(h);
%! plot(z, (k - 1) * 0.01 - z' / 1500 * 1000, "o-");
%! xlabel("z [mm]"); ylabel("centroid time - z/CP [us]");
%! title("centroids of an array focused at 30 mm (bfsum_arr)", ...
%!       "interpreter", "none");

%!test
%! % one element at the origin, every method "off": bfsum's columns
%! P = [0 0 10; 1 2 20; -3 0 15];
%! H = bfsum_arr(P, [0 0 0], [0.1 300], 0, 1500, "off", 0, "off", [0 0], ...
%!               "off", 0, 0);
%! assert(isequal(H, bfsum(P, [0.1 300], 0, 1500)));

%!test
%! % the centroid: equal weights on the samples 10 and 13 give 12, weights 3
%! % and 1 on 10 and 14 give 11; focused at its point, every element lands on
%! % sqrt(xmax^2 + F^2) * 1000/CP
%! E = [0 0 0; 0 0 0];
%! h = bfsum_arr([0 0 0], E, [1 30], 0, 1500, "ud", [10 13], "off", [0 0], ...
%!               "off", 0, 0);
%! assert(find(h) - 1, 12); assert(sum(h), 1);
%! h = bfsum_arr([0 0 0], E, [1 30], 0, 1500, "ud", [10 14], "off", [0 0], ...
%!               "ud", [3 1], 0);
%! assert(find(h) - 1, 11);
%! E = [((0:15)' - 7.5) * 0.5, zeros(16, 2)];
%! h = bfsum_arr([0 0 30], E, [0.01 4000], 0, 1500, "x", 30, "off", [0 0], ...
%!               "off", 0, 0);
%! assert(find(h) - 1, round(hypot(3.75, 30) / 1500 * 1000 / 0.01));

%!test
%! % no centroid (weights 1 and -1 on one sample): a zero column, ERR left at 0
%! [h, err] = bfsum_arr([0 0 0], [0 0 0; 0 0 0], [1 30], 0, 1500, "ud", ...
%!                      [5 5], "off", [0 0], "ud", [1 -1], 0, "ignore");
%! assert(h, zeros(30, 1)); assert(err, 0);
%! [h, err] = bfsum_arr([0 0 0], [0 0 0; 0 0 0], [1 30], 0, 1500, "ud", ...
%!                      [5 50], "off", [0 0], "off", 1, 0, "ignore");
%! assert(find(h) - 1, 5); assert(err, -3);

%!error id=vemba:bfsum_arr:outOfBounds
%! f = @() bfsum_arr([0 0 0], [0 0 0], [1 30], 0, 1500, "ud", 50, "off", ...
%!                   [0 0], "off", 1, 0);
%! evalc("f ()");                                    % its report not shown
%!error <Unknown focusing method!>
%! bfsum_arr([0 0 1], [0 0 0], [0.1 10], 0, 1500, "z", 1, "off", [0 0], ...
%!           "off", 1, 0)
