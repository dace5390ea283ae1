// The game's 0-based vector over DynArray: range-checked access (a fatal report when out of
// range) and a modification stamp that every change of the element layout advances, so that
// an iterator made before the change reports "expired VectorDynArray iterator stamp" when used.
// `VectorDynArray<T>` is the typed layer; T is copied byte-wise, so it must be trivially
// copyable.
#pragma once

#include "Engine/ilib/DynArray.h"

#include <type_traits>

class VectorDynArrayBase : public DynArray {
public:
  int stamp = 0;

  VectorDynArrayBase(int elem_size, int growth, int initial_capacity);
  VectorDynArrayBase(const VectorDynArrayBase& other);
  VectorDynArrayBase& operator=(const VectorDynArrayBase& other);

  // Element i; "VectorDynArray[] invalid" when i < 0 or i >= count.
  void* at(int i);
  const void* at(int i) const;
  // Element i, null out of range.
  void* get(int i) const;
  // "VectorDynArray range invalid" unless 0 <= first <= last <= count.
  void check_range(int first, int last) const;
  // The same message unless -1 <= last <= first < count.
  void check_reverse_range(int first, int last) const;
  // "expired VectorDynArray iterator stamp" when the vector is null or has changed since.
  static void check_iterator(const VectorDynArrayBase* vector, int iterator_stamp);

  void* append_new();                     // zero-filled, at the end
  int insert_at(int i);                   // zero-filled, before element i (at the end when i >= count)
  void erase(int i);                      // nothing when out of range
  void erase_range(int first, int last);  // elements first .. last - 1
  void clear();                           // frees the block
  void resize(int n);                     // new elements are zero-filled
  void reserve(int n);
  void swap(VectorDynArrayBase& other);

private:
  void grow_rounded(int n);
};

template <class T>
class VectorDynArray : public VectorDynArrayBase {
  static_assert(std::is_trivially_copyable<T>::value, "elements are moved byte-wise");

public:
  template <bool Const>
  class Iterator {
  public:
    using Vector = typename std::conditional<Const, const VectorDynArray, VectorDynArray>::type;
    using Ref = typename std::conditional<Const, const T&, T&>::type;

    Iterator() = default;
    Iterator(int index, Vector* vector) : index_(index), vector_(vector), stamp_(vector ? vector->stamp : 0) {}

    Ref operator*() const {
      VectorDynArrayBase::check_iterator(vector_, stamp_);
      return (*vector_)[index_];
    }
    auto operator->() const { return &**this; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator& operator--() {
      --index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_ && vector_ == other.vector_; }
    bool operator!=(const Iterator& other) const { return !(*this == other); }
    int index() const { return index_; }

  private:
    int index_ = 0;
    Vector* vector_ = nullptr;
    int stamp_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  explicit VectorDynArray(int growth = 30, int initial_capacity = 0)
      : VectorDynArrayBase(static_cast<int>(sizeof(T)), growth, initial_capacity) {}

  int size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](int i) { return *static_cast<T*>(at(i)); }
  const T& operator[](int i) const { return *static_cast<const T*>(at(i)); }
  T* get(int i) const { return static_cast<T*>(VectorDynArrayBase::get(i)); }
  T& append() { return *static_cast<T*>(append_new()); }
  void push_back(const T& value) {
    T copy = value;  // the value may live in this vector
    append() = copy;
  }
  using VectorDynArrayBase::erase;
  // Removes the element under the iterator; the result stands at the same place.
  iterator erase(const iterator& it) {
    check_iterator(this, stamp);
    VectorDynArrayBase::erase(it.index());
    return iterator(it.index(), this);
  }

  iterator begin() { return iterator(0, this); }
  iterator end() { return iterator(count, this); }
  const_iterator begin() const { return const_iterator(0, this); }
  const_iterator end() const { return const_iterator(count, this); }
};
