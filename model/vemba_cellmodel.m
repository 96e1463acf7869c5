% VEMBA_CELLMODEL  Get or set the cell model of the spatial impulse responses.
%
%  M = vemba_cellmodel()
%  OLD = vemba_cellmodel(MODEL)
%  vemba_cellmodel(MODEL)
%
%  Cell model of the discretised SIR plug-ins: how the contribution of each
%  surface cell is placed in the SIR column. One setting for the whole Octave
%  process, read and set in the manner of Octave's own settings such as
%  page_screen_output: without an argument it returns the model in force; with
%  one it sets MODEL and returns the previous model, so that
%    old = vemba_cellmodel("footprint");  ...  vemba_cellmodel(old);
%  puts the setting back.
%
%  The models
%    "point"      each cell's whole contribution at the sample nearest to the
%                 arrival time of its centre. The default; the plug-ins' results
%                 under it are those they have always given, bit for bit.
%    "footprint"  each cell shared among the sampling intervals that its
%                 arrival-time footprint overlaps. Over a cell the arrival time
%                 is, to first order,
%                   t0 + tu*p + tv*q,   p and q uniform in -1/2 .. 1/2,
%                 t0 the arrival time of the cell's centre and tu, tv its
%                 gradient along the cell's two sides times those sides; the
%                 cell's arrival times thus spread as a trapezoid, and sample k
%                 receives the share of the trapezoid that falls within
%                 k - 1/2 .. k + 1/2 sampling periods. Each cell adds the same
%                 total as under "point", but the steps that whole cells make in
%                 a column are smoothed out: the same accuracy with far fewer
%                 (larger) cells.
%    "exact"      no cells: every sample is the exact mean of the SIR over its
%                 interval,
%                   (K(t_k + DT/2) - K(t_k - DT/2)) / DT,
%                 K(t) the SIR's integral up to t, (1000/(2 pi)) times the
%                 integral of dA/R over the part of the surface within CP*t of
%                 the point, in closed form for a flat rectangle (asinh and atan
%                 terms) and a line, and by Gauss-Legendre quadrature between
%                 the breakpoints for a disc (to about 1e-13). The cell sides DX
%                 and DY are not used (a line's DY is its strip's width still).
%                 For the surfaces that have it: vembarect, vembacirc,
%                 vembaline, the arrays of flat elements vemba_arr_rect,
%                 vemba_arr_circ and vemba_arr_annu (an element's delay and
%                 weight shift and scale its column), their twins, and the
%                 pulse-echo plug-ins' rectangular and circular elements. Every
%                 other surface (focused pistons, whose cells carry their own
%                 delays, caps, cylinders) takes the footprint model, and so
%                 does every call with a DT or a CP that is not positive. A
%                 surface of no positive size has no area: its columns are zero,
%                 as the cells'. A rectangle's means hold to about 1e-10 of the
%                 column's largest sample for sides down to 1e-5 of the distance
%                 to the point; a thinner side loses digits as
%                 (distance/side)^1.5 times the double's rounding (3e-6 of its
%                 sum for a side of 1e-8 mm seen from 30 mm).
%
%  Which plug-ins
%    Every discretised plug-in of the process: vembarect, vembacirc, vembaline,
%    the focused pistons vembarect_f and vembacirc_f, the spherical caps
%    vembasphere_f and vembasphere_d, the cylinders vembacylind_f and
%    vembacylind_d, all arrays (vemba_arr_rect, vemba_arr_circ,
%    vemba_arr_cylind_f, vemba_arr_cylind_d, vemba_arr_annu), and the threaded
%    twin (_p) of each. A plug-in reads the setting once, at the start of each
%    call, and keeps it for the whole call. Not affected: the closed forms
%    anrect, ancirc and anscirc, the delay-and-sum plug-ins bfsum and bfsum_arr,
%    synfoc and synfoc_p, the convolutions mtconv, mtfftconv and mtsumfftconv,
%    mtcopy, vemba_att and vemba_apodwin.
%
%  Where the setting lives
%    Each plug-in is a loadable file with its own copy of the toolbox's core, so
%    the setting is kept where all of them see it: the environment variable
%    VEMBA_CELL_MODEL of the Octave process.
%    setenv("VEMBA_CELL_MODEL", "footprint") sets it as well, getenv shows it,
%    clear (even clear all) leaves it alone, and child processes started from
%    Octave (system, popen) inherit it; exported before Octave starts, it sets
%    the model of the whole session. Unset, or set to any text but "point",
%    "footprint" or "exact", it reads as "point".
%
%  Accuracy
%    Relative L2 error against the SIR averaged over each sampling interval
%    (closed forms; dt = 0.025 us, cp = 1500 m/s; bench/bench_cellmodel.m): the
%    cell side (mm) at which the error falls to 1 %, and the order at which it
%    falls with the cell side, under each model, and the error of the exact
%    model:
%                                   cell side for 1 %     order
%    case                           point   footprint   point  footprint  exact
%    rectangle 3.2 x 2.4, on axis   0.062   0.24        1.6    2.0        6e-14
%    rectangle, off axis            0.030   0.37        1.8    2.0        5e-14
%    circle R = 2, on axis          0.046   0.19        1.5    1.1        5e-14
%    circle, off axis               0.048   0.17        1.4    1.6        5e-14
%    spherical cap, on axis         0.059   0.27        1.4    (1)        (2)
%    cylinder, on its axis          0.0064  0.30        1.1    2.1        (2)
%    (1) the cap's cell areas leave a floor of about 1e-4, which the footprint
%    model reaches at cells of 0.05 mm. A footprint cell costs about three times
%    a point cell, so the same accuracy comes some 4 to 700 times sooner. The
%    circle's rim cells are counted whole in both models (each cell adds the
%    same total in both), so its outline limits it.
%    (2) no exact form: the footprint model's columns, bit for bit, and its
%    errors.
%    exact: error <= 1e-12 at any cell size (the same columns at every DX and
%    DY; measured 6e-14 at most against the references' 32-node Gauss rule,
%    5e-13 against the 16-node rule of the other columns, which is that rule's
%    own error).
%
%  Out of bounds
%    Under "footprint" a cell is reported ("SIR out of bounds") when any part of
%    its footprint falls outside the column, with the offset of its farthest
%    sample outside; at the "ignore" and "warn" levels the shares inside the
%    column are kept.
%
%  Attenuation
%    With ALPHA > 0, under "footprint" each share is attenuated as a cell of its
%    own at its sample (so the column tends to the unattenuated footprint column
%    as ALPHA goes to 0). Under "exact" each sample's interval is cut into eight
%    equal parts (a line's also at equal steps of sqrt(L^2 - d^2) from its
%    nearest distance d, where its SIR rises steeply), and each part's exact
%    contents is attenuated as a cell at the middle of its path lengths: the
%    columns agree with fine cells attenuated cell by cell to 1.4e-7 for a
%    rectangle (below the cells' own lossless error of 2e-7 at 0.000625 mm) and
%    to 2e-5 for a line at 0.5 mm from it at ALPHA = 5 (3e-6 at ALPHA = 0.5),
%    relative L2, DT = 0.01 to 0.02 us.
%
%  Inputs
%    MODEL      "point", "footprint" or "exact": a character row, exact and
%               case-sensitive, as all the option texts of the toolbox.
%
%  Outputs
%    M, OLD     the model in force before the call, "point", "footprint" or
%               "exact" (a char row).
%               Without an argument it is returned even when no output is asked
%               for (as ans); with an argument only when an output is asked for.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_cellmodel: <text>".
%    Each error has an identifier vemba:vemba_cellmodel:<kind> (help vemba lists
%    the kinds).
%    A refused call leaves the setting as it was.
%    Argument counts (inputs before outputs)
%      "vemba_cellmodel takes at most one input argument!"
%      "vemba_cellmodel requires at most one output argument!"
%    Arguments
%      "Argument 1 must be a string"   MODEL is no character array.
%      "Unknown cell model! (point, footprint or exact)"   any other text
%                 ("Point", "exact ", "").
%
%  Ctrl-C
%    The call returns at once; there is nothing for Ctrl-C to stop.
%
%  Example
%    % a rectangle seen off its axis with coarse cells under both models,
%    % against fine cells
%    P = [4 0 10];                 % mm
%    s = [0.5 0.5 0.01 1500];      % cells of 0.5 mm, 1500 samples of 0.01 us
%    old = vemba_cellmodel('footprint');
%    h_fp = vembarect(P, [10 10], s, 0, [1 1500 0]);
%    vemba_cellmodel('point');
%    h_pt = vembarect(P, [10 10], s, 0, [1 1500 0]);
%    h_fine = vembarect(P, [10 10], [0.02 0.02 0.01 1500], 0, [1 1500 0]);
%    vemba_cellmodel(old);         % as it was
%    t = (0:1499) * 0.01;          % us
%    plot(t, h_pt, t, h_fp, t, h_fine); xlabel('t [us]'); ylabel('SIR [m/s]');
%    legend('point, 0.5 mm', 'footprint, 0.5 mm', 'point, 0.02 mm');
%
%  See also: vembarect, vembacirc, vemba_arr_rect, setenv, getenv,
%            vemba_timewin.

%!demo
%! % a 10 x 10 mm rectangle seen from (4, 0, 10) mm with cells of 0.5 mm under
%! % the point and the footprint models, against the exact model
%! P = [4 0 10];  s = [0.5 0.5 0.01 600];  m = [1 1500 0];
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   h_pt = vembarect(P, [10 10], s, 6, m);
%!   vemba_cellmodel("footprint");
%!   h_fp = vembarect(P, [10 10], s, 6, m);
%!   vemba_cellmodel("exact");
%!   h_ex = vembarect(P, [10 10], s, 6, m);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect
%! t = 6 + (0:599) * 0.01;
%! plot(t, h_pt, t, h_fp, t, h_ex); xlabel('t [us]'); ylabel('SIR [m/s]');
%! legend('point, 0.5 mm', 'footprint, 0.5 mm', 'exact');
%! title('cell models, rectangle 10 x 10 mm at (4, 0, 10) mm');

%!test
%! % one setting for the process, kept in VEMBA_CELL_MODEL; a refused call
%! % leaves it; unset or unknown, the environment variable reads as "point"
%! e0 = getenv("VEMBA_CELL_MODEL");
%! unwind_protect
%!   unsetenv("VEMBA_CELL_MODEL");
%!   assert(vemba_cellmodel(), "point");
%!   assert(vemba_cellmodel("footprint"), "point");
%!   assert(getenv("VEMBA_CELL_MODEL"), "footprint");
%!   assert(vemba_cellmodel("exact"), "footprint");
%!   try
%!     vemba_cellmodel("Point");
%!   end_try_catch
%!   assert(vemba_cellmodel(), "exact");
%!   setenv("VEMBA_CELL_MODEL", "footprint");
%!   assert(vemba_cellmodel(), "footprint");
%!   setenv("VEMBA_CELL_MODEL", "Exact");
%!   assert(vemba_cellmodel(), "point");
%! unwind_protect_cleanup
%!   if (isempty(e0))
%!     unsetenv("VEMBA_CELL_MODEL");
%!   else
%!     setenv("VEMBA_CELL_MODEL", e0);
%!   end
%! end_unwind_protect

%!test
%! % the footprint model adds the same total per cell as the point model and
%! % comes nearer to the exact means; the exact model does not use DX, DY
%! P = [4 0 10; 0 0 20];  s = [0.5 0.5 0.01 1500];  m = [1 1500 0];
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   h_pt = vembarect(P, [10 10], s, 0, m);
%!   vemba_cellmodel("footprint");
%!   h_fp = vembarect(P, [10 10], s, 0, m);
%!   vemba_cellmodel("exact");
%!   h_ex = vembarect(P, [10 10], s, 0, m);
%!   h_ex2 = vembarect(P, [10 10], [0.1 0.2 0.01 1500], 0, m);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect
%! assert(sum(h_fp), sum(h_pt), -1e-12);
%! err = @(h) norm(h - h_ex) / norm(h_ex);
%! assert(err(h_fp) < err(h_pt) / 4);
%! assert(h_ex2, h_ex);

%!error <Unknown cell model! \(point, footprint or exact\)>
%! vemba_cellmodel("Point");
%!error <Argument 1 must be a string> vemba_cellmodel(1)
