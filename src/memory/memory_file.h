#pragma once
// The memory file "PVN440.MEM" in the current folder: 110 lines, each a double quote, an
// answer's bytes unchanged, a double quote, CR LF. Lines 1-100 hold the receive answers of
// channels 00-99, lines 101-110 the transmit answers of channels 90-99. Nothing else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "memory/field_reader.h"
#include "memory/memory_bank.h"
#include "memory/replace_file.h"

namespace tq27 {

inline constexpr char memory_file_name[] = "PVN440.MEM";
inline constexpr int memory_file_lines = 110;

// The file's bytes for a bank, exactly as save_memory_file writes them.
std::string memory_file_bytes(const MemoryBank& bank);

// Whether a memory file's bytes hold any channel: a field that is not empty, as a load reads
// them. A read-out of a radio that did not answer, saved, holds none.
bool holds_channels(std::string_view bytes);

// Writes the bank to path (PVN440.MEM in the current folder unless told) through
// replace_file: a new file beside the old one, flushed to disk and renamed over it, so the old
// file is replaced whole or not at all, and kept as the backup PVN440.BAK (one generation)
// unless it holds no channel and the backup does (holds_channels): saved twice, a silent
// read-out never takes the place of the last file that held channels;
// a write-protected file is refused, the old file's mode is kept, and a symbolic link is
// written through to its target (the backup then stands beside the target). Shows nothing
// and never touches the link. On any failure the old file and its backup are left as they
// were and a Failure carries the file system's message ("Disk full", "Permission denied", ...).
void save_memory_file(const MemoryBank& bank, const FileSystemCalls& calls = {},
                      const std::string& path = memory_file_name);

// The bank held by bytes in exactly the layout save_memory_file writes; nullopt when the
// bytes are in any other shape. An answer holding a double quote, CR and LF can make the
// lines readable in more than one way: each line is then taken to end at the first place it
// can, and ambiguous is set. Either way, saving the bank gives back the same bytes.
struct SavedFileReading {
  MemoryBank bank;
  bool ambiguous = false;
};
std::optional<SavedFileReading> bank_from_saved_file(std::string_view bytes);

// Where line 1-110 of the file belongs: its channel, and the bank digit of its answer ('0'
// the receive data of 00-99 on lines 1-100, '1' the transmit data of 90-99 on 101-110).
struct LinePlace {
  int channel;
  char bank;
};
LinePlace place_of_line(int line);
// "line 5 (channel 04 receive)", "line 110 (channel 99 transmit)"; word names the line.
std::string line_place_text(int line, std::string_view word = "line");

// What makes a load refuse a file. line 0 stands for the file as a whole.
struct FieldFault {
  int line = 0;
  std::string why;  // printable ASCII
};

// The fields of a memory file as a load reads them (FieldReader), at most the 110 it takes,
// and every fault that makes it refuse the file before it writes anything: a field that held
// bytes 0 (the reader drops them, so the field is not what the file holds); a field that is
// neither empty (what a radio that did not answer leaves) nor the whole memory answer for
// its own line; fewer than 110 fields (the last fault, line 0). Anything after the 110th field
// is never read. One rule for Alt L and tq27-mem alike.
struct LoadableFile {
  std::vector<std::string> fields;
  std::vector<FieldFault> faults;  // in the order of the file
};
// Stops at the first fault when told, so that a damaged file is read no further.
LoadableFile read_loadable_file(FieldReader& reader, bool stop_at_first_fault);
LoadableFile read_loadable_file(std::string_view bytes);

}  // namespace tq27
