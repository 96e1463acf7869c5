## From the array to the image: a linear array of 64 elements (0.25 x 5 mm, pitch 0.3 mm) fires
## 9 plane waves (-8:2:8 degrees, vemba_txlaw) into a phantom of 2,000 scatterers with a cyst of
## radius 3 mm at 20 mm depth and three point targets; vemba_pulse_echo_p simulates the RF of
## every element for every transmit, vemba_das_p beamforms it on a 0.05 mm grid (F/1.5 Hann
## receive aperture) compounded over the transmits, and vemba_envelope log-compresses it to
## 50 dB. Two panels: the image of one plane wave (0 degrees) and the compound of nine.
##
##   octave-cli --no-gui --norc --quiet examples/plane_wave_image.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/plane_wave_image.png, both in
## the repository that holds this script. The script ends with an error when the compound image
## does not show what it should: the cyst's mean level 20 dB or more below the speckle around it,
## and each point target's peak within 0.1 mm of its place.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "plane_wave_image.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("plane_wave_image: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);
cores = nproc ();

## The array and its transmits.
N = 64; pitch = 0.3;
C = [((0:N - 1)' - (N - 1) / 2) * pitch, zeros(N, 2)];
sides = [0.25 5]; cp = 1540; dt = 0.01; cell_side = 0.05;
angles = (-8:2:8)';
[tau, w_tx] = vemba_txlaw (C, "plane", angles, cp);

## The phantom: scatterers spread evenly (a fixed sequence) over x = -8 .. 8 mm, z = 10 .. 30 mm,
## none inside the cyst, and three point targets 20 times as strong.
n = 2000;
k = (1:3 * n)';
S = [mod(k * 0.6180339887, 1) * 16 - 8, zeros(3 * n, 1), 10 + mod(k * 0.7548776662, 1) * 20];
cyst = [0 0 20]; radius = 3;
S = S(hypot (S(:, 1) - cyst(1), S(:, 3) - cyst(3)) > radius, :)(1:n, :);
targets = [-4 0 15; 0 0 25; 4 0 15];
A = [cos(k(1:n) * 2.3999632) + sin(k(1:n) * 1.1); 20; 20; 20];
S = [S; targets];

## The wavelet: a 2-cycle 5 MHz burst convolved with a 2-cycle Hann-windowed impulse response on
## transmit and on receive; its peak's delay is the time the beamformer takes off.
t = (0:39)' * dt;
burst = sin (2 * pi * 5 * t);
ir = burst .* (0.5 - 0.5 * cos (2 * pi * (0:39)' / 40));
w = conv (conv (burst, ir), ir);
[~, peak] = max (abs (w));
lag = (peak - 1) * dt;

old = vemba_cellmodel ("footprint");
tic;
[rf, t0] = vemba_pulse_echo_p (S, A, "rect", sides, C, tau, w_tx, [], [], [], ...
                               [cell_side cell_side dt], [1 cp 0], w, cores);
t_rf = toc;
vemba_cellmodel (old);
[x, z] = meshgrid (-8:0.05:8, 10:0.05:30);
P = [x(:), zeros(numel (x), 1), z(:)];
tic;
each = vemba_das_p (rf, [t0 - lag, dt], C, C, "plane", angles, cp, P, cores, ...
                    "fnumber", 1.5, "window", "hann", "compound", "each");
compound = sum (each, 2);
t_das = toc;
tic;
b_one = vemba_envelope (reshape (each(:, 5), size (x)), cores, 50);
b = vemba_envelope (reshape (compound, size (x)), cores, 50);
t_env = toc;
printf ("RF %d x %d x %d in %.2f s, %d image points x %d transmits in %.2f s, envelopes in %.3f s\n",
        size (rf), t_rf, rows (P), numel (angles), t_das, t_env);

## What the image shows: the cyst's mean intensity against the speckle in a ring around it (the
## envelope before log compression), and each target's peak near its place.
e = vemba_envelope (reshape (compound, size (x)), cores);
r = hypot (x - cyst(1), z - cyst(3));
inside = r < radius - 0.5;
ring = r > radius + 0.5 & r < radius + 2.5;
contrast = 10 * log10 (mean (e(inside) .^ 2) / mean (e(ring) .^ 2));
printf ("cyst: %.1f dB against the speckle around it\n", contrast);
ok = contrast < -20;
for i = 1:rows (targets)
  near = hypot (x - targets(i, 1), z - targets(i, 3)) < 1;
  [~, at] = max (e(:) .* near(:));
  miss = hypot (x(at) - targets(i, 1), z(at) - targets(i, 3));
  printf ("target (%g, %g) mm: peak at (%.2f, %.2f) mm, %.3f mm away\n", targets(i, 1),
          targets(i, 3), x(at), z(at), miss);
  ok = ok && miss <= 0.1;
endfor
if (! ok)
  error ("plane_wave_image: the image is not what it should be");
endif

## The plot, drawn off screen: the two images side by side, 50 dB of dynamic range.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
titles = {"one plane wave (0 degrees)", sprintf("%d plane waves compounded", numel (angles))};
images = {b_one, b};
for p = 1:2
  subplot (1, 2, p);
  imagesc (x(1, :), z(:, 1), images{p}, [-50 0]);
  axis image;
  colormap (gray (256));
  xlabel ("x [mm]");
  ylabel ("z [mm]");
  title (titles{p});
endfor
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
set (fig, "paperunits", "inches", "paperposition", [0 0 10 6.5]);
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("Plot written to %s\n", png);
