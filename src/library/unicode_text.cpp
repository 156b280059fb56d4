#include "library/unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "library/cp437_text.h"

namespace rcv {
namespace {

constexpr auto kNfc = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// NFC of well-formed UTF-8, into `out`; `work` holds the code points.
void NormalizeInto(std::string_view utf8, std::vector<int>& work, std::string& out) {
  out.clear();
  if (work.size() < utf8.size() + 4) work.resize(utf8.size() + 4);
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const auto size = static_cast<utf8proc_ssize_t>(utf8.size());
  utf8proc_ssize_t n = 0;
  for (;;) {
    n = utf8proc_decompose(bytes, size, work.data(), static_cast<utf8proc_ssize_t>(work.size()),
                           kNfc);
    if (n < 0) {  // not UTF-8 after all: left as it is
      out.assign(utf8);
      return;
    }
    if (static_cast<std::size_t>(n) <= work.size()) break;
    work.resize(static_cast<std::size_t>(n));
  }
  n = utf8proc_normalize_utf32(work.data(), n, kNfc);
  for (utf8proc_ssize_t i = 0; i < n; ++i) AppendUtf8(out, static_cast<char32_t>(work[i]));
}

// A few characters, on the stack: what one character becomes when folded
// or normalised.
struct Few {
  std::array<utf8proc_int32_t, 8> c{};
  std::size_t n = 0;
  bool operator==(const Few& other) const {
    return n == other.n && std::equal(c.begin(), c.begin() + n, other.c.begin());
  }
};

Few NormalizedCharacter(char32_t c) {
  Few out;
  int boundary = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), out.c.data(),
                                         out.c.size(), kNfc, &boundary);
  if (n <= 0 || static_cast<std::size_t>(n) > out.c.size()) return out;
  out.n = static_cast<std::size_t>(utf8proc_normalize_utf32(out.c.data(), n, kNfc));
  return out;
}

const utf8proc_property_t& Property(char32_t c) {
  return *utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
}

bool HasCanonicalDecomposition(const utf8proc_property_t& p) {
  return p.decomp_seqindex != UINT16_MAX && p.decomp_type == 0;
}

bool IsHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The full case folding of one character (ß gives ss).
Few FullFold(char32_t c) {
  Few out;
  int boundary = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), out.c.data(),
                                         out.c.size(), UTF8PROC_CASEFOLD, &boundary);
  out.n = n > 0 && static_cast<std::size_t>(n) <= out.c.size() ? static_cast<std::size_t>(n) : 0;
  return out;
}

// Simple case folding: the full folding where that is one character, else
// the lower case when it folds the same way (ẞ to ß), else the character.
char32_t SimpleFold(char32_t c, const utf8proc_property_t& p) {
  if (p.casefold_seqindex == UINT16_MAX && p.lowercase_seqindex == UINT16_MAX) return c;
  const Few full = FullFold(c);
  if (full.n == 1) return static_cast<char32_t>(full.c[0]);
  const auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  return lower != c && FullFold(lower) == full ? lower : c;
}

// A mark, or a character that may join the one before it.  Below U+0300
// no character is either.
bool Joins(char32_t c, const utf8proc_property_t& p) {
  if (c < 0x300) return false;
  if (p.combining_class != 0) return true;
  if (p.category == UTF8PROC_CATEGORY_MN || p.category == UTF8PROC_CATEGORY_MC ||
      p.category == UTF8PROC_CATEGORY_ME) {
    return true;
  }
  return c >= 0x1100 && c <= 0x11FF;  // Hangul jamo join into syllables
}

bool StaysAlone(char32_t c, const Few& normalized) {
  return normalized.n == 1 && static_cast<char32_t>(normalized.c[0]) == c;
}

// Whether text holding `c` may change when normalised; below U+0300 every
// character stays.
bool MayNormalize(char32_t c) {
  const utf8proc_property_t& p = Property(c);
  if (Joins(c, p)) return true;
  return c >= 0x300 && HasCanonicalDecomposition(p) && !StaysAlone(c, NormalizedCharacter(c));
}

char32_t SimpleFold(char32_t c) { return SimpleFold(c, Property(c)); }

// Case mappings and canonical decompositions stop short of this.
constexpr char32_t kMappedEnd = 0x30000;

// What the search needs at speed, worked out once: for each character of
// the Basic Multilingual Plane its folding and whether it may change when
// normalised, in one word; and what is needed to list the spellings of a
// character.
constexpr std::uint32_t kMayNormalize = 1u << 31;
struct Tables {
  std::array<std::uint32_t, 0x10000> plane{};
  // The same for the characters of two bytes in UTF-8 whose folding takes
  // two bytes too and that stay as they are when normalised: the folding,
  // else 0.  Most letters of Europe are among them.
  std::array<std::uint16_t, 0x800> two_bytes{};
  // (folded, character) for every character that folds to another, sorted.
  std::vector<std::pair<char32_t, char32_t>> folded_from;
  // Characters that normalisation makes out of others, sorted.
  std::vector<char32_t> made_by_normalization;

