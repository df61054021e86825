// The stand-in host's watch over a call (guard zones, the caller's inputs,
// output slots, freeing) and its fault injection.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/host_arrays.h"
#include "tests/gateway/module_fixture.h"

namespace sorvenat::test {
namespace {

host::Module& rogue() {
  static const std::unique_ptr<host::Module> opened = [] {
    std::string why;
    auto m = host::Module::open(SORVENAT_ROGUE_MODULE_PATH, why);
    if (!m) std::fprintf(stderr, "cannot open rogue module: %s\n", why.c_str());
    return m;
  }();
  if (!opened) std::abort();
  return *opened;
}

CallResult call_rogue(int mode, int nlhs = 1) {
  return rogue().call(nlhs, {ArrayValue::scalar(mode), ArrayValue::column({1.0, 2.0})});
}

bool has_fault(const CallResult& r, const std::string& part) {
  for (const auto& fault : r.faults) {
    if (fault.find(part) != std::string::npos) return true;
  }
  return false;
}

// The peak counts the two inputs (1 + 2 doubles) and the three columns made
// (3 + 4 + 5 doubles), all live at the end of the call, over what was live
// before it.
TEST(HostChecks, CleanCallFreesEverythingItMade) {
  const int live_before = mxh_live_count();
  const std::int64_t bytes_before = mxh_live_bytes();
  const CallResult r = call_rogue(0);
  EXPECT_TRUE(r.faults.empty());
  EXPECT_EQ(r.arrays_created, 3);
  ASSERT_TRUE(r.outputs[0]);
  EXPECT_EQ(r.outputs[0]->rows, 3);
  EXPECT_EQ(r.peak_array_bytes, bytes_before + 8 * (3 + 12));
  EXPECT_EQ(mxh_live_count(), live_before);
  EXPECT_EQ(mxh_live_bytes(), bytes_before);
}

TEST(HostChecks, FaultsOfTheModuleAreCaught) {
  struct Case {
    int mode;
    const char* fault;
  };
  for (const Case& c : {Case{1, "guard zone overwritten"}, Case{2, "guard zone overwritten"},
                        Case{3, "input 2 was changed"}, Case{4, "assigned beyond nlhs"},
                        Case{6, "hidden lengths 13 and 1 for strings of 13 and 13 characters"}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_TRUE(has_fault(call_rogue(c.mode), c.fault));
  }
  EXPECT_TRUE(has_fault(call_rogue(4, 0), "output slot 2 assigned beyond nlhs"));
}

// A raised error leaves the module for good (the array it would make after
// the error call never is): no output reaches the caller, and every array
// made during the call is freed, the assigned one included.
TEST(HostChecks, RaisedErrorAbortsTheCallAndDiscardsOutputs) {
  const int live_before = mxh_live_count();
  for (int repeat = 0; repeat < 2; ++repeat) {  // the jump point is set afresh each call
    const CallResult r = call_rogue(5);
    EXPECT_TRUE(r.faults.empty());
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.error_text(), "rogue:raised: raised after making arrays");
    EXPECT_EQ(r.arrays_created, 2);
    EXPECT_FALSE(r.outputs[0]);
    EXPECT_EQ(mxh_live_count(), live_before);
  }
  EXPECT_TRUE(call_rogue(0).faults.empty());
}

// The real module with the k-th of its six creations failing: an error with
// nothing assigned and nothing left behind; the host never hands out a
// broken array.
TEST(HostChecks, FailedCreationIsReportedByTheModule) {
  const std::vector<ArrayValue> inputs = problem({0.0, 1.0, 2.0, 3.0}, {0.5, 0.5, 0.5, 0.5}, 1.0);
  const int live_before = mxh_live_count();
  for (const int nlhs : {1, 2}) {
    for (int k = 1; k <= 6; ++k) {
      SCOPED_TRACE(::testing::Message() << "nlhs " << nlhs << ", creation " << k << " fails");
      const CallResult r = call_module(nlhs, inputs, {.fail_creation = k, .entry_control = {}});
      EXPECT_TRUE(r.raised);
      EXPECT_EQ(r.identifier, "sorvenat:arrayCreationFailed");
      EXPECT_EQ(r.arrays_created, k);
      for (const auto& output : r.outputs) EXPECT_FALSE(output.has_value());
      EXPECT_EQ(mxh_live_count(), live_before);
    }
    const CallResult r = call_module(nlhs, inputs, {.fail_creation = 7, .entry_control = {}});
    EXPECT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(r.arrays_created, 6);
  }
}

}  // namespace
}  // namespace sorvenat::test
