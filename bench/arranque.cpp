// Start-up benchmark: time from exec() to the first frame of the sign-in form handed to the
// platform, and the peak resident memory at that moment (read with the process stopped), for the
// client and for two yardsticks, run in turn: a bare Qt Widgets window of the same size and the
// same window showing one line of text. Prints medians and ratios against both, with the goal, and
// the camera, location and network modules the client had loaded by then (it lists them itself,
// at the marker). The same for a remembered user of clock type 4 (no photo, no location), whose
// start ends with the "Entrada" and "Salida" buttons drawn.
//
//   bench_arranque [runs]      (default 15; QT_QPA_PLATFORM defaults to offscreen without DISPLAY)

#include "cabecera.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double objetivo = 1.10;  // of the window with a line of text, in time and memory, on X11

struct Medida {
    double ms = 0;
    double mib = 0;
    std::set<std::string> dispositivos;
    std::set<std::string> red;
    bool valida = false;
};

double pico_mib(pid_t pid)
{
    std::ifstream estado("/proc/" + std::to_string(pid) + "/status");
    for (std::string linea; std::getline(estado, linea);)
        if (linea.rfind("VmHWM:", 0) == 0)
            return std::strtod(linea.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

template <size_t N>
std::set<std::string> de_entre(const std::string &modulos, const char *const (&buscados)[N])
{
    std::set<std::string> hallados;
    std::istringstream lista(modulos);
    for (std::string ruta; lista >> ruta;)
        for (const char *b : buscados)
            if (ruta.find(b) != std::string::npos)
                hallados.insert(ruta);
    return hallados;
}

const char *const de_dispositivos[] = {"tikora_dispositivos", "libQt6Multimedia",
                                       "libQt6Positioning",   "libgst",
                                       "plugins/multimedia",  "plugins/position"};
const char *const de_red[] = {"tikora_red", "libQt6Network"};

// Starts the program and waits for its line `linea`: the time is taken when it is read, the peak
// memory with the process stopped right then. The client follows the line with its "modulos" line.
// config: the XDG_CONFIG_HOME of the run (its stored preferences), or the benchmark's own.
Medida medir(const char *programa, const std::vector<std::string> &argumentos,
             const std::string &linea = "pintado", const char *config = nullptr)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return {};
    const auto inicio = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], STDOUT_FILENO);
        // The toolkit's warnings are not figures.
        if (const int nulo = open("/dev/null", O_WRONLY); nulo >= 0)
            dup2(nulo, STDERR_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        if (config)
            setenv("XDG_CONFIG_HOME", config, 1);
        std::vector<char *> argv{const_cast<char *>(programa)};
        for (const auto &a : argumentos)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(programa, argv.data());
        _exit(127);
    }
    close(tubo[1]);

    const bool con_modulos = programa == std::string(RUTA_TIKORA);
    Medida medida;
    std::string leido;
    char bloque[4096];
    bool marcado = false;
    for (;;) {
        const ssize_t n = read(tubo[0], bloque, sizeof bloque);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        leido.append(bloque, static_cast<size_t>(n));
        const size_t marca = leido.find(linea + "\n");
        if (!marcado && marca != std::string::npos) {
            medida.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                    .count();
            kill(pid, SIGSTOP);
            medida.mib = pico_mib(pid);
            kill(pid, SIGCONT);
            marcado = true;
            leido.erase(0, marca + linea.size() + 1);
        }
        if (marcado && !con_modulos) {
            medida.valida = true;
            break;
        }
        const size_t modulos = leido.find("modulos ");
        const size_t fin = modulos == std::string::npos ? modulos : leido.find('\n', modulos);
        if (marcado && fin != std::string::npos) {
            const std::string lista = leido.substr(modulos + 8, fin - modulos - 8);
            medida.dispositivos = de_entre(lista, de_dispositivos);
            medida.red = de_entre(lista, de_red);
            medida.valida = true;
            break;
        }
    }
    kill(pid, SIGTERM);
    close(tubo[0]);
    waitpid(pid, nullptr, 0);
    return medida;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Serie {
    std::vector<double> ms, mib;
    std::set<std::string> dispositivos, red;
    void agregar(const Medida &m)
    {
        ms.push_back(m.ms);
        mib.push_back(m.mib);
        dispositivos.insert(m.dispositivos.begin(), m.dispositivos.end());
        red.insert(m.red.begin(), m.red.end());
    }
    double t() const { return mediana(ms); }
    double m() const { return mediana(mib); }
};

