#pragma once

#include <QtGlobal>

// Windows lets a program take the foreground only if the one in the foreground allows it: a later
// start (the program the user just started) lets the running copy, process pid, bring its window
// to the front. Nothing elsewhere.
void permitir_primer_plano(qint64 pid);
