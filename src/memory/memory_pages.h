#pragma once
// The three pages over one read-out: channels 00-44, channels 45-89, and the split channels
// 90-99 with receive and transmit frequencies side by side. Up and Down cycle through them,
// Alt S saves the memory file, Alt X leaves. The pages never talk to the radio.

#include <string>

#include "console/console.h"
#include "memory/memory_bank.h"

namespace tq27 {

enum class MemoryPage { page_00_44, page_45_89, split_page };

// Down walks 00-44, 45-89, split, 00-44; Up walks back.
MemoryPage page_after(MemoryPage page);
MemoryPage page_before(MemoryPage page);

// Channel n's entry on the two channel pages: two digits, two blanks, the frequency pieces and
// mode label (or 14 horizontal lines for an empty channel, whose positions 10-17 read
// "00000000"), eight blanks. 26 characters for a complete answer, 19 for an empty one.
std::string channel_entry(const MemoryBank& bank, int channel);

// Draws a whole page. The split page also sets mode_label of its empty channels to three
// horizontal lines.
void draw_memory_page(Console& console, MemoryBank& bank, MemoryPage page);

// Shows page_00_44 and serves keys (blocking waits) until Alt X. Alt S saves with
// save_memory_file and leaves the screen untouched; keys other than Up, Down, Alt S and Alt X
// are ignored.
void memory_pages(Console& console, MemoryBank& bank);

}  // namespace tq27
