#!/usr/bin/env bash
# A CUPS scheduler private to the build: its own configuration, spool and socket under DIR.
# Nothing touches the machine's own CUPS set-up.
#   private-cups.sh start DIR [--no-printer]   prints the CUPS_SERVER value to use
#   private-cups.sh stop DIR
# With a printer, the queue "ltkw" is the default; its device throws the output away, and the
# spool keeps each job's document (d<job>-001), which is the PDF the program sent.
set -euo pipefail
cmd=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
shift 2

stop() {
    if [[ -f "$dir/cupsd.pid" ]]; then
        kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break; sleep 0.1; done
        rm -f "$dir/cupsd.pid"
    fi
}

if [[ $cmd == stop ]]; then
    stop
    exit 0
fi

stop
rm -rf "$dir"
mkdir -p "$dir"/{conf/ppd,conf/ssl,spool/tmp,cache,state,log}
chmod -R 0755 "$dir"
chmod 1777 "$dir/spool/tmp"
socket="$dir/cups.sock"

cat > "$dir/conf/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 0
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cat > "$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
Sandboxing Relaxed
CONF
# As root the scheduler insists on an unprivileged user for its filters and backends.
if [[ $(id -u) == 0 ]]; then
    printf 'User lp\nGroup lp\n' >> "$dir/conf/cups-files.conf"
else
    printf 'User %s\nGroup %s\n' "$(id -un)" "$(id -gn)" >> "$dir/conf/cups-files.conf"
fi

/usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
# Up to 30 s, which a loaded machine meets.
for _ in $(seq 300); do
    [[ -S $socket ]] && CUPS_SERVER=$socket lpstat -r 2>/dev/null | grep -q 'is running' && break
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
done
if ! CUPS_SERVER=$socket lpstat -r 2>/dev/null | grep -q 'is running'; then
    echo "private CUPS did not start within 30 s ($(kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null &&
        echo "cupsd runs" || echo "cupsd ended")); see $dir/log" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    exit 1
fi

if [[ ${1:-} != --no-printer ]]; then
    CUPS_SERVER=$socket lpadmin -p ltkw -E -v file:/dev/null -m raw 2>&1 | grep -v -i deprecat >&2 || true
    CUPS_SERVER=$socket lpadmin -d ltkw
    CUPS_SERVER=$socket cupsenable ltkw
    CUPS_SERVER=$socket cupsaccept ltkw
fi
echo "$socket"
