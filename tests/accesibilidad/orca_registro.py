#!/usr/bin/python3
"""What Orca would speak for a registration, driven with the keyboard alone.

Under a private X server, session bus and accessibility bus it starts the stand-in service
(strict), the real program and Orca (speech off: every utterance is still written to its debug
log as a "SPEECH OUTPUT" line), then types as a person would: signs in, presses "Entrada",
accepts the question, closes the day's notice. It prints what Orca said and checks that no
password character was spoken, and that the field after it, the question, the notice and the
registration's result were.

  orca_registro.py --tikora PROGRAM --servicio SERVICE --semilla SEED.json [--conservar DIR]

Exit 0 when every required check holds, 1 when one fails, 77 when a tool is missing. The field,
the question, the notice and the result are required (EXIGIDOS below); TIKORA_ORCA_EXIGIR adds to
them by name, comma separated.
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time

# The checks that fail the run (the password one always does).
EXIGIDOS = {"campo", "pregunta", "aviso", "resultado"}

SALTAR = 77
CORREO, CLAVE, EMPRESA = "diego@tikora.demo", "diego1234", "1000"
PREGUNTA = "Realmente quieres registrar tu Entrada"
RESULTADO = "Tu Entrada se registró correctamente"
AVISO = "Gracias por registrar tu"  # the demo company's notice for an Entrada
CAMPO_EMPRESA = "Id de Empresa"  # the field Tab reaches after the password
HERRAMIENTAS = ["Xvfb", "dbus-daemon", "dbus-send", "xdotool", "orca"]
LANZADOR_ATSPI = "/usr/libexec/at-spi-bus-launcher"
ORCA_APARTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_aparte.py")

# Every wait below is a deadline for a stuck step on a loaded machine, not a measure of speed.
INICIO = time.monotonic()


def momento():
    return "%5.1f s" % (time.monotonic() - INICIO)


def decir(texto):
    print("[%s] %s" % (momento(), texto), flush=True)


def esperar(condicion, limite, que):
    fin = time.monotonic() + limite
    while True:
        valor = condicion()
        if valor:
            return valor
        if time.monotonic() > fin:
            raise Fallo("%s: nothing after %d s" % (que, limite))
        time.sleep(0.1)


class Fallo(Exception):
    pass


class Sesion:
    """The processes of the run, each in its own process group, ended in reverse order."""

    def __init__(self, dir_):
        self.dir = dir_
        self.procesos = []
        self.entorno = dict(os.environ)
        for nombre in ("config", "datos", "cache", "casa", "orca"):
            os.makedirs(os.path.join(dir_, nombre), exist_ok=True)
        runtime = os.path.join(dir_, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.entorno.update({
            "HOME": os.path.join(dir_, "casa"),
            "XDG_CONFIG_HOME": os.path.join(dir_, "config"),
            "XDG_DATA_HOME": os.path.join(dir_, "datos"),
            "XDG_CACHE_HOME": os.path.join(dir_, "cache"),
            "XDG_RUNTIME_DIR": runtime,
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "0",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        for variable in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS",
                         "QT_QTESTLIB_RUNNING", "SESSION_MANAGER"):
            self.entorno.pop(variable, None)

    def lanzar(self, argumentos, **opciones):
        opciones.setdefault("stdin", subprocess.DEVNULL)
        opciones.setdefault("stdout", subprocess.DEVNULL)
        opciones.setdefault("stderr", subprocess.DEVNULL)
        proceso = subprocess.Popen(argumentos, env=opciones.pop("env", self.entorno),
                                   start_new_session=True, **opciones)
        self.procesos.append(proceso)
        return proceso

    def terminar(self):
        for proceso in reversed(self.procesos):
            if proceso.poll() is not None:
                continue
            try:
                os.killpg(proceso.pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            try:
                proceso.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(proceso.pid, signal.SIGKILL)
                proceso.wait(5)

    def archivo(self, nombre):
        return os.path.join(self.dir, nombre)

    def servidor_x(self):
        leer, escribir = os.pipe()
        self.lanzar(["Xvfb", "-displayfd", str(escribir), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp"], pass_fds=(escribir,))
        os.close(escribir)
        numero = b""
        fin = time.monotonic() + 30
        while not numero.endswith(b"\n") and time.monotonic() < fin:
            trozo = os.read(leer, 16)
            if not trozo:
                break
            numero += trozo
        os.close(leer)
        if not numero.strip():
            raise Fallo("Xvfb gave no display")
        self.entorno["DISPLAY"] = ":" + numero.decode().strip()

    def buses(self):
        # A session bus that activates nothing: the credential store and any desktop service
        # fail at once instead of starting on this run's behalf.
        config = self.archivo("sesion.conf")
        with open(config, "w") as f:
            f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % self.dir)
        bus = self.lanzar(["dbus-daemon", "--config-file=" + config, "--nofork",
                           "--print-address=1"], stdout=subprocess.PIPE)
        direccion = bus.stdout.readline().decode().strip()
        if not direccion:
            raise Fallo("the session bus did not start")
        self.entorno["DBUS_SESSION_BUS_ADDRESS"] = direccion
        self.lanzar([LANZADOR_ATSPI, "--launch-immediately"])

        def a11y():
            r = subprocess.run(["dbus-send", "--session", "--print-reply",
                                "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=self.entorno,
                               capture_output=True, text=True, timeout=10)
            m = re.search(r'string "([^"]+)"', r.stdout)
            return m.group(1) if m else None
        self.a11y = esperar(a11y, 30, "the accessibility bus")


class Lector:
    """A file that a process writes, read as it grows."""

    def __init__(self, ruta):
        self.ruta = ruta

    def texto(self):
        try:
            with open(self.ruta, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def tiene(self, patron, desde=0):
        return re.search(patron, self.texto()[desde:], re.M) is not None

    def tamano(self):
        return len(self.texto())


def hablado(registro, desde=0, hasta=None):
    """The utterances of Orca's debug log, in order."""
    texto = registro.texto()[desde:hasta]
    # "SPEECH OUTPUT: 'text'" then the voice (" voice=...", "{...}" or " {...}"); a text of
    # several lines (a notice's paragraphs) runs on over the next lines of the log.
    return [m.group(1) for m in re.finditer(
        r"SPEECH OUTPUT: '(.*?)'(?= voice=|\{| \{| ?$)", texto, re.M | re.S)]


