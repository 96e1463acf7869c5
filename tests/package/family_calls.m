## R = family_calls()
##
## One call of a function of each family (the examples of their help texts, some made smaller),
## as a struct of the results: the same calls on the package and on build/toolbox must give the
## same bits.

function r = family_calls ()
  r = struct ();
  m = [1 1500 0];

  [r.vembarect, r.vembarect_err] = vembarect ([0 0 20; 5 0 20; 10 0 20], [10 10], ...
                                              [0.05 0.05 0.01 2000], 0, m);
  r.vembarect_att = vembarect ([0 0 20; 5 0 20], [4 4], [0.1 0.1 0.01 2000], 0, [1 1500 0.5]);
  r.vembasphere_f = vembasphere_f ([0 0 20; 0 0 40; 4 0 40], [10 40], ...
                                   [0.05 0.05 0.01 4000], 0, m);

  N = 16; pitch = 0.5;
  C = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];
  r.vemba_arr_rect = vemba_arr_rect ([0 0 30; 3 0 30], [0.4 5], C, [0.05 0.05 0.01 3000], 0, ...
                                     m, "x", 30, "x", [10 0], "gauss", 0, 1);
  radii = [1.5 1.7 2.9 3.1 4.0 4.2 4.9 5.1 5.6];
  r.vemba_arr_annu = vemba_arr_annu ([0 0 30; 1 0 30], radii, [0.05 0.05 0.01 100], 19.8, m, ...
                                     "on", 30, "off", [], 0);

  r.anrect = anrect ([0 0 20; 3 0 20; 8 0 20], [10 10], [0.01 2000], 0, [1 1500]);
  [r.bfsum, r.bfsum_err] = bfsum ([0 0 10; 0 0 20; 3 4 30], [0.1 300], 0, 1500);

  dt = 0.025; cp = 1500; xs = (-20:0.1:20)';
  T = [xs, zeros(size(xs)), zeros(size(xs))];
  B = zeros (2000, rows (T));
  k = round (2 * sqrt (xs.^2 + 20^2) / cp * 1000 / dt);
  B(sub2ind (size (B), k + 1, (1:rows (T))')) = 1;
  [X, Z] = meshgrid (-5:0.2:5, 15:0.2:25);
  r.synfoc = synfoc (B, T, 0, dt, cp, [X(:), zeros(numel (X), 1), Z(:)], 10);

  A = sin ((1:500)' * (1:7) / 37) + cos ((1:500)' / 11);
  b = exp (-(0:63)' / 9) .* sin ((0:63)' / 3);
  r.mtfftconv = mtfftconv (A, b, 2);

  r.vemba_att = vemba_att ([0 0 10; 0 0 30; 0 0 60], [0.01 8000], 0, [1500 0.5]);
  r.vemba_apodwin = [vemba_apodwin("triangle", 64, 0), vemba_apodwin("gauss", 64, 2), ...
                     vemba_apodwin("raised", 64, 1)];

  C = [((0:7)' - 3.5) * 0.3, zeros(8, 2)];
  [tau, W] = vemba_txlaw (C, "plane", [-5; 5], 1540);
  r.vemba_txlaw = [tau, W];
  S = [0 0 10; 1 0 12];
  [r.timewin_delay, r.timewin_nt] = vemba_timewin (S, "rect", [0.25 3], C, [0.1 0.1 0.02], 1540, tau);
  w = sin (2 * pi * 5 * (0:19)' * 0.02);
  r.vemba_pulse_echo = vemba_pulse_echo_p (S, [1 2], "rect", [0.25 3], C, tau, W, [], [], [], ...
                                           [0.1 0.1 0.02], [1 1540 0], w, 2);
  h = vembacirc ([0 0 10], 2, [0.1 0.1 0.02 200], 6, [1 1540 0]);
  r.vemba_pressure = vemba_pressure (h, w, [0.02 1000], 6);

  r.vemba_cellmodel = vemba_cellmodel ();
  old = vemba_cellmodel ("footprint");
  r.vembarect_footprint = vembarect ([4 0 10], [10 10], [0.5 0.5 0.01 1500], 0, m);
  vemba_cellmodel (old);
endfunction
