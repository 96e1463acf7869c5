## An attenuated pulse: what frequency-linear attenuation with its dispersion does to a response
## over growing paths. On the left, the attenuation impulse responses of vemba_att (the pulse that
## one surface cell adds to a SIR column, unit sum) at 10, 30, 60 and 100 mm with alpha =
## 0.5 dB/(cm MHz): the farther the path, the lower and the wider the pulse, and the later its peak
## behind the lossless arrival. On the right, the spatial impulse response of a circular piston of
## radius 3 mm on its axis (vembacirc) at 20, 50 and 100 mm, lossless and with alpha =
## 1 dB/(cm MHz): the attenuated responses lose their peak and spread out, while their area (the
## lossless response's, as the pulses have unit sum) stays. Both are drawn against the time after
## the lossless arrival z / c:
##
##   octave-cli --no-gui --norc --quiet examples/attenuated_pulse.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/attenuated_pulse.png, both
## in the repository that holds this script. A table of the peaks and widths goes to the standard
## output; the script ends with an error when the pulses do not lose peak and widen with depth.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "attenuated_pulse.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("attenuated_pulse: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

cp = 1500;                # sound speed, m/s
dt = 0.005;               # sampling period, us (200 MHz)
lead = 0.2;               # the columns start this long before the lossless arrival, us
v = 1;                    # normal velocity of the piston, m/s
R = 3;                    # piston radius, mm
cell_side = 0.02;         # mm

## The full width at half maximum of each column of h, us, between the half-height crossings
## interpolated linearly on both flanks.
function w = fwhm (h, dt)
  w = zeros (1, columns (h));
  for i = 1:columns (h)
    [top, k] = max (h(:, i));
    half = top / 2;
    a = find (h(1:k, i) < half, 1, "last");
    b = k - 1 + find (h(k:end, i) < half, 1, "first");
    ta = a + (half - h(a, i)) / (h(a + 1, i) - h(a, i));
    tb = b - 1 + (h(b - 1, i) - half) / (h(b - 1, i) - h(b, i));
    w(i) = (tb - ta) * dt;
  endfor
endfunction

## The attenuation responses on the z axis, each column from lead before its arrival z / c.
alpha_att = 0.5;          # dB/(cm MHz)
z_att = [10 30 60 100];   # mm
nt_att = 400;
P = [zeros(numel (z_att), 2), z_att'];
delay = z_att' * 1000 / cp - lead;
ha = vemba_att (P, [dt nt_att], delay, [cp alpha_att]);
h0 = vemba_att (P, [dt nt_att], delay, [cp 0]);
ta = (0:nt_att-1)' * dt - lead;                       # us after the lossless arrival
[pa, ka] = max (ha);
wa = fwhm (ha, dt);

## The piston on its axis, lossless and attenuated.
alpha_sir = 1;            # dB/(cm MHz)
z_sir = [20 50 100];      # mm
nt_sir = 300;
Q = [zeros(numel (z_sir), 2), z_sir'];
delay = z_sir' * 1000 / cp - lead;
sampling = [cell_side cell_side dt nt_sir];
tic;
hs0 = vembacirc (Q, R, sampling, delay, [v cp 0]);
hs = vembacirc (Q, R, sampling, delay, [v cp alpha_sir]);
seconds = toc;
ts = (0:nt_sir-1)' * dt - lead;
ws0 = fwhm (hs0, dt);
ws = fwhm (hs, dt);

printf ("vemba_att, alpha = %g dB/(cm MHz), dt = %g us:\n", alpha_att, dt);
printf ("  depth (mm)   peak    peak after z/c (us)   FWHM (us)   sum\n");
for i = 1:numel (z_att)
  printf ("  %6g     %7.4f   %10.3f            %7.3f    %.6f\n", z_att(i), pa(i), ta(ka(i)),
          wa(i), sum (ha(:, i)));
endfor
printf ("\nvembacirc, R = %g mm, on the axis, cells %g mm (%.2f s for both calls):\n", R,
        cell_side, seconds);
printf ("  depth (mm)   peak lossless   peak alpha = %g   FWHM lossless   FWHM alpha = %g",
        alpha_sir, alpha_sir);
printf ("   area ratio\n");
for i = 1:numel (z_sir)
  printf ("  %6g     %9.1f m/s  %9.1f m/s    %9.3f us    %9.3f us       %.4f\n", z_sir(i),
          max (hs0(:, i)), max (hs(:, i)), ws0(i), ws(i), sum (hs(:, i)) / sum (hs0(:, i)));
endfor

## What the pictures must show: unit-sum pulses (a unit impulse when lossless) that lose peak and
## widen with depth, and attenuated piston responses of lower peak, wider and of the same area.
ok = (all (abs (sum (ha) - 1) < 1e-9) && all (abs (max (h0) - 1) < 1e-9)
      && all (diff (pa) < 0) && all (diff (wa) > 0) && all (diff (ta(ka)) > 0)
      && all (max (hs) < max (hs0)) && all (ws > ws0) && all (diff (max (hs)) < 0)
      && all (abs (sum (hs) ./ sum (hs0) - 1) < 1e-3));
if (! ok)
  error ("attenuated_pulse: the attenuated responses do not behave as they should");
endif

## The plot, drawn off screen.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
colours = [0.00 0.45 0.74; 0.85 0.33 0.10; 0.47 0.67 0.19; 0.49 0.18 0.56];
subplot (1, 2, 1);
hold on;
for i = 1:numel (z_att)
  plot (ta, ha(:, i), "-", "color", colours(i, :), "linewidth", 3);
endfor
hold off;
grid on;
xlim ([-0.1, 1]);
xlabel ("t - z / c [us]");
ylabel ("attenuation impulse response (unit sum)");
ylim ([0, 1.1 * max(pa)]);
title (sprintf ("vemba_att, alpha = %g dB/(cm MHz), dt = %g us", alpha_att, dt),
       "interpreter", "none");
legend (arrayfun (@(i) sprintf ("z = %g mm: FWHM %.3f us", z_att(i), wa(i)), 1:numel (z_att),
                  "UniformOutput", false), "location", "northeast");
subplot (1, 2, 2);
hold on;
lines = zeros (1, numel (z_sir));
for i = 1:numel (z_sir)
  lines(i) = plot (ts, hs(:, i), "-", "color", colours(i, :), "linewidth", 3);
  plot (ts, hs0(:, i), "-", "color", colours(i, :), "linewidth", 1);
endfor
hold off;
grid on;
xlim ([-0.1, 1]);
ylim ([0, 1.1 * v * cp]);
xlabel ("t - z / c [us]");
ylabel ("SIR on the axis [m/s]");
title (sprintf ("vembacirc, R = %g mm: thin lossless, thick alpha = %g dB/(cm MHz)", R,
                alpha_sir));
legend (lines, arrayfun (@(i) sprintf ("z = %g mm", z_sir(i)), 1:numel (z_sir),
                         "UniformOutput", false), "location", "northeast");
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
## Drawn as PostScript by gnuplot and rasterised by Ghostscript, as demo_rect.m does.
set (fig, "paperunits", "inches", "paperposition", [0 0 11 4.5]);
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("\nPlot written to %s\n", png);
