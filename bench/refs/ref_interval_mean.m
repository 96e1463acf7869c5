## M = ref_interval_mean (F, EDGES, BREAKS, N)
##
## The mean of the function F over each interval EDGES(i) .. EDGES(i+1), for a function that is
## smooth except at the instants BREAKS (jumps, kinks, square-root edges such as the arccosine
## terms of a piston's SIR where an edge starts to be reached). Each interval is cut at the
## breaks inside it and every piece a .. b is integrated with the N-point Gauss-Legendre rule in
## u after the substitution t = a + (b - a) (3u^2 - 2u^3): its Jacobian 6u(1 - u) vanishes at
## both ends, so a term in sqrt(t - a) or sqrt(b - t) becomes a smooth function of u and the rule
## converges fast on every piece. F takes a column of instants and returns their values (in any
## shape with one value per instant); it is called once, on every node of every piece.

function m = ref_interval_mean (f, edges, breaks, n)
  edges = edges(:);
  breaks = sort (breaks(:));
  ni = numel (edges) - 1;
  a = cell (ni, 1); b = cell (ni, 1); owner = cell (ni, 1);
  for i = 1:ni
    inner = breaks(breaks > edges(i) & breaks < edges(i+1));
    ends = [edges(i); inner; edges(i+1)];
    a{i} = ends(1:end-1);
    b{i} = ends(2:end);
    owner{i} = repmat (i, numel (ends) - 1, 1);
  endfor
  a = vertcat (a{:}); b = vertcat (b{:}); owner = vertcat (owner{:});
  [u, w] = ref_gauss (n);
  s = 3 * u .^ 2 - 2 * u .^ 3;
  ws = w .* (6 * u .* (1 - u));
  L = (b - a)';
  t = a' + s .* L;                      # n x pieces
  vals = reshape (f (t(:)), n, []);
  piece = (ws' * vals)' .* L';
  m = accumarray (owner, piece, [ni 1]) ./ diff (edges);
endfunction
