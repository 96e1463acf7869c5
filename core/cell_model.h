// How a discretised surface's cell adds into the SIR column: the cell model, one setting for every
// plug-in of the process.
//
//   point      the whole cell at the sample nearest to the arrival time of its centre (the
//              default);
//   footprint  the cell shared among the sampling intervals that its arrival times overlap: over
//              a cell of sides du and dv the arrival time is, to first order, t0 + tu * p + tv * q
//              with p and q uniform in -1/2 .. 1/2 (tu and tv the time's gradient along the cell's
//              sides times the sides), so its times spread as a trapezoid, and sample i (the mean
//              over i - 1/2 .. i + 1/2 samples) receives the share of the trapezoid in that
//              interval.
//
// Every plug-in is a loadable file of its own with its own copy of the core, so the setting lives
// where all of them see it: the process environment, variable VEMBA_CELL_MODEL ("point" or
// "footprint"; unset, or any other value, is "point"). A plug-in reads it once per call, on the
// host's thread, before any worker starts.
#pragma once

namespace vemba {

enum class CellModel { Point, Footprint, Exact };

// The name of a model: "point", "footprint" or "exact".
const char* cell_model_name(CellModel m);
// The model named name (exact, lower case), or false.
bool cell_model_named(const char* name, CellModel& m);

// The process-wide setting as it stands.
CellModel cell_model_setting();
// Sets the process-wide setting.
void set_cell_model(CellModel m);

}  // namespace vemba
