## [RF, T0] = echo_by_hand (S, A, G, C, TAU, W, DX, DT, CP, WAVELET, CPUS): the per-channel RF of
## the scatterers S (amplitudes A) for a linear array of rectangles G at the centres C fired with
## TAU and W, assembled as a user does it with the SIR plug-ins: one window for every transmit
## SIR and one for every receive SIR (vemba_timewin's, joined over the scatterers), the scatterers
## in chunks of 100, for each chunk the receive SIRs by vembarect_p at S - C(e, :) as pages and,
## per transmit, the transmit SIRs by vemba_arr_rect_p ("ud" delays and weights) times the
## amplitudes summed by mtsumfftconv; at the end mtfftconv with the wavelet. T0 is the time of
## RF's first sample.
function [rf, t0] = echo_by_hand (S, A, g, C, tau, W, dx, dt, cp, w, cpus)
  ns = rows (S); E = rows (C); T = columns (tau);
  [dtx, ntx] = vemba_timewin (S, "rect", g, C, [dx dx dt], cp, tau, W);
  [drx, nrx] = vemba_timewin (S, "rect", g, C, [dx dx dt], cp);
  Dtx = min (dtx); Ntx = round ((max (dtx) - Dtx) / dt) + ntx;
  Drx = min (drx); Nrx = round ((max (drx) - Drx) / dt) + nrx;
  Y = zeros (Ntx + Nrx - 1, E, T);
  for first = 1:100:ns
    k = first:min (first + 99, ns);
    Hrx = zeros (Nrx, E, numel (k));
    for e = 1:E
      Hrx(:, e, :) = reshape (vembarect_p (S(k, :) - C(e, :), g, [dx dx dt Nrx], Drx, [1 cp 0], cpus), Nrx, 1, numel (k));
    endfor
    for tt = 1:T
      Htx = vemba_arr_rect_p (S(k, :), g, C, [dx dx dt Ntx], Dtx, [1 cp 0], "ud", tau(:, tt), ...
                              "off", [0 0], "ud", W(:, tt), 0, cpus) .* A(k)';
      Y(:, :, tt) += mtsumfftconv (Hrx, Htx, cpus);
    endfor
  endfor
  rf = reshape (mtfftconv (reshape (Y, rows (Y), []), w, cpus), [], E, T);
  t0 = Dtx + Drx;
endfunction
