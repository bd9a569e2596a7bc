// Start-up benchmark: time from exec() to the first painted frame of the sign-in form, and the
// peak resident memory at that moment, for the client and for a bare Qt Widgets window, run
// alternately. Prints medians and ratios, and which camera/location modules were loaded by then.
// The same for a remembered user of clock type 4 (no photo, no location), whose start ends with the
// "Entrada" and "Salida" buttons painted: neither the camera nor the location module may be loaded
// for that user.
//
//   bench_arranque [runs]      (default 15; QT_QPA_PLATFORM defaults to offscreen without DISPLAY)

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Medida {
    double ms = 0;
    double mib = 0;
    std::set<std::string> modulos;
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
std::set<std::string> modulos_cargados(pid_t pid, const char *const (&buscados)[N])
{
    std::set<std::string> hallados;
    std::ifstream mapas("/proc/" + std::to_string(pid) + "/maps");
    for (std::string linea; std::getline(mapas, linea);)
        for (const char *b : buscados)
            if (linea.find(b) != std::string::npos)
                hallados.insert(linea.substr(linea.find('/')));
    return hallados;
}

const char *const de_dispositivos[] = {"tikora_dispositivos", "libQt6Multimedia",
                                       "libQt6Positioning",   "libgst",
                                       "plugins/multimedia",  "plugins/position"};
const char *const de_red[] = {"tikora_red", "libQt6Network"};

// Starts the program and waits for its line `linea`; the figures are read at that moment.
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

    Medida medida;
    std::string leido;
    char bloque[4096];
    for (;;) {
        const ssize_t n = read(tubo[0], bloque, sizeof bloque);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        leido.append(bloque, static_cast<size_t>(n));
        if (leido.find(linea + "\n") != std::string::npos) {
            medida.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                    .count();
            medida.mib = pico_mib(pid);
            medida.modulos = modulos_cargados(pid, de_dispositivos);
            medida.red = modulos_cargados(pid, de_red);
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

}  // namespace

int main(int argc, char **argv)
{
    const int vueltas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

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

    std::vector<double> t_cliente, m_cliente, t_vacia, m_vacia, t_texto, m_texto, t_botones,
        m_botones;
    std::set<std::string> modulos, modulos_botones, red_botones;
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
        t_cliente.push_back(c.ms);
        m_cliente.push_back(c.mib);
        t_vacia.push_back(v.ms);
        m_vacia.push_back(v.mib);
        t_texto.push_back(t.ms);
        m_texto.push_back(t.mib);
        modulos.insert(c.modulos.begin(), c.modulos.end());
        t_botones.push_back(b.ms);
        m_botones.push_back(b.mib);
        modulos_botones.insert(b.modulos.begin(), b.modulos.end());
        red_botones.insert(b.red.begin(), b.red.end());
    }

    const double tc = mediana(t_cliente), tv = mediana(t_vacia);
    const double mc = mediana(m_cliente), mv = mediana(m_vacia);
    const char *plataforma = std::getenv("QT_QPA_PLATFORM");
    std::printf("runs: %d (platform %s)\n", vueltas, plataforma ? plataforma : "default");
    std::printf("%-28s %12s %14s\n", "", "first frame", "peak RSS");
    std::printf("%-28s %9.1f ms %10.1f MiB\n", "tikora (sign-in form)", tc, mc);
    std::printf("%-28s %9.1f ms %10.1f MiB\n", "bare Qt Widgets window", tv, mv);
    std::printf("%-28s %10.2fx %12.2fx   (targets: <= 1.40x, <= 1.30x)\n", "ratio", tc / tv,
                mc / mv);
    const double tt = mediana(t_texto), mt = mediana(m_texto);
    std::printf("%-28s %9.1f ms %10.1f MiB\n", "bare window, one line of text", tt, mt);
    std::printf("%-28s %10.2fx %12.2fx\n", "ratio to that", tc / tt, mc / mt);
    if (modulos.empty()) {
        std::printf("camera/location modules loaded before the form was shown: none\n");
    } else {
        std::printf("camera/location modules loaded before the form was shown:\n");
        for (const auto &m : modulos)
            std::printf("  %s\n", m.c_str());
    }

    const double tb = mediana(t_botones), mb = mediana(m_botones);
    std::printf("\n%-28s %9.1f ms %10.1f MiB\n", "tikora, remembered type 4", tb, mb);
    std::printf("%-28s\n", "  (Entrada and Salida drawn)");
    std::printf("%-28s %10.2fx %12.2fx   (target: <= 1.50x)\n", "ratio to the bare window", tb / tv,
                mb / mv);
    const auto listar = [](const char *que, const std::set<std::string> &hallados) {
        std::printf("%s: %s\n", que, hallados.empty() ? "none" : "");
        for (const auto &m : hallados)
            std::printf("  %s\n", m.c_str());
    };
    listar("camera/location modules loaded before the buttons were drawn", modulos_botones);
    listar("network modules loaded before the buttons were drawn", red_botones);
    std::error_code ignorado;
    std::filesystem::remove_all(carpeta, ignorado);
    return 0;
}
