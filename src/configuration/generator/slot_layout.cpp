/*
 * Searches for a perfect-hash placement: try_seed hashes every key with file_slot under one seed
 * and gives up at the first shared slot, while lay_out_slots rejects duplicate keys and then tries
 * 4096 seeds per table size, starting at one slot per key and doubling.
 */
#include "configuration/generator/slot_layout.hpp"

#include <set>

#include "configuration/file_table.hpp"

namespace configuration::generator {

namespace {

constexpr std::uint64_t seeds_per_size = 4096;

std::optional<SlotLayout> try_seed(const std::vector<std::string>& keys, std::uint64_t seed, std::size_t slot_count) {
  SlotLayout layout{seed, std::vector<std::optional<std::size_t>>(slot_count)};
  for (std::size_t index = 0; index < keys.size(); ++index) {
    auto& slot = layout.slots[file_slot(keys[index], seed, slot_count)];
    if (slot) return std::nullopt;
    slot = index;
  }
  return layout;
}

}  // namespace

support::Result<SlotLayout> lay_out_slots(const std::vector<std::string>& keys) {
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
    return support::fail("a key appears twice among the page files");
  }
  // An empty key list gets seed 0 and no slots, with no search.
  if (keys.empty()) return SlotLayout{};
  for (std::size_t slot_count = keys.size();; slot_count *= 2) {
    for (std::uint64_t seed = 0; seed < seeds_per_size; ++seed) {
      if (auto layout = try_seed(keys, seed, slot_count)) return *layout;
    }
  }
}

}  // namespace configuration::generator
