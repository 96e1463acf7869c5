## The focus of an annular array: a centre disc of radius 1 mm and five rings 0.8 mm wide with
## kerfs of 0.2 mm (outer radius 6 mm), focused "on" at 30 mm with vemba_arr_annu_p on every core.
## Above, the peak over time of the spatial impulse response over the x-z plane, in dB: the
## element waves meet on the axis at the focal depth and make a focal spot there. Below, the
## same peak along the axis with focusing on and off: the focused array's peak rises to its
## largest near the focal depth, the unfocused one's stays at the plateau of a flat piston:
##
##   octave-cli --no-gui --norc --quiet examples/annular_focus.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/annular_focus.png, both in
## the repository that holds this script. The script ends with an error when the focal spot is
## not where the delays put it.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "annular_focus.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("annular_focus: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

## The array: the centre disc, then each ring as its inner and outer radius, mm.
radii = [1, 1.2 2, 2.2 3, 3.2 4, 4.2 5, 5.2 6];
rmax = radii(end);
F = 30;                   # focal distance, mm
v = 1;                    # normal velocity, m/s
cp = 1500;                # sound speed, m/s
cell_side = 0.05;         # mm (16 cells across a ring)
dt = 0.02;                # sampling period, us (50 MHz)
cpus = nproc ();

## The largest focusing delay, us: that of the centre disc (mean radius r0 / 2) against the last
## ring's mean radius; and one more sample, as every element is moved by one.
aref = (radii(end-1) + radii(end)) / 2;
extra = (sqrt (aref^2 + F^2) - sqrt ((radii(1) / 2)^2 + F^2)) * 1000 / cp + dt;

## The peak of the SIR at the points P (mm) with the focusing method foc. Each column starts half
## a microsecond before the earliest arrival (the nearest point of the aperture) and lasts past the
## latest (its farthest point, delayed the most).
function peak = peak_sir (P, radii, cell_side, dt, v, cp, foc, F, extra, cpus)
  rmax = radii(end);
  rho = hypot (P(:, 1), P(:, 2));
  near = hypot (max (rho - rmax, 0), P(:, 3));
  far = hypot (rho + rmax, P(:, 3));
  delay = near * 1000 / cp - 0.5;
  nt = ceil ((max (far - near) * 1000 / cp + extra + 1) / dt);
  h = vemba_arr_annu_p (P, radii, [cell_side cell_side dt nt], delay, [v cp 0], foc, F, "off",
                        [], 0, cpus);
  peak = max (h)';
endfunction

## The x-z plane through the axis; the field is symmetric about the axis, so only x >= 0 is
## computed and the half plane is mirrored.
x = 0:0.1:9;
z = 5:0.5:50;
[X, Z] = meshgrid (x, z);
tic;
peak = reshape (peak_sir ([X(:), zeros(numel (X), 1), Z(:)], radii, cell_side, dt, v, cp, "on",
                          F, extra, cpus), size (X));
seconds = toc;
peak = [fliplr(peak(:, 2:end)), peak];
xx = [-fliplr(x(2:end)), x];

## Along the axis, focused and not.
za = (5:0.25:50)';
Pa = [zeros(numel (za), 2), za];
on_axis = peak_sir (Pa, radii, cell_side, dt, v, cp, "on", F, extra, cpus);
off_axis = peak_sir (Pa, radii, cell_side, dt, v, cp, "off", F, extra, cpus);
printf ("%d points, %d elements (%d discs of up to %d cells across), on %d threads: %.1f s\n",
        numel (X) + 2 * numel (za), fix ((numel (radii) + 1) / 2), numel (radii),
        round (2 * rmax / cell_side), cpus, seconds);

## The focal spot: where the focused peak is largest beyond the near field, its -6 dB length along
## the axis and its -6 dB width across it.
[top, k] = max (on_axis);
zf = za(k);
above = za(on_axis >= top / 2);
[~, jf] = min (abs (z - zf));
row = peak(jf, :);
across = xx(row >= max (row) / 2);
printf ("focused: largest peak %.0f m/s at z = %.2f mm (focal distance %g mm); ", top, zf, F);
printf ("-6 dB from z = %.2f to %.2f mm, width %.2f mm at z = %.1f mm\n", min (above),
        max (above), max (across) - min (across), z(jf));
printf ("unfocused: largest peak %.0f m/s (v * cp = %g m/s)\n", max (off_axis), v * cp);
if (abs (zf - F) > 0.2 * F || top < 3 * max (off_axis) || abs (mean (across)) > 0.05)
  error ("annular_focus: no focal spot at the focal distance");
endif

## The plot, drawn off screen: the plane with the depth across, the axis below it.
dB = 20 * log10 (peak / max (peak(:)));
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
subplot ("position", [0.08 0.50 0.80 0.42]);
imagesc (z, xx, max (dB, -30)');
colormap (jet (64));
caxis ([-30 0]);
cb = colorbar ();
ylabel (cb, "peak of the SIR [dB]");
hold on;
l1 = plot ([F, F], [-rmax, rmax], "w--", "linewidth", 2);
hold off;
legend (l1, {sprintf("focal distance %g mm", F)}, "location", "southeast", "textcolor", "white");
legend ("boxoff");
axis image;
axis ([min(z), max(z), min(xx), max(xx)]);
xlabel ("z [mm]");
ylabel ("x [mm]");
set (gca, "ydir", "normal");
title (sprintf ("Annular array (disc and 5 rings, r <= %g mm) focused at %g mm: the plane y = 0",
                rmax, F));
subplot ("position", [0.08 0.08 0.80 0.30]);
plot (za, on_axis, "-", "color", [0.85 0.33 0.10], "linewidth", 4);
hold on;
plot (za, off_axis, "-", "color", [0.00 0.45 0.74], "linewidth", 4);
hold off;
grid on;
axis ([min(z), max(z), 0, 1.1 * top]);
xlabel ("z [mm]");
ylabel ("peak of the SIR [m/s]");
title (sprintf ("On the axis (x = y = 0); focal distance %g mm", F));
legend ({"focusing on", "focusing off"}, "location", "northeast");
png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
set (fig, "paperunits", "inches", "paperposition", [0 0 9 7]);
## Drawn as PostScript by gnuplot and rasterised by Ghostscript, as demo_rect.m does.
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("Plot written to %s\n", png);
