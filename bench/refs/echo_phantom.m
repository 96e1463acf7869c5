## [S, A] = echo_phantom (n): the phantom of the pulse-echo benchmarks, n scatterers of Gaussian
## amplitudes spread evenly over x = -8 .. 8 mm, z = 10 .. 30 mm (none inside a cyst of radius
## 3 mm at (0, 0, 20)) and three point targets of amplitude 20 at (-4, 0, 15), (0, 0, 25) and
## (4, 0, 15) mm; from a fixed state of the random generators.
function [S, A] = echo_phantom (n)
  rand ("state", 7); randn ("state", 7);
  S = zeros (0, 3);
  while (rows (S) < n)
    P = [16 * rand(n, 1) - 8, zeros(n, 1), 10 + 20 * rand(n, 1)];
    P = P(hypot (P(:, 1), P(:, 3) - 20) > 3, :);
    S = [S; P];
  endwhile
  S = [S(1:n, :); -4 0 15; 0 0 25; 4 0 15];
  A = [randn(n, 1); 20; 20; 20];
endfunction
