#include "lists/chirp_csv.h"

#include <map>
#include <vector>

#include "lists/csv_records.h"

namespace rcv {

namespace {

struct ModePair {
  const char* chirp;
  const char* letter;
};

// CHIRP's FM is narrow (12.5 or 25 kHz channels); its WFM is the broadcast
// width that the receiver's plain FM is.
constexpr ModePair kImportModes[] = {
    {"AM", "A"}, {"FM", "N"}, {"NFM", "N"}, {"WFM", "M"}, {"USB", "S"}, {"LSB", "S"}, {"CW", "S"},
};

// Column name to its index, from a header record.
using Columns = std::map<std::string, std::size_t>;

Columns ColumnsOf(const std::vector<std::string>& header) {
  Columns columns;
  for (std::size_t i = 0; i < header.size(); ++i)
    columns.emplace(std::string(TrimBlanks(header[i])), i);
  return columns;
}

bool IsChirpHeader(const Columns& columns) {
  return columns.count("Location") && columns.count("Name") && columns.count("Frequency");
}

// The field of a named column; "" when the column or the field is missing.
std::string Field(const std::vector<std::string>& row, const Columns& columns, const char* name) {
  const auto column = columns.find(name);
  if (column == columns.end() || column->second >= row.size()) return "";
  return row[column->second];
}

}  // namespace

bool LooksLikeChirpCsv(std::string_view text) {
  CsvRecords records(text, '#');
  std::vector<std::string> header;
  return records.Next(header) && IsChirpHeader(ColumnsOf(header));
}

std::optional<ListEntries> ReadChirpCsv(std::string_view text, std::string& problem) {
  CsvRecords records(text, '#');
  std::vector<std::string> row;
  if (!records.Next(row) || !IsChirpHeader(ColumnsOf(row))) {
    problem = records.problem().empty() ? "no CHIRP header" : records.problem();
    return std::nullopt;
  }
  const Columns columns = ColumnsOf(row);
  ListEntries list;
  while (records.Next(row)) {
    const auto hz = HzFromText(Field(row, columns, "Frequency"), 1e6);
    if (!hz) {
      ++list.without_frequency;
      continue;
    }
    ListEntry entry;
    entry.hz = *hz;
    entry.mode = LetterOfChirpMode(TrimBlanks(Field(row, columns, "Mode")));
    entry.description = DescriptionText(Field(row, columns, "Name"));
    const std::string comment = DescriptionText(Field(row, columns, "Comment"));
    entry.description = JoinedText(entry.description, " - ", comment);
    list.entries.push_back(std::move(entry));
  }
  if (!records.problem().empty()) {
    problem = records.problem();
    return std::nullopt;
  }
  return list;
}

std::string LetterOfChirpMode(std::string_view mode) {
  for (const ModePair& pair : kImportModes) {
    if (mode == pair.chirp) return pair.letter;
  }
  return "";
}

std::string ChirpModeOfCode(std::string_view code) {
  if (code == "1" || code == "A") return "AM";
  if (code == "2" || code == "M") return "WFM";
  if (code == "3" || code == "N") return "FM";
  if (code == "4" || code == "S") return "USB";
  // No mode known: CHIRP's own word for that, which reads back as no mode.
  return "Auto";
}

std::string ChirpRow(int location, std::int64_t hz, std::string_view code,
                     std::string_view description, bool skip) {
  // Tone, DTCS and power at CHIRP's neutral values: a receive-only row.
  return std::to_string(location) + "," + CsvField(description) + "," + MhzText(hz) +
         ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone," + ChirpModeOfCode(code) + ",5.00," +
         (skip ? "S" : "") + ",50W,,,,,\r\n";
}

}  // namespace rcv
