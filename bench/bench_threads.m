## The threaded twins' thread count, in one Octave run:
##
##   bash scripts/run.sh bench-octave threads
##   octave-cli --no-gui --norc --quiet --no-history bench/bench_threads.m [toolbox dir]
##
## vembarect_p on 1,000 points (10 x 10 mm piston, points on the line z = 30 mm, x = -15 .. 15
## mm, cells of 0.02 mm, nt 4,000) with 1, 2 and 4 times as many threads as the machine has
## cores, against the serial vembarect: best of three for each. The points are cut into one
## equal slice per thread, so on a machine busy with other work the slices wait for the
## slowest thread; more, smaller slices balance them.

args = argv ();
if (! isempty (args))
  addpath (args{1});
endif
addpath (fullfile (fileparts (mfilename ("fullpath")), "refs"));

x = linspace (-15, 15, 1000)';
P = [x, zeros(1000, 1), 30 * ones(1000, 1)];
call = {P, [10 10], [0.02 0.02 0.01 4000], 0, [1 1500 0]};
serial = best_time (@() vembarect (call{:}), 3);
n = nproc ();
printf ("vembarect, 1000 points, 0.02 mm cells: %.3f s serially\n", serial);
for m = [1 2 4]
  t = best_time (@() vembarect_p (call{:}, m * n), 3);
  printf ("vembarect_p, %d threads (%dx the %d cores): %.3f s, %.1fx the serial call\n", ...
          m * n, m, n, t, serial / t);
endfor
