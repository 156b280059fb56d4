/*
 * Finds a needle in text without comparing at every byte: each finder picks one byte of its
 * needle, looks for it with memchr, and compares the whole needle only where that byte turns up.
 * FoldedFinder matches one needle ignoring ASCII case and picks its byte by a fixed guess at how
 * common bytes are. SpellingFinder matches any of several exact spellings and picks bytes from
 * counts that CountBytes takes of a sample. Start makes the ByteStreams a search keeps, Next
 * continues a search with them, and Find is a one-off search. Stops tells how many candidate
 * places a sample would cost.
 */
#include "library/folded_find.h"

#include <algorithm>
#include <cstring>

namespace rcv {
namespace {

// Only a..z change; other ASCII and every byte from 128 up keep their value.
unsigned char FoldAscii(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// The unfolded byte the text may hold for a folded one; equal to its argument for anything but
// A..Z.
unsigned char OtherSpelling(unsigned char folded) {
  return folded >= 'A' && folded <= 'Z' ? static_cast<unsigned char>(folded - 'A' + 'a') : folded;
}

// How common a (folded) byte is in a database of frequencies and station
// names, higher for more common: every line has digits, a point and
// commas; the letters follow their frequency in English.
int Commonness(unsigned char folded) {
  // Indexed from rarest, so Z scores 10 and E 35. For needle 'AB3' the scores are A 33, B 16 and
  // '3' 100, so B is looked for.
  constexpr std::string_view kLettersByFrequency = "ZQXJKVBPYGFWMUCLDRHSNIOATE";
  if (folded == ' ' || folded == ',' || folded == '.' || (folded >= '0' && folded <= '9')) {
    return 100;
  }
  const std::size_t letter = kLettersByFrequency.find(static_cast<char>(folded));
  if (letter != std::string_view::npos) return 10 + static_cast<int>(letter);
  // Other ASCII (5) is taken as rarer than any letter, and a byte from 128 up (0) as the rarest of
  // all.
  return folded < 0x80 ? 5 : 0;
}

}  // namespace

const char* ByteStream::At(const char* at, const char* end) {
  // Keeps the next place of `byte` and calls memchr again only once the search has moved past it.
  // After memchr finds none, done stays set and later calls return null without searching. So over
  // one stream's calls `at` must not go back and `end` must not change.
  if (!done && (next == nullptr || next < at)) {
    next = static_cast<const char*>(std::memchr(at, byte, static_cast<std::size_t>(end - at)));
    done = next == nullptr;
  }
  return done ? nullptr : next;
}

FoldedFinder::FoldedFinder(std::string_view needle) : needle_(needle) {
  for (char& c : needle_) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  // The strict < keeps the earliest of equally rare bytes.
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    const auto b = static_cast<unsigned char>(needle_[i]);
    if (Commonness(b) < Commonness(static_cast<unsigned char>(needle_[rare_]))) rare_ = i;
  }
  // With an empty needle the rare bytes are never set; Next returns before it uses them.
  if (!needle_.empty()) {
    rare_one_ = static_cast<unsigned char>(needle_[rare_]);
    rare_other_ = OtherSpelling(rare_one_);
  }
}

std::size_t FoldedFinder::Stops(const ByteCounts& counts) const {
  // Both spellings of the rare byte count as stops, and they are counted once when they are the
  // same byte.
  return counts[rare_one_] + (rare_other_ != rare_one_ ? counts[rare_other_] : 0);
}

FoldedFinder::Streams FoldedFinder::Start() const {
  Streams streams{ByteStream{rare_one_}, ByteStream{rare_other_}};
  // A byte without case gets its second stream marked done at once, so it is not searched twice.
  streams.other.done = rare_other_ == rare_one_;
  return streams;
}

// Makes fresh streams on each call; repeated searches in one text should use Start and Next to
// keep the cached places.
std::size_t FoldedFinder::Find(std::string_view text, std::size_t from) const {
  Streams streams = Start();
  return Next(streams, text, from);
}

std::size_t FoldedFinder::Next(Streams& streams, std::string_view text, std::size_t from) const {
  const std::size_t n = needle_.size();
  // A `from` past the end, or too little text left for the needle, gives npos; an empty needle
  // matches at `from`.
  if (from > text.size() || text.size() - from < n) return std::string_view::npos;
  if (n == 0) return from;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The search begins rare_ bytes in, where a match starting at `from` holds its rare byte, so
  // start never falls before from.
  for (const char* at = begin + from + rare_; at < end;) {
    const char* first = streams.one.At(at, end);
    const char* second = streams.other.At(at, end);
    if (first == nullptr && second == nullptr) return std::string_view::npos;
    // Takes the nearer of the two spellings. For needle 'ab' with B rarest, 'b' at 7 and 'B' at 4
    // give 4.
    const char* hit =
        first == nullptr ? second : (second == nullptr ? first : std::min(first, second));
    const char* start = hit - rare_;
    // Candidates only move right, so once the needle no longer fits, no later one can.
    if (static_cast<std::size_t>(end - start) < n) return std::string_view::npos;
    std::size_t i = 0;
    while (i < n && FoldAscii(static_cast<unsigned char>(start[i])) ==
                        static_cast<unsigned char>(needle_[i])) {
      ++i;
    }
    if (i == n) return static_cast<std::size_t>(start - begin);
    // Moving past the hit makes the stream that found it search again on its next call.
    at = hit + 1;
  }
  return std::string_view::npos;
}

// A byte histogram of a sample, for Stops and for SpellingFinder's choice of bytes.
ByteCounts CountBytes(std::string_view sample) {
  ByteCounts counts{};
  for (const char c : sample) ++counts[static_cast<unsigned char>(c)];
  return counts;
}

namespace {

// For each spelling, where the byte to look for stands: the bytes looked
// for, taken together, the rarest in `counts` (a byte that several
// spellings share is looked for once), the later places on a tie.  Every
// choice is weighed while there are few of them, else each spelling's
// rarest byte is taken.
std::vector<std::size_t> RarestOffsets(const std::vector<std::string>& spellings,
                                       const ByteCounts& counts) {
  // The number of combinations with one place per spelling; the product stops growing once it
  // passes the limit of 4096.
  std::size_t choices = 1;
  for (const std::string& spelling : spellings) {
    choices *= spelling.size();
    if (choices > 4096) break;
  }
  std::vector<std::size_t> offsets(spellings.size());
  for (std::size_t i = 0; i < spellings.size(); ++i) offsets[i] = spellings[i].size() - 1;
  // A byte shared by several spellings needs only one stream, so it is counted once. With
  // spellings 'ab' and 'cb' and counts a 5, b 3, c 9, choosing 'b' in both costs 3 and choosing
  // 'a' and 'b' costs 8, so the last places stay.
  auto cost = [&](const std::vector<std::size_t>& chosen) {
    std::array<bool, 256> taken{};
    std::size_t total = 0;
    for (std::size_t i = 0; i < spellings.size(); ++i) {
      const auto byte = static_cast<unsigned char>(spellings[i][chosen[i]]);
      if (!taken[byte]) total += counts[byte];
      taken[byte] = true;
    }
    return total;
  };
  // Over the limit, each spelling alone takes its rarest byte. The scan runs down from the
  // second-last place with strict <, so the later place wins a tie.
  if (choices > 4096) {
    for (std::size_t i = 0; i < spellings.size(); ++i) {
      for (std::size_t k = spellings[i].size() - 1; k-- > 0;) {
        if (counts[static_cast<unsigned char>(spellings[i][k])] <
            counts[static_cast<unsigned char>(spellings[i][offsets[i]])]) {
          offsets[i] = k;
        }
      }
    }
    return offsets;
  }
  // Counting down from the last places, so that the later win ties.
  std::vector<std::size_t> chosen = offsets;
  std::size_t best = cost(offsets);
  // Walks through every combination like a counter counting down: a place at 0 wraps back to its
  // spelling's last byte and carries to the next spelling, and a carry out of the last spelling
  // ends the walk. Only a strictly lower cost replaces the best, which keeps the later places on
  // ties.
  for (;;) {
    std::size_t i = 0;
    while (i < chosen.size() && chosen[i] == 0) {
      chosen[i] = spellings[i].size() - 1;
      ++i;
    }
    if (i == chosen.size()) return offsets;
    --chosen[i];
    const std::size_t c = cost(chosen);
    if (c < best) {
      best = c;
      offsets = chosen;
    }
  }
}

}  // namespace

SpellingFinder::SpellingFinder(std::vector<std::string> spellings, const ByteCounts* counts)
    : spellings_(std::move(spellings)) {
  // Without counts, each spelling is looked for by its last byte.
  if (counts) {
    offsets_ = RarestOffsets(spellings_, *counts);
  } else {
    for (const std::string& spelling : spellings_) offsets_.push_back(spelling.size() - 1);
  }
  // bytes_ holds each chosen byte once, in first-seen order, so Start makes one stream per
  // distinct byte.
  for (std::size_t i = 0; i < spellings_.size(); ++i) {
    const auto byte = static_cast<unsigned char>(spellings_[i][offsets_[i]]);
    if (std::find(bytes_.begin(), bytes_.end(), byte) == bytes_.end()) bytes_.push_back(byte);
  }
}

std::size_t SpellingFinder::Stops(const ByteCounts& counts) const {
  std::size_t stops = 0;
  for (const unsigned char byte : bytes_) stops += counts[byte];
  return stops;
}

std::vector<ByteStream> SpellingFinder::Start() const {
  std::vector<ByteStream> streams;
  for (const unsigned char byte : bytes_) streams.push_back(ByteStream{byte});
  return streams;
}

std::size_t SpellingFinder::Find(std::string_view text, std::size_t from) const {
  std::vector<ByteStream> streams = Start();
  return Next(streams, text, from);
}

std::size_t SpellingFinder::Next(std::vector<ByteStream>& streams, std::string_view text,
                                 std::size_t from) const {
  // Unlike FoldedFinder, the comparison is byte-exact, with no case folding.
  if (from > text.size() || spellings_.empty()) return std::string_view::npos;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* at = begin + from; at < end;) {
    const char* hit = nullptr;
    for (ByteStream& stream : streams) {
      const char* next = stream.At(at, end);
      // The nearest place of any looked-for byte.
      if (next != nullptr && (hit == nullptr || next < hit)) hit = next;
    }
    if (hit == nullptr) return std::string_view::npos;
    // The spellings whose byte looked for stands at the hit.
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < spellings_.size(); ++i) {
      const std::string& spelling = spellings_[i];
      const std::size_t offset = offsets_[i];
      if (static_cast<unsigned char>(spelling[offset]) != static_cast<unsigned char>(*hit)) {
        continue;
      }
      // A spelling that holds its looked-for byte this far in would start before `from`, so it is
      // passed over at this hit.
      if (static_cast<std::size_t>(hit - (begin + from)) < offset) continue;
      const char* start = hit - offset;
      if (static_cast<std::size_t>(end - start) < spelling.size()) continue;
      if (std::memcmp(start, spelling.data(), spelling.size()) != 0) continue;
      // Several spellings can match around one hit; the one that starts earliest is returned.
      found = std::min(found, static_cast<std::size_t>(start - begin));
    }
    if (found != std::string_view::npos) return found;
    at = hit + 1;
  }
  return std::string_view::npos;
}

}  // namespace rcv
