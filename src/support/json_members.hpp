#pragma once

// The members of a JSON object in the order they were written, found by
// name without a search through them all: the object type of support::Json.
//
// Every member added is looked up first (a repeated name keeps its place),
// so a lookup that compared every member would make building an object, or
// reading one, grow with the square of its size. Small objects, most of
// them, are still searched member by member; past `scanned_member_limit`
// members an index of hashed names stands beside them. The hash is keyed
// afresh in every process, so names chosen to collide cannot be prepared in
// a document. A reader hands over all of an object's members at once
// (from_written), indexed in one pass.
//
// Otherwise it behaves as nlohmann::ordered_map, which nlohmann::basic_json
// expects of an object type: the members lie in one vector in their order;
// emplace and operator[] leave an existing member as it is; erase keeps the
// others' order (and rebuilds the index: erasing is rare); objects compare
// equal, or in order, member by member in sequence.

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace support {

// SipHash of `name` under this process's key, drawn on first use.
std::uint32_t hash_member_name(std::string_view name);

// What a member may be looked up by: its name, or a view or literal of it.
template <class K>
concept MemberName = std::convertible_to<const K&, std::string_view>;

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonMembers {
  using Members = std::vector<std::pair<const Key, T>, Allocator>;

 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = typename Members::value_type;
  using size_type = typename Members::size_type;
  using difference_type = typename Members::difference_type;
  using allocator_type = Allocator;
  using reference = value_type&;
  using const_reference = const value_type&;
  using iterator = typename Members::iterator;
  using const_iterator = typename Members::const_iterator;
  // Transparent, so that a name is looked up as a view or literal without a copy.
  using key_compare = std::equal_to<>;
  // An object's members as a reader collects them, to hand over to from_written.
  using MemberList = Members;

  // Up to this many members a search compares names; that costs less than
  // hashing one.
  static constexpr size_type scanned_member_limit = 16;

  JsonMembers() = default;
  // The members in the order written, each name once: a repeated name keeps
  // its first place and takes the value written last, as writing them in
  // turn would leave it. Indexed in one pass, where adding them one by one
  // would enlarge the index again and again.
  static JsonMembers from_written(MemberList written) {
    JsonMembers members;
    members.members_ = std::move(written);
    members.index_written();
    return members;
  }
  template <std::input_iterator It>
  JsonMembers(It first, It last) {
    insert(first, last);
  }
  JsonMembers(std::initializer_list<value_type> members) { insert(members.begin(), members.end()); }

  iterator begin() noexcept { return members_.begin(); }
  iterator end() noexcept { return members_.end(); }
  const_iterator begin() const noexcept { return members_.begin(); }
  const_iterator end() const noexcept { return members_.end(); }
  const_iterator cbegin() const noexcept { return members_.cbegin(); }
  const_iterator cend() const noexcept { return members_.cend(); }

  bool empty() const noexcept { return members_.empty(); }
  size_type size() const noexcept { return members_.size(); }
  size_type max_size() const noexcept { return std::min<size_type>(members_.max_size(), no_member - 1); }

  void clear() noexcept {
    members_.clear();
    slots_.clear();
  }

  template <MemberName K>
  iterator find(const K& name) {
    return begin() + static_cast<difference_type>(position_of(name));
  }
  template <MemberName K>
  const_iterator find(const K& name) const {
    return begin() + static_cast<difference_type>(position_of(name));
  }
  template <MemberName K>
  size_type count(const K& name) const {
    return position_of(name) == size() ? 0 : 1;
  }
  template <MemberName K>
  bool contains(const K& name) const {
    return position_of(name) != size();
  }

  template <MemberName K>
  T& at(const K& name) {
    const auto found = find(name);
    if (found == end()) throw std::out_of_range("key not found");
    return found->second;
  }
  template <MemberName K>
  const T& at(const K& name) const {
    const auto found = find(name);
    if (found == end()) throw std::out_of_range("key not found");
    return found->second;
  }

  template <MemberName K>
  T& operator[](K&& name) {
    return emplace(std::forward<K>(name)).first->second;
  }
  template <MemberName K>
  const T& operator[](const K& name) const {
    return at(name);
  }

  // A new member, last, its value made from `value`; a member of that name
  // already there is left as it is (and `value` unused).
  template <MemberName K, class... Value>
  std::pair<iterator, bool> emplace(K&& name, Value&&... value) {
    const std::string_view text(name);
    if (slots_.empty() && size() < scanned_member_limit) {
      const size_type found = scan(text);
      if (found != size()) return {begin() + static_cast<difference_type>(found), false};
      append(std::forward<K>(name), std::forward<Value>(value)...);
      return {std::prev(end()), true};
    }
    // Room is made first, so that a failure leaves the index as it was.
    if (slots_.empty() || 4 * (size() + 1) > 3 * slots_.size()) index_with_room_for(size() + 1);
    const std::uint32_t hash = hash_member_name(text);
    size_type at = hash & mask();
    for (; slots_[at].member != no_member; at = (at + 1) & mask()) {
      const Slot slot = slots_[at];
      if (slot.hash == hash && members_[slot.member].first == text)
        return {begin() + static_cast<difference_type>(slot.member), false};
    }
    append(std::forward<K>(name), std::forward<Value>(value)...);
    slots_[at] = {hash, static_cast<std::uint32_t>(size() - 1)};
    return {std::prev(end()), true};
  }

  std::pair<iterator, bool> insert(const value_type& member) { return emplace(member.first, member.second); }
  std::pair<iterator, bool> insert(value_type&& member) { return emplace(member.first, std::move(member.second)); }
  template <std::input_iterator It>
  void insert(It first, It last) {
    for (; first != last; ++first) emplace((*first).first, (*first).second);
  }

  template <MemberName K>
  size_type erase(const K& name) {
    const size_type found = position_of(name);
    if (found == size()) return 0;
    erase(begin() + static_cast<difference_type>(found));
    return 1;
  }
  iterator erase(const_iterator member) { return erase(member, std::next(member)); }
  iterator erase(const_iterator first, const_iterator last) {
    const auto from = static_cast<size_type>(first - cbegin());
    const auto to = static_cast<size_type>(last - cbegin());
    if (from != to) keep_only([&](size_type member) { return member < from || member >= to; });
    return begin() + static_cast<difference_type>(from);
  }

  // Member by member, in order.
  friend bool operator==(const JsonMembers& a, const JsonMembers& b) { return a.members_ == b.members_; }
  friend auto operator<=>(const JsonMembers& a, const JsonMembers& b) { return a.members_ <=> b.members_; }

 private:
  static constexpr std::uint32_t no_member = std::numeric_limits<std::uint32_t>::max();

  // A member's place in members_ and the hash of its name.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t member = no_member;
  };

  size_type mask() const { return slots_.size() - 1; }

  size_type scan(std::string_view name) const {
    for (size_type i = 0; i < size(); ++i)
      if (members_[i].first == name) return i;
    return size();
  }

  // The member's place, or size() when there is none of that name.
  size_type position_of(std::string_view name) const {
    if (slots_.empty()) return scan(name);
    const std::uint32_t hash = hash_member_name(name);
    for (size_type at = hash & mask(); slots_[at].member != no_member; at = (at + 1) & mask()) {
      const Slot slot = slots_[at];
      if (slot.hash == hash && members_[slot.member].first == name) return slot.member;
    }
    return size();
  }

  template <class K, class... Value>
  void append(K&& name, Value&&... value) {
    if (size() >= max_size()) throw std::length_error("too many members in one JSON object");
    members_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(name)),
                          std::forward_as_tuple(std::forward<Value>(value)...));
  }

  // The members `kept` says yes to, in their order, indexed afresh. Names
  // are const, so the members are made anew rather than moved down: a rare
  // case (erasing, a repeated name in a document).
  template <class Keep>
  void keep_only(const Keep& kept) {
    Members remaining(members_.get_allocator());
    remaining.reserve(size());
    for (size_type member = 0; member < size(); ++member) {
      if (kept(member)) remaining.emplace_back(members_[member].first, std::move(members_[member].second));
    }
    members_.swap(remaining);
    slots_.clear();
    if (size() > scanned_member_limit) index_with_room_for(size());
  }

  // A table at most three quarters full, so that probes stay short.
  static size_type slot_count_for(size_type members) {
    size_type slot_count = 64;
    while (3 * slot_count < 4 * members) slot_count *= 2;
    return slot_count;
  }

  // The hashes of an index being enlarged are reused.
  void index_with_room_for(size_type members) {
    std::vector<Slot> larger(slot_count_for(members));
    const auto place = [&larger](Slot slot) {
      size_type at = slot.hash & (larger.size() - 1);
      while (larger[at].member != no_member) at = (at + 1) & (larger.size() - 1);
      larger[at] = slot;
    };
    if (slots_.empty()) {
      for (size_type i = 0; i < size(); ++i)
        place({hash_member_name(members_[i].first), static_cast<std::uint32_t>(i)});
    } else {
      for (const Slot slot : slots_)
        if (slot.member != no_member) place(slot);
    }
    slots_.swap(larger);
  }

  // See from_written.
  void index_written() {
    if (size() > max_size()) throw std::length_error("too many members in one JSON object");
    // The later members of a repeated name, their values given to the first.
    std::vector<bool> repeats;
    const auto take_value = [&](size_type first, size_type later) {
      members_[first].second = std::move(members_[later].second);
      if (repeats.empty()) repeats.resize(size());
      repeats[later] = true;
    };
    if (size() <= scanned_member_limit) {
      for (size_type later = 1; later < size(); ++later) {
        for (size_type first = 0; first < later; ++first) {
          if (members_[first].first == members_[later].first) {
            take_value(first, later);
            break;
          }
        }
      }
    } else {
      std::vector<Slot> slots(slot_count_for(size()));
      const size_type slot_mask = slots.size() - 1;
      for (size_type member = 0; member < size(); ++member) {
        const std::string_view name = members_[member].first;
        const std::uint32_t hash = hash_member_name(name);
        size_type at = hash & slot_mask;
        for (; slots[at].member != no_member; at = (at + 1) & slot_mask) {
          if (slots[at].hash == hash && members_[slots[at].member].first == name) break;
        }
        if (slots[at].member == no_member) {
          slots[at] = {hash, static_cast<std::uint32_t>(member)};
        } else {
          take_value(slots[at].member, member);
        }
      }
      slots_.swap(slots);
    }
    if (!repeats.empty()) keep_only([&repeats](size_type member) { return !repeats[member]; });
  }

  Members members_;
  // Empty while the object is searched member by member; otherwise a power
  // of two in size.
  std::vector<Slot> slots_;
};

}  // namespace support
