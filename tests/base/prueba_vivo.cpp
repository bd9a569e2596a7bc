// The routines of a Vigilado run in a checked frame of their own behind the QCoro::Task their
// caller gets: what they give back, what they throw and when they end must be what a plain QCoro
// routine would do, and an object destroyed while its routine waits is never touched again.
#include "base/promesa.h"
#include "base/tarea.h"
#include "base/vivo.h"

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

QCoro::Task<int> leer(Promesa<int> &promesa)
{
    const int valor = co_await promesa;
    co_return valor;
}

QCoro::Task<int> ya(int valor)
{
    co_return valor;
}

QCoro::Task<> nada()
{
    co_return;
}

class Objeto : public QObject, public Vigilado {
public:
    int visto = 0;
    std::unique_ptr<int> bloque = std::make_unique<int>(0);

    // The screen's shape: a request, and the answer kept only while the object lives.
    QCoro::Task<int> doble(Promesa<int> &promesa)
    {
        const auto valor = co_await esperar_vivo(this, leer(promesa));
        if (!valor)
            co_return -1;
        visto = *valor;
        *bloque = *valor;  // a use after free if the object had gone
        co_return 2 * *valor;
    }

    QCoro::Task<> sin_valor(Promesa<int> &promesa)
    {
        const bool vivo = co_await esperar_vivo(this, leer(promesa).then([](int) {}));
        if (vivo)
            ++visto;
    }

    // Ends without suspending.
    QCoro::Task<int> inmediato()
    {
        const auto valor = co_await esperar_vivo(this, ya(7));
        co_return valor.value_or(-1);
    }

    QCoro::Task<int> lanzar()
    {
        // Nothing of the object is touched after the wait.
        co_await sin_vigilar(nada());
        throw std::runtime_error("roto");
    }
};

// A routine that awaits a Vigilado's routine as any QCoro routine would.
QCoro::Task<int> mas_uno(QCoro::Task<int> tarea)
{
    const int valor = co_await std::move(tarea);
    co_return valor + 1;
}

// What a routine threw, caught by its caller (QCoro::waitFor does not hand an exception on).
QCoro::Task<QString> atrapar(QCoro::Task<int> tarea)
{
    try {
        co_await std::move(tarea);
    } catch (const std::runtime_error &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

struct Suelto : QObject {
    QCoro::Task<int> nada() { co_return 0; }
};

// Only a Vigilado's member routines are checked; others keep QCoro's own promise.
static_assert(std::is_same_v<std::coroutine_traits<QCoro::Task<int>, Objeto &>::promise_type,
                             vigilancia::Rutina<int>>);
static_assert(std::is_same_v<std::coroutine_traits<QCoro::Task<>, const Objeto &>::promise_type,
                             vigilancia::Rutina<void>>);
static_assert(std::is_same_v<std::coroutine_traits<QCoro::Task<int>, Suelto &>::promise_type,
                             QCoro::Task<int>::promise_type>);
static_assert(std::is_same_v<std::coroutine_traits<QCoro::Task<int>, Objeto *>::promise_type,
                             QCoro::Task<int>::promise_type>);

}  // namespace

class PruebaVivo : public QObject {
    Q_OBJECT
private slots:
    void entrega_lo_que_devuelve()
    {
        Objeto objeto;
        Promesa<int> promesa;
        QCoro::Task<int> tarea = mas_uno(objeto.doble(promesa));
        QVERIFY(!tarea.isReady());
        promesa.cumplir(21);
        QCOMPARE(QCoro::waitFor(tarea), 43);
        QCOMPARE(objeto.visto, 21);

        QCOMPARE(QCoro::waitFor(objeto.inmediato()), 7);

        Promesa<int> otra;
        QCoro::Task<> sin = objeto.sin_valor(otra);
        otra.cumplir(1);
        QCoro::waitFor(sin);
        QCOMPARE(objeto.visto, 22);
    }

    void objeto_destruido_mientras_espera()
    {
        auto *objeto = new Objeto;
        Promesa<int> promesa;
        Promesa<int> otra;
        QCoro::Task<int> tarea = objeto->doble(promesa);
        QCoro::Task<> sin = objeto->sin_valor(otra);
        delete objeto;
        promesa.cumplir(5);
        otra.cumplir(5);
        QCOMPARE(QCoro::waitFor(tarea), -1);
        QCoro::waitFor(sin);
    }

    void lo_que_lanza_llega_a_quien_espera()
    {
        Objeto objeto;
        QCOMPARE(QCoro::waitFor(atrapar(objeto.lanzar())), u"roto");
    }

    // Nobody waits: the routine still runs to its end, and its frames go (the leak checker of a
    // sanitizer build sees any that stays).
    void sin_nadie_que_espere()
    {
        Objeto objeto;
        Promesa<int> promesa;
        sin_esperar(objeto.doble(promesa));
        promesa.cumplir(4);
        QTRY_COMPARE(objeto.visto, 4);
        sin_esperar(objeto.lanzar());
    }
};

QTEST_GUILESS_MAIN(PruebaVivo)
#include "prueba_vivo.moc"
