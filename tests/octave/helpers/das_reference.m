## img = das_reference (rf, t0, dt, RX, TX, law, par, cp, P, opt): delay-and-sum in plain vectorised
## Octave, the definition of vemba_das's help written out (for the tests and the benchmark).
## opt is a struct with any of the fields fnumber, window, alpha, weights, apod, compound,
## interp, demod (vemba_das's defaults for the others).
function img = das_reference (rf, t0, dt, RX, TX, law, par, cp, P, opt)
  o = struct ("fnumber", 0, "window", "boxcar", "alpha", 0.5, "weights", ones (rows (RX), 1),
              "apod", ones (rows (TX), 1), "compound", "sum", "interp", "linear", "demod", 0);
  for f = fieldnames (opt)'
    o.(f{1}) = opt.(f{1});
  endfor
  [nt, E, T] = size (rf);
  active = o.apod(:) != 0;
  O = mean (TX(active, :), 1);
  if (strcmp (law, "single") && isempty (par))
    par = (1:rows (TX))';
  endif
  no = rows (P);
  img = zeros (no, T);
  ## The receive times and weights of every point and element: no x E.
  trx = zeros (no, E); a = zeros (no, E);
  for e = 1:E
    d = P - RX(e, :);
    trx(:, e) = sqrt (sum (d .^ 2, 2)) * 1000 / cp;
    w = o.weights(e) * ones (no, 1);
    if (o.fnumber > 0)
      h = d(:, 3) / (2 * o.fnumber);
      rho = hypot (d(:, 1), d(:, 2));
      u = rho ./ h;
      u(rho == 0 & h == 0) = 0;
      switch (o.window)
        case "hann"
          w .*= (1 + cos (pi * u)) / 2;
        case "tukey"
          taper = u > 1 - o.alpha;
          w(taper) .*= (1 + cos (pi * (u(taper) - 1 + o.alpha) / o.alpha)) / 2;
      endswitch
      w(! (rho <= h)) = 0;
    endif
    a(:, e) = w;
  endfor
  for t = 1:T
    switch (law)
      case "plane"
        th = par(t, 1) * pi / 180; ph = 0;
        if (columns (par) == 2)
          ph = par(t, 2) * pi / 180;
        endif
        n = [sin(th), sin(ph), sqrt(1 - sin (th) ^ 2 - sin (ph) ^ 2)];
        ttx = (P - O) * n' * 1000 / cp;
      case "focus"
        F = par(t, :);
        pf = sqrt (sum ((P - F) .^ 2, 2));
        s = 2 * (((P - F) * (F - O)') >= 0) - 1;
        ttx = (norm (F - O) + s .* pf) * 1000 / cp;
      case "diverging"
        V = par(t, :);
        ttx = (sqrt (sum ((P - V) .^ 2, 2)) - norm (O - V)) * 1000 / cp;
      case "single"
        ttx = sqrt (sum ((P - TX(par(t), :)) .^ 2, 2)) * 1000 / cp;
    endswitch
    for e = 1:E
      tau = ttx + trx(:, e);
      s = (tau - t0) / dt;
      x = [zeros(4, 1); rf(:, e, t); zeros(4, 1)];    # x(k + 5) is sample k
      k = floor (s); f = s - k;
      in = s > -4 & s < nt + 4;
      k(! in) = 0; f(! in) = 0;
      if (strcmp (o.interp, "linear"))
        v = (1 - f) .* x(k + 5) + f .* x(k + 6);
      else
        keys = @(d) (d <= 1) .* ((1.5 * d - 2.5) .* d .^ 2 + 1) + ...
                    (d > 1 & d < 2) .* (((-0.5 * d + 2.5) .* d - 4) .* d + 2);
        v = keys (1 + f) .* x(k + 4) + keys (f) .* x(k + 5) + keys (1 - f) .* x(k + 6) + ...
            keys (2 - f) .* x(k + 7);
      endif
      if (o.demod != 0)
        v .*= exp (2i * pi * o.demod * tau);
      endif
      v(! in) = 0;
      img(:, t) += a(:, e) .* v;
    endfor
  endfor
  if (strcmp (o.compound, "sum"))
    img = sum (img, 2);
  endif
endfunction
