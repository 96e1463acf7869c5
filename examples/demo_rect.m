## The spatial impulse response of a 10 x 10 mm rectangular piston at points 20 mm in front of
## it, on the axis, off it, at the edge of its shadow and well outside it:
##
##   octave-cli --no-gui --norc --quiet examples/demo_rect.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/demo_rect.png, both in the
## repository that holds this script. The responses come from vembarect and, on every core, from
## vembarect_p; the two must agree to the last bit.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "demo_rect.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("demo_rect: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

## The piston and the medium.
sides = [10 10];          # mm, along x and y
v = 1;                    # normal velocity, m/s
cp = 1540;                # sound speed, m/s
alpha = 0;                # lossless
side = 0.02;              # cell side, mm
dt = 0.01;                # sampling period, us (100 MHz)

## Observation points, mm: on the axis, inside the shadow, above the edge, outside it, far out.
x = [0 3 5 8 15]';
P = [x, zeros(size(x)), 20 * ones(size(x))];

## The columns start a little before the earliest arrival and last past the latest one (the far
## corner of the piston seen from the farthest point).
t_first = min (P(:,3)) * 1000 / cp;
r_last = sqrt (max ((abs (P(:,1)) + sides(1)/2) .^ 2 + (abs (P(:,2)) + sides(2)/2) .^ 2 + P(:,3) .^ 2));
delay = floor (t_first) - 0.5;                                  # us
nt = ceil ((r_last * 1000 / cp - delay) / dt) + 50;
sampling = [side side dt nt];

h = vembarect (P, sides, sampling, delay, [v cp alpha]);
cpus = nproc ();
hp = vembarect_p (P, sides, sampling, delay, [v cp alpha], cpus);
if (! isequal (h, hp))
  error ("demo_rect: vembarect and vembarect_p differ (largest difference %g m/s)",
         max (abs (h(:) - hp(:))));
endif
printf ("vembarect and vembarect_p on %d threads: identical responses\n\n", cpus);

t = delay + (0:nt-1)' * dt;                                     # us
printf ("  point [x y z] (mm)    first sample     last sample      peak (m/s)\n");
for i = 1:rows (P)
  nz = find (h(:, i));
  [peak, k] = max (h(:, i));
  printf ("  [%4.1f %4.1f %4.1f]   %5d (%6.2f us)  %5d (%6.2f us)  %7.1f at %6.2f us\n",
          P(i, :), nz(1) - 1, t(nz(1)), nz(end) - 1, t(nz(end)), peak, t(k));
endfor
## On the axis the response is v * cp from the direct wave until the wave of the nearest edge.
t_edge = sqrt (P(1, 3) ^ 2 + (min (sides) / 2) ^ 2) * 1000 / cp;
plateau = t > t_first + 0.05 & t < t_edge - 0.05;
printf ("\nOn the axis, from %.2f to %.2f us: median %.1f m/s, the closed form gives v * cp = %g m/s.\n",
        t_first, t_edge, median (h(plateau, 1)), v * cp);

## The plot, drawn off screen.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
plot (t, h, "linewidth", 2.5);
grid on;
xlabel ("time t [us]");
ylabel ("spatial impulse response h [m/s]");
title (sprintf ("%g x %g mm piston, points at y = 0, z = %g mm (cells %g mm, c = %g m/s)", sides, P(1, 3), side, cp));
names = arrayfun (@(xi) sprintf ("x = %g mm", xi), x, "UniformOutput", false);
legend (names, "location", "northeast");
xlim ([t(1), t(end)]);
ylim ([0, 1.1 * max(h(:))]);
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
## Drawn as PostScript by gnuplot and rasterised by Ghostscript: its text and margins come out
## better than from gnuplot's own PNG terminals.
set (fig, "paperunits", "inches", "paperposition", [0 0 7 4.2]);
print (fig, png, "-dpng16m", "-r130");
close (fig);
printf ("Plot written to %s\n", png);
