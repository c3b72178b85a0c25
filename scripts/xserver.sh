# shellcheck shell=bash
# Sourced: a private Xvfb on a free display number, for tests and screenshots.
ltkw_start_xserver() {
    local fdfile
    fdfile=$(mktemp)
    # -noreset: the server stays up when its last client goes, so a program started right after
    # another ended never meets a server in the middle of a reset, which refuses it.
    Xvfb -displayfd 3 -screen 0 "${LTKW_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
    LTKW_XVFB_PID=$!
    # Up to 30 s: a loaded machine takes a few seconds.
    for _ in $(seq 600); do
        [[ -s $fdfile ]] && break
        kill -0 "$LTKW_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    DISPLAY=:$(head -n1 "$fdfile")
    export DISPLAY
    rm -f "$fdfile"
    if [[ $DISPLAY == : ]]; then
        if kill -0 "$LTKW_XVFB_PID" 2>/dev/null; then
            echo "Xvfb runs but named no display within 30 s" >&2
        else
            echo "Xvfb ended without naming a display" >&2
        fi
        return 1
    fi
}

# Stops the X server, and removes the runtime folder made below.
ltkw_stop_xserver() {
    if [[ -n ${LTKW_XVFB_PID:-} ]]; then kill "$LTKW_XVFB_PID" 2>/dev/null || true; fi
    wait "${LTKW_XVFB_PID:-}" 2>/dev/null || true
    LTKW_XVFB_PID=
    if [[ -n ${LTKW_OWN_RUNTIME_DIR:-} && -d $LTKW_OWN_RUNTIME_DIR ]]; then
        rm -rf "$LTKW_OWN_RUNTIME_DIR"
    fi
}

# Qt wants a private runtime folder; give it one instead of a warning.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    LTKW_OWN_RUNTIME_DIR=$XDG_RUNTIME_DIR
fi
