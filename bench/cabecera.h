#pragma once

// The first line every bench prints: the platform its windows ran on and the load average when it
// started, so a figure is never read without the conditions it was taken in.

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace cabecera {

// The platform plugin's name as a reader knows it: "X11" for xcb.
inline std::string plataforma(std::string_view qpa)
{
    if (qpa == "xcb")
        return "X11";
    return std::string(qpa.empty() ? "none" : qpa);
}

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
inline std::string carga_media()
{
    std::ifstream archivo("/proc/loadavg");
    std::string uno, cinco, quince;
    if (!(archivo >> uno >> cinco >> quince))
        return "unknown";
    return uno + " " + cinco + " " + quince;
}

// Writes the line; `resto` says what the run is (its runs, its sizes).
inline void escribir(FILE *salida, std::string_view qpa, std::string_view resto)
{
    std::fprintf(salida, "platform %s; load average at start %s; %.*s\n", plataforma(qpa).c_str(),
                 carga_media().c_str(), int(resto.size()), resto.data());
    std::fflush(salida);
}

}  // namespace cabecera