const char *cumple(double razon)
{
    return razon <= objetivo ? "met" : "MISSED";
}

void informar(const char *que, const Serie &s, const Serie &vacia, const Serie &texto)
{
    std::printf("%-34s %9.1f ms %10.1f MiB\n", que, s.t(), s.m());
    const double rt = s.t() / texto.t(), rm = s.m() / texto.m();
    std::printf("  %-32s %10.2fx %12.2fx   goal <= %.2fx on X11: time %s, memory %s\n",
                "ratio to the window with text", rt, rm, objetivo, cumple(rt), cumple(rm));
    std::printf("  %-32s %10.2fx %12.2fx\n", "ratio to the bare window", s.t() / vacia.t(),
                s.m() / vacia.m());
    const auto listar = [](const char *cuales, const std::set<std::string> &hallados) {
        std::printf("  %s modules loaded by then: %s   goal none\n", cuales,
                    hallados.empty() ? "none" : "");
        for (const auto &m : hallados)
            std::printf("    %s\n", m.c_str());
    };
    listar("camera/location", s.dispositivos);
    listar("network", s.red);
}

}  // namespace

int main(int argc, char **argv)
{
    const int vueltas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char *qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string plataforma = qpa && *qpa ? qpa : "xcb";
    cabecera::escribir(stdout, plataforma,
                       std::to_string(vueltas) + " runs of each after one to warm up, in turn");
    if (plataforma != "xcb")
        std::printf("(the goal is for X11; offscreen costs the yardsticks less than the client)\n");

    // A fresh user: nobody signed in, nothing stored, no credential store.
    char plantilla[] = "/tmp/tikora-bench-XXXXXX";
    const char *carpeta = mkdtemp(plantilla);
    if (!carpeta)
        return 1;
    setenv("XDG_CONFIG_HOME", carpeta, 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);

    // A remembered user of clock type 4 (demo user Diego at his branch), as the sign-in stores
    // them.
    const std::string recordado = std::string(carpeta) + "/recordado";
    std::filesystem::create_directories(recordado + "/Tikora");
    std::ofstream(recordado + "/Tikora/tikora.ini")
        << "[General]\nusuario=104\ntipo_checador=4\nsucursal=14\nnsucursal=Bodega Oriente\n";

    Serie cliente, vacia, texto, botones;
    for (int i = 0; i < vueltas + 1; ++i) {
        const Medida c = medir(RUTA_TIKORA, {"--medir-arranque"});
        const Medida v = medir(RUTA_VACIA, {});
        const Medida t = medir(RUTA_VACIA, {"--texto"});
        const Medida b =
            medir(RUTA_TIKORA, {"--medir-arranque"}, "botones pintados", recordado.c_str());
        if (!c.valida || !v.valida || !t.valida || !b.valida) {
            std::fprintf(stderr, "a run did not reach its first frame\n");
            return 1;
        }
        if (i == 0)
            continue;  // warm-up: page cache and font cache
        cliente.agregar(c);
        vacia.agregar(v);
        texto.agregar(t);
        botones.agregar(b);
    }

    std::printf("%-34s %12s %14s\n", "medians, exec -> first frame shown", "time", "peak RSS");
    std::printf("%-34s %9.1f ms %10.1f MiB\n", "bare Qt Widgets window", vacia.t(), vacia.m());
    std::printf("%-34s %9.1f ms %10.1f MiB\n", "the same with one line of text", texto.t(),
                texto.m());
    informar("tikora, sign-in form", cliente, vacia, texto);
    informar("tikora, remembered type 4 (buttons)", botones, vacia, texto);
    std::error_code ignorado;
    std::filesystem::remove_all(carpeta, ignorado);
    return 0;
}
