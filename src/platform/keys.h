// Keys as the keyboard delivers them: one character, or a zero byte and the
// PC scan code of an extended key.
#pragma once

#include <string>

namespace rcv {

// Scan codes of the extended keys: those the program acts on, and the others
// the keyboard delivers.
inline constexpr char kScanUp = 72;
inline constexpr char kScanDown = 80;
inline constexpr char kScanRight = 77;
inline constexpr char kScanLeft = 75;
inline constexpr char kScanPgUp = 73;
inline constexpr char kScanPgDn = 81;
inline constexpr char kScanHome = 71;
inline constexpr char kScanEnd = 79;
inline constexpr char kScanInsert = 82;
inline constexpr char kScanDelete = 83;
inline constexpr char kScanShiftTab = 15;
inline constexpr char kScanF1 = 59;  // F1 to F10 follow one another
inline constexpr unsigned char kScanF11 = 133;
inline constexpr unsigned char kScanF12 = 134;

// Letters are taken in either case: a to z become A to Z.
inline char UpperCaseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A one-character key upper-cased; an extended key as it is.
inline std::string UpperCaseKey(std::string key) {
  if (key.size() == 1) key[0] = UpperCaseLetter(key[0]);
  return key;
}

}  // namespace rcv
