"""Spatial impulse responses of many observation points on a Dask distributed cluster.

    from dask.distributed import Client, LocalCluster
    from vemba.distributed import sir

    client = Client(LocalCluster(n_workers=4, threads_per_worker=1))
    h = sir(client, "vembarect", P, [10, 10], [0.05, 0.05, 0.01, 2000], 0.0, [1, 1500, 0])

`sir` splits the rows of P (the observation points) into chunks, runs the named function on
each chunk as a task of the cluster and puts the columns together into the matrix that the single
call `vemba.vembarect(P, ...)` returns, bit for bit: each column of an SIR depends on its own
point (and its own delay) only. The result is assembled in memory, written into an array the
caller gives (`out=`, e.g. a numpy.memmap), or written chunk by chunk into an HDF5 dataset
(`h5=`) for fields larger than memory.

The function is named, not passed: each worker resolves it as `getattr(vemba, name)`, so vemba
must be built and importable on every worker (PYTHONPATH=build/python).

Per-point arguments. Besides P, the only argument that may hold one value per point is DELAY
(the start time of each column). Its position in the call differs between the families; DELAY_ARG
maps every SIR function to the number of its DELAY argument as the help texts number them (P is
argument 1). A DELAY of one value goes unchanged to every chunk; a DELAY of one value per point
(any shape with as many values as P has rows; a matrix's values in column-major order, as
vemba reads them) is cut with P.
For a function that the table does not know, pass `delay=N`.

Pulse-echo RF of large phantoms:

    from vemba.distributed import pulse_echo
    rf, t0 = pulse_echo(client, S, A, "rect", [0.25, 5], C, tau, [], [], [], [],
                        [0.05, 0.05, 0.01], [1, 1540, 0], w, nout=2)

`pulse_echo` cuts the scatterers at blocks of ECHO_BLOCK (the blocks vemba_pulse_echo sums in
order), runs vemba_pulse_echo on each part as a task and adds the parts' echoes in the order of
the scatterers: the RF of the single call, bit for bit.
"""

import importlib
import itertools
import os
import uuid

import numpy as np

__all__ = ["sir", "pulse_echo", "delay_argument", "DELAY_ARG", "N_CPU_ARG", "ECHO_BLOCK"]

# The number of the DELAY argument of each SIR function, as in its help text (P is argument 1).
_SINGLE = ["vembarect", "vembacirc", "vembaline", "vembarect_f", "vembacirc_f",
           "vembasphere_f", "vembasphere_d", "vembacylind_f", "vembacylind_d"]
_ARRAYS = ["vemba_arr_rect", "vemba_arr_circ", "vemba_arr_cylind_f", "vemba_arr_cylind_d"]

DELAY_ARG = {}
for _name in _SINGLE:                                   # f(P, geometry, cells, DELAY, ...)
    DELAY_ARG[_name] = DELAY_ARG[_name + "_p"] = 4
for _name in _ARRAYS:                                   # f(P, geometry, C, cells, DELAY, ...)
    DELAY_ARG[_name] = DELAY_ARG[_name + "_p"] = 5
DELAY_ARG["vemba_arr_annu"] = DELAY_ARG["vemba_arr_annu_p"] = 4   # f(P, RADII, cells, DELAY, ...)
for _name in ["anrect", "ancirc", "anscirc"]:           # f(P, geometry, [DT NT], DELAY, ...)
    DELAY_ARG[_name] = 4
DELAY_ARG["bfsum"] = 3                                  # bfsum(P, [DT NT], DELAY, CP)
DELAY_ARG["bfsum_arr"] = 4                              # bfsum_arr(P, E, [DT NT], DELAY, ...)
DELAY_ARG["vemba_att"] = 3                              # vemba_att(P, [DT NT], DELAY, [CP ALPHA])

# The number of the N_CPU argument of each threaded twin: the one after the serial function's
# required arguments (ERR_LEVEL, when given, follows it).
N_CPU_ARG = {}
for _name in _SINGLE:
    N_CPU_ARG[_name + "_p"] = 8 if _name in ("vembarect_f", "vembacirc_f") else 6
for _name in _ARRAYS:
    N_CPU_ARG[_name + "_p"] = 14
N_CPU_ARG["vemba_arr_annu_p"] = 11
del _name


