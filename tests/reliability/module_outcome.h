// What the module makes of one valid input (d strictly ascending, z without
// zeros, rho > 0, any scale), judged against the MPFR roots of the exact
// data: asked for lambda alone and for [lambda, Q], it either
//   - answers right: every eigenvalue within its bound of the true root, and
//     the eigenvectors, each column normalised, orthogonal with small
//     residuals (the bounds of accuracy_bounds.h);
//   - answers wrong: an answer outside those bounds, non-finite or not
//     interlaced with d (a silent wrong answer), or a host fault;
//   - refuses with a sorvenat:* error.
// The matrix is always diag(d) + rho*z*z' of the data as given: when
// sum z_j^2 > 1 the module may normalise z itself, but the truth does not
// change with it.
#pragma once

#include <string>

#include "tests/reliability/decomposition_checks.h"
#include "tests/reliability/secular_reference.h"

namespace sorvenat::reliability {

enum class Verdict { kRight, kWrong, kRefused };

const char* verdict_name(Verdict verdict);

struct Outcome {
  Verdict verdict = Verdict::kRight;
  // kWrong: what failed first, one of "host fault", "error without a
  // sorvenat identifier", "missing output", "not finite", "not interlacing",
  // "order-1 root", "order-2 root", "largest root", "interior root",
  // "order-2 column", "zero column", "vector residual", "orthogonality";
  // kRefused: the error's identifier.
  std::string category;
  std::string detail;  // the figures of what failed, or the error's message
  // The call that decided a wrong or refused outcome: 1 for lambda alone, 2
  // for [lambda, Q] (0 when right).
  int deciding_outputs = 0;
  bool representable = true;  // answer_representable(problem)
  // The eigenvalues of the two calls differ in some bit (both answered).
  bool values_differ = false;
  Figures values;   // lambda = sorvenat(d, z, rho)
  Figures vectors;  // [lambda, Q] = sorvenat(d, z, rho)
};

// How an answer (lambda, and Q when `vectors`) fails its bounds, as one of
// the wrong categories from "missing output" on, or "" when it is right;
// `figures` gets what was measured.
std::string answer_fault(const SecularProblem& problem, const SecularReference& reference,
                         const Decomposition& answer, bool vectors, Figures& figures);

// A refusal the module may give: sorvenat:outOfRange, and for data whose
// answer doubles cannot hold also sorvenat:rankOneOverflow.
bool refusal_allowed(const Outcome& outcome);

// Calls the module with one output and with two and classifies the pair: a
// wrong answer from either call makes the outcome wrong; otherwise a refusal
// from either makes it refused. The MPFR roots (with `reference_threads`
// workers) are computed only when some call answered.
Outcome classify_module_outcome(const SecularProblem& problem, unsigned reference_threads = 1);

}  // namespace sorvenat::reliability
