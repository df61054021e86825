// The families of functions of the module, one source file each, added to
// it by module.cpp. A new family adds its source to python/CMakeLists.txt,
// its add_ call to module.cpp, its names to sorvenat/__init__.py and the
// stubs (sorvenat/__init__.pyi), and kPython to the identifiers it raises
// (contract/error_ids.cpp); tests/python holds its tests.
#pragma once

#include <pybind11/pybind11.h>

namespace sorvenat::python {

void add_eig_functions(pybind11::module_& m);     // eig, exact (eig_functions.cpp)
void add_arrow_functions(pybind11::module_& m);   // arrow_eig (arrow_functions.cpp)
void add_update_functions(pybind11::module_& m);  // update (update_functions.cpp)
void add_svd_functions(pybind11::module_& m);     // svd_update, svd_insert, svd_delete

}  // namespace sorvenat::python
