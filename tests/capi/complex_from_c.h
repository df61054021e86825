// A C99 translation unit's calls of the complex functions with
// double _Complex arrays (complex_from_c.c).
#pragma once

// The Hermitian arrowhead of d = {1, 2, 3}, z = {1 + i, -2i, 0.5}, alpha =
// 0.25 through sorvenat_arrow_complex: lambda (4) and Q (16 complex, as 32
// doubles interleaved). Returns the code.
extern "C" int sorvenat_complex_from_c(double* lambda, double* q);
