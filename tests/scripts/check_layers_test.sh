#!/usr/bin/env bash
# scripts/check-layers must pass the tree as it is and fail on each kind of include that
# breaks the layers: an upward or sideways include, a platform header in the wrong layer, a
# folder beside src/ including a layer it may not see.
#   check_layers_test.sh CHECK-LAYERS SOURCE-FOLDER
set -uo pipefail
check=$1
src=$2
top=$(dirname "$src")
outer=(tools bench fuzz tests/support)
work=$(mktemp -d /tmp/tq27-layers.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

# expect PASS|FAIL FILE LINE [REPORT]: the real tree with LINE added at the top of FILE (in
# src/, or beside it when it starts with tools/, bench/, fuzz/ or tests/); a failure's report
# must hold REPORT (by default the file and line number).
# The tree is copied once; each case changes one file of the copy and puts it back after.
cp -r "$src" "$work/src"
for folder in "${outer[@]}"; do
  mkdir -p "$(dirname "$work/$folder")"
  cp -r "$top/$folder" "$work/$folder"
done
expect() {
  local want=$1 file=$2 line=$3 report=${4:-$2:1:}
  local path=$work/src/$file
  case $file in tools/* | bench/* | fuzz/* | tests/*) path=$work/$file ;; esac
  if [ -n "$file" ]; then
    mkdir -p "$(dirname "$path")"
    [ -e "$path" ] && cp "$path" "$work/kept"
    { echo "$line"; cat "$path" 2>/dev/null; } >"$path.new"
    mv "$path.new" "$path"
  fi
  local out status
  out=$("$check" "$work/src" 2>&1)
  status=$?
  local got=PASS
  [ "$status" -ne 0 ] && got=FAIL
  if [ "$got" != "$want" ]; then
    echo "FAILED: $file with '$line': expected $want, got $got (status $status)"
    echo "$out"
    failures=$((failures + 1))
  elif [ "$want" = FAIL ] && [[ $out != *"$report"* ]]; then
    echo "FAILED: $file with '$line': the report does not say '$report'"
    echo "$out"
    failures=$((failures + 1))
  fi
  if [ -n "$file" ]; then
    if [ -e "$work/kept" ]; then mv "$work/kept" "$path"; else rm -f "$path"; fi
  fi
}

expect PASS "" ""
# Upward and sideways includes.
expect FAIL status/status_screen.cpp '#include "shell/program.h"'
expect FAIL console/console.cpp '#include "link/radio_link.h"'
expect FAIL link/messages.cpp '#include "memory/memory_bank.h"'
expect FAIL memory/memory_pages.cpp '#include "status/status_screen.h"'
expect FAIL status/poll_cycle.cpp '#include "memory/memory_bank.h"'
expect FAIL console/new_part.h '#include "shell/main_menu.h"'
# The two platform layers stand side by side; the error vocabulary is below both.
expect FAIL link/radio_link.cpp '#include "console/console.h"'
expect FAIL link/radio_line.h '#include "console/failure.h"' "link/radio_line.h:1:"
expect FAIL base/failure.cpp '#include "link/radio_link.h"'
expect FAIL console/console.cpp '#include "link/radio_line.h"'
expect PASS link/radio_link.cpp '#include "base/failure.h"'
expect PASS console/console.cpp '#include "base/failure.h"'
expect FAIL rigctl/request.cpp '#include "status/poll_cycle.h"'
expect FAIL memory/memory_pages.cpp '#include "rigctl/request.h"'
expect FAIL link/messages.cpp '#include "rigctl/request.h"'
# Downward and in-layer includes.
expect PASS shell/program.cpp '#include "status/status_display.h"'
expect PASS status/poll_cycle.cpp '#include "console/console.h"'
expect PASS memory/memory_pages.cpp '#include "memory_bank.h"'
expect PASS rigctl/request_answer.cpp '#include "link/messages.h"'
expect PASS shell/program.cpp '#include "rigctl/request_answer.h"'
# Platform headers.
expect FAIL status/status_screen.cpp '#include <curses.h>'
expect FAIL link/messages.cpp '#include <ncursesw/curses.h>'
expect FAIL shell/main.cpp '#  include <termios.h>'
expect FAIL memory/memory_file.cpp '#include <termios.h>'
expect FAIL console/console.cpp '#include <linux/serial.h>'
expect PASS console/console.cpp '#include <curses.h>'
expect PASS link/radio_link.cpp '#include <termios.h>'
expect PASS memory/memory_file.cpp '#include <sys/stat.h>'
# The folders beside src/: the simulator and the bench see no layer, tq27-mem memory/ and
# below, the fuzz targets and the tests' shared helpers no layer above the protocols; their
# platform headers are their own.
expect FAIL tools/sim/radio_model.cpp '#include "link/messages.h"'
expect FAIL bench/bench_main.cpp '#include "base/failure.h"'
expect FAIL tools/mem/csv_table.cpp '#include "status/status_display.h"'
expect FAIL fuzz/channel_csv_fuzz.cpp '#include "sharing/sharing_server.h"'
expect FAIL tests/support/peer.h '#include "shell/program.h"'
expect PASS tools/mem/csv_table.cpp '#include "link/messages.h"'
expect PASS fuzz/channel_csv_fuzz.cpp '#include "flrig/flrig_session.h"'
expect PASS tests/support/peer.h '#include "net/tcp_listener.h"'
expect PASS tools/sim/radio_model.cpp '#include <termios.h>'
expect PASS bench/bench_main.cpp '#include "e2e/harness.h"'
# A file outside every layer.
expect FAIL extra/helper.cpp '#include <string>' "extra/helper.cpp: not in a layer"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every case as expected"
