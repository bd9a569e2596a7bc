// Kills a child that keeps replacing a file (QSaveFile: temporary file, then rename over the
// target) with QProcess::kill() (TerminateProcess, exit code 0xf291) at random moments, and
// records for each kill:
//  - the exit code and status QProcess reports (a killed child must be 0xf291 / CrashExit);
//  - whether the target still changes after QProcess reported the end (read at once, then
//    again 200 ms later): a change means the killed process still ran after its handle was
//    signalled;
//  - temporary files left beside the target.
//
//   corte_proceso [KILLS [espera|renombra]]   parent ("renombra": the child renames back to
//                                             back; "espera": one rename every 2 ms from a
//                                             timer, the child mostly waiting, as a GUI does)
//   corte_proceso --hijo DIR MODE             the child

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

int hijo(const QString &dir, const QString &modo)
{
    // A second thread idle in its event loop, as every Qt GUI program has some.
    QThread otro;
    otro.start();
    const QString objetivo = dir + QStringLiteral("/objetivo.txt");
    qint64 n = 0;
    const auto escribir = [&] {
        QSaveFile f(objetivo);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(++n));
            f.commit();
        }
    };
    escribir();
    std::printf("listo\n");
    std::fflush(stdout);
    if (modo == QStringLiteral("renombra")) {
        for (;;)
            escribir();
    }
    QTimer t;
    QObject::connect(&t, &QTimer::timeout, escribir);
    t.start(2);
    return QCoreApplication::exec();
}

QByteArray leer(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("--hijo"))
        return hijo(args.value(2), args.value(3));

    const int cortes = args.size() > 1 ? args[1].toInt() : 200;
    const QString modo = args.value(2, QStringLiteral("espera"));
    QTemporaryDir dir;
    const QString objetivo = dir.filePath(QStringLiteral("objetivo.txt"));
    int cero = 0, otro_codigo = 0, tarde = 0, sin_listo = 0, con_temporales = 0;
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < cortes; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--hijo"), dir.path(), modo});
        if (!p.waitForReadyRead(10000)) {
            ++sin_listo;
            p.kill();
            p.waitForFinished();
            continue;
        }
        QThread::msleep(QRandomGenerator::global()->bounded(30));
        p.kill();
        if (!p.waitForFinished(10000)) {
            std::printf("kill %d: no end in 10 s\n", i);
            continue;
        }
        const QByteArray antes = leer(objetivo);
        const int codigo = p.exitCode();
        const bool crash = p.exitStatus() == QProcess::CrashExit;
        QThread::msleep(200);
        const QByteArray despues = leer(objetivo);
        if (codigo == 0 && !crash)
            ++cero;
        else if (codigo != 0xf291 || !crash)
            ++otro_codigo;
        if (antes != despues)
            ++tarde;
        const QStringList temporales =
            QDir(dir.path()).entryList({QStringLiteral("objetivo.txt.*")}, QDir::Files);
        if (!temporales.isEmpty()) {
            ++con_temporales;
            for (const QString &t : temporales)
                QFile::remove(dir.filePath(t));
        }
        if ((codigo == 0 && !crash) || antes != despues || (codigo != 0xf291 || !crash))
            std::printf("kill %d: exit code 0x%x %s, target %s then %s\n", i, unsigned(codigo),
                        crash ? "CrashExit" : "NormalExit", antes.constData(),
                        despues.constData());
        std::fflush(stdout);
    }
    std::printf("%s: %d kills in %.1f s: %d reported 0/NormalExit, %d another code, %d with the "
                "target changed after the end was reported, %d leaving a temporary file, %d "
                "children never ready\n",
                qPrintable(modo), cortes, reloj.elapsed() / 1e3, cero, otro_codigo, tarde,
                con_temporales, sin_listo);
    return cero + otro_codigo + tarde > 0 ? 1 : 0;
}
