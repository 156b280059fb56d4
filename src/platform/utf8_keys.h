// Typed characters from the bytes a UTF-8 terminal sends.  A character
// whose bytes arrive in separate reads is still one character.
#pragma once

#include <optional>

namespace rcv {

class Utf8Keys {
 public:
  // Takes the next byte from the keyboard; gives the character it
  // completes.  Bytes that make no character are dropped.
  std::optional<char32_t> Take(unsigned char byte);

 private:
  char32_t code_ = 0;
  char32_t least_ = 0;  // the smallest code point of this length
  int missing_ = 0;     // continuation bytes still to come
};

}  // namespace rcv
