##  H = anrect(P, [A B], [DT NT], DELAY, [V CP])
##
##  The closed-form spatial impulse response (SIR) of a baffled flat rectangular piston, times
##  the normal velocity V, sample by sample: the reference against which the discretised-surface
##  plug-ins (vembarect, vembarect_f, the rectangular arrays) are checked. The piston lies in the
##  plane z = 0, centred at the origin, side A along x and B along y.
##
##  The response at a point is the signed sum of the responses of four rectangles that each have
##  a corner at the point's projection (|x|, |y|) onto the piston plane. A corner rectangle of
##  sides l and m (m) contributes, at the time t (s),
##    CP/4                                   for t0 <= t <= tc,
##    - acos(l / (w*CP)) * CP / (2*pi)       for tl <= t <= tc,
##    - acos(m / (w*CP)) * CP / (2*pi)       for tm <= t <= tc,
##  with w = sqrt(t^2 - t0^2), t0 = z/CP, tl = sqrt(l^2 + z^2)/CP, tm = sqrt(m^2 + z^2)/CP and
##  tc = sqrt(m^2 + z^2 + l^2)/CP; sample j of a column is the SIR at the instant
##  t = (j*DT + DELAY) us. (An arccosine argument that rounding puts a hair above 1 is taken as 1.)
##  Only the samples between the first and the last arrival are evaluated; the others are 0.
##
##  The samples are instants: a discretised plug-in's sample is the mean over its interval, so
##  compare vembarect with the mean of anrect over a few sub-samples of each interval.
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm (z > 0 in front of the piston).
##    [A B]      piston sides along x and y, mm.
##    [DT NT]    sampling period DT (us) and number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP]     normal velocity V and sound speed CP, m/s.
##
##  Output
##    H          NT x no matrix; column i is V times the SIR of point i (the SIR in m/s).
##
##  Errors: "anrect requires 5 input arguments!", "Too many output arguments for anrect!",
##  "Argument 1 must be a (number of observation points) x 3 matrix!", "Argument 2 must be a two
##  element vector!", "Argument 3 must be a vector of length 2!", "Argument 4 must be a scalar or
##  a vector with a length equal to the number of observation points!", "Argument 5 must be a
##  vector of length 2!"; a numeric argument of another class than double: "Argument N must be a
##  double matrix!". Ctrl-C stops a long call with the error "CTRL-C pressed!".
##
##  Example
##    P = [0 0 20; 3 0 20; 8 0 20];
##    h = anrect(P, [10 10], [0.01 2000], 0, [1 1500]);
##    t = (0:1999) * 0.01;                          % us
##    plot(t, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
##
##  See also: vembarect.
