// vemba_cellmodel called by name through the standalone host, as a user calls it: the setting it
// reads and writes is the process environment's VEMBA_CELL_MODEL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cell_model.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;

const char* const VARIABLE = "VEMBA_CELL_MODEL";

// Every test starts from an unset variable and leaves the environment as it found it.
class VembaCellmodel : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv(VARIABLE);
    was_set_ = value != nullptr;
    if (was_set_) saved_ = value;
    unsetenv(VARIABLE);
  }
  void TearDown() override {
    if (was_set_)
      setenv(VARIABLE, saved_.c_str(), 1);
    else
      unsetenv(VARIABLE);
  }

 private:
  bool was_set_ = false;
  std::string saved_;
};

std::string variable() {
  const char* value = std::getenv(VARIABLE);
  return value ? value : "(unset)";
}

// The one output of a call that must succeed, as text; "(none)" when the call gave none.
std::string answer(int nlhs, std::vector<const mxArray*> inputs) {
  const standalone::Call c = standalone::call("vemba_cellmodel", nlhs, inputs);
  EXPECT_FALSE(c.failed) << c.error;
  EXPECT_EQ(c.console, "");
  if (c.failed || !c.out[0]) return "(none)";
  const mxArray* a = c.out[0].get();
  EXPECT_TRUE(mxIsChar(a));
  EXPECT_EQ(mxGetM(a), 1u);
  std::vector<char> buffer(mxGetNumberOfElements(a) + 1);
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  return buffer.data();
}

std::string query(int nlhs = 1) { return answer(nlhs, {}); }
std::string set(const std::string& name, int nlhs = 1) {
  const Array text = standalone::text(name);
  return answer(nlhs, {text.get()});
}

TEST_F(VembaCellmodel, SetReturnsThePreviousModelAndRestoresIt) {
  EXPECT_EQ(query(), "point");
  EXPECT_EQ(set("footprint"), "point");
  EXPECT_EQ(query(), "footprint");
  EXPECT_EQ(variable(), "footprint");
  EXPECT_EQ(vemba::cell_model_setting(), vemba::CellModel::Footprint);
  // Setting the model in force changes nothing and returns it.
  EXPECT_EQ(set("footprint"), "footprint");
  EXPECT_EQ(set("point"), "footprint");
  EXPECT_EQ(query(), "point");
  EXPECT_EQ(variable(), "point");
}

TEST_F(VembaCellmodel, WithoutOutputsOnlyTheQueryAnswers) {
  // As the host's own settings: a bare query gives its value (ans), a setting call only sets.
  EXPECT_EQ(query(0), "point");
  EXPECT_EQ(set("footprint", 0), "(none)");
  EXPECT_EQ(query(0), "footprint");
  EXPECT_EQ(set("point", 0), "(none)");
  EXPECT_EQ(query(0), "point");
}

TEST_F(VembaCellmodel, TheEnvironmentIsTheSetting) {
  const struct {
    const char* value;
    std::string model;
  } cases[] = {
      {"footprint", "footprint"}, {"point", "point"}, {"Footprint", "point"},
      {"footprint ", "point"},    {"", "point"},      {"box", "point"},
  };
  for (const auto& c : cases) {
    setenv(VARIABLE, c.value, 1);
    EXPECT_EQ(query(), c.model) << '"' << c.value << '"';
    // The model in force is what a setting call returns; the text it writes is a model's name.
    EXPECT_EQ(set("footprint"), c.model) << '"' << c.value << '"';
    EXPECT_EQ(variable(), "footprint");
  }
}

TEST_F(VembaCellmodel, BadCallsRaiseTheirMessageAndKeepTheSetting) {
  const std::string inputs = "vemba_cellmodel takes at most one input argument!";
  const std::string outputs = "vemba_cellmodel requires at most one output argument!";
  const std::string not_string = "Argument 1 must be a string";
  const std::string unknown = "Unknown cell model! (point, footprint or exact)";
  const auto text = [](const std::string& s) { return standalone::text(s); };
  const auto none = [] { return std::vector<Array>{}; };
  const auto one = [](Array a) {
    std::vector<Array> v;
    v.push_back(std::move(a));
    return v;
  };
  const auto two = [](Array a, Array b) {
    std::vector<Array> v;
    v.push_back(std::move(a));
    v.push_back(std::move(b));
    return v;
  };
  const struct {
    int nlhs;
    std::vector<Array> in;
    std::string message;
  } cases[] = {
      {1, two(text("point"), text("point")), inputs},
      {0, two(text("footprint"), standalone::scalar(1)), inputs},
      // The input count is tested first, then the output count, then the argument.
      {2, two(text("point"), text("point")), inputs},
      {2, none(), outputs},
      {3, one(text("point")), outputs},
      {2, one(standalone::scalar(1)), outputs},
      {1, one(standalone::scalar(1)), not_string},
      {0, one(standalone::matrix(0, 0)), not_string},
      {1, one(standalone::of_class(Class::Cell, {1, 1})), not_string},
      {1, one(standalone::of_class(Class::Logical, {1, 1})), not_string},
      {1, one(standalone::of_class(Class::Uint8, {1, 5})), not_string},
      // Exact and case-sensitive.
      {1, one(text("Point")), unknown},
      {0, one(text("FOOTPRINT")), unknown},
      {1, one(text("point ")), unknown},
      {1, one(text(" footprint")), unknown},
      {1, one(text("foot")), unknown},
      {1, one(text("footprints")), unknown},
      {1, one(text("")), unknown},
      {1, one(standalone::of_class(Class::Char, {2, 5})), unknown},
      // Texts that do not fit the option buffer match nothing, even after a NUL.
      {1, one(text("point" + std::string(51, '\0'))), unknown},
      {1, one(text("footprint" + std::string(1000, 't'))), unknown},
  };
  ASSERT_EQ(set("footprint"), "point");
  for (const auto& c : cases) {
    std::vector<const mxArray*> list;
    for (const Array& a : c.in) list.push_back(a.get());
    const standalone::Call r = standalone::call("vemba_cellmodel", c.nlhs, list);
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
    for (const Array& a : r.out) EXPECT_EQ(a, nullptr);
    EXPECT_EQ(variable(), "footprint") << c.message;
  }
}

}  // namespace
