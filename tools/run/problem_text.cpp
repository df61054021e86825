/*
 * Turns the text of a problem file into the input vectors of a function, in two steps.
 * read_statements walks the text once with a Cursor and gathers one Statement for each plain line
 * of numbers or NAME = VALUE. bind_inputs then matches those statements to the function's names
 * and fills the inputs in the order of names.inputs. A text may use either style but not both.
 * Failure is told by a false return and a message in error, and the output vectors may then be
 * partly filled.
 */
#include "tools/run/problem_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

namespace sorvenat::run {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A carriage return counts as blank so that lines ending in CR LF read like others. The line feed
// does not, because it ends statements and has to be counted.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool is_comment(char c) {
  return c == '%' || c == '#';
}
bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9');
}

// The result is a view into the caller's text, valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Numbers separated by blanks, commas, semicolons or line ends; MATLAB
// brackets allowed.
bool parse_numbers(std::string_view text, std::vector<double>& values) {
  // A copy is needed because the separators are overwritten with blanks. Text without numbers
  // succeeds and adds nothing; callers that need a value must test the count.
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == ',' || c == ';' || c == '[' || c == ']' || c == '\t' || c == '\r' || c == '\n')
      c = ' ';
  }
  std::istringstream words(spaced);
  std::string word;
  while (words >> word) {
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    // The whole word must be used up: for "1.5x" strtod stops at the x and the text is refused.
    // Numbers before the bad word have already been added to values.
    if (end == word.c_str() || *end != '\0') return false;
    values.push_back(x);
  }
  return true;
}

