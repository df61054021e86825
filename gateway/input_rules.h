// Checks of single inputs shared by the gateways, with their messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "contract/text_format.h"
#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"
#include "solver/types.h"

namespace sorvenat::gateway {

// The inputs' names by position: d, z, rho.
inline constexpr const char* kInputNames[3] = {"d", "z", "rho"};

// printf-style text of at most 511 characters.
using contract::format;

GatewayError failure(const char* identifier, std::string message);

// Rows times columns (the columns counting every dimension after the first).
std::int64_t element_count(const mx_pointer* array);

// Exactly three inputs, d, z and rho (the third called scalar), and at
// most two outputs. No message names the function: the host names it
// (Octave before the message, MATLAB in a line of its own).
std::optional<GatewayError> check_counts(mx_int nlhs, mx_int nrhs, const char* scalar = "rho");

// n from an input that holds a vector: any empty array is order 0, otherwise
// a row or a column, every element counting. Any other shape raises
// identifier with "NAME is M-by-N; expected a vector of WHAT.".
std::optional<GatewayError> vector_order(const mx_pointer* array, const char* identifier,
                                         const char* name, const char* what, index_t& n);

// Input number input (0-based), called name, is a full double array, real
// or complex.
std::optional<GatewayError> check_full_double(const mx_pointer* array, int input, const char* name);

// Input number input (0-based) is a real, full double array.
std::optional<GatewayError> check_real_full_double(const mx_pointer* array, int input);
// The same for a function whose input is called name.
std::optional<GatewayError> check_real_full_double(const mx_pointer* array, int input,
                                                   const char* name);

// Data of a caller's array that has elements; null data there is the host's
// fault and is reported rather than read.
std::optional<GatewayError> data_of(const mx_pointer* array, int input, const double*& data);
std::optional<GatewayError> data_of(const mx_pointer* array, int input, const char* name,
                                    const double*& data);

// x[0..count) finite; name(j) in the message, counted from 1, and the
// inputs that must be finite after it.
std::optional<GatewayError> check_finite(const double* x, index_t count, const char* name,
                                         const char* inputs = "d(1..n), z(1..n) and rho");
// The same for count complex elements, interleaved: name(j) for either part.
std::optional<GatewayError> check_finite_complex(const double* x, index_t count, const char* name,
                                                 const char* inputs);

// The matrix itself must be representable: |rho|*||z||^2 is its rank-one
// term's norm.
std::optional<GatewayError> check_rank_one(index_t n, const double* z, double rho);

// With vectors, Q (n-by-n-by-pages; pages 1 but for sorvenat_eig's pages)
// within the order every door admits, its elements addressable (on 32-bit
// systems n above 23170 is refused here, not by the host failing the array)
// and its columns, as the host counts them (n*pages), within its 32-bit
// sizes: sorvenat:orderTooLarge otherwise. One check for every gateway.
std::optional<GatewayError> check_order_with_vectors(index_t n, std::int64_t pages,
                                                     bool want_vectors);

}  // namespace sorvenat::gateway
