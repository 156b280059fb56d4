// The lock-out list: what a line of RCVDESK.SKP locks out, what a lock
// covers, and the file kept byte for byte around the lines it changes.
#include "core/lockouts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "radio/seek.h"
#include "scratch_dir.h"

namespace rcv::test {
namespace {

// ---- What a line says ----

struct LineCase {
  const char* text;
  LockOutLine::Kind kind;
  // The values expected of the single parsed line. In every case below, hz stays 0 for channel and
  // other lines, and channel stays 0 for frequency and other lines.
  std::int64_t hz;
  int channel;
};

// Each text is parsed as a whole file. The cases show CH taking 1 to 99 in either letter case.
// They also show 12345.5, a seventh decimal, a lone dot on either side, a sign or a trailing
// letter all turning the line into kOther.
TEST(LockOutLineTest, FrequenciesChannelsAndEverythingElse) {
  using K = LockOutLine::Kind;
  for (const LineCase& c : {
           LineCase{"0145.500000", K::kFrequency, 145500000, 0},
           LineCase{"0145.500000 the beacon on the roof", K::kFrequency, 145500000, 0},
           LineCase{"0145.500000\tafter a tab", K::kFrequency, 145500000, 0},
           LineCase{"145.5", K::kFrequency, 145500000, 0},  // typed by hand
           LineCase{"1296.000001", K::kFrequency, 1296000001, 0},
           LineCase{"CH07", K::kChannel, 0, 7},
           LineCase{"ch7 lower case and one digit", K::kChannel, 0, 7},
           LineCase{"CH99", K::kChannel, 0, 99},
           LineCase{"CH00", K::kOther, 0, 0},
           LineCase{"CH100", K::kOther, 0, 0},
           LineCase{" 0145.500000", K::kOther, 0, 0},  // a blank first: all comment
           LineCase{"", K::kOther, 0, 0},
           LineCase{"# my lock-outs", K::kOther, 0, 0},
           LineCase{"----.------", K::kOther, 0, 0},
           LineCase{"0145.5000001", K::kOther, 0, 0},  // finer than a hertz
           LineCase{"12345.5", K::kOther, 0, 0},
           LineCase{"145.", K::kOther, 0, 0},
           LineCase{".5", K::kOther, 0, 0},
           LineCase{"0145.500000x", K::kOther, 0, 0},
           LineCase{"-145.5", K::kOther, 0, 0},
       }) {
    SCOPED_TRACE(c.text);
    const LockOutList list = ParseLockOuts(c.text);
    // An empty text gives no lines at all, so the field checks are skipped for it. Every other
    // text must give exactly one line.
    ASSERT_EQ(list.lines.size(), std::string(c.text).empty() ? 0u : 1u);
    if (list.lines.empty()) continue;
    EXPECT_EQ(list.lines[0].kind, c.kind);
    EXPECT_EQ(list.lines[0].hz, c.hz);
    EXPECT_EQ(list.lines[0].channel, c.channel);
  }
}

// The byte order mark is not read as part of the frequency, so both locks match. Formatting puts
// the mark back, so the bytes written equal the bytes read.
TEST(LockOutLineTest, ByteOrderMarkOnTheFirstLineIsNoPartOfTheLock) {
  const LockOutList list = ParseLockOuts(
      "\xEF\xBB\xBF"
      "0145.500000\r\nCH03\r\n");
  EXPECT_TRUE(FrequencyLockedOut(list, "0145.500000"));
  EXPECT_TRUE(ChannelLockedOut(list, 3));
  EXPECT_EQ(FormatLockOuts(list),
            "\xEF\xBB\xBF"
            "0145.500000\r\nCH03\r\n");
}

// ---- What a lock covers ----

struct MatchCase {
  const char* name;
  const char* query;  // a FrequencyText, or "CHnn"
  bool locked;
};

// The frequency window is inclusive on both sides. 145.505000 and 145.495000 are locked because
// they are exactly 5 kHz away, while 145.505001 is not. A line starting with # locks nothing.
TEST(LockOutMatchTest, FrequenciesWithinFiveKilohertzAndChannelsExactly) {
  const LockOutList list =
      ParseLockOuts("0145.500000 beacon\r\n0433.920000\r\nCH07\r\n# 0146.000000\r\n");
  for (const MatchCase& c : {
           MatchCase{"exact", "0145.500000", true},
           MatchCase{"second lock", "0433.920000", true},
           MatchCase{"4.9 kHz above", "0145.504900", true},
           MatchCase{"5 kHz above", "0145.505000", true},
           MatchCase{"5 kHz below", "0145.495000", true},
           MatchCase{"one hertz past 5 kHz", "0145.505001", false},
           MatchCase{"next 12.5 kHz channel", "0145.512500", false},
           MatchCase{"in a comment only", "0146.000000", false},
           MatchCase{"no frequency", "----.------", false},
           MatchCase{"channel locked", "CH07", true},
           MatchCase{"other channel", "CH08", false},
       }) {
    SCOPED_TRACE(c.name);
    const std::string q = c.query;
    // A CH query goes to ChannelLockedOut as a number, so "CH07" becomes 7. Anything else goes to
    // FrequencyLockedOut as text, including the no-frequency placeholder.
    const bool locked = q.starts_with("CH") ? ChannelLockedOut(list, std::stoi(q.substr(2)))
                                            : FrequencyLockedOut(list, q);
    EXPECT_EQ(locked, c.locked);
  }
  // Only CH07 is a channel lock here, so the set holds just 7.
  EXPECT_EQ(LockedChannels(list), (std::set<int>{7}));
}

// A wide signal is judged by where its centring lands, not by where the
// seek first hears it.
TEST(LockOutMatchTest, WideSignalCountsByItsCentre) {
  const LockOutList list = ParseLockOuts("0145.500000\n");
  struct Signal {
    // For example, 1454800 is 145.480 MHz.
    std::int64_t lo, hi;  // edges in units of 100 Hz
    bool heard_locked;    // the lower edge, where an upward seek hears it
    bool locked;          // its centre
  };
  for (const Signal& c : {
           Signal{1454800, 1455200, false, true},   // 40 kHz wide, centred on the lock
           Signal{1454900, 1455200, false, true},   // centre 145.505
           Signal{1455100, 1455400, false, false},  // centre 145.525
           Signal{1455040, 1455060, true, true},    // narrow, centre 145.505
       }) {
    SCOPED_TRACE(c.lo);
    // The edge times 100 gives Hz. For example, 1455040 becomes 145504000, which is 4 kHz above
    // the lock and inside the window.
    EXPECT_EQ(FrequencyLockedOut(list, c.lo * 100), c.heard_locked);
    // For edges 1454900 and 1455200, the centre is 145.505 MHz, which is exactly 5 kHz above the
    // lock and counted as locked. For edges 1455100 and 1455400, the centre is 145.525 MHz, which
    // is 25 kHz above and outside the window.
    EXPECT_EQ(FrequencyLockedOut(list, CentreTarget(c.lo, c.hi) * 100), c.locked);
  }
}

// ---- The text kept ----

TEST(LockOutFileTextTest, UnchangedListGivesBackItsTextByteForByte) {
  // The texts cover an empty file, mixed CR LF and LF endings, blank and indented lines, a last
  // line without an end, a byte order mark, and bytes that are no valid text. Each must come back
  // unchanged.
  for (const char* text : {
           "",
           "0145.500000\r\n",
           "# Lock-outs\r\n0145.500000 beacon\r\n\r\n  indented note\r\nCH07 noisy\r\n",
           "0145.500000\nCH07\n",
           "mixed\r\n0145.500000\nlast line without an end",
           "\xEF\xBB\xBF# with a byte order mark\n\x81\xFF bytes of no character set\n",
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FormatLockOuts(ParseLockOuts(text)), text);
  }
}

struct ChangeCase {
  const char* name;
  const char* before;
  // A captureless lambda converts to this function pointer, so the table can hold it.
  void (*change)(LockOutList&);
  bool reported;  // what a removal returned
  const char* after;
};

// An added line takes the ending the file already uses. An empty file gets CR LF, and so does a
// last line without an end, which first receives CR LF itself. A frequency removal drops every
// lock within 5 kHz: 145505000 removes 145.500 and 145.510, each 5 kHz away, but keeps 145.520,
// which is 15 kHz away. A channel removal matches both CH07 and CH7.
TEST(LockOutFileTextTest, ChangesTouchOnlyTheirOwnLines) {
  for (const ChangeCase& c : {
           ChangeCase{"add to CR LF", "# mine\r\nCH07\r\n",
                      [](LockOutList& l) { AddFrequencyLockOut(l, "0145.500000"); }, true,
                      "# mine\r\nCH07\r\n0145.500000\r\n"},
           ChangeCase{"add to LF", "# mine\n", [](LockOutList& l) { AddChannelLockOut(l, 7); },
                      true, "# mine\nCH07\n"},
           ChangeCase{"add to an empty file", "", [](LockOutList& l) { AddChannelLockOut(l, 42); },
                      true, "CH42\r\n"},
           ChangeCase{"add after a last line without an end", "# mine",
                      [](LockOutList& l) { AddFrequencyLockOut(l, "0433.920000"); }, true,
                      "# mine\r\n0433.920000\r\n"},
           ChangeCase{"remove with its comment", "a\r\n0145.500000 beacon\r\nb\r\n",
                      [](LockOutList& l) { RemoveFrequencyLockOuts(l, 145500000); }, true,
                      "a\r\nb\r\n"},
           ChangeCase{"remove every lock in reach", "0145.500000\n0145.510000\n0145.520000\n",
                      [](LockOutList& l) { RemoveFrequencyLockOuts(l, 145505000); }, true,
                      "0145.520000\n"},
           ChangeCase{"remove a channel twice over", "CH07\nCH7 again\nCH08\n",
                      [](LockOutList& l) { RemoveChannelLockOuts(l, 7); }, true, "CH08\n"},
       }) {
    SCOPED_TRACE(c.name);
    LockOutList list = ParseLockOuts(c.before);
    c.change(list);
    EXPECT_EQ(FormatLockOuts(list), c.after);
    // Read back, the file says what the list said.
    EXPECT_EQ(FormatLockOuts(ParseLockOuts(FormatLockOuts(list))), c.after);
  }
}

TEST(LockOutFileTextTest, RemovingWhatIsNotThereSaysSoAndChangesNothing) {
  LockOutList list = ParseLockOuts("0145.500000\nCH07\n");
  // 145.510 is 10 kHz from the only frequency lock, so nothing is removed and false is returned.
  EXPECT_FALSE(RemoveFrequencyLockOuts(list, 145510000));
  EXPECT_FALSE(RemoveChannelLockOuts(list, 8));
  EXPECT_TRUE(RemoveChannelLockOuts(list, 7));
  EXPECT_EQ(FormatLockOuts(list), "0145.500000\n");
  EXPECT_TRUE(HasLockOuts(list));
  // 145495000 is exactly 5 kHz below the lock, still in reach, so the last lock goes.
  EXPECT_TRUE(RemoveFrequencyLockOuts(list, 145495000));
  EXPECT_FALSE(HasLockOuts(list));
  // Comment and blank lines alone do not count as lock-outs.
  EXPECT_FALSE(HasLockOuts(ParseLockOuts("# only notes\n\n")));
}

// ---- The file ----

TEST(LockOutFileTest, MissingFileIsAnEmptyListAndNoProblem) {
  ScratchDir dir;
  // The problem string is preset so the test shows that a missing file clears it instead of
  // leaving it as it was.
  std::string problem = "stale";
  EXPECT_TRUE(ReadLockOutFile(kLockOutFileName, problem).lines.empty());
  EXPECT_EQ(problem, "");
}

TEST(LockOutFileTest, FileThatCannotBeReadSaysWhy) {
  ScratchDir dir;
  // A directory with the file's name makes the read fail. The list comes back empty and the
  // problem holds the system's error text.
  std::filesystem::create_directory(kLockOutFileName);
  std::string problem;
  EXPECT_TRUE(ReadLockOutFile(kLockOutFileName, problem).lines.empty());
  EXPECT_EQ(problem, "Is a directory");
}

TEST(LockOutFileTest, ReadsCrLfAndWritesThroughALinkKeepingTheMode) {
  ScratchDir dir;
  std::filesystem::create_directory("keep");
  WriteFile("keep/locks", "# mine\r\n0145.500000 beacon\r\nCH07\r\n");
  ::chmod("keep/locks", 0640);
  // The lock-out file name is a symbolic link to keep/locks.
  std::filesystem::create_symlink("keep/locks", kLockOutFileName);

  std::string problem;
  LockOutList list = ReadLockOutFile(kLockOutFileName, problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(FrequencyLockedOut(list, "0145.500000"));
  EXPECT_EQ(LockedChannels(list), (std::set<int>{7}));

  AddChannelLockOut(list, 12);
  // The write must go through the link. Afterwards the link is still a link, the target gains the
  // new line with the file's CR LF ending, and the target keeps its 0640 mode.
  WriteLockOutFile(kLockOutFileName, list);
  EXPECT_TRUE(std::filesystem::is_symlink(kLockOutFileName));
  EXPECT_EQ(ReadFile("keep/locks"), "# mine\r\n0145.500000 beacon\r\nCH07\r\nCH12\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("keep/locks", &st), 0);
  // Masking with 07777 drops the file-type bits, so only the permission and special bits are
  // compared.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace rcv::test
