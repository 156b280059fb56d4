// Typed characters from the bytes a UTF-8 terminal sends.  A character
// whose bytes arrive in separate reads is still one character.
#pragma once

#include <optional>
#include <string>

namespace rcv {

class Utf8Keys {
 public:
  // Takes the next byte from the keyboard; gives the character it
  // completes.  Bytes that make no character are dropped.
  std::optional<char32_t> Take(unsigned char byte);

 private:
  std::string pending_;  // the bytes of an unfinished character
};

}  // namespace rcv
