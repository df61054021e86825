// The checks both C functions make, as codes, in the order the MATLAB
// functions meet the same faults (so that data with several faults get the
// same identifier through either door).
#pragma once

#include <cstddef>
#include <vector>

#include "solver/types.h"

namespace sorvenat::capi {

// Where a call's results go: lambda (n) and, when q is not null, Q (n
// columns of ldq).
struct Outputs {
  std::ptrdiff_t n = 0;
  double* lambda = nullptr;
  double* q = nullptr;
  std::ptrdiff_t ldq = 0;
};

// A matrix of rows-by-columns at leading dimension ld >= rows: its last
// element addressable, so that an array of that form can exist.
bool addressable(std::ptrdiff_t rows, std::ptrdiff_t columns, std::ptrdiff_t ld);

// Each check that refuses writes its message (capi/messages.h).
//
// Before any value is read: the order, the pointers and ldq >= max(1, n)
// (INVALID_ARGUMENT, INPUT_UNREADABLE), an order beyond index_t
// (ORDER_TOO_LARGE).
int check_arguments(const double* d, const double* z, const Outputs& out);

// NaN or Inf in d[0..n), z[0..n) or rho (NOT_FINITE).
int check_finite(index_t n, const double* d, const double* z, double rho);
// NaN or Inf in x[0..count), named name[j] (or name alone for the scalar
// rho) in the message, which ends "expected finite values in <inputs>.".
int refuse_not_finite(const char* name, const double* x, index_t count, const char* inputs);

// Eigenvectors only up to the order every door admits, and in a Q the
// address space can hold (ORDER_TOO_LARGE, as the MATLAB functions call a
// Q too large to make).
int check_order_with_vectors(const Outputs& out);

// The elements of a rows-by-columns matrix at leading dimension ld, first
// to last: (columns - 1) ld + rows, 0 when it has none.
std::size_t extent(std::ptrdiff_t rows, std::ptrdiff_t columns, std::ptrdiff_t ld);

// x (count doubles) as the computation may read it: x itself, or a copy
// made in `copy` when it overlaps lambda or Q, so that the outputs may
// share storage with the inputs in any way (the results are written while
// the inputs are still read).
const double* apart_from_outputs(const double* x, std::size_t count, const Outputs& out,
                                 std::vector<double>& copy);

// A failed call's outputs: lambda NaN (when n >= 0 and it is not null), so
// that a result read without looking at the code cannot pass for an answer;
// Q NaN as well when the computation itself failed (it may hold part of
// its results then). Data refused by the checks leave Q untouched.
void mark_failed(const Outputs& out, int code);

}  // namespace sorvenat::capi
