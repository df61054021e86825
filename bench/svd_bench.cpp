// The SVD updates against recomputing the SVD with Eigen's BDCSVD (compiled
// for this machine), measured in one run and printed as two tables:
//
//   speed      ms per call (fastest of several) of the recompute and of the
//              update: a rank-one term added to a full n-by-n SVD, a column
//              appended to an m-by-100 thin SVD; with the update's
//              orthogonality and residual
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

#include "bench/table_cells.h"
#include "driver/execution_plan.h"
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

void row(const char* change, const std::string& shape, double recompute, double update, double orth,
         const std::string& res) {
  std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", change, shape.c_str(),
              milliseconds(recompute).c_str(), milliseconds(update).c_str(),
              ratio(recompute, update).c_str(), fixed(orth, 3).c_str(), res.c_str());
  std::fflush(stdout);
}

void speed_table(const std::vector<int>& orders, const std::vector<int>& tall) {
  std::printf(
      "\n### Speed and accuracy per update (ms per call; update: fastest of 5, recompute: of 2, "
      "1 at n >= 1500; %d threads)\n\n",
      plan_for(CallContext{}, 46340).threads);
  std::printf(
      "| change | shape | recompute (BDCSVD) | update | recompute / update | orthogonality "
      "(max(m,n) eps) | residual (max(m,n) eps norm(A)) |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|\n");
  for (const int n : orders) {
    const Start start = make_start(n, n, n, 100u + static_cast<unsigned>(n));
    const Eigen::VectorXd a = random_vector(n, 1u);
    const Eigen::VectorXd b = random_vector(n, 2u);
    const Eigen::MatrixXd matrix =
        start.u * start.s.asDiagonal() * start.v.transpose() + a * b.transpose();
    svd::SvdOutput out;
    const double update = fastest(
        5, [&] { out = svd::svd_update(CallContext{}, start.input(), a.data(), b.data(), 0); });
    const double recompute = recompute_seconds("update " + std::to_string(n));
    plot_rows.push_back({static_cast<double>(n), recompute, update});
    row("rank one, full SVD", std::to_string(n) + " x " + std::to_string(n), recompute, update,
        orthogonality(out), fixed(residual(matrix, out), 3));
  }
  for (const int m : tall) {
    constexpr int r = 100;
    const Start start = make_start(m, r, r, 200u + static_cast<unsigned>(m));
    const Eigen::VectorXd x = random_vector(m, 3u);
    Eigen::MatrixXd matrix(m, r + 1);
    matrix.leftCols(r) = start.u * start.s.asDiagonal() * start.v.transpose();
    matrix.col(r) = x;
    svd::SvdOutput out;
    const double update =
        fastest(5, [&] { out = svd::svd_insert(CallContext{}, start.input(), x.data(), 1, r, 0); });
    const double recompute =
        recompute_seconds("append " + std::to_string(m) + " " + std::to_string(r));
    row("column appended, thin SVD", std::to_string(m) + " x " + std::to_string(r), recompute,
        update, orthogonality(out), fixed(residual(matrix, out), 3));
  }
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
  std::mt19937_64 random(5u);
  std::normal_distribution<double> normal;
  double seconds = 0.0;
  for (int step = 1; step <= appends; ++step) {
    // Columns of a slowly turning low-rank stream plus noise.
    Eigen::VectorXd x = Eigen::Map<const Eigen::MatrixXd>(state.u.data(), m, state.r) *
                        random_vector(state.r, 1000u + static_cast<unsigned>(step));
    for (int i = 0; i < m; ++i) x(i) += 0.1 * normal(random);
    const svd::SvdInput in = svd::input_of(state);
    const auto begin = std::chrono::steady_clock::now();
    state = svd::svd_insert(CallContext{}, in, x.data(), 1, state.n, r);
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
      std::fprintf(file, "# n recompute_seconds update_seconds\n");
      for (const auto& r : plot_rows) std::fprintf(file, "%g %g %g\n", r[0], r[1], r[2]);
      std::fclose(file);
    }
  }
  return 0;
}
