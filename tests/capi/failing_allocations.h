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

  // Whether the replacement is the operator new the program runs (a memory
  // checker such as valgrind puts its own in place).
  static bool in_effect();
};

}  // namespace sorvenat::test
