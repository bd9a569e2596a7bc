#include "plataforma/memoria.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void devolver_bloques_grandes()
{
#ifdef __GLIBC__
    // glibc's defaults, fixed: setting them turns the raising off.
    constexpr int umbral = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, umbral);
    mallopt(M_TRIM_THRESHOLD, umbral);
#endif
}
