// The inputs of one module call as text: plain lines (one input per line)
// or MATLAB assignments (what sorvenat-run prints, so its output reads
// back). See docs/development.md, "Problem text".
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace sorvenat::run {

struct Statement {
  std::string name;  // empty for a plain line
  std::vector<double> values;
  long line = 0;  // where the statement starts, from 1
  // The shape of an assigned [ ... ] (rows end at ; or a line end; ' after
  // ] transposes), values row by row: a vector is 1-by-n or n-by-1.
  // 1-by-values for the rest.
  std::size_t rows = 1;
  std::size_t cols = 0;
};

// The names a function's inputs and outputs go by, in order.
struct FunctionNames {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Every statement of the text; false with a message naming the line when
// the text is in neither form.
bool read_statements(std::istream& in, std::vector<Statement>& statements, std::string& error);

// The values of each input, in the order of names.inputs: from as many plain
// lines, or from one assignment to each input name. Assignments to output
// names (lambda and Q in a printed result) are passed over; any other name,
// an input given twice or missing, an input assigned a matrix, or plain
// lines mixed with assignments are errors.
bool bind_inputs(const std::vector<Statement>& statements, const FunctionNames& names,
                 std::vector<std::vector<double>>& inputs, std::string& error);

}  // namespace sorvenat::run
