#!/usr/bin/env bash
# Bad input, end to end: each row sets up a working folder, drives the built viewer as a user
# would, and checks what the user sees (the text shown, read back through the clipboard, or the
# message of the error report), that the viewer neither hangs nor dies, and that no file changed
# on disk that the user did not ask to change.
source "$(dirname "$0")/lib.sh"

clip() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
snapshot() { (cd "$WORK" && find . -path ./snap -prune -o -type f -print0 | sort -z | xargs -0 -r sha256sum) 2>/dev/null; }
showing_content() { content_view_shown; }
showing_list() { ! content_view_shown; }

start_viewer() {
    require "the viewer starts" start_program "$BIN/LTKW_LOG" 'Letterkwast Kiem - Logboek'
}
stop_viewer() {
    end_program
    # A fresh working folder for the next case.
    [[ -n $WORK && -d $WORK ]] && find "$WORK" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
}

# Opens the first log and checks the text shown and that nothing on disk changed.
row_text() { # row_text NAME EXPECTED-TEXT
    local name=$1 expected=$2 before
    before=$(snapshot)
    start_viewer
    click_at $LIST_X $LIST_Y
    check "$name: the content view shows" wait_for 20 showing_content
    check "$name: the text shown" wait_for 20 memo_shows "$expected"
    check "$name: no error report" window_gone '^LTKW_LOG$'
    check "$name: the viewer runs on" viewer_alive
    check "$name: nothing changed on disk" test "$(snapshot)" == "$before"
    stop_viewer
}

row_error() { # row_error NAME EXPECTED-MESSAGE [ACTION-BEFORE-CLICK]
    local name=$1 expected=$2 before
    start_viewer
    [[ -n ${3:-} ]] && eval "$3"
    before=$(snapshot)
    click_at $LIST_X $LIST_Y
    check "$name: the report says \"$expected\"" test "$(error_text)" == "$expected"
    check "$name: the list view stays" showing_list
    check "$name: the viewer runs on" viewer_alive
    check "$name: nothing changed on disk" test "$(snapshot)" == "$before"
    stop_viewer
}

mkdir -p "$WORK/Logboek"
: > "$WORK/Logboek/a.log"
row_text "empty log" ""

mkdir -p "$WORK/Logboek"
printf '\r\n\n\r' > "$WORK/Logboek/a.log"
row_text "only line breaks" $'\n\n\n'

mkdir -p "$WORK/Logboek"
printf 'voor\0na\r\nmeer' > "$WORK/Logboek/a.log"
row_text "zero byte in the middle" "voor"

mkdir -p "$WORK/Logboek"
printf 'caf\xe9 \x80 \xff' > "$WORK/Logboek/a.log"
row_text "invalid UTF-8 reads as Windows-1252" "café € ÿ"

mkdir -p "$WORK/Logboek"
head -c 1000000 /dev/zero | tr '\0' 'w' > "$WORK/Logboek/a.log"
row_text "a 1 MB single line" "$(cat "$WORK/Logboek/a.log")"

# 3 MiB of one byte that would continue a UTF-8 character, in a log that is not UTF-8: it
# once made the viewer write past its decode buffer.
mkdir -p "$WORK/Logboek"
head -c 3145728 /dev/zero | tr '\0' '\240' > "$WORK/Logboek/a.log"
cp "$WORK/Logboek/a.log" "$WORK/a0.expected"
start_viewer
click_at $LIST_X $LIST_Y
check "3 MiB of 0xA0: the content view shows" wait_for 20 showing_content
click_at $MEMO_X $MEMO_Y
xdotool key ctrl+a ctrl+c # the copy of 3 MiB may take a moment
# The copy gives the no-break spaces shown, each two bytes of UTF-8 on the clipboard.
copied_spaces() { [[ $(clip | tr -d '\302\240' | wc -c) == 0 && $(clip | wc -c) == 6291456 ]]; }
check "3 MiB of 0xA0: 3,145,728 characters shown" wait_for 20 copied_spaces
click_at $OPSLAAN_X $BUTTONS_Y # opslaan als...
wait_for 10 window_focused '^Opnieuw opslaan'
xdotool type --delay 20 "$WORK/a0.saved"
xdotool key Return
check "3 MiB of 0xA0: saved back byte for byte" wait_for 10 cmp -s "$WORK/a0.saved" "$WORK/a0.expected"
check "3 MiB of 0xA0: the viewer runs on" viewer_alive
rm -f "$WORK/a0.expected" "$WORK/a0.saved"
stop_viewer

