#!/bin/sh
# Cuts the packaged Roboto faces down to the characters the program draws: what Spanish text from
# the service or the program needs (Basic Latin, Latin-1 with its accented vowels, ñ, ü, ¿ and ¡),
# the typographic punctuation a name or a notice may carry (dashes, quotes, bullet, ellipsis,
# guillemets), the euro sign, and the zero-width space the dialogs break long words with. Every
# layout feature and every name record (copyright, licence) is kept; the outlines are not touched.
#
#   tools/subconjunto_fuentes.sh [folder with the full faces]
#
# The full faces come from Debian's fonts-roboto-unhinted (apt-get install fonts-roboto-unhinted);
# pyftsubset from Debian's fonttools (apt-get install fonttools).
set -eu
origen=${1:-/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF}
destino=$(dirname "$0")/../assets/fonts
caracteres=U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201E,U+2022,U+2026,U+2039-203A,U+20AC,U+200B
for cara in Roboto-Regular Roboto-Medium; do
    pyftsubset "$origen/$cara.ttf" --unicodes="$caracteres" --layout-features='*' \
        --name-IDs='*' --name-languages='*' --notdef-outline --glyph-names \
        --output-file="$destino/$cara.ttf"
done
ls -l "$destino"/*.ttf
