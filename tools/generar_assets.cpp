// Draws the program's packaged pictures. Run: generar_assets <assets folder>
// It reads the fonts from <assets folder>/fonts and writes the PNG files next to them.

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QSysInfo>
#include <QtEndian>

#include <QtMath>
#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString familia_regular;
QString familia_medium;

QFont fuente(const QString &familia, int pixeles)
{
    QFont f(familia);
    f.setPixelSize(pixeles);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QImage lienzo(int ancho, int alto)
{
    QImage imagen(ancho, alto, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    return imagen;
}

void preparar(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A soft shadow: the shape repeated, growing and fading.
void sombra(QPainter &p, const QPainterPath &forma, QPointF desplazamiento, int pasos, int alfa)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = pasos; i >= 1; --i) {
        QPainterPathStroker borde;
        borde.setWidth(2.0 * i);
        borde.setJoinStyle(Qt::RoundJoin);
        const QPainterPath ancha =
            forma.united(borde.createStroke(forma)).translated(desplazamiento);
        p.setBrush(QColor(0, 0, 0, alfa / pasos));
        p.drawPath(ancha);
    }
    p.restore();
}

// A clock face: disc, ring, hour ticks, hands.
void reloj(QPainter &p, QPointF centro, qreal radio, const QColor &cara, const QColor &aro,
           const QColor &manecillas, qreal hora, qreal minuto, bool marcas)
{
    p.save();
    p.translate(centro);
    const qreal grosor = radio * 0.16;
    p.setPen(Qt::NoPen);
    p.setBrush(cara);
    p.drawEllipse(QPointF(0, 0), radio, radio);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(aro, grosor));
    p.drawEllipse(QPointF(0, 0), radio - grosor / 2, radio - grosor / 2);
    if (marcas) {
        p.setPen(QPen(manecillas, radio * 0.05, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 12; ++i) {
            const qreal a = i * M_PI / 6;
            const qreal r1 = radio * (i % 3 == 0 ? 0.62 : 0.68);
            const qreal r2 = radio * 0.74;
            p.drawLine(QPointF(r1 * qSin(a), -r1 * qCos(a)), QPointF(r2 * qSin(a), -r2 * qCos(a)));
        }
    }
    const auto mano = [&](qreal angulo, qreal largo, qreal ancho) {
        p.setPen(QPen(manecillas, ancho, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 0), QPointF(largo * qSin(angulo), -largo * qCos(angulo)));
    };
    mano((hora + minuto / 60.0) * M_PI / 6, radio * 0.42, radio * 0.13);
    mano(minuto * M_PI / 30, radio * 0.58, radio * 0.09);
    p.setPen(Qt::NoPen);
    p.setBrush(manecillas);
    p.drawEllipse(QPointF(0, 0), radio * 0.09, radio * 0.09);
    p.restore();
}

QImage logo()
{
    QImage imagen = lienzo(480, 120);
    QPainter p(&imagen);
    preparar(p);
    const QFont letra = fuente(familia_medium, 86);
    const QString palabra = QStringLiteral("Tikora");
    const qreal ancho_palabra = QFontMetricsF(letra).horizontalAdvance(palabra);
    const qreal diametro = 92;
    const qreal separacion = 18;
    const qreal x0 = (480 - (diametro + separacion + ancho_palabra)) / 2;

    // The clock mark: a white ring, the hands at ten past ten, a teal dot at twelve.
    const QPointF centro(x0 + diametro / 2, 60);
    reloj(p, centro, diametro / 2, Qt::transparent, Qt::white, Qt::white, 10, 10, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0xc2, 0xb2));
    p.drawEllipse(centro + QPointF(0, -diametro / 2 + 7.4), 7.5, 7.5);

    p.setFont(letra);
    p.setPen(Qt::white);
    const QFontMetricsF medidas(letra);
    const qreal base = 60 + (medidas.capHeight()) / 2;
    p.drawText(QPointF(x0 + diametro + separacion, base), palabra);
    return imagen;
}