class Arbol:
    """The program as a screen reader reaches it over AT-SPI."""

    def __init__(self, sesion):
        # pyatspi reaches the buses of this process's environment when first used.
        for variable in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            os.environ[variable] = sesion.entorno[variable]
        os.environ["AT_SPI_BUS_ADDRESS"] = sesion.a11y
        import pyatspi
        self.pyatspi = pyatspi

    def aplicacion(self):
        escritorio = self.pyatspi.Registry.getDesktop(0)
        for i in range(escritorio.childCount):
            app = escritorio.getChildAtIndex(i)
            try:
                if app is not None and app.name.lower().startswith("tikora") and app.childCount:
                    return app
            except Exception:
                continue
        return None

    def objetos(self):
        app = self.aplicacion()
        if not app:
            return []
        visto = []
        pila = [app]
        while pila:
            obj = pila.pop()
            try:
                estado = obj.getState()
                if obj is not app and not estado.contains(self.pyatspi.STATE_SHOWING):
                    continue
                visto.append(obj)
                pila.extend(obj.getChildAtIndex(i) for i in range(obj.childCount))
            except Exception:
                continue
        return visto

    def enfocados(self):
        """(object, name, role) of every showing object in the focused state (a page below a
        dialog may keep one)."""
        vistos = []
        for obj in self.objetos():
            try:
                if obj.getState().contains(self.pyatspi.STATE_FOCUSED):
                    vistos.append((obj, obj.name, obj.getRoleName()))
            except Exception:  # gone meanwhile
                continue
        return vistos

    def nombres_enfocados(self):
        return [(nombre, rol) for _, nombre, rol in self.enfocados()]

    def enfocado_con(self, nombre):
        return next((obj for obj, n, _ in self.enfocados() if n == nombre), None)

    def texto_de(self, obj):
        try:
            t = obj.queryText()
            return t.getText(0, -1)
        except Exception:
            return ""

    def muestra(self, frase):
        """An object showing the phrase, in its name, description or text."""
        for obj in self.objetos():
            try:
                if frase in obj.name or frase in obj.description or frase in self.texto_de(obj):
                    return obj
            except Exception:
                continue
        return None


