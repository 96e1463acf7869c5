## The frame of every plug-in: the x, y and z axes (z into the medium), a transducer in the plane
## z = 0 with its element centres C, the steering angles THETA (in the x-z plane) and PHI (in the
## y-z plane), an observation point P, and the time axis of a column, whose sample k is the time
## DELAY + k*DT:
##
##   octave-cli --no-gui --norc --quiet examples/frame.m [toolbox dir] [png path]
##
## The toolbox folder defaults to build/toolbox and the plot to build/frame.png, both in the
## repository that holds this script. The column drawn is the SIR of the marked element at P,
## from vemba_arr_rect with that element alone; it must be vembarect's at P - C(i,:) and start
## at the sample of the element's nearest corner.

root = fileparts (fileparts (mfilename ("fullpath")));
args = argv ();
toolbox = fullfile (root, "build", "toolbox");
png = fullfile (root, "build", "frame.png");
if (numel (args) >= 1 && ! isempty (args{1}))
  toolbox = args{1};
endif
if (numel (args) >= 2 && ! isempty (args{2}))
  png = args{2};
endif
if (! isfolder (toolbox))
  error ("frame: no toolbox folder %s (build the plug-ins first)", toolbox);
endif
addpath (toolbox);

## A matrix array of 6 x 3 square elements in the plane z = 0, centred at the origin.
pitch = 2;                                     # mm, along x and y
sides = [1.6 1.6];                             # element sides along x and y, mm
[cx, cy] = ndgrid (((0:5) - 2.5) * pitch, ((0:2) - 1) * pitch);
C = [cx(:), cy(:), zeros(numel (cx), 1)];      # one row per element, mm
i = 6;                                         # the marked element: C(6,:) = [5 -2 0]
theta = 20;                                    # steering angle in the x-z plane, degrees
phi = 20;                                      # steering angle in the y-z plane, degrees
P = [12 2 14];                                 # the observation point, mm
cp = 1500;                                     # m/s
dt = 0.1;                                      # us
delay = 9.8;                                   # us: the time of the first sample
nt = 16;

## The column of P for the marked element alone, laws off.
h = vemba_arr_rect (P, sides, C(i, :), [0.01 0.01 dt nt], delay, [1 cp 0], "off", 0, "off",
                    [0 0], "off", 0, 0);
h1 = vembarect (P - C(i, :), sides, [0.01 0.01 dt nt], delay, [1 cp 0]);
if (max (abs (h - h1)) > 1e-9 * max (abs (h1)))
  error ("frame: the element at C(%d,:) is not the piston moved to C(%d,:)", i, i);
endif
t = delay + (0:nt-1)' * dt;                    # us: sample k (row k+1) at DELAY + k*DT
d = norm (P - C(i, :));                        # mm, from the element centre
corners = C(i, 1:2) + [-1 -1; 1 -1; 1 1; -1 1] .* sides / 2;
near = min (sqrt (sum ((P(1:2) - corners) .^ 2, 2) + P(3) ^ 2));
far = max (sqrt (sum ((P(1:2) - corners) .^ 2, 2) + P(3) ^ 2));
k = find (h, 1) - 1;
if (isempty (k) || abs (t(k+1) - near * 1000 / cp) > dt || h(1) != 0 || h(end) != 0)
  error ("frame: the column does not start at the arrival from the nearest corner");
endif
printf ("element %d at C(%d,:) = [%g %g %g] mm, P = [%g %g %g] mm, |P - C(%d,:)| = %.3f mm\n",
        i, i, C(i, :), P, i, d);
printf ("DELAY = %g us, DT = %g us: first non-zero sample k = %d at %.2f us ", delay, dt, k,
        t(k+1));
printf ("(nearest corner %.3f us, centre %.3f us, farthest corner %.3f us)\n",
        near * 1000 / cp, d * 1000 / cp, far * 1000 / cp);

## An oblique drawing of the frame: x to the right, z down into the medium, y toward the
## viewer (a right-handed frame), drawn down and to the left.
proj = @(X) [X(:, 1) - 0.5 * cosd(35) * X(:, 2), -X(:, 3) - 0.5 * sind(35) * X(:, 2)];
warning ("off", "Octave:gnuplot-graphics");
graphics_toolkit ("gnuplot");
fig = figure ("visible", "off");
subplot ("position", [0.04 0.36 0.92 0.62]);
hold on;
arrow = @(a, b, colour) plot (proj ([a; b])(:, 1), proj ([a; b])(:, 2), "-", "color", colour,
                              "linewidth", 2);
## The plane z = 0 and the elements in it.
plane = proj ([-9 -5 0; 9 -5 0; 9 5 0; -9 5 0; -9 -5 0]);
fill (plane(:, 1), plane(:, 2), [0.93 0.93 0.93], "edgecolor", [0.6 0.6 0.6]);
for e = 1:rows (C)
  q = proj ([C(e, :) + [-sides/2 0]; C(e, :) + [sides(1)/2 -sides(2)/2 0];
             C(e, :) + [sides/2 0]; C(e, :) + [-sides(1)/2 sides(2)/2 0]]);
  fill (q(:, 1), q(:, 2), [0.75 0.80 0.90], "edgecolor", [0.25 0.30 0.45]);
endfor
c = proj (C);
plot (c(:, 1), c(:, 2), "k.", "markersize", 10);
plot (c(i, 1), c(i, 2), "o", "color", [0.80 0.10 0.10], "markerfacecolor", [0.80 0.10 0.10],
      "markersize", 6);
