#!/bin/sh
# llavero.sh con|sin PROGRAM [ARGS...]
# Runs PROGRAM in a D-Bus session of its own with a throw-away home:
#   con: with gnome-keyring's secret service, its login keyring made and unlocked with an empty
#        password (an empty line: no input at all leaves the keyring uncreated);
#   sin: on a bus that offers no secret service and activates nothing.
set -eu
modo=$1
shift
casa=$(mktemp -d)
trap 'rm -rf "$casa"' EXIT INT TERM
mkdir -m 700 "$casa/run"
export HOME="$casa" XDG_DATA_HOME="$casa/datos" XDG_CONFIG_HOME="$casa/config" XDG_RUNTIME_DIR="$casa/run"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

estado=0
case "$modo" in
con)
    dbus-run-session -- sh -c '
        printf "\\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        exec "$@"' sh "$@" || estado=$?
    ;;
sin)
    cat >"$casa/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$casa/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-run-session --config-file="$casa/bus.conf" -- "$@" || estado=$?
    ;;
*)
    echo "usage: llavero.sh con|sin PROGRAM [ARGS...]" >&2
    exit 2
    ;;
esac
exit "$estado"
