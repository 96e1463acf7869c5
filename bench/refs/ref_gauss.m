## [U, W] = ref_gauss (N)
##
## The N-point Gauss-Legendre rule on [0, 1]: nodes U and weights W (N x 1 columns), from the
## eigenvalues and first eigenvector components of the Jacobi matrix of the Legendre polynomials
## (Golub and Welsch). It integrates polynomials of degree up to 2N - 1 exactly.

function [u, w] = ref_gauss (n)
  k = (1:n-1)';
  beta = k ./ sqrt (4 * k .^ 2 - 1);
  [V, D] = eig (diag (beta, 1) + diag (beta, -1));
  [x, order] = sort (diag (D));
  u = (x + 1) / 2;
  w = V(1, order)' .^ 2;
endfunction