def delay_argument(name):
    """The number of the DELAY argument of the SIR function `name` (P is argument 1)."""
    try:
        return DELAY_ARG[name]
    except KeyError:
        raise ValueError(f"{name} is no SIR function of observation points known to "
                         f"vemba.distributed; name the number of its DELAY argument with delay=")


def _run_chunk(module, name, points, args, keywords):
    """One task: the named function on one chunk of points. Runs on a worker."""
    result = getattr(importlib.import_module(module), name)(points, *args, **keywords)
    if isinstance(result, tuple):
        return result[0], result[1]
    return result, None


def _chunks(n, size):
    if n == 0:
        yield 0, 0
    for start in range(0, n, size):
        yield start, min(start + size, n)


def _combined_err(errs):
    """The second outputs of all chunks as one: the first that is not 0, else 0."""
    for e in errs:
        if e != 0:
            return e
    return errs[0] if errs else 0


def _open_h5(h5, dataset, shape, h5_chunk):
    """The dataset to write into, created in the h5py File or Group `h5`, or in the file at the
    path `h5` (opened for appending); returns (dataset, file to close or None)."""
    import h5py
    owned = None
    group = h5
    if isinstance(h5, (str, bytes, os.PathLike)):
        owned = group = h5py.File(h5, "a")
    try:
        if dataset in group:
            raise ValueError(f"the HDF5 file already has a dataset {dataset!r}")
        ds = group.create_dataset(dataset, shape=shape, dtype=np.float64, chunks=h5_chunk)
        # True only once every column is stored: a run that fails leaves it False.
        ds.attrs["complete"] = False
        return ds, owned
    except BaseException:
        if owned is not None:
            owned.close()
        raise


