// Upload benchmark: a photo file of 20 MiB sent through Servicio::multipart, as a registration
// with a photo sends it, to a loopback server that reads and discards the body. The client runs
// in a process of its own, so that its peak resident memory (VmHWM) is its alone: after a warm-up
// upload of a small file (the network module, its thread and buffers in place) the peak is reset
// to the current resident size, the big file is sent, and the growth of the peak is printed.
//
//   bench_subida [MiB] [server MiB/s]   (default 20, and a server that reads as fast as it can;
//                                        a rate makes it read at most that fast, like a slow link)

#include "cabecera.h"
#include "nucleo/configuracion.h"
#include "red/servicio.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// ------------------------------------------------------------------ the client (its own process)

double kib_de(const char *campo)
{
    // The status file is opened anew at each call, since its figures change while the process
    // runs. `campo` carries its colon, as in "VmRSS:", so that a longer field name can't match;
    // strtod then skips the blanks after it and stops at the unit. A field that isn't there gives
    // -1.
    std::ifstream estado("/proc/self/status");
    const size_t largo = std::strlen(campo);
    for (std::string linea; std::getline(estado, linea);)
        if (linea.compare(0, largo, campo) == 0)
            return std::strtod(linea.c_str() + largo, nullptr);
    return -1;
}

// Resets VmHWM to the current resident size (Linux 4.0+); false when the kernel refused.
bool reiniciar_pico()
{
    std::ofstream limpiar("/proc/self/clear_refs");
    limpiar << "5";
    // Without the flush the "5" could still sit in the stream's buffer when the state is tested,
    // and a refusal by the kernel would go unseen.
    limpiar.flush();
    return bool(limpiar);
}

// A coroutine with reference parameters: the service, the URL and the path must outlive the task.
// They do here, because `una` waits for the task to end before it returns.
QCoro::Task<Resultado> subir(Servicio &servicio, const QUrl &url, const QString &archivo)
{
    const Campos campos{{u"value1"_s, u"101"_s},      {u"value2"_s, u"19.4326"_s},
                        {u"value3"_s, u"-99.1332"_s}, {u"value4"_s, u"1"_s},
                        {u"value5"_s, u""_s},         {u"value6"_s, u"11"_s},
                        {u"value7"_s, u"1"_s}};
    co_return co_await servicio.multipart(url, campos, archivo, std::nullopt,
                                          std::chrono::seconds(90));
}

// Expects argv as main's execl lays it out: the URL in 2, the big file in 3, the small one in 4.
// The caller has checked that argc is 5.
int cliente(int argc, char **argv)
{
    QCoreApplication aplicacion(argc, argv);
    const QUrl url(QString::fromLocal8Bit(argv[2]));
    const QString grande = QString::fromLocal8Bit(argv[3]);
    const QString pequeno = QString::fromLocal8Bit(argv[4]);
    Configuracion configuracion;
    Servicio servicio(configuracion);

    // Blocks until the upload ends, running the event loop meanwhile. Only status 200 with the
    // text "1", which is what `atender` writes, counts as success, so a failed upload is never
    // measured.
    const auto una = [&](const QString &archivo) {
        const Resultado r = QCoro::waitFor(subir(servicio, url, archivo));
        if (!r) {
            std::fprintf(stderr, "upload failed: %s\n", qPrintable(r.error()));
            return false;
        }
        if (r->estado != 200 || r->texto != u"1"_s) {
            std::fprintf(stderr, "unexpected answer %d %s\n", r->estado, qPrintable(r->texto));
            return false;
        }
        return true;
    };
    for (int i = 0; i < 3; ++i) {
        if (!una(pequeno))
            return 1;
    }

    // The reset comes after the warm-up and before both readings, so the growth is counted from
    // the resident size. If it is refused, `pico_antes` is the highest peak so far, and only
    // growth beyond that shows.
    const bool reiniciado = reiniciar_pico();
    const double rss_antes = kib_de("VmRSS:");
    const double pico_antes = kib_de("VmHWM:");
    QElapsedTimer reloj;
    reloj.start();
    if (!una(grande))
        return 1;
    const double ms = double(reloj.nsecsElapsed()) / 1e6;
    const double pico_despues = kib_de("VmHWM:");
    const double mib = double(std::filesystem::file_size(grande.toStdString())) / (1024.0 * 1024.0);

    std::printf("file uploaded: %.1f MiB in %.0f ms (%.0f MiB/s), loopback\n", mib, ms,
                mib / (ms / 1000));
    std::printf("client resident before: %.1f MiB; peak before: %.1f MiB%s\n", rss_antes / 1024,
                pico_antes / 1024, reiniciado ? " (reset to the resident size)" : "");
    std::printf("client peak after:      %.1f MiB\n", pico_despues / 1024);
    // The fields are in kB: a peak going from 20480 to 22528 gives 2.00 MiB, which is already
    // MISSED, as the limit is strict.
    const double crecimiento = (pico_despues - pico_antes) / 1024;
    std::printf("growth of the peak:     %.2f MiB   goal < 2 MiB: %s\n", crecimiento,
                crecimiento < 2 ? "met" : "MISSED");
    // A missed goal is only printed; the exit status tells whether the uploads worked.
    return 0;
}

// ------------------------------------------------------------------ the server (this process)

std::atomic<long long> recibidos{0};
// A plain double is enough: main sets it before any server thread starts, and the threads only
// read it.
double ritmo_mib = 0;  // the server's reading rate; 0 for as fast as it can

