## The help texts of the toolbox: every plug-in has one, in the common layout; package/INDEX lists
## exactly the plug-ins; every help text's example runs.

## The plug-ins of the toolbox folder (each NAME.oct in the native build, NAME.mex in the MEX
## build), and the repository's top folder, found from the helpers folder beside this file
## (tests/octave/helpers, put on the path by run_test.m).
%!function [names, toolbox, native] = plugins ()
%!  toolbox = fileparts (which ("vemba_cellmodel"));
%!  files = dir (fullfile (toolbox, "*.oct"));
%!  native = ! isempty (files);
%!  if (! native)
%!    files = dir (fullfile (toolbox, "*.mex"));
%!  endif
%!  names = sort (regexprep ({files.name}, '\.(oct|mex)$', ""));
%!endfunction

%!function root = source_root ()
%!  helpers = fileparts (which ("call_message"));
%!  root = fileparts (fileparts (fileparts (helpers)));
%!endfunction

## The lines of NAME's help text as help shows them (the comment leaders stripped).
%!function lines = help_lines (name)
%!  lines = strsplit (get_help_text (name), "\n");
%!endfunction

## The index of the section heading in the lines (exactly that text), or 0.
%!function k = heading (lines, text)
%!  k = find (strcmp (lines, text), 1);
%!  if (isempty (k))
%!    k = 0;
%!  endif
%!endfunction

## Runs the code in a workspace of its own (its variables cannot clash with the caller's), its
## output captured.
%!function run_example (code__)
%!  evalc (code__);
%!endfunction

## Every plug-in has its help file beside it; in the native build its help is built into it as
## well, the very text that Octave reads from the help file in the sources. The text starts with
## a one-sentence summary after the name in capitals (lookfor's line), then a call of the
## plug-in, and has the sections in order, the discretised SIR plug-ins a cell model section as
## well; its comment lines start with %, which Octave and MATLAB both read; no line of the file
## is longer than 80 characters, and the file ends with demo and test blocks.
%!test
%!  [names, toolbox, native] = plugins ();
%!  assert (! isempty (names), "no plug-ins");
%!  sir = '^(vemba(rect|circ|line|sphere|cylind)|vemba_arr_)';
%!  for k = 1:numel (names)
%!    name = names{k};
%!    if (native)
%!      file = glob (fullfile (source_root (), "*", [name ".m"])){1};
%!      assert (get_help_text (name), get_help_text (file), [name ": not the help file's text"]);
%!    else
%!      file = fullfile (toolbox, [name ".m"]);
%!      assert (isfile (file), [name ": no help file"]);
%!    endif
%!    lines = help_lines (name);
%!    filled = find (! cellfun (@isempty, strtrim (lines)));
%!    text = fileread (file);
%!    summary = lines{filled(1)};
%!    assert (! isempty (regexp (summary, ['^ ' upper(name) '  [A-Z].*\.$'], "once")),
%!            [name ": no summary line, '" summary "'"]);
%!    assert (! isempty (strfind (evalc (["lookfor " name]), name)), [name ": lookfor misses it"]);
%!    first = lines{filled(2)};
%!    call = ['^  ((\[[A-Z0-9_, ]+\]|[A-Z0-9_, ]+) = )?' name '\('];
%!    assert (! isempty (regexp (first, call, "once")), [name ": no synopsis, '" first "'"]);
%!    assert (! isempty (strfind (evalc (["help " name]), first)), [name ": help shows no synopsis"]);
%!    at = cellfun (@(h) heading (lines, h), {"  Inputs", "  Outputs", "  Errors", "  Ctrl-C", ...
%!                                            "  Example"});
%!    see = find (strncmp (lines, "  See also: ", 12), 1);
%!    assert (all (at > 0) && ! isempty (see), [name ": a section is missing"]);
%!    assert (issorted ([at see]) && numel (unique ([at see])) == 6, [name ": sections out of order"]);
%!    model = heading (lines, "  Cell model");
%!    if (! isempty (regexp (name, sir, "once")))
%!      assert (model > at(4) && model < at(5), [name ": no cell model section before the example"]);
%!    else
%!      assert (model, 0, [name ": a cell model section"]);
%!    endif
%!    rows = strsplit (text, "\n");
%!    assert (max (cellfun (@numel, rows)) <= 80, [name ": a line over 80"]);
%!    block = rows(1:find (! strncmp (rows, "%", 1) | strncmp (rows, "%!", 2), 1) - 1);
%!    assert (numel (block) > 10 && all (strncmp (block, "%", 1)), [name ": not a % comment block"]);
%!    assert (any (strncmp (rows, "%!demo", 6)) && any (strncmp (rows, "%!test", 6)),
%!            [name ": no demo or no test block"]);
%!  endfor

