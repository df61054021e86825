// Writes the seed corpus of the fuzzer: calls built from the eigen_update
// reference vectors (every STRIDE-th case, with the outputs they ask for and
// with nlhs 0 and 3), plus a few hand-made shapes of call.
//
//   fuzz_seed_corpus VECTORS_FILE OUT_DIR [STRIDE]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/common/hex_double.h"

namespace {

void write(const std::string& dir, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A sorvenat_update call: lambda0 (n), U0 (n-by-n, the decoder's square
// shape), V (n-by-k, k = 1 or 2) and rho (a column), every value as raw
// bytes; n < 15.
std::vector<std::uint8_t> encode_update(int nlhs, const std::vector<double>& lambda0,
                                        const std::vector<double>& u0, const std::vector<double>& v,
                                        const std::vector<double>& rho) {
  const auto n = static_cast<std::uint8_t>(lambda0.size());
  const auto k = static_cast<std::uint8_t>(n == 0 ? 0 : v.size() / n);
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>((nlhs & 3) | (4 << 2))};
  const auto append = [&bytes](std::uint8_t shape, const std::vector<double>& values) {
    bytes.push_back(0);  // real full double
    bytes.push_back(shape);
    for (const double x : values) {
      bytes.push_back(16);  // raw 8 bytes follow
      std::uint8_t raw[8];
      std::memcpy(raw, &x, sizeof raw);
      bytes.insert(bytes.end(), raw, raw + 8);
    }
  };
  append(n, lambda0);
  append(static_cast<std::uint8_t>(0xF0 | n), u0);
  append(static_cast<std::uint8_t>(((10 + k) << 4) | n), v);
  append(static_cast<std::uint8_t>(rho.size()), rho);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s VECTORS_FILE OUT_DIR [STRIDE]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[2];
  const int stride = argc > 3 ? std::stoi(argv[3]) : 12;
  using sorvenat::fuzz::encode_call;
  using sorvenat::textio::input_fields;
  using sorvenat::textio::parse_hex_double;

  std::ifstream in(argv[1]);
  std::string line;
  int index = 0;
  int written = 0;
  while (std::getline(in, line)) {
    if (index++ % stride != 0) continue;
    const auto fields = input_fields(line);
    if (fields.size() < 3) continue;
    const int w = std::stoi(std::string(fields[0]));
    const int n = std::stoi(std::string(fields[1]));
    if (static_cast<int>(fields.size()) != 3 + 2 * n) continue;
    const double rho = *parse_hex_double(fields[2]);
    std::vector<double> d, z;
    for (int j = 0; j < n; ++j) d.push_back(*parse_hex_double(fields[3 + j]));
    for (int j = 0; j < n; ++j) z.push_back(*parse_hex_double(fields[3 + n + j]));
    const int nlhs = w == 1 ? 2 : 1;
    char name[64];
    std::snprintf(name, sizeof name, "vector-%03d-nlhs%d", index, nlhs);
    write(dir, name, encode_call(nlhs, {d, z, {rho}}));
    std::snprintf(name, sizeof name, "vector-%03d-nlhs%d", index, nlhs == 2 ? 0 : 3);
    write(dir, name, encode_call(nlhs == 2 ? 0 : 3, {d, z, {rho}}));
    written += 2;
  }
  // Hand-made: no inputs, two inputs, an empty d, a fourth input (refused).
  write(dir, "no-inputs", {0x01});
  write(dir, "two-inputs", encode_call(1, {{0.0, 1.0}, {0.6, 0.8}}));
  write(dir, "empty-d", encode_call(2, {{}, {}, {1.0}}));
  write(dir, "four-inputs", encode_call(2, {{0.0, 1.0, 2.0}, {0.5, 0.5, 0.5}, {1.0}, {7.0}}));
  // Valid data beyond the double range of the solver: sorvenat:outOfRange.
  write(dir, "range-tiny-rho", encode_call(2, {{0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, {1e-160}}));
  write(dir, "range-subnormal-rho", encode_call(0, {{0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, {1e-310}}));
  write(dir, "range-huge-rho-order-two", encode_call(2, {{0, 1}, {0.6, 0.8}, {1e200}}));
  write(dir, "range-weight-square-underflows",
        encode_call(1, {{0, 1, 2}, {0.8, 1e-170, 0.6}, {1.0}}));
  // A tiny weight on an interior root's origin pole, root far from it.
  write(dir, "tiny-weight-interior",
        encode_call(2, {{0, 0.005, 0.01}, {0.17, 1e-150, 0.17}, {1.0}}));
  // sorvenat_update: repeated eigenvalues with a plane rotation for U0, a
  // rank-two downdate of a low-rank start, and one term that overflows.
  const double c = 0.6, t = 0.8;
  write(dir, "update-rotation",
        encode_update(2, {1.0, 1.0, 2.0}, {c, t, 0, -t, c, 0, 0, 0, 1}, {0.5, 0.25, 1.0}, {1.0}));
  write(dir, "update-low-rank-downdate",
        encode_update(2, {0.0, 3.0, 0.0, 0.0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                      {0.5, 0.5, 0.5, 0.5, 1.0, -1.0, 0.0, 0.0}, {-1.0, 0.5}));
  write(dir, "update-overflow", encode_update(1, {1e308, 1.0}, {1, 0, 0, 1}, {1e154, 0.0}, {1.0}));
  written += 12;
  std::printf("%d seeds written to %s\n", written, dir.c_str());
  return 0;
}
