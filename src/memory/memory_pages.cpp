#include "memory/memory_pages.h"

#include "console/keys.h"
#include "link/messages.h"
#include "memory/memory_file.h"

namespace tq27 {

namespace {

// Code page 437: 24 and 25 are the arrows, 196 the horizontal line.
constexpr char up_arrow = '\x18';
constexpr char down_arrow = '\x19';
const std::string empty_channel_body(14, '\xC4');
const std::string empty_split_frequency(9, '\xC4');

constexpr int first_low_channel = 0;
constexpr int first_high_channel = 45;
constexpr int channels_per_page = 45;

// An empty channel reads a zero frequency, whatever the rest of its answer holds.
bool empty_channel(std::string_view receive_answer) {
  return characters(receive_answer, memory_layout::shown_frequency, memory_layout::hz.last) ==
         "00000000";
}

void draw_footer(Console& console, std::string_view neighbours) {
  console.tab(18);
  console.print_line(neighbours);
  console.tab(21);
  // Two blanks after "Alt S" on purpose (the line below has one): the footer as it was.
  console.print_line("Alt S  Save All Memories to Disk");
  console.tab(21);
  console.print_line("Alt X Exit to Main Menu");
}

void draw_channel_page(Console& console, const MemoryBank& bank, int first_channel,
                       std::string_view neighbours) {
  console.clear();
  console.print_line();
  console.print_line("CH  Frequency  Mode       CH  Frequency  Mode       CH  Frequency  Mode");
  console.print_line();
  console.print_line();
  // The entries flow by the wrap rule: three complete ones to a row, four empty ones.
  for (int channel = first_channel; channel < first_channel + channels_per_page; ++channel) {
    console.print(channel_entry(bank, channel));
  }
  console.print_line();
  console.print_line();
  draw_footer(console, neighbours);
}

void draw_split_page(Console& console, MemoryBank& bank) {
  console.view_all();
  console.clear();
  console.print_line();
  console.tab(25);
  console.print_line("Split Frequency Memory Channels");
  console.print_line();
  console.tab(28);
  // "Recieve" is spelled so on purpose: the heading keeps its words as they always were,
  // and the columns below are placed under its letters.
  console.print_line("Recieve       Transmit");
  console.print_line();
  for (int channel = first_split_channel; channel < memory_channels; ++channel) {
    const auto index = static_cast<std::size_t>(channel);
    std::string receive_text = memory_frequency_text(bank.receive_answer[index]);
    std::string transmit_text = memory_frequency_text(bank.transmit_answer_of(channel));
    // Both columns follow the receive answer: a zero transmit frequency beside a live receive
    // one still shows its digits.
    if (empty_channel(bank.receive_answer[index])) {
      receive_text = empty_split_frequency;
      transmit_text = empty_split_frequency;
      bank.mode_label[index] = no_mode_label;
    }
    console.tab(22);
    console.print_line(decimal_text(channel) + "   " + receive_text + "    " + transmit_text +
                       "  " + bank.mode_label[index]);
  }
  console.print_line();
  console.print_line();
  draw_footer(console, std::string(1, up_arrow) + " Memories  45 to 89   " + down_arrow +
                           " Memories 00 to 44");
}

}  // namespace

MemoryPage page_after(MemoryPage page) {
  switch (page) {
    case MemoryPage::page_00_44: return MemoryPage::page_45_89;
    case MemoryPage::page_45_89: return MemoryPage::split_page;
    case MemoryPage::split_page: return MemoryPage::page_00_44;
  }
  return MemoryPage::page_00_44;
}

MemoryPage page_before(MemoryPage page) {
  switch (page) {
    case MemoryPage::page_00_44: return MemoryPage::split_page;
    case MemoryPage::page_45_89: return MemoryPage::page_00_44;
    case MemoryPage::split_page: return MemoryPage::page_45_89;
  }
  return MemoryPage::page_00_44;
}

std::string channel_entry(const MemoryBank& bank, int channel) {
  const auto index = static_cast<std::size_t>(channel);
  const RadioAnswer& answer = bank.receive_answer[index];
  const std::string body = empty_channel(answer)
                               ? empty_channel_body
                               : memory_frequency_text(answer) + "  " + bank.mode_label[index];
  return channel_text(channel) + "  " + body + "        ";
}

void draw_memory_page(Console& console, MemoryBank& bank, MemoryPage page) {
  switch (page) {
    case MemoryPage::page_00_44:
      draw_channel_page(console, bank, first_low_channel,
                        std::string(1, up_arrow) + " Split Memories    " + down_arrow +
                            " Memories 45 to 89");
      return;
    case MemoryPage::page_45_89:
      draw_channel_page(console, bank, first_high_channel,
                        std::string(1, up_arrow) + " Memories 00 to 44    " + down_arrow +
                            " Split Memories");
      return;
    case MemoryPage::split_page:
      draw_split_page(console, bank);
      return;
  }
}

void memory_pages(Console& console, MemoryBank& bank) {
  MemoryPage page = MemoryPage::page_00_44;
  draw_memory_page(console, bank, page);
  for (;;) {
    const std::string key = console.wait_key();
    if (key == keys::up) {
      page = page_before(page);
      draw_memory_page(console, bank, page);
    } else if (key == keys::down) {
      page = page_after(page);
      draw_memory_page(console, bank, page);
    } else if (key == keys::alt_s) {
      save_memory_file(bank);  // nothing on the screen changes
    } else if (key == keys::alt_x) {
      return;
    }
  }
}

}  // namespace tq27
