## A pulse-echo signal through mtfftconv: a circular piston of radius 5 mm sends a 3 MHz pulse (a
## Gaussian-windowed sine) to a point scatterer and receives its echo. The signal at each point
## is the excitation convolved with the piston's spatial impulse response (SIR) at that point
## twice, once for transmit and once for receive (e * h * h, without the time derivatives of the
## full pulse-echo model, which only reshape the pulse). From the top: the SIRs of vembacirc at
## three points 30 mm in front of the piston (on the axis, inside the beam and outside it); the
## excitation; and the pulse-echo signals against the two-way time, each formed with mtfftconv
## (h * h with a kernel per column, then * e in place) on every core:
##
##   octave-cli --no-gui --norc --quiet examples/pulse_echo.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/pulse_echo.png, both in the
## repository that holds this script. The script ends with an error when the signals differ from
## Octave's conv by more than rounding, or the echo is not strongest on the axis.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "pulse_echo.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("pulse_echo: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

R = 5;                    # piston radius, mm
v = 1;                    # normal velocity, m/s
cp = 1500;                # sound speed, m/s
cell_side = 0.02;         # mm
dt = 0.01;                # sampling period, us (100 MHz)
f0 = 3;                   # centre frequency of the excitation, MHz
sigma = 0.25;             # its Gaussian window, us
cpus = nproc ();

## The points, mm, and the SIR columns: from 1 us before the direct wave at 30 mm to past the
## wave of the far edge seen from the farthest point.
x = [0 3 8];
z = 30;
P = [x', zeros(numel (x), 1), z * ones(numel (x), 1)];
delay = z * 1000 / cp - 1;                              # us
nt = ceil ((hypot (max (x) + R, z) * 1000 / cp - delay) / dt) + 100;
h = vembacirc (P, R, [cell_side cell_side dt nt], delay, [v cp 0]);
th = delay + (0:nt-1)' * dt;

## The excitation: a sine under a Gaussian window, 8 sigma long.
te = (0:round (8 * sigma / dt))' * dt;
e = sin (2 * pi * f0 * (te - 4 * sigma)) .* exp (-(te - 4 * sigma) .^ 2 / (2 * sigma^2));

## Transmit * receive: each column with itself (a kernel per column), a new matrix; then the
## excitation, written in place into a matrix made for it. Each convolution of sampled signals is
## scaled by dt to stand for that of the continuous ones.
tic;
hh = mtfftconv (h, h, cpus) * dt;                       # (m/s)^2 us
pe = zeros (rows (hh) + numel (e) - 1, columns (hh));
mtfftconv (hh, e * dt, cpus, pe);                       # (m/s)^2 us^2
seconds = toc;
tpe = 2 * delay + (0:rows (pe) - 1)' * dt;             # two-way time, us

## Against Octave's conv, column by column.
worst = 0;
for i = 1:numel (x)
  ref = conv (conv (h(:, i), h(:, i)), e) * dt^2;
  worst = max (worst, max (abs (pe(:, i) - ref)) / max (abs (ref)));
endfor
printf ("mtfftconv (N_CPU = %d): %d columns of %d and %d samples in %.3f s; ", cpus,
        numel (x), nt, rows (hh), seconds);
printf ("largest difference from conv %.1e of the largest value\n", worst);
[top, k] = max (abs (pe));
for i = 1:numel (x)
  printf ("point x = %g mm, z = %g mm: echo peak %8.1f (m/s)^2 us^2 at %.2f us",
          x(i), z, top(i), tpe(k(i)));
  printf (" (2 z / c = %.2f us)\n", 2 * z * 1000 / cp);
endfor
if (worst > 1e-12 || ! all (diff (top) < 0))
  error ("pulse_echo: the pulse-echo signals are not what they should be");
endif

## The plot, drawn off screen: three panels, one above the other.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
colours = [0.00 0.45 0.74; 0.85 0.33 0.10; 0.47 0.67 0.19];
names = arrayfun (@(xi) sprintf ("x = %g mm", xi), x, "UniformOutput", false);
subplot (3, 1, 1);
hold on;
for i = 1:numel (x)
  plot (th, h(:, i), "-", "color", colours(i, :), "linewidth", 3);
endfor
hold off;
grid on;
last = th(max (find (any (h, 2))));                    # the latest arrival, us
xlim ([delay + 0.8, last + 0.2]);
ylim ([0, 1.15 * v * cp]);
xlabel ("t [us]");
ylabel ("h [m/s]");
title (sprintf ("SIR of a circular piston, R = %g mm (vembacirc), points at y = 0, z = %g mm",
                R, z));
legend (names, "location", "northeast");
subplot (3, 1, 2);
plot (te, e, "k-", "linewidth", 3);
grid on;
xlim ([0, te(end)]);
xlabel ("t [us]");
ylabel ("e");
title (sprintf ("Excitation: %g MHz sine under a Gaussian window (sigma = %g us)", f0, sigma));
subplot (3, 1, 3);
## The echo from outside the beam is drawn ten times larger, to be seen at all.
gain = [1 1 10];
hold on;
for i = 1:numel (x)
  plot (tpe, gain(i) * pe(:, i), "-", "color", colours(i, :), "linewidth", 3);
endfor
hold off;
grid on;
xlim ([2 * (delay + 0.8), 2 * last + te(end) + 0.2]);
xlabel ("two-way time t [us]");
ylabel ("e * h * h [(m/s)^2 us^2]");
title ("Pulse-echo signals e * h * h (mtfftconv)");
legend (arrayfun (@(i) sprintf ("x = %g mm%s", x(i), repmat (sprintf (" (x %g)", gain(i)), 1,
                                                              gain(i) != 1)),
                  1:numel (x), "UniformOutput", false), "location", "northeast");
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
## Drawn as PostScript by gnuplot and rasterised by Ghostscript, as demo_rect.m does.
set (fig, "paperunits", "inches", "paperposition", [0 0 8 9]);
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("Plot written to %s\n", png);
