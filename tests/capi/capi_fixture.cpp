/*
 * Runs the MATLAB modules through the host loader and reads the reference lines that the C API
 * tests compare against. The module wrappers turn plain vectors into host arrays and go through
 * one helper, which reports host faults as test failures. The two readers split a line into
 * sections, parse its hexadecimal doubles, check their count and only then cut them into fields.
 * Problems are recorded as non-fatal failures, so a test goes on with whatever could be read.
 */
#include "tests/capi/capi_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/common/hex_double.h"

namespace sorvenat::test {
namespace {

// A fault fails the running test, but the result is still returned, so the caller can look at its
// outputs or error.
CallResult call(const char* path, int nlhs, const std::vector<ArrayValue>& inputs) {
  CallResult result = host::module_kept_open(path).call(nlhs, inputs);
  for (const auto& fault : result.faults) ADD_FAILURE() << "host fault: " << fault;
  return result;
}

std::vector<ArrayValue> eig_inputs(const std::vector<double>& d, const std::vector<double>& z,
                                   double rho) {
  return {ArrayValue::column(d), ArrayValue::column(z), ArrayValue::scalar(rho)};
}

// A token that does not parse fails the test and leaves 0.0 in its place, so later values keep
// their positions and the count checks still hold.
std::vector<double> hex_values(const std::string& section) {
  std::vector<double> values;
  std::istringstream tokens(section);
  std::string token;
  while (tokens >> token) {
    const auto value = textio::parse_hex_double(token);
    EXPECT_TRUE(value.has_value()) << token;
    values.push_back(value.value_or(0.0));
  }
  return values;
}

// Splits at " | " with its spaces: "1 2 | 3 | 4" gives "1 2", "3" and "4". A line without a
// separator comes back as one section, so sections[0] exists for every line.
std::vector<std::string> sections_of(const std::string& line) {
  std::vector<std::string> sections;
  std::size_t start = 0;
  for (std::size_t bar = line.find(" | "); bar != std::string::npos;
       bar = line.find(" | ", start)) {
    sections.push_back(line.substr(start, bar - start));
    start = bar + 3;
  }
  sections.push_back(line.substr(start));
  return sections;
}

}  // namespace

CallResult call_sorvenat(int nlhs, const std::vector<double>& d, const std::vector<double>& z,
                         double rho) {
  return call(SORVENAT_MODULE_PATH, nlhs, eig_inputs(d, z, rho));
}

CallResult call_sorvenat_eig(int nlhs, const std::vector<double>& d, const std::vector<double>& z,
                             double rho) {
  return call(SORVENAT_EIG_MODULE_PATH, nlhs, eig_inputs(d, z, rho));
}

CallResult call_sorvenat_eig_accurate(int nlhs, const std::vector<double>& d,
                                      const std::vector<double>& z, double rho) {
  std::vector<ArrayValue> inputs = eig_inputs(d, z, rho);
  const std::string option = "accurate";
  // The text goes in as a 1-by-8 row of character codes, which the char class on the next line
  // marks as text rather than numbers.
  ArrayValue text = ArrayValue::row(std::vector<double>(option.begin(), option.end()));
  text.array_class = host::ArrayClass::kChar;
  inputs.push_back(std::move(text));
  return call(SORVENAT_EIG_MODULE_PATH, nlhs, inputs);
}

CallResult call_sorvenat_update(int nlhs, const UpdateData& data) {
  return call(SORVENAT_UPDATE_MODULE_PATH, nlhs,
              {ArrayValue::column(data.lambda0), ArrayValue::matrix(data.n, data.n, data.u0),
               ArrayValue::matrix(data.n, data.k, data.v), ArrayValue::row(data.rho)});
}

std::vector<UpdateReference> update_reference_cases(const std::string& path) {
  std::ifstream file(path);
  // A file that cannot be opened fails the test and yields no cases, as the loop below then reads
  // nothing.
  EXPECT_TRUE(file.good()) << path;
  std::vector<UpdateReference> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> sections = sections_of(line);
    std::istringstream head(sections[0]);
    UpdateReference c;
    // The three counts are decimal; what remains of the section after them is all hexadecimal
    // doubles.
    head >> c.nlhs >> c.data.n >> c.data.k;
    std::string rest;
    std::getline(head, rest);
    const std::vector<double> data = hex_values(rest);
    const auto n = static_cast<std::size_t>(c.data.n);
    const auto k = static_cast<std::size_t>(c.data.k);
    // This must precede the cuts below, since take does not check bounds. For n = 2 and k = 1 the
    // line needs 1 + 2 + 4 + 2 = 9 values.
    if (data.size() != k + n + n * n + n * k || sections.size() < 2) {
      ADD_FAILURE() << "malformed line: " << line.substr(0, 80);
      continue;
    }
    auto next = data.begin();
    // Each call moves next forward, so the calls must follow the order of the line: rho, lambda0,
    // u0, v.
    const auto take = [&next](std::size_t count) {
      std::vector<double> part(next, next + static_cast<std::ptrdiff_t>(count));
      next += static_cast<std::ptrdiff_t>(count);
      return part;
    };
    c.data.rho = take(k);
    c.data.lambda0 = take(n);
    c.data.u0 = take(n * n);
    c.data.v = take(n * k);
    // An error line keeps the text after the six characters of "error " and leaves lambda and u
    // empty.
    if (sections[1].rfind("error ", 0) == 0) {
      c.error = sections[1].substr(6);
    } else {
      c.lambda = hex_values(sections[1]);
      if (sections.size() >= 3) c.u = hex_values(sections[2]);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// A raised error, an index past the outputs or an output not set fails the test and gives an empty
// vector. The message counts from 1, as MATLAB does.
std::vector<double> output(const CallResult& result, std::size_t k) {
  if (result.raised || k >= result.outputs.size() || !result.outputs[k].has_value()) {
    ADD_FAILURE() << "no output " << k + 1 << ": " << result.error_text();
    return {};
  }
  return result.outputs[k]->real;
}

std::vector<ReferenceCase> reference_cases(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::vector<ReferenceCase> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> sections = sections_of(line);
    std::istringstream head(sections[0]);
    ReferenceCase c;
    std::string rho;
    // rho is read as text because it is a hexadecimal double, unlike the decimal flag and order
    // before it.
    head >> c.flag >> c.n >> rho;
    c.rho = textio::parse_hex_double(rho).value_or(0.0);
    std::string rest;
    std::getline(head, rest);
    const std::vector<double> data = hex_values(rest);
    const auto n = static_cast<std::size_t>(c.n);
    if (data.size() != 2 * n || sections.size() < 2) {
      ADD_FAILURE() << "malformed line: " << line.substr(0, 80);
      continue;
    }
    // The first n values are d and the rest z: for n = 2, elements 0 and 1, then 2 and 3.
    c.d.assign(data.begin(), data.begin() + c.n);
    c.z.assign(data.begin() + c.n, data.end());
    c.lambda = hex_values(sections[1]);
    if (sections.size() >= 3) c.q = hex_values(sections[2]);
    cases.push_back(std::move(c));
  }
  return cases;
}

// Comparing patterns tells -0.0 from +0.0 and lets a NaN equal itself, which comparing doubles
// does not. The empty case is skipped because data() may then be null, which memcpy does not
// allow.
std::vector<std::uint64_t> bits(const std::vector<double>& x) {
  std::vector<std::uint64_t> b(x.size());
  if (!x.empty()) std::memcpy(b.data(), x.data(), x.size() * sizeof(double));
  return b;
}

}  // namespace sorvenat::test
