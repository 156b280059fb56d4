// The database read as a stream: the same entries whatever the size of the
// blocks the file arrives in, UTF-8 lines decoded, and only regular files
// read.
#include "database/database_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace rcv::test {
namespace {

// What a search found, one "mhz|mode|description" a line.
std::vector<std::string> Found(const std::string& search, std::size_t block = kDatabaseBlock,
                               std::string* problem = nullptr, std::size_t most = 1000) {
  std::vector<std::string> found;
  const std::string why = SearchDatabase(
      "RCVDESK.DB", SearchTerms(search),
      [&](const DatabaseEntry& e) {
        std::ostringstream line;
        line << e.mhz << '|' << e.mode << '|' << e.description;
        found.push_back(line.str());
        return found.size() < most;
      },
      block);
  if (problem != nullptr) *problem = why;
  EXPECT_TRUE(problem != nullptr || why.empty()) << why;
  return found;
}

class DatabaseSearchTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(DatabaseSearchTest, EveryBlockSizeGivesTheSameEntries) {
  // CR LF and LF alone, blank lines, a line without frequency, a long line,
  // UTF-8 and code page 437 lines, and a last line with no line end.
  const std::string long_description = "Tower " + std::string(300, 'x') + " end";
  WriteFile("RCVDESK.DB",
            "; heading tower\r\n"
            "118.100,A,Tower one\r\n"
            "\r\n"
            "118.200, M ,Approach, not a tower\n"
            "   ,A,Tower without frequency\r\n"
            "118.300,A," +
                long_description +
                "\r\n"
                "118.400,N,Z\xC3\xBCrich Tower\r\n"
                "118.500,,Z\x81rich tower in code page 437\r\r\n"
                "118.600,A,Last tower");
  const std::vector<std::string> expected = {
      "118.1|A|Tower one",
      "118.2|M|Approach, not a tower",
      "118.3|A|" + long_description,
      "118.4|N|Z\u00FCrich Tower",
      "118.5||Z\u00FCrich tower in code page 437\r",
      "118.6|A|Last tower",
  };
  EXPECT_EQ(Found("tower"), expected);
  // Blocks of 1 to 13 bytes put a block boundary at every place in the
  // short lines, CR LF split between blocks included.
  for (std::size_t block = 1; block <= 13; ++block) {
    EXPECT_EQ(Found("tower", block), expected) << "block " << block;
  }
  EXPECT_EQ(Found("tower, end", 5), std::vector<std::string>{expected[2]});
}

TEST_F(DatabaseSearchTest, TermsAreMatchedAfterDecodingNormalizingAndFolding) {
  WriteFile("RCVDESK.DB",
            "118.1,A,Z\xC3\xBCrich Tower\r\n"  // UTF-8
            "118.2,A,Z\x81RICH approach\r\n"   // code page 437
            "118.3,A,ZURICH ground\r\n"
            "118.4,A,Price 5\xE2\x82\xAC\r\n"  // a character code page 437 lacks
            "118.5,A,what? yes\r\n"
            "118.6,A,\xC5\x81\xC3\xB3\x64\xC5\xBA Tower "
            "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\r\n"
            "118.7,A,Gdan\xCC\x81sk\r\n"                      // n and a combining acute
            "118.8,A,Kelvin \xE2\x84\xAA\r\n"                 // the Kelvin sign
            "118.9,A,\xD0\xBC\xD0\xBE\xD1\x81\xD1\x82\r\n");  // мост
  const struct {
    const char* search;
    std::vector<std::string> found;
  } cases[] = {
      {"z\u00FCrich", {"118.1|A|Z\u00FCrich Tower", "118.2|A|Z\u00FCRICH approach"}},
      {"Z\u00DCRICH, tow", {"118.1|A|Z\u00FCrich Tower"}},
      {"Zu\u0308rich, tow", {"118.1|A|Z\u00FCrich Tower"}},  // typed decomposed
      {"urich", {"118.3|A|ZURICH ground"}},
      {"5\u20AC", {"118.4|A|Price 5\u20AC"}},
      {"?", {"118.5|A|what? yes"}},
      {"\u00FC", {"118.1|A|Z\u00FCrich Tower", "118.2|A|Z\u00FCRICH approach"}},
      {"\u0142\u00F3d\u017A",
       {"118.6|A|\u0141\u00F3d\u017A Tower \u041C\u043E\u0441\u043A\u0432\u0430"}},
      {"\u043C\u043E\u0441\u043A\u0432\u0430",
       {"118.6|A|\u0141\u00F3d\u017A Tower \u041C\u043E\u0441\u043A\u0432\u0430"}},
      {"\u043C\u043E\u0441",
       {"118.6|A|\u0141\u00F3d\u017A Tower \u041C\u043E\u0441\u043A\u0432\u0430",
        "118.9|A|\u043C\u043E\u0441\u0442"}},
      {"\u0141\u00D3D\u0179, tower",
       {"118.6|A|\u0141\u00F3d\u017A Tower \u041C\u043E\u0441\u043A\u0432\u0430"}},
      {"gda\u0144sk", {"118.7|A|Gda\u0144sk"}},
      {"kelvin k", {"118.8|A|Kelvin K"}},
  };
  for (const auto& c : cases) {
    for (std::size_t block : {kDatabaseBlock, std::size_t{3}}) {
      EXPECT_EQ(Found(c.search, block), c.found) << c.search << ", block " << block;
    }
  }
}

TEST_F(DatabaseSearchTest, TermsAreNormalizedAndFolded) {
  EXPECT_EQ(SearchTerms(" Tower ,  2M , \u0141o\u0301d\u0179 ,, later"),
            (std::vector<std::string>{"tower", "2m", "\u0142\u00F3d\u017A"}));
}

TEST_F(DatabaseSearchTest, StopsWhenTheTakerHasEnough) {
  std::string text;
  for (int i = 1; i <= 50; ++i) text += std::to_string(100 + i) + ",A,T\r\n";
  WriteFile("RCVDESK.DB", text);
  const std::vector<std::string> found = Found("t", 7, nullptr, 3);
  EXPECT_EQ(found, (std::vector<std::string>{"101|A|T", "102|A|T", "103|A|T"}));
}

TEST_F(DatabaseSearchTest, OverlongLineIsJudgedOnItsBeginningAndTheNextLineRead) {
  const std::string filler(kLongestLine, 'x');
  WriteFile("RCVDESK.DB", "120.0,A,early " + filler + " late\r\n121.0,A,early next\r\n");
  EXPECT_EQ(Found("late").size(), 0u);
  const std::vector<std::string> found = Found("early", 4096);
  ASSERT_EQ(found.size(), 2u);
  // The description is cut where the line was: "120.0,A,early " is 14 bytes.
  EXPECT_EQ(found[0], "120|A|early " + std::string(kLongestLine - 14, 'x'));
  EXPECT_EQ(found[1], "121|A|early next");
}

TEST_F(DatabaseSearchTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(mkdir("folder", 0755), 0);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"missing.db", "No such file or directory"},
      {"folder", "Is a directory"},
      {"fifo", "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {"missing/x.db", "No such file or directory"},
  };
  for (const auto& c : cases) {
    bool called = false;
    const std::string problem = SearchDatabase(c.name, SearchTerms("x"), [&](const auto&) {
      called = true;
      return true;
    });
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_FALSE(called) << c.name;
  }
}

}  // namespace
}  // namespace rcv::test
