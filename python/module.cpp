// sorvenat._sorvenat, the extension module the package sorvenat (python/
// sorvenat/__init__.py) presents: the error class, the version and every
// family of functions.
#include <pybind11/pybind11.h>

#include "python/errors.h"
#include "python/functions.h"

#ifndef SORVENAT_VERSION
#error "SORVENAT_VERSION is defined by python/CMakeLists.txt"
#endif

PYBIND11_MODULE(_sorvenat, m) {
  m.doc() = "The compiled functions of the package sorvenat.";
  // Each docstring starts with its own signature in Python's terms, which
  // inspect.signature reads (pybind11's would name C++ types).
  pybind11::options options;
  options.disable_function_signatures();
  sorvenat::python::add_error_class(m);
  sorvenat::python::add_eig_functions(m);
  sorvenat::python::add_arrow_functions(m);
  sorvenat::python::add_update_functions(m);
  sorvenat::python::add_svd_functions(m);
  m.attr("__version__") = SORVENAT_VERSION;
}
