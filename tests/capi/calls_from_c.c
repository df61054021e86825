/* The C API from a C90 translation unit: 0 when every call gave what it
 * should, otherwise the number of the first that did not. */
#include <sorvenat/sorvenat.h>

#include <string.h>

int sorvenat_calls_from_c(void) {
  const double d[3] = {0.0, 1.0, 2.0};
  const double z[3] = {0.5, 0.5, 0.5};
  const double rho = 1.0;
  double lambda[3];
  double q[9];
  double values[3];
  int j;
  if (sorvenat_exact(3, d, z, rho, lambda, q, 3) != SORVENAT_OK) return 1;
  if (sorvenat_eig(3, d, z, rho, values, NULL, 3) != SORVENAT_OK) return 2;
  for (j = 0; j < 3; ++j) {
    /* Interlacing: d_j <= lambda_j (and below d_{j+1}). */
    if (!(d[j] <= lambda[j] && d[j] <= values[j])) return 3;
    if (j < 2 && !(lambda[j] <= d[j + 1] && values[j] <= d[j + 1])) return 3;
  }
  if (sorvenat_exact(3, z, d, rho, lambda, NULL, 0) != SORVENAT_D_NOT_ASCENDING) return 4;
  if (strcmp(sorvenat_error_id(SORVENAT_D_NOT_ASCENDING), "sorvenat:dNotAscending") != 0) {
    return 5;
  }
  if (sorvenat_eig_accurate(3, d, z, rho, values, q, 3) != SORVENAT_OK) return 6;
  /* Q as U0 with the eigenvalues as lambda0: B = A + z*z' is
   * diag(d) + 2 z*z', whose eigenvalues are sorvenat_eig's for rho = 2. */
  if (sorvenat_update(3, 1, values, q, 3, z, 3, &rho, lambda, NULL, 3) != SORVENAT_OK) return 7;
  if (sorvenat_eig(3, d, z, 2.0 * rho, values, NULL, 3) != SORVENAT_OK) return 7;
  for (j = 0; j < 3; ++j) {
    double gap = lambda[j] - values[j];
    if (!(gap < 1e-14 && gap > -1e-14)) return 8;
  }
  return 0;
}
