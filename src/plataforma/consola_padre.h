#pragma once

// A program of the windowed subsystem on Windows starts with no console: its console lines,
// --help and --version would go nowhere when it is started from a command prompt. This attaches
// it to the console of the process that started it, for the standard streams that go nowhere
// yet; a stream already redirected to a file or a pipe keeps its destination. Elsewhere, and
// when there is no such console (started from the desktop), it does nothing.
void usar_consola_del_padre();