def _h5_chunk_shape(nt, no, columns):
    """HDF5 chunks of whole columns, as many of a task's columns as fit in about 4 MiB."""
    if nt == 0 or no == 0:
        return None
    width = max(1, min(columns, no, (4 << 20) // (8 * nt)))
    return (nt, width)


def sir(client, name, P, *args, chunk=1000, delay=None, threads=None, out=None, h5=None,
        dataset="sir", nout=None, cells=None, retries=0, inflight=None, progress=None,
        module="vemba"):
    """The SIR `name`(P, *args) computed on the Dask cluster of `client`, chunk by chunk.

    client    a dask.distributed Client.
    name      the function's name in the vemba module, e.g. "vembarect" or "vemba_arr_rect".
    P         no x 3 observation points; cut into chunks of `chunk` rows, one task each.
    *args     the function's further arguments, positionally, as for the single call. The DELAY
              argument (number `delay`, default DELAY_ARG[name]) is cut with P when it holds one
              value per point.
    threads   None (default): each task calls the serial function. A count k: each task calls
              the threaded twin name + "_p" with N_CPU = k (inserted at N_CPU_ARG). To call a
              twin with an N_CPU of one's own, name it and give its N_CPU among *args. vemba
              takes its calls one at a time in a process: a worker of several threads gains from
              threads=, not from running several tasks at once.
    out       None: the result is a new float64 array of shape (nt, no) in Fortran order, as
              the single call's. Else an nt x no array that receives the columns (a numpy
              array, a numpy.memmap, an h5py dataset ...); it is returned.
    h5        an h5py File or Group, or the path of an HDF5 file (created or appended to): the
              columns are written chunk by chunk, as the tasks complete, into a new float64
              dataset `dataset` of shape (nt, no); nothing larger than a few chunks is held in
              memory. Returns the h5py dataset when `h5` is a File or Group (left open), or None
              when it is a path (the file is closed at the end). The dataset's attribute
              "complete" is False until every column is stored and True after: a run that
              failed (a task's error, a lost scheduler) leaves a dataset of the full shape whose
              missing columns are zeros, and says so with "complete" False.
    nout      2: return (H, ERR), ERR the function's error value (0, or -2 / -3 when a cell
              fell out of bounds at the "warn" / "ignore" level, in any chunk), as the single
              call with nout=2 does. None or 1: H alone.
    cells     "point" or "footprint": the cell model of the discretised functions (their
              cells= keyword). Default: the model in force in this process
              (vemba.vemba_cellmodel()), so that the result is the single call's here whatever
              the workers' own setting.
    retries   how often Dask re-runs a task that raised (Client.submit's retries). vemba's own
              errors are deterministic, so the default is 0; tasks of a worker that dies are
              re-run by the scheduler whatever this says.
    inflight  how many tasks are submitted at once (default: twice the cluster's threads,
              at least 4); results are written and released as they complete.
    progress  optional callable(done, total), called after each chunk is stored.
    module    the module the workers import to resolve `name`.

    A task that fails raises its exception here (the remaining tasks are cancelled); a worker
    that dies has its tasks re-run elsewhere, and the result is the same.
    """
    if out is not None and h5 is not None:
        raise ValueError("give out= or h5=, not both")
    if nout not in (None, 1, 2):
        raise ValueError("nout must be 1 or 2")
    if int(chunk) < 1:
        raise ValueError("chunk must be at least 1")
    chunk = int(chunk)
    args = list(args)

    if threads is not None:
        if name.endswith("_p"):
            raise ValueError(f"{name} is a threaded twin: give its N_CPU among the arguments, "
                             f"not threads=")
        twin = name + "_p"
        if twin not in N_CPU_ARG:
            raise ValueError(f"{name} has no threaded twin known to vemba.distributed")
        position = N_CPU_ARG[twin] - 2          # args start at argument 2
        if len(args) < position:
            raise ValueError(f"{name} takes at least {position + 1} arguments, "
                             f"{len(args) + 1} given")
        args.insert(position, float(threads))
        name = twin

    if delay is None:
        delay = delay_argument(name)
    delay_index = int(delay) - 2
    if delay_index < 0:
        raise ValueError("delay= is the number of the DELAY argument, P being argument 1")

    points = np.asarray(P)
    no = points.shape[0] if points.ndim == 2 and points.shape[1] == 3 else None
    per_point = False
    if no is not None and delay_index < len(args):
        d = np.asarray(args[delay_index])
        if d.size != 1:
            if d.size == no:
                per_point = True
                delays = d.ravel(order="F")    # Octave's order of the elements
            else:
                no = None
    if no is not None:
        ranges = list(_chunks(no, chunk))
    else:
        # P is no point matrix, or DELAY neither one value nor one per point: one task with the
        # arguments as given, which ends as the single call does.
        ranges = [(None, None)]

    here = importlib.import_module(module)
    keywords = {}
    if nout == 2:
        keywords["nout"] = 2
    if name in getattr(here, "DISCRETISED", ()):
        keywords["cells"] = cells if cells is not None else here.vemba_cellmodel()
    elif cells is not None:
        raise ValueError(f"{name} has no cell model: cells= applies to the discretised SIRs")

    def task_args(start, stop):
        if start is None:
            return P, args
        chunk_args = list(args)
        if per_point:
            chunk_args[delay_index] = delays[start:stop].copy()
        return np.ascontiguousarray(points[start:stop]), chunk_args

    if inflight is None:
        try:
            threads_total = sum(client.nthreads().values())
        except Exception:
            threads_total = 1
        inflight = max(4, 2 * threads_total)
    inflight = max(1, int(inflight))

    from dask.distributed import as_completed

    token = uuid.uuid4().hex[:12]
    pending = iter(enumerate(ranges))
    where = {}

    def submit(count):
        """The next `count` chunks as tasks, in one message to the scheduler."""
        batch = list(itertools.islice(pending, count))
        if not batch:
            return []
        n = len(batch)
        inputs = [task_args(*rng) for _, rng in batch]
        futures = client.map(_run_chunk, [module] * n, [name] * n, [p for p, _ in inputs],
                             [a for _, a in inputs], [keywords] * n, pure=False,
                             retries=retries,
                             key=[f"vemba-{name}-{token}-{i}" for i, _ in batch])
        for fut, (_, rng) in zip(futures, batch):
            where[fut.key] = rng
        return futures

    first = submit(inflight)
    # The results are fetched in the background as the tasks complete; a task's exception is
    # raised here when its turn comes.
    queue = as_completed(first, with_results=True)
    live = set(first)

    target = out
    owned_file = None
    result_dataset = None
    errs = []
    done = 0
    nt = None
    try:
        for fut, result in queue:
            live.discard(fut)
            if isinstance(result, BaseException):     # cancelled from elsewhere
                raise result
            h, err = result
            start, stop = where.pop(fut.key)
            fut.release()
            del fut
            if len(live) <= inflight // 2:    # refill the window in batches
                more = submit(inflight - len(live))
                live.update(more)
                queue.update(more)

            if start is None:                 # the one task of a P that is no point matrix
                start = 0
                stop = no = h.shape[1] if h.ndim == 2 else 0
            if h.ndim != 2 or h.shape[1] != stop - start:
                raise RuntimeError(f"{name} returned a {h.shape} array for {stop - start} points")
            if nt is None:
                nt = h.shape[0]
                if h5 is not None:
                    target, owned_file = _open_h5(h5, dataset, (nt, no),
                                                  _h5_chunk_shape(nt, no, chunk))
                    result_dataset = target
                elif target is None:
                    target = np.empty((nt, no), dtype=np.float64, order="F")
                elif tuple(target.shape) != (nt, no):
                    raise ValueError(f"out has the shape {tuple(target.shape)}, "
                                     f"the result {(nt, no)}")
            elif h.shape[0] != nt:
                raise RuntimeError(f"{name} returned {h.shape[0]} samples for one chunk "
                                   f"and {nt} for another")
            if stop > start:
                target[:, start:stop] = h
            errs.append(err)
            done += 1
            if progress is not None:
                progress(done, len(ranges))
        if result_dataset is not None:
            result_dataset.attrs["complete"] = True
    finally:
        if live:
            client.cancel(list(live))
        if owned_file is not None:
            owned_file.close()

    if h5 is not None:
        value = None if owned_file is not None else result_dataset
    else:
        value = target
    if nout == 2:
        return value, _combined_err(errs)
    return value


# vemba_pulse_echo sums the echoes of its scatterers block by block, in blocks of this many.
ECHO_BLOCK = 4096


def _run_echo(module, name, S, A, args, keywords):
    """One task: the named pulse-echo function on one part of the scatterers; (RF, T0)."""
    rf, t0 = getattr(importlib.import_module(module), name)(S, A, *args, nout=2, **keywords)
    return rf, float(np.asarray(t0).ravel()[0])


def _window_keepers(here, S, args):
    """With attenuation every SIR of a call spans one window joined over all its scatterers:
    the scatterers that set those windows (earliest and latest first sample, longest window, for
    the transmitting and for the receiving array), to be added with amplitude 0 to every part.
    """
    shape, geom, C, tau, W, rxshape, rxgeom, rxc, sampling, material = args[:10]
    cp = float(np.asarray(material, dtype=float).ravel()[1])
    empty = lambda a: np.asarray(a).size == 0          # noqa: E731
    rxshape = shape if empty(rxshape) else rxshape
    rxgeom = geom if empty(rxgeom) else rxgeom
    rxc = C if empty(rxc) else rxc
    d_tx, _, n_tx = here.vemba_timewin(S, shape, geom, C, sampling, cp, tau, W, nout=3)
    d_rx, _, n_rx = here.vemba_timewin(S, rxshape, rxgeom, rxc, sampling, cp, nout=3)
    reached = (np.asarray(n_tx).ravel() > 0) & (np.asarray(n_rx).ravel() > 0)
    if not reached.any():
        return np.zeros((0, 3))
    rows = np.flatnonzero(reached)
    keep = set()
    for values in (np.asarray(d_tx).ravel(), np.asarray(n_tx).ravel(),
                   np.asarray(d_rx).ravel(), np.asarray(n_rx).ravel()):
        v = values[rows]
        keep.update((int(rows[np.argmin(v)]), int(rows[np.argmax(v)])))
    return S[sorted(keep)]


def pulse_echo(client, S, A, *args, threads=None, nout=None, cells=None, inflight=None,
               progress=None, module="vemba"):
    """vemba_pulse_echo(S, A, *args) computed on the Dask cluster of `client`, the scatterers
    cut into parts of ECHO_BLOCK (4096) rows, one task each.

    client    a dask.distributed Client.
    S, A      ns x 3 scatterer positions (mm) and their ns amplitudes (or [] for all 1).
    *args     arguments 3 to 13 of vemba_pulse_echo (SHAPE ... WAVELET), then WINDOW and UNITS
              if wanted, as for the single call.
    threads   None: each task calls vemba_pulse_echo. A count k: each calls vemba_pulse_echo_p
              with N_CPU = k.
    nout      2: return (RF, T0); None or 1: RF.
    cells     "point" or "footprint": the cell model; default the one in force here.
    inflight  how many tasks are submitted at once (default twice the cluster's threads, at
              least 4); progress: optional callable(done, total).

    Every part's RF (over its own window, or the caller's WINDOW) is added in the order of the
    scatterers into zeros over the window of the whole call: the single call adds its blocks'
    echoes the same way, so the result is its RF bit for bit. With attenuation the scatterers
    that set the SIR windows of the whole call go with every part at amplitude 0 (they add
    nothing and give each part the call's windows).
    """
    if nout not in (None, 1, 2):
        raise ValueError("nout must be 1 or 2")
    here = importlib.import_module(module)
    args = list(args)
    S = np.asarray(S, dtype=np.float64)
    if S.ndim != 2 or S.shape[1] != 3 or len(args) < 11:
        # Not what the parts can be cut from: the single call says what is wrong.
        return here.vemba_pulse_echo(S, A, *args, nout=nout or 1)
    ns = S.shape[0]
    A = np.ones(ns) if np.asarray(A).size == 0 else np.asarray(A, dtype=np.float64).ravel(order="F")
    name = "vemba_pulse_echo"
    call_args = list(args)
    if threads is not None:
        name = "vemba_pulse_echo_p"
        call_args.insert(11, float(threads))
    keywords = {"cells": cells if cells is not None else here.vemba_cellmodel()}
    material = np.asarray(args[9], dtype=float).ravel()
    keepers = np.zeros((0, 3))
    if material.size >= 3 and material[2] != 0:
        keepers = _window_keepers(here, S, args)
    parts = [(start, min(start + ECHO_BLOCK, ns)) for start in range(0, ns, ECHO_BLOCK)] or [(0, 0)]

    def part(start, stop):
        s = np.vstack([S[start:stop], keepers])
        a = np.concatenate([A[start:stop], np.zeros(keepers.shape[0])])
        return np.asfortranarray(s), a

    if inflight is None:
        try:
            inflight = max(4, 2 * sum(client.nthreads().values()))
        except Exception:
            inflight = 4
    inflight = max(1, int(inflight))
    from dask.distributed import as_completed

    token = uuid.uuid4().hex[:12]
    pending = iter(enumerate(parts))
    index = {}

    def submit(count):
        batch = list(itertools.islice(pending, count))
        futures = []
        for i, (start, stop) in batch:
            s, a = part(start, stop)
            fut = client.submit(_run_echo, module, name, s, a, call_args, keywords, pure=False,
                                key=f"vemba-{name}-{token}-{i}")
            index[fut.key] = i
            futures.append(fut)
        return futures

    first = submit(inflight)
    queue = as_completed(first, with_results=True)
    live = set(first)
    results = {}
    try:
        for fut, result in queue:
            live.discard(fut)
            if isinstance(result, BaseException):
                raise result
            results[index.pop(fut.key)] = result
            fut.release()
            if len(live) <= inflight // 2:
                more = submit(inflight - len(live))
                live.update(more)
                queue.update(more)
            if progress is not None:
                progress(len(results), len(parts))
    finally:
        if live:
            client.cancel(list(live))

    # The window of the whole call: the caller's, or the span of every part's.
    dt = float(np.asarray(args[8], dtype=float).ravel()[2])
    pieces = [results[i] for i in range(len(parts))]
    shaped = [rf.reshape(rf.shape[0], -1, order="F") for rf, _ in pieces]
    starts = [round(t0 / dt) for _, t0 in pieces]
    nonempty = [k for k, r in enumerate(shaped) if r.shape[0] > 0]
    given = len(args) > 11 and np.asarray(args[11]).size == 2
    if given or not nonempty:
        first_k, t0 = starts[0], pieces[0][1]
        length = shaped[0].shape[0]
    else:
        first_k = min(starts[k] for k in nonempty)
        t0 = first_k * dt
        length = max(starts[k] + shaped[k].shape[0] for k in nonempty) - first_k
    total = np.zeros((length, shaped[0].shape[1]), order="F")
    for k in nonempty:
        at = starts[k] - first_k
        total[at:at + shaped[k].shape[0]] += shaped[k]
    rf = total.reshape((length,) + pieces[0][0].shape[1:], order="F")
    return (rf, t0) if nout == 2 else rf
