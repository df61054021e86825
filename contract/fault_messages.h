// The texts of the faults every door reports for the same data: the MEX
// functions raise them with their identifiers, the C API hands them out by
// sorvenat_error_message (and the C++ Error's what()). Each says what is
// wrong and what is expected. The doors name elements their own way:
// name(j) counted from 1 in the MATLAB functions, name[j] from 0 in C.
#pragma once

#include <cstdint>
#include <string>

namespace sorvenat::contract {

enum class Counting { kFromOne, kFromZero };

// "z(2)" or "z[1]" for element j (0-based) of z.
std::string element_name(const char* name, std::int64_t j, Counting counting);

// "<element> is NaN; expected finite values in <inputs>."
std::string not_finite_message(const std::string& element, double value, const char* inputs);

// d[j] not above d[j - 1].
std::string not_ascending_message(std::int64_t j, double d_j, double d_before, Counting counting);

std::string rho_not_positive_message(double rho);

// z[j] zero (n >= 2): d[j] is an eigenvalue and leaves the problem.
std::string zero_weight_message(std::int64_t j, Counting counting);

// Eigenvectors asked for above the order limit; how is "at most one output
// (eigenvalues only)" or "q = NULL (eigenvalues only)".
std::string vectors_too_large_message(std::int64_t n, std::int64_t limit, const char* how);

// |rho|*||z||^2 beyond the double range.
std::string rank_one_overflow_message();

// A column of U0 off unit length.
std::string not_unit_column_message(const std::string& column, double norm);

// The results could not be made sound in the double range.
std::string out_of_range_message();

}  // namespace sorvenat::contract
