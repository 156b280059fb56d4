// The program's database search on its own, for the benchmark to time and
// to measure the memory of: database_search FILE SEARCH prints the number
// of entries found.
#include <cstdio>
#include <string>

#include "database/database_search.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: database_search FILE SEARCH\n", stderr);
    return 2;
  }
  long found = 0;
  const std::string problem =
      rcv::SearchDatabase(argv[1], rcv::SearchTerms(argv[2]), [&found](const rcv::DatabaseEntry&) {
        ++found;
        return true;
      });
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
    return 1;
  }
  std::printf("%ld\n", found);
  return 0;
}
