/*
 * Translates cell models to and from their names and keeps the chosen one as text in the process
 * environment, where an unset or unknown name reads back as the point model.
 */
#include "cell_model.h"

#include <cstdlib>
#include <cstring>

namespace vemba {

namespace {
const char* const VARIABLE = "VEMBA_CELL_MODEL";
}

const char* cell_model_name(CellModel m) {
  return m == CellModel::Footprint ? "footprint" : m == CellModel::Exact ? "exact" : "point";
}

bool cell_model_named(const char* name, CellModel& m) {
  if (std::strcmp(name, "point") == 0) {
    m = CellModel::Point;
    return true;
  }
  if (std::strcmp(name, "footprint") == 0) {
    m = CellModel::Footprint;
    return true;
  }
  if (std::strcmp(name, "exact") == 0) {
    m = CellModel::Exact;
    return true;
  }
  return false;
}

CellModel cell_model_setting() {
  const char* value = std::getenv(VARIABLE);
  CellModel m = CellModel::Point;
  // The null test must come first, since strcmp cannot take an unset variable's null pointer.
  if (value && cell_model_named(value, m)) return m;
  return CellModel::Point;
}

void set_cell_model(CellModel m) { setenv(VARIABLE, cell_model_name(m), 1); }

}  // namespace vemba
