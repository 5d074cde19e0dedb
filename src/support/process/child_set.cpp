#include "support/process/child_set.hpp"

namespace support::process {

void ChildSet::end_all() {
  const std::scoped_lock lock(mutex_);
  ended_ = true;
  // A child leaves the set only as its handle goes, so each is alive here.
  for (Child::State* child : children_) (void)Child::kill_of(*child);
}

bool ChildSet::add(Child::State* child) {
  const std::scoped_lock lock(mutex_);
  children_.insert(child);
  return !ended_;
}

void ChildSet::remove(Child::State* child) {
  const std::scoped_lock lock(mutex_);
  children_.erase(child);
}

}  // namespace support::process
