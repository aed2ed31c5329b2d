#!/usr/bin/python3
"""Walks every window of a program through AT-SPI, as a screen reader sees them, and fails on
any control that takes input but has no name: a combo box must be labelled by its label (on
Linux a combo box's name is its current text, so the label comes through the labelled-by
relation), every other input control needs a name of its own, and no label may take the focus.

    atspi_walk.py WINDOWS PROGRAM [ARGS...]   (WINDOWS: how many windows the program shows)

Runs inside a D-Bus session (dbus-run-session) on an X display; the program gets
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 so that Qt's bridge talks to the accessibility bus."""
import os
import subprocess
import sys
import time

import pyatspi

INPUT_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_ENTRY,
}


def labels_of(acc):
    out = []
    for rel in acc.getRelationSet():
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            out += [rel.getTarget(i).name for i in range(rel.getNTargets())]
    return [t for t in out if t and t.strip()]


def walk(acc, window, problems, counts):
    role = acc.getRole()
    states = acc.getState()
    where = f"{window!r}: {acc.getRoleName()} {acc.name!r}"
    if role == pyatspi.ROLE_LIST and acc.parent and acc.parent.getRole() == pyatspi.ROLE_COMBO_BOX:
        return  # the closed drop-down list: its entries are read through the combo box
    if role == pyatspi.ROLE_LABEL and states.contains(pyatspi.STATE_FOCUSABLE):
        problems.append(f"{where}: a label that takes the focus is read as a control")
    if role in INPUT_ROLES:
        counts[acc.getRoleName()] = counts.get(acc.getRoleName(), 0) + 1
        if role == pyatspi.ROLE_COMBO_BOX:
            if not labels_of(acc):
                problems.append(f"{where}: combo box not labelled by a label")
        elif not (acc.name or "").strip() and not labels_of(acc):
            problems.append(f"{where}: no name")
    for i in range(acc.childCount):
        walk(acc.getChildAtIndex(i), window, problems, counts)


def find_app(pid, windows, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app and app.get_process_id() == pid and app.childCount >= windows:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def main():
    windows = int(sys.argv[1])
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE, env=env, text=True)
    try:
        if proc.stdout.readline().strip() != "ready":
            print("FAIL: the program did not open its windows", file=sys.stderr)
            return 1
        app = find_app(proc.pid, windows, time.time() + 30)
        if app is None:
            print(f"FAIL: {sys.argv[2]} did not show {windows} windows on the accessibility bus",
                  file=sys.stderr)
            return 1
        problems, counts = [], {}
        names = []
        for i in range(app.childCount):
            win = app.getChildAtIndex(i)
            names.append(win.name)
            walk(win, win.name, problems, counts)
        print(f"{app.name}: windows {names}; input controls {counts}")
        if not counts.get("push button"):
            problems.append("no push button found: the walk saw nothing of the windows")
        for p in problems:
            print("FAIL:", p, file=sys.stderr)
        return 1 if problems else 0
    finally:
        proc.terminate()
        proc.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
