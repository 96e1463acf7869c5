## Runs the %!test, %!error and %!assert blocks of one test file against a toolbox folder:
##
##   octave-cli --no-gui --norc --quiet --no-history run_test.m <toolbox dir> <test file>
##
## Every block runs (batch mode, failures are listed with their code); the exit status is 0 when
## the file has blocks and all of them pass (known failures aside), 1 otherwise, 2 for a bad
## command line.

args = argv ();
if (numel (args) != 2)
  fprintf (stderr, "usage: run_test.m <toolbox dir> <test file>\n");
  exit (2);
endif
toolbox = args{1};
test_file = args{2};
if (! isfolder (toolbox))
  fprintf (stderr, "run_test: no toolbox folder %s\n", toolbox);
  exit (2);
endif
if (! isfile (test_file))
  fprintf (stderr, "run_test: no test file %s\n", test_file);
  exit (2);
endif
addpath (toolbox);
## Helpers the test files share (call_message, round_even, expect_messages).
addpath (fullfile (fileparts (mfilename ("fullpath")), "helpers"));
## The plug-ins must come from this folder, not from one met earlier on the path.
folder = make_absolute_filename (toolbox);
## The native build holds oct-files, the MEX build MEX files.
plugins = [dir(fullfile (toolbox, "*.oct")); dir(fullfile (toolbox, "*.mex"))];
if (isempty (plugins))
  fprintf (stderr, "run_test: no plug-ins in %s\n", toolbox);
  exit (2);
endif
for k = 1:numel (plugins)
  [~, name] = fileparts (plugins(k).name);
  found = which (name);
  if (! strncmp (found, folder, numel (folder)))
    fprintf (stderr, "run_test: %s resolves to '%s', not to %s\n", name, found, toolbox);
    exit (2);
  endif
endfor

## Random test data is the same at every run: the generators start from fixed states (the
## blocks of a file run in order in this one process, so each block draws the same numbers).
rand ("state", 1);
randn ("state", 1);
try
  [passed, total, xfail, xbug, skipped, rtskipped] = test (test_file, "quiet", stdout);
catch err
  fprintf ("run_test: the test run itself failed: %s\n", err.message);
  exit (1);
end_try_catch

failed = total - passed - xfail - xbug;
printf ("%s: %d of %d blocks passed, %d failed", test_file, passed, total, failed);
if (skipped + rtskipped > 0)
  printf (", %d skipped", skipped + rtskipped);
endif
printf ("\n");
if (total == 0 || failed != 0)
  exit (1);
endif
exit (0);
