## The same calls through Octave's native build, Octave's MEX build and the standalone host:
##
##   octave-cli --no-gui --norc --quiet bench/bench_hosts.m <toolbox dir> [repetitions]
##
## The toolbox folder is the native build (build/toolbox); the MEX build is the folder beside it
## with "-mex" appended, and the standalone figures come from the benchmark program beside them
## (build/bench_sir, its rows of the same calls). Every row is the minimum wall time of the
## repetitions (default 20), all of a row's Octave calls taking turns in one loop, a result
## assigned to a variable and then cleared as in a user's loop:
## - "zeros (4000, 1000)": Octave making a matrix of the size of the results below;
## - vembarect with one cell per point (a 0.05 mm square piston, 1000 points, nt 4000): a call
##   whose work is only its result, against zeros of that size;
## - anrect on 1000 points (nt 4000) and vembarect_p on every core (a 10 x 10 mm piston in
##   0.05 mm cells, 1000 points, nt 4000): each against the standalone host.
## The points lie on a line along x from -15 to 15 mm at z = 30 mm, as in bench_sir.

args = argv ();
if (numel (args) < 1)
  fprintf (stderr, "usage: bench_hosts.m <toolbox dir> [repetitions]\n");
  exit (2);
endif
native = make_absolute_filename (args{1});
mex = [regexprep(native, '[/\\]+$', "") "-mex"];
build = fileparts (regexprep (native, '[/\\]+$', ""));
reps = 20;
if (numel (args) > 1)
  reps = str2double (args{2});
endif
cores = nproc ();

n = 1000;
P = [linspace(-15, 15, n)', zeros(n, 1), 30 * ones(n, 1)];
one_cell = @() vembarect (P, [0.05 0.05], [0.05 0.05 0.01 4000], 0, [1 1500 0]);
closed = @() anrect (P, [10 10], [0.01 4000], 0, [1 1500]);
threaded = @() vembarect_p (P, [10 10], [0.05 0.05 0.01 4000], 0, [1 1500 0], cores);
piston = "piston10x10mm_dx0.05mm_dt0.01us_nt4000_1000pts";
calls = {"vembarect, one cell per point", one_cell, ...
         "vembarect_serial/piston0.05x0.05mm_one_cell_dt0.01us_nt4000_1000pts";
         "anrect, 1000 points", closed, ["anrect/" piston];
         sprintf("vembarect_p, %d threads", cores), threaded, ...
         sprintf("vembarect_p_%dthreads_all_cores/%s", cores, piston)};

## The minimum wall times of reps turns of the functions, one call of each per turn.
function t = best (fs, reps)
  t = Inf (1, numel (fs));
  for r = 1:reps
    for k = 1:numel (fs)
      tic;
      h = fs{k} ();
      t(k) = min (t(k), toc);
      clear h;
    endfor
  endfor
endfunction

## Octave's figures, native build and MEX build in turn (each build on the path alone), with
## zeros of the result's size in the same loop.
seconds = zeros (rows (calls), 2);
zeros_s = Inf;
for b = 1:2
  folder = {native, mex}{b};
  addpath (folder);
  for k = 1:rows (calls)
    f = calls{k, 2};
    f ();  # loaded and warm
    t = best ({f, @() zeros(4000, 1000)}, reps);
    seconds(k, b) = t(1);
    zeros_s = min (zeros_s, t(2));
  endfor
  rmpath (folder);
endfor

## The standalone host's figures: the same rows of bench_sir.
standalone = NaN (rows (calls), 1);
program = fullfile (build, "bench_sir");
if (isfile (program))
  out = [tempname() ".json"];
  filter = strjoin (cellfun (@(s) ["^" regexprep(s, '([.+])', '\\$1') "(/|$)"], calls(:, 3)', "uniformoutput", false), "|");
  [status, ~] = system (sprintf ("%s --benchmark_filter='%s' --benchmark_out=%s --benchmark_out_format=json",
                                 program, filter, out));
  if (status == 0 && isfile (out))
    runs = jsondecode (fileread (out)).benchmarks;
    if (! iscell (runs))
      runs = num2cell (runs);
    endif
    for k = 1:rows (calls)
      for r = 1:numel (runs)
        row = [calls{k, 3} "/"];
        if (strncmp (runs{r}.name, row, numel (row)))
          scale = struct ("ns", 1e-6, "us", 1e-3, "ms", 1, "s", 1e3).(runs{r}.time_unit);
          standalone(k) = runs{r}.real_time * scale;
        endif
      endfor
    endfor
    delete (out);
  endif
endif

printf ("\nOctave's native build, its MEX build and the standalone host, ms (minimum of %d)\n", reps);
printf ("%-30s %9s %9s %11s %13s %13s\n", "call", "native", "MEX", "standalone", "native/zeros",
        "native/stand.");
printf ("%-30s %9.2f %9s %11s %13s %13s\n", "zeros (4000, 1000)", zeros_s * 1000, "-", "-", "-", "-");
for k = 1:rows (calls)
  over_zeros = "-";
  if (k == 1)
    over_zeros = sprintf ("%.2f", seconds(k, 1) / zeros_s);
  endif
  printf ("%-30s %9.2f %9.2f %11.2f %13s %13.2f\n", calls{k, 1}, seconds(k, 1) * 1000,
          seconds(k, 2) * 1000, standalone(k), over_zeros, seconds(k, 1) * 1000 / standalone(k));
endfor