def teclas(sesion, *argumentos):
    subprocess.run(["xdotool"] + list(argumentos), env=sesion.entorno, check=True, timeout=60)


def enfocar_por_tabulador(sesion, arbol, nombre, maximo=12):
    """Tab, as a person would, until the control named `nombre` has the focus."""
    for _ in range(maximo + 1):
        if arbol.enfocado_con(nombre):
            return
        antes = arbol.nombres_enfocados()
        teclas(sesion, "key", "Tab")
        esperar(lambda: arbol.nombres_enfocados() != antes, 5, "the focus after Tab")
    raise Fallo("Tab never reached \"%s\" (focus on %s)" % (nombre, arbol.nombres_enfocados()))


def recorrer(sesion, args):
    resultados = {}
    sesion.servidor_x()
    sesion.buses()
    decir("display %s, session bus and accessibility bus up" % sesion.entorno["DISPLAY"])

    servicio = sesion.lanzar([args.servicio, "--port", "0", "--estricto", "--stop-on-stdin",
                              "--db", sesion.archivo("servicio.sqlite"), "--seed", args.semilla],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    puerto = servicio.stdout.readline().decode().strip()
    if not puerto.isdigit():
        raise Fallo("the stand-in service did not start: %r" % puerto)
    bitacora = open(sesion.archivo("servicio.out"), "wb", buffering=0)
    threading.Thread(target=lambda: shutil.copyfileobj(servicio.stdout, bitacora, 1),
                     daemon=True).start()
    servicio_log = Lector(sesion.archivo("servicio.out"))
    base = "http://127.0.0.1:" + puerto
    config = sesion.archivo("tikora.ini")
    with open(config, "w") as f:
        f.write("service_base=%s\nsite_base=%s\ncamara=simulada\nubicacion=simulada\n"
                "preferencias=config/Tikora/tikora.ini\ncredenciales=Tikora orca_registro\n"
                % (base, base))

    orca_log = Lector(sesion.archivo("orca.log"))
    # Speech on, with no speech server: every utterance is logged and none is synthesised.
    with open(os.path.join(sesion.archivo("orca"), "user-settings.conf"), "w") as f:
        json.dump({"general": {"speechServerFactory": "", "enableSpeech": True,
                               "enableBraille": False,
                               "startingProfile": ["Default", "default"]},
                   "pronunciations": {}, "keybindings": {},
                   "profiles": {"default": {"profile": ["Default", "default"],
                                            "pronunciations": {}, "keybindings": {}}}}, f)
    # Orca writes its debug file through Python's buffer, flushed per line only on a terminal:
    # it is given one, whose every line is copied to the log as it comes.
    maestro, esclavo = os.openpty()
    atr = termios.tcgetattr(esclavo)
    atr[1] &= ~termios.OPOST  # no CR added to each line
    termios.tcsetattr(esclavo, termios.TCSANOW, atr)
    threading.Thread(target=copiar_terminal, args=(maestro, orca_log.ruta), daemon=True).start()
    sesion.lanzar(["/usr/bin/python3", ORCA_APARTE, "-u", sesion.archivo("orca"),
                   "--debug-file", os.ttyname(esclavo)],
                  stdout=open(sesion.archivo("orca.out"), "wb"), stderr=subprocess.STDOUT)
    # Held open here for the whole run: with no end open, reading the terminal fails.
    sesion.terminal = esclavo
    esperar(lambda: orca_log.tiene(r"SPEECH OUTPUT: 'Screen reader on"), 30, "Orca's start")
    decir("Orca started")

    entorno = dict(sesion.entorno, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    programa_log = Lector(sesion.archivo("tikora.out"))
    sesion.lanzar([args.tikora, "--config", config, "--medir-arranque"], env=entorno,
                  stdout=open(programa_log.ruta, "wb"), stderr=subprocess.STDOUT)
    esperar(lambda: programa_log.tiene(r"^pintado"), 30, "the sign-in form")
    ventana = esperar(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Tikora"], env=sesion.entorno, capture_output=True,
        text=True).stdout.split(), 20, "the program's window")[0]
    # No window manager: the keyboard focus is given to the window directly.
    teclas(sesion, "windowfocus", "--sync", ventana)
    subprocess.run(["xdotool", "windowactivate", ventana], env=sesion.entorno,
                   capture_output=True, timeout=10)

    arbol = Arbol(sesion)
    esperar(arbol.nombres_enfocados, 20, "a focused control on the sign-in form")
    decir("focus on %s" % arbol.nombres_enfocados())
    enfocar_por_tabulador(sesion, arbol, "Correo / No Empleado")
    teclas(sesion, "type", "--delay", "40", CORREO)
    desde_correo = orca_log.tamano()
    teclas(sesion, "key", "Tab")
    campo = esperar(lambda: arbol.enfocado_con("Contraseña"), 10,
                    "the focus on the password field")
    # As a person waits to hear where the focus is: Orca echoes a key by the focus it knows, and
    # until it has taken in the password field it would echo a key pressed there as any other.
    esperar(lambda: orca_log.tiene(r"Changing locusOfFocus from .* to "
                                   r"\[password text \| Contraseña\]", desde_correo), 20,
            "Orca on the password field")
    # Orca's log from here to where it takes in the next field is what it said of the password.
    desde = orca_log.tamano()
    teclas(sesion, "type", "--delay", "40", CLAVE)
    esperar(lambda: arbol.texto_de(campo) and len(arbol.texto_de(campo)) == len(CLAVE)
            or campo.queryText().characterCount == len(CLAVE), 20, "the password typed")
    resultados["texto de la contraseña en el bus"] = arbol.texto_de(campo)
    teclas(sesion, "key", "Tab")
    # Orca takes the next field for its focus (whether or not it announces it).
    esperar(lambda: orca_log.tiene(r"Changing locusOfFocus from \[password text \| Contraseña\]"
                                   r" to \[text \| Id de Empresa\]", desde), 20,
            "Orca on the company field")
    hasta = orca_log.tamano()
    resultados["dicho en la contraseña"] = hablado(orca_log, desde, hasta)
    resultados["campo"] = esperar_dicho(orca_log, CAMPO_EMPRESA, desde)
    teclas(sesion, "type", "--delay", "40", EMPRESA)
    teclas(sesion, "key", "Return")
    esperar(lambda: programa_log.tiene(r"^botones pintados"), 40, "the clock-in screen")
    decir("signed in; focus on %s" % (arbol.nombres_enfocados(),))

    enfocar_por_tabulador(sesion, arbol, "Entrada")
    antes_pregunta = orca_log.tamano()
    teclas(sesion, "key", "space")
    esperar(lambda: arbol.muestra(PREGUNTA), 20, "the confirm question on screen")
    decir("question shown; focus on %s" % (arbol.nombres_enfocados(),))
    resultados["pregunta"] = esperar_dicho(orca_log, PREGUNTA, antes_pregunta)
    enfocar_por_tabulador(sesion, arbol, "Aceptar", maximo=6)
    antes_resultado = orca_log.tamano()
    teclas(sesion, "key", "space")
    esperar(lambda: arbol.muestra(RESULTADO), 40, "the registration's result on screen")
    # The day's notice opens over the result: a person hears it, closes it with Escape and hears
    # the result under it.
    esperar(lambda: arbol.muestra(AVISO), 40, "the notice on screen")
    decir("notice shown; focus on %s" % (arbol.nombres_enfocados(),))
    resultados["aviso"] = esperar_dicho(orca_log, AVISO, antes_resultado)
    antes_cierre = orca_log.tamano()
    teclas(sesion, "key", "Escape")
    esperar(lambda: not arbol.muestra(AVISO), 20, "the notice closed")
    decir("notice closed; focus on %s" % (arbol.nombres_enfocados(),))
    resultados["resultado"] = esperar_dicho(orca_log, RESULTADO, antes_cierre)
    resultados["todo"] = hablado(orca_log)
    resultados["registro"] = orca_log.texto()
    if not servicio_log.tiene(r"^POST \S+ 200"):
        raise Fallo("the stand-in served no request")
    return resultados


def copiar_terminal(maestro, ruta):
    with open(ruta, "ab", buffering=0) as registro:
        while True:
            try:
                trozo = os.read(maestro, 65536)
            except OSError:
                return
            if not trozo:
                return
            registro.write(trozo)


def esperar_dicho(registro, frase, desde, limite=8):
    """Whether Orca said the phrase after `desde`, given a few seconds to get to it."""
    try:
        esperar(lambda: any(frase in u for u in hablado(registro, desde)), limite, frase)
        return True
    except Fallo:
        return False


def revisar(resultados):
    exigidos = EXIGIDOS | {x.strip() for x in os.environ.get("TIKORA_ORCA_EXIGIR", "")
                           .split(",") if x.strip()}
    fallos = []
    print("\n--- what Orca said, in order")
    for u in resultados["todo"]:
        print("  " + u)

    print("\n--- while the password was typed")
    for u in resultados["dicho en la contraseña"]:
        print("  " + u)
    caracteres = set(CLAVE.lower())
    delatores = [u for u in resultados["dicho en la contraseña"]
                 if u.strip().lower() in caracteres or CLAVE in u.lower()]
    # Nor anywhere in the log: the events Orca logged carry what the bus carried.
    en_el_registro = [linea for linea in resultados["registro"].splitlines()
                      if CLAVE in linea]
    texto_bus = resultados["texto de la contraseña en el bus"]
    if set(texto_bus) & caracteres:
        fallos.append("the password field's text on the bus: %r" % texto_bus)
    if delatores:
        fallos.append("password characters spoken: %s" % delatores)
    if en_el_registro:
        fallos.append("the password in Orca's log: %s" % en_el_registro[:3])
    print("password characters spoken: %s" % ("none" if not delatores else delatores))
    print("the field's text on the bus: %r" % texto_bus)

    for clave, frase in (("campo", CAMPO_EMPRESA), ("pregunta", PREGUNTA), ("aviso", AVISO),
                         ("resultado", RESULTADO)):
        dicho = resultados[clave]
        marca = "required" if clave in exigidos else "not required yet"
        print("%s \"%s\": %s (%s)" % (clave, frase, "spoken" if dicho else "NOT spoken", marca))
        if clave in exigidos and not dicho:
            fallos.append("the %s was not spoken" % clave)
    return fallos


def main():
    analizador = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    analizador.add_argument("--tikora", required=True)
    analizador.add_argument("--servicio", required=True)
    analizador.add_argument("--semilla", required=True)
    analizador.add_argument("--conservar", help="copy the logs of the run to this folder")
    args = analizador.parse_args()

    faltan = [h for h in HERRAMIENTAS if not shutil.which(h)]
    if not os.path.exists(LANZADOR_ATSPI):
        faltan.append(LANZADOR_ATSPI)
    try:
        import pyatspi  # noqa: F401  (only whether it is there; it connects when used)
    except ImportError:
        faltan.append("python3-pyatspi")
    except Exception:
        pass
    if faltan:
        print("skipped: missing %s (tools/deps installs them)" % ", ".join(faltan))
        return SALTAR

    dir_ = tempfile.mkdtemp(prefix="orca_registro-")
    sesion = Sesion(dir_)
    codigo = 1
    try:
        resultados = recorrer(sesion, args)
        fallos = revisar(resultados)
        for fallo in fallos:
            print("FAIL: " + fallo)
        codigo = 1 if fallos else 0
        print("\n%s in %s" % ("PASS" if not fallos else "FAIL", momento()))
    except (Fallo, subprocess.SubprocessError) as e:
        print("FAIL: %s" % e)
        for nombre in ("tikora.out", "servicio.out", "orca.out"):
            print("--- %s\n%s" % (nombre, Lector(sesion.archivo(nombre)).texto()[-3000:]))
        print("--- Orca said\n  " + "\n  ".join(hablado(Lector(sesion.archivo("orca.log")))))
    finally:
        sesion.terminar()
        if args.conservar:
            os.makedirs(args.conservar, exist_ok=True)
            for nombre in ("orca.log", "tikora.out", "servicio.out", "orca.out"):
                if os.path.exists(sesion.archivo(nombre)):
                    shutil.copy(sesion.archivo(nombre), args.conservar)
        shutil.rmtree(dir_, ignore_errors=True)
    return codigo


if __name__ == "__main__":
    sys.exit(main())
