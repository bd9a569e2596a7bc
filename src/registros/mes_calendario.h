#pragma once

#include <QColor>
#include <QDate>
#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include <functional>

class QToolButton;

// A month page of the calendar, painted: English month and weekday names whatever the system's
// language, weeks from Sunday, the title ("Mar 2024") between a previous and a next arrow. The
// weeks are filled with the days of the months around, drawn grey; those can be tapped like any
// day without changing the page. Days outside the range are faint and inert. Pages change with the
// arrows, a horizontal drag of the mouse, Page Up / Page Down, and when the keyboard's day (arrow
// keys by day and week, Home / End to the month's first and last day) leaves the page; Enter or
// Space taps that day. A long press does nothing.
//
// A screen reader sees the page as a table (mes_calendario.cpp): the weekdays as column headers,
// a cell per day named by its date in Spanish, the month's title as its caption; the keyboard's
// day is the focused cell and gets the focus event whenever it changes.
class MesCalendario : public QWidget {
    Q_OBJECT
public:
    enum class Clase {
        del_mes,
        vecino,
        fuera
    };  // of the page's month, of a month around, outside the range
    struct Aspecto {
        Clase clase = Clase::del_mes;
        bool disco = false;
        QColor color_disco;
        QColor color_numeral;
    };

    explicit MesCalendario(QWidget *parent = nullptr);

    // The days that can be tapped; the pages run from the first one's month to the last one's.
    void poner_rango(QDate primero, QDate ultimo);
    // Today, asked whenever the page is drawn.
    void poner_reloj(std::function<QDate()> reloj);
    void poner_seleccionado(QDate dia);
    // Today's disc when it is not the selected day, and today's numeral.
    void poner_colores_hoy(const QColor &disco, const QColor &numeral);

    QDate mes() const { return mes_; }  // the first day of the month shown
    // Shows the month of dia, held within the range's pages.
    void mostrar_mes(QDate dia);
    // Moves the keyboard's day, held within the range; the page follows it.
    void mover_foco(QDate dia);
    // One page back or on; false at the range's end.
    bool anterior();
    bool siguiente();

    QString titulo() const;
    QDate foco() const { return foco_; }
    QDate seleccionado() const { return seleccionado_; }
    QDate hoy() const { return reloj_(); }
    bool en_rango(QDate dia) const { return dia >= primero_ && dia <= ultimo_; }
    // The page's grid: the Sunday on or before the 1st of the month shown, and its weeks.
    QDate primera_celda() const;
    int semanas() const;
    // Where a day of the page shown is drawn (empty when it is not on the page), and the day at
    // a point (null outside the day grid).
    QRect caja_de(QDate dia) const;
    QDate dia_en(QPoint punto) const;
    QRect caja_titulo() const;
    QRect caja_semana(int columna) const;  // a weekday's name, 0 for Sunday
    Aspecto aspecto(QDate dia) const;

    static const QColor color_seleccionado;
    static const QColor color_vecino;  // the numerals of the months around
    static const QColor color_anillo;  // the keyboard's focus, on the days and the arrows

signals:
    void tocado(QDate dia);

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    QRect rejilla() const;  // the day cells
    // Every change of the page or of the keyboard's day goes through here: it repaints and tells
    // a screen reader.
    void ir_a(QDate mes, QDate foco);
    void avisar_foco();
    void avisar_seleccion(QDate dia, bool seleccionado);
    void actualizar_flechas();

    QDate primero_{2018, 1, 1};
    QDate ultimo_;
    QDate mes_;
    QDate seleccionado_;
    QDate foco_;
    QColor color_hoy_;
    QColor color_texto_hoy_{Qt::white};
    std::function<QDate()> reloj_;
    QToolButton *anterior_;
    QToolButton *siguiente_;

    // A press: where and when it started, and whether it became a horizontal drag.
    QPoint presion_;
    QDate dia_presionado_;
    QElapsedTimer reloj_presion_;
    bool presionado_ = false;
    bool arrastrando_ = false;
};