// The text with a cursor and the number of the line the cursor is on.
class Cursor {
 public:
  // Only a view is kept, so the text must outlive the cursor. Lines are counted in advance()
  // alone; the loops that move pos_ directly must therefore stop before a line feed, or later
  // error messages would name the wrong line.
  explicit Cursor(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  // The '\0' given at the end is neither blank nor the start of a name, so loops such as
  // skip_blanks stop there without a test of their own.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  long line() const { return line_; }
  void advance() {
    if (peek() == '\n') ++line_;
    ++pos_;
  }
  void skip_blanks() {
    while (is_blank(peek())) ++pos_;
  }
  void skip_comment() {
    while (!at_end() && peek() != '\n') ++pos_;
  }
  // At the end of a statement's line: nothing but blanks and a comment left.
  bool at_line_end() {
    skip_blanks();
    return at_end() || peek() == '\n' || is_comment(peek());
  }
  // The rest of the line, comment cut off; the cursor stops at the line end.
  std::string_view rest_of_line() {
    const std::size_t start = pos_;
    while (!at_end() && peek() != '\n' && !is_comment(peek())) ++pos_;
    const std::string_view rest = text_.substr(start, pos_ - start);
    skip_comment();
    return rest;
  }
  // NAME = (not ==) at the cursor: consumes it and gives the name.
  std::optional<std::string> assignment_name() {
    // Looks ahead with local positions and moves the cursor only on success. After a refusal, as
    // for "x == 1" or a plain line starting with NaN, the caller can read the line again from its
    // start.
    if (!is_name_start(peek())) return std::nullopt;
    std::size_t end = pos_;
    while (end < text_.size() && is_name_char(text_[end])) ++end;
    std::size_t equals = end;
    while (equals < text_.size() && is_blank(text_[equals])) ++equals;
    if (equals >= text_.size() || text_[equals] != '=' ||
        (equals + 1 < text_.size() && text_[equals + 1] == '='))
      return std::nullopt;
    std::string name(text_.substr(pos_, end - pos_));
    pos_ = equals + 1;
    return name;
  }
  bool consume(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  // [ ... ] from the cursor on, over as many lines as it takes; comments
  // and MATLAB's continuation marks (... to the end of the line) inside are
  // dropped. Gives the text inside, or nothing if ] never comes.
  std::optional<std::string> bracket_body() {
    // Line ends are copied into the body because bracket_shape takes them as row ends. A
    // continuation mark swallows its line end and leaves a blank, so "1 2 ..." followed by "3" on
    // the next line stays one row of three. The cursor must be on the [ at the call.
    std::string body;
    advance();  // [
    while (!at_end() && peek() != ']') {
      if (text_.substr(pos_, 3) == "...") {
        // The row goes on past the line end.
        skip_comment();
        if (peek() == '\n') advance();
        body += ' ';
        continue;
      }
      if (is_comment(peek())) {
        skip_comment();
        continue;
      }
      body += peek();
      advance();
    }
    if (at_end()) return std::nullopt;
    advance();  // ]
    return body;
  }
  // ( ... ) on the cursor's line: the text inside, or nothing.
  std::optional<std::string_view> parenthesised() {
    skip_blanks();
    if (peek() != '(') return std::nullopt;
    const std::size_t start = pos_ + 1;
    while (!at_end() && peek() != ')' && peek() != '\n') ++pos_;
    if (peek() != ')') return std::nullopt;
    ++pos_;
    // pos_ is already past the closing bracket, hence the 1 taken off: for "(0, 1)" the view is
    // the four characters "0, 1".
    return text_.substr(start, pos_ - 1 - start);
  }
  // A value up to the end of its statement (; , line end or comment).
  std::string_view scalar_text() {
    // Stops in front of the separator without consuming it, so that read_assignment can tell
    // whether another statement may follow.
    const std::size_t start = pos_;
    while (!at_end() && peek() != ';' && peek() != ',' && peek() != '\n' && !is_comment(peek()))
      ++pos_;
    return trimmed(text_.substr(start, pos_ - start));
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  long line_ = 1;
};

std::string at_line(long line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// The rows-by-cols shape of a [ ... ] body: rows end at ; or a line end
// (blank rows do not count); false when the rows differ in length.
bool bracket_shape(std::string_view body, std::size_t& rows, std::size_t& cols) {
  rows = 0;
  cols = 0;
  std::size_t start = 0;
  // The bound includes body.size() so that an empty body still gets its pass; start then moves
  // past the end and the loop stops.
  while (start <= body.size()) {
    std::size_t end = body.find_first_of(";\n", start);
    if (end == std::string_view::npos) end = body.size();
    std::vector<double> row;
    // The result can be ignored because read_assignment has already parsed the whole body. In "1
    // 2;" followed by a line end and "3 4", the piece between the semicolon and the line end has
    // no numbers and is skipped, which gives 2 by 2.
    parse_numbers(body.substr(start, end - start), row);
    if (!row.empty()) {
      if (rows > 0 && row.size() != cols) return false;
      cols = row.size();
      ++rows;
    }
    start = end + 1;
  }
  // An empty [] counts as one row of no columns.
  if (rows == 0) rows = 1;
  return true;
}

// values of a rows-by-cols matrix, row by row, as its transpose's rows.
std::vector<double> transposed(const std::vector<double>& values, std::size_t rows,
                               std::size_t cols) {
  // For 2 rows and 3 columns, 1 2 3 4 5 6 becomes 1 4 2 5 3 6.
  std::vector<double> t(values.size());
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) t[j * rows + i] = values[i * cols + j];
  }
  return t;
}

// zeros(R, C) with R*C = 0, after the word zeros: the empty value the tool
// prints for an empty vector.
bool read_empty_zeros(Cursor& cursor) {
  const auto inside = cursor.parenthesised();
  if (!inside) return false;
  const std::size_t comma = inside->find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view parts[2] = {trimmed(inside->substr(0, comma)),
                                     trimmed(inside->substr(comma + 1))};
  // Each size must be a whole non-negative number with nothing after it. The parts are trimmed
  // beforehand because from_chars does not skip blanks.
  long long size[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    const auto [end, ec] =
        std::from_chars(parts[k].data(), parts[k].data() + parts[k].size(), size[k]);
    if (ec != std::errc() || end != parts[k].data() + parts[k].size() || size[k] < 0) return false;
  }
  return size[0] == 0 || size[1] == 0;
}

// NAME = VALUE, the cursor after the =.
bool read_assignment(Cursor& cursor, Statement& statement, std::string& error) {
  const std::string& name = statement.name;
  cursor.skip_blanks();
  if (cursor.peek() == '[') {
    const auto body = cursor.bracket_body();
    if (!body) {
      error = at_line(statement.line, "the [ of " + name + " = [...] is never closed");
      return false;
    }
    if (!parse_numbers(*body, statement.values)) {
      error = at_line(statement.line, "not a list of numbers in " + name + " = [...]");
      return false;
    }
    if (!bracket_shape(*body, statement.rows, statement.cols)) {
      error = at_line(statement.line, "the rows of " + name + " = [...] differ in length");
      return false;
    }
    // The quote must follow the ] directly. For a vector the transpose keeps the values in order
    // and only swaps the shape.
    if (cursor.peek() == '\'') {
      cursor.advance();
      statement.values = transposed(statement.values, statement.rows, statement.cols);
      std::swap(statement.rows, statement.cols);
    }
  } else if (cursor.consume("zeros")) {
    if (!read_empty_zeros(cursor)) {
      error =
          at_line(statement.line, name + " = zeros(...) is read only when empty, as zeros(0, 1)");
      return false;
    }
  } else {
    const std::string_view value = cursor.scalar_text();
    // parse_numbers also accepts no number or several, so the count is tested too: "rho = 1 2" is
    // refused here.
    if (!parse_numbers(value, statement.values) || statement.values.size() != 1) {
      error = at_line(statement.line, name + " = needs a number, [...] or zeros(0, 1), not '" +
                                          std::string(value) + "'");
      return false;
    }
  }
  cursor.skip_blanks();
  if (cursor.peek() == ';' || cursor.peek() == ',') {
    cursor.advance();  // another statement may follow on the line
    return true;
  }
  if (!cursor.at_line_end()) {
    // The cursor's own line is named, since a bracket may have closed several lines below the
    // start of its statement.
    error = at_line(cursor.line(), "unexpected text after the value of " + name);
    return false;
  }
  return true;
}

std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Position decides: the first line is the first input, and so on. Blank lines make no statement,
// but a line holding just [] makes one without values, so it can stand for an empty vector.
bool bind_plain_lines(const std::vector<Statement>& statements, const FunctionNames& names,
                      std::vector<std::vector<double>>& inputs, std::string& error) {
  if (statements.size() != names.inputs.size()) {
    error = "expected " + std::to_string(names.inputs.size()) + " lines (" + listed(names.inputs) +
            "), got " + std::to_string(statements.size()) + " non-empty lines";
    return false;
  }
  inputs.clear();
  for (const Statement& s : statements) inputs.push_back(s.values);
  return true;
}

// Order is free here. Output names are skipped along with their values, so printed results,
// including a matrix Q, can be read back as a problem.
bool bind_assignments(const std::vector<Statement>& statements, const FunctionNames& names,
                      std::vector<std::vector<double>>& inputs, std::string& error) {
  inputs.assign(names.inputs.size(), {});
  // Kept apart from inputs because an empty vector is a valid value and could not be told from a
  // missing one.
  std::vector<bool> given(names.inputs.size(), false);
  for (const Statement& s : statements) {
    const auto input = std::find(names.inputs.begin(), names.inputs.end(), s.name);
    if (input == names.inputs.end()) {
      if (std::find(names.outputs.begin(), names.outputs.end(), s.name) != names.outputs.end())
        continue;
      error = at_line(s.line,
                      "unknown name " + s.name + " (the inputs are " + listed(names.inputs) + ")");
      return false;
    }
    const auto k = static_cast<std::size_t>(input - names.inputs.begin());
    if (s.rows > 1 && s.cols > 1) {
      error = at_line(s.line, s.name + " = [...] is a " + std::to_string(s.rows) + "-by-" +
                                  std::to_string(s.cols) +
                                  " matrix; expected a vector (a row or a column: one problem "
                                  "per file)");
      return false;
    }
    if (given[k]) {
      error = at_line(s.line, s.name + " is given a second time");
      return false;
    }
    given[k] = true;
    inputs[k] = s.values;
  }
  for (std::size_t k = 0; k < given.size(); ++k) {
    if (!given[k]) {
      error = names.inputs[k] + " is not given";
      return false;
    }
  }
  return true;
}

}  // namespace

bool read_statements(std::istream& in, std::vector<Statement>& statements, std::string& error) {
  // The text is read whole because brackets run over line ends and the cursor needs one lasting
  // block to view.
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0) {
    error = "the text is UTF-16; save it as UTF-8 or plain ASCII";
    return false;
  }
  // The mark goes before the cursor is made; left in place, its bytes would become part of the
  // first statement. Searching with rfind from position 0 tests the start alone.
  if (text.rfind(kUtf8Mark, 0) == 0) text.erase(0, kUtf8Mark.size());

