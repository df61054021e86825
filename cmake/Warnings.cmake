# sorvenat_warnings: warnings on for all of the project's own code (linked
# through sorvenat_project_flags), and for nothing else it compiles.
add_library(sorvenat_warnings INTERFACE)
target_compile_options(sorvenat_warnings INTERFACE $<${SORVENAT_GCC_LIKE}:-Wall -Wextra>)
