##  W = vemba_apodwin(APOD_TYPE, N, PARAM)
##
##  Apodization window: one of the weight laws that the array plug-ins apply to their elements,
##  tabulated on N evenly spaced positions, so that it can be looked at, plotted or reused.
##
##  Sample i (i = 0 .. N-1) lies at the normalised position
##    x_i = (0.5 - i/N) * 2,
##  from x_0 = 1 (the rim) down to x_(N-1) = -1 + 2/N in steps of 2/N: the first sample lies on
##  one rim and the last one a step short of the other, so the window is not symmetric about its
##  middle sample (N = 4 gives the positions 1, 0.5, 0, -0.5). Each sample takes the weight of an
##  array element centred at (x_i, 0) with reference radius R = 1, at r = abs(x_i) from the axis.
##
##  Inputs
##    APOD_TYPE  the weight law, exact and case-sensitive:
##                 "off"       all zeros
##                 "triangle"  1 - abs(x_i)
##                 "gauss"     exp(-(PARAM * x_i^2))
##                 "raised"    cos(pi * abs(x_i)) + PARAM
##                 "simply"    1 - x_i^2
##                 "clamped"   (1 - x_i^2) * (1 - abs(x_i))
##               "ud" (user-defined weights) has no meaning here and is refused.
##    N          number of samples, a scalar truncated toward zero (2.9 gives 2, -0.5 and NaN
##               give 0). N below 0 is refused ("Argument 2 must be a positive
##               integer!"), and so is N above 2^24 = 16777216, Inf included ("Argument 2 must
##               be at most 16777216 (window samples)!").
##    PARAM      scalar parameter of "gauss" and "raised"; read but not used by the others.
##
##  Outputs
##    W          N x 1 column of weights (a 0 x 1 column for N = 0). The weights are not
##               clipped: "raised" with PARAM < 1 is negative near the rim.
##
##  Example
##    n = 64;
##    x = (0.5 - (0:n-1)' / n) * 2;               % the sample positions
##    plot (x, vemba_apodwin ("triangle", n, 0), x, vemba_apodwin ("gauss", n, 2), ...
##          x, vemba_apodwin ("raised", n, 1));
##    legend ("triangle", "gauss, 2", "raised, 1"); xlabel ("x"); ylabel ("weight");
