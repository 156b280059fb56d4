/*
 * Splits CSV text into records one Next call at a time by moving a position through a borrowed
 * string_view, so the text must outlive the reader. line_ counts the line ends passed, including
 * those inside quoted fields, so that line() and the unclosed-quote message can name lines from 1.
 * CsvField works in the other direction and quotes a field for writing.
 */
#include "lists/csv_records.h"

namespace rcv {

CsvRecords::CsvRecords(std::string_view text, char comment) : text_(text), comment_(comment) {}

// A CR that is not followed by an LF is no line end, and it stays in the field as text.
bool CsvRecords::AtLineEnd() const {
  return text_[at_] == '\n' ||
         (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n');
}

void CsvRecords::SkipLineEnd() {
  // This is reached only where AtLineEnd holds, so a CR here is always followed by an LF.
  at_ += text_[at_] == '\r' ? 2 : 1;
  ++line_;
}

bool CsvRecords::Next(std::vector<std::string>& fields) {
  fields.clear();
  // Empty lines and comment lines first.
  while (at_ < text_.size()) {
    if (AtLineEnd()) {
      SkipLineEnd();
    } else if (comment_ != 0 && text_[at_] == comment_) {
      while (at_ < text_.size() && !AtLineEnd()) ++at_;
    } else {
      break;
    }
  }
  if (at_ >= text_.size()) return false;
  record_line_ = line_;
  std::string field;
  while (true) {
    if (at_ < text_.size() && text_[at_] == '"') {
      // Quoted: up to the quote that is not doubled.
      const std::size_t opened_on = line_;
      ++at_;
      while (true) {
        if (at_ >= text_.size()) {
          problem_ =
              "a quoted field opened on line " + std::to_string(opened_on) + " is never closed";
          return false;
        }
        const char c = text_[at_++];
        if (c == '"') {
          if (at_ < text_.size() && text_[at_] == '"') {
            field += '"';
            ++at_;
            continue;
          }
          break;
        }
        if (c == '\n') ++line_;
        field += c;
      }
    }
    // Unquoted, or what follows a closing quote: taken as it stands.
    while (at_ < text_.size() && text_[at_] != ',' && !AtLineEnd()) field += text_[at_++];
    fields.push_back(std::move(field));
    field.clear();
    // Text that ends without a line end still closes the record. "a," gives two fields, "a" and
    // "", because the comma's continue reads an empty field at the end.
    if (at_ >= text_.size()) return true;
    if (text_[at_] == ',') {
      ++at_;
      continue;
    }
    SkipLineEnd();
    return true;
  }
}

std::string CsvField(std::string_view text) {
  // A leading '#' would make the line a comment to CHIRP.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos && text.substr(0, 1) != "#") {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace rcv
