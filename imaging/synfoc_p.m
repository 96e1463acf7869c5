##  IMG = synfoc_p(B, T, DELAY, DT, CP, P, A, N_CPU)
##
##  synfoc with the observation points shared out among N_CPU worker threads: the same image,
##  bit for bit, in a fraction of the time on a many-core machine. See help synfoc for the
##  reconstruction and arguments 1 to 7.
##
##  Inputs
##    B, T, DELAY, DT, CP, P, A   as for synfoc.
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##
##  Output
##    IMG        no x 1 column of image values.
##
##  Errors: those of synfoc with the name synfoc_p ("synfoc_p requires 8 input arguments!",
##  "Too many output arguments for synfoc_p!"), and "Argument 8 must be a scalar!", "Argument 8
##  must be larger or equal to 1 (min number of CPUs)!".
##
##  Ctrl-C stops every thread after its current point; each prints "Thread for observation
##  points i -> j bailing out!" and the call ends with the error "CTRL-C pressed!".
##
##  Example
##    dt = 0.025; cp = 1500; xs = (-20:0.1:20)';
##    T = [xs, zeros(size(xs)), zeros(size(xs))];
##    B = zeros(2000, rows(T));
##    k = round(2 * sqrt(xs.^2 + 20^2) / cp * 1000 / dt);
##    B(sub2ind(size(B), k + 1, (1:rows(T))')) = 1;
##    [X, Z] = meshgrid(-5:0.05:5, 15:0.05:25);
##    img = synfoc_p(B, T, 0, dt, cp, [X(:), zeros(numel(X), 1), Z(:)], 10, nproc());
##    imagesc(-5:0.05:5, 15:0.05:25, reshape(img, size(X))); axis image;
##
##  See also: synfoc.
