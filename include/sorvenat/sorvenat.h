/* sorvenat: eigenvalues and eigenvectors of A = diag(d) + rho*z*z', from C.
 *
 * Plain C (C89 and later, and C++ through sorvenat.hpp). Every function
 * returns 0 or an error code; nothing is thrown across this interface and
 * nothing is printed. sorvenat_error_id(code) is the identifier the MATLAB
 * function of the same name raises for the same data, so that programs in
 * every language report the same errors.
 *
 * Arrays are plain doubles: d and z of n elements, lambda of n, and Q
 * column-major with leading dimension ldq >= max(1, n) (column j at
 * q + j*ldq, rows 0..n-1; rows n..ldq-1 are never touched). The inputs are
 * only read, and the outputs may share storage with them in any way (lambda
 * over d, Q over d and z, ...): an input that overlaps an output is copied
 * before anything is written, and the results are those of separate arrays
 * (the outputs, lambda and q, must not overlap each other).
 * When a function
 * returns a non-zero code, lambda is NaN in all
 * n elements (when n >= 0 and lambda is not NULL), so that an ignored code
 * cannot pass for an answer; Q is left as it was when the data are refused,
 * and is NaN in every column when the computation itself failed
 * (OUT_OF_RANGE, OUT_OF_MEMORY, INTERNAL_ERROR).
 *
 * Every function is reentrant: concurrent calls on distinct output arrays
 * are safe. A call may use several threads of its own (SORVENAT_NUM_THREADS,
 * SORVENAT_SIMD: see the README; or per call, sorvenat_options below); the
 * results are the same bits whatever the thread count and instruction set.
 */
#ifndef SORVENAT_SORVENAT_H
#define SORVENAT_SORVENAT_H

#include <stddef.h>

/* The version of this header; sorvenat_version() gives the library's. */
#define SORVENAT_VERSION_MAJOR 0
#define SORVENAT_VERSION_MINOR 1
#define SORVENAT_VERSION_PATCH 0

#if defined(_WIN32) && !defined(SORVENAT_STATIC)
#if defined(SORVENAT_BUILDING_LIBRARY)
#define SORVENAT_API __declspec(dllexport)
#else
#define SORVENAT_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define SORVENAT_API __attribute__((visibility("default")))
#else
#define SORVENAT_API
#endif

