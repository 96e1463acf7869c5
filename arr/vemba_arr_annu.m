% VEMBA_ARR_ANNU  Spatial impulse response of an annular array (disc and rings).
%
%  H = vemba_arr_annu(P, RADII, [DX DY DT NT], DELAY, [V CP ALPHA],
%                     FOC_MET, FOC_PAR, APOD_MET, APOD, PAR)
%  [H, ERR] = vemba_arr_annu(P, RADII, [DX DY DT NT], DELAY, [V CP ALPHA],
%                            FOC_MET, FOC_PAR, APOD_MET, APOD, PAR, ERR_LEVEL)
%
%  Spatial impulse response (SIR) of an annular array: a flat centre disc and
%  concentric flat rings in the plane z = 0, centred on the z axis, each element
%  (disc or ring) fired with its own focusing delay and weighted with its own
%  apodization weight. The SIR of a full disc is computed for every radius
%  given, by cutting the disc into DX x DY cells; each ring is the difference of
%  its outer and its inner disc, and the element SIRs are then moved by their
%  focusing delays, weighted and added.
%
%  Geometry. RADII = [r0 r1 r2 ... r(n-1)] (mm) is read in pairs after the first
%  radius:
%    element 0      the centre disc of radius r0; r0 = 0 means there is no
%                   centre disc;
%    element j >= 1 the ring between the inner radius r(2j-1) and the outer
%                   radius r(2j).
%  There are fix((n+1)/2) elements, so n is odd for a complete set: [r0 r1 r2]
%  is a disc and one ring, [0 r1 r2] a single ring. With an even n the last
%  radius is sampled (its disc costs time and may report out-of-bounds samples)
%  but enters no element. The radii are meant to ascend; nothing checks it: a
%  ring whose inner radius exceeds its outer one gives the negative of the ring
%  between them. The mean radius of an element, used by "on" focusing and by the
%  apodization laws, is
%    A_0 = r0 / 2   and   A_j = (r(2j-1) + r(2j)) / 2,
%  and the reference radius Aref is the mean radius of the last element.
%
%  Discs. Every radius R = r_i (the centre one only when r0 is not 0) is sampled
%  as a whole disc with the cells of vembacirc: row centres ys start at
%  -R + DY/2 and advance by DY while they are <= R; a row spans the chord of
%  half-width xh = sqrt(R^2 - ys^2), its cell centres xs start at -xh + DX/2 and
%  advance by DX while they are <= xh. A cell at distance
%    d = sqrt((x - xs)^2 + z^2 + (y - ys)^2)   (mm)
%  from the point (x, y, z) adds
%    V * DX*DY / (2*pi*d) / DT * 1000
%  at sample round((d*1000/CP - DELAY) / DT) (ties to even) of its disc's
%  column, or, with ALPHA > 0, a whole attenuated pulse around that sample. Each
%  disc is sampled on its own grid, so the two discs of a ring do not share
%  cells: keep DX and DY well below the ring widths. The cost per point is the
%  sum of all disc areas over DX*DY, whatever the ring widths.
%
%  Focusing. Element j gets the delay W (us):
%    "off"  W = 0;
%    "on"   W = (sqrt(Aref^2 + F^2) - sqrt(A_j^2 + F^2)) * 1000/CP, F = FOC_PAR
%           (mm): 0 for the last element, larger for the inner ones, so that the
%           waves of all elements meet on the axis at the depth F;
%    "ud"   W = FOC_PAR(j+1), the user's delay of element j.
%  The element's SIR (disc 0, or disc 2j minus disc 2j-1) is then moved
%    S = fix(W / DT) + 1
%  samples later (the quotient truncated toward zero, then plus one): a zero
%  delay still moves every element by one sample, so with "off" focusing
%  sample 1 of H is 0 and the SIR of a single disc is that of vembacirc one
%  sample later, its last sample dropped. Delays of -DT or less (S <= 0) move an
%  element to the same or earlier samples. Samples moved before the first or
%  past the last sample of the column are dropped without a report; a delay W
%  that is not a number drops the whole element.
%
%  Apodization. The moved SIR of element j is multiplied by its weight (mean
%  radius A = A_j, reference Aref, parameter p = PAR):
%    "off"       1
%    "ud"        APOD(j+1), the user's weight of element j
%    "triangle"  1 - abs(A) / Aref
%    "gauss"     exp(-(A*p*A) / Aref^2)
%    "raised"    cos(pi*A / Aref) + p
%    "simply"    1 - A^2 / Aref^2
%    "clamped"   (1 - A^2 / Aref^2)^2, the square of "simply"
%  The last element gets the weight 0 with "triangle", "simply" and "clamped".
%  No weight is clipped: "raised" with p < 1 gives negative weights near Aref.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    RADII      vector of n radii [r0 r1 r2 ...], mm (a row, a column or a
%               single value); n is "the number of array elements" of the
%               messages. An empty vector gives all-zero columns (and no error).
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
%    FOC_MET    focusing method: "off", "on" or "ud" (exact, case-sensitive).
%    FOC_PAR    "off", "on": the focal distance F, mm (one value; required, and
%               read, also for "off"). "ud": a vector of n delays, us, in
%               element order (entry j+1 for element j); entries past the last
%               element (with n = 3 the third) are not read.
%    APOD_MET   apodization method: "off", "ud", "triangle", "gauss", "raised",
%               "simply" or "clamped" (exact, case-sensitive).
%    APOD       "ud": a vector of n weights in element order (entries past the
%               last element are not read); any other method: present but not
%               read (any value).
%    PAR        apodization parameter p (one value, required for every method;
%               used by "gauss" and "raised").
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a cell's sample falls outside the NT samples of its disc's
%               column.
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
%    Octave shows each text after the name: "error: vemba_arr_annu: <text>".
%    Each error has an identifier vemba:vemba_arr_annu:<kind> (help vemba lists
%    the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1 (only the
%    cells of the discs are checked, not the focusing moves):
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vemba_arr_annu:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 (the shape "circ", the largest radius) gives the DELAY and NT
%                 that hold every disc's arrivals.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vemba_arr_annu requires 10 or 11 input arguments!"
%      "Too many output arguments for vemba_arr_annu!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5, 7, 10, and 9
%                 for "ud" weights) of another class (single, integer, logical,
%                 sparse, char, cell ...).
%      "Argument 1 to vemba_arr_annu must be a
%       (number of observation points) x 3 matrix!"
%      "Argument 2 must a vector (number of array elements)"   RADII has several
%                 rows and columns.
%      "Argument 2 must hold finite radii!"   a radius is Inf or NaN, or so
%                 large that its square overflows.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the radii!"   more
%                 than 2^50 cells across a disc, a loop that would not end.
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 6 must be a string"   FOC_MET is no character array.
%      "delays must have the same length as the number of array elements.!"
%                 "ud" focusing with a FOC_PAR of another length than n; the
%                 call first prints the line
%          The time delay vector (argument 7) for user defined ('ud') focusing
%      "Argument 7 must be a scalar!"   FOC_PAR of "off", "on" (or of an unknown
%                 FOC_MET) is not one value.
%      "Unknown focusing method!"
%      "Argument 8 must be a string"   APOD_MET is no character array.
%      "The length of argument 9 (apodization vector) must be the same as the
%       number of array elements!"   "ud" apodization with an APOD of another
%                 length than n.
%      "Unknown apodization method!"
%      "Argument 10 must be a scalar"   PAR.
%      "Argument 11 must be a string", "Unknown error level!"   ERR_LEVEL.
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
%    % a centre disc and four rings, mm
%    r = [1.5  1.7 2.9  3.1 4.0  4.2 4.9  5.1 5.6];
%    s = [0.05 0.05 0.01 100];  m = [1 1500 0];
%    h0 = vemba_arr_annu([0 0 30], r, s, 19.8, m, 'off', 30, 'off', [], 0);
%    h = vemba_arr_annu([0 0 30], r, s, 19.8, m, 'on', 30, 'off', [], 0);
%    t = 19.8 + (0:99) * 0.01;                       % us
%    plot(t, h0, t, h); legend('off', 'on');
%    xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vemba_arr_annu_p, vembacirc, vemba_arr_circ, vemba_timewin,
%            vemba_cellmodel, vemba_pressure.

