// The eigenvalues and (unless values_only) the eigenvectors of every page
// of a paged call, the pages shared over the call's threads with the GIL
// released: the loop of eig, exact and arrow_eig, real or complex.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>
#include <span>

#include "driver/call_context.h"
#include "eig/pages.h"
#include "eig/rank_one_eig.h"
#include "python/arrays.h"
#include "python/call.h"
#include "python/errors.h"
#include "python/paged_inputs.h"

namespace sorvenat::python {

// solve_page(page_context, k, lambda, q) solves page k into lambda (order
// values) and q (order columns of order Entry values, null for values
// only), returning its EigStatus; Entry is double, or std::complex<double>
// for a complex z. Returns w, or the tuple (w, v).
template <class Entry, class SolvePage>
py::object solve_stack(const CallContext& context, const PagedInputs& in, bool values_only,
                       const SolvePage& solve_page) {
  py::array_t<double> w = new_eigenvalues(in);
  py::array q;
  if (!values_only) q = new_eigenvector_pages(in);
  double* lambda = w.mutable_data();
  Entry* q_data = values_only ? nullptr : static_cast<Entry*>(q.mutable_data());
  const std::int64_t order = in.order;
  if (order * in.pages > 0) {
    const PagePlan plan = plan_pages(context, in.order, in.pages);
    const PageFailure failed = without_gil([&] {
      return solve_pages(in.pages, plan.threads, [&](std::int64_t k) {
        return solve_page(plan.page_context, k, lambda + k * order,
                          values_only ? nullptr : q_data + k * order * order);
      });
    });
    if (failed.status != EigStatus::kOk) fail_status(failed.status, page_text(in, failed.page));
  }
  if (values_only) return w;
  return py::make_tuple(w, columns_as_matrices(q));
}

// The pages of a problem whose z may be complex: real_solve for a real z,
// complex_solve for a complex one (rank_one_eig and hermitian_eig, or
// arrowhead_eig and hermitian_arrowhead_eig).
template <class RealSolve, class ComplexSolve>
py::object solve_weighted_stack(const CallContext& context, const PagedInputs& in, bool values_only,
                                EigAccuracy accuracy, const RealSolve& real_solve,
                                const ComplexSolve& complex_solve) {
  const auto n = static_cast<std::size_t>(in.n);
  const auto order = static_cast<std::size_t>(in.order);
  const auto d = [&](std::int64_t k) { return std::span<const double>(in.d_of(k), n); };
  if (in.complex) {
    return solve_stack<std::complex<double>>(
        context, in, values_only,
        [&](const CallContext& page_context, std::int64_t k, double* lambda,
            std::complex<double>* q) {
          return complex_solve(page_context, d(k),
                               std::span<const std::complex<double>>(in.zc_of(k), n), in.rho_of(k),
                               std::span<double>(lambda, order), q, in.order, accuracy);
        });
  }
  return solve_stack<double>(
      context, in, values_only,
      [&](const CallContext& page_context, std::int64_t k, double* lambda, double* q) {
        return real_solve(page_context, d(k), std::span<const double>(in.z_of(k), n), in.rho_of(k),
                          std::span<double>(lambda, order), q, in.order, accuracy);
      });
}

}  // namespace sorvenat::python