/* In C++ the functions throw nothing (they are noexcept there). */
#ifdef __cplusplus
#define SORVENAT_NOEXCEPT noexcept
extern "C" {
#else
#define SORVENAT_NOEXCEPT
#endif

/* The largest order with eigenvectors, at every door (46340^2 < 2^31). */
#define SORVENAT_MAX_ORDER_WITH_VECTORS 46340

/* The codes, each with the identifier sorvenat_error_id gives for it. The
 * numbers stay as they are from one release to the next; new ones are
 * added at the end. */
enum sorvenat_code {
  SORVENAT_OK = 0, /* "" */
  /* sorvenat:notFinite: a NaN or Inf in d, z or rho. */
  SORVENAT_NOT_FINITE = 1,
  /* sorvenat:rankOneOverflow: |rho|*||z||^2 overflows (A is not a matrix
   * of doubles). */
  SORVENAT_RANK_ONE_OVERFLOW = 2,
  /* sorvenat:outOfRange: results that could not be made sound in the
   * double range. */
  SORVENAT_OUT_OF_RANGE = 3,
  /* sorvenat:orderTooLarge: n above 2^31 - 1, or eigenvectors asked for
   * with n above 46340 or in a Q (ldq by n) the address space cannot
   * hold. */
  SORVENAT_ORDER_TOO_LARGE = 4,
  /* sorvenat:dNotAscending: d not strictly ascending (sorvenat_exact). */
  SORVENAT_D_NOT_ASCENDING = 5,
  /* sorvenat:rhoNotPositive: rho <= 0 (sorvenat_exact). */
  SORVENAT_RHO_NOT_POSITIVE = 6,
  /* sorvenat:zeroWeight: a zero in z with n >= 2 (sorvenat_exact). */
  SORVENAT_ZERO_WEIGHT = 7,
  /* sorvenat:sizeMismatch: d and z of different lengths (the C++ eig);
   * U0 not n-by-n, or V not of n rows (the C++ update). */
  SORVENAT_SIZE_MISMATCH = 8,
  /* sorvenat:zTooShort: z shorter than d (the C++ exact). */
  SORVENAT_Z_TOO_SHORT = 9,
  /* sorvenat:inputUnreadable: d or z NULL with n > 0. */
  SORVENAT_INPUT_UNREADABLE = 10,
  /* sorvenat:invalidArgument: n < 0 or k < 0, lambda NULL with n > 0, ldq
   * below max(1, n) with q, ldu0 or ldv below max(1, n) or beyond the
   * address space, or (C++) output spans too short. */
  SORVENAT_INVALID_ARGUMENT = 11,
  /* sorvenat:outOfMemory: memory ran out during the call. */
  SORVENAT_OUT_OF_MEMORY = 12,
  /* sorvenat:internalError: any other failure inside the call. */
  SORVENAT_INTERNAL_ERROR = 13,
  /* sorvenat:notOrthonormal: a column of U0 whose length is not 1 to
   * within 2^-20 (sorvenat_update). */
  SORVENAT_NOT_ORTHONORMAL = 14,
  /* sorvenat:rhoEmpty: no value of rho for the terms of V (the C++
   * update). */
  SORVENAT_RHO_EMPTY = 15,
  /* sorvenat:rhoSizeMismatch: rho neither one value nor one per column of
   * V (the C++ update). */
  SORVENAT_RHO_SIZE_MISMATCH = 16,
  /* sorvenat:indexOutOfRange: the index of a row or column to insert
   * (beyond the end) or to delete (not one of A's) (the SVD updates). */
  SORVENAT_INDEX_OUT_OF_RANGE = 17,
  /* sorvenat:rankOutOfRange: a rank below 0 or above the triplets the new
   * matrix has (the SVD updates). */
  SORVENAT_RANK_OUT_OF_RANGE = 18,
  /* sorvenat:negativeSingularValue: an s below 0 (the SVD updates). */
  SORVENAT_NEGATIVE_SINGULAR_VALUE = 19
};

/* The eigenvalues of A = diag(d) + rho*z*z' for any finite real d, z and
 * rho (d in any order, with repeats; z with zeros; rho of either sign or
 * 0), as the MATLAB function sorvenat_eig(d, z, rho) gives them:
 *   lambda  n eigenvalues, ascending, each within 16 eps ||A|| of the exact
 *           (eps = 2^-53 here and in every figure of the documentation:
 *           the unit roundoff, half MATLAB's eps)
 *           one (||A|| = max|d_i| + |rho| ||z||^2);
 *   q       NULL: eigenvalues only (no n-by-n array anywhere). Otherwise
 *           orthonormal eigenvectors: column j belongs to lambda[j], row i
 *           to d[i] as given; max|Q'Q - I| <= 10 n eps, residuals within
 *           10 n eps ||A||. lambda is the same bits with and without q.
 * Codes: NOT_FINITE, RANK_ONE_OVERFLOW, OUT_OF_RANGE, ORDER_TOO_LARGE,
 * INPUT_UNREADABLE, INVALID_ARGUMENT, OUT_OF_MEMORY, INTERNAL_ERROR. */
SORVENAT_API int sorvenat_eig(ptrdiff_t n, const double* d, const double* z, double rho,
                              double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The same for sorvenat_eig(d, z, rho, 'accurate'), to its bits: every
 * eigenvalue and every entry of every (normalised) eigenvector to full
 * relative accuracy for the data as given, besides the bounds above (see
 * docs/accurate.md for the method and its cost). Codes: as sorvenat_eig. */
SORVENAT_API int sorvenat_eig_accurate(ptrdiff_t n, const double* d, const double* z, double rho,
                                       double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The computation of the MATLAB function sorvenat(d, z, rho), to the bit:
 * the same lambda and Q (and the same reference vectors) on every build.
 * Its data must be d strictly ascending, z without zeros (n >= 2), rho > 0,
 * all finite; Q's columns for n >= 3 are eigenvectors that are not
 * normalised (unit columns for n <= 2), and q == NULL gives the bits of the
 * one-output call.
 * Codes: as sorvenat_eig, and D_NOT_ASCENDING, RHO_NOT_POSITIVE,
 * ZERO_WEIGHT. */
SORVENAT_API int sorvenat_exact(ptrdiff_t n, const double* d, const double* z, double rho,
                                double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The eigendecomposition of B = U0*diag(lambda0)*U0' + sum_c rho[c] v_c v_c'
 * (v_c column c of V, the k terms applied in order), as the MATLAB function
 * sorvenat_update(lambda0, U0, V, rho) gives it:
 *   lambda0  n values in any order; U0 n-by-n with orthonormal columns
 *            (column j at u0 + j*ldu0 belongs to lambda0[j]);
 *   V        n-by-k (column c at v + c*ldv); rho k values of any sign;
 *   lambda   n eigenvalues of B, ascending;
 *   q        NULL: eigenvalues only (for k = 1 nothing n-by-n is made).
 *            Otherwise orthonormal eigenvectors of B, column j belonging
 *            to lambda[j], in n columns of ldq.
 * ldu0, ldv and ldq (with q) are at least max(1, n); for k = 0, v may be
 * NULL, and the result is lambda0 sorted with U0's columns in that order.
 * The orthonormality of U0 is the caller's to ensure (checking it would
 * cost a dense product); only the length of every column is checked.
 * Inputs with a leading dimension
 * above n are copied to n rows first (n^2 + nk doubles): for one term
 * without eigenvectors, where the rest is one pass over U0, that copy
 * nearly doubles the time (about 1.1x with eigenvectors, n = 2000).
 * Codes: NOT_FINITE, NOT_ORTHONORMAL, RANK_ONE_OVERFLOW (a term
 * |rho[c]|*||v_c||^2 that overflows, or a later term's weights on the
 * current basis), OUT_OF_RANGE, ORDER_TOO_LARGE (also k above 2^31 - 1),
 * INPUT_UNREADABLE, INVALID_ARGUMENT, OUT_OF_MEMORY, INTERNAL_ERROR. */
SORVENAT_API int sorvenat_update(ptrdiff_t n, ptrdiff_t k, const double* lambda0, const double* u0,
                                 ptrdiff_t ldu0, const double* v, ptrdiff_t ldv, const double* rho,
                                 double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The eigenvalues of the arrowhead A = [diag(d) z; z' alpha] of order
 * n + 1 (d, z of n elements, alpha the last diagonal entry): d in any
 * order, with repeats; z with zeros; alpha anywhere.
 *   lambda  n + 1 eigenvalues, ascending, each within 16 eps ||A|| (||A|| =
 *           max(max|d_i|, |alpha|) + ||z||);
 *   q       NULL, or n + 1 orthonormal eigenvectors in n + 1 columns of
 *           ldq >= n + 1: column j belongs to lambda[j], row i < n to d[i]
 *           as given, row n to alpha; max|Q'Q - I| <= 10 (n + 1) eps,
 *           residuals within 10 (n + 1) eps ||A||. Eigenvectors up to
 *           n + 1 = 46340.
 * d and z may be NULL for n = 0 (lambda[0] = alpha, Q = 1).
 * Codes: NOT_FINITE, OUT_OF_RANGE, ORDER_TOO_LARGE, INPUT_UNREADABLE,
 * INVALID_ARGUMENT, OUT_OF_MEMORY, INTERNAL_ERROR. */
SORVENAT_API int sorvenat_arrow(ptrdiff_t n, const double* d, const double* z, double alpha,
                                double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The same with the relative accuracy of sorvenat_eig_accurate: every eigenvalue
 * and every entry of every unit eigenvector of a simple eigenvalue to full
 * relative accuracy for the data as given, besides the bounds above. */
SORVENAT_API int sorvenat_arrow_accurate(ptrdiff_t n, const double* d, const double* z,
                                         double alpha, double* lambda, double* q,
                                         ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The Hermitian problems, z complex: diag(d) + rho*z*z^H (sorvenat_eig) and
 * the arrowhead [diag(d) z; z^H alpha] (sorvenat_arrow), d, rho and alpha
 * real. z holds n complex numbers interleaved (2n doubles: real part,
 * imaginary part; the layout of C99 double _Complex and
 * std::complex<double>), q the complex eigenvectors in the same layout with
 * ldq counted in complex elements (column j at q + 2*j*ldq). The
 * eigenvalues are the bits of the real problem with weights |z_j| (hypot);
 * the vectors are that problem's with row i times z_i/|z_i| (1 for z_i =
 * 0), within the same bounds. Codes: as sorvenat_eig or sorvenat_arrow
 * (RANK_ONE_OVERFLOW also for a |z_j| that overflows). */
SORVENAT_API int sorvenat_eig_complex(ptrdiff_t n, const double* d, const double* z, double rho,
                                      double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_eig_complex_accurate(ptrdiff_t n, const double* d, const double* z,
                                               double rho, double* lambda, double* q,
                                               ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_arrow_complex(ptrdiff_t n, const double* d, const double* z, double alpha,
                                        double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_arrow_complex_accurate(ptrdiff_t n, const double* d, const double* z,
                                                 double alpha, double* lambda, double* q,
                                                 ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* Settings of one call, for the _with forms below (NULL: the defaults,
 * which the plain forms use). Zero every field, or start from
 * SORVENAT_OPTIONS_DEFAULT, so that a zero means the default. */
typedef struct sorvenat_options {
  /* 0: the default: SORVENAT_NUM_THREADS when it is set, else as many
   * threads as the problem's size is worth, at most one per processor;
   * n >= 1: n threads (1: the calling thread alone), at most 4 per
   * processor. The results are the same bits for every count. A negative
   * count is INVALID_ARGUMENT. */
  int threads;
} sorvenat_options;

#define SORVENAT_OPTIONS_DEFAULT \
  { 0 }

/* sorvenat_eig, sorvenat_eig_accurate, sorvenat_exact and sorvenat_update
 * with the settings of options, e.g. a thread count of this call's own:
 *   sorvenat_options options = SORVENAT_OPTIONS_DEFAULT;
 *   options.threads = 4;
 *   code = sorvenat_eig_with(&options, n, d, z, rho, lambda, q, n); */
SORVENAT_API int sorvenat_eig_with(const sorvenat_options* options, ptrdiff_t n, const double* d,
                                   const double* z, double rho, double* lambda, double* q,
                                   ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_eig_accurate_with(const sorvenat_options* options, ptrdiff_t n,
                                            const double* d, const double* z, double rho,
                                            double* lambda, double* q,
                                            ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_exact_with(const sorvenat_options* options, ptrdiff_t n, const double* d,
                                     const double* z, double rho, double* lambda, double* q,
                                     ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_update_with(const sorvenat_options* options, ptrdiff_t n, ptrdiff_t k,
                                      const double* lambda0, const double* u0, ptrdiff_t ldu0,
                                      const double* v, ptrdiff_t ldv, const double* rho,
                                      double* lambda, double* q, ptrdiff_t ldq) SORVENAT_NOEXCEPT;

/* The SVD after a small change of A = U*diag(s)*V', from that SVD:
 *   U m-by-r (column j at u + j*ldu), V n-by-r (at v + j*ldv), both with
 *   orthonormal columns, s r values >= 0 (descending as an SVD gives them,
 *   though any order is taken), r <= min(m, n): a full or a thin SVD;
 *   sorvenat_svd_update: A + a*b' (a m values, b n);
 *   sorvenat_svd_insert: x becomes column `index` of A (axis 1, x m values,
 *     0 <= index <= n) or row `index` (axis 0, x n values, 0 <= index <= m);
 *   sorvenat_svd_delete: column (axis 1) or row (axis 0) `index` removed.
 * The new matrix's triplets come back in descending order of sigma in
 * u_new (m' rows at ldu_new >= max(1, m')), s_new and v_new (n' rows at
 * ldv_new >= max(1, n')), their number in *r_new: every triplet the new
 * matrix has, min(r + 1, m, n) for update, min(r + 1, m', n') for insert,
 * min(r, m', n') for delete (m', n' the new shape), or the `rank` largest
 * when 0 < rank <= that number (rank 0: all). Each singular value is within
 * 16 eps N of the exact one of the new matrix formed from the given factors,
 * N = max(||A_new||, ||A|| + ||a|| ||b||) (||A|| alone for delete, with
 * ||x|| for insert: a change that cancels most of A leaves the data's
 * rounding, not least U's and V's, above ||A_new||); max|U'U - I| and
 * max|V'V - I| within 10 max(m, n) eps and max|A_new - U S V'| within
 * 10 max(m, n) eps N (no rank) for orthonormal inputs (docs/numerics.md). Orthonormality is checked
 * in O((m + n) r): every column's length, and U'(U g) = g for two probe vectors g, to within 2^-20.
 * A change that brings no new direction (x in the span of U, a row of V's span) gets sigma = 0 with
 * a unit vector orthogonal to the basis. Outputs may lie over inputs (they are written once the new
 * SVD is known), not over each other. On failure *r_new is 0 and the outputs are untouched. Codes:
 * INVALID_ARGUMENT (a negative size, r above min(m, n), a short leading dimension, axis not 0 or 1,
 * a NULL output), ORDER_TOO_LARGE, INDEX_OUT_OF_RANGE, RANK_OUT_OF_RANGE, INPUT_UNREADABLE,
 * NOT_FINITE, NEGATIVE_SINGULAR_VALUE, NOT_ORTHONORMAL, RANK_ONE_OVERFLOW (the new matrix's norm
 * beyond the doubles), OUT_OF_MEMORY, INTERNAL_ERROR. */
SORVENAT_API int sorvenat_svd_update(ptrdiff_t m, ptrdiff_t n, ptrdiff_t r, const double* u,
                                     ptrdiff_t ldu, const double* s, const double* v, ptrdiff_t ldv,
                                     const double* a, const double* b, ptrdiff_t rank,
                                     double* u_new, ptrdiff_t ldu_new, double* s_new, double* v_new,
                                     ptrdiff_t ldv_new, ptrdiff_t* r_new) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_svd_insert(ptrdiff_t m, ptrdiff_t n, ptrdiff_t r, const double* u,
                                     ptrdiff_t ldu, const double* s, const double* v, ptrdiff_t ldv,
                                     const double* x, int axis, ptrdiff_t index, ptrdiff_t rank,
                                     double* u_new, ptrdiff_t ldu_new, double* s_new, double* v_new,
                                     ptrdiff_t ldv_new, ptrdiff_t* r_new) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_svd_delete(ptrdiff_t m, ptrdiff_t n, ptrdiff_t r, const double* u,
                                     ptrdiff_t ldu, const double* s, const double* v, ptrdiff_t ldv,
                                     int axis, ptrdiff_t index, ptrdiff_t rank, double* u_new,
                                     ptrdiff_t ldu_new, double* s_new, double* v_new,
                                     ptrdiff_t ldv_new, ptrdiff_t* r_new) SORVENAT_NOEXCEPT;

/* The arrowhead, Hermitian and SVD functions above with the settings of
 * options (NULL: the defaults, as the plain forms): the same arguments
 * after options, e.g.
 *   code = sorvenat_arrow_with(&options, n, d, z, alpha, lambda, q, n + 1); */
SORVENAT_API int sorvenat_arrow_with(const sorvenat_options* options, ptrdiff_t n, const double* d,
                                     const double* z, double alpha, double* lambda, double* q,
                                     ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_arrow_accurate_with(const sorvenat_options* options, ptrdiff_t n,
                                              const double* d, const double* z, double alpha,
                                              double* lambda, double* q,
                                              ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_eig_complex_with(const sorvenat_options* options, ptrdiff_t n,
                                           const double* d, const double* z, double rho,
                                           double* lambda, double* q,
                                           ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_eig_complex_accurate_with(const sorvenat_options* options, ptrdiff_t n,
                                                    const double* d, const double* z, double rho,
                                                    double* lambda, double* q,
                                                    ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_arrow_complex_with(const sorvenat_options* options, ptrdiff_t n,
                                             const double* d, const double* z, double alpha,
                                             double* lambda, double* q,
                                             ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_arrow_complex_accurate_with(const sorvenat_options* options, ptrdiff_t n,
                                                      const double* d, const double* z,
                                                      double alpha, double* lambda, double* q,
                                                      ptrdiff_t ldq) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_svd_update_with(const sorvenat_options* options, ptrdiff_t m, ptrdiff_t n,
                                          ptrdiff_t r, const double* u, ptrdiff_t ldu,
                                          const double* s, const double* v, ptrdiff_t ldv,
                                          const double* a, const double* b, ptrdiff_t rank,
                                          double* u_new, ptrdiff_t ldu_new, double* s_new,
                                          double* v_new, ptrdiff_t ldv_new,
                                          ptrdiff_t* r_new) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_svd_insert_with(const sorvenat_options* options, ptrdiff_t m, ptrdiff_t n,
                                          ptrdiff_t r, const double* u, ptrdiff_t ldu,
                                          const double* s, const double* v, ptrdiff_t ldv,
                                          const double* x, int axis, ptrdiff_t index,
                                          ptrdiff_t rank, double* u_new, ptrdiff_t ldu_new,
                                          double* s_new, double* v_new, ptrdiff_t ldv_new,
                                          ptrdiff_t* r_new) SORVENAT_NOEXCEPT;
SORVENAT_API int sorvenat_svd_delete_with(const sorvenat_options* options, ptrdiff_t m, ptrdiff_t n,
                                          ptrdiff_t r, const double* u, ptrdiff_t ldu,
                                          const double* s, const double* v, ptrdiff_t ldv, int axis,
                                          ptrdiff_t index, ptrdiff_t rank, double* u_new,
                                          ptrdiff_t ldu_new, double* s_new, double* v_new,
                                          ptrdiff_t ldv_new, ptrdiff_t* r_new) SORVENAT_NOEXCEPT;

/* The identifier of code, e.g. "sorvenat:notFinite"; "" for 0, and
 * "sorvenat:unknownCode" for a number that is no code. Static storage,
 * never NULL. */
SORVENAT_API const char* sorvenat_error_id(int code) SORVENAT_NOEXCEPT;

/* The message of the last call on this thread that failed, what is wrong
 * and what is expected, e.g. "z[1] is NaN; expected finite values in
 * d[0..n-1], z[0..n-1] and rho." (elements counted from 0); "" after a call
 * that succeeded. Each call of this library replaces it; it stays valid
 * until the thread's next call. Never NULL. */
SORVENAT_API const char* sorvenat_error_message(void) SORVENAT_NOEXCEPT;

/* The library's version, "MAJOR.MINOR.PATCH" (static storage): a program
 * can hold it against the SORVENAT_VERSION_* macros it was built with. */
SORVENAT_API const char* sorvenat_version(void) SORVENAT_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* SORVENAT_SORVENAT_H */
