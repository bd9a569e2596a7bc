#pragma once

// Large blocks the program frees go back to the system at once, as they do on Windows (its heap
// maps every block of about half a megabyte and more on its own). glibc instead raises its
// mapping threshold to the size of each mapped block freed, so the images that a frame, a blur or
// a dialog painted unseen allocate and free end up on the heap, resident from then on (2.6 MiB
// for a clock-in screen's first second). Elsewhere it does nothing.
void devolver_bloques_grandes();
