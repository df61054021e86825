// Reading a problem file: the plain lines, the tool's own printed form, the
// marks and line ends editors leave, and the errors of each form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/run/problem_text.h"

namespace sorvenat::run {
namespace {

using Inputs = std::vector<std::vector<double>>;

// The first list fixes the order of the bound inputs: d at index 0, z at 1, rho at 2. Names in the
// second list may be assigned in a text without becoming inputs; a name in neither, such as w
// below, is an error.
const FunctionNames kNames{{"d", "z", "rho"}, {"lambda", "Q"}};

// The inputs read from text, or the error's message.
bool read(const std::string& text, Inputs& inputs, std::string& error) {
  std::istringstream in(text);
  std::vector<Statement> statements;
  // The && stops at the first step that fails, so a text that does not parse is not bound and
  // error keeps the parser's message.
  return read_statements(in, statements, error) && bind_inputs(statements, kNames, inputs, error);
}

TEST(ProblemText, BothFormsGiveTheInputs) {
  // These values are exact in binary, so the comparison below needs no tolerance. The scalar rho
  // is bound as a vector of one element.
  const Inputs expected{{0.5, 1.5, 2.25, 4.0}, {0.5, -0.25, 0.5, 0.25}, {2.0}};
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"plain lines", "% d, z and rho\n[0.5, 1.5, 2.25, 4]\n0.5 -0.25 0.5 0.25\n\n2\n"},
      {"byte-order mark, CR LF, comments after the numbers",
       "\xEF\xBB\xBF# problem\r\n0.5 1.5 2.25 4 % d\r\n0.5;-0.25;0.5;0.25\r\n2\r\n"},
      {"the printed result, lambda and Q passed over",
       "% [lambda, Q] = sorvenat(d, z, rho)\n"
       "d = [0.5; 1.5; 2.25; 4];\nz = [0.5; -0.25; 0.5; 0.25];\nrho = 2;\n"
       "lambda = [0.81; 1.59; 2.86; 4.22];\n"
       "Q = [\n  -2.2 -0.6 -0.3 -0.2;\n  -0.5 3.8 0.3 0.1;\n  0.5 1.1 -1.1 -0.4;\n"
       "  0.1 0.1 0.3 -1.6\n];\n% check ...\n%   decomposition correct\n"},
      {"assignments in any order, several on a line, brackets over lines",
       "\xEF\xBB\xBFrho=2; z = [0.5 -0.25, ...\n"
       "  0.5 0.25]  % weights\r\nd = [0.5  % first pole\n 1.5; 2.25\n 4]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Inputs inputs;
    std::string error;
    // ASSERT leaves the test at the first text that is refused, since inputs would then have no
    // answer to compare; the trace says which case it was.
    ASSERT_TRUE(read(c.text, inputs, error)) << error;
    EXPECT_EQ(inputs, expected);
  }
}

TEST(ProblemText, EmptyVectorsAsPrinted) {
  Inputs inputs;
  std::string error;
  // Both spellings of an empty vector count as given: d and z come back with length 0, not as the
  // error for a missing input.
  ASSERT_TRUE(read("d = zeros(0, 1);\nz = [];\nrho = 1;\n", inputs, error)) << error;
  EXPECT_EQ(inputs, (Inputs{{}, {}, {1.0}}));
}

// A row or a column in either orientation, transposed or not, a row
// continued over lines with ...: the same vector.
TEST(ProblemText, VectorsInEveryShape) {
  // The result carries no orientation: [1 2 3]' and [1; 2; 3] both come back as 1, 2, 3.
  const Inputs expected{{1.0, 2.0, 3.0}, {0.5, 0.5, 0.5}, {2.0}};
  const std::string texts[] = {
      "d = [1; 2; 3];\nz = [0.5 0.5 0.5];\nrho = 2;\n",
      "d = [1 2 3]';\nz = [0.5; 0.5; 0.5]';\nrho = 2;\n",
      "d = [1\n2\n3];\nz = [0.5, 0.5, ...\n 0.5];\nrho = 2;\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Inputs inputs;
    std::string error;
    ASSERT_TRUE(read(text, inputs, error)) << error;
    EXPECT_EQ(inputs, expected);
  }
}

TEST(ProblemText, ErrorsNameTheLineAndTheFault) {
  struct Case {
    std::string text;
    const char* message;
  };
  // The unclosed [ and the 2-by-2 matrix run over two lines and are reported at the line where
  // they start. The 3-by-2 matrix holds six numbers, as many as its z, so comparing lengths alone
  // would not catch it. The UTF-16 text is split into two literals because \xFEd would be read as
  // a single hex escape.
  const Case cases[] = {
      {"1 2\n3 x\n1\n", "line 2: not a list of numbers: 3 x"},
      {"1 2\n3 4\n", "expected 3 lines (d, z, rho), got 2 non-empty lines"},
      {"d = [1 2];\nz = [3 4];\n", "rho is not given"},
      {"d = [1 2];\nz = [3 4];\nd = [5 6];\nrho = 1;\n", "line 3: d is given a second time"},
      {"d = [1 2];\nw = [3 4];\nrho = 1;\n", "line 2: unknown name w (the inputs are d, z, rho)"},
      {"d = [1 2];\n3 4\nrho = 1;\n", "line 2: plain lines of numbers and NAME = VALUE"},
      {"d = [1 2;\n3 4\n", "line 1: the [ of d = [...] is never closed"},
      {"d = [1 2];\nz = [3 4] [5];\nrho = 1;\n", "line 2: unexpected text after the value of z"},
      {"d = [1 2];\nz = [3 4];\nrho = 1 2;\n",
       "line 3: rho = needs a number, [...] or zeros(0, 1)"},
      {"d = zeros(2, 1);\n", "line 1: d = zeros(...) is read only when empty"},
      {"d = [1 two];\n", "line 1: not a list of numbers in d = [...]"},
      {"d = [1 2; 2.5 3; 3.5 4];\nz = [1 2 3 4 5 6];\nrho = 1;\n",
       "line 1: d = [...] is a 3-by-2 matrix; expected a vector"},
      {"d = [1 2\n3 4]';\nz = [1 2 3 4];\nrho = 1;\n", "line 1: d = [...] is a 2-by-2 matrix"},
      {"d = [1 2; 3];\n", "line 1: the rows of d = [...] differ in length"},
      {"\xFF\xFE"
       "d",
       "the text is UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Inputs inputs;
    std::string error;
    EXPECT_FALSE(read(c.text, inputs, error));
    // The expected message is looked for as a part of the full one, so a case may leave out the
    // end of the wording.
    EXPECT_NE(error.find(c.message), std::string::npos) << "message: " << error;
  }
}

}  // namespace
}  // namespace sorvenat::run
