// Text as the program holds it: UTF-8 in Unicode's composed normal form
// (NFC), measured in the columns it takes on a terminal.  Normalisation,
// case folding and character widths come from utf8proc.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rcv {

// The UTF-8 byte-order mark, which some editors put at the start of a file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One character of a text and the bytes it takes.  A byte that begins no
// well-formed UTF-8 character is taken as its code-page-437 character.
struct Character {
  char32_t c;
  std::size_t length;
};
Character CharacterAt(std::string_view text, std::size_t at);

// Text from outside (a line of a file, a file name, the system's words, what
// is typed):
// well-formed UTF-8 is taken as UTF-8, anything else as code-page-437 bytes,
// whose control bytes stay control characters.  Given back normalised.
std::string TextFromBytes(std::string_view bytes);
// Whether text holding `c` may change when normalised: a mark, a
// character that may join the one before it, or one that never stays as it
// is.  Text without any such character is normalised already.
bool MayChangeWhenNormalized(char32_t c);

// The columns a character takes on the screen: 2 for a wide East Asian
// character, 0 for a combining mark, 1 for a control character (shown as
// its PC glyph).
int CharacterWidth(char32_t c);
int DisplayWidth(std::string_view text);
// A combining mark, shown on the character before it.
bool IsMark(char32_t c);
// The longest start of `text` that takes at most `width` columns; a
// character is never split, and marks stay with the character they sit on.
std::string_view CutToWidth(std::string_view text, int width);
// The longest end of `text` that takes at most `width` columns, beginning
// at a character, never at one of its marks.
std::string_view LastColumns(std::string_view text, int width);
// Where the last character begins, its marks included (for a Backspace).
std::size_t LastCharacterStart(std::string_view text);

// Simple Unicode case folding, one character for one: every spelling of a
// letter (ł Ł, м М, σ ς Σ, ſ s S) folds to the same character.
char32_t FoldCase(char32_t c);
// The folded text of normalised text.
std::string FoldCase(std::string_view normalized);

// A line of a file ready to be searched: its folded text, and its text
// (normalised) for when it matches.  Built in one pass for a line of UTF-8
// that is normalised already, the usual case; the buffers are kept from one
// line to the next, so that a search over a large file allocates nothing per
// line.
class LineFolder {
 public:
  // Takes `bytes`, UTF-8 unless `cp437` (decided for the whole line) or
  // they turn out not to be.  They must last as long as Text() is used.
  void Take(std::string_view bytes, bool cp437 = false);
  std::string_view Folded() const {
    return as_taken_ ? std::string_view(folded_.get(), folded_size_)
                     : std::string_view(folded_text_);
  }
  std::string_view Text() const { return as_taken_ ? taken_ : std::string_view(text_); }

 private:
  // The slow way: decode, normalise, then fold.
  void Decode(bool utf8);
  // Room for `size` folded bytes.
  char* Room(std::size_t size);

  // As taken, folded into folded_; else decoded into text_, folded into
  // folded_text_.
  std::string_view taken_;
  bool as_taken_ = true;
  std::string text_;
  std::string folded_text_;
  std::unique_ptr<char[]> folded_;
  std::size_t folded_size_ = 0;
  std::size_t folded_capacity_ = 0;
  std::vector<int> work_;
};

// The byte strings under which a character that folds to `folded` can stand
// in a line of a file, UTF-8 or code page 437: in a line whose normalised,
// folded text holds the character, one of them occurs.  Empty when there is
// no such short list: the character may also come out of normalisation
// (an accented letter written as letter and mark, say).
std::vector<std::string> Spellings(char32_t folded);

// What a character shows as: a control character as its PC glyph, a C1
// control (which has none) as '?', any other as itself.
char32_t ShownCharacter(char32_t c);
// Control characters as their PC glyphs (line feeds kept when asked), so
// that text printed on a terminal can never steer it.
std::string WithControlGlyphs(std::string_view text, bool keep_line_feeds);

}  // namespace rcv
