/*
 * Shows one month as a grid of days and turns taps, drags, keys and screen reader actions into
 * page turns, moves of the keyboard's day or the tocado() signal. After construction, ir_a() is
 * the one place that changes the page and the keyboard's day; the other methods work out a target
 * and pass it there. Painting, hit tests and the accessible tree all measure from primera_celda()
 * and semanas(), so the three describe the same grid. TablaMes builds that tree on demand and
 * drops the cells and the title of a page once another is shown.
 */
#include "registros/mes_calendario.h"
#include "shell/estilo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleHints>
#include <QToolButton>

#include <array>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int alto_cabeza = 64;  // the title between the arrows
constexpr int alto_semana = 32;  // the weekday names
constexpr int filas = 6;         // the most weeks a month spans; shorter months leave room below
constexpr int umbral_arrastre = 24;  // a horizontal move beyond this is a drag, not a tap
// A drag that ends between the two limits, say at 30 pixels, does nothing: it is too long for a
// tap and too short to turn the page.
constexpr int arrastre_pagina = 48;  // a drag at least this long changes the page

const QColor negro(Qt::black);
const QColor tenue(0xdb, 0xdb, 0xdb);  // inert days: no contrast asked of them

// A fixed locale, built on first use, so the painted names do not follow the language of the
// system.
const QLocale &ingles()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// What a screen reader says is Spanish, like the rest of the interface; the page shows English.
const QLocale &espanol()
{
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

QString dia_hablado(QDate dia)
{
    return espanol().toString(dia, u"dddd, d 'de' MMMM 'de' yyyy");
}

QString semana_hablada(int columna)
{
    // dayName: Monday 1 ... Sunday 7; column 0 is Sunday.
    return espanol().dayName(columna == 0 ? 7 : columna, QLocale::LongFormat);
}

QDate primero_del_mes(QDate dia)
{
    return QDate(dia.year(), dia.month(), 1);
}

// A chevron button in the page's title row.
class Flecha : public QToolButton {
public:
    Flecha(bool derecha, QWidget *parent) : QToolButton(parent), derecha_(derecha)
    {
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAutoRaise(true);
    }

protected:
    // Replaces the whole drawing of QToolButton, so hover, keyboard focus and the disabled state
    // show only because they are painted here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circulo = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 15));
            p.drawEllipse(circulo);
        }
        if (hasFocus()) {
            // A ring, not a tint: a faint disc on white is well below the 3:1 a focus mark needs.
            p.setPen(QPen(MesCalendario::color_anillo, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circulo.adjusted(1, 1, -1, -1));
        }
        QPainterPath trazo;
        const QPointF c = QRectF(rect()).center();
        // The sign mirrors the chevron: with 1 its tip is 4 pixels left of the centre, with -1 it
        // is 4 pixels right.
        const qreal s = derecha_ ? -1 : 1;
        trazo.moveTo(c.x() + 3 * s, c.y() - 7);
        trazo.lineTo(c.x() - 4 * s, c.y());
        trazo.lineTo(c.x() + 3 * s, c.y() + 7);
        p.setPen(
            QPen(isEnabled() ? negro : tenue, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trazo);
    }

private:
    bool derecha_;
};

// ---------------------------------------------------------------------------------------------
// What a screen reader sees of the page. A painted control has no children of its own, so the
// table, its headers and cells are given here: the children of the table are the seven weekday
// headers (first, so that a header's index is its column), the days of the page row by row, the
// month's title, and then the two arrow buttons (real widgets).

constexpr int columnas = 7;
constexpr int primera_accesible = columnas;  // the index of the page's first day among the children

// What the headers, the title and the days share: no object of their own, the table as parent.
class HijoMes : public QAccessibleInterface {
public:
    explicit HijoMes(MesCalendario *mes) : mes_(mes) {}

    // A screen reader may still hold this interface when the widget is gone. The QPointer is null
    // by then, and the other methods must test it before using mes_.
    bool isValid() const override { return !mes_.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        QAccessibleInterface *tabla = parent();
        return tabla ? tabla->window() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return mes_ ? QAccessible::queryAccessibleInterface(mes_.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid() || !mes_->isVisible())
            return {};
        const QRect r = caja();
        // Callers expect screen coordinates, while caja() answers in those of the widget.
        return QRect(mes_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !mes_ || !mes_->isVisible();
        return s;
    }
    MesCalendario *mes() const { return mes_.data(); }

protected:
    virtual QRect caja() const = 0;  // in the page's coordinates
    QPointer<MesCalendario> mes_;
};

// Names and columns are the same on every page, so the headers are kept when the page changes,
// unlike the title and the cells.
class EncabezadoSemana : public HijoMes {
public:
    EncabezadoSemana(MesCalendario *mes, int columna) : HijoMes(mes), columna_(columna) {}
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? semana_hablada(columna_) : QString();
    }
    int columna() const { return columna_; }

protected:
    QRect caja() const override { return mes_->caja_semana(columna_); }

private:
    int columna_;
};

// The month's title; one per page, so that a cached name is never stale.
class TituloMes : public HijoMes {
public:
    TituloMes(MesCalendario *mes, QDate pagina) : HijoMes(mes), pagina_(pagina) {}
    bool isValid() const override { return HijoMes::isValid() && mes_->mes() == pagina_; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? espanol().toString(pagina_, u"MMMM 'de' yyyy") : QString();
    }

protected:
    QRect caja() const override { return mes_->caja_titulo(); }

private:
    QDate pagina_;
};

// A day of the page; valid while its page is shown.
class CeldaDia : public HijoMes,
                 public QAccessibleTableCellInterface,
                 public QAccessibleActionInterface {
public:
    CeldaDia(MesCalendario *mes, QDate dia) : HijoMes(mes), dia_(dia) {}

    QDate dia() const { return dia_; }
    // caja_de() gives an empty box for a day that is not on the page, which makes a cell left over
    // from another page invalid.
    bool isValid() const override { return HijoMes::isValid() && !mes_->caja_de(dia_).isEmpty(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return dia_hablado(dia_);
        if (t == QAccessible::Description && dia_ == mes_->hoy())
            return u"hoy"_s;
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = HijoMes::state();
        if (!isValid())
            return s;
        const bool en_rango = mes_->en_rango(dia_);
        // A day out of range is still a cell, so the grid has no holes, but it is disabled, takes
        // no focus and offers no actions.
        s.disabled = !en_rango;
        s.focusable = en_rango;
        s.selectable = en_rango;
        s.focused = en_rango && mes_->hasFocus() && mes_->foco() == dia_;
        s.selected = isSelected();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The casts matter because the result is a void pointer: with several base classes, each
        // interface sits at its own address inside the object.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // The selected day is the one with the dark blue disc: a day of the month shown.
    bool isSelected() const override
    {
        return isValid() && dia_ == mes_->seleccionado()
               && mes_->aspecto(dia_).clase == MesCalendario::Clase::del_mes;
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *tabla = parent();
        if (!isValid() || !tabla)
            return {};
        return {tabla->child(columnIndex())};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return indice() % columnas; }
    int rowIndex() const override { return indice() / columnas; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    QStringList actionNames() const override
    {
        if (!isValid() || !mes_->en_rango(dia_))
            return {};
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString &accion) override
    {
        if (!isValid() || !mes_->en_rango(dia_))
            return;
        // A new page takes this cell with it: nothing of it is used after the action.
        MesCalendario *mes = mes_;
        const QDate dia = dia_;
        if (accion == pressAction()) {
            // Like a tap: a grey day does not turn the page.
            emit mes->tocado(dia);
        } else if (accion == setFocusAction()) {
            // Focus comes first: mover_foco() ends in avisar_foco(), which says nothing while the
            // control lacks the keyboard.
            mes->setFocus(Qt::OtherFocusReason);
            mes->mover_foco(dia);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    QRect caja() const override { return mes_->caja_de(dia_); }

private:
    // Cells are counted row by row from the page's first. On the page of March 2024, which starts
    // on 25 February, 10 March has index 14: column 0 of row 2.
    int indice() const { return isValid() ? int(mes_->primera_celda().daysTo(dia_)) : -1; }
    QDate dia_;
};

// The accessible table, which makes the headers, cells and title and keeps them by id. On a page
// of five weeks the headers are children 0 to 6, the days 7 to 41, the title 42, and the arrows
// follow from 43. child(), indexOfChild() and the events sent by MesCalendario must all keep to
// this order.
class TablaMes : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TablaMes(MesCalendario *mes) : QAccessibleWidget(mes, QAccessible::Table) {}
    ~TablaMes() override
    {
        // The children were registered by hand and have no object whose end would remove them, so
        // they are deleted here by id.
        olvidar_pagina();
        for (QAccessible::Id id : encabezados_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    MesCalendario *mes() const { return static_cast<MesCalendario *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override
    {
        return primera_accesible + dias() + 1 + QAccessibleWidget::childCount();
    }
    QAccessibleInterface *child(int indice) const override
    {
        if (indice < 0)
            return nullptr;
        if (indice < columnas)
            return encabezado(indice);
        // The index is reduced group by group. With five weeks, 42 becomes 35 after the headers
        // and 0 after the days, which is the title; 43 becomes child 0 of the base class.
        indice -= primera_accesible;
        if (indice < dias())
            return celda(mes()->primera_celda().addDays(indice));
        indice -= dias();
        if (indice == 0)
            return titulo();
        return QAccessibleWidget::child(indice - 1);
    }
    int indexOfChild(const QAccessibleInterface *hijo) const override
    {
        if (!hijo)
            return -1;
        // The painted children are sorted out first: the base class knows only the real widgets.
        if (auto *h = dynamic_cast<const HijoMes *>(hijo)) {
            // A child of another calendar, or of a page no longer shown, has no index here.
            if (h->mes() != mes() || !h->isValid())
                return -1;
            if (auto *e = dynamic_cast<const EncabezadoSemana *>(h))
                return e->columna();
            if (auto *c = dynamic_cast<const CeldaDia *>(h))
                return primera_accesible + int(mes()->primera_celda().daysTo(c->dia()));
            return primera_accesible + dias();  // the title
        }
        const int i = QAccessibleWidget::indexOfChild(hijo);
        return i < 0 ? -1 : primera_accesible + dias() + 1 + i;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The arrows are real widgets, so the base class finds them; whatever it does not find is
        // looked up among the painted boxes.
        if (QAccessibleInterface *flecha = QAccessibleWidget::childAt(x, y))
            return flecha;
        // x and y are screen coordinates, and the boxes are in the widget's own.
        const QPoint punto = mes()->mapFromGlobal(QPoint(x, y));
        if (const QDate dia = mes()->dia_en(punto); dia.isValid())
            return celda(dia);
        for (int c = 0; c < columnas; ++c)
            if (mes()->caja_semana(c).contains(punto))
                return encabezado(c);
        return mes()->caja_titulo().contains(punto) ? titulo() : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // The keyboard focus belongs to the widget as a whole, and foco() alone tells which day
        // has it, so that day's cell is given as the focused child.
        if (mes()->hasFocus())
            return celda(mes()->foco());
        return QAccessibleWidget::focusChild();
    }

    // The table.
    QAccessibleInterface *caption() const override { return titulo(); }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int fila, int columna) const override
    {
        // Without the column test, column 7 would quietly give the first day of the next row.
        if (fila < 0 || fila >= mes()->semanas() || columna < 0 || columna >= columnas)
            return nullptr;
        return celda(mes()->primera_celda().addDays(fila * columnas + columna));
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        // At most one day is selected. Off the page it has no cell, and as a grey day of a
        // neighbouring month its cell does not count as selected: both give an empty list.
        QAccessibleInterface *c = celda(mes()->seleccionado());
        if (c && c->tableCellInterface()->isSelected())
            return {c};
        return {};
    }
    QString columnDescription(int columna) const override { return semana_hablada(columna); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return columnas; }
    int rowCount() const override { return mes()->semanas(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    int dias() const { return mes()->semanas() * columnas; }

    // Puts the interface in Qt's cache, which keeps it until deleteAccessibleInterface() is called
    // with the id returned here.
    static QAccessible::Id registrar(QAccessibleInterface *iface)
    {
        return QAccessible::registerAccessibleInterface(iface);
    }

    QAccessibleInterface *encabezado(int columna) const
    {
        // A reference, so the new id is stored in the array; 0 means that the header has not been
        // made yet.
        QAccessible::Id &id = encabezados_[columna];
        if (!id)
            id = registrar(new EncabezadoSemana(mes(), columna));
        return QAccessible::accessibleInterface(id);
    }

    // A day's cell, made when first asked and kept while its page is shown: a screen reader
    // holds on to it by its id.
    QAccessibleInterface *celda(QDate dia) const
    {
        // Must run before the lookup. The same day can be on two pages at different positions, as
        // 31 March is on those of March and April, and a cell kept from the old page would be
        // found again.
        al_dia();
        if (mes()->caja_de(dia).isEmpty())
            return nullptr;
        auto it = celdas_.constFind(dia);
        if (it == celdas_.constEnd())
            it = celdas_.insert(dia, registrar(new CeldaDia(mes(), dia)));
        return QAccessible::accessibleInterface(it.value());
    }

    QAccessibleInterface *titulo() const
    {
        al_dia();
        if (!titulo_)
            titulo_ = registrar(new TituloMes(mes(), pagina_));
        return QAccessible::accessibleInterface(titulo_);
    }

    // A new page brings new days and a new title, under new ids.
    void al_dia() const
    {
        // The page is compared only when a cell or the title is asked for. pagina_ starts out
        // invalid, so the first request always sets it.
        if (pagina_ == mes()->mes())
            return;
        olvidar_pagina();
        pagina_ = mes()->mes();
    }
    void olvidar_pagina() const
    {
        // This destroys the cells too, so no pointer to one may be used once the page has changed.
        for (QAccessible::Id id : std::as_const(celdas_))
            QAccessible::deleteAccessibleInterface(id);
        celdas_.clear();
        if (titulo_)
            QAccessible::deleteAccessibleInterface(titulo_);
        titulo_ = 0;
    }

    // These are mutable because Qt's queries are const, while the children are made during them.
    mutable std::array<QAccessible::Id, columnas> encabezados_{};
    mutable QDate pagina_;
    mutable QHash<QDate, QAccessible::Id> celdas_;
    mutable QAccessible::Id titulo_ = 0;
};

// Qt asks with the name of the object's class and then of its base classes; null lets the search
// go on for other widgets.
QAccessibleInterface *fabrica_accesible(const QString &clase, QObject *objeto)
{
    if (clase == "MesCalendario"_L1)
        if (auto *mes = qobject_cast<MesCalendario *>(objeto))
            return new TablaMes(mes);
    return nullptr;
}

}  // namespace

const QColor MesCalendario::color_seleccionado = azul_marca();
// WCAG 2.1 on white: #757575 is 4.61:1 (text needs 4.5:1) and still lighter than the month's
// black; #1565C0 is 5.75:1 (a focus mark needs 3:1).
const QColor MesCalendario::color_vecino{0x75, 0x75, 0x75};
const QColor MesCalendario::color_anillo{0x15, 0x65, 0xc0};

MesCalendario::MesCalendario(QWidget *parent)
    : QWidget(parent), color_hoy_(color_seleccionado), reloj_([] { return QDate::currentDate(); }),
      anterior_(new Flecha(false, this)), siguiente_(new Flecha(true, this))
{
    // Before anything asks for this page's accessible interface (setAccessibleName does).
    static const bool fabrica = (QAccessible::installFactory(&fabrica_accesible), true);
    Q_UNUSED(fabrica);

    setObjectName(u"mes"_s);
    setAccessibleName(u"Días del mes"_s);
    setAccessibleDescription(u"Flechas: día y semana; Re Pág y Av Pág: mes; Inicio y Fin: primer y "
                             "último día del mes; Intro: historial del día"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    anterior_->setObjectName(u"mes_anterior"_s);
    anterior_->setAccessibleName(u"Mes anterior"_s);
    siguiente_->setObjectName(u"mes_siguiente"_s);
    siguiente_->setAccessibleName(u"Mes siguiente"_s);
    connect(anterior_, &QToolButton::clicked, this, [this] { anterior(); });
    connect(siguiente_, &QToolButton::clicked, this, [this] { siguiente(); });
    setTabOrder(anterior_, siguiente_);
    setTabOrder(siguiente_, this);

    // The fields are set directly, not through ir_a(): nothing is shown yet, so there is nothing
    // to repaint or announce. The range ends one year from today until poner_rango() sets another.
    const QDate hoy = reloj_();
    ultimo_ = hoy.addYears(1);
    seleccionado_ = hoy;
    mes_ = primero_del_mes(hoy);
    foco_ = hoy;
    actualizar_flechas();
}

// primero must not be later than ultimo, as std::clamp() requires. Page and keyboard's day are
// both pulled into the range: with 20 March as the day and a range that starts on 10 May, the page
// becomes May and the day 10 May.
void MesCalendario::poner_rango(QDate primero, QDate ultimo)
{
    primero_ = primero;
    ultimo_ = ultimo;
    const QDate mes = std::clamp(mes_, primero_del_mes(primero_), primero_del_mes(ultimo_));
    QDate foco = std::clamp(foco_, primero_, ultimo_);
    if (primero_del_mes(foco) != mes)
        foco = std::clamp(QDate(mes.year(), mes.month(), std::min(foco.day(), mes.daysInMonth())),
                          primero_, ultimo_);
    ir_a(mes, foco);
    // Needed even when ir_a() returns early: with the same page and day, a new range can still
    // change which arrows work and which days are inert.
    actualizar_flechas();
    update();
}

void MesCalendario::poner_reloj(std::function<QDate()> reloj)
{
    // Moves only the mark of today; the range, the page and the selected day stay as they were.
    // The function must not be empty, since each paint calls it.
    reloj_ = std::move(reloj);
    update();
}

// The day is not clamped to the range, and a day of another month does not turn the page.
void MesCalendario::poner_seleccionado(QDate dia)
{
    if (seleccionado_ == dia)
        return;
    const QDate antes = seleccionado_;
    // One event takes the selection from the old day and a second gives it to the new one;
    // avisar_seleccion() skips a day that is not on the page.
    avisar_seleccion(antes, false);
    seleccionado_ = dia;
    avisar_seleccion(dia, true);
    // The keyboard's day follows a selection made on the page shown.
    if (primero_del_mes(dia) == mes_)
        ir_a(mes_, dia);
    update();
}

void MesCalendario::poner_colores_hoy(const QColor &disco, const QColor &numeral)
{
    // Every redraw of the screen sets them: the month is painted again only when they change.
    if (std::tie(color_hoy_, color_texto_hoy_) != std::tie(disco, numeral)) {
        color_hoy_ = disco;
        color_texto_hoy_ = numeral;
        update();
    }
}

void MesCalendario::mostrar_mes(QDate dia)
{
    const QDate mes =
        std::clamp(primero_del_mes(dia), primero_del_mes(primero_), primero_del_mes(ultimo_));
    // At either end of the range the clamp gives back the month already shown, so the call changes
    // nothing; anterior() and siguiente() detect this to return false.
    if (mes == mes_)
        return;
    // The keyboard's day keeps its number on the new page, as far as the month and range allow.
    QDate foco = foco_;
    // From 31 January to February 2024, the day becomes min(31, 29) = 29 February; if the range
    // ends on 20 February, it becomes the 20th.
    if (primero_del_mes(foco) != mes)
        foco = std::clamp(QDate(mes.year(), mes.month(), std::min(foco.day(), mes.daysInMonth())),
                          primero_, ultimo_);
    ir_a(mes, foco);
}

void MesCalendario::mover_foco(QDate dia)
{
    // The day is clamped first and the month taken from it, so the page is in range as well. A
    // step past the end of a month turns the page, while one past the range stays on its last day.
    dia = std::clamp(dia, primero_, ultimo_);
    ir_a(primero_del_mes(dia), dia);
}

// foco must lie in the month mes: the ring and the child index sent to screen readers both assume
// that the keyboard's day is on the page.
void MesCalendario::ir_a(QDate mes, QDate foco)
{
    if (mes == mes_ && foco == foco_)
        return;
    const bool otra_pagina = mes != mes_;
    mes_ = mes;
    foco_ = foco;
    if (otra_pagina)
        actualizar_flechas();
    update();
    // Comes after both fields are set, since the index sent is counted from the new page's first
    // cell.
    avisar_foco();
}

void MesCalendario::avisar_foco()
{
    // Only the control that has the keyboard may move a screen reader's focus.
    if (!hasFocus())
        return;
    QAccessibleEvent evento(this, QAccessible::Focus);
    // The same sum as in TablaMes::indexOfChild(): 10 March 2024 is child 7 + 14 = 21. If the two
    // differed, a screen reader would land on another day.
    evento.setChild(primera_accesible + int(primera_celda().daysTo(foco_)));
    QAccessible::updateAccessibility(&evento);
}

void MesCalendario::avisar_seleccion(QDate dia, bool seleccionado)
{
    // A day off the page has no child index to send.
    if (caja_de(dia).isEmpty())
        return;
    QAccessibleEvent evento(this, seleccionado ? QAccessible::SelectionAdd
                                               : QAccessible::SelectionRemove);
    evento.setChild(primera_accesible + int(primera_celda().daysTo(dia)));
    QAccessible::updateAccessibility(&evento);
}

bool MesCalendario::anterior()
{
    // The caller learns whether the page turned: false means that the range ends here.
    const QDate antes = mes_;
    mostrar_mes(mes_.addMonths(-1));
    return mes_ != antes;
}

bool MesCalendario::siguiente()
{
    const QDate antes = mes_;
    mostrar_mes(mes_.addMonths(1));
    return mes_ != antes;
}

QString MesCalendario::titulo() const
{
    // Painted text such as "Mar 2024"; a screen reader gets the Spanish title from TituloMes
    // instead.
    return ingles().monthName(mes_.month(), QLocale::ShortFormat) + u' '
           + QString::number(mes_.year());
}

void MesCalendario::actualizar_flechas()
{
    anterior_->setEnabled(mes_ > primero_del_mes(primero_));
    // First days of months are compared, not the limit itself: with a range that ends on 10 March,
    // the page's 1 March is before the 10th, and the arrow would stay enabled on the last page.
    siguiente_->setEnabled(mes_ < primero_del_mes(ultimo_));
}

// Goes back from the 1st to its week's Sunday. 1 March 2024 is a Friday, 5, so the page starts on
// 25 February; a month that begins on Sunday goes back 7 % 7 = 0 days.
QDate MesCalendario::primera_celda() const
{
    // dayOfWeek: Monday 1 ... Sunday 7; weeks start on Sunday.
    return mes_.addDays(-(mes_.dayOfWeek() % 7));
}

int MesCalendario::semanas() const
{
    // The days before the 1st plus those of the month, rounded up to whole weeks. March 2024 has 5
    // + 31 = 36, and (36 + 6) / 7 = 6 rows; the largest case, 6 + 31 = 37, also gives 6.
    const int dias = int(primera_celda().daysTo(mes_)) + mes_.daysInMonth();
    return (dias + 6) / 7;
}

QRect MesCalendario::rejilla() const
{
    // In a widget lower than the title and weekday rows the height is 0, not negative, so the
    // cells come out empty and dia_en() finds no day.
    return QRect(0, alto_cabeza + alto_semana, width(),
                 std::max(0, height() - alto_cabeza - alto_semana));
}

QRect MesCalendario::caja_titulo() const
{
    return QRect(64, 0, width() - 128, alto_cabeza);
}

QRect MesCalendario::caja_semana(int columna) const
{
    // Both edges are computed from the full width, so the rounding leaves no gaps: a width of 100
    // gives 0, 14, 28, 42, 57, 71, 85 and 100. caja_de() uses the same formula, which keeps the
    // names above their days.
    const int x0 = width() * columna / columnas, x1 = width() * (columna + 1) / columnas;
    return QRect(x0, alto_cabeza, x1 - x0, alto_semana);
}

QRect MesCalendario::caja_de(QDate dia) const
{
    const qint64 indice = primera_celda().daysTo(dia);
    // Days before the first cell give a negative index. Other methods use the empty box returned
    // here as the test for "not on this page".
    if (indice < 0 || indice >= semanas() * 7)
        return {};
    const QRect r = rejilla();
    const int columna = int(indice % 7), fila = int(indice / 7);
    const int x0 = r.left() + r.width() * columna / 7,
              x1 = r.left() + r.width() * (columna + 1) / 7;
    // The height is divided by the fixed six rows, not by semanas(), so rows keep their height
    // when the page turns.
    const int y0 = r.top() + r.height() * fila / filas,
              y1 = r.top() + r.height() * (fila + 1) / filas;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QDate MesCalendario::dia_en(QPoint punto) const
{
    const QRect r = rejilla();
    // The sizes are divisors below, so an empty grid has to leave here.
    if (!r.contains(punto) || r.width() <= 0 || r.height() <= 0)
        return {};
    const int columna = std::min(6, (punto.x() - r.left()) * 7 / r.width());
    const int fila = (punto.y() - r.top()) * filas / r.height();
    // On a page of four or five weeks, the space below the last row belongs to no day.
    if (fila >= semanas())
        return {};
    return primera_celda().addDays(fila * 7 + columna);
}

// The order of the tests decides. Out of range comes first, so such a day never gets a disc, even
// when it is today or selected; then the neighbouring months. Within the month, selected wins over
// today for the disc, but today keeps its own numeral colour.
MesCalendario::Aspecto MesCalendario::aspecto(QDate dia) const
{
    Aspecto a;
    if (!en_rango(dia)) {
        a.clase = Clase::fuera;
        a.color_numeral = tenue;
        return a;
    }
    if (primero_del_mes(dia) != mes_) {
        // The days of the months around: grey, never a disc.
        a.clase = Clase::vecino;
        a.color_numeral = color_vecino;
        return a;
    }
    const bool hoy = dia == reloj_();
    if (dia == seleccionado_) {
        a.disco = true;
        a.color_disco = color_seleccionado;
        a.color_numeral = hoy ? color_texto_hoy_ : QColor(Qt::white);
    } else if (hoy) {
        a.disco = true;
        a.color_disco = color_hoy_;
        a.color_numeral = color_texto_hoy_;
    } else {
        a.color_numeral = negro;
    }
    return a;
}

void MesCalendario::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The widget is marked as opaque, so Qt does not clear it first: without this fill, old pixels
    // would remain around the days.
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);

    p.setFont(letra::regular(24));
    p.setPen(Qt::black);
    p.drawText(caja_titulo(), Qt::AlignCenter, titulo());

    p.setFont(letra::base());
    p.setPen(QColor(0x61, 0x61, 0x61));
    for (int i = 0; i < columnas; ++i)
        // dayName: Monday 1 ... Sunday 7.
        p.drawText(caja_semana(i), Qt::AlignCenter,
                   ingles().dayName(i == 0 ? 7 : i, QLocale::ShortFormat));

    p.setFont(letra::cuerpo());
    const int cuantos = semanas() * 7;
    const QDate primera = primera_celda();
    const bool con_foco = hasFocus();
    for (int i = 0; i < cuantos; ++i) {
        const QDate dia = primera.addDays(i);
        const QRect caja = caja_de(dia);
        const Aspecto a = aspecto(dia);
        // At most 22 pixels, and less in small cells: a cell 40 pixels across gives 20 - 4 = 16.
        // The 4 pixels left around the disc hold the focus ring, 3 pixels out with a pen reaching
        // 1 more.
        const qreal radio = std::min<qreal>(22, std::min(caja.width(), caja.height()) / 2.0 - 4);
        // center() of a QRect is a whole pixel: for a cell of 57 pixels that starts at 0 it is 28,
        // and the added half gives the true middle, 28.5.
        const QRectF disco(QPointF(caja.center()) + QPointF(0.5, 0.5) - QPointF(radio, radio),
                           QSizeF(2 * radio, 2 * radio));
        if (a.disco) {
            p.setPen(Qt::NoPen);
            p.setBrush(a.color_disco);
            p.drawEllipse(disco);
        }
        // The ring goes around the disc, so it can be seen on the selected day as well.
        if (con_foco && dia == foco_) {
            p.setPen(QPen(color_anillo, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disco.adjusted(-3, -3, 3, 3));
        }
        // The numeral is painted last, or the disc would cover it.
        p.setPen(a.color_numeral);
        p.drawText(caja, Qt::AlignCenter, QString::number(dia.day()));
    }
}

void MesCalendario::resizeEvent(QResizeEvent *)
{
    // A button of 48 pixels in the 64-pixel title row sits 8 from the top. With 8 at the side as
    // well, it ends at 56, within the 64 pixels that caja_titulo() leaves free at each end.
    const int y = (alto_cabeza - anterior_->height()) / 2;
    anterior_->move(8, y);
    siguiente_->move(width() - siguiente_->width() - 8, y);
}

void MesCalendario::mousePressEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(evento);
    presionado_ = true;
    // Reset at each press, because the release leaves it as it was.
    arrastrando_ = false;
    presion_ = evento->position().toPoint();
    // Kept for the release, which counts as a tap only on this same day. A press outside the days
    // stores an invalid date, which no tap can match.
    dia_presionado_ = dia_en(presion_);
    reloj_presion_.start();
}

void MesCalendario::mouseMoveEvent(QMouseEvent *evento)
{
    if (!presionado_ || arrastrando_)
        return;
    const QPoint d = evento->position().toPoint() - presion_;
    // The move must be more horizontal than vertical: 30 across and 10 down is a drag, 30 across
    // and 40 down is not. Once set, it holds until the next press, so a hand that returns to its
    // start does not make a tap.
    if (std::abs(d.x()) > umbral_arrastre && std::abs(d.x()) > std::abs(d.y()))
        arrastrando_ = true;
}

void MesCalendario::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() != Qt::LeftButton || !presionado_)
        return QWidget::mouseReleaseEvent(evento);
    presionado_ = false;
    const QPoint punto = evento->position().toPoint();
    if (arrastrando_) {
        // The page follows the hand: dragging to the left brings the next month.
        const int dx = punto.x() - presion_.x();
        // Only the distance at release counts: dragging 60 pixels to the left and back to 20
        // cancels the page turn.
        if (dx <= -arrastre_pagina)
            siguiente();
        else if (dx >= arrastre_pagina)
            anterior();
        return;
    }
    // A long press is not a tap.
    if (reloj_presion_.elapsed() >= QGuiApplication::styleHints()->mousePressAndHoldInterval())
        return;
    // A day of a neighbouring month counts as long as it is in range; the page itself does not
    // turn here.
    const QDate dia = dia_en(punto);
    if (dia.isValid() && dia == dia_presionado_ && en_rango(dia))
        emit tocado(dia);
}

void MesCalendario::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Left: return mover_foco(foco_.addDays(-1));
    case Qt::Key_Right: return mover_foco(foco_.addDays(1));
    case Qt::Key_Up: return mover_foco(foco_.addDays(-7));
    case Qt::Key_Down: return mover_foco(foco_.addDays(7));
    // mover_foco() clamps the result: if the range starts on the 10th of this month, the key goes
    // to the 10th.
    case Qt::Key_Home: return mover_foco(primero_del_mes(foco_));
    // The last day is found from the next month's first: 1 March becomes 1 April, and one day back
    // is 31 March.
    case Qt::Key_End: return mover_foco(primero_del_mes(foco_).addMonths(1).addDays(-1));
    case Qt::Key_PageUp: anterior(); return;
    case Qt::Key_PageDown: siguiente(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The range is tested here because poner_seleccionado() can put the keyboard's day outside
        // it.
        if (en_rango(foco_))
            emit tocado(foco_);
        return;
    default: QWidget::keyPressEvent(evento);
    }
}

// The repaint shows the ring, which is drawn only while the control has the keyboard. The queued
// avisar_foco() tests hasFocus() when it runs, so a focus lost again in the meantime is not
// announced.
void MesCalendario::focusInEvent(QFocusEvent *evento)
{
    QWidget::focusInEvent(evento);
    update();
    // Qt tells of the page's focus after this handler: the day's focus must come after it.
    QMetaObject::invokeMethod(this, &MesCalendario::avisar_foco, Qt::QueuedConnection);
}

void MesCalendario::focusOutEvent(QFocusEvent *evento)
{
    QWidget::focusOutEvent(evento);
    // Repaints the page without the ring.
    update();
}
