#include "database/database_search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "library/cp437_text.h"
#include "library/folded_find.h"
#include "library/frequency_text.h"
#include "library/text_utils.h"
#include "library/unicode_text.h"
#include "platform/files.h"

namespace rcv {
namespace {

constexpr std::size_t kMostTerms = 10;

bool HasHighBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// An ASCII stretch of a term stands byte for byte, in one case or the other,
// in every line that holds the term: its characters have no spelling but
// their ASCII ones (unlike k, which may be the Kelvin sign, or s, the long s).
bool SpelledInAsciiOnly(char32_t folded) {
  const std::vector<std::string> spellings = Spellings(folded);
  return !spellings.empty() &&
         std::all_of(spellings.begin(), spellings.end(), [](const std::string& spelling) {
           return spelling.size() == 1 && static_cast<unsigned char>(spelling[0]) < 0x80;
         });
}

// What finds the places where a matching line may be, much faster than
// judging every line: the longest ASCII stretch of the terms, or the
// spellings of one of their other characters, whichever finds the fewest
// places in a sample of the file.
class Prefilter {
 public:
  explicit Prefilter(const std::vector<std::string>& terms) {
    bool ascii_only[0x80];
    for (char32_t c = 0; c < 0x80; ++c) ascii_only[c] = SpelledInAsciiOnly(c);
    for (const std::string& term : terms) {
      for (std::size_t at = 0; at < term.size();) {
        std::size_t length = 0;
        while (at + length < term.size() && static_cast<unsigned char>(term[at + length]) < 0x80 &&
               ascii_only[static_cast<unsigned char>(term[at + length])]) {
          ++length;
        }
        if (length > stretch_.size()) stretch_ = term.substr(at, length);
        at += length;
        if (at == term.size()) break;
        const Character ch = CharacterAt(term, at);
        at += ch.length;
        if (ch.c < 0x80) continue;
        std::vector<std::string> spellings = Spellings(ch.c);
        if (!spellings.empty()) characters_.push_back(std::move(spellings));
      }
    }
  }

  // Chooses the one that finds the fewest places in `sample`, each a line
  // judged, and then stops the least often on the way.
  void Choose(std::string_view sample) {
    const ByteCounts counts = CountBytes(sample);
    auto cost = [&](const auto& finder) {
      std::size_t places = 0;
      finder.ForEach(sample, [&places](std::size_t place) {
        ++places;
        return place + 1;
      });
      return std::pair{places, finder.Stops(counts)};
    };
    std::pair<std::size_t, std::size_t> least{std::numeric_limits<std::size_t>::max(), 0};
    if (!stretch_.empty()) {
      ascii_.emplace(stretch_);
      least = cost(*ascii_);
    }
    for (const std::vector<std::string>& spellings : characters_) {
      SpellingFinder finder(spellings, &counts);
      const auto c = cost(finder);
      if (c < least || !Any()) {
        least = c;
        ascii_.reset();
        spellings_.emplace(std::move(finder));
      }
    }
    chosen_ = true;
  }

  bool Chosen() const { return chosen_; }
  bool Any() const { return ascii_ || spellings_; }

  // As FoldedFinder::ForEach.
  template <typename OnPlace>
  void ForEach(std::string_view text, OnPlace&& on_place) const {
    if (ascii_) {
      ascii_->ForEach(text, on_place);
    } else {
      spellings_->ForEach(text, on_place);
    }
  }

 private:
  std::string stretch_;
  std::vector<std::vector<std::string>> characters_;
  bool chosen_ = false;
  std::optional<FoldedFinder> ascii_;
  std::optional<SpellingFinder> spellings_;
};

// Judges lines and hands on the entries that match.
class LineJudge {
 public:
  LineJudge(const std::vector<std::string>& terms, const EntryTaker& take)
      : terms_(terms), take_(take), prefilter_(terms) {
    // A folded character outside ASCII comes only from bytes outside it.
    needs_high_bytes_ = std::any_of(terms.begin(), terms.end(), HasHighBytes);
  }

  // Whole lines, each ended by LF except perhaps the last; false once the
  // taker wants no more.
  bool Lines(std::string_view text) {
    if (!prefilter_.Chosen()) prefilter_.Choose(text);
    bool more = true;
    auto line_at = [&](std::size_t start) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      more = Line(text.substr(start, end - start));
      return more && end < text.size() ? end + 1 : std::string_view::npos;
    };
    if (!prefilter_.Any()) {
      for (std::size_t at = 0; at != std::string_view::npos && at < text.size();) at = line_at(at);
      return more;
    }
    // Only a line holding what the prefilter finds can match.
    prefilter_.ForEach(text, [&](std::size_t place) {
      const void* lf = memrchr(text.data(), '\n', place);
      return line_at(lf == nullptr ? 0 : static_cast<const char*>(lf) - text.data() + 1);
    });
    return more;
  }

  // One line without its LF.
  bool Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Frequency before the first comma, mode up to the second, description
    // (commas and all) after it.  A comma is the same byte in UTF-8 and in
    // code page 437.
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return true;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return true;  // no description matches nothing
    const std::string_view description = line.substr(second + 1);
    const bool high = HasHighBytes(description);
    if (needs_high_bytes_ && !high) return true;
    // The line as a whole is UTF-8 or code page 437; the description is
    // checked as it is folded, the rest here.
    folder_.Take(description, high && !IsUtf8(line.substr(0, second + 1)));
    for (const std::string& term : terms_) {
      if (folder_.Folded().find(term) == std::string_view::npos) return true;
    }
    DatabaseEntry entry;
    // The number is read from the first character that is no blank: what
    // collapsing the blanks would leave at the start.
    std::string_view frequency = line.substr(0, first);
    frequency.remove_prefix(std::min(frequency.find_first_not_of(' '), frequency.size()));
    entry.mhz = NumericValue(frequency);
    if (entry.mhz <= 0) return true;  // no entry; a signed frequency is none either
    const std::string_view mode = line.substr(first + 1, second - first - 1);
    entry.mode = mode.find(' ') == std::string_view::npos ? std::string(mode)
                                                          : CollapseSpaces(std::string(mode));
    entry.description = folder_.Text();
    return take_(entry);
  }

 private:
  const std::vector<std::string>& terms_;
  const EntryTaker& take_;
  Prefilter prefilter_;
  bool needs_high_bytes_ = false;
  LineFolder folder_;
};

// The start of an over-long line, less a UTF-8 character cut in two at its
// end.
std::string_view WholeCharacters(std::string_view cut) {
  for (std::size_t back = 1; back <= 3 && back <= cut.size(); ++back) {
    const auto byte = static_cast<unsigned char>(cut[cut.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    if (Utf8Length(byte) > back) cut.remove_suffix(back);
    break;
  }
  return cut;
}

}  // namespace

std::vector<std::string> SearchTerms(const std::string& search) {
  const std::string folded = FoldCase(TextFromBytes(search));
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
      if (!judge.Line(WholeCharacters(rest.substr(0, kLongestLine)))) return "";
      skipping = true;
      rest = {};
    }
    if (!rest.empty()) std::memmove(buffer.get(), rest.data(), rest.size());
    kept = rest.size();
  }
  return "";
}

}  // namespace rcv
