#pragma once
// The program's list of object pointers. It never owns its items: the object holding the list
// deletes them (skipping nulls), resizes the list to 0 and then lets it go.
#include <cstddef>
#include <utility>
#include <vector>

class _ptrvector {
public:
    _ptrvector();
    virtual ~_ptrvector();
    _ptrvector(const _ptrvector&) = delete;
    _ptrvector& operator=(const _ptrvector&) = delete;

    int size() const { return static_cast<int>(items_->size()); }
    bool empty() const { return items_->empty(); }
    void*& at(int i) { return (*items_)[static_cast<size_t>(i)]; }
    void* at(int i) const { return (*items_)[static_cast<size_t>(i)]; }
    void* front() const { return items_->front(); }
    void* back() const { return items_->back(); }

    void push_back(void* p) { items_->push_back(p); }
    void pop_back() { items_->pop_back(); }
    void insert(int i, void* p);
    void insert_all(int i, const _ptrvector& other);
    void erase_range(int first, int last);
    int remove(const void* p);
    int index_of(const void* p) const;
    void resize(int n) { items_->resize(static_cast<size_t>(n), nullptr); }
    void swap(_ptrvector& other) { std::swap(items_, other.items_); }

private:
    // Held through a pointer so that swap is constant time and never touches the items.
    std::vector<void*>* items_;
};

template <class T>
class ptrvector : public _ptrvector {
public:
    ~ptrvector() override = default;

    T*& at(int i) { return reinterpret_cast<T*&>(_ptrvector::at(i)); }
    T* at(int i) const { return static_cast<T*>(_ptrvector::at(i)); }
    T*& operator[](int i) { return at(i); }
    T* operator[](int i) const { return at(i); }
    T* front() const { return static_cast<T*>(_ptrvector::front()); }
    T* back() const { return static_cast<T*>(_ptrvector::back()); }
    void insert_all(int i, const ptrvector<T>& other) { _ptrvector::insert_all(i, other); }
    void swap(ptrvector<T>& other) { _ptrvector::swap(other); }
};

// Deletes every item of a list that owns them and empties it.
template <class T>
void delete_all(ptrvector<T>& items)
{
    for (int i = 0; i < items.size(); ++i)
        delete items[i];
    items.resize(0);
}
