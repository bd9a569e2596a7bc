#!/bin/sh
# Makes the Debian packages from a build tree with its own CPack configuration (tools/package does
# the same from a Release tree) into a temporary folder, and checks what they hold and say: the
# file list, names and version, Depends computed from the binaries, the desktop entry, the icons,
# the licences, and no RPATH or RUNPATH in any binary.
# sh paquete.sh BUILD_DIR VERSION [servicio]; exit 77 (skipped) without the packaging tools.
set -u
compilacion=$1
version=$2
servicio=${3:-}

for herramienta in cpack dpkg-deb dpkg-shlibdeps file readelf; do
    if ! command -v "$herramienta" >/dev/null 2>&1; then
        echo "SKIP: $herramienta not found (tools/package installs dpkg-dev and file)"
        exit 77
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! cpack --config "$compilacion/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    exit 1
fi

fallos=0
falla() {
    echo "FAIL: $*"
    fallos=$((fallos + 1))
}
arquitectura=$(dpkg --print-architecture)

# paquete: the package's file (not folder) list, against the lines of $esperados.
lista() {
    dpkg-deb -c "$1" | awk '$1 ~ /^-/ { print $6 }' | sort >"$tmp/tiene"
    printf '%s\n' "$esperados" | sort >"$tmp/espera"
    diff -u "$tmp/espera" "$tmp/tiene" >"$tmp/diferencia" || {
        falla "file list of $(basename "$1")"
        cat "$tmp/diferencia"
    }
}

# campo: one field of the control file must hold a text.
campo() {
    dpkg-deb -f "$1" "$2" | grep -qF -- "$3" || falla "$(basename "$1") $2 lacks '$3': $(dpkg-deb -f "$1" "$2")"
}

revisar() {
    deb="$tmp/$1_${version}_$arquitectura.deb"
    if [ ! -f "$deb" ]; then
        falla "no $(basename "$deb") in: $(ls "$tmp")"
        return
    fi
    [ "$(dpkg-deb -f "$deb" Package)" = "$1" ] || falla "$1: Package is $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || falla "$1: Version is $(dpkg-deb -f "$deb" Version)"
    [ "$(dpkg-deb -f "$deb" Architecture)" = "$arquitectura" ] || falla "$1: Architecture"
    [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || falla "$1: no Maintainer"
    [ -n "$(dpkg-deb -f "$deb" Description)" ] || falla "$1: no Description"
    lista "$deb"
    mkdir -p "$tmp/x/$1"
    dpkg-deb -x "$deb" "$tmp/x/$1"
    # No binary may point into a build tree, or anywhere at all.
    find "$tmp/x/$1" -type f | while read -r archivo; do
        if file -b "$archivo" | grep -q '^ELF' && readelf -d "$archivo" | grep -qE 'RPATH|RUNPATH'; then
            echo "FAIL: ${archivo#"$tmp/x/$1"} has $(readelf -d "$archivo" | grep -E 'RPATH|RUNPATH')"
        fi
    done >"$tmp/rutas"
    if [ -s "$tmp/rutas" ]; then
        cat "$tmp/rutas"
        fallos=$((fallos + 1))
    fi
}

esperados="./usr/bin/tikora
./usr/lib/tikora/tikora_dispositivos.so
./usr/lib/tikora/tikora_red.so
./usr/share/applications/tikora.desktop
./usr/share/doc/tikora/copyright"
for lado in 16 24 32 48 64 128 256; do
    esperados="$esperados
./usr/share/icons/hicolor/${lado}x$lado/apps/tikora.png"
done
revisar tikora
deb="$tmp/tikora_${version}_$arquitectura.deb"
if [ -f "$deb" ]; then
    # Computed from the program and from both modules (Qt Multimedia is linked by a module only);
    # the plugins by hand. QCoro is used by its headers alone.
    for dependencia in libqt6widgets6 libqt6multimedia6 libqt6positioning6 libqt6keychain1 \
        libqt6positioning6-plugins gstreamer1.0-plugins-good; do
        campo "$deb" Depends "$dependencia"
    done
    dpkg-deb -f "$deb" Depends | grep -q qcoro && falla "Depends names QCoro: $(dpkg-deb -f "$deb" Depends)"
    raiz="$tmp/x/tikora/usr/share"
    for linea in "Name=Tikora Desktop" "Exec=tikora" "Icon=tikora" "Type=Application"; do
        grep -qx "$linea" "$raiz/applications/tikora.desktop" || falla "desktop entry lacks '$linea'"
    done
    for lado in 16 24 32 48 64 128 256; do
        file -b "$raiz/icons/hicolor/${lado}x$lado/apps/tikora.png" | grep -q "PNG image data, $lado x $lado," ||
            falla "icon ${lado}x$lado: $(file -b "$raiz/icons/hicolor/${lado}x$lado/apps/tikora.png")"
    done
    for texto in "Roboto" "Apache License" "Version 2.0, January 2004"; do
        grep -qF "$texto" "$raiz/doc/tikora/copyright" || falla "copyright lacks '$texto'"
    done
fi

if [ "$servicio" = servicio ]; then
    esperados="./usr/bin/tikora-servicio
./usr/share/doc/tikora-servicio/copyright
./usr/share/tikora-servicio/demo.json"
    revisar tikora-servicio
    deb="$tmp/tikora-servicio_${version}_$arquitectura.deb"
    if [ -f "$deb" ]; then
        for dependencia in libqt6network6 libqt6sql6 libqt6sql6-sqlite; do
            campo "$deb" Depends "$dependencia"
        done
        # Never a dependency of the client, nor the client of it.
        dpkg-deb -f "$deb" Depends | grep -qw tikora && falla "tikora-servicio depends on tikora"
    fi
    dpkg-deb -f "$tmp/tikora_${version}_$arquitectura.deb" Depends | grep -q tikora-servicio &&
        falla "tikora depends on tikora-servicio"
fi

[ "$fallos" -eq 0 ] || exit 1
echo "packages checked: $(cd "$tmp" && ls ./*.deb | tr '\n' ' ')"
