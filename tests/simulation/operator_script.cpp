#include "operator_script.h"

#include "draws.h"

namespace tq27::simulation {
namespace {

// The keys as a terminal sends them.
const std::string alt_d = "\x1b" "d";
const std::string alt_m = "\x1bm";
const std::string alt_s = "\x1bs";
const std::string alt_x = "\x1bx";
const std::string alt_l = "\x1bl";

}  // namespace

std::vector<TypedKey> operator_script(std::mt19937_64& random, TimePoint clients_stop) {
  std::vector<TypedKey> keys;
  std::uniform_int_distribution<int> percent(0, 99);
  const int visits = std::uniform_int_distribution<int>(0, 3)(random);
  bool read_out = false;
  bool load = false;
  for (int i = 0; i < visits; ++i) {
    const int pick = percent(random);
    if (pick >= 85 && !load) {
      // Before any other visit: a read-out saved first would leave the load a file of the
      // radio's answers, empty ones in a silent spell, which the load refuses whole.
      load = true;
      const TypedKey alt_l_key{alt_l, between(random, 100, 3000), false, {}, "Alt L"};
      // "Press Any Key to Continue"
      const TypedKey any_key{"\r", between(random, 50, 1000), true, {}, "the load's Enter"};
      keys.insert(keys.begin(), {alt_l_key, any_key});
    } else if (pick < 20 && !read_out) {
      read_out = true;
      keys.push_back({alt_m, between(random, 100, 3000), false, {}, "Alt M"});
      if (percent(random) < 60) {
        keys.push_back({alt_s, between(random, 50, 1000), true, {}, "Alt S"});
      }
      keys.push_back({alt_x, between(random, 50, 1000), true, {}, "Alt X"});
    } else {
      keys.push_back({alt_d, between(random, 100, 3000), false, {}, "Alt D"});
      keys.push_back({alt_x, between(random, 300, 6000), false, {}, "Alt X"});
    }
  }
  keys.push_back({alt_x, between(random, 100, 2000), false,
                  clients_stop + std::chrono::milliseconds(1500), "Alt X"});
  return keys;
}

}  // namespace tq27::simulation