  Tables() {
    for (char32_t c = 0; c < kMappedEnd; ++c) {
      const utf8proc_property_t& p = Property(c);
      const char32_t f = SimpleFold(c, p);
      if (c < 0x10000) plane[c] = f | (Joins(c, p) ? kMayNormalize : 0);
      if (f != c) folded_from.emplace_back(f, c);
      if (c < 0x80 || !HasCanonicalDecomposition(p)) continue;
      // A composed letter is made from letter and mark; a singleton (the
      // Kelvin sign) becomes the character it stands for; a character kept
      // out of composition falls apart into its letter and mark.
      const Few normalized = NormalizedCharacter(c);
      for (std::size_t i = 0; i < normalized.n; ++i) {
        made_by_normalization.push_back(static_cast<char32_t>(normalized.c[i]));
      }
      if (c < 0x10000 && !StaysAlone(c, normalized)) plane[c] |= kMayNormalize;
    }
    for (char32_t c = 0x80; c < 0x800; ++c) {
      // Not the long s, whose folding is ASCII.
      if (plane[c] >= 0x80 && plane[c] < 0x800) two_bytes[c] = static_cast<std::uint16_t>(plane[c]);
    }
    std::sort(folded_from.begin(), folded_from.end());
    std::sort(made_by_normalization.begin(), made_by_normalization.end());
    made_by_normalization.erase(
        std::unique(made_by_normalization.begin(), made_by_normalization.end()),
        made_by_normalization.end());
  }
};

const Tables& TheTables() {
  static const std::unique_ptr<Tables> tables = std::make_unique<Tables>();
  return *tables;
}

bool MayNormalizeFast(const Tables& tables, char32_t c) {
  return c < 0x10000 ? (tables.plane[c] & kMayNormalize) != 0 : MayNormalize(c);
}

char32_t FoldFast(const Tables& tables, char32_t c) {
  return c < 0x10000 ? tables.plane[c] & ~kMayNormalize : SimpleFold(c);
}

// ASCII is folded without the tables, which are built only once some
// other character needs them.
void AppendFolded(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
      ++at;
      continue;
    }
    const Character ch = CharacterAt(text, at);
    AppendUtf8(out, FoldFast(TheTables(), ch.c));
    at += ch.length;
  }
}

bool AllAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether UTF-8 text is in the composed normal form already: it holds no
// character that may change when normalised.
bool NormalizedAlready(std::string_view utf8) {
  const Tables& tables = TheTables();
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const Character ch = CharacterAt(utf8, at);
    if (MayNormalizeFast(tables, ch.c)) return false;
    at += ch.length;
  }
  return true;
}

// Decodes `bytes` (UTF-8 when `utf8`, else code page 437) into normalised
// text; `out` keeps its buffer.
void DecodeInto(std::string_view bytes, bool utf8, std::vector<int>& work, std::string& out) {
  if (utf8) {
    if (NormalizedAlready(bytes)) {
      out.assign(bytes);
    } else {
      NormalizeInto(bytes, work, out);
    }
    return;
  }
  out.clear();
  AppendUtf8FromCp437(out, bytes);
  if (!NormalizedAlready(out)) {
    const std::string decoded = std::move(out);
    NormalizeInto(decoded, work, out);
  }
}

}  // namespace

Character CharacterAt(std::string_view text, std::size_t at) {
  const Utf8Character d = Utf8At(text, at);
  if (d.length != 0) return {d.c, d.length};
  return {Cp437ToUnicode(static_cast<unsigned char>(text[at])), 1};
}

std::string TextFromBytes(std::string_view bytes) {
  if (AllAscii(bytes)) return std::string(bytes);
  std::vector<int> work;
  std::string out;
  DecodeInto(bytes, IsUtf8(bytes), work, out);
  return out;
}

bool MayChangeWhenNormalized(char32_t c) { return MayNormalizeFast(TheTables(), c); }

int CharacterWidth(char32_t c) {
  if (IsControl(c)) return 1;  // shown as a glyph, or as '?'
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
}

int DisplayWidth(std::string_view text) {
  int width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    width += CharacterWidth(ch.c);
    at += ch.length;
  }
  return width;
}

bool IsMark(char32_t c) {
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
         category == UTF8PROC_CATEGORY_ME;
}

std::string_view CutToWidth(std::string_view text, int width) {
  int used = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Character ch = CharacterAt(text, at);
    used += CharacterWidth(ch.c);
    if (used > width) break;
    at += ch.length;
  }
  return text.substr(0, at);
}

std::string_view LastColumns(std::string_view text, int width) {
  // Where each character begins, and the columns from there to the end.
  std::vector<std::pair<std::size_t, int>> starts;
  int total = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    const int columns = CharacterWidth(ch.c);
    if (columns > 0 || starts.empty()) starts.emplace_back(at, total);
    total += columns;
    at += ch.length;
  }
  for (const auto& [at, before] : starts) {
    if (total - before <= width) return text.substr(at);
  }
  return {};
}

std::size_t LastCharacterStart(std::string_view text) {
  std::size_t last = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    if (CharacterWidth(ch.c) > 0) last = at;
    at += ch.length;
  }
  return last;
}

