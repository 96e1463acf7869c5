## The package half of install.sh:
##
##   octave-cli installed.m <temporary dir> <package tarball> <toolbox dir> <reference .mat>
##
## Installs the tarball with pkg into a prefix under the temporary folder, with package lists
## there too (the machine's lists are read before and after and must not change), loads it and
## checks that every plug-in of the toolbox folder resolves into the package's architecture
## folder, that its help shows the synopsis of the toolbox's, and that family_calls gives the bits of
## the reference; then uninstalls the package and checks that it is gone.

args = argv ();
[tmp, tarball, toolbox, reference] = deal (args{:});
here = fileparts (mfilename ("fullpath"));
failures = {};
function failures = expect (failures, ok, varargin)
  if (! ok)
    failures{end+1} = sprintf (varargin{:});
    fprintf (stderr, "installed: %s\n", failures{end});
  endif
endfunction
function text = file_or_empty (name)
  text = "";
  if (isfile (name))
    text = fileread (name);
  endif
endfunction

## The synopses of the toolbox's plug-ins, the first line of each help text, read before the
## package is on the path.
plugins = dir (fullfile (toolbox, "*.oct"));
synopses = struct ();
addpath (toolbox);
for k = 1:numel (plugins)
  [~, name] = fileparts (plugins(k).name);
  synopses.(name) = strtrim (strtok (get_help_text (name), "\n"));
endfor
rmpath (toolbox);

machine_lists = {pkg("local_list"), pkg("global_list")};
machine_texts = cellfun (@file_or_empty, machine_lists, "uniformoutput", false);

prefix = fullfile (tmp, "prefix");
archprefix = fullfile (tmp, "archprefix");
pkg ("prefix", prefix, archprefix);
pkg ("local_list", fullfile (tmp, "local_list"));
pkg ("global_list", fullfile (tmp, "global_list"));

try
  pkg ("install", "-local", tarball);
catch err
  fprintf (stderr, "installed: pkg install failed: %s\n", err.message);
  exit (1);
end_try_catch
## The version of the sources' DESCRIPTION.
root = fileparts (fileparts (here));
version = regexp (fileread (fullfile (root, "package", "DESCRIPTION")), 'Version: *([0-9.]+)',
                  "tokens", "once"){1};
folder = ["vemba-" version];
installed = pkg ("list");
failures = expect (failures, numel (installed) == 1 && strcmp (installed{1}.name, "vemba")
                   && strcmp (installed{1}.version, version), "pkg list does not show vemba %s",
                   version);

pkg load vemba
arch = [__octave_config_info__("canonical_host_type"), "-", __octave_config_info__("api_version")];
archdir = fullfile (archprefix, folder, arch);
failures = expect (failures, numel (plugins) == 50, "%d plug-ins in %s", numel (plugins), toolbox);
for k = 1:numel (plugins)
  [~, name] = fileparts (plugins(k).name);
  found = which (name);
  failures = expect (failures, strcmp (found, fullfile (archdir, [name ".oct"])),
                     "%s resolves to '%s'", name, found);
  synopsis = synopses.(name);
  try
    text = evalc (sprintf ("help %s", name));
  catch err
    text = err.message;
  end_try_catch
  failures = expect (failures, ! isempty (synopsis) && ! isempty (strfind (text, synopsis)),
                     "help %s does not show '%s'", name, synopsis);
endfor

## What a user finds in the installed package: the overview, lookfor's summaries, the citation,
## the gallery's scripts, each function's demo, and its tests, which pkg test runs.
text = evalc ("help vemba");
failures = expect (failures, ! isempty (strfind (text, "Spatial impulse responses of arrays")),
                   "help vemba shows no overview");
for word = {"ultrasound", "impulse", "piston", "transducer", "beamforming"}
  found = evalc (sprintf ("lookfor %s", word{1}));
  failures = expect (failures, ! isempty (strtrim (found)), "lookfor %s finds nothing", word{1});
endfor
text = evalc ("citation vemba");
failures = expect (failures, ! isempty (strfind (text, "@software{vemba")),
                   "citation vemba shows no entry");
failures = expect (failures, isfile (fullfile (prefix, folder, "examples", "beam_array.m")),
                   "the gallery's scripts are not installed");
graphics_toolkit ("gnuplot");
set (0, "defaultfigurevisible", "off");
try
  evalc ("demo vembarect 1");
  close all;
catch err
  failures = expect (failures, false, "demo vembarect fails: %s", err.message);
end_try_catch
## The help files' tests draw random data: the same at every run.
rand ("state", 1);
randn ("state", 1);
tests = evalc ("pkg test vemba");
counts = regexp (tests, 'PASS\s+(\d+)\s.*?FAIL\s+(\d+)', "tokens", "once");
if (isempty (counts))
  failures = expect (failures, false, "pkg test vemba gives no summary:\n%s", tests);
else
  passed = str2double (counts{1});
  failed = str2double (counts{2});
  failures = expect (failures, passed >= numel (plugins) && failed == 0,
                     "pkg test vemba: %d passed, %d failed", passed, failed);
  printf ("installed: pkg test vemba: %d passed, %d failed\n", passed, failed);
endif

addpath (here);
ref = load (reference);
ref = ref.r;
got = family_calls ();
failures = expect (failures, isequal (sort (fieldnames (got)), sort (fieldnames (ref))),
                   "the calls give other results");
for f = fieldnames (ref)'
  a = ref.(f{1});
  b = got.(f{1});
  same = (strcmp (class (a), class (b)) && isequal (size (a), size (b))
          && isreal (a) == isreal (b));
  if (same && isfloat (a))
    same = (isequal (typecast (real (a(:)), "uint64"), typecast (real (b(:)), "uint64"))
            && isequal (typecast (imag (a(:)), "uint64"), typecast (imag (b(:)), "uint64")));
  elseif (same)
    same = isequal (a, b);
  endif
  failures = expect (failures, same, "%s differs from the toolbox's", f{1});
endfor
rmpath (here);

## As root, Octave 7's uninstall without -local takes the package out of the global list alone
## (here, of a local install, it would stay in the local list).
pkg uninstall -local vemba
failures = expect (failures, isempty (pkg ("list")), "vemba is still in the package list");
failures = expect (failures, isempty (which ("vembarect")), "vembarect still resolves to '%s'",
                   which ("vembarect"));
failures = expect (failures, ! isfolder (fullfile (prefix, folder))
                   && ! isfolder (fullfile (archprefix, folder)),
                   "the package's folders are still there");

failures = expect (failures, isequal (machine_texts,
                                      cellfun (@file_or_empty, machine_lists,
                                               "uniformoutput", false)),
                   "the machine's package lists changed");

if (! isempty (failures))
  exit (1);
endif
printf ("installed: vemba installed, loaded (%d plug-ins with their help), same bits, uninstalled\n",
        numel (plugins));
exit (0);
