# Module files: the suffix the host looks for, decided here once, and the
# file's shape (no "lib" prefix, hidden symbols).
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(SORVENAT_MEX_SUFFIX .mexw64)
  else()
    set(SORVENAT_MEX_SUFFIX .mexw32)
  endif()
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SORVENAT_MEX_SUFFIX .mexa64)
else()
  set(SORVENAT_MEX_SUFFIX .mexglx)
endif()

# TARGET (a MODULE library) as a module file named NAME plus the suffix;
# only what the sources mark for export leaves it.
function(sorvenat_module_file target name)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    PREFIX ""
    SUFFIX ${SORVENAT_MEX_SUFFIX}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
