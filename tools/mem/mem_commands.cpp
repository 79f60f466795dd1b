/*
 * Runs one tq27-mem command line and turns its outcome into an exit status. The arguments are
 * first searched for a request for help or the version, then parsed into a command, its operands
 * and an output path, and handed to the matching method of Tool. Show and export go from a file to
 * a memory bank and on to text; import goes from a CSV to a table and on to a memory file; check
 * accepts either format. Results go to one stream, and notes, faults and complaints to the other,
 * so a CSV sent to standard output is not mixed with remarks.
 */
#include "mem_commands.h"

#include <optional>

#include "channel_csv.h"
#include "base/failure.h"
#include "channel_table_reader.h"
#include "file_pieces.h"
#include "link/messages.h"
#include "memory/memory_file.h"
#include "memory/memory_row.h"
#include "memory/replace_file.h"
#include "memory_source.h"
#include "raw_text.h"

namespace tq27 {
namespace {

// The default file name, the options and the exit statuses are spelled out here by hand, so a
// change to memory_file_name, to parse or to the exit constants needs the same change in this
// text.
constexpr const char* help_text =
    "Usage: tq27-mem COMMAND [ARGUMENTS]\n"
    "The TS-440S memory file PVN440.MEM (saved by tq27 with Alt M, Alt S; loaded with Alt L)\n"
    "as a table of channels, and back.\n"
    "\n"
    "Commands:\n"
    "  show [FILE]              the 100 channels as a table: channel, receive MHz, mode,\n"
    "                           transmit MHz of the split channels 90-99, \"empty\"\n"
    "  export [FILE] [-o CSV]   the channels as CSV in CHIRP's generic layout, on standard\n"
    "                           output or into CSV\n"
    "  import CSV [-o FILE]     a memory file from such a CSV; channels it does not list are\n"
    "                           written empty\n"
    "  check FILE               every fault of a memory file or a CSV; exit status 1 if any\n"
    "\n"
    "FILE is PVN440.MEM in the current folder unless given. Files are replaced whole through\n"
    "a temporary file beside them, or not at all; import keeps the FILE it replaces as its\n"
    "backup, FILE's extension changed to .BAK (PVN440.BAK).\n"
    "\n"
    "Options:\n"
    "  -o PATH        where export or import writes\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "\n"
    "Exit status: 0 done, 1 bad input (nothing written) or faults found, 2 a wrong command "
    "line.\n";

struct CommandLine {
  // Stays empty when no command was given, which run_memory_tool reports as a usage error.
  std::string command;
  std::vector<std::string> operands;
  // Unset means no -o was given. Export then writes to its output stream and import falls back to
  // memory_file_name.
  std::optional<std::string> output;
};

// Holds references only, so both streams must outlive it. Each command method returns the exit
// status of the whole run.
struct Tool {
  std::ostream& out;
  std::ostream& err;

  // Returns the status as well as printing, so that a command can refuse its arguments in one
  // return statement. The complaint may quote an argument, hence printable.
  int usage(const std::string& complaint) {
    err << "tq27-mem: " << printable(complaint) << "\nTry 'tq27-mem --help'.\n";
    return exit_usage;
  }

  // Only the file name is made printable here; text is written as it comes, so a caller must pass
  // it in a form fit for the terminal.
  void say(const std::string& file, const std::string& text) {
    err << "tq27-mem: " << printable(file) << ": " << text << '\n';
  }

  std::optional<std::string> read(const std::string& path) {
    FileBytes file = read_plain_file(path);
    if (!file.bytes) err << "tq27-mem: " << file.error << '\n';
    return file.bytes;
  }

  // The memory file's bank, its notes told; nothing when it cannot stand for 110 answers.
  std::optional<MemoryBank> memory_bank(const std::string& path) {
    const auto bytes = read(path);
    if (!bytes) return std::nullopt;
    // Notes are told whether or not a bank results, but faults only when there is none. The
    // source's unusual remarks are left out here; check is the command that tells them.
    MemorySource source = read_memory_source(*bytes);
    for (const FileRemark& note : source.notes) say(path, "note: " + note.text);
    if (!source.bank) {
      for (const FileRemark& fault : source.faults) say(path, fault.text);
    }
    // The bank is a member of a local, which a plain return would copy, so it is moved explicitly.
    return std::move(source.bank);
  }

