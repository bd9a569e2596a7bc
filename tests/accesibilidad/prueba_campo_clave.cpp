// The password field as a screen reader meets it: every accessibility event of the field and
// everything its interface tells, caught on the way to the platform's bridge while the field is
// typed in, edited and filled by the program, holds mask characters only.
#include "ingreso/home.h"
#include "nucleo/claves.h"
#include "nucleo/tipo_checador.h"
#include "pantallas_prueba.h"
#include "shell/campo_clave.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Visto {
    QAccessible::Event tipo;
    QString texto;  // what an event or a query of the interface gave
    QString donde;
};

QList<Visto> vistos;

void anotar(QAccessible::Event tipo, const QString &texto, const QString &donde)
{
    vistos.append({tipo, texto, donde});
}

// What a screen reader could ask the field's interface for, at every offset and boundary.
void preguntar(QAccessibleInterface *a, QAccessible::Event tipo)
{
    anotar(tipo, a->text(QAccessible::Value), u"valor"_s);
    anotar(tipo, a->text(QAccessible::Name), u"nombre"_s);
    QAccessibleTextInterface *t = a->textInterface();
    if (!t) {
        anotar(tipo, u"(sin interfaz de texto)"_s, u"texto"_s);
        return;
    }
    const int n = t->characterCount();
    anotar(tipo, t->text(0, n), u"texto"_s);
    for (int i = -2; i <= n; ++i) {
        for (const auto limite : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                  QAccessible::LineBoundary, QAccessible::NoBoundary}) {
            int inicio = 0, fin = 0;
            anotar(tipo, t->textAtOffset(i, limite, &inicio, &fin), u"en"_s);
            anotar(tipo, t->textBeforeOffset(i, limite, &inicio, &fin), u"antes"_s);
            anotar(tipo, t->textAfterOffset(i, limite, &inicio, &fin), u"despues"_s);
        }
    }
}

// Installed first: the field's masking puts itself in front of it, so this sees what the bridge
// would be given.
void capturar(QAccessibleEvent *evento)
{
    if (!qobject_cast<CampoClave *>(evento->object()))
        return;
    const auto tipo = evento->type();
    anotar(tipo, QString(), u"evento"_s);
    switch (tipo) {
    case QAccessible::TextInserted:
        anotar(tipo, static_cast<QAccessibleTextInsertEvent *>(evento)->textInserted(),
               u"insertado"_s);
        break;
    case QAccessible::TextRemoved:
        anotar(tipo, static_cast<QAccessibleTextRemoveEvent *>(evento)->textRemoved(),
               u"quitado"_s);
        break;
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(evento);
        anotar(tipo, e->textRemoved(), u"quitado"_s);
        anotar(tipo, e->textInserted(), u"insertado"_s);
        break;
    }
    default: break;
    }
    if (QAccessibleInterface *a = evento->accessibleInterface())
        preguntar(a, tipo);
}

// Every text seen that holds a character other than the mark (the name aside).
QStringList delatores(QChar marca)
{
    QStringList malos;
    for (const Visto &v : std::as_const(vistos)) {
        if (v.donde == u"nombre")
            continue;
        for (const QChar c : v.texto) {
            if (c != marca) {
                malos << u"%1 %2: \"%3\""_s.arg(int(v.tipo), 0, 16).arg(v.donde, v.texto);
                break;
            }
        }
    }
    return malos;
}

// The marks the text-changed events of the field carried, in order.
QString insertados()
{
    QString todo;
    for (const Visto &v : std::as_const(vistos))
        if (v.donde == u"insertado")
            todo += v.texto;
    return todo;
}

using Paso = std::function<void(QLineEdit *)>;

struct Caso {
    const char *nombre;
    Paso paso;
    int marcas_insertadas;  // how many marks the insertions told, one per character put in
};

const QList<Caso> &casos()
{
    static const QList<Caso> lista{
        {"tecleo", [](QLineEdit *c) { QTest::keyClicks(c, u"sec9 t"_s); }, 6},
        {"retroceso y suprimir",
         [](QLineEdit *c) {
             QTest::keyClicks(c, u"abcd"_s);
             QTest::keyClick(c, Qt::Key_Backspace);
             QTest::keyClick(c, Qt::Key_Home);
             QTest::keyClick(c, Qt::Key_Delete);
             QTest::keyClick(c, Qt::Key_Backspace, Qt::ControlModifier);
         },
         4},
        {"seleccion reemplazada",
         [](QLineEdit *c) {
             QTest::keyClicks(c, u"abc"_s);
             QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(c, u"xy"_s);
             QTest::keyClick(c, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(c, Qt::Key_Z, Qt::ControlModifier);
         },
         5},
        {"pegado",
         [](QLineEdit *c) {
             QGuiApplication::clipboard()->setText(u"pegada"_s);
             QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
         },
         6},
        {"puesto por el programa",
         [](QLineEdit *c) {
             c->setText(u"clave"_s);
             c->setText(u"otra"_s);
             c->insert(u"mas"_s);
             c->clear();
         },
         12},
    };
    return lista;
}

}  // namespace