// The program's icon: the logo's clock mark on a rounded tile of the page's blue, drawn afresh at
// each size so that the small ones stay sharp (a thicker ring and no shadow below 32 px).
QImage icono(int lado)
{
    QImage imagen = lienzo(lado, lado);
    QPainter p(&imagen);
    preparar(p);
    const bool pequeno = lado < 32;
    const qreal margen = pequeno ? 0 : lado / 32.0;
    const QRectF baldosa(margen, margen, lado - 2 * margen, lado - 2 * margen);
    QPainterPath forma;
    forma.addRoundedRect(baldosa, baldosa.width() * 0.22, baldosa.width() * 0.22);
    QLinearGradient fondo(baldosa.topLeft(), baldosa.bottomLeft());
    fondo.setColorAt(0, QColor(0x0a, 0x52, 0x94));
    fondo.setColorAt(1, QColor(0x02, 0x33, 0x5e));
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawPath(forma);

    const QPointF centro = baldosa.center();
    const qreal radio = baldosa.width() * (pequeno ? 0.40 : 0.34);
    const qreal grosor = radio * (pequeno ? 0.24 : 0.16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, grosor));
    p.drawEllipse(centro, radio - grosor / 2, radio - grosor / 2);
    const auto mano = [&](qreal angulo, qreal largo, qreal ancho) {
        p.setPen(QPen(Qt::white, ancho, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centro, centro + QPointF(largo * qSin(angulo), -largo * qCos(angulo)));
    };
    // Ten past ten, as in the logo.
    mano((10 + 10 / 60.0) * M_PI / 6, radio * 0.42, radio * (pequeno ? 0.2 : 0.13));
    mano(10 * M_PI / 30, radio * 0.58, radio * (pequeno ? 0.16 : 0.09));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0xc2, 0xb2));
    const qreal punto = radio * (pequeno ? 0.22 : 0.16);
    p.drawEllipse(centro + QPointF(0, -radio + grosor / 2), punto, punto);
    return imagen;
}

// A Windows icon file holding every size as PNG (what Windows reads since Vista): a 6-byte
// header, one 16-byte entry per picture, then the pictures.
bool guardar_ico(const QList<QImage> &imagenes, const QString &ruta)
{
    QList<QByteArray> pngs;
    for (const QImage &imagen : imagenes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!imagen.save(&buffer, "PNG"))
            return false;
        pngs.append(png);
    }
    QByteArray datos;
    const auto u16 = [&](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        datos.append(reinterpret_cast<const char *>(&le), sizeof le);
    };
    const auto u32 = [&](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        datos.append(reinterpret_cast<const char *>(&le), sizeof le);
    };
    u16(0);  // reserved
    u16(1);  // an icon
    u16(quint16(imagenes.size()));
    quint32 posicion = 6 + 16 * quint32(imagenes.size());
    for (qsizetype i = 0; i < imagenes.size(); ++i) {
        // 256 is written as 0.
        datos.append(char(imagenes[i].width() & 0xff));
        datos.append(char(imagenes[i].height() & 0xff));
        datos.append(char(0));  // no palette
        datos.append(char(0));  // reserved
        u16(1);                 // colour planes
        u16(32);                // bits per pixel
        u32(quint32(pngs[i].size()));
        u32(posicion);
        posicion += quint32(pngs[i].size());
    }
    for (const QByteArray &png : std::as_const(pngs))
        datos.append(png);
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(datos) != datos.size()
        || !archivo.commit()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(ruta));
        return false;
    }
    std::printf("%s\n", qPrintable(ruta));
    return true;
}

