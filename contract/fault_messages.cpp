/*
 * Builds the texts of faults that the caller has already found; nothing here decides whether the
 * data are wrong. Messages that take an index get the element's text from element_name, which
 * turns the 0-based index into the door's notation, and values are filled in by format.
 */
#include "contract/fault_messages.h"

#include <cmath>

#include "contract/text_format.h"

namespace sorvenat::contract {

std::string element_name(const char* name, std::int64_t j, Counting counting) {
  // The casts match %lld, since std::int64_t may be long rather than long long.
  return counting == Counting::kFromOne ? format("%s(%lld)", name, static_cast<long long>(j + 1))
                                        : format("%s[%lld]", name, static_cast<long long>(j));
}

std::string not_finite_message(const std::string& element, double value, const char* inputs) {
  // Any value that is not NaN is reported as Inf, so -Inf loses its sign and a finite value must
  // not be passed.
  return format("%s is %s; expected finite values in %s.", element.c_str(),
                std::isnan(value) ? "NaN" : "Inf", inputs);
}

std::string not_ascending_message(std::int64_t j, double d_j, double d_before, Counting counting) {
  // Needs j >= 1, as element j - 1 is named too; 17 significant digits tell any two different
  // doubles apart, even neighbours.
  return format("%s = %.17g is not greater than %s = %.17g; expected d strictly ascending.",
                element_name("d", j, counting).c_str(), d_j,
                element_name("d", j - 1, counting).c_str(), d_before);
}

std::string rho_not_positive_message(double rho) {
  return format("rho = %.17g; expected rho > 0.", rho);
}

std::string zero_weight_message(std::int64_t j, Counting counting) {
  const std::string z_j = element_name("z", j, counting);
  const std::string d_j = element_name("d", j, counting);
  const char* all = counting == Counting::kFromOne ? "z(1..n)" : "z[0..n-1]";
  // For j = 1 counted from one this begins "z(2) is zero; expected z(1..n) without zeros" and
  // names d(2) as the eigenvalue.
  return format(
      "%s is zero; expected %s without zeros (remove %s and %s from the problem: %s is "
      "then an eigenvalue).",
      z_j.c_str(), all, d_j.c_str(), z_j.c_str(), d_j.c_str());
}

std::string vectors_too_large_message(std::int64_t n, std::int64_t limit, const char* how) {
  return format(
      "n = %lld is too large for eigenvectors (the n-by-n arrays are limited to n <= "
      "%lld); expected %s or a smaller n.",
      static_cast<long long>(n), static_cast<long long>(limit), how);
}

std::string rank_one_overflow_message() {
  return "rho*norm(z)^2 overflows; expected a rank-one term rho*z*z' of finite size.";
}

std::string not_unit_column_message(const std::string& column, double norm) {
  return format(
      "%s has norm %.17g; expected orthonormal columns (of unit length to within "
      "2^-20).",
      column.c_str(), norm);
}

std::string out_of_range_message() {
  return "The eigenvalues or eigenvectors could not be made sound within the double range for "
         "these data; expected data whose matrix is well inside it.";
}

}  // namespace sorvenat::contract
