## The per-channel echoes of a phantom: a linear array of 64 elements (0.25 x 5 mm, pitch 0.3 mm)
## fires a plane wave straight down (vemba_txlaw) into 2,000 scatterers of random amplitudes with
## a cyst of radius 3 mm at 20 mm depth and three strong point targets, and every element
## receives (vemba_pulse_echo_p, footprint cells of 0.05 mm, a 5 MHz wavelet). The picture is
## the RF as an image of channels against time, with the arrival times of the point targets
## drawn over it (the plane wave reaches a target at depth z at z/c, its echo element e at
## |target - e|/c later):
##
##   octave-cli --no-gui --norc --quiet examples/phantom_rf.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/phantom_rf.png, both in the
## repository that holds this script. The script ends with an error when the threaded call does
## not give the serial call's bits, or a point target's echo is not where its arrival time says.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "phantom_rf.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("phantom_rf: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

N = 64; pitch = 0.3;                     # elements, mm
C = [((0:N - 1)' - (N - 1) / 2) * pitch, zeros(N, 2)];
sides = [0.25 5];                        # element sides along x and y, mm
cp = 1540; dt = 0.01; cell_side = 0.05;  # m/s, us, mm
[tau, w_tx] = vemba_txlaw (C, "plane", 0, cp);

## The phantom: scatterers spread evenly (a fixed sequence) over x = -8 .. 8 mm and z = 10 ..
## 30 mm, none inside the cyst, and three point targets 20 times as strong.
n = 2000;
k = (1:3 * n)';
P = [mod(k * 0.6180339887, 1) * 16 - 8, zeros(3 * n, 1), 10 + mod(k * 0.7548776662, 1) * 20];
P = P(hypot (P(:, 1), P(:, 3) - 20) > 3, :)(1:n, :);
targets = [-4 0 15; 0 0 25; 4 0 15];
S = [P; targets];
A = [cos(k(1:n) * 2.3999632); 20; 20; 20];

## The wavelet: a 2-cycle 5 MHz burst convolved with a 2-cycle Hann-windowed 5 MHz impulse
## response on transmit and on receive.
t = (0:39)' * dt;
burst = sin (2 * pi * 5 * t);
ir = burst .* (0.5 - 0.5 * cos (2 * pi * (0:39)' / 40));
w = conv (conv (burst, ir), ir);

old = vemba_cellmodel ("footprint");
tic;
[rf, t0] = vemba_pulse_echo_p (S, A, "rect", sides, C, tau, w_tx, [], [], [], ...
                               [cell_side cell_side dt], [1 cp 0], w, nproc ());
seconds = toc;
serial = vemba_pulse_echo (S, A, "rect", sides, C, tau, w_tx, [], [], [], ...
                           [cell_side cell_side dt], [1 cp 0], w);
vemba_cellmodel (old);
time = t0 + (0:rows (rf) - 1)' * dt;
printf ("vemba_pulse_echo_p (N_CPU = %d): %d scatterers, %d channels of %d samples in %.2f s\n",
        nproc (), rows (S), N, rows (rf), seconds);

## Each target's echo in the channel below it, where its arrival says (the wavelet's peak comes
## about 0.6 us after its start): the largest sample there stands well above the channel's
## RMS.
arrival = @(p) (p(3) + sqrt (sum ((C - p) .^ 2, 2))) * 1000 / cp;     # us, per channel
[~, peak_at] = max (abs (w));
ok = isequal (rf, serial);
for i = 1:rows (targets)
  [~, e] = min (abs (C(:, 1) - targets(i, 1)));
  expected = arrival (targets(i, :))(e) + (peak_at - 1) * dt;
  [~, at] = max (abs (rf(:, e)) .* (abs (time - expected) < 1));
  found = time(at);
  printf ("target (%g, %g) mm: channel %d, echo peak at %.2f us (arrival + wavelet peak %.2f us)\n",
          targets(i, 1), targets(i, 3), e, found, expected);
  ratio = abs (rf(at, e)) / sqrt (mean (rf(:, e) .^ 2));
  printf ("  %.1f times the channel's RMS\n", ratio);
  ok = ok && abs (found - expected) < 0.15 && ratio > 5;
endfor
if (! ok)
  error ("phantom_rf: the echoes are not what they should be");
endif

## The plot, drawn off screen: the RF as grey levels (clipped at a quarter of its largest
## sample, so that the speckle shows), time downward, the targets' arrival curves over it.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
clip = max (abs (rf(:))) / 4;
imagesc (1:N, time, max (min (rf, clip), -clip));
colormap (gray (256));
hold on;
for i = 1:rows (targets)
  plot (1:N, arrival (targets(i, :)) + (peak_at - 1) * dt, "r--", "linewidth", 2);
endfor
hold off;
xlabel ("channel (element)");
ylabel ("t [us]");
title (sprintf (["RF of %d scatterers (cyst at 20 mm, 3 point targets), 0-degree plane wave, " ...
                 "64 elements (vemba_pulse_echo_p)"], rows (S)), "interpreter", "none");
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
set (fig, "paperunits", "inches", "paperposition", [0 0 8 9]);
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("Plot written to %s\n", png);
