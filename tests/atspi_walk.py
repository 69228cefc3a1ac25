# SPDX-License-Identifier: GPL-3.0-or-later
# The real program as a screen reader sees it: its tree read over AT-SPI, the count buttons
# pressed through their action, steps, and the opcode menu opened by its key. Run inside a
# session bus of its own and an X server: python3 atspi_walk.py PROGRAM
import ctypes
import os
import subprocess
import sys
import time

import pyatspi

TITLE = "Der Zindel-Computer (Simulator des Zindel-Teams)"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FEHLER:", what)


def wait_for(condition, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    return None


def frame():
    for app in pyatspi.Registry.getDesktop(0):
        for window in app or []:
            if window is not None and window.name == TITLE:
                return window
    return None


def walk(node, depth=0):
    yield node, depth
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, role, name):
    root.clearCache()  # the library keeps what it read, unless events told it of changes
    for node, _ in walk(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def states(node):
    node.clearCache()
    return node.getState()


def reachable(node):
    s = states(node)
    return all(s.contains(x) for x in (pyatspi.STATE_FOCUSABLE, pyatspi.STATE_ENABLED,
                                        pyatspi.STATE_SHOWING))


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))
    # The toolkit shows a press for a moment and takes no second one meanwhile.
    time.sleep(0.5)


# The keyboard and the mouse of the X server, through its test extension.
X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
XTEST = ctypes.cdll.LoadLibrary("libXtst.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
XTEST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
XTEST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
XTEST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]
DISPLAY = X11.XOpenDisplay(None)


def key(symbol):
    code = X11.XKeysymToKeycode(DISPLAY, symbol)
    XTEST.XTestFakeKeyEvent(DISPLAY, code, 1, 0)
    XTEST.XTestFakeKeyEvent(DISPLAY, code, 0, 0)
    X11.XFlush(DISPLAY)
    time.sleep(0.3)


def click(x, y):
    XTEST.XTestFakeMotionEvent(DISPLAY, -1, x, y, 0)
    XTEST.XTestFakeButtonEvent(DISPLAY, 1, 1, 0)
    XTEST.XTestFakeButtonEvent(DISPLAY, 1, 0, 0)
    X11.XFlush(DISPLAY)
    time.sleep(0.3)


def expected_names():
    names = ["Register %d" % r for r in range(1, 9)]
    names += ["Register %d: 0 Streichhölzer, ein Streichholz dazulegen" % r for r in range(1, 9)]
    names += ["Speichern", "Laden", "Einzelschritt", "Start", "Rücksetzen", "Hilfe!",
              "Geschwindigkeit"]
    for row in range(1, 32):
        names += ["Zeile %d, Befehl" % row, "Zeile %d, Operand" % row]
    return names


def main():
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    # A window manager gives the window the keyboard, as on a pupil's desktop.
    manager = subprocess.Popen(["openbox", "--sm-disable"])
    time.sleep(1)
    program = subprocess.Popen([sys.argv[1]], env=environment)
    try:
        window = wait_for(frame)
        if window is None:
            print("FEHLER: kein Fenster auf dem Bus")
            return 1
        print("Baum, wie AT-SPI ihn zeigt:")
        for node, depth in walk(window):
            print("  " * depth + "%s '%s'" % (node.getRoleName(), node.name))

        seen = [n for n, _ in walk(window) if reachable(n)]
        check(sorted(n.name for n in seen) == sorted(expected_names()),
              "erreichbare Bedienelemente: %s" % sorted(n.name for n in seen))
        check(all(n.name for n in seen), "ein erreichbares Bedienelement ohne Namen")

        count = find(window, "push button",
                     "Register 1: 0 Streichhölzer, ein Streichholz dazulegen")
        press(count)
        press(count)
        check(wait_for(lambda: find(window, "label", "Register 1: 2 Streichhölzer")),
              "Register 1 zeigt nach zwei Klicks nicht 2 Streichhölzer")
        check(wait_for(lambda: find(window, "push button",
                                    "Register 1: 2 Streichhölzer, ein Streichholz dazulegen")),
              "der Zählknopf 1 nennt nicht 2 Streichhölzer")

        program_rows = {"Zeile 1, Befehl": "inc", "Zeile 1, Operand": "3",
                        "Zeile 2, Befehl": "inc", "Zeile 2, Operand": "3"}
        for name, text in program_rows.items():
            find(window, "text", name).queryEditableText().setTextContents(text)
        step = find(window, "push button", "Einzelschritt")
        press(step)
        press(step)
        check(wait_for(lambda: find(window, "label", "Register 3: 2 Streichhölzer")),
              "zwei Schritte legen nicht 2 Streichhölzer in Register 3")
        window.clearCache()
        pointer = wait_for(lambda: sorted(n.name for n, _ in walk(window)
                                          if n.description == "Zeiger steht hier") or None)
        check(pointer == ["Zeile 2, Befehl", "Zeile 2, Nummer", "Zeile 2, Operand"],
              "der Zeiger steht nicht bei Zeile 2: %s" % pointer)
        check(wait_for(lambda: [n for n, _ in walk(window) if n.getRoleName() == "notification"
                                and n.name.startswith("Zeiger in Zeile 2")]),
              "keine Ansage des Zeigers in Zeile 2")

        # The menu key on an instruction cell, as a pupil presses it.
        cell = find(window, "text", "Zeile 4, Befehl")
        box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        click(box.x + 5, box.y + 5)
        check(wait_for(lambda: states(cell).contains(pyatspi.STATE_FOCUSED)),
              "Zeile 4, Befehl bekommt den Fokus nicht")
        key(0xFF67)  # Menu
        menu = wait_for(lambda: find(window, "popup menu", "Befehle"))
        check(menu is not None, "das geöffnete Befehlsmenü ist nicht auf dem Bus")
        if menu is not None:
            check([item.name for item in menu] == ["dec", "inc", "isz", "jmp", "stp"],
                  "Menüpunkte: %s" % [item.name for item in menu])
            key(0xFF54)  # Down
            key(0xFF54)
            check(wait_for(lambda: states(menu[1]).contains(pyatspi.STATE_FOCUSED)),
                  "der hervorgehobene Menüpunkt ist nicht inc")
            key(0xFF0D)  # Return
            check(wait_for(lambda: cell.queryText().getText(0, -1) == "inc"),
                  "die Wahl im Menü schreibt nicht inc in Zeile 4")

        press(find(window, "push button", "Hilfe!"))
        check(wait_for(lambda: find(window, "text", "Hilfe")), "die Hilfe hat keinen Namen")
    finally:
        program.terminate()
        program.wait(20)
        manager.terminate()
        manager.wait(20)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    return 1 if failures else 0


sys.exit(main())
