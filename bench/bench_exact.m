## The exact cell model against the point model, in one Octave run:
##
##   bash scripts/run.sh bench-octave exact
##   octave-cli --no-gui --norc --quiet --no-history bench/bench_exact.m [toolbox dir]
##
## vembarect (10 x 10 mm) on 1,000 points on the line z = 30 mm, x = -15 .. 15 mm (nt 4,000,
## dt 0.01 us, cp 1500 m/s): the exact model's time against the point model's at cells of
## 0.05 mm, and against the point model at the cell side where its relative L2 error against the
## exact columns falls to 1e-3 (halving the side from 0.05 mm until it does). vemba_arr_rect
## (32 elements of 0.4 x 10 mm at a 0.5 mm pitch, focused "x" at 30 mm) on 200 points: the exact
## model against the point model at 0.05 mm. Best of three for the fast rows.

args = argv ();
if (! isempty (args))
  addpath (args{1});
endif
addpath (fullfile (fileparts (mfilename ("fullpath")), "refs"));

function h = under (model, f)
  old = vemba_cellmodel (model);
  unwind_protect
    h = f ();
  unwind_protect_cleanup
    vemba_cellmodel (old);
  end_unwind_protect
endfunction

x = linspace (-15, 15, 1000)';
P = [x, zeros(1000, 1), 30 * ones(1000, 1)];
rect = @(d) vembarect (P, [10 10], [d d 0.01 4000], 0, [1 1500 0]);
t_exact = best_time (@() under ("exact", @() rect (0.05)), 3);
t_point = best_time (@() under ("point", @() rect (0.05)), 3);
he = under ("exact", @() rect (0.05));
d = 0.05;
err = Inf;
while (err > 1e-3 && d > 0.0005)
  tic; hp = under ("point", @() rect (d)); t_fine = toc;
  err = norm (hp(:) - he(:)) / norm (he(:));
  printf ("  point model at %.5f mm: error %.2e, %.2f s\n", d, err, t_fine);
  if (err > 1e-3)
    d /= 2;
  endif
endwhile
printf ("vembarect, 1000 points, nt 4000\n");
printf ("  exact %.3f s, point at 0.05 mm %.3f s (%.1fx); point at %.5f mm (error %.1e) %.2f s: exact %.0fx faster\n",
        t_exact, t_point, t_point / t_exact, d, err, t_fine, t_fine / t_exact);

C = [((0:31)' - 15.5) * 0.5, zeros(32, 2)];
Pa = [linspace(-10, 10, 200)', zeros(200, 1), 30 * ones(200, 1)];
arr = @() vemba_arr_rect (Pa, [0.4 10], C, [0.05 0.05 0.01 4000], 0, [1 1500 0], "x", 30, ...
                          "off", [0 0], "off", 0, 0);
a_exact = best_time (@() under ("exact", arr), 3);
a_point = best_time (@() under ("point", arr), 3);
printf ("vemba_arr_rect, 32 elements, 200 points: exact %.3f s, point at 0.05 mm %.3f s (%.1fx)\n",
        a_exact, a_point, a_point / a_exact);
