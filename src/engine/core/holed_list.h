// A list kept in the order its members joined, where a member leaves without a search: each
// knows its place, and one that leaves leaves a hole that the next read closes up in order.
// A level's hundreds of renderers or colliders come and go without each one walking or
// shifting the list.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace curbside {

// `Entry` is a pointer or a unique_ptr (a hole is an empty one); `place` is the member's own
// record of where it stands, `kUnlisted` while it is not in the list.
template <class Entry, class Member, size_t Member::*place>
class HoledList {
  public:
    static constexpr size_t kUnlisted = ~size_t{0};

    // Adds a member not in the list yet at the end.
    void add(Entry entry) {
        Member& m = *entry;
        m.*place = entries_.size();
        entries_.push_back(std::move(entry));
    }
    // Takes a listed member out (a unique_ptr entry destroys it); an unlisted one is left.
    void remove(Member& m) {
        size_t at = m.*place;
        if (at == kUnlisted) {
            return;
        }
        m.*place = kUnlisted;
        entries_[at] = Entry{};
        ++holes_;
    }
    // The members in the order they joined, with no holes.
    std::vector<Entry>& members() {
        if (holes_ > 0) {
            std::erase(entries_, nullptr);
            for (size_t i = 0; i < entries_.size(); ++i) {
                (*entries_[i]).*place = i;
            }
            holes_ = 0;
        }
        return entries_;
    }
    // Whether more than half the list is holes, so that a list nobody reads should be
    // closed up before it grows on.
    bool mostly_holes() const { return holes_ > entries_.size() / 2; }

  private:
    std::vector<Entry> entries_;
    size_t holes_ = 0;
};

}  // namespace curbside
