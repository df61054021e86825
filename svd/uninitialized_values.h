// A vector of doubles left uninitialised on resize: the results are
// written in full by the threads, and a zero-fill first would be one more
// pass over the largest arrays (80 MB for a 100000-by-100 U), on one
// thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace sorvenat::svd {

template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Values = std::vector<double, UninitializedAllocator<double>>;

}  // namespace sorvenat::svd
