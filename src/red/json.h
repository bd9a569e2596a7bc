#pragma once

#include "base/intento.h"

#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <bit>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// One JSON text as the service's answers are read: a single value of any kind (also a lone
// string or number), with nothing but white space around it. Qt's reader lets through what the
// JSON grammar refuses (an unknown escape such as "\q" read as "q", a raw line break or other
// control character inside a string, numbers such as "1." or ".5"), so the text is checked
// against the grammar first. A refusal carries Qt's text for the fault.
Intento<QJsonValue> leer_json(const QString &texto);

// The check leer_json makes first: the first fault of the text against the JSON grammar, or
// NoError. For a reader that walks a text of its own once it is known to be JSON.
QJsonParseError revisar_json(QStringView texto);

// Past the characters inside a JSON string that need no second look: the first position from
// `desde` (at most `hasta`) that holds a quote, a backslash, a control character or a half of a
// character of two halves. Most of an answer is such characters, so eight are looked at at once
// where the processor allows.
inline qsizetype tramo_llano(const char16_t *datos, qsizetype desde, qsizetype hasta)
{
    qsizetype i = desde;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i comillas = _mm_set1_epi16(u'"'), barra = _mm_set1_epi16(u'\\');
    const __m128i control = _mm_set1_epi16(0x1f), mitad = _mm_set1_epi16(short(0xd800));
    const __m128i mascara_mitad = _mm_set1_epi16(short(0xf800));
    for (; i + 8 <= hasta; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(datos + i));
        const __m128i parada = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(x, comillas), _mm_cmpeq_epi16(x, barra)),
            _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(x, control), _mm_setzero_si128()),
                         _mm_cmpeq_epi16(_mm_and_si128(x, mascara_mitad), mitad)));
        if (const int bits = _mm_movemask_epi8(parada))
            return i + std::countr_zero(unsigned(bits)) / 2;
    }
#endif
    for (; i < hasta; ++i) {
        const char16_t c = datos[i];
        if (c < 0x20 || c == u'"' || c == u'\\' || (c & 0xf800) == 0xd800)
            break;
    }
    return i;
}
