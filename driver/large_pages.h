// Asks the system to back a large array with 2 MiB pages where it can.
//
// The eigenvector path writes two n-by-n arrays (the distances and Q) that
// the host has usually just allocated: fresh pages, each faulted in and
// zeroed by the kernel on its first write. With 4 KiB pages that is 2n^2/512
// faults (a quarter of a million at n = 8000), which cost as much as all of
// the path's own memory traffic. A 2 MiB page takes one fault for 512 of
// them. Only the advice changes: the memory, its contents and its owner stay
// as they are, and pages already present keep their size.
#pragma once

#include <cstddef>

namespace sorvenat {

// Linux (transparent huge pages, when the system allows them on request):
// advises the whole 2 MiB pages inside [begin, begin + bytes). Elsewhere, or
// for less than one such page, nothing.
void advise_large_pages(void* begin, std::size_t bytes);

}  // namespace sorvenat
