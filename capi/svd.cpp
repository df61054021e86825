// sorvenat_svd_update, sorvenat_svd_insert, sorvenat_svd_delete: the SVD
// changes of svd/svd_modify.h behind the checks of their arguments, the
// values (svd/svd_checks.h) and the copy of the results to the caller's
// leading dimensions.
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string>

#include "capi/arguments.h"
#include "capi/call_guard.h"
#include "capi/call_options.h"
#include "capi/messages.h"
#include "svd/svd_checks.h"
#include "svd/svd_modify.h"

namespace sorvenat::capi {
namespace {

// kUpdate keeps the shape; the other two change one axis by one.
enum class Change { kUpdate, kInsert, kDelete };

// The caller's SVD, the rank and where the results go.
struct SvdCall {
  // The entry points fill this by position, and many neighbours share a type, so a swapped pair
  // still compiles. Keep the order here and in their initializers the same.
  std::ptrdiff_t m, n, r;
  const double* u;
  std::ptrdiff_t ldu;
  const double* s;
  const double* v;
  std::ptrdiff_t ldv;
  std::ptrdiff_t rank;
  double* u_new;
  std::ptrdiff_t ldu_new;
  double* s_new;
  double* v_new;
  std::ptrdiff_t ldv_new;
  std::ptrdiff_t* r_new;
};

// The change: its kind, axis and index, and its data (x, or a and b).
struct ChangeData {
  // axis 1 means a column and 0 a row. An update uses first and second, an insertion only first, a
  // deletion neither.
  Change kind;
  int axis;
  std::ptrdiff_t index;
  const double* first;
  const double* second;
};

// The smallest leading dimension allowed for that many rows; it is 1 even for an empty matrix.
std::ptrdiff_t rows_of(std::ptrdiff_t rows) {
  return std::max<std::ptrdiff_t>(1, rows);
}

// The new shape (m', n').
std::pair<std::ptrdiff_t, std::ptrdiff_t> new_shape(const SvdCall& c, const ChangeData& d) {
  // For a 5-by-3 matrix, inserting a row gives 6-by-3 and deleting a column gives 5-by-2.
  const std::ptrdiff_t step = d.kind == Change::kInsert ? 1 : d.kind == Change::kDelete ? -1 : 0;
  if (d.kind == Change::kUpdate) return {c.m, c.n};
  return d.axis == 1 ? std::pair{c.m, c.n + step} : std::pair{c.m + step, c.n};
}

// The number of singular triplets the changed matrix has, which bounds the rank and sizes the
// outputs. The casts are sound only after check_svd_arguments has bounded m and n; r is at most
// the smaller of them.
index_t triplet_count(const SvdCall& c, const ChangeData& d) {
  const auto m = static_cast<index_t>(c.m);
  const auto n = static_cast<index_t>(c.n);
  const auto r = static_cast<index_t>(c.r);
  switch (d.kind) {
    case Change::kUpdate:
      return svd::updated_count(m, n, r);
    case Change::kInsert:
      return svd::inserted_count(m, n, r, d.axis);
    case Change::kDelete:
      break;
  }
  return svd::removed_count(m, n, r, d.axis);
}

// Before any value is read, in this order: the form (sizes, leading
// dimensions, axis), the orders, the index, the rank, the outputs, the
// inputs' pointers.
int check_svd_arguments(const SvdCall& c, const ChangeData& d) {
  // r_new is required even when the result is empty, because the number of triplets is always
  // reported through it on success.
  if (c.r_new == nullptr || c.m < 0 || c.n < 0 || c.r < 0 || c.r > std::min(c.m, c.n)) {
    return SORVENAT_INVALID_ARGUMENT;
  }
  if (c.ldu < rows_of(c.m) || c.ldv < rows_of(c.n)) return SORVENAT_INVALID_ARGUMENT;
  if (d.kind != Change::kUpdate && d.axis != 0 && d.axis != 1) return SORVENAT_INVALID_ARGUMENT;
  // One below the largest index_t, so that an insertion's m + 1 or n + 1 still fits.
  constexpr std::ptrdiff_t kMaxOrder = std::numeric_limits<index_t>::max() - 1;
  if (c.m > kMaxOrder || c.n > kMaxOrder) return SORVENAT_ORDER_TOO_LARGE;
  if (!addressable(c.m, c.r, c.ldu) || !addressable(c.n, c.r, c.ldv)) {
    return SORVENAT_INVALID_ARGUMENT;
  }
  const std::ptrdiff_t length = d.axis == 1 ? c.n : c.m;
  // An insertion may also go behind the last row or column. With three columns, index 0 to 3 can
  // be inserted at but only 0 to 2 deleted. Deleting from an empty axis makes last -1, so every
  // index is refused.
  const std::ptrdiff_t last = d.kind == Change::kInsert ? length : length - 1;
  if (d.kind != Change::kUpdate && (d.index < 0 || d.index > last)) {
    return fail(SORVENAT_INDEX_OUT_OF_RANGE, "index is " + std::to_string(d.index) +
                                                 "; expected 0 to " + std::to_string(last) +
                                                 (d.axis == 1 ? " (a column)." : " (a row)."));
  }
  const index_t count = triplet_count(c, d);
  if (c.rank < 0 || c.rank > count) {
    return fail(SORVENAT_RANK_OUT_OF_RANGE, "rank is " + std::to_string(c.rank) +
                                                "; expected 0 (all) to " + std::to_string(count) +
                                                ", the triplets the new matrix has.");
  }
  const auto [m_new, n_new] = new_shape(c, d);
  // Rank 0 stands for all triplets, so the outputs must then have room for count columns. If count
  // is 4, a rank of 2 needs two columns and a rank of 0 needs four.
  const std::ptrdiff_t keep = c.rank > 0 ? c.rank : count;
  if (c.ldu_new < rows_of(m_new) || c.ldv_new < rows_of(n_new)) return SORVENAT_INVALID_ARGUMENT;
  if (!addressable(m_new, keep, c.ldu_new) || !addressable(n_new, keep, c.ldv_new)) {
    return SORVENAT_INVALID_ARGUMENT;
  }
  // The result pointers may be null when nothing would be written through them: all three when no
  // triplet is kept, u_new or v_new when its matrix has no rows.
  if (keep > 0 && (c.s_new == nullptr || (m_new > 0 && c.u_new == nullptr) ||
                   (n_new > 0 && c.v_new == nullptr))) {
    return SORVENAT_INVALID_ARGUMENT;
  }
  // A rank-zero input needs no arrays. No test of m or n is needed here, since r > 0 and r <=
  // min(m, n) make both positive.
  if (c.r > 0 && (c.u == nullptr || c.s == nullptr || c.v == nullptr)) {
    return SORVENAT_INPUT_UNREADABLE;
  }
  const std::ptrdiff_t x_length = d.axis == 1 ? c.m : c.n;  // a column has m, a row n
  if (d.kind == Change::kInsert && x_length > 0 && d.first == nullptr) {
    return SORVENAT_INPUT_UNREADABLE;
  }
  // An update's first vector has m elements and its second n; each may be null only when its
  // length is zero.
  if (d.kind == Change::kUpdate &&
      ((c.m > 0 && d.first == nullptr) || (c.n > 0 && d.second == nullptr))) {
    return SORVENAT_INPUT_UNREADABLE;
  }
  return SORVENAT_OK;
}

// kOverflow leaves the switch and takes the last return.
int code_of(svd::SvdFault fault) {
  switch (fault) {
    case svd::SvdFault::kNone:
      return SORVENAT_OK;
    case svd::SvdFault::kNotFinite:
      return SORVENAT_NOT_FINITE;
    case svd::SvdFault::kNegativeSingularValue:
      return SORVENAT_NEGATIVE_SINGULAR_VALUE;
    case svd::SvdFault::kNotOrthonormal:
      return SORVENAT_NOT_ORTHONORMAL;
    case svd::SvdFault::kOverflow:
      break;
  }
  return SORVENAT_RANK_ONE_OVERFLOW;
}

// The columns of x lie rows apart, those of out ld apart. With rows = 3 and ld = 5, column 2 goes
// from x[6..8] to out[10..12]. With no rows nothing is touched, so out may be null.
void copy_columns(const svd::Values& x, std::ptrdiff_t rows, std::ptrdiff_t cols, double* out,
                  std::ptrdiff_t ld) {
  for (std::ptrdiff_t j = 0; j < cols && rows > 0; ++j) {
    std::copy_n(x.begin() + j * rows, rows, out + j * ld);
  }
}

// Checks the arguments before the options, so a call wrong in both gets the argument's code. The
// values are read only after that, first by check_svd_values and then by the solver.
int solve_svd(const sorvenat_options* options, const SvdCall& c, const ChangeData& d) {
  if (const int code = check_svd_arguments(c, d)) return code;
  svd::SvdInput in;
  in.m = static_cast<index_t>(c.m);
  in.n = static_cast<index_t>(c.n);
  in.r = static_cast<index_t>(c.r);
  in.u = c.u;
  in.ldu =
      static_cast<index_t>(std::min<std::ptrdiff_t>(c.ldu, std::numeric_limits<index_t>::max()));
  in.s = c.s;
  in.v = c.v;
  in.ldv =
      static_cast<index_t>(std::min<std::ptrdiff_t>(c.ldv, std::numeric_limits<index_t>::max()));
  // The leading dimensions were clamped to index_t's range above, so a difference means that the
  // caller's value doesn't fit. It is refused, as the solver would otherwise step through the
  // columns with a wrong stride.
  if (in.ldu != c.ldu || in.ldv != c.ldv) return SORVENAT_ORDER_TOO_LARGE;
  CallContext context;
  if (const int code = context_of(options, context)) return code;
  const int threads = svd::svd_threads(context, in);
  const auto data_length = [&](bool left) { return static_cast<std::size_t>(left ? in.m : in.n); };
  std::span<const double> first;
  std::span<const double> second;
  if (d.kind == Change::kUpdate) {
    first = {d.first, data_length(true)};
    second = {d.second, data_length(false)};
  } else if (d.kind == Change::kInsert) {
    // An inserted column has m elements and an inserted row n. For a deletion both spans stay
    // empty.
    first = {d.first, data_length(d.axis == 1)};
  }
  if (const int code = code_of(svd::check_svd_values(in, first, second, threads))) return code;
  // Passed on as the caller gave it, with 0 still standing for all triplets, unlike the resolved
  // keep in check_svd_arguments.
  const auto keep = static_cast<index_t>(c.rank);
  const auto index = static_cast<index_t>(d.index);
  svd::SvdOutput out;
  switch (d.kind) {
    case Change::kUpdate:
      out = svd::svd_update(context, in, d.first, d.second, keep);
      break;
    case Change::kInsert:
      out = svd::svd_insert(context, in, d.first, d.axis, index, keep);
      break;
    case Change::kDelete:
      out = svd::svd_remove(context, in, d.axis, index, keep);
      break;
  }
  // The results are in the solver's own storage and the inputs are no longer read, so the caller's
  // output arrays may overlap its inputs. It also means that a failed call leaves u_new, s_new and
  // v_new as they were.
  copy_columns(out.u, out.m, out.r, c.u_new, c.ldu_new);
  copy_columns(out.v, out.n, out.r, c.v_new, c.ldv_new);
  std::copy(out.s.begin(), out.s.end(), c.s_new);
  *c.r_new = out.r;
  return SORVENAT_OK;
}

int run(const sorvenat_options* options, const SvdCall& c, const ChangeData& d) {
  const int code = code_of_call([&] { return solve_svd(options, c, d); });
  // A failed call reports zero triplets. The null test is needed because a null r_new is itself
  // one of the refusals that lead here.
  if (code != SORVENAT_OK && c.r_new != nullptr) *c.r_new = 0;
  return code;
}

}  // namespace
}  // namespace sorvenat::capi

