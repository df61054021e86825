// sorvenat_update through the stand-in host: the outputs each nlhs gives,
// the forms of rho and of the empty problem, the module's bits against the
// library's, and accuracy against the dense solver of the updated matrix.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "tests/support/module_calls.h"
#include "tests/update/update_problems.h"
#include "update/rank_k_update.h"

namespace sorvenat::test {
namespace {

using host::ArrayValue;
using host::CallResult;

CallResult call_update(int nlhs, const std::vector<ArrayValue>& inputs) {
  return sorvenat::testing::call_module_file(SORVENAT_UPDATE_MODULE_PATH, nlhs, inputs);
}

std::vector<ArrayValue> inputs_of(const UpdateProblem& p, ArrayValue rho) {
  return {ArrayValue::column(p.lambda0), ArrayValue::matrix(p.n, p.n, p.u0),
          ArrayValue::matrix(p.n, p.k, p.v), std::move(rho)};
}

std::vector<ArrayValue> inputs_of(const UpdateProblem& p) {
  return inputs_of(p, ArrayValue::row(p.rho));
}

using sorvenat::testing::bits;

// The library's answer for the same problem.
void library_answer(const UpdateProblem& p, std::vector<double>& lambda, std::vector<double>* u) {
  lambda.assign(static_cast<std::size_t>(p.n), 0.0);
  if (u != nullptr) u->assign(static_cast<std::size_t>(p.n) * p.n, 0.0);
  update::UpdateArrays a;
  a.n = p.n;
  a.k = p.k;
  a.lambda0 = p.lambda0.data();
  a.u0 = p.u0.data();
  a.v = p.v.data();
  a.rho = p.rho.data();
  a.lambda = lambda.data();
  a.u = u != nullptr ? u->data() : nullptr;
  ASSERT_EQ(update::rank_k_update(CallContext{}, a).status, EigStatus::kOk);
}

TEST(UpdateCalls, OutputsPerNlhsAreTheLibrarysBits) {
  const UpdateProblem p = family_problem("distinct", 9, 2, 4);
  std::vector<double> lambda, lambda_values, u;
  library_answer(p, lambda, &u);
  library_answer(p, lambda_values, nullptr);
  for (const int nlhs : {0, 1, 2}) {
    SCOPED_TRACE("nlhs " + std::to_string(nlhs));
    const CallResult r = call_update(nlhs, inputs_of(p));
    ASSERT_FALSE(r.raised) << r.error_text();
    ASSERT_TRUE(r.outputs[0]);
    EXPECT_EQ(r.outputs[0]->rows, 9);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(bits(r.outputs[0]->real), bits(nlhs == 2 ? lambda : lambda_values));
    if (nlhs == 2) {
      ASSERT_TRUE(r.outputs[1]);
      EXPECT_EQ(r.outputs[1]->rows, 9);
      EXPECT_EQ(r.outputs[1]->cols, 9);
      EXPECT_EQ(bits(r.outputs[1]->real), bits(u));
    }
    // Nothing n-by-n is made without vectors.
    if (nlhs < 2) {
      for (const auto& shape : r.created_shapes) EXPECT_EQ(shape.second, 1);
    }
  }
}

// A scalar rho serves every term; a row or a column of k values is the
// same; lambda0 as a row is lambda0 as a column.
TEST(UpdateCalls, FormsOfRhoAndLambda0) {
  UpdateProblem p = family_problem("repeated", 8, 3, 2);
  p.rho.assign(3, 0.75);
  const CallResult reference = call_update(2, inputs_of(p));
  ASSERT_FALSE(reference.raised) << reference.error_text();
  std::vector<std::vector<ArrayValue>> forms = {inputs_of(p, ArrayValue::scalar(0.75)),
                                                inputs_of(p, ArrayValue::column(p.rho))};
  forms.push_back(inputs_of(p));
  forms.back()[0] = ArrayValue::row(p.lambda0);
  for (const auto& inputs : forms) {
    const CallResult r = call_update(2, inputs);
    ASSERT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(bits(r.outputs[0]->real), bits(reference.outputs[0]->real));
    EXPECT_EQ(bits(r.outputs[1]->real), bits(reference.outputs[1]->real));
  }
}

// n = 0 gives empty outputs of the right shapes; k = 0 sorts lambda0.
TEST(UpdateCalls, EmptyProblemsAndNoTerms) {
  const ArrayValue empty = ArrayValue::matrix(0, 0, {});
  for (const auto& v : {empty, ArrayValue::matrix(0, 3, {})}) {
    const CallResult r = call_update(2, {empty, empty, v, ArrayValue::scalar(1.0)});
    ASSERT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(r.outputs[0]->rows, 0);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(r.outputs[1]->rows, 0);
    EXPECT_EQ(r.outputs[1]->cols, 0);
  }
  const std::vector<double> u0 = {0.6, 0.8, -0.8, 0.6};
  const CallResult r =
      call_update(2, {ArrayValue::column({3.0, -1.0}), ArrayValue::matrix(2, 2, u0),
                      ArrayValue::matrix(2, 0, {}), ArrayValue::matrix(0, 0, {})});
  ASSERT_FALSE(r.raised) << r.error_text();
  EXPECT_EQ(r.outputs[0]->real, (std::vector<double>{-1.0, 3.0}));
  EXPECT_EQ(r.outputs[1]->real, (std::vector<double>{-0.8, 0.6, 0.6, 0.8}));
}

// The families through the module, both outputs, against the dense solver.
TEST(UpdateCalls, FamiliesMatchTheDenseSolver) {
  for (const char* family : {"distinct", "low_rank", "repeated", "subspace", "downdate"}) {
    for (const int k : {1, 3}) {
      const UpdateProblem p = family_problem(family, 60, k, 9);
      SCOPED_TRACE(p.name);
      const CallResult r = call_update(2, inputs_of(p));
      ASSERT_FALSE(r.raised) << r.error_text();
      const UpdateFigures f = measure(p, r.outputs[0]->real, r.outputs[1]->real);
      EXPECT_TRUE(f.ascending);
      if (f.wide_reference) {
        EXPECT_LE(f.eigenvalues, 32.0);
      }
      EXPECT_LE(f.residual, 10.0);
      EXPECT_LE(f.orthogonality, 10.0);
    }
  }
}

}  // namespace
}  // namespace sorvenat::test