## The axes.
ends = {[13 0 0], "x [mm]"; [0 9 0], "y"; [0 0 21], "z [mm]: into the medium"};
for a = 1:3
  arrow ([0 0 0], ends{a, 1}, "k");
  u = proj (ends{a, 1});
  text (u(1) + 0.4, u(2) - 0.4, ends{a, 2}, "fontsize", 11);
endfor
o = proj ([0 0 0]);
text (o(1) - 1.2, o(2) + 0.9, "O", "fontsize", 11);
## THETA, from the z axis toward +x in the x-z plane; PHI, from it toward +y in the y-z plane.
r = 14;                                        # mm, the drawn steering directions
s = proj ([r * sind(theta) 0 r * cosd(theta)]);
plot ([o(1) s(1)], [o(2) s(2)], "--", "color", [0.00 0.45 0.74], "linewidth", 2);
a = proj ([9 * sind(0:theta)' zeros(theta+1, 1) 9 * cosd(0:theta)']);
plot (a(:, 1), a(:, 2), "-", "color", [0.00 0.45 0.74], "linewidth", 2);
text (a(end, 1) + 0.3, a(end, 2) - 0.6, "THETA: x-z plane, toward +x", "fontsize", 11,
      "color", [0.00 0.45 0.74]);
s = proj ([0 r * sind(phi) r * cosd(phi)]);
plot ([o(1) s(1)], [o(2) s(2)], "--", "color", [0.20 0.55 0.20], "linewidth", 2);
a = proj ([zeros(phi+1, 1) 12 * sind(0:phi)' 12 * cosd(0:phi)']);
plot (a(:, 1), a(:, 2), "-", "color", [0.20 0.55 0.20], "linewidth", 2);
text (a(end, 1) - 11.5, a(end, 2) - 0.4, "PHI: y-z plane, toward +y", "fontsize", 11,
      "color", [0.20 0.55 0.20]);
## P, with its foot in the plane z = 0 and the path from the marked centre.
p = proj (P);
foot = proj ([P(1:2) 0; P(1) 0 0]);
plot ([p(1) foot(1, 1) foot(2, 1)], [p(2) foot(1, 2) foot(2, 2)], ":", "color", [0.3 0.3 0.3],
      "linewidth", 1.5);
plot ([c(i, 1) p(1)], [c(i, 2) p(2)], "-", "color", [0.80 0.10 0.10], "linewidth", 1.5);
plot (p(1), p(2), "kp", "markerfacecolor", "k", "markersize", 10);
text (p(1) + 0.6, p(2), sprintf ("P = [%g %g %g], a row of P", P), "fontsize", 11);
text (c(i, 1) + 0.6, c(i, 2) + 1.0, sprintf ("C(%d,:) = [%g %g %g], a row of C", i, C(i, :)),
      "fontsize", 11, "color", [0.80 0.10 0.10]);
m = (c(i, :) + p) / 2;
text (m(1) + 0.6, m(2) + 0.6, sprintf ("|P - C(%d,:)| = %.2f mm", i, d), "fontsize", 10,
      "color", [0.80 0.10 0.10]);
text (-19, 3.2, "transducer in the plane z = 0, radiating toward z > 0", "fontsize", 11);
text (-19, 1.9, "lengths in mm, times in us, angles in degrees", "fontsize", 10);
hold off;
axis equal;
axis ([-20 22 -24 4.5]);
axis off;

## The column's time axis: sample k (Octave's row k+1) at DELAY + k*DT.
subplot ("position", [0.08 0.08 0.88 0.22]);
stem (t, h, "filled", "color", [0.80 0.10 0.10], "markerfacecolor", [0.80 0.10 0.10],
      "markeredgecolor", [0.80 0.10 0.10], "linewidth", 1.5);
hold on;
top = 1.35 * max (h);
plot (d * 1000 / cp * [1 1], [0 top], "--", "color", [0.3 0.3 0.3], "linewidth", 1.5);
text (d * 1000 / cp + 0.03, 0.9 * top, sprintf ("|P - C(%d,:)| / CP", i), "fontsize", 10);
plot ([t(3) t(3) t(3) t(4) t(4) t(4)], top * [0.15 0.25 0.2 0.2 0.15 0.25], "k-", "linewidth", 1.5);
text (t(3) + 0.03, 0.35 * top, "DT", "fontsize", 10);
text (t(1) + 0.01, -0.28 * top, "k = 0: t = DELAY", "fontsize", 10);
text (t(k+1) + 0.01, -0.28 * top, sprintf ("k = %d: DELAY + %d*DT", k, k), "fontsize", 10);
hold off;
grid on;
axis ([t(1) - dt/2, t(end) + dt/2, -0.45 * top, top]);
set (gca, "xtick", t(1:5:end));
xlabel ("t = DELAY + k*DT [us]");
ylabel ("H(k+1, :) [m/s]");
title (sprintf ("The column of P, element %d alone: DELAY = %g us, DT = %g us, NT = %d (CP = %g m/s)",
                i, delay, dt, nt, cp));

png_dir = fileparts (png);
if (! isempty (png_dir) && ! isfolder (png_dir))
  mkdir (png_dir);
endif
## Drawn as PostScript by gnuplot and rasterised by Ghostscript, as demo_rect.m does.
set (fig, "paperunits", "inches", "paperposition", [0 0 8 8]);
print (fig, png, "-dpng16m", "-r100");
close (fig);
printf ("Plot written to %s\n", png);
