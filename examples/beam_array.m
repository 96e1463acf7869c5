## The beam of a focused and steered linear array: the peak of the spatial impulse response over
## the x-z plane, in dB, for 32 rectangular elements focused "x" at 30 mm and steered "x" by 10
## degrees:
##
##   octave-cli --no-gui --norc --quiet examples/beam_array.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/beam_array.png, both in the
## repository that holds this script. The responses come from vemba_arr_rect_p on every core.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "beam_array.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("beam_array: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

## The array: 32 elements of 0.3 x 5 mm at a pitch of 0.4 mm, centred on the x axis.
N = 32;
pitch = 0.4;              # mm
sides = [0.3 5];          # mm, along x and y
C = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];
F = 30;                   # focal distance, mm
theta = 10;               # steering angle, degrees, toward +x
v = 1;                    # normal velocity, m/s
cp = 1540;                # sound speed, m/s
cell_side = 0.05;         # mm
dt = 0.05;                # sampling period, us (20 MHz)

## The grid of points in the plane y = 0, mm.
x = -15:0.1:15;
z = 5:0.25:50;
xmax = max (abs (C(:, 1)));
half = [xmax + sides(1)/2, sides(2)/2];           # half extents of the whole aperture
## The largest element delay, us: the focusing delay of the middle element plus the steering
## delay of the outermost one.
extra = (sqrt (xmax^2 + F^2) - F + 2 * sind (abs (theta)) * xmax) * 1000 / cp;

cpus = nproc ();
peak = zeros (numel (z), numel (x));
tic;
for j = 1:numel (z)
  P = [x', zeros(numel (x), 1), z(j) * ones(numel (x), 1)];
  ## Each column starts half a microsecond before the earliest possible arrival (the nearest
  ## point of the aperture) and lasts past the latest (its farthest corner, delayed the most).
  near = sqrt (max (abs (x') - half(1), 0) .^ 2 + z(j)^2);
  far = sqrt ((abs (x') + half(1)) .^ 2 + half(2)^2 + z(j)^2);
  delay = near * 1000 / cp - 0.5;
  nt = ceil ((max (far - near) * 1000 / cp + extra + 1) / dt);
  h = vemba_arr_rect_p (P, sides, C, [cell_side cell_side dt nt], delay, [v cp 0],
                        "x", F, "x", [theta 0], "off", 0, 0, cpus);
  peak(j, :) = max (h);
endfor
seconds = toc;
printf ("%d points, %d elements of %d x %d cells, on %d threads: %.1f s\n", numel (peak), N,
        round (sides(1) / cell_side), round (sides(2) / cell_side), cpus, seconds);

## Where the beam is strongest beyond the near field, and where the delays put the focus: the
## element waves meet, to second order in the element position, at the range F cos(theta)^2 on
## the line at theta from the z axis.
dB = 20 * log10 (peak / max (peak(:)));
deep = z >= 15;
[~, k] = max (peak(deep, :)(:));
[jz, ix] = ind2sub ([nnz(deep), numel(x)], k);
zd = z(deep);
focus = F * cosd (theta)^2 * [sind(theta), cosd(theta)];
printf ("strongest beyond z = 15 mm: x = %.2f mm, z = %.1f mm (%.1f degrees); ", x(ix), zd(jz),
        atand (x(ix) / zd(jz)));
printf ("focus of the delays: x = %.2f mm, z = %.1f mm\n", focus);
## The beam must point in the steering direction and be strongest near the focus of the delays.
if (abs (atand (x(ix) / zd(jz)) - theta) > 1
    || abs (hypot (x(ix), zd(jz)) - norm (focus)) > 0.15 * F)
  error ("beam_array: the beam is not steered and focused where the delays put it");
endif

## The plot, drawn off screen.
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
imagesc (x, z, max (dB, -40));
colormap (jet (64));
caxis ([-40 0]);
cb = colorbar ();
ylabel (cb, "peak of the SIR [dB]");
hold on;
r = [min(z), max(z)] / cosd (theta);
l1 = plot (r * sind (theta), r * cosd (theta), "w--", "linewidth", 1.5);
l2 = plot (focus(1), focus(2), "w+", "markersize", 12, "linewidth", 2);
hold off;
legend ([l1, l2], {sprintf("%g degrees", theta), "focus of the delays"}, "location", "southwest",
        "textcolor", "white");
legend ("boxoff");
axis image;
axis ([min(x), max(x), min(z), max(z)]);
xlabel ("x [mm]");
ylabel ("z [mm]");
title (sprintf ("%d elements, pitch %g mm: focused at %g mm, steered by %g deg", N, pitch, F,
                theta));
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
set (fig, "paperunits", "inches", "paperposition", [0 0 6 6]);
print (fig, png, "-dpng", "-r100");
close (fig);
printf ("Plot written to %s\n", png);
