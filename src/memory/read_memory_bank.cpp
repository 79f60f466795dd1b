#include "memory/read_memory_bank.h"

#include <string>

#include "link/messages.h"
#include "link/pause_counts.h"
#include "link/radio_commands.h"
#include "memory/memory_answer.h"

namespace tq27 {

namespace {

constexpr int progress_row = 12;
constexpr int receive_progress_column = 20;
constexpr int transmit_progress_column = 18;

// Pieces taken at fixed positions, whatever the answer holds: a late answer in front of the
// current one is shown as it falls.
std::string progress_text(std::string_view heading, int channel, std::string_view answer) {
  return std::string(heading) + decimal_text(channel) + "  " + memory_frequency_text(answer) + " ";
}

// A damaged answer (cut, shifted, another channel's, noise) is asked for again this many
// times in all before it is kept.
constexpr int memory_query_tries = 3;

// Asks for one channel until the answer is that channel's whole answer, draining the line
// before each new try so that a late answer is not taken for the next. An empty answer is
// asked again like any damaged one, unless the radio counts as off: a channel that stays
// unanswered is one question left unanswered, and only a run of them counts the radio as off
// (RadioLink::note_unanswered), so a late radio that has no answer for one channel keeps the
// next. The answer kept is the last one taken, as it came.
RadioAnswer ask_channel(RadioExchange& link, const std::string& query, char bank, int channel) {
  for (int attempt = 1;; ++attempt) {
    link.send_line(query);
    link.settle(pause_counts::memory_query);
    RadioAnswer answer = link.take_answer();
    if (is_memory_answer_for(answer, bank, channel)) return answer;
    if (attempt == memory_query_tries || (answer.empty() && link.radio_silent())) {
      if (answer.empty()) link.note_unanswered();
      return answer;
    }
    link.drain_line();
  }
}

}  // namespace

void read_memory_bank(Console& console, RadioLine& line, MemoryBank& bank) {
  console.clear();
  RadioLine::Use use = line.open(2);
  RadioExchange& link = use.link();

  for (int channel = 0; channel < memory_channels; ++channel) {
    const auto index = static_cast<std::size_t>(channel);
    bank.receive_answer[index] =
        ask_channel(link, command::receive_memory_query(channel), '0', channel);
    bank.mode_label[index] = memory_mode_label(bank.receive_answer[index]);
    // Row 12 is written over, never cleared: a shorter text leaves the tail of a longer one.
    console.locate(progress_row, receive_progress_column);
    console.print(progress_text("Reading Memory ", channel, bank.receive_answer[index]) +
                  bank.mode_label[index]);
  }

  for (int channel = first_split_channel; channel < memory_channels; ++channel) {
    RadioAnswer& answer = bank.transmit_answer_of(channel);
    answer = ask_channel(link, command::transmit_memory_query(channel), '1', channel);
    console.locate(progress_row, transmit_progress_column);
    console.print(progress_text("TX Reading Memory ", channel, answer));
  }

  use.close();
}

}  // namespace tq27