  // A CSV's table, read in pieces; nothing when the file cannot be read.
  std::optional<ImportedTable> channel_table(const std::string& path) {
    ChannelTableReader reader;
    std::string error;
    // A read that fails part way leaves a half-fed reader; it is dropped without calling finish,
    // so no caller sees a table of only the first pieces.
    if (!read_file_in_pieces(path, [&reader](std::string_view piece) { reader.feed(piece); },
                             error)) {
      err << "tq27-mem: " << error << '\n';
      return std::nullopt;
    }
    return reader.finish();
  }

  // The faults a table keeps, and how many more it found.
  void tell_faults(const std::string& path, const ImportedTable& table) {
    for (const TableNote& fault : table.faults) say(path, describe(fault));
    // The list may hold fewer faults than were counted. With 25 counted and 20 kept, the last line
    // says 5 more. The subtraction is unsigned, so fault_count must never be below the size of the
    // list.
    if (const std::size_t more = table.fault_count - table.faults.size(); more > 0) {
      say(path, "... and " + std::to_string(more) + (more == 1 ? " more fault" : " more faults"));
    }
  }

  // Turns a Failure into a message and false; any other exception passes through to the caller.
  bool write(const std::string& path, std::string_view bytes, Backup backup = Backup::none) {
    try {
      replace_file(path, bytes, {}, backup, holds_channels);
      return true;
    } catch (const Failure& failure) {
      err << "tq27-mem: " << failure.what() << ": " << failure.host_detail() << '\n';
      return false;
    }
  }

  int show(const CommandLine& line) {
    if (line.output) return usage("show takes no -o");
    if (line.operands.size() > 1) return usage("show takes one FILE");
    const std::string path = line.operands.empty() ? memory_file_name : line.operands[0];
    const auto bank = memory_bank(path);
    // Tested before the heading is printed, so a file that gives no bank leaves the output empty.
    if (!bank) return exit_bad_input;
    out << "Ch  Receive MHz  Mode  Transmit MHz\n";
    for (int channel = 0; channel < memory_channels; ++channel) {
      out << show_row(memory_row(*bank, channel)) << '\n';
    }
    return exit_done;
  }

  // Right-aligned in the 11 columns of "Receive MHz".
  static std::string megahertz(std::uint64_t hz) {
    const std::string text = megahertz_text(hz);
    // A text of 9 characters gets 2 blanks in front. The comparison comes first because 11 minus a
    // longer size would wrap round to a huge unsigned count.
    return std::string(text.size() < 11 ? 11 - text.size() : 0, ' ') + text;
  }

