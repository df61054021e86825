// What the test module held_module.cpp takes as its one argument (in place
// of an array handle): a pause the host controls, between two batches of
// the module's worker threads.
#pragma once

namespace sorvenat::test {

struct HeldCall {
  int threads;                   // tasks of each batch (1: no workers)
  void (*pause)(void* context);  // called between the batches
  void* context;
  int tasks_run;  // set by the module: tasks run in both batches
};

}  // namespace sorvenat::test
