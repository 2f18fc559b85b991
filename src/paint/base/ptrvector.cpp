/*
 * Keeps untyped pointers in a heap-allocated vector; the items themselves are never deleted here.
 * Indexes are not checked, so insertion needs i from 0 to size().
 */
#include "paint/base/ptrvector.h"

#include <algorithm>

_ptrvector::_ptrvector() : items_(new std::vector<void*>) {}

_ptrvector::~_ptrvector() { delete items_; }

void _ptrvector::insert(int i, void* p) { items_->insert(items_->begin() + i, p); }

void _ptrvector::insert_all(int i, const _ptrvector& other) {
    // Copy first: inserting a vector into itself must see its old contents.
    const std::vector<void*> copy(*other.items_);
    items_->insert(items_->begin() + i, copy.begin(), copy.end());
}

// last is excluded: 1 and 3 remove the items at 1 and 2.
void _ptrvector::erase_range(int first, int last) {
    items_->erase(items_->begin() + first, items_->begin() + last);
}

// Drops every occurrence, keeps the order of the rest and returns how many went.
int _ptrvector::remove(const void* p) {
    const auto old = items_->size();
    items_->erase(std::remove(items_->begin(), items_->end(), p), items_->end());
    return static_cast<int>(old - items_->size());
}

int _ptrvector::index_of(const void* p) const {
    const auto it = std::find(items_->begin(), items_->end(), p);
    return it == items_->end() ? -1 : static_cast<int>(it - items_->begin());
}
