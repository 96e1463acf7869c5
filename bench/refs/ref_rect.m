## H = ref_rect (P, [A B], [DT NT], DELAY, [V CP], N)
##
## The SIR of the flat rectangular piston of anrect (sides A along x, B along y, mm) at the point
## P = [x y z] (mm), each sample the mean of the closed form over its interval
## DELAY + (k - 1/2) DT .. DELAY + (k + 1/2) DT (us), k = 0 .. NT-1: the value a discretised
## plug-in's sample tends to as its cells shrink. An NT x 1 column in m/s, times V.
##
## anrect is evaluated at arbitrary instants (one copy of the point per instant, each with its own
## delay and one sample) and averaged by ref_interval_mean with N nodes per smooth piece. The
## closed form is smooth except at the arrivals from the foot of the point (the plateau's jump)
## and from the edges and corners of the four corner rectangles (square-root edges of the
## arccosine terms): all at the distances sqrt(z^2 + a^2 + b^2), a one of 0, |A/2 - |x||,
## A/2 + |x| and b likewise in y, which are the breaks given.

function h = ref_rect (p, sides, sampling, delay, medium, n)
  dt = sampling(1); nt = sampling(2);
  c = medium(2) / 1000;                 # mm/us
  edges = delay + ((0:nt)' - 0.5) * dt;
  ax = [0, abs(sides(1)/2 - abs(p(1))), sides(1)/2 + abs(p(1))];
  ay = [0, abs(sides(2)/2 - abs(p(2))), sides(2)/2 + abs(p(2))];
  [X, Y] = meshgrid (ax, ay);
  breaks = sqrt (X(:) .^ 2 + Y(:) .^ 2 + p(3)^2) / c;
  f = @(t) anrect (repmat (p(:)', numel (t), 1), sides, [dt 1], t(:), medium);
  h = ref_interval_mean (f, edges, breaks, n);
endfunction
