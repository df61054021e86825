#include "python/call.h"

#include <Python.h>

#include <algorithm>

#include "contract/call_environment.h"
#include "driver/execution_plan.h"

namespace sorvenat::python {
namespace py = pybind11;

namespace {

// A positive int (or what stands for one, as NumPy's integers do; not a
// bool), at most kMaxThreads; 0 for anything else.
int thread_count(py::handle threads) {
  if (PyIndex_Check(threads.ptr()) == 0 || PyBool_Check(threads.ptr())) return 0;
  PyObject* index = PyNumber_Index(threads.ptr());
  if (index == nullptr) {
    PyErr_Clear();
    return 0;
  }
  int overflow = 0;
  const long long count = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (overflow != 0) return overflow > 0 ? kMaxThreads : 0;
  return count < 1 ? 0 : static_cast<int>(std::min<long long>(count, kMaxThreads));
}

}  // namespace

CallContext call_context(py::handle threads) {
  CallContext context = contract::context_from_environment();
  if (threads.is_none()) return context;
  context.threads = thread_count(threads);
  if (context.threads == 0) {
    fail("sorvenat:invalidArgument",
         format("threads is %s; expected None (the default plan) or a positive int.",
                py::repr(threads).cast<std::string>().c_str()));
  }
  return context;
}

}  // namespace sorvenat::python