// One connection: requests with a Content-Length body, read and dropped, each answered "1".
void atender(int conexion)
{
    std::vector<char> bloque(1 << 16);
    std::string cabeceras;
    for (;;) {
        size_t fin;
        // A read may end in the middle of the headers or bring part of the body with them, so the
        // search runs over all that has been gathered.
        while ((fin = cabeceras.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = read(conexion, bloque.data(), bloque.size());
            if (n <= 0) {
                close(conexion);
                return;
            }
            cabeceras.append(bloque.data(), size_t(n));
        }
        long long largo = 0;
        std::string minusculas = cabeceras.substr(0, fin);
        for (char &c : minusculas)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Searched in the lowercased copy because header names ignore case; 15 is the length of
        // "content-length:". Without the header the body counts as empty.
        if (const size_t i = minusculas.find("content-length:"); i != std::string::npos)
            largo = std::atoll(minusculas.c_str() + i + 15);
        // Part of the body may have come with the headers: with `fin` 200, 1000 bytes gathered and
        // a length of 5000, 796 are already here and 4204 are left to read.
        long long faltan = largo - (long long)(cabeceras.size() - fin - 4);
        cabeceras.erase(0, std::min(cabeceras.size(), fin + 4 + size_t(largo)));
        const auto inicio = std::chrono::steady_clock::now();
        const long long total = faltan;
        while (faltan > 0) {
            const ssize_t n =
                read(conexion, bloque.data(), size_t(std::min<long long>(faltan, bloque.size())));
            if (n <= 0) {
                close(conexion);
                return;
            }
            faltan -= n;
            // Each deadline is reckoned from the start, not from the last read, so delays don't
            // add up: at 2 MiB/s, the first 1 MiB read here is due at 0.5 s. A late thread doesn't
            // sleep at all.
            if (ritmo_mib > 0)
                std::this_thread::sleep_until(
                    inicio
                    + std::chrono::duration<double>(double(total - faltan)
                                                    / (ritmo_mib * 1024 * 1024)));
        }
        // Counted before the answer is written, so the total is complete once the client has its
        // answer and exits.
        recibidos += largo;
        static const char respuesta[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; "
                                        "charset=utf-8\r\nContent-Length: 1\r\n\r\n1";
        if (write(conexion, respuesta, sizeof respuesta - 1) < 0) {
            close(conexion);
            return;
        }
    }
}

// The fixed seed gives the same bytes in every run. Blocks are 64 KiB and the last is cut to what
// is left, so the 4096-byte file takes part of one.
void escribir(const std::string &ruta, long long bytes)
{
    std::ofstream archivo(ruta, std::ios::binary);
    std::mt19937_64 azar(7);
    std::vector<std::uint64_t> bloque(8192);
    for (long long escritos = 0; escritos < bytes;) {
        for (auto &x : bloque)
            x = azar();
        const long long n = std::min<long long>(bytes - escritos, (long long)(bloque.size() * 8));
        archivo.write(reinterpret_cast<const char *>(bloque.data()), n);
        escritos += n;
    }
}

}  // namespace

// A bench without memory or threads has nothing to measure: a throw out of main ends it.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--cliente") == 0 && argc == 5)
        return cliente(argc, argv);

    const long long mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    ritmo_mib = argc > 2 ? std::max(0.0, std::atof(argv[2])) : 0;
    cabecera::escribir(stdout, "none (no window)",
                       std::to_string(mib) + " MiB photo file, after a warm-up upload");
    char plantilla[] = "/tmp/tikora-subida-XXXXXX";
    const char *carpeta = mkdtemp(plantilla);
    if (!carpeta)
        return 1;
    const std::string grande = std::string(carpeta) + "/foto_grande.jpg";
    const std::string pequeno = std::string(carpeta) + "/foto_pequena.jpg";
    escribir(grande, mib * 1024 * 1024);
    escribir(pequeno, 4096);

    const int servidor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    // Port 0 lets the system choose a free one; getsockname then puts it in `direccion`, from
    // which the URL is built.
    if (servidor < 0
        || bind(servidor, reinterpret_cast<sockaddr *>(&direccion), sizeof direccion) != 0
        || listen(servidor, 8) != 0
        || getsockname(servidor, reinterpret_cast<sockaddr *>(&direccion), &largo) != 0) {
        std::fprintf(stderr, "no loopback port\n");
        return 1;
    }
    std::thread([servidor] {
        for (;;) {
            const int conexion = accept(servidor, nullptr, nullptr);
            if (conexion < 0)
                return;
            std::thread(atender, conexion).detach();
        }
    }).detach();

    const std::string url =
        "http://127.0.0.1:" + std::to_string(ntohs(direccion.sin_port)) + "/subir";
    // Lines still buffered here would otherwise come out after the client's own when stdout is not
    // a terminal.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(servidor);
        // A fresh image of the same program: the memory this process used to make the files and
        // serve them doesn't enter the client's peak.
        execl("/proc/self/exe", argv[0], "--cliente", url.c_str(), grande.c_str(), pequeno.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    std::printf("bytes of request bodies the server read: %lld", recibidos.load());
    if (ritmo_mib > 0)
        std::printf(", at most %.1f MiB/s", ritmo_mib);
    std::printf("\n");
    std::error_code ignorado;
    std::filesystem::remove_all(carpeta, ignorado);
    // Passes on the client's status; a client ended by a signal gives 1.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : 1;
}
