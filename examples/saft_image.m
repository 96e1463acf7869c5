## A synthetic aperture image of point scatterers: a line scan of one transducer over four point
## scatterers (two of them 1 mm apart), its B-scan made from 5 MHz pulses at the two-way times
## of flight, reconstructed with synfoc_p on every core and drawn in dB:
##
##   octave-cli --no-gui --norc --quiet examples/saft_image.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the image to build/saft_image.png, both in
## the repository that holds this script.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "saft_image.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("saft_image: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

cp = 1500;                      # sound speed, m/s
dt = 0.02;                      # sampling period, us (50 MHz)
f0 = 5;                         # pulse centre frequency, MHz (wavelength 0.3 mm)
sigma = 0.08;                   # pulse envelope, us
a = 12;                         # aperture width, mm
xs = (-25:0.2:25)';             # transducer positions along x, mm
T = [xs, zeros(numel (xs), 2)];
S = [-8 0 20; 5 0 25; 6 0 25; 0 0 35];     # scatterers [x y z], mm

## The B-scan: every scatterer within half the aperture of a position echoes at the two-way time
## of flight, with a Gaussian-windowed cosine.
M = ceil (2 * 45 / cp * 1000 / dt);
t = (0:M-1)' * dt;
B = zeros (M, numel (xs));
for k = 1:rows (S)
  w = abs (xs - S(k, 1));
  tof = 2 * sqrt (w.^2 + S(k, 3)^2) / cp * 1000;       # us, one per position
  seen = (w <= a / 2)';
  B(:, seen) += cos (2 * pi * f0 * (t - tof(seen)')) .* exp (-(t - tof(seen)').^2 / (2 * sigma^2));
endfor

## The image on a grid of the x-z plane, its points down the depth first (as meshgrid gives).
x = -12:0.05:12;
z = 15:0.05:40;
[X, Z] = meshgrid (x, z);
P = [X(:), zeros(numel (X), 1), Z(:)];
tic;
img = synfoc_p (B, T, 0, dt, cp, P, a, nproc ());
seconds = toc;
img = reshape (img, size (X));
printf ("%d x %d image from %d A-scans of %d samples on %d threads: %.2f s\n", numel (z),
        numel (x), numel (xs), M, nproc (), seconds);

## The envelope along depth (the magnitude of the analytic signal), in dB.
spectrum = fft (img);
n = rows (img);
h = zeros (n, 1);
h(1) = 1;
h(2:ceil (n / 2)) = 2;
if (mod (n, 2) == 0)
  h(n / 2 + 1) = 1;
endif
env = abs (ifft (spectrum .* h));
dB = 20 * log10 (env / max (env(:)));
level = zeros (rows (S), 1);
for k = 1:rows (S)
  near = abs (X - S(k, 1)) <= 0.3 & abs (Z - S(k, 3)) <= 0.3;
  level(k) = max (dB(near));
  printf ("scatterer at x = %4.1f mm, z = %4.1f mm: %5.1f dB\n", S(k, 1), S(k, 3), level(k));
endfor
## Between the two scatterers 1 mm apart, at their depth.
between = abs (X - 5.5) <= 0.05 & abs (Z - 25) <= 0.3;
gap = max (dB(between));
printf ("between the scatterers at x = 5 and 6 mm: %5.1f dB\n", gap);
if (any (level < -3) || gap > -6)
  error ("saft_image: the scatterers are not imaged where they are, or not resolved");
endif

warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
imagesc (x, z, max (dB, -40));
colormap (hot (64));
caxis ([-40 0]);
cb = colorbar ();
ylabel (cb, "envelope [dB]");
hold on;
plot (S(:, 1), S(:, 3) - 1.0, "gv", "markersize", 6, "markerfacecolor", "g");
hold off;
axis image;
xlabel ("x [mm]");
ylabel ("z [mm]");
title (sprintf ("synfoc_p: %d positions, aperture %g mm, %g MHz", numel (xs), a, f0),
       "interpreter", "none");
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
set (fig, "paperunits", "inches", "paperposition", [0 0 6 6.5]);
print (fig, png, "-dpng", "-r100");
close (fig);
printf ("Image written to %s\n", png);
