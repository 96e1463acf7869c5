## Tests of the cell model setting vemba_cellmodel, run by run_test.m with the toolbox folder on
## the path. The setting belongs to the whole process: every block puts "point" back at its end,
## failed or not.

## One point off the axis of a rectangle and of a circle, with cells far coarser than the
## sampling: the two models must place such cells differently. The columns arrive between about
## 5.3 and 7.6 us, well inside the 20 us of the column.
%!function [f, args] = coarse_case (name)
%!  P = [3 1 8];
%!  s = [1 1 0.01 2000];
%!  m = [1 1500 0];
%!  switch (name)
%!    case "vembarect"
%!      f = @vembarect;  args = {P, [8 6], s, 0, m};
%!    case "vembacirc"
%!      f = @vembacirc;  args = {P, 4, s, 0, m};
%!  endswitch
%!endfunction

## The column of the case under "point", then "footprint", then "point" again.
%!function [h_point, h_footprint, h_again] = under_each_model (name)
%!  [f, args] = coarse_case (name);
%!  vemba_cellmodel ("point");
%!  h_point = f (args{:});
%!  vemba_cellmodel ("footprint");
%!  h_footprint = f (args{:});
%!  vemba_cellmodel ("point");
%!  h_again = f (args{:});
%!endfunction

## Reads, sets and restores, as Octave's own settings do.
%!test
%!  unwind_protect
%!    vemba_cellmodel ("point");
%!    assert (vemba_cellmodel (), "point");
%!    old = vemba_cellmodel ("footprint");
%!    assert (old, "point");
%!    assert (vemba_cellmodel (), "footprint");
%!    assert (vemba_cellmodel ("footprint"), "footprint");
%!    assert (vemba_cellmodel (old), "footprint");
%!    assert (vemba_cellmodel (), "point");
%!    ## Without an output a query still answers (as ans); a setting call only sets.
%!    clear ans;
%!    vemba_cellmodel ("footprint");
%!    assert (! exist ("ans", "var"));
%!    vemba_cellmodel ();
%!    assert (ans, "footprint");
%!    ## The setting is no plug-in's memory: clearing the plug-in keeps it.
%!    clear vemba_cellmodel;
%!    assert (vemba_cellmodel (), "footprint");
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## Bad calls, with their exact messages; none of them changes the setting.
%!test
%!  n = "vemba_cellmodel";
%!  inputs = "vemba_cellmodel takes at most one input argument!";
%!  outputs = "vemba_cellmodel requires at most one output argument!";
%!  not_string = "Argument 1 must be a string";
%!  unknown = "Unknown cell model! (point, footprint or exact)";
%!  cases = {n, 1, {"point", "point"}, inputs;
%!           n, 2, {"point", "point"}, inputs;
%!           n, 2, {}, outputs;
%!           n, 2, {1}, outputs;
%!           n, 1, {1}, not_string;
%!           n, 1, {{"point"}}, not_string;
%!           n, 1, {true}, not_string;
%!           n, 1, {uint8("point")}, not_string;
%!           n, 1, {"Point"}, unknown;
%!           n, 1, {"FOOTPRINT"}, unknown;
%!           n, 1, {"point "}, unknown;
%!           n, 1, {"foot"}, unknown;
%!           n, 1, {""}, unknown;
%!           n, 1, {["point"; "point"]}, unknown;
%!           n, 1, {repmat("footprint", 1, 100)}, unknown};
%!  unwind_protect
%!    vemba_cellmodel ("footprint");
%!    expect_messages (cases);
%!    assert (vemba_cellmodel (), "footprint");
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## setenv, getenv and vemba_cellmodel see one setting: the process environment.
%!test
%!  unwind_protect
%!    setenv ("VEMBA_CELL_MODEL", "footprint");
%!    assert (vemba_cellmodel (), "footprint");
%!    vemba_cellmodel ("point");
%!    assert (getenv ("VEMBA_CELL_MODEL"), "point");
%!    vemba_cellmodel ("footprint");
%!    assert (getenv ("VEMBA_CELL_MODEL"), "footprint");
%!    ## Unset, or any other text, reads as "point".
%!    for value = {"Footprint", "footprint ", "", "box"}
%!      setenv ("VEMBA_CELL_MODEL", value{1});
%!      assert (strcmp (vemba_cellmodel (), "point"), ["set to \"" value{1} "\""]);
%!    endfor
%!    unsetenv ("VEMBA_CELL_MODEL");
%!    assert (vemba_cellmodel (), "point");
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## A fresh Octave started from this one inherits the setting: its environment and its plug-in
## both say "footprint".
%!test
%!  toolbox = fileparts (which ("vemba_cellmodel"));
%!  octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
%!  script = [tempname() ".m"];
%!  unwind_protect
%!    fid = fopen (script, "w");
%!    fprintf (fid, "addpath ('%s');\n", strrep (toolbox, "'", "''"));
%!    fprintf (fid, "printf ('[%%s|%%s]', getenv ('VEMBA_CELL_MODEL'), vemba_cellmodel ());\n");
%!    fclose (fid);
%!    vemba_cellmodel ("footprint");
%!    [status, out] = system (sprintf ('"%s" --no-gui --norc --quiet --no-history "%s"', ...
%!                                     octave, script));
%!    assert (status == 0, "%s", out);
%!    assert (regexp (out, '\[[^]]*\]', "match", "once"), "[footprint|footprint]");
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!    if (exist (script, "file"))
%!      delete (script);
%!    endif
%!  end_unwind_protect

