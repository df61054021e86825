// The module links its own copy of the C++ runtime (see CMakeLists.txt).
// That copy sets aside an emergency pool for exceptions when the module is
// loaded and never frees it: it expects to live as long as the process. A
// host unloads a module and may load it again (clear mex), so without this
// every unload would lose the pool (about 70 kB). It is freed as the module
// is unloaded, when no exception of the module can be in flight any more.
//
// Only with the runtime linked in: a shared runtime's pool belongs to the
// whole process and is not the module's to free.
#if defined(SORVENAT_OWN_CXX_RUNTIME)

namespace __gnu_cxx {
void __freeres();  // the runtime's own release of that pool
}  // namespace __gnu_cxx

namespace {

[[gnu::destructor]] void release_exception_pool() {
  __gnu_cxx::__freeres();
}

}  // namespace

#endif