%!demo
%! % a centre disc and four rings seen at (0, 0, 30) mm, unfocused and focused
%! % there ("on", F = 30 mm)
%! r = [1.5  1.7 2.9  3.1 4.0  4.2 4.9  5.1 5.6];
%! s = [0.05 0.05 0.01 100];  m = [1 1500 0];
%! h0 = vemba_arr_annu([0 0 30], r, s, 19.8, m, "off", 30, "off", [], 0);
%! h = vemba_arr_annu([0 0 30], r, s, 19.8, m, "on", 30, "off", [], 0);
%! t = 19.8 + (0:99) * 0.01;
%! plot(t, h0, t, h); legend('no focusing', 'focused at 30 mm');
%! xlabel('t [us]'); ylabel('SIR [m/s]');
%! title('annular array, at (0, 0, 30) mm');

%!test
%! % "off" focusing moves every element one sample later: a single disc is
%! % vembacirc one sample later, a ring its outer disc minus its inner disc
%! P = [0 0 30; 2 0 30; 4 1 25];
%! s = [0.05 0.05 0.01 500];  m = [1 1500 0];
%! h = vemba_arr_annu(P, 3, s, 16, m, "off", 30, "off", [], 0);
%! assert(size(h), [500 3]);
%! assert(h(1, :), zeros(1, 3));
%! h0 = vembacirc(P, 3, s, 16, m);
%! assert(h(2:end, :), h0(1:end-1, :), -1e-12);
%! h = vemba_arr_annu(P, [0 2 3], s, 16, m, "off", 30, "off", [], 0);
%! e = vembacirc(P, 3, s, 16, m) - vembacirc(P, 2, s, 16, m);
%! assert(h(2:end, :), e(1:end-1, :), 1e-12 * max(abs(e(:))));

