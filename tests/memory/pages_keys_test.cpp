// The pages' keys: Up and Down cycle, Alt S saves and leaves the screen as it was, other keys
// change nothing, Alt X leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "base/failure.h"
#include "memory/memory_bank.h"
#include "memory/memory_file.h"
#include "memory/memory_fixture.h"
#include "memory/memory_pages.h"

namespace tq27 {
namespace {

using memory_testing::full_bank;
using memory_testing::memory_answer;
using testing::FakeTerminal;
using testing::Snapshot;
namespace terminal_keys = testing::terminal_keys;

// The page a picture shows, by its own texts.
std::string page_of(const Snapshot& shot) {
  if (shot.row(2).find("Split Frequency Memory Channels") != std::string::npos) return "split";
  if (shot.row(2).rfind("CH  Frequency", 0) == 0) return shot.row(5).substr(0, 2);
  return "?";
}

class MemoryPageKeys : public memory_testing::InFreshFolder {
 protected:
  void SetUp() override {
    InFreshFolder::SetUp();
    terminal.attach(console);
    // An empty split channel, whose label the split page rewrites.
    bank.receive_answer[93] = memory_answer('0', 93, "00000000000", '2');
    bank.mode_label[93] = memory_mode_label(bank.receive_answer[93]);
  }
  void run(const std::vector<std::string>& keys) {
    for (const auto& key : keys) terminal.type_later(key);
    memory_pages(console, bank);
  }
  // The page as a fresh console draws it from the same bank.
  Snapshot fresh(MemoryPage page) {
    FakeTerminal other_terminal;
    Console other(other_terminal);
    MemoryBank copy = bank;
    draw_memory_page(other, copy, page);
    return testing::snapshot(other.screen());
  }

  FakeTerminal terminal;
  Console console{terminal};
  MemoryBank bank = full_bank();
};

TEST_F(MemoryPageKeys, UpAndDownCycleThroughTheThreePagesBothWays) {
  run({terminal_keys::down, terminal_keys::down, terminal_keys::down, terminal_keys::up, terminal_keys::up, terminal_keys::up, terminal_keys::alt_x});
  ASSERT_EQ(terminal.waits.size(), 7u);
  const std::vector<std::string> shown = {"00", "45", "split", "00", "split", "45", "00"};
  for (std::size_t k = 0; k < shown.size(); ++k) {
    EXPECT_EQ(page_of(terminal.waits[k]), shown[k]) << "wait " << k;
  }
  // Each change of page redraws it whole, as it would be drawn first.
  EXPECT_EQ(terminal.waits[0], fresh(MemoryPage::page_00_44));
  EXPECT_EQ(terminal.waits[1], fresh(MemoryPage::page_45_89));
  EXPECT_EQ(terminal.waits[2], fresh(MemoryPage::split_page));
  EXPECT_EQ(terminal.waits[3], fresh(MemoryPage::page_00_44));
  EXPECT_EQ(terminal.waits[4], fresh(MemoryPage::split_page));
  EXPECT_EQ(terminal.waits[5], fresh(MemoryPage::page_45_89));
}

TEST_F(MemoryPageKeys, AltSSavesOnEveryPageWithoutTouchingTheScreen) {
  // At each wait, note whether the file is there and take it away again, so every Alt S has
  // to write it anew.
  std::vector<bool> file_there;
  terminal.before_key = [&file_there](std::size_t) {
    file_there.push_back(std::filesystem::exists("PVN440.MEM"));
    std::filesystem::remove("PVN440.MEM");
  };
  run({terminal_keys::alt_s, terminal_keys::down, terminal_keys::alt_s, terminal_keys::down, terminal_keys::alt_s, terminal_keys::down,
       terminal_keys::alt_x});
  EXPECT_EQ(file_there, (std::vector<bool>{false, true, false, true, false, true, false}));
  ASSERT_EQ(terminal.waits.size(), 7u);
  EXPECT_EQ(terminal.waits[1], terminal.waits[0]);  // cursor included
  EXPECT_EQ(terminal.waits[3], terminal.waits[2]);
  EXPECT_EQ(terminal.waits[5], terminal.waits[4]);
  // And the next Down goes on from the same page.
  EXPECT_EQ(page_of(terminal.waits[1]), "00");
  EXPECT_EQ(page_of(terminal.waits[3]), "45");
  EXPECT_EQ(page_of(terminal.waits[5]), "split");
  EXPECT_EQ(page_of(terminal.waits[6]), "00");
}

TEST_F(MemoryPageKeys, SaveAfterTheSplitPageWritesTheAnswersAsTaken) {
  const std::string expected = memory_file_bytes(bank);
  run({terminal_keys::up, terminal_keys::alt_s, terminal_keys::alt_x});
  EXPECT_EQ(read_file("PVN440.MEM"), expected);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"PVN440.MEM"});
}

TEST_F(MemoryPageKeys, OtherKeysChangeNothing) {
  run({terminal_keys::enter, "a", terminal_keys::f1, terminal_keys::alt_m, "x", terminal_keys::down, terminal_keys::alt_x});
  ASSERT_EQ(terminal.waits.size(), 7u);
  for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(terminal.waits[k], terminal.waits[0]) << k;
  EXPECT_EQ(page_of(terminal.waits[6]), "45");
  EXPECT_FALSE(std::filesystem::exists("PVN440.MEM"));
}

TEST_F(MemoryPageKeys, AltXLeavesFromEveryPage) {
  for (int downs = 0; downs < 3; ++downs) {
    std::vector<std::string> keys(static_cast<std::size_t>(downs), terminal_keys::down);
    keys.push_back(terminal_keys::alt_x);
    terminal.waits.clear();
    run(keys);  // returns; a wait with no key left would end the test instead
    EXPECT_EQ(terminal.waits.size(), static_cast<std::size_t>(downs + 1));
  }
}

TEST_F(MemoryPageKeys, AFailedSaveEndsThePagesWithTheFileSystemsMessage) {
  // A folder where the file should be: the new file cannot be renamed over it.
  std::filesystem::create_directory("PVN440.MEM");
  terminal.type_later(terminal_keys::alt_s);
  terminal.type_later(terminal_keys::alt_x);
  EXPECT_THROW(
      {
        try {
          memory_pages(console, bank);
        } catch (const Failure& failure) {
          EXPECT_EQ(failure.module(), Module::memory);
          EXPECT_FALSE(std::string(failure.what()).empty());
          throw;
        }
      },
      Failure);
  EXPECT_TRUE(std::filesystem::is_directory("PVN440.MEM"));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"PVN440.MEM"});
}

}  // namespace
}  // namespace tq27
