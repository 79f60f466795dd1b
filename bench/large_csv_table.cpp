/*
 * Runs the memory tool on two CSV files of about 50 MB and prints its peak memory, time, exit
 * status and count of error lines. One file has a great many short rows, the other a single
 * enormous field, so both many records and one long record are tried. The files are written once
 * into a temporary folder, and each case then runs the tool there as a child process, one at a
 * time.
 */
#include "large_csv_table.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace tq27::bench {
namespace {

using namespace tq27::e2e;
using Clock = std::chrono::steady_clock;

// A floor for the generated part: the rows stop at the first one that reaches it, and the long
// field has exactly this length.
constexpr std::size_t file_bytes = 50'000'000;

const char* const header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// Rows for channels 0-99 over and over, each a good row of its own: every one after the
// first hundred names its Location again. The number of rows.
std::size_t write_repeated_rows(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  std::string text = header;
  std::size_t rows = 0;
  char row[96];
  while (text.size() < file_bytes) {
    // Row 100 is channel 0 again, at 1 + 100 % 29 = 14 and 000100, so 14.000100. The longest row
    // has 58 characters and fits the buffer.
    const int size = std::snprintf(row, sizeof row,
                                   "%zu,,%zu.%06zu,,0.000000,,88.5,88.5,023,NN,USB,5.00,,,,,,\r\n",
                                   rows % 100, 1 + rows % 29, rows % 1'000'000);
    text.append(row, static_cast<std::size_t>(size));
    ++rows;
  }
  file << text;
  return rows;
}

// The header and one quoted field as long as the rest of the file.
void write_one_long_field(const std::string& path) {
  // The field stands third, in the Frequency column.
  std::ofstream file(path, std::ios::binary);
  file << header << "1,,\"" << std::string(file_bytes, '7') << "\"\r\n";
}

// The status stays -1 when the tool could not be started or waited for.
struct Run {
  int status = -1;
  double seconds = 0;
  long peak_kib = 0;
  long error_lines = 0;
};

// Runs tq27-mem with `arguments` in `folder`: its exit status, time, peak resident memory
// (from wait4) and the lines it wrote on standard error.
Run run_tool(const std::vector<std::string>& arguments, const TempDir& folder) {
  const std::string err_path = folder.file("stderr");
  std::vector<std::string> argv = {memory_tool_binary()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Run run;
  const auto start = Clock::now();
  // Empties the output buffers so that the child gets no copy of unwritten text.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_WRONLY);
    // The arguments name files without a folder, so the tool must run inside it. 127 marks a child
    // that failed here or at execv.
    if (::chdir(folder.path().c_str()) != 0 || err < 0 || null < 0) ::_exit(127);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // These point into argv's strings, and execv needs the null pointer at the end.
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
    // A tool killed by a signal shows as 128 plus its number: 137 for SIGKILL, which is 9.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux gives this in KiB.
    run.peak_kib = usage.ru_maxrss;
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string err = read_file(err_path);
  run.error_lines = static_cast<long>(std::count(err.begin(), err.end(), '\n'));
  return run;
}

}  // namespace

void print_large_csv_table() {
  TempDir folder("tq27-bench");
  const std::size_t rows = write_repeated_rows(folder.file("rows.csv"));
  write_one_long_field(folder.file("field.csv"));
  std::printf("\ntq27-mem given a CSV of 50 MB; the memory it may hold is 50 MB.\n\n");
  std::printf("| CSV of 50 MB | command | peak resident | time | exit | lines on stderr |\n");
  std::printf("|---|---|---|---|---|---|\n");
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
  };
  const std::string rows_what = std::to_string(rows) + " rows, each Location again after 100";
  // The first two cases read the same file, once to import it and once only to check it.
  for (const Case& c : {Case{rows_what, {"import", "rows.csv", "-o", "OUT.MEM"}},
                        Case{rows_what, {"check", "rows.csv"}},
                        Case{"one quoted field of 50 MB", {"import", "field.csv", "-o", "OUT.MEM"}}}) {
    const Run run = run_tool(c.arguments, folder);
    std::printf("| %s | %s | %.1f MiB | %.2f s | %d | %ld |\n", c.what.c_str(),
                c.arguments.front().c_str(), static_cast<double>(run.peak_kib) / 1024.0,
                run.seconds, run.status, run.error_lines);
  }
}

}  // namespace tq27::bench
