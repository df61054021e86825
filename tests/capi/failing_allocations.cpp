#include "tests/capi/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> failing{false};

void* allocate(std::size_t size) {
  if (failing.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace sorvenat::test {

FailingAllocations::FailingAllocations() {
  failing.store(true);
}
FailingAllocations::~FailingAllocations() {
  failing.store(false);
}

bool FailingAllocations::in_effect() {
  const FailingAllocations failing_now;
  // Through pointers, so that the calls are not inlined past a checker's
  // redirection of operator new.
  void* (*volatile allocation)(std::size_t) = &::operator new;
  void (*volatile release)(void*) noexcept = &::operator delete;
  try {
    release(allocation(1));
  } catch (const std::bad_alloc&) {
    return true;
  }
  return false;
}

}  // namespace sorvenat::test

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
// The nothrow forms too (std::stable_sort's buffer takes them), so that
// every allocation and its release stay in this pair of functions.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failing.load()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
