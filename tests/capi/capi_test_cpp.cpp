// The C program of capi_test.c compiled as C++: kelda.h must be usable from both.
#include "capi_test.c"