mkdir -p "$WORK/Logboek"
printf 'naam\n' > "$WORK/Logboek/caf$(printf '\xe9').log"
row_text "a file name that is not UTF-8" $'naam\n'

mkdir -p "$WORK/Logboek"
yes 'een regel van het logboek, lang genoeg om vlot 200 MB te maken' | head -c 209715200 > "$WORK/Logboek/a.log"
row_error "a 200 MB log" "Text exceeds memo capacity."

# A log that cannot be opened once it is listed. The list follows its folder, so a log removed
# from it could leave the list before the click: these logs are links to files kept elsewhere,
# and what changes is the file the link names, which leaves the folder as it was.
for gone in "deleted:rm" "replaced by a folder:rm+mkdir" "replaced by a FIFO:rm+mkfifo"; do
    mkdir -p "$WORK/Logboek" "$WORK/elders"
    printf 'x\n' > "$WORK/elders/a.log"
    ln -s ../elders/a.log "$WORK/Logboek/a.log"
    # shellcheck disable=SC2016 # evaluated when the change is made
    case ${gone#*:} in
    rm) change='rm "$WORK/elders/a.log"' ;;
    rm+mkdir) change='rm "$WORK/elders/a.log"; mkdir "$WORK/elders/a.log"' ;;
    rm+mkfifo) change='rm "$WORK/elders/a.log"; mkfifo "$WORK/elders/a.log"' ;;
    esac
    row_error "a log ${gone%%:*} after listing" "Cannot open file $WORK/Logboek/a.log." "$change"
done

# A FIFO, a folder and a socket named like logs are not listed at all.
mkdir -p "$WORK/Logboek/map.log"
mkfifo "$WORK/Logboek/pijp.log"
python3 -c "import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1])" "$WORK/Logboek/sok.log" 2>/dev/null ||
    echo "(no python3: the socket case is left out)"
printf 'echt\n' > "$WORK/Logboek/z.log"
row_text "a FIFO, a folder and a socket are not listed; the first entry is the real log" $'echt\n'

# Logboek is a file: the viewer starts in the content view and says nothing.
printf 'geen map\n' > "$WORK/Logboek"
before=$(snapshot)
start_viewer
check "Logboek is a file: no error report" window_gone '^LTKW_LOG$'
check "Logboek is a file: the back button is hidden" showing_list
check "Logboek is a file: the memo is empty" memo_shows ""
check "Logboek is a file: nothing changed on disk" test "$(snapshot)" == "$before"
stop_viewer

# Logboek removed while the viewer runs: a delete then re-reads the list and reports it.
mkdir -p "$WORK/Logboek"
printf 'weg\n' > "$WORK/Logboek/a.log"
start_viewer
click_at $LIST_X $LIST_Y
wait_for 20 showing_content
rm -rf "$WORK/Logboek"
click_at $VERWIJDEREN_X $BUTTONS_Y # verwijderen
wait_for 10 window_exists '^Verwijderen van gegevens$'
focus_window '^Verwijderen van gegevens$' alt+y
message=$(error_text)
echo "the report said: $message"
check "Logboek removed: the re-read reports an I/O error" grep -q "^I/O error: cannot enter the folder $WORK/Logboek (No such file or directory)$" <<<"$message"
check "Logboek removed: the viewer runs on" viewer_alive
stop_viewer

e2e_finish
