// The families of functions of the module, one source file each, added to
// it by module.cpp.
#pragma once

#include <pybind11/pybind11.h>

namespace sorvenat::python {

void add_eig_functions(pybind11::module_& m);     // eig, exact (eig_functions.cpp)
void add_update_functions(pybind11::module_& m);  // update (update_functions.cpp)

}  // namespace sorvenat::python
