// sorvenat_update's computation (rank_k_update) against the dense path a
// user takes today: form B = U0 diag(lambda0) U0' + rho v v' and call
// Eigen's self-adjoint solver with vectors (B formed outside the timing).
// Everything is measured in one run and printed as three tables:
//
//   speed      ms per call (fastest of several) of the dense solver and of
//              the update with and without vectors, on full-rank data, a
//              low-rank start (most of lambda0 zero) and v in the span of a
//              few columns of U0; the accuracy of each update with vectors
//   product    the rate of the product U0*Q (the eigenvector product on a
//              Q with no deflation) against Eigen's matrix product of the
//              same size on one thread, in the same run
//   drift      max|U'U - I| and the residual against the dense B over 100
//              successive updates at n = 500, each from the last one's U
//
//   sorvenat-update-bench [--quick] [--only=product|drift|speed] [--plot-data=FILE]
//   (--quick: n up to 1000, 20 updates; --only: that table alone;
//   --plot-data: the speed table's times for bench/update_performance.gp)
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

#include "bench/dense_update_baseline.h"
#include "bench/multiply_add_peak.h"
#include "bench/table_cells.h"
#include "contract/call_environment.h"
#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "update/eigenvector_product.h"
#include "update/rank_k_update.h"

namespace sorvenat::bench {
namespace {

constexpr double kEps = 0x1p-53;

enum class Start { kFullRank, kLowRank, kSubspace };

const char* start_name(Start s) {
  switch (s) {
    case Start::kFullRank:
      return "full rank";
    case Start::kLowRank:
      return "low rank (95% of lambda0 zero)";
    case Start::kSubspace:
      break;
  }
  return "v in the span of 5 columns";
}

struct UpdateData {
  int n = 0;
  Eigen::MatrixXd u0;
  Eigen::VectorXd lambda0, v;
  double rho = 0.75;
};

Eigen::MatrixXd random_orthonormal(int n, std::mt19937_64& random) {
  std::normal_distribution<double> normal;
  Eigen::MatrixXd g(n, n);
  for (Eigen::Index e = 0; e < g.size(); ++e) g.data()[e] = normal(random);
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(g);
  return qr.householderQ() * Eigen::MatrixXd::Identity(n, n);
}

UpdateData make_data(int n, Start start, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::normal_distribution<double> normal;
  UpdateData data;
  data.n = n;
  data.u0 = random_orthonormal(n, random);
  data.lambda0.resize(n);
  for (int i = 0; i < n; ++i) data.lambda0(i) = uniform(random);
  if (start == Start::kLowRank) {
    for (int i = n / 20; i < n; ++i) data.lambda0(i) = 0.0;
  }
  data.v.resize(n);
  if (start == Start::kSubspace) {
    data.v.setZero();
    for (int c = 0; c < 5; ++c) data.v += normal(random) * data.u0.col((c * 97) % n);
  } else {
    for (int i = 0; i < n; ++i) data.v(i) = normal(random) / std::sqrt(static_cast<double>(n));
  }
  return data;
}

Eigen::MatrixXd dense_matrix(const UpdateData& d) {
  Eigen::MatrixXd b = d.u0 * d.lambda0.asDiagonal() * d.u0.transpose();
  b += d.rho * d.v * d.v.transpose();
  return b;
}

double seconds_of(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double fastest(int repetitions, const std::function<void()>& call) {
  double best = 1e300;
  for (int r = 0; r < repetitions; ++r) best = std::min(best, seconds_of(call));
  return best;
}

// The update's answer, into lambda (and u when not null).
void update_once(const UpdateData& d, Eigen::VectorXd& lambda, Eigen::MatrixXd* u) {
  update::UpdateArrays a;
  a.n = d.n;
  a.k = 1;
  a.lambda0 = d.lambda0.data();
  a.u0 = d.u0.data();
  a.v = d.v.data();
  a.rho = &d.rho;
  a.lambda = lambda.data();
  a.u = u != nullptr ? u->data() : nullptr;
  if (update::rank_k_update(contract::context_from_environment(), a).status != EigStatus::kOk)
    std::fprintf(stderr, "update failed\n");
}

// Residual max_j ||B u_j - lambda_j u_j|| / ||B|| and max|U'U - I|, both in n eps.
std::pair<double, double> figures(const Eigen::MatrixXd& b, const Eigen::VectorXd& lambda,
                                  const Eigen::MatrixXd& u) {
  const double unit = static_cast<double>(b.rows()) * kEps;
  const double norm = lambda.cwiseAbs().maxCoeff();
  const double residual =
      (b * u - u * lambda.asDiagonal()).colwise().norm().maxCoeff() / (unit * norm);
  const Eigen::MatrixXd gram = u.transpose() * u - Eigen::MatrixXd::Identity(b.rows(), b.rows());
  return {residual, gram.cwiseAbs().maxCoeff() / unit};
}

std::string fixed(double x, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

// Rows of the plot data: n, dense, then per start (full rank, low rank,
// subspace) the update with vectors and without; seconds.
std::vector<std::vector<double>> plot_rows;

void speed_table(const std::vector<int>& orders) {
  std::printf(
      "\n### Speed and accuracy per update (ms per call, fastest of 5; dense: of 2, "
      "1 at n >= 1500)\n\n");
  std::printf(
      "| start | n | dense, vectors | update, vectors | dense / update | update, "
      "values | dense / values | residual (n eps) | max abs(U'U - I) (n eps) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Start start : {Start::kFullRank, Start::kLowRank, Start::kSubspace}) {
    for (std::size_t row = 0; row < orders.size(); ++row) {
      const int n = orders[row];
      const UpdateData data = make_data(n, start, 1000u + static_cast<unsigned>(n));
      const Eigen::MatrixXd b = dense_matrix(data);
      // The dense path once per order (it does not see the deflation).
      static std::vector<std::pair<int, double>> dense_seconds;
      double dense = -1;
      for (const auto& [order, s] : dense_seconds) {
        if (order == n) dense = s;
      }
      if (dense < 0) {
        dense = dense_solve_seconds(b.data(), n, n >= 1500 ? 1 : 2);
        dense_seconds.emplace_back(n, dense);
      }
      Eigen::VectorXd lambda(n);
      Eigen::MatrixXd u(n, n);
      const double with_vectors = fastest(5, [&] { update_once(data, lambda, &u); });
      const double values = fastest(5, [&] { update_once(data, lambda, nullptr); });
      update_once(data, lambda, &u);
      const auto [residual, orthogonality] = figures(b, lambda, u);
      if (plot_rows.size() <= row) plot_rows.push_back({static_cast<double>(n), dense});
      plot_rows[row].push_back(with_vectors);
      plot_rows[row].push_back(values);
      std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s |\n", start_name(start), n,
                  milliseconds(dense).c_str(), milliseconds(with_vectors).c_str(),
                  ratio(dense, with_vectors).c_str(), milliseconds(values).c_str(),
                  ratio(dense, values).c_str(), fixed(residual, 3).c_str(),
                  fixed(orthogonality, 3).c_str());
      std::fflush(stdout);
    }
  }
}

void product_table(const std::vector<int>& orders) {
  const ExecutionPlan plan = plan_for(contract::context_from_environment(), 46340);
  const int threads = plan.threads;
  const SimdLevel level = plan.simd;
  std::printf(
      "\n### The product U0*Q against the machine's peak and Eigen's matrix product (GFLOP/s; "
      "2n^3 flops)\n\n"
      "Peak: independent multiplies and adds (never fused) with the %s registers on all %d "
      "threads, measured beside each product (rounds of one peak loop and one product, the "
      "fastest of 5 of each); one thread: %.1f. Eigen's product is compiled for this machine "
      "(fused multiply-adds where it has them), as the dense solver is.\n\n",
      level_name(level), threads, multiply_add_peak(level, 1));
  std::printf(
      "| n | Eigen, 1 thread | Eigen, %d independent products at once | peak | U0*Q, %d threads "
      "| U0*Q / independent | U0*Q / peak |\n",
      threads, threads);
  std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const int n : orders) {
    std::mt19937_64 random(7u + static_cast<unsigned>(n));
    const Eigen::MatrixXd a = random_orthonormal(n, random);
    const Eigen::MatrixXd q = random_orthonormal(n, random);
    Eigen::MatrixXd c(n, n);
    const double flops = 2.0 * n * static_cast<double>(n) * n;
    const double eigen = fastest(5, [&] { c.noalias() = a * q; });
    // The machine's rate with every thread busy: each thread its own
    // product of the same size, all at once.
    std::vector<Eigen::MatrixXd> outputs(static_cast<std::size_t>(threads), Eigen::MatrixXd(n, n));
    const double together = fastest(3, [&] {
      parallel_for(threads, [&](int t) { outputs[static_cast<std::size_t>(t)].noalias() = a * q; });
    });
    // The peak and the product in alternation, so that both see the same
    // load of a shared machine.
    double peak = 0.0;
    double ours = 1e300;
    for (int round = 0; round < 5; ++round) {
      peak = std::max(peak, multiply_add_peak(level, threads));
      ours =
          std::min(ours, seconds_of([&] {
                     update::eigenvector_product(n, a.data(), q.data(), c.data(), threads, level);
                   }));
    }
    const double rate = flops / ours * 1e-9;
    std::printf("| %d | %s | %s | %s | %s | %s | %s |\n", n, fixed(flops / eigen * 1e-9, 1).c_str(),
                fixed(threads * flops / together * 1e-9, 1).c_str(), fixed(peak, 1).c_str(),
                fixed(rate, 1).c_str(), fixed(together / threads / ours, 2).c_str(),
                fixed(rate / peak, 2).c_str());
    std::fflush(stdout);
  }
}

void drift_table(int n, int updates) {
  std::printf(
      "\n### Drift over %d successive updates at n = %d (each from the last U; B "
      "accumulated densely)\n\n",
      updates, n);
  std::printf("| after update | max abs(U'U - I) (n eps) | residual against B (n eps) |\n");
  std::printf("|---:|---:|---:|\n");
  std::mt19937_64 random(99);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Eigen::MatrixXd u = random_orthonormal(n, random);
  Eigen::VectorXd lambda(n);
  for (int i = 0; i < n; ++i) lambda(i) = uniform(random);
  Eigen::MatrixXd b = u * lambda.asDiagonal() * u.transpose();
  Eigen::MatrixXd u_next(n, n);
  Eigen::VectorXd lambda_next(n), v(n);
  for (int t = 1; t <= updates; ++t) {
    for (int i = 0; i < n; ++i) v(i) = normal(random) / std::sqrt(static_cast<double>(n));
    // Gains and losses in turn, as a sliding window of samples gives them.
    const double rho = t % 2 == 1 ? 1.0 : -0.5;
    b += rho * v * v.transpose();
    update::UpdateArrays a;
    a.n = n;
    a.k = 1;
    a.lambda0 = lambda.data();
    a.u0 = u.data();
    a.v = v.data();
    a.rho = &rho;
    a.lambda = lambda_next.data();
    a.u = u_next.data();
    if (update::rank_k_update(contract::context_from_environment(), a).status != EigStatus::kOk)
      std::fprintf(stderr, "failed\n");
    u.swap(u_next);
    lambda.swap(lambda_next);
    if (t == 1 || t == 2 || t == 5 || t % 10 == 0) {
      const auto [residual, orthogonality] = figures(b, lambda, u);
      std::printf("| %d | %s | %s |\n", t, fixed(orthogonality, 3).c_str(),
                  fixed(residual, 3).c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace
}  // namespace sorvenat::bench

int main(int argc, char** argv) {
  bool quick = false;
  std::string only;       // product, drift or speed: that table alone
  std::string plot_data;  // file for the speed table's plot
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--quick") == 0) quick = true;
    if (std::strncmp(argv[a], "--only=", 7) == 0) only = argv[a] + 7;
    if (std::strncmp(argv[a], "--plot-data=", 12) == 0) plot_data = argv[a] + 12;
  }
  const std::vector<int> orders =
      quick ? std::vector<int>{250, 500, 1000} : std::vector<int>{500, 1000, 1500, 2000};
  std::printf("threads of the default plan at n = 2000: %d\n",
              sorvenat::plan_for(sorvenat::contract::context_from_environment(), 46340).threads);
  if (only.empty() || only == "product") sorvenat::bench::product_table(orders);
  if (only.empty() || only == "drift") sorvenat::bench::drift_table(500, quick ? 20 : 100);
  if (only.empty() || only == "speed") sorvenat::bench::speed_table(orders);
  if (!plot_data.empty()) {
    std::FILE* file = std::fopen(plot_data.c_str(), "w");
    if (file == nullptr) return 1;
    std::fprintf(file,
                 "# n dense full_vectors full_values low_rank_vectors low_rank_values "
                 "subspace_vectors subspace_values (seconds)\n");
    for (const auto& row : sorvenat::bench::plot_rows) {
      for (const double x : row) std::fprintf(file, "%.6g ", x);
      std::fprintf(file, "\n");
    }
    std::fclose(file);
  }
  return 0;
}
