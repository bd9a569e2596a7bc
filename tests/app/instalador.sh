#!/bin/sh
# The MSI as a company's IT would deploy it, under Wine in a Wine prefix of its own (a fresh
# "computer"), with the windows platform plugin on a private X server:
#   1. made from this build tree (packaging/windows/msi.cmake), at this version and at a later one;
#   2. installed silently, per user: the program, its modules, the Qt DLLs and plugins in
#      %LOCALAPPDATA%\Programs\Tikora Desktop, the Start-menu shortcut "Tikora Desktop";
#   3. the installed tikora.exe, with nothing but its own folder to load from, shows the sign-in
#      form and signs in (typed as a person would) against the stand-in service;
#   4. the later version installed over it replaces it (one product, its version);
#   5. uninstalled silently: nothing is left but the user's own data (the preference file).
# Run by ctest under xvfb-run:
#   instalador.sh BUILD_DIR VERSION MSI_SCRIPT WIXL WXS ICO SERVICE.exe DEMO.json QT_BIN
set -u
arbol=$1 version=$2 guion=$3 wixl=$4 fuente=$5 icono=$6 servicio=$7 demo=$8 qt_bin=$9

for herramienta in wine wineserver winepath xdotool; do
    command -v "$herramienta" >/dev/null 2>&1 || { echo "SKIP: $herramienta not found"; exit 77; }
done

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
terminar() {
    wineserver -k 2>/dev/null
    rm -rf "$tmp"
}
trap terminar EXIT
fallos=0
falla() {
    echo "FAIL: $*"
    fallos=$((fallos + 1))
}
# esperar SECONDS COMMAND...: until COMMAND succeeds, for at most SECONDS.
esperar() {
    limite=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        limite=$((limite - 1))
        [ "$limite" -le 0 ] && return 1
        sleep 1
    done
}

# dice FILE LINE: FILE holds LINE (a Windows program ends its lines with CR LF).
dice() { tr -d '\r' <"$1" | grep -qx "$2"; }

# 1. Two versions of the package.
posterior="$(echo "$version" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }')"
for v in "$version" "$posterior"; do
    cmake -D ARBOL="$arbol" -D VERSION="$v" -D WIXL="$wixl" -D FUENTE="$fuente" -D ICONO="$icono" \
          -D SALIDA="$tmp/tikora-$v.msi" -P "$guion" >"$tmp/msi-$v.log" 2>&1 ||
        { cat "$tmp/msi-$v.log"; echo "FAIL: the MSI $v was not made"; exit 1; }
done

wineboot -i >/dev/null 2>&1
wineserver -w
ventanas() { winepath -w "$1" 2>/dev/null; }
perfil="$WINEPREFIX/drive_c/users/$(id -un)"
carpeta="$perfil/AppData/Local/Programs/Tikora Desktop"
acceso="$perfil/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tikora Desktop.lnk"

# 2. Installed silently.
instalar() {
    wine msiexec /i "$(ventanas "$tmp/tikora-$1.msi")" /qn /l*v "$(ventanas "$tmp/instalar-$1.log")" \
        >/dev/null 2>&1 || { falla "msiexec /i $1 answered $?"; return 1; }
}
instalar "$version"
for archivo in tikora.exe tikora_dispositivos.dll tikora_red.dll Qt6Core.dll Qt6Gui.dll \
               Qt6Widgets.dll Qt6Network.dll Qt6Multimedia.dll Qt6Positioning.dll \
               libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll LICENSE-Roboto.txt \
               platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
               tls/qschannelbackend.dll multimedia/windowsmediaplugin.dll; do
    [ -f "$carpeta/$archivo" ] || falla "not installed: $archivo"
done
[ -f "$acceso" ] || falla "no Start-menu shortcut \"Tikora Desktop\""

