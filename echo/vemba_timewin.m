% VEMBA_TIMEWIN  Time window (delay, samples) that holds every SIR arrival.
%
%  [DELAY, NT] = vemba_timewin(P, SHAPE, GEOM, C, [DX DY DT], CP)
%  [DELAY, NT, NTS] = vemba_timewin(P, SHAPE, GEOM, C, [DX DY DT], CP, TAU, W)
%
%  Time windows of the SIR plug-ins: for each observation point the start time
%  DELAY, and for all of them one number of samples NT, that hold every arrival
%  from a transducer or from an array fired with given element delays, so that
%  no sample is out of bounds. The pair goes as it is to the SIR plug-ins' DELAY
%  and NT (with the same DX, DY and DT).
%
%  For the element centred at c_i and a point p, the earliest and the latest
%  arrival are
%    t_near = d_near(p - c_i) * 1000/CP + TAU(i, t),
%    t_far  = d_far(p - c_i) * 1000/CP + TAU(i, t),
%  d_near and d_far the distances (mm) from the point to the nearest and to the
%  farthest point of a region that holds the element's cell centres (a box about
%  the outline and its heights, or for a disc or a cap a cylinder about its
%  axis), less and plus how far a cell reaches about its centre: its half
%  diagonal, and as much again for the footprint cell model, which spreads a
%  cell over up to hypot(DX, DY) of path. The window holds the arrivals of every
%  element i and transmit t whose weight W(i, t) is not 0. With t1 the earliest
%  of them and t2 the latest,
%    DELAY = (floor(t1 / DT) - 2) * DT,   NT = max over the points of
%            floor(t2 / DT) - floor(t1 / DT) + 5,
%  at least two samples of margin before the first arrival and two after the
%  last (more where the region reaches nearer or farther than the cells do:
%  beside a corner, or beside a curved surface), every DELAY a whole number of
%  samples. A point that no element reaches (every weight 0) has DELAY 0 and
%  needs no sample. With attenuation (ALPHA > 0) each arrival is a pulse that
%  spreads beyond its sample: widen NT by the length that vemba_att shows for
%  the farthest distance.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    SHAPE      the element: "rect", "circ", "line", "cylind_f", "cylind_d",
%               "sphere_f" or "sphere_d", as in vembarect (and vemba_arr_rect),
%               vembacirc (vemba_arr_circ), vembaline, vembacylind_f
%               (vemba_arr_cylind_f), vembacylind_d (vemba_arr_cylind_d),
%               vembasphere_f and vembasphere_d.
%    GEOM       the element's geometry, as that plug-in's argument 2: [A B] for
%               "rect", R for "circ", A for "line", [A B R] for the cylinders,
%               [R RCURV] for the caps (mm).
%    C          N x 3 matrix of element centres, mm; [] for a single element in
%               its own place (centred at the origin), as the single-element
%               plug-ins have it. As the array plug-ins read C, discs lie in
%               z = 0 and cylinders are centred on y = 0 whatever C holds there,
%               and a convex cylinder's apex lies at z = -z_i; the other shapes
%               are moved by all three coordinates.
%    [DX DY DT] cell sides DX and DY (mm) and sampling period DT (us) of the
%               SIR call.
%    CP         sound speed, m/s.
%    TAU        optional: N x T element delays, us, one column per transmit
%               (such as vemba_txlaw's); [] or left out for none. A single
%               element takes a 1 x T row.
%    W          optional: N x T element weights (or one column for every
%               transmit); [] or left out for all 1. Elements of weight 0 in a
%               transmit are left out of it.
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    DELAY      no x 1 vector of start times, us.
%    NT         number of samples that holds every point's arrivals (0 without
%               points).
%    NTS        no x 1 vector: the number of samples each point needs (NT is the
%               largest).
%
%  Errors
%    Octave shows each text after the name: "error: vemba_timewin: <text>".
%    Each error has an identifier vemba:vemba_timewin:<kind>
%    (help vemba lists the kinds).
%      "vemba_timewin requires 6 to 8 input arguments!"
%      "Too many output arguments for vemba_timewin!"   more than three outputs.
%      "Argument N must be a double matrix!"   argument N (1, 3 to 8) of another
%                 class.
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a string"
%      "Unknown element shape!"
%      "Argument 3 must be a vector of length K!"   the geometry of another
%                 length than SHAPE takes (K = 1, 2 or 3).
%      "Argument 3 must hold finite element dimensions!"
%      "Argument 3 must hold a chord B of at most 2R!"   a cylinder whose |B| is
%                 above 2|R|.
%      "Argument 4 must be a (number of array elements) x 3 matrix!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold positive finite cell sizes dx and dy!"
%      "Argument 5 must hold a positive finite sampling period DT (not
%       subnormal)!"
%      "Argument 6 must be a positive finite sound speed!"
%      "Argument 7 must have one row per element!"   TAU with another number of
%                 rows than C (than 1 for a single element).
%      "Argument 8 must have one row per element and one column or one per
%       transmit!"
%      "The window holds more than 2147483647 samples!"   NT would not fit a SIR
%                 call.
%
%  Ctrl-C
%    Ctrl-C stops a running call with the error "CTRL-C pressed!"; nothing is
%    returned.
%
%  Example
%    % the window of a 16-element array focused at 30 mm, for points along
%    % the axis
%    C = [((0:15)' - 7.5) * 0.5, zeros(16, 2)];
%    tau = vemba_txlaw(C, 'focus', [0 0 30], 1500);
%    P = [zeros(5, 2), (10:10:50)'];
%    [d, nt] = vemba_timewin(P, 'rect', [0.4 5], C, [0.05 0.05 0.01], 1500, ...
%                            tau);
%    h = vemba_arr_rect(P, [0.4 5], C, [0.05 0.05 0.01 nt], d, [1 1500 0], ...
%                       'ud', tau, 'off', [0 0], 'off', 0, 0);
%    plot((0:nt - 1)' * 0.01 + d', h); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vemba_txlaw, vemba_pulse_echo, vemba_pressure, vembarect,
%            vemba_arr_rect, vemba_att.

%!demo
%! % a 10 x 5 mm piston's SIR at points off its axis, each in its own window
%! P = [(0:4:16)', zeros(5, 1), 20 * ones(5, 1)]; dt = 0.01;
%! [d, nt] = vemba_timewin(P, "rect", [10 5], [], [0.05 0.05 dt], 1500);
%! h = vembarect(P, [10 5], [0.05 0.05 dt nt], d, [1 1500 0]);
%! plot(d' + (0:nt - 1)' * dt, h); xlabel("t [us]"); ylabel("SIR [m/s]");
%! legend(cellstr(num2str(P(:, 1), "x = %g mm")));
%! title("SIRs of a 10 x 5 mm piston at z = 20 mm, each in its window");

%!test
%! % a focused array's SIRs fall inside the windows, two samples of margin at
%! % both ends; every DELAY a whole number of samples, NT the largest of NTS
%! C = [((0:15)' - 7.5) * 0.5, zeros(16, 2)]; dt = 0.01;
%! tau = vemba_txlaw(C, "focus", [0 0 30], 1500);
%! P = [(-6:3:6)', zeros(5, 1), (10:10:50)'];
%! [d, nt, nts] = vemba_timewin(P, "rect", [0.4 5], C, [0.05 0.05 dt], 1500, ...
%!                              tau);
%! assert(size(d), [5 1]); assert(size(nts), [5 1]); assert(nt, max(nts));
%! assert(d / dt, round(d / dt), 1e-9);
%! [h, err] = vemba_arr_rect(P, [0.4 5], C, [0.05 0.05 dt nt], d, ...
%!                           [1 1500 0], "ud", tau, "off", [0 0], "off", 0, ...
%!                           0, "ignore");
%! assert(err, 0);
%! for i = 1:5
%!   k = find(h(:, i));
%!   assert(k(1) >= 3 && k(end) <= nts(i) - 2);
%! end

%!test
%! % a single disc (C = []): the window starts at least two samples before the
%! % nearest path; a point of weight 0 alone needs no sample
%! [d, nt] = vemba_timewin([0 0 30], "circ", 5, [], [0.02 0.02 0.01], 1500);
%! assert(d <= 30 / 1500 * 1000 - 0.02);
%! assert(nt >= (hypot(30, 5) - 30) / 1500 * 1000 / 0.01 + 4);
%! [d, nt, nts] = vemba_timewin([0 0 30; 0 0 40], "rect", [1 1], ...
%!                              [0 0 0; 1 0 0], [0.1 0.1 0.01], 1500, ...
%!                              [0 0; 0 0], [0 1; 0 1]);
%! assert(nt, max(nts)); assert(all(nts > 0));
%! [d, nt, nts] = vemba_timewin([0 0 30], "rect", [1 1], [0 0 0], ...
%!                              [0.1 0.1 0.01], 1500, 0, 0);
%! assert([d, nt, nts], [0 0 0]);

%!error <Unknown element shape!>
%! vemba_timewin([0 0 1], "square", 1, [], [0.1 0.1 0.01], 1500)
%!error <Argument 6 must be a positive finite sound speed!>
%! vemba_timewin([0 0 1], "circ", 1, [], [0.1 0.1 0.01], -1)
