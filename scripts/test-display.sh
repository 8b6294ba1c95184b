# Sourced by the test scripts: no display for the tests (GUI tests draw offscreen), and an
# Xvfb for the few that need an X server ($VELMORIN_TEST_X_DISPLAY), stopped on exit.
#
# Beside it a session bus, as a desktop session has, in a runtime folder of the run's own
# ($XDG_RUNTIME_DIR/bus, where libdbus looks when no address is given). A program that starts
# SDL on an X display with no session bus to reach has libdbus fork to launch one; under
# ThreadSanitizer that fork can deadlock the child in the sanitizer's allocator. No
# DBUS_SESSION_BUS_ADDRESS is set: that would switch the programs' accessibility bridge on.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export SDL_VIDEODRIVER=offscreen

xvfb_pid=
bus_pid=
runtime_dir=
stop_test_display() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  [ -n "$runtime_dir" ] && rm -rf "$runtime_dir"
  true
}
trap stop_test_display EXIT
# Waits up to 5 s for a starting server to write its first line (its display or address).
wait_for_line() { for _ in $(seq 100); do [ -s "$1" ] && return; sleep 0.05; done; }
if command -v Xvfb >/dev/null 2>&1; then
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for_line "$number_file"
  if [ -s "$number_file" ]; then
    export VELMORIN_TEST_X_DISPLAY=":$(head -n1 "$number_file")"
  fi
  rm -f "$number_file"
fi
if command -v dbus-daemon >/dev/null 2>&1; then
  runtime_dir=$(mktemp -d)
  address_file=$runtime_dir/address
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime_dir/bus" \
    --print-address=3 3>"$address_file" >/dev/null 2>&1 &
  bus_pid=$!
  wait_for_line "$address_file"
  if [ -s "$address_file" ]; then
    export XDG_RUNTIME_DIR=$runtime_dir
  fi
  rm -f "$address_file"
fi
