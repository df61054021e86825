// A C translation unit's calls of the C API (calls_from_c.c, compiled as
// C90 with pedantic errors): the header is plain C.
#pragma once

extern "C" int sorvenat_calls_from_c(void);
