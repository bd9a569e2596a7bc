// Start-up benchmark: time from exec() to the first frame of the sign-in form handed to the
// platform, and the peak resident memory at that moment and again once the program has been idle
// for a second (what it put off until after the first frame has run by then), each read with the
// process stopped, for the client and for two yardsticks, run in turn and measured the same way: a
// bare Qt Widgets window of the same size and the same window showing one line of text. Prints
// medians and ratios against both, with the goals, and the camera, location and network modules
// the client had loaded at the first frame (it lists them itself, at the marker). The same for a
// remembered user of clock type 4 (no photo, no location), whose start ends with the "Entrada"
// and "Salida" buttons drawn.
//
// Then, with valgrind installed, the instructions each of them runs from exec to that frame
// (callgrind, each program ending at its marker): the same ratio, free of the machine's load.
//
//   bench_arranque [runs]      (default 15; QT_QPA_PLATFORM defaults to offscreen without DISPLAY)

#include "cabecera.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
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
constexpr double objetivo_reposo = 1.15;  // of the same, in peak memory once idle

// Idle: at most this much CPU time over the last `reposo_ms`, counted from the first frame.
constexpr double reposo_ms = 1000;
constexpr double reposo_cpu_ms = 10;  // /proc counts in ticks of 10 ms: at most one
constexpr double reposo_limite_ms = 20000;

struct Medida {
    double ms = 0;
    double mib = 0;
    double mib_reposo = 0;  // peak once idle
    double ms_reposo = 0;   // from the first frame to the end of the idle second
    bool reposo = false;    // it did go idle within the limit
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

// CPU time of the whole process so far (every thread, user and system), in ms.
double cpu_ms(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string linea;
    std::getline(stat, linea);
    const size_t parentesis = linea.rfind(')');
    if (parentesis == std::string::npos)
        return 0;
    std::istringstream campos(linea.substr(parentesis + 2));
    std::string campo;
    double ticks = 0;
    for (int i = 3; i <= 15 && campos >> campo; ++i)
        if (i >= 14)
            ticks += std::strtod(campo.c_str(), nullptr);
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double desde(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Waits, reading what the program still writes, until it has used at most `reposo_cpu_ms` of CPU
// in the last `reposo_ms`; then its peak memory with it stopped. False if it never went idle (the
// peak is then the one at the limit).
bool medir_reposo(pid_t pid, int tubo, Medida &medida)
{
    fcntl(tubo, F_SETFL, fcntl(tubo, F_GETFL) | O_NONBLOCK);
    const auto marca = std::chrono::steady_clock::now();
    std::deque<std::pair<double, double>> muestras;  // (ms since the frame, CPU ms)
    char bloque[4096];
    for (;;) {
        while (read(tubo, bloque, sizeof bloque) > 0) {
        }
        const double ahora = desde(marca);
        muestras.emplace_back(ahora, cpu_ms(pid));
        while (muestras.size() > 1 && ahora - muestras[1].first >= reposo_ms)
            muestras.pop_front();
        const bool quieto = ahora - muestras.front().first >= reposo_ms
                            && muestras.back().second - muestras.front().second <= reposo_cpu_ms;
        if (quieto || ahora > reposo_limite_ms) {
            kill(pid, SIGSTOP);
            medida.mib_reposo = pico_mib(pid);
            kill(pid, SIGCONT);
            medida.ms_reposo = ahora;
            return quieto;
        }
        usleep(20000);
    }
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
// memory with the process stopped right then, and again once it has been idle for a second. The
// client follows the line with its "modulos" line.
// Starts argv[0] (looked up in PATH) with its output `leida` (STDOUT_FILENO or STDERR_FILENO)
// into the pipe `tubo` and the other one into /dev/null; config as below. The pid, or -1.
pid_t lanzar(std::vector<std::string> argv, int tubo[2], int leida, const char *config)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], leida);
        if (const int nulo = open("/dev/null", O_WRONLY); nulo >= 0)
            dup2(nulo, leida == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO);
        close(tubo[0]);
        close(tubo[1]);
        if (config)
            setenv("XDG_CONFIG_HOME", config, 1);
        std::vector<char *> punteros;
        punteros.reserve(argv.size() + 1);
        for (auto &a : argv)
            punteros.push_back(a.data());
        punteros.push_back(nullptr);
        execvp(punteros[0], punteros.data());
        _exit(127);
    }
    close(tubo[1]);
    return pid;
}

// config: the XDG_CONFIG_HOME of the run (its stored preferences), or the benchmark's own.
Medida medir(const char *programa, const std::vector<std::string> &argumentos,
             const std::string &linea = "pintado", const char *config = nullptr)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return {};
    const auto inicio = std::chrono::steady_clock::now();
    std::vector<std::string> argv{programa};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    // The toolkit's warnings are not figures.
    const pid_t pid = lanzar(std::move(argv), tubo, STDOUT_FILENO, config);
    if (pid < 0) {
        close(tubo[0]);
        return {};
    }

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
    if (medida.valida)
        medida.reposo = medir_reposo(pid, tubo[0], medida);
    kill(pid, SIGTERM);
    close(tubo[0]);
    waitpid(pid, nullptr, 0);
    return medida;
}

