// Every allocation through operator new fails (std::bad_alloc) while an
// object of this kind lives, in every thread: the test program replaces the
// global operator new (failing_allocations.cpp).
#pragma once

namespace sorvenat::test {

class FailingAllocations {
 public:
  FailingAllocations();
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace sorvenat::test
