// Finding a text inside a larger one in place, without copying or folding
// the text searched: an ASCII text regardless of case, or any one of a few
// byte strings (the spellings of a character).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

// How often each byte value occurs in a sample of the text to be searched.
using ByteCounts = std::array<std::size_t, 256>;
ByteCounts CountBytes(std::string_view sample);

// The next place of one byte in a text, found with memchr and kept until
// passed, so that a search through the text scans each part of it once.
struct ByteStream {
  unsigned char byte = 0;
  const char* next = nullptr;
  bool done = false;

  // The first place at or after `at`, or nullptr.
  const char* At(const char* at, const char* end);
};

// Calls `on_place` with each place `next(from)` finds, in order, from 0 on;
// `on_place` gives back where to go on from (npos: no further).
template <typename Next, typename OnPlace>
void ForEachPlace(Next&& next, OnPlace&& on_place) {
  for (std::size_t from = 0;;) {
    const std::size_t place = next(from);
    if (place == std::string_view::npos) return;
    from = on_place(place);
    if (from == std::string_view::npos) return;
  }
}

class FoldedFinder {
 public:
  // `needle` is ASCII, given in either case; its letters match either case.
  explicit FoldedFinder(std::string_view needle);

  // Where the first occurrence at or after `from` begins, or npos.
  std::size_t Find(std::string_view text, std::size_t from = 0) const;

  // How often a search stops to look closer, in the sample `counts` are of.
  std::size_t Stops(const ByteCounts& counts) const;

  // Calls `on_place` with each place found in `text`, in order; it gives
  // back where to go on from (npos: no further).
  template <typename OnPlace>
  void ForEach(std::string_view text, OnPlace&& on_place) const {
    Streams streams = Start();
    ForEachPlace([&](std::size_t from) { return Next(streams, text, from); }, on_place);
  }

 private:
  struct Streams {
    ByteStream one;
    ByteStream other;
  };
  Streams Start() const;
  std::size_t Next(Streams& streams, std::string_view text, std::size_t from) const;

  std::string needle_;  // folded
  // The byte of the needle that is looked for first, chosen for being rare
  // in database text, and its two spellings (equal for a byte without case).
  std::size_t rare_ = 0;
  unsigned char rare_one_ = 0;
  unsigned char rare_other_ = 0;
};

class SpellingFinder {
 public:
  // None of `spellings` is empty.  Each is looked for by its rarest byte in
  // `counts`, when given, else by its last byte.
  explicit SpellingFinder(std::vector<std::string> spellings, const ByteCounts* counts = nullptr);

  // Where an occurrence of a spelling begins, of those whose looked-for byte
  // comes first at or after `from` (the earliest beginning among them);
  // npos when there is none.
  std::size_t Find(std::string_view text, std::size_t from = 0) const;

  // As FoldedFinder::Stops.
  std::size_t Stops(const ByteCounts& counts) const;

  // As FoldedFinder::ForEach.
  template <typename OnPlace>
  void ForEach(std::string_view text, OnPlace&& on_place) const {
    std::vector<ByteStream> streams = Start();
    ForEachPlace([&](std::size_t from) { return Next(streams, text, from); }, on_place);
  }

 private:
  std::vector<ByteStream> Start() const;
  std::size_t Next(std::vector<ByteStream>& streams, std::string_view text, std::size_t from) const;

  std::vector<std::string> spellings_;
  // Where in each spelling the byte looked for stands.
  std::vector<std::size_t> offsets_;
  // The bytes looked for, each once.
  std::vector<unsigned char> bytes_;
};

}  // namespace rcv
