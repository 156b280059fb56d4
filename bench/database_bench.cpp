// The database search over a 100 MB database: its time beside `grep -c -i`
// on the same file, and the peak memory of the search.  An ASCII term is
// held against grep in the C locale, where grep is fastest; a term beyond
// ASCII against grep in a UTF-8 locale, the one where grep folds its case.
// Both run as child processes, timed from start to end, the memory read
// from the search's resource usage.  Best of the runs, the file in the
// page cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDatabaseBytes = 100u << 20;
constexpr double kTimesGrep = 2;  // at most twice grep's time
constexpr double kMemoryLimitMiB = 8;

// A database of plausible entries, about 2% of them towers.
class Database {
 public:
  Database() {
    char pattern[] = "/tmp/rcvdesk-bench-XXXXXX";
    directory_ = mkdtemp(pattern);
    path_ = directory_ + "/RCVDESK.DB";
    const char* places[] = {"regional airport", "harbour",       "Lake District",     "city centre",
                            "north ridge",      "coast",         "Z\xC3\xBCrich",     "valley",
                            "Łódź Lublinek",    "Kraków Balice", "Москва Шереметьево"};
    const char* services[] = {"Approach",   "Ground", "Marine channel", "Repeater",    "Weather",
                              "PMR446",     "Taxi",   "Rail depot",     "Beacon",      "ATIS",
                              "Coastguard", "Radar",  "Delivery",       "Fire brigade"};
    const char modes[] = {'A', 'M', 'N', 'S'};
    std::mt19937 rng(42);
    std::ofstream out(path_, std::ios::binary);
    std::string block;
    std::size_t written = 0;
    char line[160];
    while (written < kDatabaseBytes) {
      const double mhz = 25.0 + (rng() % 1974000000u) / 1e6;
      const bool tower = rng() % 50 == 0;
      const int n =
          std::snprintf(line, sizeof line, "%.4f,%c,%s %u, %s\r\n", mhz, modes[rng() % 4],
                        tower ? "Tower" : services[rng() % std::size(services)],
                        static_cast<unsigned>(rng() % 1000), places[rng() % std::size(places)]);
      block.append(line, static_cast<std::size_t>(n));
      if (block.size() > (1u << 20)) {
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        written += block.size();
        block.clear();
      }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  ~Database() {
    std::error_code ec;
    std::filesystem::remove_all(directory_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string directory_;
  std::string path_;
};

struct Run {
  double seconds;
  long max_rss_kib;
  std::string output;
};

// Runs `argv` in `locale` with its output in a pipe; the time from fork to
// its end.
Run RunChild(const std::vector<std::string>& argv, const char* locale) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("LC_ALL", locale, 1);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  Run run{};
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.max_rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.output = "failed";
  return run;
}

const Database& TheDatabase() {
  static const Database database;
  return database;
}

// The search for `term` beside grep in `grep_locale`, its time at most
// `limit` times grep's.
void SearchBesideGrep(benchmark::State& state, const char* term, const char* grep_locale,
                      double limit) {
  const Database& database = TheDatabase();
  const std::vector<std::string> grep = {"grep", "-c", "-i", term, database.Path()};
  // Once to bring the file into the page cache.
  RunChild(grep, grep_locale);
  double search = 1e9;
  double grep_seconds = 1e9;
  long rss_kib = 0;
  std::string found;
  std::string grep_found;
  for (auto _ : state) {
    const Run ours = RunChild({DATABASE_SEARCH_BINARY, database.Path(), term}, "C");
    const Run theirs = RunChild(grep, grep_locale);
    search = std::min(search, ours.seconds);
    grep_seconds = std::min(grep_seconds, theirs.seconds);
    rss_kib = std::max(rss_kib, ours.max_rss_kib);
    found = ours.output;
    grep_found = theirs.output;
    state.SetIterationTime(ours.seconds);
  }
  const double times = search / grep_seconds;
  const double rss_mib = static_cast<double>(rss_kib) / 1024;
  state.counters["search_s"] = search;
  state.counters["grep_s"] = grep_seconds;
  state.counters["times_grep"] = times;
  state.counters["peak_rss_MiB"] = rss_mib;
  found.erase(found.find_last_not_of('\n') + 1);
  grep_found.erase(grep_found.find_last_not_of('\n') + 1);
  std::fprintf(stderr,
               "database search of %zu MB for \"%s\": %.3f s beside LC_ALL=%s grep -c -i %.3f s: "
               "%.2f times grep's time (limit <= %.2f) %s\n"
               "  entries found %s, lines grep counted %s\n"
               "  peak RSS of the search %.2f MiB (limit <= %.0f MiB) %s\n",
               kDatabaseBytes >> 20, term, search, grep_locale, grep_seconds, times, limit,
               times <= limit ? "ok" : "TOO SLOW", found.c_str(), grep_found.c_str(), rss_mib,
               kMemoryLimitMiB, rss_mib <= kMemoryLimitMiB ? "ok" : "TOO MUCH");
}

// An ASCII term, and terms beyond ASCII typed in small letters where the
// file has capitals.
BENCHMARK_CAPTURE(SearchBesideGrep, ascii_tower, "tower", "C", kTimesGrep)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchBesideGrep, polish_lodz, "łódź", "C.UTF-8", kTimesGrep)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchBesideGrep, russian_moskva, "москва", "C.UTF-8", kTimesGrep)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