## Two different plug-ins read the setting at each call: under "footprint" their coarse cells
## are shared among samples, so the column changes, but each cell keeps its whole amplitude, so
## the column's sum does not.
%!test
%!  unwind_protect
%!    for name = {"vembarect", "vembacirc"}
%!      [h_point, h_footprint] = under_each_model (name{1});
%!      assert (any (h_footprint != h_point), [name{1} ": footprint column as point"]);
%!      assert (sum (h_footprint), sum (h_point), -1e-12);
%!    endfor
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## Back under "point", a column is the bits of the first call under it.
%!test
%!  unwind_protect
%!    for name = {"vembarect", "vembacirc"}
%!      [h_point, ~, h_again] = under_each_model (name{1});
%!      assert (any (h_point != 0), name{1});
%!      assert (isequal (h_again, h_point), name{1});
%!    endfor
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## The setting survives a call that fails: on a bad argument, and on a stop raised by a cell out
## of bounds once the computation has begun (serial and threaded).
%!test
%!  [f, args] = coarse_case ("vembarect");
%!  short = args;
%!  short{3} = [1 1 0.01 10];                     # the cells arrive long after sample 9
%!  [~, circ] = coarse_case ("vembacirc");
%!  circ{3} = short{3};
%!  unwind_protect
%!    vemba_cellmodel ("footprint");
%!    assert (call_message (f, 1, {args{1}, [8 6 1], args{3:end}}),
%!            "vembarect: Argument 2 must be a vector of length 2!");
%!    assert (vemba_cellmodel (), "footprint");
%!    for c = {{@vembarect, short}, {@vembacirc_p, [circ, {2}]}}
%!      [g, a] = c{1}{:};
%!      failed = false;
%!      printed = evalc ("try, g (a{:}); catch, failed = true; end_try_catch");
%!      assert (failed, func2str (g));
%!      assert (! isempty (strfind (printed, "SIR out of bounds")), func2str (g));
%!      assert (strcmp (vemba_cellmodel (), "footprint"), func2str (g));
%!    endfor
%!  unwind_protect_cleanup
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## The help text's example runs and leaves the setting as it found it.
%!test
%!  text = evalc ("help vemba_cellmodel");
%!  code = text(strfind (text, "P = [4 0 10];") : strfind (text, "See also") - 1);
%!  set (0, "defaultfigurevisible", "off");
%!  warning ("off", "Octave:gnuplot-graphics", "local");
%!  unwind_protect
%!    setenv ("VEMBA_CELL_MODEL", "footprint");
%!    eval (code);
%!    assert (vemba_cellmodel (), "footprint");
%!    assert ([size(h_fp); size(h_pt); size(h_fine)], repmat ([1500 1], 3, 1));
%!  unwind_protect_cleanup
%!    close all;
%!    vemba_cellmodel ("point");
%!  end_unwind_protect

## The help texts: this one names the models, the variable and the plug-ins it reaches; every
## discretised plug-in's points to it.
%!test
%!  text = evalc ("help vemba_cellmodel");
%!  for s = {"OLD = vemba_cellmodel(MODEL)", "\"point\"", "\"footprint\"", "VEMBA_CELL_MODEL", ...
%!           "Unknown cell model! (point, footprint or exact)", "Accuracy"}
%!    assert (! isempty (strfind (text, s{1})), s{1});
%!  endfor
%!  names = {"vembarect", "vembacirc", "vembaline", "vembarect_f", "vembacirc_f", ...
%!           "vembasphere_f", "vembasphere_d", "vembacylind_f", "vembacylind_d", ...
%!           "vemba_arr_rect", "vemba_arr_circ", "vemba_arr_cylind_f", "vemba_arr_cylind_d", ...
%!           "vemba_arr_annu"};
%!  for name = [names, strcat(names, "_p")]
%!    text = regexprep (evalc (["help " name{1}]), "\\s+", " ");
%!    assert (! isempty (strfind (text, "See help vemba_cellmodel.")), name{1});
%!    assert (! isempty (regexp (text, "See also:[^.]*vemba_cellmodel[,.]", "once")), name{1});
%!  endfor
