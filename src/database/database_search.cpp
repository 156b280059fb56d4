#include "database/database_search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "library/cp437_text.h"
#include "library/folded_find.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "platform/files.h"

namespace rcv {
namespace {

constexpr std::size_t kMostTerms = 10;

bool HasHighBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The longest stretch of a term that any line holding the term holds byte
// for byte, whether the line is UTF-8 or code page 437: ASCII, less the '?'
// that stands for a character code page 437 lacks.  Nothing when no term
// has such a stretch.
std::optional<FoldedFinder> Prefilter(const std::vector<std::string>& terms) {
  std::string_view best;
  for (const std::string& term : terms) {
    std::string_view rest = term;
    while (!rest.empty()) {
      std::size_t length = 0;
      while (length < rest.size()) {
        const auto c = static_cast<unsigned char>(rest[length]);
        if (c >= 0x80 || c == '?' || c == '\n') break;
        ++length;
      }
      if (length > best.size()) best = rest.substr(0, length);
      rest.remove_prefix(std::min(rest.size(), length + 1));
    }
  }
  if (best.empty()) return std::nullopt;
  return FoldedFinder(best);
}

// Judges lines and hands on the entries that match.
class LineJudge {
 public:
  LineJudge(const std::vector<std::string>& terms, const EntryTaker& take)
      : terms_(terms), take_(take), prefilter_(Prefilter(terms)) {}

  // Whole lines, each ended by LF except perhaps the last; false once the
  // taker wants no more.
  bool Lines(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t start = at;
      if (prefilter_) {
        // Only a line holding the prefilter's text can match.
        const std::size_t hit = prefilter_->Find(text, at);
        if (hit == std::string_view::npos) return true;
        const std::size_t lf = text.rfind('\n', hit);
        if (lf != std::string_view::npos && lf >= at) start = lf + 1;
      }
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      if (!Line(text.substr(start, end - start))) return false;
      at = end + 1;
    }
    return true;
  }

  // One line without its LF.
  bool Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (HasHighBytes(line)) {
      decoded_ = Cp437FromUtf8(line);
      line = decoded_;
    }
    // Frequency before the first comma, mode up to the second, description
    // (commas and all) after it.
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return true;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return true;  // no description matches nothing
    const std::string_view description = line.substr(second + 1);
    folded_.assign(description);
    for (char& c : folded_) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    for (const std::string& term : terms_) {
      if (folded_.find(term) == std::string::npos) return true;
    }
    DatabaseEntry entry;
    entry.mhz = NumericValue(CollapseSpaces(std::string(line.substr(0, first))));
    if (entry.mhz <= 0) return true;  // no entry; a signed frequency is none either
    entry.mode = CollapseSpaces(std::string(line.substr(first + 1, second - first - 1)));
    entry.description = description;
    return take_(entry);
  }

 private:
  const std::vector<std::string>& terms_;
  const EntryTaker& take_;
  std::optional<FoldedFinder> prefilter_;
  std::string decoded_;
  std::string folded_;
};

}  // namespace

std::vector<std::string> SearchTerms(const std::string& search) {
  const std::string folded = FoldCase(search);
  std::vector<std::string> terms;
  for (int k = 1; terms.size() < kMostTerms; ++k) {
    std::string term = CollapseSpaces(ExtractField(folded, ",", k));
    if (term.empty()) break;
    terms.push_back(std::move(term));
  }
  return terms;
}

std::string SearchDatabase(const std::string& path, const std::vector<std::string>& terms,
                           const EntryTaker& take, std::size_t block) {
  FileReader file;
  std::string problem = file.Open(path);
  if (!problem.empty()) return problem;
  LineJudge judge(terms, take);

  // The buffer holds the unfinished line of the last block and the next
  // block behind it.
  const std::size_t capacity = kLongestLine + block;
  const std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t kept = 0;
  bool skipping = false;  // the rest of an over-long line
  for (bool more = true; more;) {
    const std::size_t got = file.Read(buffer.get() + kept, block, problem);
    if (!problem.empty()) return problem;
    more = got > 0;
    std::string_view text(buffer.get(), kept + got);
    if (skipping) {
      const std::size_t lf = text.find('\n');
      if (lf == std::string_view::npos) {
        kept = 0;
        continue;
      }
      text.remove_prefix(lf + 1);
      skipping = false;
    }
    // At the end of the file the last line needs no line end.
    std::size_t whole = text.size();
    if (more) {
      const std::size_t lf = text.rfind('\n');
      whole = lf == std::string_view::npos ? 0 : lf + 1;
    }
    if (!judge.Lines(text.substr(0, whole))) return "";
    std::string_view rest = text.substr(whole);
    if (rest.size() >= kLongestLine) {
      if (!judge.Line(rest.substr(0, kLongestLine))) return "";
      skipping = true;
      rest = {};
    }
    if (!rest.empty()) std::memmove(buffer.get(), rest.data(), rest.size());
    kept = rest.size();
  }
  return "";
}

}  // namespace rcv
