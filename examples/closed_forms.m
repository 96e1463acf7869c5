## The discretised plug-ins against the closed forms: vembacirc (a piston of radius 5 mm) against
## anscirc, and vembarect (a 10 x 8 mm piston) against the mean of anrect over each sample
## interval, at a point on the axis and one off it, 20 mm in front of the piston, each at two cell
## sizes; a table of the relative L2 errors goes to the standard output:
##
##   octave-cli --no-gui --norc --quiet examples/closed_forms.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/closed_forms.png, both in
## the repository that holds this script.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "closed_forms.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("closed_forms: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

## The pistons and the medium.
R = 5;                    # radius of the circular piston, mm
sides = [10 8];           # sides of the rectangular piston along x and y, mm
v = 1;                    # normal velocity, m/s
cp = 1540;                # sound speed, m/s
dt = 0.01;                # sampling period, us (100 MHz)
cells = [0.1 0.025];      # cell sides, mm
n = 16;                   # trapezoid sub-intervals of anscirc
sub = 256;                # instants of anrect averaged over each sample interval

## The points, mm, and the columns: from 12.5 us (the direct wave arrives at 12.99 us) to 15 us
## (past the farthest corner of the rectangle seen from the off-axis point, 14.47 us).
x = [0 4];
P = [x', zeros(2, 1), [20; 20]];
delay = 12.5;             # us
nt = 250;
t = delay + (0:nt-1)' * dt;

ref = {anscirc(P, R, [dt nt], delay, [v cp], n), zeros(nt, 2)};
fine = anrect (P, sides, [dt/sub, nt*sub], delay - dt/2 + dt/sub/2, [v cp]);
for i = 1:2
  ref{2}(:, i) = mean (reshape (fine(:, i), sub, nt), 1)';
endfor
h = cell (2, numel (cells));
for k = 1:numel (cells)
  h{1, k} = vembacirc (P, R, [cells(k) cells(k) dt nt], delay, [v cp 0]);
  h{2, k} = vembarect (P, sides, [cells(k) cells(k) dt nt], delay, [v cp 0]);
endfor
relerr = @(a, b) sqrt (sum ((a - b) .^ 2) ./ sum (b .^ 2));

short = {"vembacirc", "vembarect"};
refname = {sprintf("anscirc, n = %d", n), "interval mean of anrect"};
printf ("Relative L2 error against the closed form (dt = %g us, c = %g m/s, z = 20 mm):\n\n",
        dt, cp);
printf ("  plug-in     cell (mm)   x = %g mm     x = %g mm\n", x);
err = zeros (2, numel (cells), 2);
for p = 1:2
  for k = 1:numel (cells)
    err(p, k, :) = relerr (h{p, k}, ref{p});
    printf ("  %-10s  %8.3f   %10.2e   %10.2e\n", short{p}, cells(k), err(p, k, :));
  endfor
endfor

## The finer cells must bring each error below 3 % and below that of the coarser cells.
fine_err = err(:, 2, :)(:);
if (any (fine_err >= 0.03) || any (fine_err >= err(:, 1, :)(:)))
  error ("closed_forms: the discretised responses do not approach the closed forms");
endif

## The plot, drawn off screen: a row per piston, a column per point.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
colours = {[0.85 0.33 0.10], [0.35 0.70 0.95]};
widths = [1 3];
titles = {sprintf("vembacirc, R = %g mm", R), sprintf("vembarect, %g x %g mm", sides)};
for p = 1:2
  for i = 1:2
    subplot (2, 2, 2 * (p - 1) + i);
    hold on;
    for k = 1:numel (cells)
      plot (t, h{p, k}(:, i), "-", "color", colours{k}, "linewidth", widths(k));
    endfor
    plot (t, ref{p}(:, i), "k-", "linewidth", 1);
    hold off;
    grid on;
    xlim ([12.9 14.6]);
    ylim ([0, 2300]);
    xlabel ("t [us]");
    ylabel ("SIR [m/s]");
    title (sprintf ("%s; point x = %g, z = 20 mm", titles{p}, x(i)));
    leg = arrayfun (@(k) sprintf ("cells %g mm: error %.1e", cells(k), err(p, k, i)),
                    1:numel (cells), "UniformOutput", false);
    legend ([leg, refname(p)], "location", "northeast", "fontsize", 8);
  endfor
endfor
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
set (fig, "paperunits", "inches", "paperposition", [0 0 10 7]);
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("\nPlot written to %s\n", png);
