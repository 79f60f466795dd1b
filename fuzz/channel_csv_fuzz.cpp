// tq27-mem's channel table on arbitrary bytes: as a CSV it must be read without a crash,
// every fault told in printable text, and read in pieces give what it gives read whole; as the
// answers of a bank, out to the table and back in, the memory file must come back byte for
// byte (a bank of empty channels gives a header alone, which is refused); as a memory file,
// read and saved again, too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "channel_csv.h"
#include "channel_table_reader.h"
#include "memory/memory_file.h"
#include "memory_source.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool printable(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
      return false;
    }
  }
  return true;
}

// The bytes cut at each line feed into the bank's 110 answers, the rest left empty.
tq27::MemoryBank bank_of(std::string_view bytes) {
  tq27::MemoryBank bank;
  for (int line = 0; line < 110 && !bytes.empty(); ++line) {
    const std::size_t end = bytes.find('\n');
    const std::string answer(bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    if (line < 100) {
      bank.receive_answer[static_cast<std::size_t>(line)] = answer;
    } else {
      bank.transmit_answer_of(line - 10) = answer;
    }
  }
  return bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const tq27::ImportedTable table = tq27::import_channel_csv(bytes);
  for (const auto& fault : table.faults) require(printable(tq27::describe(fault)));

  tq27::ChannelTableReader reader;
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 16;
  for (std::size_t at = 0; at < size; at += piece) reader.feed(bytes.substr(at, piece));
  const tq27::ImportedTable in_pieces = reader.finish();
  require(in_pieces.fault_count == table.fault_count);
  for (std::size_t i = 0; i < table.faults.size(); ++i) {
    require(tq27::describe(in_pieces.faults[i]) == tq27::describe(table.faults[i]));
  }
  require(tq27::memory_file_bytes(in_pieces.bank) == tq27::memory_file_bytes(table.bank));

  const tq27::MemoryBank bank = bank_of(bytes);
  const std::string csv = tq27::channel_csv(bank);
  const bool header_alone = csv.find('\n') + 1 == csv.size();
  const tq27::ImportedTable back = tq27::import_channel_csv(csv);
  require(back.faults.empty() != header_alone);
  if (!header_alone) require(tq27::memory_file_bytes(back.bank) == tq27::memory_file_bytes(bank));

  const tq27::MemorySource source = tq27::read_memory_source(bytes);
  if (source.saved_layout) require(tq27::memory_file_bytes(*source.bank) == bytes);
  return 0;
}
