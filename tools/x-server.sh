# A private X server for the end-to-end tests and the scripts in tools/.
# POSIX sh; source it, then call start_private_x.

# start_private_x DIR [SECONDS]: starts Xvfb on a free display (its number is
# chosen by the server, so parallel runs never collide) at 96 dpi, where the
# wizard has its unscaled pixel layout (the server's own default is 100 dpi).
# The display number goes to DIR/display, the server's messages to
# DIR/xvfb.log. Waits up to SECONDS (default 10) until the server answers,
# then exports DISPLAY and sets XVFB_PID. When it does not answer in time,
# stops it, shows its log on standard error, leaves XVFB_PID empty and
# returns 1. The screen is 1024x768 unless X_SCREEN_SIZE names another.
start_private_x() {
  x_dir=$1
  x_tries=$((${2:-10} * 20))
  rm -f "$x_dir/display"
  Xvfb -displayfd 1 -nolock -nolisten unix -noreset -dpi 96 \
    -screen 0 "${X_SCREEN_SIZE:-1024x768}x24" >"$x_dir/display" \
    2>"$x_dir/xvfb.log" &
  XVFB_PID=$!
  until [ -s "$x_dir/display" ] &&
    DISPLAY=:$(cat "$x_dir/display") xdpyinfo >/dev/null 2>&1; do
    x_tries=$((x_tries - 1))
    if [ "$x_tries" -le 0 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "the X server did not start:" >&2
      cat "$x_dir/xvfb.log" >&2
      kill "$XVFB_PID" 2>/dev/null || true
      XVFB_PID=""
      return 1
    fi
    sleep 0.05
  done
  DISPLAY=:$(cat "$x_dir/display")
  export DISPLAY
}