// Drawn on a 480 × 360 grid; the files hold it at the size the sign-in screen shows it (316 px
// wide) and at twice that, so neither needs scaling when it is decoded.
QImage login(int ancho)
{
    const qreal escala = ancho / 480.0;
    QImage imagen = lienzo(ancho, qRound(360 * escala));
    QPainter p(&imagen);
    preparar(p);
    p.scale(escala, escala);

    // Soft background shapes, light on the dark-blue page.
    p.setPen(Qt::NoPen);
    QRadialGradient halo(QPointF(240, 185), 175);
    halo.setColorAt(0, QColor(255, 255, 255, 46));
    halo.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(halo);
    p.drawEllipse(QPointF(240, 185), 175, 175);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawEllipse(QPointF(240, 190), 140, 140);
    p.setBrush(QColor(0x18, 0xc2, 0xb2, 70));
    p.drawEllipse(QPointF(92, 92), 22, 22);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(398, 78), 12, 12);
    p.drawEllipse(QPointF(70, 270), 8, 8);
    p.setBrush(QColor(0xff, 0xc1, 0x07, 140));
    p.drawEllipse(QPointF(420, 250), 9, 9);

    // The calendar card.
    const QRectF hoja(118, 88, 210, 188);
    QPainterPath tarjeta;
    tarjeta.addRoundedRect(hoja, 22, 22);
    sombra(p, tarjeta, QPointF(0, 8), 10, 70);
    p.setBrush(Qt::white);
    p.drawPath(tarjeta);
    QPainterPath cabecera;
    cabecera.addRoundedRect(QRectF(hoja.left(), hoja.top(), hoja.width(), 54), 22, 22);
    cabecera.addRect(QRectF(hoja.left(), hoja.top() + 30, hoja.width(), 24));
    p.setBrush(QColor(0x18, 0xc2, 0xb2));
    p.drawPath(cabecera.simplified());
    // Rings that hold the sheets.
    for (const qreal x : {hoja.left() + 52, hoja.right() - 52}) {
        p.setBrush(QColor(0x02, 0x33, 0x5e));
        p.drawRoundedRect(QRectF(x - 7, hoja.top() - 16, 14, 34), 7, 7);
    }
    // Day cells; the day of today marked.
    const int columnas = 5;
    const int filas = 3;
    const qreal celda = 26;
    const qreal hueco = (hoja.width() - 2 * 22 - columnas * celda) / (columnas - 1);
    for (int f = 0; f < filas; ++f) {
        for (int c = 0; c < columnas; ++c) {
            const QRectF r(hoja.left() + 22 + c * (celda + hueco),
                           hoja.top() + 72 + f * (celda + 12), celda, celda);
            const bool hoy = f == 1 && c == 2;
            p.setBrush(hoy ? QColor(0x03, 0x3f, 0x75) : QColor(0xe3, 0xea, 0xf1));
            p.drawRoundedRect(r, 7, 7);
            if (hoy) {
                QPen pluma(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                p.setPen(pluma);
                QPainterPath marca;
                marca.moveTo(r.left() + 7, r.center().y() + 1);
                marca.lineTo(r.left() + 11.5, r.center().y() + 5.5);
                marca.lineTo(r.right() - 6.5, r.top() + 8);
                p.drawPath(marca);
                p.setPen(Qt::NoPen);
            }
        }
    }

    // The clock in front, lower right.
    const QPointF centro(334, 250);
    QPainterPath disco;
    disco.addEllipse(centro, 66, 66);
    sombra(p, disco, QPointF(0, 8), 10, 80);
    reloj(p, centro, 66, Qt::white, QColor(0xff, 0xb3, 0x00), QColor(0x02, 0x33, 0x5e), 9, 0, true);
    return imagen;
}

