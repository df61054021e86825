# Warnings are on for all of the project's own code.
add_compile_options(-Wall -Wextra)