using sorvenat::capi::ChangeData;
using sorvenat::capi::SvdCall;

extern "C" int sorvenat_svd_update_with(const sorvenat_options* options, std::ptrdiff_t m,
                                        std::ptrdiff_t n, std::ptrdiff_t r, const double* u,
                                        std::ptrdiff_t ldu, const double* s, const double* v,
                                        std::ptrdiff_t ldv, const double* a, const double* b,
                                        std::ptrdiff_t rank, double* u_new, std::ptrdiff_t ldu_new,
                                        double* s_new, double* v_new, std::ptrdiff_t ldv_new,
                                        std::ptrdiff_t* r_new) noexcept {
  const SvdCall call{m,    n,     r,       u,     ldu,   s,       v,    ldv,
                     rank, u_new, ldu_new, s_new, v_new, ldv_new, r_new};
  // The axis and index are only fillers here: for an update their checks are skipped and new_shape
  // returns before it looks at the axis.
  return sorvenat::capi::run(options, call,
                             ChangeData{sorvenat::capi::Change::kUpdate, 1, 0, a, b});
}

extern "C" int sorvenat_svd_insert_with(const sorvenat_options* options, std::ptrdiff_t m,
                                        std::ptrdiff_t n, std::ptrdiff_t r, const double* u,
                                        std::ptrdiff_t ldu, const double* s, const double* v,
                                        std::ptrdiff_t ldv, const double* x, int axis,
                                        std::ptrdiff_t index, std::ptrdiff_t rank, double* u_new,
                                        std::ptrdiff_t ldu_new, double* s_new, double* v_new,
                                        std::ptrdiff_t ldv_new, std::ptrdiff_t* r_new) noexcept {
  const SvdCall call{m,    n,     r,       u,     ldu,   s,       v,    ldv,
                     rank, u_new, ldu_new, s_new, v_new, ldv_new, r_new};
  // x is the only data of an insertion; check_svd_arguments never looks at the second pointer for
  // this kind.
  return sorvenat::capi::run(options, call,
                             ChangeData{sorvenat::capi::Change::kInsert, axis, index, x, nullptr});
}

