% VEMBA  Ultrasound transducer modelling: impulse responses, echoes and images.
%
%  vemba computes the spatial impulse responses (SIR) of ultrasound transducers
%  and arrays, their closed forms, the per-channel pulse-echo RF of point
%  scatterers, delay-and-sum and synthetic aperture images, and threaded
%  convolutions. Lengths are in mm, times in us, velocities and sound speeds in
%  m/s, attenuation in dB/(cm MHz). Each function has its help (help NAME), a
%  demo (demo NAME) and tests (test NAME); each _p twin runs on threads and
%  gives its serial function's results bit for bit.
%
%  Spatial impulse responses of pistons and line sources
%    vembarect       flat rectangular piston
%    vembacirc       flat circular piston (disc)
%    vembaline       line source (a strip)
%    vembarect_f     rectangular piston fired with a focusing delay law
%    vembacirc_f     circular piston fired with a focusing delay law
%    vembasphere_f   concave spherical cap (focusing bowl)
%    vembasphere_d   convex spherical cap
%    vembacylind_f   concave cylindrical transducer
%    vembacylind_d   convex cylindrical transducer
%  Spatial impulse responses of arrays (focused, steered, apodized)
%    vemba_arr_rect      array of rectangular elements (linear, phased, matrix)
%    vemba_arr_circ      array of circular elements
%    vemba_arr_cylind_f  array of concave cylindrical elements
%    vemba_arr_cylind_d  array of convex cylindrical elements
%    vemba_arr_annu      annular array
%    vemba_apodwin       the arrays' apodization windows
%  Closed forms (references)
%    anrect          rectangular piston
%    ancirc          circular piston
%    anscirc         circular piston, averaged over each sampling interval
%  Pulse-echo
%    vemba_txlaw     transmit delays and weights: focus, plane, diverging, one
%    vemba_timewin   DELAY and NT of columns that hold every arrival
%    vemba_pulse_echo  per-channel RF of a phantom of point scatterers
%    vemba_pressure  emitted pressure and the two-way field from SIRs
%  Imaging
%    vemba_das       delay-and-sum of channel data, any transmit
%    vemba_envelope  envelope and log compression
%    bfsum           delay-and-sum impulses of a point transducer
%    bfsum_arr       delay-and-sum impulses of an array of point elements
%    synfoc          synthetic aperture focusing of a B-scan
%  Signal processing on threads
%    mtconv          convolution of columns, time domain
%    mtfftconv       convolution of columns by FFT
%    mtsumfftconv    summed FFT convolutions of pages
%    mtcopy          block copy into a matrix, in place
%  Models and settings
%    vemba_att       attenuation impulse responses
%    vemba_cellmodel the cell model: point, footprint or exact
%
%  Threads
%    A twin's N_CPU threads each take an equal slice of the points (the
%    convolutions: of the columns). On a busy machine the slices wait for the
%    slowest thread, and more threads than cores can be faster: vembarect_p,
%    1,000 points, 0.02 mm cells, 15 cores: 15 threads 6.9x the serial call,
%    30 threads 9.9x, 60 threads 11.4x (bench/bench_threads.m). Try 1, 2 and 4
%    times nproc () on the job at hand.
%
%  Errors
%    Each error has an identifier vemba:NAME:KIND (err.identifier in a catch),
%    NAME the function, KIND one of
%      nargin         a wrong count of input arguments
%      nargout        too many output arguments
%      badArgument    an argument of the wrong class, size or value
%      unknownOption  an option text that is not one of its choices
%      inPlaceTarget  an in-place target that cannot be written (shared data, a
%                     slice or an element)
%      outOfBounds    the "stop" level's error of no text, after its report
%                     "SIR out of bounds (offset = N samples)" (vemba_timewin
%                     gives the DELAY and NT that hold every arrival)
%      interrupted    Ctrl-C ("CTRL-C pressed!")
%      outOfMemory    a result larger than the machine's memory
%      threads        a worker thread that could not be started or joined
%      fftw           FFTW wisdom that cannot be read, plans that cannot be made
%      internal       a check of the toolbox's own that failed
%    The texts are the functions' own, listed in each help. (Under Octave's MEX
%    interface, the MEX build's outOfBounds error has no identifier.)
%
%  Citing: citation vemba.
%
%  See also: vembarect, vemba_arr_rect, vemba_pulse_echo, vemba_das.
