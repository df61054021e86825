/* sorvenat from C: the eigenvalues and eigenvectors of
 * A = diag(d) + rho*z*z' for d in any order with a repeat, a zero weight
 * and rho < 0; the residual of every eigenpair; that decomposition updated
 * by a rank-one term; the exact three-argument computation; and what a bad
 * input gives back.
 *
 *   cc eig_example.c $(pkg-config --cflags --libs sorvenat) */
#include <sorvenat/sorvenat.h>

#include <stdio.h>

#define N 4

static double magnitude(double x) {
  return x < 0.0 ? -x : x;
}

/* max over j and i of |(A q_j - lambda_j q_j)_i|, A = diag(d) + rho*z*z'. */
static double largest_residual(const double* d, const double* z, double rho, const double* lambda,
                               const double* q) {
  double largest = 0.0;
  int i, j;
  for (j = 0; j < N; ++j) {
    const double* column = q + j * N;
    double zq = 0.0;
    for (i = 0; i < N; ++i) zq += z[i] * column[i];
    for (i = 0; i < N; ++i) {
      const double r = d[i] * column[i] + rho * z[i] * zq - lambda[j] * column[i];
      if (magnitude(r) > largest) largest = magnitude(r);
    }
  }
  return largest;
}

/* The same for B = A + sigma*v*v', the matrix sorvenat_update decomposes. */
static double largest_update_residual(const double* d, const double* z, double rho, const double* v,
                                      double sigma, const double* lambda, const double* u) {
  double largest = 0.0;
  int i, j;
  for (j = 0; j < N; ++j) {
    const double* column = u + j * N;
    double zu = 0.0, vu = 0.0;
    for (i = 0; i < N; ++i) {
      zu += z[i] * column[i];
      vu += v[i] * column[i];
    }
    for (i = 0; i < N; ++i) {
      const double r =
          d[i] * column[i] + rho * z[i] * zu + sigma * v[i] * vu - lambda[j] * column[i];
      if (magnitude(r) > largest) largest = magnitude(r);
    }
  }
  return largest;
}

int main(void) {
  const double d[N] = {3.0, 1.0, 1.0, 0.0};
  const double z[N] = {0.5, 0.0, 0.5, 0.5};
  const double rho = -1.0;
  const double ascending[N] = {0.0, 1.0, 2.0, 3.0};
  const double weights[N] = {0.5, 0.5, 0.5, 0.5};
  const double v[N] = {0.5, -0.5, 0.5, 0.5};
  const double sigma = 2.0;
  double lambda[N];
  double q[N * N];
  double updated[N];
  double u[N * N];
  double residual, update_residual;
  int code, j;

  code = sorvenat_eig(N, d, z, rho, lambda, q, N);
  if (code != SORVENAT_OK) {
    fprintf(stderr, "sorvenat_eig: %s\n", sorvenat_error_id(code));
    return 1;
  }
  printf("sorvenat_eig lambda =");
  for (j = 0; j < N; ++j) printf(" %.17g", lambda[j]);
  residual = largest_residual(d, z, rho, lambda, q);
  printf("\nlargest residual = %.3g (%s)\n", residual, residual < 1e-14 ? "ok" : "TOO LARGE");

  /* A = Q*diag(lambda)*Q' updated by sigma*v*v': one term (k = 1), U0 = Q
   * and every leading dimension N. */
  code = sorvenat_update(N, 1, lambda, q, N, v, N, &sigma, updated, u, N);
  if (code != SORVENAT_OK) {
    fprintf(stderr, "sorvenat_update: %s\n", sorvenat_error_id(code));
    return 1;
  }
  printf("sorvenat_update lambda =");
  for (j = 0; j < N; ++j) printf(" %.17g", updated[j]);
  update_residual = largest_update_residual(d, z, rho, v, sigma, updated, u);
  printf("\nlargest residual of the update = %.3g (%s)\n", update_residual,
         update_residual < 1e-14 ? "ok" : "TOO LARGE");

  /* The bits of the MATLAB function sorvenat(d, z, rho); values only. */
  code = sorvenat_exact(N, ascending, weights, 1.0, lambda, NULL, 0);
  if (code != SORVENAT_OK) {
    fprintf(stderr, "sorvenat_exact: %s\n", sorvenat_error_id(code));
    return 1;
  }
  printf("sorvenat_exact lambda =");
  for (j = 0; j < N; ++j) printf(" %.17g", lambda[j]);

  /* d must be strictly ascending for the exact computation. */
  code = sorvenat_exact(N, d, z, rho, lambda, NULL, 0);
  printf("\nsorvenat_exact on unsorted d: %s\n", sorvenat_error_id(code));
  return residual < 1e-14 && update_residual < 1e-14 && code == SORVENAT_D_NOT_ASCENDING ? 0 : 1;
}
