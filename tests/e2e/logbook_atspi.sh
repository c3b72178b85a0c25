#!/usr/bin/env bash
# What a screen reader sees of the viewer through AT-SPI, and what it can do: the list is named
# "Logboeken", the memo by the log it shows, the five image buttons by the words on them, each
# with its press action; opening a log by selecting its entry and pressing "afdrukken"
# through its action prints the log. A D-Bus session of the script's own, which ends with it.
if [[ -z ${LTKW_ATSPI_SESSION:-} ]]; then
    LTKW_ATSPI_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
spool=$CUPS_DIR/spool

# The accessibility bus, as a desktop session starts it; its registry daemon starts on it when
# the first program asks for it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/at-spi.out" 2>&1 &
bus_pid=$!
on_exit "kill $bus_pid 2>/dev/null; wait $bus_pid 2>/dev/null"
a11y_bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
if ! wait_for 20 a11y_bus; then
    echo "the accessibility bus (org.a11y.Bus) did not come up within 20 s:" >&2
    cat "$SCRATCH/at-spi.out" >&2
    exit 1
fi

mkdir -p "$WORK/Logboek"
printf 'Speler: Sanne\r\nScore: 4 van 5\r\n' >"$WORK/Logboek/2026-12-01.log"
printf 'Speler: Daan\r\n' >"$WORK/Logboek/2026-12-02.log"
require "the viewer starts" start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$BIN/LTKW_LOG" \
    '^Letterkwast Kiem - Logboek$'

# The screen reader's side: reads the tree, opens the first log by selecting its entry,
# and presses "afdrukken" through its action. Says what it found, a line each.
cat >"$SCRATCH/reader.py" <<'PY'
import sys
import time

import pyatspi


def name_of(accessible):
    # Names change while the reader looks: read from the program, not the reader's cache.
    accessible.clear_cache()
    return accessible.name


def poll(what, seconds, find):
    until = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # the tree changing under the reader
            found = None
        if found is not None or time.monotonic() > until:
            break
        time.sleep(0.1)
    if found is None:
        print(f"not found within {seconds} s: {what}", flush=True)
        sys.exit(1)
    return found


def tree(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from tree(child)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    return next((a for a in desktop if a is not None and a.name == "LTKW_LOG"), None)


def named(root, role, name):
    return next((a for a in tree(root) if a.getRole() == role and a.name == name), None)


app = poll("the application LTKW_LOG", 20, application)
listed = poll("the list Logboeken", 10, lambda: named(app, pyatspi.ROLE_LIST, "Logboeken"))
print("list:", listed.name)
print_button = poll("afdrukken", 10, lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, "afdrukken"))
memo = next(a for a in print_button.parent if a.getRole() == pyatspi.ROLE_TEXT)
print("memo before:", name_of(memo))
entry = poll("the list's first entry", 10, lambda: listed.getChildAtIndex(0))
print("entry:", entry.name)
# Qt's list offers no selection interface here; each entry selects itself by its action.
select = entry.queryAction()
print("entry selected:", select.doAction(next(i for i in range(select.nActions)
                                               if select.getName(i) == "Toggle")))
poll("the memo named by the opened log", 10,
     lambda: memo if name_of(memo) == entry.name else None)
print("memo:", name_of(memo))
for name in ("stop", "terug", "opslaan als...", "verwijderen", "afdrukken"):
    button = poll(name, 10, lambda: named(app, pyatspi.ROLE_PUSH_BUTTON, name))
    action = button.queryAction()
    actions = [(action.getName(i), action.getDescription(i)) for i in range(action.nActions)]
    print(f"button {name}:", "; ".join(f"{n} = {d}" for n, d in actions))
action = print_button.queryAction()
press = next(i for i in range(action.nActions) if action.getName(i) == "Press")
print("pressed:", action.doAction(press), flush=True)
PY

jobs_before=$(jobs_in_spool "$spool")
timeout 120 /usr/bin/python3 "$SCRATCH/reader.py" >"$SCRATCH/reader.out" 2>&1
check "the screen reader went through the window" test $? = 0
cat "$SCRATCH/reader.out"
read_as() { grep -qxF "$1" "$SCRATCH/reader.out"; }
check "the list is named Logboeken" read_as "list: Logboeken"
check "the memo is named Logboek while it shows no log" read_as "memo before: Logboek"
check "the list's first entry is the first log" read_as "entry: 2026-12-01.log"
check "the memo is named by the log it shows" read_as "memo: 2026-12-01.log"
for name in stop terug "opslaan als..." verwijderen afdrukken; do
    check "the image button '$name' offers its press action, said in Dutch" \
        read_as "button $name: Press = Indrukken: klikt op de knop"
done
check "the press was taken" read_as "pressed: True"
check "pressing afdrukken through its action prints a job" wait_for 30 more_jobs_than "$spool" "$jobs_before"
job=$(find "$spool" -name 'd*-001' -newer "$SCRATCH/reader.py" | head -n1)
check "the job is the opened log" bash -c "pdftotext '$job' - | grep -q 'Score: 4 van 5'"
e2e_finish
