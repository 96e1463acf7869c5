% BFSUM  Delay-and-sum beamforming impulse of a point transducer.
%
%  H = bfsum(P, [DT NT], DELAY, CP)
%  [H, ERR] = bfsum(P, [DT NT], DELAY, CP, ERR_LEVEL)
%
%  Delay-and-sum of a point transducer at the origin: for each observation point
%  a column of NT samples that holds a single unit impulse at the sample of the
%  point's time of flight from the origin, and zeros elsewhere.
%
%  The point (x, y, z) lies at the distance r = sqrt((x^2 + y^2) + z^2) (mm)
%  from the origin; its column holds 1 at the sample
%    k = round(((r*1000) / CP - DELAY) / DT)
%  (ties to even: 2.5 gives 2, 3.5 gives 4) when 0 <= k < NT. Sample k of a
%  column is the time DELAY + k*DT (us).
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    [DT NT]    sampling period DT (us) and number of samples NT per column
%               (truncated toward zero: [0.01 100.9] gives 100 samples).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    CP         sound speed, m/s, one value.
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (exact,
%               case-sensitive): what to do when a point's sample falls outside
%               the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column),
%    CP one value. Every number is read from a double matrix (of a complex one
%    only the real part).
%
%  Outputs
%    H          NT x no matrix; column n is the impulse of point n (an NT x 0
%               matrix for no points, a 0 x no matrix for NT < 1, when every
%               point is out of bounds).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a point's sample fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: bfsum: <text>".
%    Each error has an identifier vemba:bfsum:<kind>
%    (help vemba lists the kinds).
%    Error levels, for a point whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "Delay out of bounds (offset = N samples)" and ends the
%                 call with an error of no text (Octave shows "error: " alone).
%                 N < 0: the sample lies N samples before the first; N > 0: N
%                 samples past the end (N = k - NT + 1). A time that is not a
%                 number (NaN coordinates, CP = 0 at the origin) counts as
%                 -2147483648, one beyond the 32-bit range (DT = 0, huge
%                 coordinates) as that range's end. The error's identifier is
%                 vemba:bfsum:outOfBounds. To find the points whose samples fall
%                 outside their columns, call again with "ignore" (ERR is -3,
%                 the columns of those points zero) or "warn" (every report
%                 printed); the columns hold every point when DELAY is at most
%                 the nearest point's time of flight r*1000/CP and NT is above
%                 (r*1000/CP - DELAY)/DT + 0.5 for the farthest.
%      "warn"     prints the same line for every such point, leaves its column
%                 zero and goes on; ERR is -2.
%      "ignore"   leaves such columns zero silently; ERR is -3.
%    Argument counts
%      "bfsum requires 4 or 5 input arguments!"
%      "Too many output arguments for bfsum!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 4) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a vector of length 2!"
%      "Argument 2 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 4 must be a scalar!"   CP.
%      "Argument 5 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "Delay out of bounds (offset = N samples)"   printed, as the error level
%                 says.
%
%  Ctrl-C
%    Ctrl-C stops a running call after the point in progress with the error
%    "CTRL-C pressed!"; no H is returned, and Octave stays usable.
%
%  Example
%    P = [0 0 10; 0 0 20; 3 4 30];      % at 10, 20 and about 30.4 mm
%    [h, err] = bfsum(P, [0.1 300], 0, 1500);
%    [~, k] = max(h); k - 1             % the samples 67, 133 and 203
%    stem((0:299) * 0.1, h); xlabel('t [us]');
%
%  See also: bfsum_arr, vemba_das.

%!demo
%! % the impulses of points at 10, 20 and about 30.4 mm from the origin
%! P = [0 0 10; 0 0 20; 3 4 30];
%! h = bfsum(P, [0.1 300], 0, 1500);
%! stem((0:299) * 0.1, h); xlabel("t [us]"); ylabel("impulse");
%! legend("r = 10 mm", "r = 20 mm", "r = 30.4 mm");
%! title("bfsum: one impulse at each time of flight");

%!test
%! % one 1 per column, at round((r*1000/CP - DELAY)/DT); ties to even
%! P = [0 0 10; 0 0 20; 3 4 30; 1 2 -2];
%! [h, err] = bfsum(P, [0.1 300], [0 1 2 0], 1500);
%! assert(size(h), [300 4]); assert(err, 0);
%! assert(sum(h), ones(1, 4)); assert(sum(h(:) != 0), 4);
%! r = sqrt(sum(P .^ 2, 2))';
%! [~, k] = max(h);
%! assert(k - 1, round((r * 1000 / 1500 - [0 1 2 0]) / 0.1));
%! assert(find(bfsum([0 0 1.25], [0.5 20], 0, 1000)) - 1, 2);    % 2.5: 2
%! assert(find(bfsum([0 0 1.75], [0.5 20], 0, 1000)) - 1, 4);    % 3.5: 4

%!test
%! % a point outside its column: a zero column and ERR -3 ("ignore"), -2 with
%! % its report ("warn")
%! P = [0 0 10; 0 0 50];
%! [h, err] = bfsum(P, [0.1 100], 0, 1500, "ignore");
%! assert(err, -3); assert(h(:, 2), zeros(100, 1)); assert(sum(h(:, 1)), 1);
%! out = evalc('[h, err] = bfsum(P, [0.1 100], 0, 1500, "warn");');
%! assert(err, -2);
%! assert(strtrim(out), "Delay out of bounds (offset = 234 samples)");

%!error id=vemba:bfsum:outOfBounds
%! evalc('bfsum([0 0 50], [0.1 100], 0, 1500)');
%!error <bfsum requires 4 or 5 input arguments!> bfsum([0 0 1], [0.1 10])
%!error <Unknown error level!> bfsum([0 0 1], [0.1 10], 0, 1500, "quiet")
