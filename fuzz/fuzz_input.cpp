#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sorvenat::fuzz {
namespace {

// Reads the input front to back; past its end every byte reads as 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool exhausted() const { return size_ == 0; }
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  double raw_double() {
    std::uint8_t bytes[8];
    for (auto& b : bytes) b = byte();
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kTiny = std::numeric_limits<double>::min();
constexpr double kMax = std::numeric_limits<double>::max();

// Values that break numerical code, selected by bytes 0..15.
constexpr double kSpecials[16] = {0.5,        std::numeric_limits<double>::quiet_NaN(),
                                  kInf,       -kInf,
                                  0.0,        -0.0,
                                  kSubnormal, -kSubnormal,
                                  kTiny / 2,  kTiny,
                                  1e300,      -1e300,
                                  1e-300,     kMax,
                                  -1.0,       1.0};

// Byte codes: 0..15 a special value, 16..31 raw 8 bytes, 32..255 a modest
// number (v - 144) / 8 scaled by a power of ten taken from the low bits.
double value(ByteReader& in) {
  if (in.exhausted()) return 0.5;
  const std::uint8_t code = in.byte();
  if (code < 16) return kSpecials[code];
  if (code < 32) return in.raw_double();
  const double modest = (static_cast<int>(code) - 144) / 8.0;
  static constexpr double kScales[4] = {1.0, 1.0, 1e-8, 1e8};
  return modest * kScales[code & 3];
}

// A strictly ascending run (as long as nothing overflows): adjacent doubles,
// tiny gaps or modest ones.
double next_ascending(ByteReader& in, double previous) {
  if (in.exhausted()) return previous + 1.0;
  const std::uint8_t code = in.byte();
  if (code < 64) return std::nextafter(previous, kInf);
  if (code < 96) return previous + std::abs(previous) * 1e-15 + kSubnormal;
  if (code < 112) return previous + std::abs(value(in));
  return previous + (code - 111) / 16.0;
}

host::ArrayClass class_of(std::uint8_t flags) {
  switch (flags & 7) {
    case 5:
      return host::ArrayClass::kSingle;
    case 6:
      return host::ArrayClass::kChar;
    case 7:
      return host::ArrayClass::kLogical;
    default:
      return host::ArrayClass::kDouble;
  }
}

// Shape byte: the low nibble gives a count (15: one more byte adds up to
// 255), the high nibble the layout: columns (0..9), k-by-0..2 (10..12),
// 1-by-k rows (13, 14) or k-by-k (15).
void shape_of(ByteReader& in, std::int32_t& rows, std::int32_t& cols) {
  const std::uint8_t shape = in.byte();
  std::int32_t count = shape & 15;
  if (count == 15) count += in.byte();
  const int layout = shape >> 4;
  if (layout < 10) {
    rows = count;
    cols = 1;
  } else if (layout < 13) {
    rows = count;
    cols = layout - 10;
  } else if (layout < 15) {
    rows = 1;
    cols = count;
  } else {
    rows = std::min(count, 40);
    cols = rows;
  }
}

// The host stores a non-double class by converting each value, which is only
// defined for values the class can hold: single precision gets values within
// its range, char gets UTF-16 codes.
double representable(host::ArrayClass array_class, double v) {
  switch (array_class) {
    case host::ArrayClass::kSingle: {
      const double largest = std::numeric_limits<float>::max();
      return (std::isfinite(v) && std::abs(v) > largest) ? std::copysign(largest, v) : v;
    }
    case host::ArrayClass::kChar:
      return std::isfinite(v) ? std::fmod(std::floor(std::abs(v)), 65536.0) : 0.0;
    default:
      return v;
  }
}

host::ArrayValue decode_array(ByteReader& in) {
  const std::uint8_t flags = in.byte();
  host::ArrayValue array;
  array.array_class = class_of(flags);
  array.is_complex = ((flags >> 3) & 3) == 3;
  array.is_sparse = ((flags >> 5) & 3) == 3;
  const bool ascending = (flags >> 7) != 0;
  shape_of(in, array.rows, array.cols);
  const std::size_t count = static_cast<std::size_t>(array.rows) * array.cols;
  array.real.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    array.real[k] = (ascending && k > 0) ? next_ascending(in, array.real[k - 1]) : value(in);
  }
  if (array.is_complex) {
    array.imag.resize(count);
    for (double& v : array.imag) v = value(in);
  }
  for (double& v : array.real) v = representable(array.array_class, v);
  for (double& v : array.imag) v = representable(array.array_class, v);
  return array;
}

}  // namespace

FuzzCall decode_call(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint8_t header = in.byte();
  FuzzCall call;
  call.nlhs = header & 3;
  const int count = (header >> 2) % 6;
  for (int k = 0; k < count; ++k) call.inputs.push_back(decode_array(in));
  return call;
}

std::vector<std::uint8_t> encode_call(int nlhs, const std::vector<std::vector<double>>& columns) {
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>((nlhs & 3) | (static_cast<int>(columns.size()) << 2)));
  for (const auto& column : columns) {
    bytes.push_back(0);  // real full double, values listed one by one
    const std::size_t k = column.size();
    if (k < 15) {
      bytes.push_back(static_cast<std::uint8_t>(k));  // k-by-1
    } else {
      bytes.push_back(15);
      bytes.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(k - 15, 255)));
    }
    for (std::size_t j = 0; j < std::min<std::size_t>(k, 270); ++j) {
      bytes.push_back(16);  // raw 8 bytes follow
      std::uint8_t raw[8];
      std::memcpy(raw, &column[j], sizeof raw);
      bytes.insert(bytes.end(), raw, raw + 8);
    }
  }
  return bytes;
}

}  // namespace sorvenat::fuzz
