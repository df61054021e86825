/*
 * Calls the module for lambda alone and for [lambda, Q] and reduces the pair to one verdict. Host
 * faults, foreign errors and unassigned outputs are looked for in both calls first, then the
 * answers are measured against the reference roots, and only then does a refusal count. The first
 * stage that finds something decides, so the order of the stages is the order of precedence, and a
 * right outcome is what remains.
 */
#include "tests/reliability/module_outcome.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "tests/reliability/accuracy_bounds.h"
#include "tests/reliability/module_solver.h"

namespace sorvenat::reliability {
namespace {

// Searching backwards from position 0 can match only at the very start, so this is a prefix test;
// the colon keeps out identifiers that merely begin with the same letters.
bool has_sorvenat_identifier(const ModuleCall& call) {
  return call.identifier.rfind("sorvenat:", 0) == 0;
}

std::string figures_text(const Figures& f) {
  char text[200];
  std::snprintf(text, sizeof text,
                "eig %.3g (root %d) | eig_n %.3g | orth %.3g (entry %.3g) | res %.3g%s",
                f.eigenvalue_error, f.worst_root, f.largest_error, f.orthogonality,
                f.orthogonality_entry, f.residual, f.zero_column ? " | zero column" : "");
  return text;
}

// How the eigenvalues fail their bounds, or "" when they meet them. NaN
// figures fail every bound.
std::string eigenvalue_fault(const Figures& f, std::size_t n) {
  if (!f.finite) return "not finite";
  if (!f.interlacing) return "not interlacing";
  // Tested ahead of the general bound, so that when both fail the category is "largest root".
  // Orders 1 and 2 skip it and are named by their order below. The negated <= matters: a plain >
  // would be false for NaN and let it pass.
  if (n >= 3 && !(f.largest_error <= largest_root_bound(n))) return "largest root";
  if (!(f.eigenvalue_error <= kEigenvalueBound)) {
    return n == 1 ? "order-1 root" : n == 2 ? "order-2 root" : "interior root";
  }
  return "";
}

// How the normalised eigenvectors fail their bounds, or "".
std::string vector_fault(const Figures& f, std::size_t n) {
  // The order of the returns sets which fault is named when several hold: order 2 first, then a
  // zero column, then the residual, then orthogonality. Orthogonality is judged here by its entry
  // figure, and a NaN there fails as well.
  const bool residual_fails = !(f.residual <= kVectorBound);
  if (!f.zero_column && !residual_fails && f.orthogonality_entry <= kVectorBound) return "";
  if (n == 2) return "order-2 column";
  if (f.zero_column) return "zero column";
  return residual_fails ? "vector residual" : "orthogonality";
}

}  // namespace

const char* verdict_name(Verdict verdict) {
  switch (verdict) {
    case Verdict::kRight:
      return "right";
    case Verdict::kWrong:
      return "wrong";
    case Verdict::kRefused:
      return "refused";
  }
  return "?";
}

std::string answer_fault(const SecularProblem& problem, const SecularReference& reference,
                         const Decomposition& answer, bool vectors, Figures& figures) {
  const std::size_t n = problem.d.size();
  // Sizes are checked before anything is measured, and in this case figures is left as the caller
  // passed it.
  if (answer.lambda.size() != n || (vectors && answer.q.size() != n * n)) {
    return "missing output";
  }
  figures = measure(problem, reference, answer, ResidualNorm::kData);
  std::string fault = eigenvalue_fault(figures, n);
  if (fault.empty() && vectors) fault = vector_fault(figures, n);
  return fault;
}

bool refusal_allowed(const Outcome& outcome) {
  // Only refusals are judged here: a wrong outcome also gives true, so the caller has to look at
  // the verdict separately.
  if (outcome.verdict != Verdict::kRefused) return true;
  if (outcome.category == "sorvenat:outOfRange") return true;
  return !outcome.representable && outcome.category == "sorvenat:rankOneOverflow";
}

Outcome classify_module_outcome(const SecularProblem& problem, unsigned reference_threads) {
  Outcome outcome;
  outcome.representable = answer_representable(problem);
  const ModuleCall calls[2] = {call_module(problem, false), call_module(problem, true)};
  const char* call_names[2] = {"lambda: ", "[lambda, Q]: "};
  // Fills the shared outcome and returns a copy of it; k = 0 is the call with one output and k = 1
  // the call with two, hence k + 1.
  auto wrong = [&](int k, std::string category, const std::string& detail) {
    outcome.verdict = Verdict::kWrong;
    outcome.deciding_outputs = k + 1;
    outcome.category = std::move(category);
    outcome.detail = call_names[k] + detail;
    return outcome;
  };

  // Both calls go through these checks before either is measured, so a host fault in the second
  // call takes precedence over a wrong lambda in the first.
  for (int k = 0; k < 2; ++k) {
    if (!calls[k].faults.empty()) return wrong(k, "host fault", calls[k].faults.front());
    if (calls[k].raised && !has_sorvenat_identifier(calls[k])) {
      return wrong(k, "error without a sorvenat identifier",
                   calls[k].identifier + ": " + calls[k].message);
    }
    if (!calls[k].raised && !calls[k].complete) {
      return wrong(k, "missing output", "an output left unassigned");
    }
  }

  std::unique_ptr<SecularReference> reference;
  for (int k = 0; k < 2; ++k) {
    if (calls[k].raised) continue;
    // Built at the first call that answered and reused for the second; when both calls raised, the
    // costly roots are never computed.
    if (!reference) reference = std::make_unique<SecularReference>(problem, 256, reference_threads);
    // A reference into the outcome, so the measured figures stay in it even when the next lines
    // return a wrong verdict.
    Figures& figures = k == 0 ? outcome.values : outcome.vectors;
    const std::string fault = answer_fault(problem, *reference, calls[k].result, k == 1, figures);
    if (!fault.empty()) return wrong(k, fault, figures_text(figures));
  }
  if (!calls[0].raised && !calls[1].raised) {
    outcome.values_differ = !same_bits(calls[0].result.lambda, calls[1].result.lambda);
  }

  // Reached only when no answer was wrong. One refusal is enough, even if the other call answered
  // right, and when both refused the one for lambda alone is reported.
  for (int k = 0; k < 2; ++k) {
    if (!calls[k].raised) continue;
    outcome.verdict = Verdict::kRefused;
    outcome.deciding_outputs = k + 1;
    outcome.category = calls[k].identifier;
    outcome.detail = call_names[k] + calls[k].message;
    return outcome;
  }
  // Both calls answered by now, so the figures of the second have been filled in.
  outcome.detail = figures_text(outcome.vectors);
  return outcome;
}

}  // namespace sorvenat::reliability
