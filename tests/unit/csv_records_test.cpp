// Comma-separated records: quoting, line ends and comment lines, and fields
// written so that they read back as they were.
#include "lists/csv_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcv::test {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Next fills the same vector on each call, so every record is copied as it is read. The problem is
// read only after Next has returned false: it then holds what stopped the reading, and the good
// cases expect it to be empty.
Records ReadAll(const std::string& text, char comment, std::string* problem = nullptr) {
  CsvRecords records(text, comment);
  Records all;
  std::vector<std::string> fields;
  while (records.Next(fields)) all.push_back(fields);
  if (problem != nullptr) *problem = records.problem();
  return all;
}

// The name only labels a failing expectation. The text is read with '#' as the comment character.
struct RecordsCase {
  const char* name;
  std::string text;
  Records expected;
};

TEST(CsvRecordsTest, SplitsFieldsAndRecords) {
  const RecordsCase cases[] = {
      {"plain CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF alone, no last line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"empty fields kept", ",x,\r\n", {{"", "x", ""}}},
      {"quoted comma", "1,\"Tower, main\",2\r\n", {{"1", "Tower, main", "2"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",z\r\n", {{"say \"hi\"", "z"}}},
      {"quoted line end", "\"two\r\nlines\",x\r\ny\r\n", {{"two\r\nlines", "x"}, {"y"}}},
      {"empty quoted field", "\"\",a\r\n", {{"", "a"}}},
      {"empty lines passed over", "\r\na\r\n\r\n\nb\r\n", {{"a"}, {"b"}}},
      {"comment lines passed over", "# c1,x\r\na\r\n#c2\r\nb\r\n", {{"a"}, {"b"}}},
      {"# inside a quoted field is text", "\"x\n# y\",z\n", {{"x\n# y", "z"}}},
      {"# later in a line is text", "a,# b\r\n", {{"a", "# b"}}},
      {"lone CR is text", "a\rb,c\r\n", {{"a\rb", "c"}}},
  };
  // Every case must also leave no problem behind, so a good end of text is told apart from a
  // failed read.
  for (const RecordsCase& c : cases) {
    std::string problem;
    EXPECT_EQ(ReadAll(c.text, '#', &problem), c.expected) << c.name;
    EXPECT_EQ(problem, "") << c.name;
  }
}

// A comment character of 0 turns comment lines off, so "# a" comes back as an ordinary first
// field.
TEST(CsvRecordsTest, WithoutACommentCharacterHashLinesAreRecords) {
  EXPECT_EQ(ReadAll("# a,b\r\n", 0), (Records{{"# a", "b"}}));
}

TEST(CsvRecordsTest, AQuoteNeverClosedIsAProblemNamingItsLine) {
  std::string problem;
  CsvRecords records("a,b\r\nc,\"open\r\nstill open", '#');
  std::vector<std::string> fields;
  ASSERT_TRUE(records.Next(fields));
  EXPECT_FALSE(records.Next(fields));
  EXPECT_NE(records.problem().find("line 2"), std::string::npos) << records.problem();
}

TEST(CsvRecordsTest, RecordsKnowTheLineTheyBeginOn) {
  CsvRecords records("# c\r\na\r\n\"b\r\nb\"\r\nc\r\n", '#');
  std::vector<std::string> fields;
  std::vector<std::size_t> lines;
  while (records.Next(fields)) lines.push_back(records.line());
  EXPECT_EQ(lines, (std::vector<std::size_t>{2, 3, 5}));
}

// Each field begins its line, so "# hash" reads back only if CsvField writes it in a form that is
// not taken as a comment line.
TEST(CsvRecordsTest, WrittenFieldsReadBackUnchanged) {
  const std::vector<std::string> fields = {
      "plain",       "",         "with, comma", "\"quoted\"", "a \"b\" c",
      "line\r\nend", "lf\nonly", "# hash",      " blanks ",
  };
  for (const std::string& field : fields) {
    const std::string line = CsvField(field) + ",next\r\n";
    EXPECT_EQ(ReadAll(line, '#'), (Records{{field, "next"}})) << field;
  }
  // A field needing nothing is left as it is, while a comma puts the whole field in quotes.
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
}

}  // namespace
}  // namespace rcv::test