## package/INDEX lists every plug-in once, and nothing else.
%!test
%!  index = strsplit (fileread (fullfile (source_root (), "package", "INDEX")), "\n");
%!  listed = strsplit (strtrim (strjoin (index(! cellfun (@isempty, regexp (index, '^\s+\S'))))));
%!  assert (numel (unique (listed)), numel (listed), "a function listed twice");
%!  assert (sort (listed), plugins ());

## Every help text's example runs: with gnuplot when Octave has it (the figures invisible), else
## with plotting functions that draw nothing.
%!test
%!  names = plugins ();
%!  stubs = "";
%!  old_toolkit = graphics_toolkit ();
%!  old_visible = get (0, "defaultfigurevisible");
%!  warning ("off", "Octave:gnuplot-graphics", "local");
%!  warning ("off", "Octave:shadowed-function", "local");
%!  if (any (strcmp (available_graphics_toolkits (), "gnuplot"))
%!      && ! isempty (file_in_path (getenv ("PATH"), "gnuplot")))
%!    graphics_toolkit ("gnuplot");
%!    set (0, "defaultfigurevisible", "off");
%!  else
%!    stubs = tempname ();
%!    mkdir (stubs);
%!    for f = {"plot", "imagesc", "stem", "xlabel", "ylabel", "title", "legend", "axis"}
%!      fid = fopen (fullfile (stubs, [f{1} ".m"]), "w");
%!      fprintf (fid, "function varargout = %s (varargin)\n  varargout = cell (1, nargout);\nendfunction\n", f{1});
%!      fclose (fid);
%!    endfor
%!    addpath (stubs);
%!  endif
%!  failed = {};
%!  unwind_protect
%!    for k = 1:numel (names)
%!      lines = help_lines (names{k});
%!      from = heading (lines, "  Example");
%!      to = find (strncmp (lines, "  See also: ", 12), 1);
%!      code = strjoin (lines(from + 1:to - 1), "\n");
%!      try
%!        run_example (code);
%!      catch err
%!        failed{end + 1} = sprintf ("%s: %s", names{k}, err.message);
%!      end_try_catch
%!      close all;
%!    endfor
%!  unwind_protect_cleanup
%!    close all;
%!    if (! isempty (stubs))
%!      rmpath (stubs);
%!      confirm_recursive_rmdir (false, "local");
%!      rmdir (stubs, "s");
%!    endif
%!    set (0, "defaultfigurevisible", old_visible);
%!    graphics_toolkit (old_toolkit);
%!  end_unwind_protect
%!  assert (isempty (failed), ["examples that fail:\n" strjoin(failed, "\n")]);

## Every plug-in's test blocks pass (test NAME, as pkg test runs them), and its demos run (the
## figures invisible, with gnuplot): in the native build, which the package installs (under
## Octave's MEX interface the "stop" level's error has no identifier, which the blocks check).
%!test
%!  [names, ~, native] = plugins ();
%!  if (! native)
%!    return;
%!  endif
%!  failed = {};
%!  old_toolkit = graphics_toolkit ();
%!  old_visible = get (0, "defaultfigurevisible");
%!  warning ("off", "Octave:gnuplot-graphics", "local");
%!  graphics_toolkit ("gnuplot");
%!  set (0, "defaultfigurevisible", "off");
%!  unwind_protect
%!    for k = 1:numel (names)
%!      [n, total] = test (names{k}, "quiet");
%!      if (total == 0 || n != total)
%!        failed{end + 1} = sprintf ("%s: %d of %d test blocks passed", names{k}, n, total);
%!      endif
%!      try
%!        evalc (["demo " names{k}]);
%!      catch err
%!        failed{end + 1} = sprintf ("%s: its demo fails: %s", names{k}, err.message);
%!      end_try_catch
%!      close all;
%!    endfor
%!  unwind_protect_cleanup
%!    close all;
%!    set (0, "defaultfigurevisible", old_visible);
%!    graphics_toolkit (old_toolkit);
%!  end_unwind_protect
%!  assert (isempty (failed), strjoin (failed, "\n"));
