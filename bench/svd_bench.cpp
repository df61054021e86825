// The SVD updates against recomputing the SVD with Eigen's BDCSVD (compiled
// for this machine), measured in one run and printed as two tables:
//
//   speed      ms per call (fastest of several) of the recompute and of the
//              update: a rank-one term added to a full n-by-n SVD, a column
//              appended to an m-by-100 thin SVD; the update into fresh arrays
//              (as the doors return them) and into arrays kept from the call
//              before (a caller that changes an SVD again and again); with
//              the update's orthogonality and residual, and the floors of
//              the tall append (its memory traffic at the bandwidth, its
//              multiply-adds at the kernels' rate), measured in the run
//   streaming  1000 successive column appends to a rank-100 thin SVD of
//              2000 rows, truncated to rank 100 each time: max|U'U - I| and
//              max|V'V - I| along the way, the time per append
//
//   sorvenat-svd-bench [--quick] [--only=speed|streaming] [--plot-data=FILE]
#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/memory_floor.h"
#include "bench/multiply_add_peak.h"
#include "bench/table_cells.h"
#include "driver/execution_plan.h"
#include "driver/large_pages.h"
#include "driver/matrix_product.h"
#include "driver/parallel_for.h"
#include "svd/svd_modify.h"

namespace sorvenat::bench {
namespace {

// Seconds of the recompute, from the baseline program (its own matrix of
// the same family and shape); -1 when it could not be run.
double recompute_seconds(const std::string& arguments) {
  const std::string command = std::string(SORVENAT_SVD_BASELINE) + " " + arguments;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1.0;
  double seconds = -1.0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
  pclose(pipe);
  return seconds;
}

constexpr double kEps = 0x1p-53;

Eigen::MatrixXd random_orthonormal(int rows, int cols, std::mt19937_64& random) {
  std::normal_distribution<double> normal;
  Eigen::MatrixXd g(rows, cols);
  for (Eigen::Index e = 0; e < g.size(); ++e) g.data()[e] = normal(random);
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(g);
  return qr.householderQ() * Eigen::MatrixXd::Identity(rows, cols);
}

struct Start {
  Eigen::MatrixXd u, v;
  Eigen::VectorXd s;
  svd::SvdInput input() const {
    svd::SvdInput in;
    in.m = static_cast<index_t>(u.rows());
    in.n = static_cast<index_t>(v.rows());
    in.r = static_cast<index_t>(s.size());
    in.u = u.data();
    in.ldu = in.m;
    in.s = s.data();
    in.v = v.data();
    in.ldv = in.n;
    return in;
  }
};

Start make_start(int m, int n, int r, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0.1, 10.0);
  Start start;
  start.u = random_orthonormal(m, r, random);
  start.v = random_orthonormal(n, r, random);
  start.s.resize(r);
  for (int j = 0; j < r; ++j) start.s(j) = uniform(random);
  std::sort(start.s.data(), start.s.data() + r, std::greater<>());
  return start;
}

Eigen::VectorXd random_vector(int n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal;
  Eigen::VectorXd x(n);
  for (int i = 0; i < n; ++i) x(i) = normal(random);
  return x;
}

double fastest(int repetitions, const std::function<void()>& call) {
  double best = 1e300;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    call();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

Eigen::Map<const Eigen::MatrixXd> view(const svd::Values& x, int rows, int cols) {
  return {x.data(), rows, cols};
}

// max|U'U - I| and max|V'V - I|, in max(m, n) eps.
double orthogonality(const svd::SvdOutput& out) {
  const auto u = view(out.u, out.m, out.r);
  const auto v = view(out.v, out.n, out.r);
  const Eigen::MatrixXd eye = Eigen::MatrixXd::Identity(out.r, out.r);
  const double worst = std::max((u.transpose() * u - eye).cwiseAbs().maxCoeff(),
                                (v.transpose() * v - eye).cwiseAbs().maxCoeff());
  return worst / (std::max(out.m, out.n) * kEps);
}

// max|A - U S V'| in max(m, n) eps ||A|| (||A|| as the largest sigma).
double residual(const Eigen::MatrixXd& a, const svd::SvdOutput& out) {
  const auto u = view(out.u, out.m, out.r);
  const auto v = view(out.v, out.n, out.r);
  const Eigen::Map<const Eigen::VectorXd> s(out.s.data(), out.r);
  const double worst = (a - u * s.asDiagonal() * v.transpose()).cwiseAbs().maxCoeff();
  return worst / (std::max(out.m, out.n) * kEps * out.s[0]);
}

std::string fixed(double x, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

std::vector<std::vector<double>> plot_rows;

void row(const char* change, const std::string& shape, double recompute, double fresh, double kept,
         double orth, const std::string& res) {
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", change, shape.c_str(),
              milliseconds(recompute).c_str(), milliseconds(fresh).c_str(),
              milliseconds(kept).c_str(), ratio(recompute, fresh).c_str(),
              ratio(recompute, kept).c_str(), fixed(orth, 3).c_str(), res.c_str());
  std::fflush(stdout);
}

// The update into fresh arrays, then into the arrays of the call before.
struct UpdateTimes {
  double fresh, kept;
  svd::SvdOutput out;
};

UpdateTimes time_update(const std::function<void(svd::SvdOutput&)>& call) {
  UpdateTimes t;
  t.fresh = 1e300;
  for (int round = 0; round < 5; ++round) {
    svd::SvdOutput out;
    const auto start = std::chrono::steady_clock::now();
    call(out);
    t.fresh = std::min(
        t.fresh, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    t.out = std::move(out);  // the last round's arrays freed off the clock
  }
  t.kept = fastest(5, [&] { call(t.out); });
  return t;
}

// Seconds per multiply-add of the product kernels at 2000 x 2000 x 2000 on
// every thread (the rate a U*Qu of a full SVD gets), fastest of 3.
double product_seconds_per_multiply_add(int threads) {
  constexpr int n = 2000;
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.5), b(a), c(a);
  const double seconds = fastest(3, [&] {
    multiply(ConstMatrixView{a.data(), n, n, n}, ConstMatrixView{b.data(), n, n, n},
             MatrixView{c.data(), n, n, n}, threads, widest_simd_level());
  });
  return seconds / (static_cast<double>(n) * n * n);
}

// What no append to an m-by-r thin U can go below: U read twice (p = U'x,
// then [U x] W) and the new U written once, at the machine's bandwidth (and
// its fresh pages zeroed by the system, one more write); the product's
// m r (r + 1) multiply-adds at the kernels' rate.
// Seconds to write a fresh array of `count` doubles (large pages advised,
// each thread its own contiguous part): the system's faults and zeroing of
// the pages are what a result in fresh arrays costs beyond its own
// traffic. Fastest of 3.
double fresh_write_seconds(std::size_t count, int threads) {
  return fastest(3, [&] {
    svd::Values x(count);
    advise_large_pages(x.data(), count * sizeof(double));
    parallel_for(threads, [&](int t) {
      const std::size_t begin = count * static_cast<std::size_t>(t) / threads;
      const std::size_t end = count * static_cast<std::size_t>(t + 1) / threads;
      std::fill(x.data() + begin, x.data() + end, 1.0);
    });
  });
}

void tall_floors(int m, int r, int threads) {
  const Bandwidth bandwidth = measure_bandwidth(threads);
  const double basis = 8.0 * m * static_cast<double>(r);
  const double traffic = (2.0 * basis) / bandwidth.read + basis / bandwidth.write;
  const double zeroing =
      fresh_write_seconds(static_cast<std::size_t>(m) * (r + 1), threads) - basis / bandwidth.write;
  const double compute =
      static_cast<double>(m) * r * (r + 1) * product_seconds_per_multiply_add(threads);
  const double peak = multiply_add_peak(widest_simd_level(), threads);
  std::printf(
      "\nFloors of the %d x %d append (%d threads): memory traffic %.0f MB (U read twice, the "
      "new U written once) at %.1f GB/s read, %.1f GB/s write: %s ms; into fresh arrays "
      "%s ms (the system's faults and zeroing of the new U's pages, measured on a fresh array); "
      "the product's %.2f G multiply-adds at the kernels' rate on a 2000^3 "
      "product (%.1f GFLOP/s; the machine's multiply-add peak %.1f GFLOP/s): %s ms.\n",
      m, r, threads, 3.0 * basis / 1e6, bandwidth.read / 1e9, bandwidth.write / 1e9,
      milliseconds(traffic).c_str(), milliseconds(traffic + zeroing).c_str(),
      static_cast<double>(m) * r * (r + 1) / 1e9,
      2.0 * static_cast<double>(m) * r * (r + 1) / compute / 1e9, peak,
      milliseconds(compute).c_str());
}

void speed_table(const std::vector<int>& orders, const std::vector<int>& tall) {
  const int threads = plan_for(CallContext{}, 46340).threads;
  std::printf(
      "\n### Speed and accuracy per update (ms per call; update: fastest of 5, recompute: of 2, "
      "1 at n >= 1500; update on %d threads, BDCSVD on one: it has no threads of its own "
      "without OpenMP)\n\n",
      threads);
  std::printf(
      "| change | shape | recompute (BDCSVD) | update, fresh arrays | update, kept arrays | "
      "recompute / update (fresh) | recompute / update (kept) | orthogonality (max(m,n) eps) | "
      "residual (max(m,n) eps norm(A)) |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const int n : orders) {
    const Start start = make_start(n, n, n, 100u + static_cast<unsigned>(n));
    const Eigen::VectorXd a = random_vector(n, 1u);
    const Eigen::VectorXd b = random_vector(n, 2u);
    const Eigen::MatrixXd matrix =
        start.u * start.s.asDiagonal() * start.v.transpose() + a * b.transpose();
    const UpdateTimes t = time_update([&](svd::SvdOutput& out) {
      svd::svd_update(CallContext{}, start.input(), a.data(), b.data(), 0, out);
    });
    const double recompute = recompute_seconds("update " + std::to_string(n));
    plot_rows.push_back({static_cast<double>(n), recompute, t.fresh, t.kept});
    row("rank one, full SVD", std::to_string(n) + " x " + std::to_string(n), recompute, t.fresh,
        t.kept, orthogonality(t.out), fixed(residual(matrix, t.out), 3));
  }
  constexpr int r = 100;
  for (const int m : tall) {
    const Start start = make_start(m, r, r, 200u + static_cast<unsigned>(m));
    const Eigen::VectorXd x = random_vector(m, 3u);
    Eigen::MatrixXd matrix(m, r + 1);
    matrix.leftCols(r) = start.u * start.s.asDiagonal() * start.v.transpose();
    matrix.col(r) = x;
    const UpdateTimes t = time_update([&](svd::SvdOutput& out) {
      svd::svd_insert(CallContext{}, start.input(), x.data(), 1, r, 0, out);
    });
    const double recompute =
        recompute_seconds("append " + std::to_string(m) + " " + std::to_string(r));
    row("column appended, thin SVD", std::to_string(m) + " x " + std::to_string(r), recompute,
        t.fresh, t.kept, orthogonality(t.out), fixed(residual(matrix, t.out), 3));
  }
  if (!tall.empty()) tall_floors(tall.back(), r, threads);
}

void streaming_table(int appends) {
  constexpr int m = 2000;
  constexpr int r = 100;
  std::printf(
      "\n### Streaming: %d column appends to a rank-%d thin SVD of %d rows, truncated to "
      "rank %d each time\n\n",
      appends, r, m, r);
  std::printf(
      "| appends | max abs(U'U - I) (m eps) | max abs(V'V - I) (m eps) | ms per append |\n");
  std::printf("|---:|---:|---:|---:|\n");
  Start start = make_start(m, r, r, 300u);
  svd::SvdOutput state;
  state.m = m;
  state.n = r;
  state.r = r;
  state.u.assign(start.u.data(), start.u.data() + start.u.size());
  state.v.assign(start.v.data(), start.v.data() + start.v.size());
  state.s.assign(start.s.data(), start.s.data() + r);
  svd::SvdOutput spare;
  std::mt19937_64 random(5u);
  std::normal_distribution<double> normal;
  double seconds = 0.0;
  for (int step = 1; step <= appends; ++step) {
    // Columns of a slowly turning low-rank stream plus noise.
    Eigen::VectorXd x = Eigen::Map<const Eigen::MatrixXd>(state.u.data(), m, state.r) *
                        random_vector(state.r, 1000u + static_cast<unsigned>(step));
    for (int i = 0; i < m; ++i) x(i) += 0.1 * normal(random);
    // Into the arrays of the step before last: two results in turn.
    const auto begin = std::chrono::steady_clock::now();
    svd::svd_insert(CallContext{}, svd::input_of(state), x.data(), 1, state.n, r, spare);
    std::swap(state, spare);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (step % (appends / 10) == 0) {
      const auto u = view(state.u, state.m, state.r);
      const auto v = view(state.v, state.n, state.r);
      const Eigen::MatrixXd eye = Eigen::MatrixXd::Identity(state.r, state.r);
      const double unit = m * kEps;
      std::printf("| %d | %s | %s | %s |\n", step,
                  fixed((u.transpose() * u - eye).cwiseAbs().maxCoeff() / unit, 4).c_str(),
                  fixed((v.transpose() * v - eye).cwiseAbs().maxCoeff() / unit, 4).c_str(),
                  fixed(1e3 * seconds / step, 3).c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace
}  // namespace sorvenat::bench

int main(int argc, char** argv) {
  using namespace sorvenat::bench;
  bool quick = false;
  std::string only;
  const char* plot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
    if (std::strncmp(argv[i], "--plot-data=", 12) == 0) plot = argv[i] + 12;
  }
  if (only.empty() || only == "speed") {
    speed_table(quick ? std::vector<int>{250, 500} : std::vector<int>{500, 1000, 2000},
                quick ? std::vector<int>{10000} : std::vector<int>{10000, 100000});
  }
  if (only.empty() || only == "streaming") streaming_table(quick ? 100 : 1000);
  if (plot != nullptr) {
    if (std::FILE* file = std::fopen(plot, "w")) {
      std::fprintf(file, "# n recompute_seconds update_fresh_seconds update_kept_seconds\n");
      for (const auto& r : plot_rows) std::fprintf(file, "%g %g %g %g\n", r[0], r[1], r[2], r[3]);
      std::fclose(file);
    }
  }
  return 0;
}