class PruebaCampoClave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { vistos.clear(); }

    void nada_sin_enmascarar_data();
    void nada_sin_enmascarar();
    void interfaz_de_contrasena();
    void foco_por_tabulador();
    void pantalla_de_ingreso();
};

void PruebaCampoClave::initTestCase()
{
    // As a screen reader's bridge does when one is listening: without it Qt sends no event.
    QPlatformAccessibility *plataforma =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(plataforma);
    plataforma->setActive(true);
    QVERIFY(QAccessible::isActive());
    QAccessible::installUpdateHandler(capturar);
    CampoClave::enmascarar_eventos();
}

void PruebaCampoClave::nada_sin_enmascarar_data()
{
    QTest::addColumn<int>("caso");
    for (int i = 0; i < casos().size(); ++i)
        QTest::newRow(casos()[i].nombre) << i;
}

void PruebaCampoClave::nada_sin_enmascarar()
{
    QFETCH(int, caso);
    QWidget ventana;
    auto *columna = new QVBoxLayout(&ventana);
    auto *campo = new CampoClave(&ventana);
    campo->setAccessibleName(u"Contraseña"_s);
    columna->addWidget(campo);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    campo->setFocus();

    casos()[caso].paso(campo);

    QCOMPARE(delatores(campo->marca()), QStringList());
    // A screen reader still hears each character go in, as a mark.
    QCOMPARE(insertados(), QString(casos()[caso].marcas_insertadas, campo->marca()));
}

// What a screen reader is told of the field: a password field with its name, whose value counts
// the characters without telling them.
void PruebaCampoClave::interfaz_de_contrasena()
{
    CampoClave campo;
    campo.setAccessibleName(u"Contraseña"_s);
    campo.setText(u"abc"_s);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&campo);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::EditableText);
    QVERIFY(a->state().passwordEdit);
    QVERIFY(a->state().editable);
    QCOMPARE(a->text(QAccessible::Name), u"Contraseña"_s);
    QCOMPARE(a->text(QAccessible::Value), QString(3, campo.marca()));
    QVERIFY(a->textInterface());
    QCOMPARE(a->textInterface()->characterCount(), 3);
    // No one sets the password through the interface.
    QVERIFY(!a->editableTextInterface());
    QVERIFY(campo.marca() != u'a' && !campo.marca().isNull());
}

// Tab into the field: the focus is told first. (Qt's line edit selects its text on the way in;
// told before the focus, that selection takes a screen reader's focus silently.)
void PruebaCampoClave::foco_por_tabulador()
{
    QWidget ventana;
    auto *columna = new QVBoxLayout(&ventana);
    auto *antes = new QLineEdit(&ventana);
    auto *campo = new CampoClave(&ventana);
    campo->setText(u"abc"_s);
    columna->addWidget(antes);
    columna->addWidget(campo);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    antes->setFocus();
    vistos.clear();
    QTest::keyClick(antes, Qt::Key_Tab);
    QVERIFY(campo->hasFocus());
    QVERIFY(!vistos.isEmpty());
    QCOMPARE(vistos.first().tipo, QAccessible::Focus);
    // Once in, moving the caret is told again.
    vistos.clear();
    QTest::keyClick(campo, Qt::Key_Home);
    QVERIFY(std::any_of(vistos.cbegin(), vistos.cend(),
                        [](const Visto &v) { return v.tipo == QAccessible::TextCaretMoved; }));
}

// The sign-in screen's own field: the remembered password it is filled with and what is typed
// after it are masked alike.
void PruebaCampoClave::pantalla_de_ingreso()
{
    PantallasPrueba e;
    for (const TipoChecador &tipo : tipos_checador)
        e.registrar_pagina_vacia(tipo.ruta.toString());
    e.guardar(Clave::correo, u"ana"_s);
    e.guardar(Clave::idempresa, u"DEMO"_s);
    e.credenciales.valor = u"guardada"_s;
    auto *home = e.abrir<Home>(u"/home"_s);
    QVERIFY(home);
    QTRY_VERIFY(!home->estado().cargando);
    auto *pass = e.hijo<CampoClave>(u"pass"_s);
    QVERIFY(pass);
    QCOMPARE(pass->text(), u"guardada"_s);
    e.ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.ventana));
    pass->setFocus();
    QTest::keyClick(pass, Qt::Key_End);
    QTest::keyClicks(pass, u"xyz"_s);
    QCOMPARE(pass->text(), u"guardadaxyz"_s);
    QCOMPARE(delatores(pass->marca()), QStringList());
    QCOMPARE(insertados(), QString(11, pass->marca()));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(pass);
    QCOMPARE(a->text(QAccessible::Name), u"Contraseña"_s);
    QVERIFY(a->state().passwordEdit);
}

QTEST_MAIN(PruebaCampoClave)
#include "prueba_campo_clave.moc"