  static std::string show_row(const MemoryRow& row) {
    std::string text = channel_text(row.channel) + "  ";
    switch (row.kind) {
      case MemoryRow::Kind::empty:
        return text + "empty";
      case MemoryRow::Kind::raw: {
        text += "as received: \"" + escaped(row.receive_answer) + "\"";
        if (is_split_channel(row.channel)) {
          text += ", transmit \"" + escaped(row.transmit_answer) + "\"";
        }
        return text;
      }
      case MemoryRow::Kind::tuned:
        break;
    }
    // A mode digit without a name gives four blanks, so the transmit column still lines up. "FM"
    // becomes "FM" and two blanks; where no transmit column follows, the loop at the end strips
    // them again.
    std::string mode(mode_name(row.receive.mode_digit).value_or(""));
    mode.resize(4, ' ');
    text += megahertz(row.receive.hz) + "  " + mode;
    if (is_split_channel(row.channel)) {
      switch (row.transmit) {
        // The receive frequency is repeated here, and transmit_hz is read only for a split row.
        case MemoryRow::Transmit::same: text += "  " + megahertz(row.receive.hz); break;
        case MemoryRow::Transmit::split: text += "  " + megahertz(row.transmit_hz); break;
        case MemoryRow::Transmit::none: text += "  none"; break;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  int export_csv(const CommandLine& line) {
    if (line.operands.size() > 1) return usage("export takes one FILE");
    const std::string path = line.operands.empty() ? memory_file_name : line.operands[0];
    const auto bank = memory_bank(path);
    if (!bank) return exit_bad_input;
    const std::string csv = channel_csv(*bank);
    if (!line.output) {
      out << csv;
    } else if (!write(*line.output, csv)) {
      return exit_bad_input;
    }
    // Told only after the CSV has been written, and it leaves the exit status at done.
    if (const int raw = raw_line_channels(*bank); raw > 0) {
      say(path, std::to_string(raw) + (raw == 1 ? " channel" : " channels") +
                    " kept as received on \"#tq27 raw\" comment lines; a CHIRP older than its "
                    "2024 builds drops them");
    }
    return exit_done;
  }

  int import_csv(const CommandLine& line) {
    if (line.operands.size() != 1) return usage("import takes one CSV");
    const std::string& path = line.operands[0];
    const auto table = channel_table(path);
    if (!table) return exit_bad_input;
    tell_faults(path, *table);
    // All faults are told before this stops the import, so one run shows them together, and the
    // existing memory file is not touched.
    if (table->fault_count > 0) {
      err << "tq27-mem: nothing written\n";
      return exit_bad_input;
    }
    for (const TableNote& note : table->notes) say(path, "note: " + describe(note));
    // The memory file it replaces is kept as its backup, as tq27's own save keeps it.
    return write(line.output.value_or(memory_file_name), memory_file_bytes(table->bank),
                 Backup::keep)
               ? exit_done
               : exit_bad_input;
  }

  int check(const CommandLine& line) {
    if (line.output) return usage("check takes no -o");
    if (line.operands.size() != 1) return usage("check takes one FILE");
    const std::string& path = line.operands[0];
    // A channel list begins (after a spreadsheet's BOM and CHIRP's "#" lines) with its header.
    const auto table = channel_table(path);
    if (!table) return exit_bad_input;
    std::size_t faults = 0;
    // The header decides which format the file is judged by. Without one, whatever the table
    // reader found is ignored and the file is read again, whole, as a memory file.
    if (table->begins_with_a_header) {
      tell_faults(path, *table);
      for (const TableNote& note : table->notes) say(path, "note: " + describe(note));
      faults = table->fault_count;
    } else {
      const auto bytes = read(path);
      if (!bytes) return exit_bad_input;
      const MemorySource source = read_memory_source(*bytes);
      for (const FileRemark& fault : source.faults) say(path, fault.text);
      for (const FileRemark& note : source.notes) say(path, "note: " + note.text);
      for (const FileRemark& note : source.unusual) say(path, "note: " + note.text);
      // Counted whether or not a bank could be built, so check can fail a file on faults that show
      // and export would not mention.
      faults = source.faults.size();
    }
    if (faults > 0) {
      err << "tq27-mem: " << printable(path) << ": " << faults << (faults == 1 ? " fault" : " faults")
          << '\n';
      return exit_bad_input;
    }
    out << printable(path) << ": no faults\n";
    return exit_done;
  }
};

// Options may stand before, between or after the words: "export A -o B" and "-o B export A" give
// the same result. On failure problem holds the complaint and nothing is returned.
std::optional<CommandLine> parse(const std::vector<std::string>& arguments, std::string& problem) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-o") {
      if (i + 1 >= arguments.size()) {
        problem = "-o needs a PATH";
        return std::nullopt;
      }
      if (line.output) {
        problem = "-o given twice";
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like, even one that begins with a dash, and
      // steps past it so that it is not read again as a word.
      line.output = arguments[++i];
    } else if (argument.size() > 1 && argument.front() == '-') {
      // A lone "-" does not come here, being one character long; it counts as a command or an
      // operand.
      problem = "unknown option " + argument;
      return std::nullopt;
    } else if (line.command.empty()) {
      line.command = argument;
    } else {
      line.operands.push_back(argument);
    }
  }
  return line;
}

}  // namespace

int run_memory_tool(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
  Tool tool{out, err};
  // Searched before parsing, so help and version win over any mistake elsewhere on the line, and
  // the first of them decides. Even a "--help" standing as the path after -o is taken as a request
  // for help.
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help") {
      out << help_text;
      return exit_done;
    }
    if (argument == "--version") {
      out << "tq27-mem " << TQ27_VERSION << '\n';
      return exit_done;
    }
  }
  std::string problem;
  const auto line = parse(arguments, problem);
  if (!line) return tool.usage(problem);
  if (line->command == "show") return tool.show(*line);
  if (line->command == "export") return tool.export_csv(*line);
  if (line->command == "import") return tool.import_csv(*line);
  if (line->command == "check") return tool.check(*line);
  // Reached with no arguments at all, or with only -o and its path.
  if (line->command.empty()) return tool.usage("no command given");
  return tool.usage("unknown command " + line->command);
}

}  // namespace tq27
