# Sourced by the test scripts: no display for the tests (GUI tests draw offscreen), and an
# Xvfb for the few that need an X server ($VELMORIN_TEST_X_DISPLAY), stopped on exit.
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen

xvfb_pid=
stop_test_display() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap stop_test_display EXIT
if command -v Xvfb >/dev/null 2>&1; then
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.05; done
  if [ -s "$number_file" ]; then
    export VELMORIN_TEST_X_DISPLAY=":$(head -n1 "$number_file")"
  fi
  rm -f "$number_file"
fi
