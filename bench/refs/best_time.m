## T = best_time (F, REPEATS): the shortest wall time of REPEATS calls of F (s).
function best = best_time (f, repeats)
  best = Inf;
  for r = 1:repeats
    tic; f (); best = min (best, toc);
  endfor
endfunction
