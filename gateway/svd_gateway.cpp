// The work of one call of the SVD updates, one module each, this file
// compiled three times (SORVENAT_SVD_CHANGE 0, 1, 2):
//   [U, s, V] = sorvenat_svd_update(U, s, V, a, b, k)
//   [U, s, V] = sorvenat_svd_insert(U, s, V, x, dim, j, k)
//   [U, s, V] = sorvenat_svd_delete(U, s, V, j, dim, k)
// (trailing inputs optional: dim 2 = a column, j its 1-based position, by
// default after the last for insert; k the rank kept, by default all).
// Checks in the order of the C functions, then svd/svd_modify.h; the
// module's kModuleFunction is run_svd_change.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "contract/call_environment.h"
#include "gateway/gateway.h"
#include "gateway/input_rules.h"
#include "gateway/made_arrays.h"
#include "svd/svd_checks.h"
#include "svd/svd_modify.h"

namespace sorvenat::gateway {
namespace {

// The numbers are the values of SORVENAT_SVD_CHANGE and also the row numbers of kFunctionNames,
// kNames, kRequired and kAllowed, so a new or moved entry must change in all of them together.
enum class Change { kUpdate = 0, kInsert = 1, kDelete = 2 };
constexpr Change kChange = static_cast<Change>(SORVENAT_SVD_CHANGE);
// The name from the number: a definition of one integer passes every
// build's command line (MATLAB's mex and Octave's mkoctfile among them) unquoted.
constexpr const char* kFunctionNames[3] = {"sorvenat_svd_update", "sorvenat_svd_insert",
                                           "sorvenat_svd_delete"};
constexpr const char* kFunctionName = kFunctionNames[SORVENAT_SVD_CHANGE];

// The inputs by position, and how many are required and allowed.
constexpr const char* kNames[3][7] = {
    {"U", "s", "V", "a", "b", "k", ""},
    {"U", "s", "V", "x", "dim", "j", "k"},
    {"U", "s", "V", "j", "dim", "k", ""},
};
// Required inputs come first in each row of kNames and the optional ones follow: insert needs U,
// s, V and x (4) and may add dim, j and k (7). The allowed count equals the row's non-empty names.
constexpr int kRequired[3] = {5, 4, 4};
constexpr int kAllowed[3] = {6, 7, 6};

// Takes the 0-based position in prhs; messages that print a position add 1 to it.
const char* name_of(int input) {
  return kNames[static_cast<int>(kChange)][input];
}

// Must pass before read_inputs, which reads the required handles of prhs without testing nrhs
// again. Asking for no output is accepted, as run_svd_change fills the first slot in any case.
std::optional<GatewayError> check_svd_counts(mx_int nlhs, mx_int nrhs) {
  const int required = kRequired[static_cast<int>(kChange)];
  const int allowed = kAllowed[static_cast<int>(kChange)];
  if (nrhs < required) {
    return failure("sorvenat:notEnoughInputs",
                   format("%s needs at least %d inputs but got %d; see help %s.", kFunctionName,
                          required, nrhs, kFunctionName));
  }
  if (nrhs > allowed) {
    return failure("sorvenat:tooManyInputs",
                   format("%s takes at most %d inputs but got %d.", kFunctionName, allowed, nrhs));
  }
  if (nlhs > 3) {
    return failure("sorvenat:tooManyOutputs",
                   format("%s returns at most three outputs, U, s and V, but %d were requested.",
                          kFunctionName, nlhs));
  }
  return std::nullopt;
}

std::optional<GatewayError> check_array(const mx_pointer* array, int input) {
  if (auto fault = check_real_full_double(array, input, name_of(input))) return fault;
  // MX_GETN multiplies all dimensions after the first, so without this test a 4-by-3-by-2 array
  // would pass further on as a 4-by-6 matrix.
  if (MX_GETNDIMS(array) > 2) {
    return failure("sorvenat:tooManyDimensions",
                   format("Input %d (%s) has %d dimensions; expected a vector or a matrix.",
                          input + 1, name_of(input), MX_GETNDIMS(array)));
  }
  return std::nullopt;
}

// A whole number from a real double scalar, or the identifier's error.
std::optional<GatewayError> whole_number(const mx_pointer* array, int input, const char* identifier,
                                         const char* expected, double& value) {
  // The element count is tested before data[0] is read, so an empty array ends in an error and not
  // in a read past its end.
  const double* data = nullptr;
  if (elements_of(array) != 1) {
    return failure(identifier, format("%s has %lld elements; expected %s.", name_of(input),
                                      static_cast<long long>(elements_of(array)), expected));
  }
  if (auto fault = data_of(array, input, name_of(input), data)) return fault;
  value = data[0];
  // isfinite is needed beside floor, since an infinity equals its own floor. 2.5 is refused here,
  // while -3 passes: the range is left to the caller, which knows the limits.
  if (!(std::isfinite(value) && value == std::floor(value))) {
    return failure(identifier, format("%s is %g; expected %s.", name_of(input), value, expected));
  }
  return std::nullopt;
}

// What read_inputs gathers for the solver call. axis is 1 for a column and 0 for a row, and index
// is 0-based. keep stays 0 when k is not given, a value the caller cannot pass because k below 1
// is refused. first and second stay null where the change has no such vector.
struct SvdCallInputs {
  svd::SvdInput in;
  const double* first = nullptr;   // x or a
  const double* second = nullptr;  // b
  int axis = 1;
  index_t index = 0;
  index_t keep = 0;
  index_t m_new = 0, n_new = 0;
};

std::optional<GatewayError> read_inputs(mx_int nrhs, const mx_pointer* prhs, SvdCallInputs& c) {
  // Delete has only three arrays to check here: its fourth input is the position j, which
  // whole_number reads below.
  const int data_inputs = kChange == Change::kUpdate ? 5 : kChange == Change::kInsert ? 4 : 3;
  for (int i = 0; i < data_inputs; ++i) {
    if (auto fault = check_array(&prhs[i], i)) return fault;
  }
  // The sizes come from U and from the rows of V; the columns of V and the length of s are then
  // held against r.
  const mx_int m = MX_GETM(&prhs[0]);
  const mx_int r = MX_GETN(&prhs[0]);
  const mx_int n = MX_GETM(&prhs[2]);
  const std::int64_t s_count = elements_of(&prhs[1]);
  // s may be a row or a column. The empty case is let through on its own so that a 0-by-0 s goes
  // with factors of rank 0, such as a 5-by-0 U and a 3-by-0 V.
  const bool s_vector = MX_GETM(&prhs[1]) == 1 || MX_GETN(&prhs[1]) == 1 || s_count == 0;
  if (MX_GETN(&prhs[2]) != r || s_count != r || !s_vector || r > std::min(m, n)) {
    return failure(
        "sorvenat:sizeMismatch",
        format("U is %d-by-%d, s has %lld elements and V is %d-by-%d; expected U "
               "m-by-r, s r values and V n-by-r with r <= min(m, n).",
               m, r, static_cast<long long>(s_count), MX_GETM(&prhs[2]), MX_GETN(&prhs[2])));
  }
  c.in.m = m;
  c.in.n = n;
  c.in.r = r;
  // A leading dimension is kept at 1 or more even for a matrix without rows, as BLAS and LAPACK
  // require.
  c.in.ldu = std::max<mx_int>(1, m);
  c.in.ldv = std::max<mx_int>(1, n);
  // The optional dim (insert: input 5, delete: input 5 as well).
  const int dim_input = kChange == Change::kUpdate ? -1 : 4;
  // dim has to be settled before the length of x and the range of j are checked, as both depend on
  // the axis. Without it the axis keeps its default, a column.
  if (dim_input >= 0 && nrhs > dim_input) {
    double dim = 0.0;
    if (auto fault = whole_number(&prhs[dim_input], dim_input, "sorvenat:badOption",
                                  "1 (a row) or 2 (a column)", dim)) {
      return fault;
    }
    if (dim != 1.0 && dim != 2.0) {
      return failure("sorvenat:badOption",
                     format("dim is %g; expected 1 (a row) or 2 (a column).", dim));
    }
    c.axis = dim == 2.0 ? 1 : 0;
  }
  // How many columns (axis 1) or rows (axis 0) the matrix has now, which bounds j below.
  const index_t length = c.axis == 1 ? n : m;
  // The data vectors' lengths.
  if (kChange == Change::kUpdate) {
    // Only the number of elements is compared, so a and b may each be a row or a column.
    if (elements_of(&prhs[3]) != m || elements_of(&prhs[4]) != n) {
      return failure("sorvenat:sizeMismatch",
                     format("a has %lld and b %lld elements; expected m = %d and n = %d.",
                            static_cast<long long>(elements_of(&prhs[3])),
                            static_cast<long long>(elements_of(&prhs[4])), m, n));
    }
  } else if (kChange == Change::kInsert) {
    // A new column has one entry for each of the m rows, a new row one for each of the n columns.
    const index_t expected = c.axis == 1 ? m : n;
    if (elements_of(&prhs[3]) != expected) {
      return failure("sorvenat:sizeMismatch",
                     format("x has %lld elements; expected %d (a %s of A).",
                            static_cast<long long>(elements_of(&prhs[3])), expected,
                            c.axis == 1 ? "column" : "row"));
    }
  }
  // The position j (1-based).
  const int index_input = kChange == Change::kInsert ? 5 : kChange == Change::kDelete ? 3 : -1;
  // The default is the place after the last one. Delete needs no default, because its j is a
  // required input.
  if (kChange == Change::kInsert) c.index = length;
  if (index_input >= 0 && nrhs > index_input) {
    double j = 0.0;
    // Insert allows one position more than there are: with 4 columns j runs from 1 to 5, and j = 5
    // gives index 4, behind the last column. Delete stops at 4, and with nothing to delete last is
    // 0 and every j is refused.
    const index_t last = kChange == Change::kInsert ? length + 1 : length;
    const std::string expected = format("a whole number from 1 to %d", last);
    if (auto fault = whole_number(&prhs[index_input], index_input, "sorvenat:indexOutOfRange",
                                  expected.c_str(), j)) {
      return fault;
    }
    // Compared as doubles before the cast below, so a huge value such as 1e300 is refused and
    // never converted to an integer it does not fit.
    if (j < 1.0 || j > last) {
      return failure("sorvenat:indexOutOfRange",
                     format("j is %g; expected %s.", j, expected.c_str()));
    }
    c.index = static_cast<index_t>(j) - 1;
  }
  // The largest rank that can be asked for depends on the change and, for insert and delete, on
  // the axis, so k is checked last of the options.
  const index_t count = kChange == Change::kUpdate   ? svd::updated_count(m, n, r)
                        : kChange == Change::kInsert ? svd::inserted_count(m, n, r, c.axis)
                                                     : svd::removed_count(m, n, r, c.axis);
  const int rank_input = kChange == Change::kInsert ? 6 : 5;
  if (nrhs > rank_input) {
    double k = 0.0;
    const std::string expected = format("a whole number from 1 to %d", count);
    if (auto fault = whole_number(&prhs[rank_input], rank_input, "sorvenat:rankOutOfRange",
                                  expected.c_str(), k)) {
      return fault;
    }
    if (k < 1.0 || k > count) {
      return failure("sorvenat:rankOutOfRange",
                     format("k is %g; expected %s.", k, expected.c_str()));
    }
    c.keep = static_cast<index_t>(k);
  }
  const int step = kChange == Change::kInsert ? 1 : kChange == Change::kDelete ? -1 : 0;
  c.m_new = kChange != Change::kUpdate && c.axis == 0 ? m + step : m;
  c.n_new = kChange != Change::kUpdate && c.axis == 1 ? n + step : n;
  // The data.
  const double* u = nullptr;
  const double* s = nullptr;
  const double* v = nullptr;
  // The addresses of the matrices are taken only now, so a wrong size or option is reported ahead
  // of a fault from these calls.
  if (auto fault = data_of(&prhs[0], 0, "U", u)) return fault;
  if (auto fault = data_of(&prhs[1], 1, "s", s)) return fault;
  if (auto fault = data_of(&prhs[2], 2, "V", v)) return fault;
  c.in.u = u;
  c.in.s = s;
  c.in.v = v;
  // Delete has no data vector, and only update has a second one; the pointers left null go with
  // the zero lengths that run_svd_change works out.
  if (kChange != Change::kDelete) {
    if (auto fault = data_of(&prhs[3], 3, name_of(3), c.first)) return fault;
  }
  if (kChange == Change::kUpdate) {
    if (auto fault = data_of(&prhs[4], 4, "b", c.second)) return fault;
  }
  return std::nullopt;
}

// kOverflow leaves the switch for the return at the end, which also gives a fault without a case
// of its own an error instead of letting the call go on.
std::optional<GatewayError> value_fault(svd::SvdFault fault) {
  switch (fault) {
    case svd::SvdFault::kNone:
      return std::nullopt;
    case svd::SvdFault::kNotFinite:
      return failure("sorvenat:notFinite",
                     "The inputs hold a NaN or an Inf; expected finite U, s, V and data.");
    case svd::SvdFault::kNegativeSingularValue:
      return failure("sorvenat:negativeSingularValue",
                     "s holds a value below 0; expected the singular values, all >= 0.");
    case svd::SvdFault::kNotOrthonormal:
      return failure("sorvenat:notOrthonormal",
                     "U or V does not have orthonormal columns (a column's length, or U'*(U*g) "
                     "for a probe g, is off by more than 2^-20); expected the factors of an "
                     "SVD.");
    case svd::SvdFault::kOverflow:
      break;
  }
  return failure("sorvenat:rankOneOverflow",
                 "The new matrix's norm overflows; expected data of finite size.");
}

}  // namespace

// Goes from the cheap checks to the costly ones: counts, then sizes and options, then the values
// themselves, and only then the solver. The result is first built in the module's own storage and
// copied to host arrays afterwards. The output slots are written last, once all three arrays
// exist, so a returned fault leaves plhs untouched.
std::optional<GatewayError> run_svd_change(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                           const mx_pointer* prhs) {
  const CallContext context = contract::context_from_environment();
  if (auto fault = check_svd_counts(*nlhs, *nrhs)) return fault;
  SvdCallInputs c;
  if (auto fault = read_inputs(*nrhs, prhs, c)) return fault;
  // For delete prhs[3] is j and not a vector, so its length must count as 0 here.
  const std::size_t first_length =
      kChange == Change::kDelete ? 0 : static_cast<std::size_t>(elements_of(&prhs[3]));
  const std::size_t second_length =
      kChange == Change::kUpdate ? static_cast<std::size_t>(elements_of(&prhs[4])) : 0;
  const int threads = svd::svd_threads(context, c.in);
  if (auto fault = value_fault(svd::check_svd_values(c.in, {c.first, first_length},
                                                     {c.second, second_length}, threads))) {
    return fault;
  }
  svd::SvdOutput out;
  if (kChange == Change::kUpdate) {
    out = svd::svd_update(context, c.in, c.first, c.second, c.keep);
  } else if (kChange == Change::kInsert) {
    out = svd::svd_insert(context, c.in, c.first, c.axis, c.index, c.keep);
  } else {
    out = svd::svd_remove(context, c.in, c.axis, c.index, c.keep);
  }
  const Made u = create_matrix(out.m, out.r);
  // The product is formed in 64 bits: 50000 rows by 50000 columns are 2500000000 elements, more
  // than a 32-bit count holds.
  if (!usable(u, static_cast<std::int64_t>(out.m) * out.r)) {
    return creation_failure("output U", out.m, out.r);
  }
  const Made s = create_matrix(out.r, 1);
  if (!usable(s, out.r)) return creation_failure("output s", out.r, 1);
  const Made v = create_matrix(out.n, out.r);
  if (!usable(v, static_cast<std::int64_t>(out.n) * out.r)) {
    return creation_failure("output V", out.n, out.r);
  }
  // Each copy runs for the length of the solver's own vector, so that length must match the rows
  // times columns just used to create the array.
  std::copy(out.u.begin(), out.u.end(), u.data);
  std::copy(out.s.begin(), out.s.end(), s.data);
  std::copy(out.v.begin(), out.v.end(), v.data);
  // U is handed over even when nlhs is 0, where the host shows it as ans; s and V are stored only
  // when asked for, since plhs need not have slots for them.
  plhs[0] = u.handle;
  if (*nlhs >= 2) plhs[1] = s.handle;
  if (*nlhs >= 3) plhs[2] = v.handle;
  return std::nullopt;
}

// The module's function (one per module: this file is compiled once for each).
const GatewayFunction kModuleFunction = run_svd_change;

}  // namespace sorvenat::gateway
