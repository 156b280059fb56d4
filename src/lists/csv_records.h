// Comma-separated records as RFC 4180 has them: fields split at commas,
// records at line ends, and a field in double quotes that may hold commas,
// line ends and doubled quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

class CsvRecords {
 public:
  // Lines whose first character is `comment` are passed over (0: none are).
  explicit CsvRecords(std::string_view text, char comment = 0);

  // The next record's fields; false at the end of the text or when a quoted
  // field is never closed (problem() then says so).  Empty lines are passed
  // over.
  bool Next(std::vector<std::string>& fields);
  // Why the last Next failed, "" at a plain end.
  const std::string& problem() const { return problem_; }
  // The line the last record began on, from 1.
  std::size_t line() const { return record_line_; }

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();

  std::string_view text_;
  char comment_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t record_line_ = 0;
  std::string problem_;
};

// One field for a CSV file: quoted (inner quotes doubled) when it holds a
// comma, a quote or a line end, or begins with '#'; else as it is.
std::string CsvField(std::string_view text);

}  // namespace rcv
