#pragma once

// Places keys in the slots of a perfect-hash table (see
// configuration/file_table.hpp): finds a seed for which no two keys share a
// slot.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace configuration::generator {

struct SlotLayout {
  std::uint64_t seed = 0;
  // For each slot, the index of the key placed there, or none.
  std::vector<std::optional<std::size_t>> slots;
};

// Tries one slot per key first, and doubles the slots whenever a run of
// seeds finds no placement. Suits the handful of files of a page folder: for
// many keys the table grows about with the square of their number. Fails
// only for a key that appears twice.
support::Result<SlotLayout> lay_out_slots(const std::vector<std::string>& keys);

}  // namespace configuration::generator