  Cursor cursor(text);
  while (true) {
    cursor.skip_blanks();
    if (cursor.at_end()) return true;
    if (cursor.peek() == '\n') {
      cursor.advance();
    } else if (is_comment(cursor.peek())) {
      cursor.skip_comment();
    } else if (auto name = cursor.assignment_name()) {
      statements.push_back({std::move(*name), {}, cursor.line(), 1, 0});
      // The reference to the last statement stays valid because nothing is added to the vector
      // until read_assignment returns.
      if (!read_assignment(cursor, statements.back(), error)) return false;
    } else {
      Statement plain{{}, {}, cursor.line(), 1, 0};
      const std::string_view line = cursor.rest_of_line();
      if (!parse_numbers(line, plain.values)) {
        error = at_line(plain.line, "not a list of numbers: " + std::string(trimmed(line)));
        return false;
      }
      statements.push_back(std::move(plain));
    }
  }
}

bool bind_inputs(const std::vector<Statement>& statements, const FunctionNames& names,
                 std::vector<std::vector<double>>& inputs, std::string& error) {
  // The first statement sets the style for all. With no statements at all, the plain-line branch
  // reports how many lines were expected.
  const bool named = !statements.empty() && !statements.front().name.empty();
  for (const Statement& s : statements) {
    if (s.name.empty() == named) {
      error = at_line(s.line, "plain lines of numbers and NAME = VALUE assignments are mixed");
      return false;
    }
  }
  return named ? bind_assignments(statements, names, inputs, error)
               : bind_plain_lines(statements, names, inputs, error);
}

}  // namespace sorvenat::run
