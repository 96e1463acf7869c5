// What the plug-in tests share: argument lists built from plain values, calls by name through the
// standalone host, and bitwise comparison of results.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cell_model.h"
#include "standalone.h"

namespace testing_calls {

// The process-wide cell model set for a scope, and put back as it was at its end.
class CellModelScope {
 public:
  explicit CellModelScope(vemba::CellModel m) : old_(vemba::cell_model_setting()) {
    vemba::set_cell_model(m);
  }
  ~CellModelScope() { vemba::set_cell_model(old_); }
  CellModelScope(const CellModelScope&) = delete;
  CellModelScope& operator=(const CellModelScope&) = delete;

 private:
  vemba::CellModel old_;
};

using standalone::Array;

// One call's inputs, built from plain values; a test replaces or appends what it needs.
struct Inputs {
  std::vector<Array> args;

  Inputs() = default;
  // The five arguments of a single-element SIR plug-in: points (no x 3, given column by column),
  // geometry, sampling, delay and material.
  Inputs(const std::vector<double>& points, std::vector<double> geometry,
         std::vector<double> sampling, std::vector<double> delay, std::vector<double> material) {
    args.push_back(standalone::matrix(points.size() / 3, 3, points));
    args.push_back(standalone::matrix(1, geometry.size(), geometry));
    args.push_back(standalone::matrix(1, sampling.size(), sampling));
    args.push_back(standalone::matrix(delay.size(), 1, delay));
    args.push_back(standalone::matrix(1, material.size(), material));
  }
  Inputs& add(Array a) & {
    args.push_back(std::move(a));
    return *this;
  }
  Inputs&& add(Array a) && { return std::move(add(std::move(a))); }
  Inputs& set(std::size_t k, Array a) & {
    args.at(k) = std::move(a);
    return *this;
  }
  Inputs&& set(std::size_t k, Array a) && { return std::move(set(k, std::move(a))); }
  Inputs& drop() & {
    args.pop_back();
    return *this;
  }
  Inputs&& drop() && { return std::move(drop()); }
  std::vector<const mxArray*> list() const {
    std::vector<const mxArray*> v;
    for (const Array& a : args) v.push_back(a.get());
    return v;
  }
};

// A 1 x n and an n x 1 matrix of the values.
inline Array row(const std::vector<double>& v) { return standalone::matrix(1, v.size(), v); }
inline Array col(const std::vector<double>& v) { return standalone::matrix(v.size(), 1, v); }

// The first output of a call that must succeed.
inline std::vector<double> run_ok(const std::string& name, const Inputs& in, int nlhs = 1) {
  const standalone::Call c = standalone::call(name, nlhs, in.list());
  EXPECT_FALSE(c.failed) << name << ": " << c.error;
  return c.failed ? std::vector<double>{} : standalone::values(c.out[0].get());
}

inline bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Runs the call while another thread asks for an interrupt some time after the call started
// (150 ms unless given): by raising SIGINT (the guard's handler runs on that thread) or as an
// interactive host's Ctrl-C.
inline standalone::Call interrupted_call(
    const std::string& name, const Inputs& in, bool by_signal,
    std::chrono::milliseconds after = std::chrono::milliseconds(150)) {
  std::atomic<bool> done{false};
  std::thread user([&] {
    std::this_thread::sleep_for(after);
    if (done) return;
    if (by_signal)
      std::raise(SIGINT);
    else
      standalone::request_interrupt();
  });
  standalone::Call c = standalone::call(name, 1, in.list());
  done = true;
  user.join();
  return c;
}

}  // namespace testing_calls
