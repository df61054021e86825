#include "python/call.h"

#include <Python.h>

#include <algorithm>

#include "driver/execution_plan.h"
#include "eig/pages.h"

namespace sorvenat::python {
namespace py = pybind11;

int requested_threads(py::handle threads) {
  if (threads.is_none()) return 0;
  // An int (or what stands for one, as NumPy's integers do), not a bool.
  const bool integral = PyIndex_Check(threads.ptr()) != 0 && !PyBool_Check(threads.ptr());
  long long count = 0;
  if (PyObject* index = integral ? PyNumber_Index(threads.ptr()) : nullptr) {
    int overflow = 0;
    count = PyLong_AsLongLongAndOverflow(index, &overflow);
    Py_DECREF(index);
    if (overflow != 0) count = overflow > 0 ? kMaxThreads : 0;
  }
  PyErr_Clear();
  if (!integral || count < 1) {
    fail("sorvenat:invalidArgument",
         format("threads is %s; expected None (the default plan) or a positive int.",
                py::repr(threads).cast<std::string>().c_str()));
  }
  return static_cast<int>(std::min<long long>(count, kMaxThreads));
}

int threads_for_pages(index_t n, std::int64_t pages, bool want_vectors, int requested) {
  if (requested == 0) return page_threads(n, pages, want_vectors);
  if (pages <= 1 || plan_from_environment(n, want_vectors).threads > 1) return 1;
  const int allowed = std::min(requested, kThreadsPerCpu * available_cpus());
  return static_cast<int>(std::min<std::int64_t>(allowed, pages));
}

}  // namespace sorvenat::python
