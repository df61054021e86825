// The eigenvector path of the three-argument computation against the memory
// traffic its layout cannot avoid, with the machine's bandwidth measured in
// the same run.
#pragma once

namespace sorvenat::bench {

// Bytes per second on `threads` threads over arrays far larger than the
// caches, each thread on its own contiguous part (first touched by it).
struct Bandwidth {
  double read;   // summing an array
  double write;  // filling an array (ordinary stores)
};
Bandwidth measure_bandwidth(int threads);

// Seconds per call of the gateway's computation (guarded_eigen_update) at
// order n on all the default plan's threads: on fresh arrays, as the gateway
// gets them from the host (zeroed pages the system maps in on first touch),
// and on arrays whose pages are present (a host that reuses its memory).
struct VectorPath {
  double fresh_vectors;
  double fresh_values;
  double reused_vectors;
  double reused_values;
};
VectorPath measure_vector_path(int n);

// The traffic the layout cannot avoid with vectors: the n-by-n workspace of
// distances written once (by the roots) and read once (by the assembly), and
// Q written once.
inline double floor_bytes(int n) {
  const double matrix = 8.0 * n * static_cast<double>(n);
  return 3.0 * matrix;
}

// The time that traffic takes at the measured bandwidth (two matrices
// written, one read); with `fresh`, plus the system's zeroing of the two
// matrices' fresh pages (two more written).
inline double floor_seconds(int n, const Bandwidth& b, bool fresh) {
  const double matrix = 8.0 * n * static_cast<double>(n);
  return (fresh ? 4.0 : 2.0) * matrix / b.write + matrix / b.read;
}

}  // namespace sorvenat::bench
