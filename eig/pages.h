// Many independent problems ("pages") in one call, shared over threads.
//
// The default plan counts threads by the (root, pole) pairs of the work,
// n^2 per page, so the pages are planned as one problem of order n*sqrt(p)
// (the same pairs), never more threads than pages. A call that asks for t
// threads gets them over its pages, each page then solved on one. A page
// large enough for threads of its own by the default plan gets the call's
// threads inside its solver, and the pages then run one after the other.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/call_context.h"
#include "driver/parallel_for.h"
#include "eig/rank_one_eig.h"
#include "solver/types.h"

namespace sorvenat {

// The threads over the pages (1: one after the other) and the context each
// page is solved under.
struct PagePlan {
  int threads = 1;
  CallContext page_context;
};

PagePlan plan_pages(const CallContext& context, index_t n, std::int64_t pages);

// The first page (0-based) that failed and how; page = the count for none.
struct PageFailure {
  std::int64_t page = 0;
  EigStatus status = EigStatus::kOk;
};

// solve_page(k) for k = 0 .. count - 1, each returning its EigStatus, on
// `threads` threads, each a contiguous block of pages (so that threads share
// at most the cache lines at the ends of their blocks). The first page that
// failed decides, whatever the threads' order. Rethrows what a page throws.
template <class SolvePage>
PageFailure solve_pages(std::int64_t count, int threads, const SolvePage& solve_page) {
  std::vector<EigStatus> status(static_cast<std::size_t>(count), EigStatus::kOk);
  parallel_for(threads, [&](int t) {
    const std::int64_t first = count * t / threads;
    const std::int64_t last = count * (t + 1) / threads;
    for (std::int64_t k = first; k < last; ++k) status[static_cast<std::size_t>(k)] = solve_page(k);
  });
  for (std::int64_t k = 0; k < count; ++k) {
    if (status[static_cast<std::size_t>(k)] != EigStatus::kOk) {
      return {k, status[static_cast<std::size_t>(k)]};
    }
  }
  return {count, EigStatus::kOk};
}

}  // namespace sorvenat
