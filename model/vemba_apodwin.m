% VEMBA_APODWIN  Apodization window: a weight law of the arrays on N samples.
%
%  W = vemba_apodwin(APOD_TYPE, N, PARAM)
%
%  Apodization window: one of the weight laws that the array plug-ins apply to
%  their elements, tabulated on N evenly spaced positions, so that it can be
%  looked at, plotted or reused.
%
%  Sample i (i = 0 .. N-1) lies at the normalised position
%    x_i = (0.5 - i/N) * 2,
%  from x_0 = 1 (the rim) down to x_(N-1) = -1 + 2/N in steps of 2/N: the first
%  sample lies on one rim and the last one a step short of the other, so the
%  window is not symmetric about its middle sample (N = 4 gives the positions
%  1, 0.5, 0, -0.5). Each sample takes the weight of an array element centred
%  at (x_i, 0) with reference radius R = 1, at r = abs(x_i) from the axis.
%
%  Inputs
%    APOD_TYPE  the weight law, exact and case-sensitive:
%                 "off"       all zeros
%                 "triangle"  1 - abs(x_i)
%                 "gauss"     exp(-(PARAM * x_i^2))
%                 "raised"    cos(pi * abs(x_i)) + PARAM
%                 "simply"    1 - x_i^2
%                 "clamped"   (1 - x_i^2) * (1 - abs(x_i))
%               "ud" (user-defined weights) has no meaning here and is refused.
%    N          number of samples, a scalar truncated toward zero (2.9 gives 2,
%               -0.5 and NaN give 0). N below 0 is refused
%               ("Argument 2 must be a positive integer!"), and so is N above
%               2^24 = 16777216, Inf included
%               ("Argument 2 must be at most 16777216 (window samples)!").
%    PARAM      scalar parameter of "gauss" and "raised"; read but not used by
%               the others.
%    N and PARAM are read from double matrices (of a complex one only the real
%    part).
%
%  Outputs
%    W          N x 1 column of weights (a 0 x 1 column for N = 0). The weights
%               are not clipped: "raised" with PARAM < 1 is negative near
%               the rim.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_apodwin: <text>".
%    Each error has an identifier vemba:vemba_apodwin:<kind> (help vemba lists
%    the kinds).
%    Argument counts
%      "vemba_apodwin requires three input arguments!"
%      "vemba_apodwin requires one output argument!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument 1 must be a string"   APOD_TYPE is no character array.
%      " 'ud'- (user defined) meaningless for this function!"   APOD_TYPE "ud"
%                 (the text begins with a blank).
%      "Unknown apodization level!"   any other name, also one of 40 characters
%                 or more.
%      "Argument 2 must be a double matrix!"   N of another class (single,
%                 integer, logical, sparse, char, cell ...); the same for
%                 argument 3.
%      "Argument 2 must be a scalar!"
%      "Argument 2 must be a positive integer!"   N below 0 after truncation
%                 (-Inf too).
%      "Argument 2 must be at most 16777216 (window samples)!"   N above 2^24,
%                 Inf too.
%      "Argument 3 must be a double matrix!"
%      "Argument 3 must be a scalar!"
%
%  Ctrl-C
%    The call does not look for Ctrl-C: it is short (at most 2^24 weights) and
%    runs to its end; Octave then takes the Ctrl-C as it does between any two
%    statements.
%
%  Example
%    n = 64;
%    x = (0.5 - (0:n-1)' / n) * 2;               % the sample positions
%    plot (x, vemba_apodwin ('triangle', n, 0), ...
%          x, vemba_apodwin ('gauss', n, 2), ...
%          x, vemba_apodwin ('raised', n, 1));
%    legend ('triangle', 'gauss, 2', 'raised, 1');
%    xlabel ('x'); ylabel ('weight');
%
%  See also: vemba_arr_rect, vemba_arr_circ, vemba_arr_annu, bfsum_arr,
%            vemba_txlaw.

%!demo
%! % the weight laws on 64 samples, against the sample position x
%! n = 64;
%! x = (0.5 - (0:n-1)' / n) * 2;
%! plot(x, vemba_apodwin("triangle", n, 0), x, vemba_apodwin("gauss", n, 2), ...
%!      x, vemba_apodwin("raised", n, 1), x, vemba_apodwin("simply", n, 0), ...
%!      x, vemba_apodwin("clamped", n, 0));
%! legend("triangle", "gauss, 2", "raised, 1", "simply", "clamped");
%! xlabel("x (1 at the rim)"); ylabel("weight"); title("apodization windows");

%!test
%! % N = 4: the positions 1, 0.5, 0, -0.5; the laws as written above
%! x = [1; 0.5; 0; -0.5];
%! assert(vemba_apodwin("triangle", 4, 0), [0; 0.5; 1; 0.5]);
%! assert(vemba_apodwin("simply", 4, 0), 1 - x.^2);
%! assert(vemba_apodwin("clamped", 4, 0), (1 - x.^2) .* (1 - abs(x)));
%! assert(vemba_apodwin("gauss", 4, 2), exp(-(2 * x.^2)));
%! assert(vemba_apodwin("raised", 4, 0.5), cos(pi * abs(x)) + 0.5, 1e-15);
%! assert(vemba_apodwin("off", 4, 0), zeros(4, 1));

%!test
%! % N is truncated toward zero; the window is a column
%! assert(size(vemba_apodwin("gauss", 2.9, 1)), [2 1]);
%! assert(size(vemba_apodwin("gauss", 0, 1)), [0 1]);
%! assert(size(vemba_apodwin("gauss", NaN, 1)), [0 1]);
%! w = vemba_apodwin("triangle", 1000, 0);
%! assert(w(1), 0);
%! assert(w(501), 1);
%! assert(w(2:500), flipud(w(502:1000)), 1e-12);

%!error <meaningless for this function!> vemba_apodwin("ud", 4, 0)
%!error <Unknown apodization level!> vemba_apodwin("hann", 4, 0)
%!error <Argument 2 must be at most 16777216 \(window samples\)!>
%! vemba_apodwin("gauss", Inf, 1);