// A rounded button picture with an icon and a word, drawn on a 360 x 120 grid at escala.
QImage boton(const QString &palabra, const QColor &claro, const QColor &oscuro, bool entrada,
             int escala)
{
    QImage imagen = lienzo(360 * escala, 120 * escala);
    QPainter p(&imagen);
    preparar(p);
    p.scale(escala, escala);
    const QRectF cuerpo(10, 8, 340, 98);
    QPainterPath forma;
    forma.addRoundedRect(cuerpo, 26, 26);
    sombra(p, forma, QPointF(0, 4), 6, 60);
    QLinearGradient degradado(cuerpo.topLeft(), cuerpo.bottomLeft());
    degradado.setColorAt(0, claro);
    degradado.setColorAt(1, oscuro);
    p.setPen(Qt::NoPen);
    p.setBrush(degradado);
    p.drawPath(forma);
    // A faint light along the top edge.
    p.setBrush(QColor(255, 255, 255, 28));
    QPainterPath brillo;
    brillo.addRoundedRect(
        QRectF(cuerpo.left() + 3, cuerpo.top() + 3, cuerpo.width() - 6, cuerpo.height() / 2 - 3),
        23, 23);
    p.drawPath(brillo);

    // The icon in a light circle: a door frame and an arrow going in or out.
    const QPointF c(cuerpo.left() + 58, cuerpo.center().y());
    p.setBrush(QColor(255, 255, 255, 48));
    p.drawEllipse(c, 34, 34);
    QPen pluma(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    QPainterPath marco;
    QPainterPath flecha;
    if (entrada) {
        // Frame on the right, arrow pointing into it.
        marco.moveTo(c + QPointF(2, -18));
        marco.lineTo(c + QPointF(16, -18));
        marco.lineTo(c + QPointF(16, 18));
        marco.lineTo(c + QPointF(2, 18));
        flecha.moveTo(c + QPointF(-20, 0));
        flecha.lineTo(c + QPointF(6, 0));
        flecha.moveTo(c + QPointF(-4, -10));
        flecha.lineTo(c + QPointF(6, 0));
        flecha.lineTo(c + QPointF(-4, 10));
    } else {
        // Frame on the left, arrow pointing out of it.
        marco.moveTo(c + QPointF(-2, -18));
        marco.lineTo(c + QPointF(-16, -18));
        marco.lineTo(c + QPointF(-16, 18));
        marco.lineTo(c + QPointF(-2, 18));
        flecha.moveTo(c + QPointF(-6, 0));
        flecha.lineTo(c + QPointF(20, 0));
        flecha.moveTo(c + QPointF(10, -10));
        flecha.lineTo(c + QPointF(20, 0));
        flecha.lineTo(c + QPointF(10, 10));
    }
    p.drawPath(marco);
    p.drawPath(flecha);

    const QFont letra = fuente(familia_medium, 44);
    p.setFont(letra);
    p.setPen(QColor(0, 0, 0, 50));
    const QRectF zona(c.x() + 44, cuerpo.top(), cuerpo.right() - (c.x() + 44) - 18,
                      cuerpo.height());
    p.drawText(zona.translated(0, 2), Qt::AlignCenter, palabra);
    p.setPen(Qt::white);
    p.drawText(zona, Qt::AlignCenter, palabra);
    return imagen;
}

// Drawn on a 400 x 400 grid at escala.
QImage foto_perfil(int escala)
{
    QImage imagen = lienzo(400 * escala, 400 * escala);
    QPainter p(&imagen);
    preparar(p);
    p.scale(escala, escala);
    QPainterPath circulo;
    circulo.addEllipse(QRectF(0, 0, 400, 400));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xec, 0xef, 0xf1));
    p.drawPath(circulo);
    p.setClipPath(circulo);
    const QColor gris(0x9e, 0xa9, 0xb2);
    p.setBrush(gris);
    p.drawEllipse(QPointF(200, 158), 78, 78);
    QPainterPath cuerpo;
    cuerpo.moveTo(46, 420);
    cuerpo.cubicTo(46, 300, 118, 262, 200, 262);
    cuerpo.cubicTo(282, 262, 354, 300, 354, 420);
    cuerpo.closeSubpath();
    p.drawPath(cuerpo);
    return imagen;
}

bool guardar(const QImage &imagen, const QString &ruta)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    if (!imagen.save(ruta, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(ruta));
        return false;
    }
    std::printf("%s\n", qPrintable(ruta));
    return true;
}

