#!/usr/bin/env bash
# The Wine prefix and server the Wine tests share:
#   wine_prefix.sh start PREFIX   makes the prefix (a minute the first time),
#                                 quiet, with no window and no offers to
#                                 install Mono or Gecko, and starts one
#                                 server for the whole run
#   wine_prefix.sh stop PREFIX    stops that server
set -euo pipefail
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
  start)
    mkdir -p "$WINEPREFIX"
    log="$WINEPREFIX/../wineboot.log"
    timeout 180 wineboot --init </dev/null >"$log" 2>&1
    # Wine's null graphics driver: there is no display here.
    timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >>"$log" 2>&1
    timeout 60 wineserver -k || true
    timeout 60 wineserver -w || true
    # Started away from any test's terminal and output, which Wine's server
    # and services would otherwise hold open; it stays a minute after its
    # last client, and `stop` ends it.
    wineserver -p60 </dev/null >/dev/null 2>&1
    timeout 180 wineboot --init </dev/null >>"$log" 2>&1
    ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *) echo "usage: wine_prefix.sh start|stop PREFIX" >&2; exit 2 ;;
esac