%!test
%! % a disc and a ring: the user's delays move each element by
%! % S = fix(W/DT) + 1 samples and its weight scales it; "on" is the law
%! % written above; "triangle" gives the last element the weight 0
%! P = [0 0 30; 2 0 30; 4 1 25];
%! s = [0.05 0.05 0.01 500];  m = [1 1500 0];
%! a = vembacirc(P, 1, s, 16, m);
%! b = vembacirc(P, 3, s, 16, m) - vembacirc(P, 2, s, 16, m);
%! move = @(h, S) [zeros(S, 3); h(1:end-S, :)];
%! h = vemba_arr_annu(P, [1 2 3], s, 16, m, "ud", [0.105 0 0], "ud", ...
%!                    [2 0.5 0], 0);
%! assert(h, 2 * move(a, 11) + 0.5 * move(b, 1), 1e-12 * max(abs(h(:))));
%! W0 = (sqrt(2.5^2 + 30^2) - sqrt(0.5^2 + 30^2)) * 1000 / 1500;
%! assert(vemba_arr_annu(P, [1 2 3], s, 16, m, "on", 30, "off", [], 0), ...
%!        vemba_arr_annu(P, [1 2 3], s, 16, m, "ud", [W0 0 0], "off", [], 0));
%! h = vemba_arr_annu(P, [1 2 3], s, 16, m, "off", 30, "triangle", [], 0);
%! assert(h, (1 - 0.5 / 2.5) * move(a, 1), -1e-12);

%!test
%! % "stop" prints the report of the first disc cell out of bounds and raises
%! % vemba:vemba_arr_annu:outOfBounds; "ignore" gives ERR -3
%! % (the counts of the point model, the default)
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   f = @(varargin) vemba_arr_annu([0 0 30], [1 2 3], [0.1 0.1 0.01 10], 0, ...
%!                                  [1 1500 0], "off", 30, "off", [], 0, ...
%!                                  varargin{:});
%!   out = evalc("try, f(); catch e, end");
%!   assert(e.identifier, "vemba:vemba_arr_annu:outOfBounds");
%!   assert(numel(strfind(out, "SIR out of bounds (offset = ")), 1);
%!   [h, err] = f("ignore");
%!   assert(err, -3);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect

%!error <Unknown focusing method!>
%! vemba_arr_annu([0 0 30], [1 2 3], [0.1 0.1 0.01 10], 0, [1 1500 0], ...
%!                "x", 30, "off", [], 0);
%!error <Argument 2 must a vector \(number of array elements\)>
%! vemba_arr_annu([0 0 30], [1 2; 3 4], [0.1 0.1 0.01 10], 0, [1 1500 0], ...
%!                "off", 30, "off", [], 0);