# 3. The installed program signs in against the stand-in (the demo company, strict).
puerto_de() { head -n 1 "$tmp/servicio.out" | tr -d '\r' | grep -Ex '[0-9]+'; }
# The stand-in from the build tree: Qt's DLLs and MinGW's run-time on its path.
rt_gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
rt_hilos=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
WINEPATH="$(ventanas "$qt_bin");$(ventanas "$rt_gcc");$(ventanas "$rt_hilos")" wine "$servicio" --port 0 --estricto \
    --db "$(ventanas "$tmp/servicio.db")" --fotos "$(ventanas "$tmp/fotos")" --seed "$(ventanas "$demo")" \
    >"$tmp/servicio.out" 2>&1 &
if ! esperar 60 puerto_de; then
    cat "$tmp/servicio.out"
    falla "the stand-in service did not start"
    exit 1
fi
base="http://127.0.0.1:$(puerto_de)"
printf 'service_base=%s\r\nsite_base=%s\r\n' "$base" "$base" >"$tmp/tikora.ini"
(cd "$carpeta" && wine ./tikora.exe --config "$(ventanas "$tmp/tikora.ini")" --medir-arranque \
    >"$tmp/tikora.out" 2>&1) &
if esperar 60 dice "$tmp/tikora.out" pintado; then
    ventana=$(xdotool search --name "Tikora" | head -n 1)
    xdotool windowfocus --sync "$ventana"
    xdotool type --delay 30 "diego@tikora.demo"
    xdotool key Tab
    xdotool type --delay 30 "diego1234"
    xdotool key Tab
    xdotool type --delay 30 "1000"
    xdotool key Return
    esperar 60 dice "$tmp/tikora.out" "botones pintados" ||
        falla "no clock-in screen after the sign-in"
    dice "$tmp/tikora.out" "Response status: 200" || falla "no sign-in answer"
else
    falla "the installed program showed no sign-in form"
fi
wine taskkill /f /im tikora.exe >/dev/null 2>&1
wine taskkill /f /im "$(basename "$servicio")" >/dev/null 2>&1
wineserver -w
tr -d '\r' <"$tmp/servicio.out" | grep -q "^POST /pontix/php/ingresar.php 200" ||
    falla "the stand-in served no sign-in"
if [ "$fallos" -gt 0 ]; then
    echo "--- program"; cat "$tmp/tikora.out"
    echo "--- service"; cat "$tmp/servicio.out"
fi
datos="$perfil/AppData/Local/Tikora/tikora.ini"
[ -f "$datos" ] || falla "the sign-in stored no preference file"

# 4. The later version replaces it: one product, at the later version.
instalar "$posterior"
# A per-user product is registered in HKCU; Wine writes its Add/Remove Programs entry to HKLM.
productos() {
    wine reg query 'HKCU\Software\Microsoft\Installer\Products' /s 2>/dev/null |
        grep -c "ProductName.*Tikora Desktop"
}
version_instalada() {
    for colmena in HKCU HKLM; do
        wine reg query "$colmena\Software\Microsoft\Windows\CurrentVersion\Uninstall" /s \
            2>/dev/null | tr -d '\r' | grep -A30 "DisplayName.*Tikora Desktop" |
            sed -n 's/.*DisplayVersion *REG_SZ *//p' | head -n 1
    done
}
[ "$(productos)" = 1 ] || falla "after the upgrade $(productos) products are installed, not 1"
[ "$(version_instalada)" = "$posterior" ] ||
    falla "the installed version is \"$(version_instalada)\", not $posterior"

# 5. Uninstalled: only the user's data stays.
wine msiexec /x "$(ventanas "$tmp/tikora-$posterior.msi")" /qn >/dev/null 2>&1 ||
    falla "msiexec /x answered $?"
[ -e "$carpeta" ] && falla "left after uninstalling: $(cd "$carpeta" && find . -type f | head)"
[ -e "$acceso" ] && falla "the Start-menu shortcut is left after uninstalling"
[ "$(productos)" = 0 ] || falla "still registered after uninstalling"
wine reg query 'HKCU\Software\Tikora\Tikora Desktop' >/dev/null 2>&1 &&
    falla "the installer's registry key is left after uninstalling"
[ -f "$datos" ] || falla "uninstalling removed the user's preference file"

[ "$fallos" -eq 0 ] && echo "MSI $version and $posterior: installed, signed in, upgraded, uninstalled"
exit "$fallos"
