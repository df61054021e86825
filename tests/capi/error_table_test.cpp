// The one table of identifiers (contract/error_ids.h) against what users
// read and what the code raises: each MATLAB function's help text lists
// exactly the identifiers the table gives it, the C header documents each
// C code with the identifier sorvenat_error_id gives, and every identifier
// the gateways write is in the table.
#include <sorvenat/sorvenat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "contract/error_ids.h"

namespace sorvenat::test {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::set<std::string> table_identifiers(unsigned raised_by) {
  std::set<std::string> identifiers;
  for (const ErrorEntry& entry : error_table()) {
    if ((entry.raised_by & raised_by) != 0) identifiers.insert(entry.identifier);
  }
  return identifiers;
}

// The "Errors (identifier: cause):" block of a help file: one
// "%     sorvenat:id   cause" line per identifier.
std::set<std::string> documented_in_help(const fs::path& path) {
  std::istringstream lines(text_of(path));
  std::set<std::string> identifiers;
  const std::regex entry(R"(^%\s+(sorvenat:[A-Za-z][A-Za-z0-9]*)\s)");
  bool in_block = false;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("Errors (identifier: cause):") != std::string::npos) {
      in_block = true;
      continue;
    }
    if (in_block && line.find_first_not_of("% ") == std::string::npos) break;
    std::smatch match;
    if (in_block && std::regex_search(line, match, entry)) identifiers.insert(match[1]);
  }
  EXPECT_TRUE(in_block) << path << " has no Errors block";
  return identifiers;
}

const fs::path kSource = SORVENAT_SOURCE_DIR;

TEST(ErrorTable, HelpTextsListExactlyTheTablesIdentifiers) {
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat.m"), table_identifiers(kModuleSorvenat));
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat_eig.m"),
            table_identifiers(kModuleSorvenatEig));
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat_update.m"),
            table_identifiers(kModuleSorvenatUpdate));
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat_arrow.m"),
            table_identifiers(kModuleSorvenatArrow));
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat_svd_update.m"),
            table_identifiers(kModuleSvdUpdate));
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat_svd_insert.m"),
            table_identifiers(kModuleSvdInsert));
  EXPECT_EQ(documented_in_help(kSource / "gateway/sorvenat_svd_delete.m"),
            table_identifiers(kModuleSvdDelete));
}

// Each code of the C header is documented by a comment
// "/* sorvenat:id: cause */" above "SORVENAT_NAME = k,", and
// sorvenat_error_id(k) is that id.
TEST(ErrorTable, CHeaderDocumentsEachCodeWithItsIdentifier) {
  const std::string header = text_of(kSource / "include/sorvenat/sorvenat.h");
  const std::regex documented(
      R"(/\* (sorvenat:[A-Za-z][A-Za-z0-9]*):[^/]*\*/\s+SORVENAT_[A-Z_]+ = ([0-9]+))");
  std::set<std::string> identifiers;
  std::set<int> codes;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), documented);
       it != std::sregex_iterator(); ++it) {
    const std::string identifier = (*it)[1];
    const int code = std::stoi((*it)[2]);
    EXPECT_EQ(sorvenat_error_id(code), identifier) << "code " << code;
    EXPECT_TRUE(codes.insert(code).second) << "code " << code << " twice";
    identifiers.insert(identifier);
  }
  EXPECT_EQ(identifiers, table_identifiers(kCApi));
  for (const ErrorEntry& entry : error_table()) {
    if (entry.code != kNoCode) {
      EXPECT_EQ(codes.count(entry.code), 1u) << entry.identifier;
    }
  }
}

// String literals "sorvenat:id" in the gateways' code (comments left out).
TEST(ErrorTable, GatewaysRaiseOnlyTableIdentifiers) {
  const std::set<std::string> known = table_identifiers(
      kModuleSorvenat | kModuleSorvenatEig | kModuleSorvenatUpdate | kModuleSorvenatArrow |
      kModuleSvdUpdate | kModuleSvdInsert | kModuleSvdDelete);
  const std::regex literal(R"re("(sorvenat:[A-Za-z][A-Za-z0-9]*)")re");
  int found = 0;
  for (const auto& file : fs::directory_iterator(kSource / "gateway")) {
    const std::string extension = file.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    std::istringstream lines(text_of(file.path()));
    std::string line;
    while (std::getline(lines, line)) {
      line = line.substr(0, line.find("//"));
      for (auto it = std::sregex_iterator(line.begin(), line.end(), literal);
           it != std::sregex_iterator(); ++it) {
        ++found;
        EXPECT_EQ(known.count((*it)[1]), 1u) << file.path().filename() << ": " << (*it)[1];
      }
    }
  }
  EXPECT_GT(found, 15);
}

// The Python module raises exactly the identifiers the table gives it.
TEST(ErrorTable, PythonRaisesExactlyItsTableIdentifiers) {
  const std::regex literal(R"re("(sorvenat:[A-Za-z][A-Za-z0-9]*)")re");
  std::set<std::string> raised;
  for (const auto& file : fs::directory_iterator(kSource / "python")) {
    const std::string extension = file.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    const std::string text = text_of(file.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
         it != std::sregex_iterator(); ++it) {
      raised.insert((*it)[1]);
    }
  }
  EXPECT_EQ(raised, table_identifiers(kPython));
}

}  // namespace
}  // namespace sorvenat::test