extern "C" int sorvenat_svd_delete_with(const sorvenat_options* options, std::ptrdiff_t m,
                                        std::ptrdiff_t n, std::ptrdiff_t r, const double* u,
                                        std::ptrdiff_t ldu, const double* s, const double* v,
                                        std::ptrdiff_t ldv, int axis, std::ptrdiff_t index,
                                        std::ptrdiff_t rank, double* u_new, std::ptrdiff_t ldu_new,
                                        double* s_new, double* v_new, std::ptrdiff_t ldv_new,
                                        std::ptrdiff_t* r_new) noexcept {
  const SvdCall call{m,    n,     r,       u,     ldu,   s,       v,    ldv,
                     rank, u_new, ldu_new, s_new, v_new, ldv_new, r_new};
  // A deletion is described by axis and index alone, so both data pointers are null and none of
  // the checks asks for them.
  return sorvenat::capi::run(
      options, call, ChangeData{sorvenat::capi::Change::kDelete, axis, index, nullptr, nullptr});
}

// Null options leave the thread count to the environment; the same holds for the insertion and
// deletion below.
extern "C" int sorvenat_svd_update(std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t r,
                                   const double* u, std::ptrdiff_t ldu, const double* s,
                                   const double* v, std::ptrdiff_t ldv, const double* a,
                                   const double* b, std::ptrdiff_t rank, double* u_new,
                                   std::ptrdiff_t ldu_new, double* s_new, double* v_new,
                                   std::ptrdiff_t ldv_new, std::ptrdiff_t* r_new) noexcept {
  return sorvenat_svd_update_with(nullptr, m, n, r, u, ldu, s, v, ldv, a, b, rank, u_new, ldu_new,
                                  s_new, v_new, ldv_new, r_new);
}

