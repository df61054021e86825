// The eigenvalues and (unless values_only) the eigenvectors of every page
// of a paged call, the pages shared over the call's threads with the GIL
// released: the loop of eig, exact and arrow_eig.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

#include "driver/call_context.h"
#include "eig/pages.h"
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

}  // namespace sorvenat::python