char32_t FoldCase(char32_t c) { return FoldFast(TheTables(), c); }

std::string FoldCase(std::string_view normalized) {
  std::string out;
  out.reserve(normalized.size());
  AppendFolded(out, normalized);
  return out;
}

char* LineFolder::Room(std::size_t size) {
  if (size > folded_capacity_) {
    folded_capacity_ = std::max(size, 2 * folded_capacity_);
    folded_ = std::make_unique<char[]>(folded_capacity_);
  }
  return folded_.get();
}

void LineFolder::Take(std::string_view bytes, bool cp437) {
  taken_ = bytes;
  as_taken_ = true;
  if (cp437) {
    Decode(false);
    return;
  }
  // This runs for every line that may match: ASCII eight bytes at a time
  // and the characters of two bytes are taken here, the rest through
  // Utf8At.  A folded character takes at most half as many bytes again as
  // its capital (Ⱥ two, ⱥ three), so the buffer never grows on the way.
  const std::size_t n = bytes.size();
  char* const out = Room(n + n / 2 + 8);
  std::size_t written = 0;
  const Tables* tables = nullptr;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  constexpr std::uint64_t kEach = 0x0101010101010101u;
  for (std::size_t at = 0; at < n;) {
    const unsigned char byte = p[at];
    if (byte < 0x80) {
      std::uint64_t word = 0;
      if (n - at >= 8 && (std::memcpy(&word, p + at, 8), (word & (0x80 * kEach)) == 0)) {
        // High bits where a byte is above 'Z', and where it is 'A' or
        // above: a capital gains 0x20.
        const std::uint64_t above_z = word + (0x7F - 'Z') * kEach;
        const std::uint64_t from_a = word + (0x80 - 'A') * kEach;
        word |= (from_a & ~above_z & (0x80 * kEach)) >> 2;
        std::memcpy(out + written, &word, 8);
        written += 8;
        at += 8;
      } else {
        out[written++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
        ++at;
      }
      continue;
    }
    if (tables == nullptr) tables = &TheTables();
    Utf8Character ch{0, 0};
    if (byte >= 0xC2 && byte <= 0xDF && at + 1 < n && (p[at + 1] & 0xC0) == 0x80) {
      ch = {static_cast<char32_t>(((byte & 0x1F) << 6) | (p[at + 1] & 0x3F)), 2};
      if (const std::uint16_t folded = tables->two_bytes[ch.c]) {
        out[written++] = static_cast<char>(0xC0 | (folded >> 6));
        out[written++] = static_cast<char>(0x80 | (folded & 0x3F));
        at += 2;
        continue;
      }
    } else {
      ch = Utf8At(bytes, at);
    }
    if (ch.length == 0) {  // not UTF-8 after all
      Decode(false);
      return;
    }
    const std::uint32_t entry = ch.c < 0x10000
                                    ? tables->plane[ch.c]
                                    : SimpleFold(ch.c) | (MayNormalize(ch.c) ? kMayNormalize : 0);
    if ((entry & kMayNormalize) != 0) {
      // What is left has not been looked at yet: a bad byte further on
      // makes the whole line code page 437.
      Decode(IsUtf8(bytes.substr(at)));
      return;
    }
    const char32_t folded = entry;
    written = static_cast<std::size_t>(WriteUtf8(out + written, folded) - out);
    at += ch.length;
  }
  folded_size_ = written;
}

void LineFolder::Decode(bool utf8) {
  as_taken_ = false;
  DecodeInto(taken_, utf8, work_, text_);
  folded_text_.clear();
  AppendFolded(folded_text_, text_);
}

std::vector<std::string> Spellings(char32_t folded) {
  const Tables& tables = TheTables();
  std::vector<char32_t> members{folded};
  const auto from = std::lower_bound(tables.folded_from.begin(), tables.folded_from.end(),
                                     std::pair<char32_t, char32_t>{folded, 0});
  for (auto it = from; it != tables.folded_from.end() && it->first == folded; ++it) {
    members.push_back(it->second);
  }
  std::vector<std::string> spellings;
  for (const char32_t c : members) {
    const bool made = std::binary_search(tables.made_by_normalization.begin(),
                                         tables.made_by_normalization.end(), c);
    if (made || IsHangulSyllable(c) || MayNormalize(c)) return {};
    std::string utf8;
    AppendUtf8(utf8, c);
    spellings.push_back(utf8);
    if (const unsigned char byte = Cp437FromUnicode(c)) spellings.emplace_back(1, byte);
  }
  return spellings;
}

char32_t ShownCharacter(char32_t c) {
  if (c < 0x20 || c == 0x7F) return Cp437ToUnicode(static_cast<unsigned char>(c));
  if (IsControl(c)) return '?';  // the C1 controls have no glyph
  return c;
}

std::string WithControlGlyphs(std::string_view text, bool keep_line_feeds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    at += ch.length;
    if (ch.c == '\n' && keep_line_feeds) {
      out += '\n';
    } else {
      AppendUtf8(out, ShownCharacter(ch.c));
    }
  }
  return out;
}

}  // namespace rcv