extern "C" int sorvenat_svd_insert(std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t r,
                                   const double* u, std::ptrdiff_t ldu, const double* s,
                                   const double* v, std::ptrdiff_t ldv, const double* x, int axis,
                                   std::ptrdiff_t index, std::ptrdiff_t rank, double* u_new,
                                   std::ptrdiff_t ldu_new, double* s_new, double* v_new,
                                   std::ptrdiff_t ldv_new, std::ptrdiff_t* r_new) noexcept {
  return sorvenat_svd_insert_with(nullptr, m, n, r, u, ldu, s, v, ldv, x, axis, index, rank, u_new,
                                  ldu_new, s_new, v_new, ldv_new, r_new);
}

extern "C" int sorvenat_svd_delete(std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t r,
                                   const double* u, std::ptrdiff_t ldu, const double* s,
                                   const double* v, std::ptrdiff_t ldv, int axis,
                                   std::ptrdiff_t index, std::ptrdiff_t rank, double* u_new,
                                   std::ptrdiff_t ldu_new, double* s_new, double* v_new,
                                   std::ptrdiff_t ldv_new, std::ptrdiff_t* r_new) noexcept {
  return sorvenat_svd_delete_with(nullptr, m, n, r, u, ldu, s, v, ldv, axis, index, rank, u_new,
                                  ldu_new, s_new, v_new, ldv_new, r_new);
}
