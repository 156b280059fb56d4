#include "library/unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

std::vector<char32_t> NormalizedCharacter(char32_t c) {
  std::string utf8;
  AppendUtf8(utf8, c);
  std::vector<int> work;
  std::string out;
  NormalizeInto(utf8, work, out);
  std::vector<char32_t> result;
  for (std::size_t at = 0; at < out.size();) {
    const Utf8Character d = Utf8At(out, at);
    result.push_back(d.c);
    at += d.length;
  }
  return result;
}

const utf8proc_property_t& Property(char32_t c) {
  return *utf8proc_get_property(static_cast<utf8proc_int32_t>(c));
}

bool HasCanonicalDecomposition(char32_t c) {
  const utf8proc_property_t& p = Property(c);
  return p.decomp_seqindex != UINT16_MAX && p.decomp_type == 0;
}

bool IsHangulSyllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The full case folding of one character (ß gives ss).
std::vector<int> FullFold(char32_t c) {
  std::vector<int> out(8);
  int boundary = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), out.data(), 8,
                                         UTF8PROC_CASEFOLD, &boundary);
  out.resize(n > 0 && n <= 8 ? static_cast<std::size_t>(n) : 0);
  return out;
}

// Simple case folding: the full folding where that is one character, else
// the lower case when it folds the same way (ẞ to ß), else the character.
char32_t SimpleFold(char32_t c) {
  const utf8proc_property_t& p = Property(c);
  if (p.casefold_seqindex == UINT16_MAX && p.lowercase_seqindex == UINT16_MAX) return c;
  const std::vector<int> full = FullFold(c);
  if (full.size() == 1) return static_cast<char32_t>(full[0]);
  const auto lower = static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
  return lower != c && FullFold(lower) == full ? lower : c;
}

// Below U+0300 every character stays.
bool MayNormalize(char32_t c) {
  if (c < 0x300) return false;
  const utf8proc_property_t& p = Property(c);
  if (p.combining_class != 0) return true;
  if (p.category == UTF8PROC_CATEGORY_MN || p.category == UTF8PROC_CATEGORY_MC ||
      p.category == UTF8PROC_CATEGORY_ME) {
    return true;
  }
  if (c >= 0x1100 && c <= 0x11FF) return true;  // Hangul jamo join into syllables
  if (!HasCanonicalDecomposition(c)) return false;
  const std::vector<char32_t> normalized = NormalizedCharacter(c);
  return normalized.size() != 1 || normalized[0] != c;
}

// Case mappings stop short of this.
constexpr char32_t kCasedEnd = 0x20000;
// Canonical decompositions stop short of this.
constexpr char32_t kDecomposedEnd = 0x30000;

// What the search needs at speed, worked out once: folding and the
// normalisation test for the Basic Multilingual Plane, and what is needed to
// list the spellings of a character.
struct Tables {
  std::array<char32_t, 0x10000> fold{};
  std::array<bool, 0x10000> may_normalize{};
  // (folded, character) for every character that folds to another, sorted.
  std::vector<std::pair<char32_t, char32_t>> folded_from;
  // Characters that normalisation makes out of others, sorted.
  std::vector<char32_t> made_by_normalization;

  Tables() {
    for (char32_t c = 0; c < kCasedEnd; ++c) {
      const char32_t f = SimpleFold(c);
      if (c < 0x10000) fold[c] = f;
      if (f != c) folded_from.emplace_back(f, c);
    }
    std::sort(folded_from.begin(), folded_from.end());
    for (char32_t c = 0; c < 0x10000; ++c) may_normalize[c] = MayNormalize(c);
    for (char32_t c = 0x80; c < kDecomposedEnd; ++c) {
      if (!HasCanonicalDecomposition(c)) continue;
      // A composed letter is made from letter and mark; a singleton (the
      // Kelvin sign) becomes the character it stands for; a character kept
      // out of composition falls apart into its letter and mark.
      for (const char32_t made : NormalizedCharacter(c)) made_by_normalization.push_back(made);
    }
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
  return c < 0x10000 ? tables.may_normalize[c] : MayNormalize(c);
}

char32_t FoldFast(const Tables& tables, char32_t c) {
  return c < 0x10000 ? tables.fold[c] : SimpleFold(c);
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

// Decodes `bytes` (UTF-8 when `utf8`, else code page 437) into normalised
// text.
void DecodeInto(std::string_view bytes, bool utf8, std::vector<int>& work, std::string& out) {
  const Tables& tables = TheTables();
  std::string_view utf8_text = bytes;
  std::string decoded;
  if (!utf8) {
    decoded = Utf8FromCp437(bytes);
    utf8_text = decoded;
  }
  bool stays = true;
  for (std::size_t at = 0; at < utf8_text.size() && stays;) {
    const auto byte = static_cast<unsigned char>(utf8_text[at]);
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const Character ch = CharacterAt(utf8_text, at);
    stays = !MayNormalizeFast(tables, ch.c);
    at += ch.length;
  }
  if (stays) {
    out.assign(utf8_text);
  } else {
    NormalizeInto(utf8_text, work, out);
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

std::string Normalized(std::string_view utf8) {
  if (AllAscii(utf8)) return std::string(utf8);
  std::vector<int> work;
  std::string out;
  DecodeInto(utf8, IsUtf8(utf8), work, out);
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

void LineFolder::Take(std::string_view bytes, bool utf8) {
  folded_.clear();
  if (AllAscii(bytes)) {
    text_.assign(bytes);
  } else {
    DecodeInto(bytes, utf8, work_, text_);
  }
  AppendFolded(folded_, text_);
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

std::string WithControlGlyphs(std::string_view text, bool keep_line_feeds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character ch = CharacterAt(text, at);
    at += ch.length;
    if (ch.c == '\n' && keep_line_feeds) {
      out += '\n';
    } else if (ch.c < 0x20 || ch.c == 0x7F) {
      AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(ch.c)));
    } else if (IsControl(ch.c)) {
      out += '?';  // the C1 controls have no glyph
    } else {
      AppendUtf8(out, ch.c);
    }
  }
  return out;
}

}  // namespace rcv
