##  M = vemba_cellmodel()
##  OLD = vemba_cellmodel(MODEL)
##  vemba_cellmodel(MODEL)
##
##  Cell model of the discretised SIR plug-ins: how the contribution of each surface cell is
##  placed in the SIR column. One setting for the whole Octave process, read and set in the manner
##  of Octave's own settings such as page_screen_output: without an argument it returns the model
##  in force; with one it sets MODEL and returns the previous model, so that
##    old = vemba_cellmodel("footprint");  ...  vemba_cellmodel(old);
##  puts the setting back.
##
##  The models
##    "point"      each cell's whole contribution at the sample nearest to the arrival time of
##                 its centre. The default; the plug-ins' results under it are those they have
##                 always given, bit for bit.
##    "footprint"  each cell shared among the sampling intervals that its arrival-time footprint
##                 overlaps. Over a cell the arrival time is, to first order,
##                   t0 + tu*p + tv*q,   p and q uniform in -1/2 .. 1/2,
##                 t0 the arrival time of the cell's centre and tu, tv its gradient along the
##                 cell's two sides times those sides; the cell's arrival times thus spread as a
##                 trapezoid, and sample k receives the share of the trapezoid that falls within
##                 k - 1/2 .. k + 1/2 sampling periods. Each cell adds the same total as under
##                 "point", but the steps that whole cells make in a column are smoothed out: the
##                 same accuracy with far fewer (larger) cells.
##
##  Which plug-ins
##    Every discretised plug-in of the process: vembarect, vembacirc, vembaline, the focused
##    pistons vembarect_f and vembacirc_f, the spherical caps vembasphere_f and vembasphere_d, the
##    cylinders vembacylind_f and vembacylind_d, all arrays (vemba_arr_rect, vemba_arr_circ,
##    vemba_arr_cylind_f, vemba_arr_cylind_d, vemba_arr_annu), and the threaded twin (_p) of each.
##    A plug-in reads the setting once, at the start of each call, and keeps it for the whole
##    call. Not affected: the closed forms anrect, ancirc and anscirc, the delay-and-sum plug-ins
##    bfsum and bfsum_arr, synfoc and synfoc_p, the convolutions mtconv, mtfftconv and
##    mtsumfftconv, mtcopy, vemba_att and vemba_apodwin.
##
##  Where the setting lives
##    Each plug-in is a loadable file with its own copy of the toolbox's core, so the setting is
##    kept where all of them see it: the environment variable VEMBA_CELL_MODEL of the Octave
##    process. setenv("VEMBA_CELL_MODEL", "footprint") sets it as well, getenv shows it, clear
##    (even clear all) leaves it alone, and child processes started from Octave (system, popen)
##    inherit it; exported before Octave starts, it sets the model of the whole session. Unset,
##    or set to any text but "point" or "footprint", it reads as "point".
##
##  Input
##    MODEL      "point" or "footprint": a character row, exact and case-sensitive, as all the
##               option texts of the toolbox.
##
##  Output
##    M, OLD     the model in force before the call, "point" or "footprint" (a char row).
##               Without an argument it is returned even when no output is asked for (as ans);
##               with an argument only when an output is asked for.
##
##  Errors (the counts first, inputs before outputs; a refused call leaves the setting as it was)
##    "vemba_cellmodel takes at most one input argument!"
##    "vemba_cellmodel requires at most one output argument!"
##    "Argument 1 must be a string"  MODEL is no character array.
##    "Unknown cell model! (point or footprint)"  any other text ("Point", "footprint ", "").
##
##  Accuracy
##    The cell size (mm) at which a column's error falls to 1 %, and the order at which the error
##    falls with the cell size, under each model:
##    case                    cell size for 1 % (point)  (footprint)  order point  order footprint
##    rectangle on axis       TBD                        TBD          TBD          TBD
##    rectangle off axis      TBD                        TBD          TBD          TBD
##    circle on axis          TBD                        TBD          TBD          TBD
##    circle off axis         TBD                        TBD          TBD          TBD
##    spherical cap on axis   TBD                        TBD          TBD          TBD
##    cylinder on axis        TBD                        TBD          TBD          TBD
##
##  Example: a rectangle seen off its axis with coarse cells under both models, against fine
##  cells.
##    P = [4 0 10];                               % mm
##    s = [0.5 0.5 0.01 1500];                     % cells of 0.5 mm, 1500 samples of 0.01 us
##    old = vemba_cellmodel("footprint");
##    h_fp = vembarect(P, [10 10], s, 0, [1 1500 0]);
##    vemba_cellmodel("point");
##    h_pt = vembarect(P, [10 10], s, 0, [1 1500 0]);
##    h_fine = vembarect(P, [10 10], [0.02 0.02 0.01 1500], 0, [1 1500 0]);
##    vemba_cellmodel(old);                        % as it was
##    t = (0:1499) * 0.01;                         % us
##    plot(t, h_pt, t, h_fp, t, h_fine); xlabel('t [us]'); ylabel('SIR [m/s]');
##    legend('point, 0.5 mm', 'footprint, 0.5 mm', 'point, 0.02 mm');
##
##  See also: vembarect, vembacirc, vemba_arr_rect, setenv, getenv.