// The instructions a program runs from exec to its marker, counted by callgrind (the program is
// asked to end there); 0 when valgrind cannot be run.
double instrucciones(const char *programa, std::vector<std::string> argumentos,
                     const char *config = nullptr)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return 0;
    argumentos.insert(argumentos.begin(),
                      {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", programa});
    const pid_t pid = lanzar(std::move(argumentos), tubo, STDERR_FILENO, config);
    if (pid < 0) {
        close(tubo[0]);
        return 0;
    }
    std::string leido;
    char bloque[4096];
    for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            leido.append(bloque, static_cast<size_t>(n));
    }
    close(tubo[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);
    const size_t cuenta = leido.find("Collected : ");
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || cuenta == std::string::npos)
        return 0;
    return std::strtod(leido.c_str() + cuenta + 12, nullptr);
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Serie {
    std::vector<double> ms, mib, mib_reposo, ms_reposo;
    std::set<std::string> dispositivos, red;
    int sin_reposo = 0;  // runs that never went idle (their peak is the one at the limit)
    void agregar(const Medida &m)
    {
        ms.push_back(m.ms);
        mib.push_back(m.mib);
        mib_reposo.push_back(m.mib_reposo);
        ms_reposo.push_back(m.ms_reposo);
        sin_reposo += !m.reposo;
        dispositivos.insert(m.dispositivos.begin(), m.dispositivos.end());
        red.insert(m.red.begin(), m.red.end());
    }
    double t() const { return mediana(ms); }
    double m() const { return mediana(mib); }
    double r() const { return mediana(mib_reposo); }
};

const char *cumple(double razon, double meta = objetivo)
{
    return razon <= meta ? "met" : "MISSED";
}

void fila(const char *que, const Serie &s)
{
    std::printf("%-34s %9.1f ms %10.1f MiB %10.1f MiB %9.0f ms", que, s.t(), s.m(), s.r(),
                mediana(s.ms_reposo));
    if (s.sin_reposo)
        std::printf("   (%d runs never idle within %.0f s)", s.sin_reposo, reposo_limite_ms / 1000);
    std::printf("\n");
}

void informar(const char *que, const Serie &s, const Serie &vacia, const Serie &texto)
{
    fila(que, s);
    const double rt = s.t() / texto.t(), rm = s.m() / texto.m(), rr = s.r() / texto.r();
    std::printf("  %-32s %10.2fx %12.2fx %12.2fx   goal <= %.2fx on X11: time %s, memory %s; "
                "once idle <= %.2fx: %s\n",
                "ratio to the window with text", rt, rm, rr, objetivo, cumple(rt), cumple(rm),
                objetivo_reposo, cumple(rr, objetivo_reposo));
    std::printf("  %-32s %10.2fx %12.2fx %12.2fx\n", "ratio to the bare window", s.t() / vacia.t(),
                s.m() / vacia.m(), s.r() / vacia.r());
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

    std::printf("%-34s %12s %14s %14s %12s\n", "medians, exec -> first frame shown", "time",
                "peak RSS", "peak idle 1 s", "idle at +");
    fila("bare Qt Widgets window", vacia);
    fila("the same with one line of text", texto);
    informar("tikora, sign-in form", cliente, vacia, texto);
    informar("tikora, remembered type 4 (buttons)", botones, vacia, texto);

    const double i_texto = instrucciones(RUTA_VACIA, {"--texto", "--salir"});
    if (i_texto <= 0) {
        std::printf("\ninstructions: not counted (valgrind could not be run)\n");
    } else {
        const double i_cliente =
            instrucciones(RUTA_TIKORA, {"--medir-arranque", "--salir-tras-marca"});
        const double i_botones = instrucciones(
            RUTA_TIKORA, {"--medir-arranque", "--salir-tras-marca"}, recordado.c_str());
        std::printf("\ninstructions, exec -> first frame (callgrind, one run each)\n");
        std::printf("%-38s %8.1f M\n", "the window with one line of text", i_texto / 1e6);
        for (const auto &[nombre, cuenta] :
             {std::pair{"tikora, sign-in form", i_cliente},
              std::pair{"tikora, remembered type 4 (buttons)", i_botones}}) {
            const double razon = cuenta / i_texto;
            std::printf("%-38s %8.1f M  %5.2fx   goal <= %.2fx: %s\n", nombre, cuenta / 1e6, razon,
                        objetivo, cuenta > 0 && razon <= objetivo ? "met" : "MISSED");
        }
    }
    std::error_code ignorado;
    std::filesystem::remove_all(carpeta, ignorado);
    return 0;
}
