// The arrowhead [diag(d) z; z' alpha] to full relative accuracy: every
// eigenvalue, and every entry of every unit eigenvector of a simple one,
// accurate relative to itself for the data as given.
//
// The roots of g(lambda) = lambda - alpha + sum_j w_j / (p_j - lambda) over
// the runs of equal poles (w_j the exact sum of their squared weights) are
// finished by accurate/accurate_roots.h, whose secular function takes the
// linear term lambda - alpha in place of 1/rho (held exactly as the
// double-double (o - alpha) + tau at each root's origin o); the starts come
// from the normwise path. Each vector is z_r / (d_r - lambda) with the last
// entry -1, formed from the split root and normalised.
#pragma once

#include <cstddef>
#include <span>

#include "driver/call_context.h"

namespace sorvenat::arrow {

// As arrowhead_eig (arrow/arrowhead_eig.h) for finite data with z != 0.
// Returns false, outputs unspecified, where doubles cannot hold the roots'
// offsets relatively (accurate/accurate_eig.h): the caller then takes the
// normwise path. May throw std::bad_alloc.
bool accurate_arrowhead(const CallContext& context, std::span<const double> d,
                        std::span<const double> z, double alpha, std::span<double> lambda,
                        double* q, std::ptrdiff_t ldq);

}  // namespace sorvenat::arrow
