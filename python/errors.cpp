/*
 * Carries a failure from C++ to Python. fail and fail_status throw a Failure, which pybind11 hands
 * to the translator registered by add_error_class when it leaves a bound function; the translator
 * builds a SorvenatError and sets its identifier. add_error_class has to run first, because the
 * translator works on the class it stores in error_class.
 */
#include "python/errors.h"

#include <Python.h>

#include <new>

namespace sorvenat::python {
namespace py = pybind11;
namespace {

// The class, created once with the module (a new reference kept for the
// life of the interpreter, as CPython's own exception types are).
PyObject* error_class = nullptr;

constexpr const char kErrorDoc[] =
    "Raised for data a sorvenat function refuses or results it cannot make sound.\n"
    "\n"
    "A subclass of ValueError: nearly every cause is an argument (its shape, a NaN,\n"
    "U0 without unit columns), which is what ValueError means in NumPy and SciPy,\n"
    "so ``except ValueError`` around input validation catches it too.\n"
    "\n"
    "Attributes\n"
    "----------\n"
    "identifier : str\n"
    "    The cause, the same text every interface of the library raises for the\n"
    "    same data, e.g. ``'sorvenat:notFinite'``.\n";

void raise_failure(const Failure& failure) {
  // The call returns a new reference, which reinterpret_steal takes over, so the instance is
  // released at the end of the scope; PyErr_SetObject takes a reference of its own.
  py::object instance = py::reinterpret_steal<py::object>(
      PyObject_CallFunction(error_class, "s", failure.message.c_str()));
  if (!instance) return;  // the call's own error stands
  instance.attr("identifier") = py::str(failure.identifier);
  PyErr_SetObject(error_class, instance.ptr());
}

}  // namespace

void fail(const char* identifier, std::string message) {
  throw Failure{identifier, std::move(message)};
}

void fail_status(EigStatus status, const std::string& where) {
  switch (status) {
    case EigStatus::kNotFinite:
      fail("sorvenat:notFinite",
           "the data hold a NaN or Inf" + where + "; expected finite values.");
    case EigStatus::kNotRepresentable:
      fail("sorvenat:rankOneOverflow",
           "a rank-one term overflows" + where + "; expected terms of finite size.");
    case EigStatus::kSizeMismatch:
    case EigStatus::kOk:
      fail("sorvenat:internalError", "the solver was handed arrays of the wrong length" + where +
                                         "; please report this with the data.");
    // This case shares the final fail with any value outside the enumerators, so every path
    // throws, as [[noreturn]] demands.
    case EigStatus::kOutOfRange:
      break;
  }
  fail("sorvenat:outOfRange",
       "the eigenvalues or eigenvectors could not be made sound within the double range" + where +
           "; expected data whose matrix is well inside it.");
}

void add_error_class(py::module_& m) {
  error_class =
      PyErr_NewExceptionWithDoc("sorvenat.SorvenatError", kErrorDoc, PyExc_ValueError, nullptr);
  if (error_class == nullptr) throw py::error_already_set();
  // An instance made by hand (not by the library) has no cause of its own.
  PyObject_SetAttrString(error_class, "identifier", py::str("").ptr());
  m.attr("SorvenatError") = py::handle(error_class);
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      // An exception of another type leaves this translator again, and pybind11 passes it on to
      // the next one registered.
      if (raised) std::rethrow_exception(raised);
    } catch (const Failure& failure) {
      raise_failure(failure);
    } catch (const std::bad_alloc&) {
      // without_gil already turns its own allocation failures into a Failure; this catches those
      // from outside it, such as the modulus buffer of eig.
      raise_failure({"sorvenat:outOfMemory", "memory ran out during the call."});
    }
  });
}

}  // namespace sorvenat::python