// The pictures of the first screens are also packaged ready to draw at the size they are shown
// (see Imagenes::ajustada): "ARGB", width and height as 32-bit little-endian, then the
// premultiplied pixels row by row. Each is made from its PNG decoded the way the program decodes
// it for that size, so both give the same pixels.
bool guardar_lista(const QString &png, const QString &ruta, QSize mostrada = {})
{
    QImageReader lector(png, "png");
    if (mostrada.isValid())
        lector.setScaledSize(mostrada);
    const QImage imagen = lector.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QSaveFile archivo(ruta);
    if (imagen.isNull() || QSysInfo::ByteOrder != QSysInfo::LittleEndian
        || !archivo.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(ruta));
        return false;
    }
    QByteArray datos("ARGB");
    for (const int medida : {imagen.width(), imagen.height()}) {
        const quint32 le = qToLittleEndian(quint32(medida));
        datos.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    for (int y = 0; y < imagen.height(); ++y)
        datos.append(reinterpret_cast<const char *>(imagen.constScanLine(y)), imagen.width() * 4);
    if (archivo.write(datos) != datos.size() || !archivo.commit()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(ruta));
        return false;
    }
    std::printf("%s\n", qPrintable(ruta));
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication aplicacion(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: generar_assets <assets folder>\n");
        return 2;
    }
    const QDir carpeta(QString::fromLocal8Bit(argv[1]));
    const auto cargar = [&](const char *archivo) {
        const int id =
            QFontDatabase::addApplicationFont(carpeta.filePath(QString::fromLatin1(archivo)));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    };
    familia_regular = cargar("fonts/Roboto-Regular.ttf");
    familia_medium = cargar("fonts/Roboto-Medium.ttf");
    if (familia_regular.isEmpty() || familia_medium.isEmpty()) {
        std::fprintf(stderr, "fonts not found in %s/fonts\n", argv[1]);
        return 1;
    }

    const auto ruta = [&](const QString &archivo) { return carpeta.filePath(archivo); };
    bool bien = true;
    bien &= guardar(logo(), ruta(u"logo.png"_s));
    bien &= guardar(login(316), ruta(u"login.png"_s));
    bien &= guardar(login(632), ruta(u"login@2x.png"_s));
    // The pictures shown larger than their 1x file also come at twice that, as name@2x: the
    // program takes it above 100 % display scale and only ever scales it down.
    for (const int escala : {1, 2}) {
        const QString sufijo = escala == 1 ? u".png"_s : u"@2x.png"_s;
        bien &= guardar(
            boton(u"Entrada"_s, QColor(0x4c, 0xaf, 0x50), QColor(0x2e, 0x7d, 0x32), true, escala),
            ruta(u"btnentrada"_s + sufijo));
        bien &= guardar(
            boton(u"Salida"_s, QColor(0xef, 0x53, 0x50), QColor(0xc6, 0x28, 0x28), false, escala),
            ruta(u"btnsalida"_s + sufijo));
        bien &= guardar(foto_perfil(escala), ruta(u"foto-perfil"_s + sufijo));
    }

    // The icon: a PNG per size for the desktop (and the window), all of them in one .ico for
    // Windows.
    QList<QImage> iconos;
    for (const int lado : {16, 24, 32, 48, 64, 128, 256}) {
        iconos.append(icono(lado));
        bien &= guardar(iconos.last(), ruta(u"icono/tikora-%1.png"_s.arg(lado)));
    }
    bien &= guardar_ico(iconos, ruta(u"icono/tikora.ico"_s));

    // Ready to draw at the size shown: the sign-in picture whole, the header's logo in its box of
    // 120 x 40, "Entrada" and "Salida" three twelfths of the 950-pixel window wide and one twelfth
    // high.
    const std::pair<const char16_t *, QSize> listas[] = {{u"login", {}},
                                                         {u"logo", {120, 30}},
                                                         {u"btnentrada", {237, 79}},
                                                         {u"btnsalida", {237, 79}}};
    for (const auto &[nombre, mostrada] : listas) {
        const QString base = ruta(QString::fromUtf16(nombre));
        bien &= guardar_lista(base + u".png"_s, base + u".argb32"_s, mostrada);
    }
    return bien ? 0 : 1;
}
