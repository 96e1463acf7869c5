##  H = ancirc(P, R, [DT NT], DELAY, [V CP])
##
##  The closed-form spatial impulse response (SIR) of a baffled flat circular piston of radius R
##  (mm), in the plane z = 0 and centred at the origin, times the normal velocity V, at the sample
##  instants t = (j*DT + DELAY) us: a reference for the discretised circular plug-ins
##  (vembacirc, vembacirc_f, the circular-element arrays). See anscirc for the mean over each
##  sample interval, which is what a discretised plug-in's sample tends to.
##
##  With r the distance of the point's projection from the axis, z its height, r1 and r2 the
##  distances to the nearest and farthest edge points (all in m), a sample is
##    V*CP                     inside the piston's shadow (r < R), from z/CP until r1/CP,
##    phi(t) * V*CP / pi       from r1/CP until r2/CP,
##    0                        otherwise,
##  phi(t) = acos((r^2 + q - R^2) / (sqrt(q)*(2*r))), q = (CP*t)^2 - z^2; an arccosine argument
##  that rounding puts a hair outside [-1, 1] is taken at the bound.
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    R          piston radius, mm.
##    [DT NT]    sampling period DT (us) and number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP]     normal velocity V and sound speed CP, m/s.
##
##  Output
##    H          NT x no matrix; column i is V times the SIR of point i (the SIR in m/s).
##
##  Errors: "ancirc requires 5 input arguments!", "Too many output arguments for ancirc!",
##  "Argument 1 must be a (number of observation points) x 3 matrix!", "Argument 2 must be a
##  scalar!", "Argument 3 must be a vector of length 2!", "Argument 4 must be a scalar or a
##  vector with a length equal to the number of observation points!", "Argument 5 must be a
##  vector of length 2!"; a numeric argument of another class than double: "Argument N must be a
##  double matrix!". Ctrl-C stops a long call with the error "CTRL-C pressed!".
##
##  Example
##    h = ancirc([0 0 20; 4 0 20; 8 0 20], 5, [0.01 2000], 0, [1 1500]);
##    plot((0:1999) * 0.01, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
##
##  See also: anscirc, vembacirc.
