#pragma once
// A sequence of objects made in place in one block whose capacity is fixed when it is made: for
// objects that can be neither copied nor moved, made and destroyed often (one allocation instead
// of one per few objects). Destroyed last made first.
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace paint {

template <class T>
class fixed_array {
public:
    explicit fixed_array(size_t capacity)
        : block_(capacity ? static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t{alignof(T)})) : nullptr),
          capacity_(capacity)
    {
    }
    ~fixed_array()
    {
        while (size_ > 0)
            pop_back();
        ::operator delete(block_, std::align_val_t{alignof(T)});
    }
    fixed_array(const fixed_array&) = delete;
    fixed_array& operator=(const fixed_array&) = delete;

    // Throws std::length_error when the block is full.
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (size_ == capacity_)
            throw std::length_error("fixed_array is full");
        T* made = new (block_ + size_) T(std::forward<Args>(args)...);
        ++size_;
        return *made;
    }
    void pop_back() { block_[--size_].~T(); }

    T& back() { return block_[size_ - 1]; }
    size_t size() const { return size_; }
    T* begin() { return block_; }
    T* end() { return block_ + size_; }
    const T* begin() const { return block_; }
    const T* end() const { return block_ + size_; }

private:
    T* block_;
    size_t capacity_;
    size_t size_ = 0;
};

}  // namespace paint
