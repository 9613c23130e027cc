#!/usr/bin/env bash
# The Qt window tried as a user meets it on GNOME: GNOME Shell on Wayland (headless, scale 1 and
# 2) and on X11 (Xvfb), run by a user who is not root, with pkexec made slow (10 s) so that a
# save waits. Everything runs in a private mount namespace: /etc is a tmpfs copy there, so the
# /etc/hosts the window edits and the trial changes is a copy, never the machine's.
#
#   sudo bash scripts/gnome-trial.sh [wayland-1 wayland-2 x11-1]   # root; installs what it lacks
#
# For each session it records in build/gnome-trial/<session>/report.txt: whether mutter offered
# "not responding" during a save's wait and when the window closed after a close request; where
# the box of an Add of the sample entry opened against the window; the window's size after a
# maximise request; how long another program's change took to show in the window; whether the
# window is a native Wayland client. Screenshots of each session are beside the report, and the
# window with its box goes to docs/screenshots/gnome-<session>.png.
# Not part of CI: it needs GNOME Shell and about a minute a session.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/gnome-trial
user=${TRIAL_USER:-tryuser}
delay=10  # seconds pkexec takes before it runs the writer

if [ "${1:-}" != --inside ]; then
  [ "$(id -u)" = 0 ] || { echo "gnome-trial: run as root (namespaces, a user of its own)" >&2; exit 1; }
  need=()
  for tool in gnome-shell:gnome-shell Xvfb:xvfb xdotool:xdotool pkexec:pkexec \
    dbus-daemon:dbus-daemon gsettings:libglib2.0-bin xwd:x11-apps convert:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
  done
  if [ ${#need[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
  fi
  id "$user" >/dev/null 2>&1 || useradd -m -s /bin/bash "$user"
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j 6 --target lindavar lindavar-hosts-writer >/dev/null
  rm -rf "$out" && mkdir -p "$out"
  work=$(mktemp -d /tmp/lindavar-gnome-trial.XXXXXX)
  status=0
  unshare -m --propagation private bash "$0" --inside "$work" "${@:-wayland-1 wayland-2 x11-1}" ||
    status=$?
  rm -rf "$work"  # the namespace and its mounts are gone now
  exit "$status"
fi
work=$2
shift 2
sessions=("$@")
[ ${#sessions[@]} -eq 1 ] && read -ra sessions <<<"${sessions[0]}"

# --- The private system, as root in the namespace ---
chmod 755 "$work"
mkdir "$work/etc"
mount -t tmpfs -o mode=755 tmpfs "$work/etc"
cp -a /etc/. "$work/etc/"
mount --bind "$work/etc" /etc
printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost\n0.0.0.0 ads.example\n' >/etc/hosts
chmod 644 /etc/hosts
# The user's home starts empty each run: no settings from a run before.
home=$(getent passwd "$user" | cut -d: -f6)
mount -t tmpfs -o "mode=700,uid=$(id -u "$user"),gid=$(id -g "$user")" tmpfs "$home"
# No logind here: GNOME Shell takes its stand-in where systemd's seats are missing. A system
# bus of its own for the services it asks (none answers; it goes on without them).
mount -t tmpfs tmpfs /run/systemd
mount -t tmpfs tmpfs /run/dbus
system_bus=$(dbus-daemon --system --fork --nopidfile --print-pid=1)
trap 'kill "$system_bus"' EXIT
# The writer where the program looks for it, setuid root as pkexec would run it; pkexec itself
# a script that waits, as a user typing a password does, and then runs what it was given. /usr is
# an overlay of the machine's, so that neither change reaches the machine.
program=$root/build/linux/lindavar
writer_path=$(strings "$program" | awk '/^\/.*\/lindavar-hosts-writer$/ && !found { print; found = 1 }')
mkdir "$work/usr"
mount -t tmpfs tmpfs "$work/usr"
mkdir "$work/usr/up" "$work/usr/work"
mount -t overlay overlay -o "lowerdir=/usr,upperdir=$work/usr/up,workdir=$work/usr/work" /usr
mkdir -p "$(dirname "$writer_path")"
install -m 4755 -o root "$root/build/linux/src/writer/lindavar-hosts-writer" "$writer_path"
cat >/usr/bin/pkexec <<EOF
#!/bin/sh
echo "\$*" >>$work/log/pkexec.log
sleep $delay
exec "\$@"
EOF
chmod 755 /usr/bin/pkexec
mkdir -m 1777 "$work/log"
echo "program: $program; writer: $writer_path"

# The extension lets the trial call GNOME Shell's Eval and Screenshot (its unsafe mode).
ext=$home/.local/share/gnome-shell/extensions/trial@lindavar
mkdir -p "$ext"
cat >"$ext/metadata.json" <<'EOF'
{"uuid": "trial@lindavar", "name": "trial", "description": "unsafe mode for a trial", "shell-version": ["43"]}
EOF
cat >"$ext/extension.js" <<'EOF'
function init() {
  return {enable() { global.context.unsafe_mode = true; }, disable() {}};
}
EOF
chown -R "$user:" "$home"

as_user() {
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$run" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" "$@"
}
as_user_exec() {  # the same, in place of the shell that calls it: `as_user_exec ... &` sets $!
  exec setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$run" DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus" "$@"
}
shell_eval() {  # prints the value of a JavaScript expression in GNOME Shell, as JSON text
  as_user gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1" 2>/dev/null |
    python3 -c 'import ast,re,sys
t = re.sub(r"^\((true|false),", lambda m: "(" + m.group(1).capitalize() + ",", sys.stdin.read().strip())
ok, v = ast.literal_eval(t) if t else (False, "")
print(v if ok else "EVAL-FAILED")'
}
shot() {  # $1: name
  as_user gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell/Screenshot \
    --method org.gnome.Shell.Screenshot.Screenshot false false "$run/$1.png" >/dev/null 2>&1 ||
    true
  if [ -f "$run/$1.png" ]; then cp "$run/$1.png" "$dir/$1.png"; else echo "no picture $1" >&2; fi
}
now() { date +%s.%N; }
since() { python3 -c "print(f'{$(now) - $1:.2f}')"; }

# JavaScript run in the shell: the program's windows, the "not responding" dialog, keys typed
# on a virtual keyboard (the way a user's keys reach the focused window).
js_windows='JSON.stringify(global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == PID).map(w => { const r = w.get_frame_rect(); const t = w.get_transient_for(); return {title: w.get_title(), wayland: w.get_client_type() == 0, maximized: w.get_maximized(), x: r.x, y: r.y, w: r.width, h: r.height, transient_for: t ? t.get_title() : null, type: w.get_window_type()}; }))'
js_not_responding='(function f(a) { return (a.has_style_class_name && a.has_style_class_name("close-dialog") && a.visible) || a.get_children().some(f); })(global.window_group)'
js_keys='(function(keys) { const C = imports.gi.Clutter; if (!global._trialKbd) global._trialKbd = C.get_default_backend().get_default_seat().create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); const k = global._trialKbd; let t = imports.gi.GLib.get_monotonic_time(); for (const chord of keys) { for (const s of chord) k.notify_keyval(t++, s, C.KeyState.PRESSED); for (const s of [...chord].reverse()) k.notify_keyval(t++, s, C.KeyState.RELEASED); } return "ok"; })(KEYS)'
js_clicks='(function(x, y, n) { const C = imports.gi.Clutter; if (!global._trialPtr) global._trialPtr = C.get_default_backend().get_default_seat().create_virtual_device(C.InputDeviceType.POINTER_DEVICE); const p = global._trialPtr; let t = imports.gi.GLib.get_monotonic_time(); p.notify_absolute_motion(t++, x, y); for (let i = 0; i < n; i++) { p.notify_button(t, C.BUTTON_PRIMARY, C.ButtonState.PRESSED); t += 50000; p.notify_button(t, C.BUTTON_PRIMARY, C.ButtonState.RELEASED); t += 50000; } return "ok"; })(ARGS)'
js_status='(function() { const A = imports.gi.Atspi; const d = A.get_desktop(0); function walk(o, depth) { if (!o || depth > 12) return null; const n = o.get_name() || ""; if (n.includes("条数据")) return n; for (let i = 0; i < o.get_child_count(); i++) { const r = walk(o.get_child_at_index(i), depth + 1); if (r) return r; } return null; } for (let i = 0; i < d.get_child_count(); i++) { const app = d.get_child_at_index(i); if (app && app.get_name() == "lindavar") return walk(app, 0) || "no-count"; } return "no-app"; })()'

keys() {  # keysyms as a JSON list of chords, e.g. [[0xffe9,0xffc1]] for Alt+F4
  if [ "$mode" = x11 ]; then
    return 1
  fi
  shell_eval "${js_keys//KEYS/$1}" >/dev/null
}
type_text() {  # ASCII text on the virtual keyboard, one chord a character
  local chords
  chords=$(python3 -c 'import sys,json; print(json.dumps([[ord(c)] for c in sys.argv[1]]))' "$1")
  keys "$chords"
}
press() {  # $1: xdotool's name; $2: the same as keysym chord for Wayland
  if [ "$mode" = x11 ]; then as_user env DISPLAY=":$xnum" xdotool key --clearmodifiers "$1"; else keys "$2"; fi
}
typein() {
  if [ "$mode" = x11 ]; then as_user env DISPLAY=":$xnum" xdotool type --delay 20 "$1"; else type_text "$1"; fi
}
clicks() {  # $1 $2: a point of the screen; $3: how many clicks
  if [ "$mode" = x11 ]; then
    as_user env DISPLAY=":$xnum" xdotool mousemove "$1" "$2" click --repeat "$3" --delay 80 1
  else
    shell_eval "${js_clicks//ARGS/$1, $2, $3}" >/dev/null
  fi
}
frame() {  # the main window's frame as "x y w h"
  windows | python3 -c 'import json,sys; w=json.loads(json.loads(sys.stdin.read()))[0]; print(w["x"], w["y"], w["w"], w["h"])'
}
windows() { shell_eval "${js_windows//PID/$pid}"; }
status_text() { shell_eval "$js_status"; }
hosts_lines() { grep -c . /etc/hosts; }

try_session() {
  local name=$1 scale
  mode=${name%-*}
  scale=${name##*-}
  dir=$out/$name
  run=$work/run-$name
  mkdir -p "$dir"
  install -d -m 700 -o "$user" "$run"
  : >"$dir/report.txt"
  report() { echo "$*" | tee -a "$dir/report.txt"; }
  report "== $name (GNOME Shell $(gnome-shell --version | cut -d' ' -f3), $mode, scale $scale)"
  local bus_pid
  bus_pid=$(as_user dbus-daemon --session --fork --nopidfile --print-pid=1 --address="unix:path=$run/bus")
  as_user gsettings set org.gnome.shell enabled-extensions "['trial@lindavar']"
  as_user gsettings set org.gnome.shell disable-user-extensions false
  as_user gsettings set org.gnome.shell welcome-dialog-last-shown-version "'999'"
  as_user gsettings set org.gnome.desktop.interface scaling-factor "$scale"
  as_user gsettings set org.gnome.desktop.notifications show-banners false
  local shell_pid xvfb_pid=
  if [ "$mode" = x11 ]; then
    xnum=$((90 + RANDOM % 100))
    Xvfb ":$xnum" -screen 0 "$((1280 * scale))x$((800 * scale))x24" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    sleep 1
    chmod 777 /tmp/.X11-unix/X$xnum 2>/dev/null || true
    as_user_exec env DISPLAY=":$xnum" gnome-shell --x11 --replace >"$dir/shell.log" 2>&1 &
  else
    # With Xwayland, as GNOME's session has it: the program could take X11, and must not.
    as_user_exec env -u DISPLAY gnome-shell --headless --wayland --wayland-display=wl-trial \
      --virtual-monitor "$((1280 * scale))x$((800 * scale))" >"$dir/shell.log" 2>&1 &
  fi
  shell_pid=$!
  for _ in $(seq 60); do [ "$(shell_eval 'global.context.unsafe_mode')" = true ] && break; sleep 0.5; done
  report "shell: unsafe mode $(shell_eval 'global.context.unsafe_mode'), monitor scale $(shell_eval 'global.display.get_monitor_scale(0)'), screen $(shell_eval 'global.screen_width + "x" + global.screen_height')"
  shell_eval 'Main.overview.hide(); "ok"' >/dev/null

  local display_env=(WAYLAND_DISPLAY=wl-trial XDG_SESSION_TYPE=wayland "$(shell_eval '"DISPLAY=" + imports.gi.GLib.getenv("DISPLAY")' | tr -d '"')")
  [ "$mode" = x11 ] && display_env=(DISPLAY=":$xnum")
  as_user_exec env "${display_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" \
    >"$dir/program.log" 2>&1 &
  pid=$!
  for _ in $(seq 40); do [ "$(windows)" != "[]" ] && break; sleep 0.25; done
  sleep 2
  report "window: $(windows)"
  report "program's display variables: $(tr '\0' '\n' </proc/$pid/environ | grep '^QT_QPA_PLATFORM=\|DISPLAY=\|^XDG_SESSION_TYPE=' | tr '\n' ' ')"
  if [ "$mode" != x11 ]; then
    report "(5) the window's client: $(windows | grep -q '\\"wayland\\":true' && echo 'native Wayland' || echo 'X11 through Xwayland')"
  fi
  keys '[]' || true  # the virtual keyboard made now: the first keys after it may be lost
  sleep 0.5
  shot window

  # (4) another program's change while idle
  local before t0 seen=
  before=$(status_text)
  report "status before: $before"
  t0=$(now)
  printf '0.0.0.0 elsewhere.example\n' >>/etc/hosts
  for _ in $(seq 40); do
    if [ "$(status_text)" != "$before" ]; then seen=$(since "$t0"); break; fi
    sleep 0.05
  done
  report "(4) change by another program: shown after ${seen:-never (2 s)} s: $(status_text) (file has $(hosts_lines) lines)"

  # (2) the box of an Add of the sample entry (the edit holds it at start): Tab to 添加, Space
  press Tab '[[65289]]'
  press space '[[32]]'
  sleep 1.5
  report "(2) box: $(windows)"
  report "(2) the box's centre lies over the window: $(windows | python3 -c 'import json,sys
ws = json.loads(json.loads(sys.stdin.read()))
if len(ws) < 2: print("no box"); sys.exit()
w, b = ws[0], ws[1]; cx, cy = b["x"] + b["w"] / 2, b["y"] + b["h"] / 2
print("yes" if w["x"] <= cx <= w["x"] + w["w"] and w["y"] <= cy <= w["y"] + w["h"] else "no")')"
  shot box
  # The picture for docs/: the window and the box, with a margin of the desktop around them.
  windows | python3 -c 'import json,sys
ws = json.loads(json.loads(sys.stdin.read())); m = 24 * int(sys.argv[1])
x0 = min(w["x"] for w in ws) - m; y0 = min(w["y"] for w in ws) - m
x1 = max(w["x"] + w["w"] for w in ws) + m; y1 = max(w["y"] + w["h"] for w in ws) + m
print(f"{x1 - x0}x{y1 - y0}+{max(x0, 0)}+{max(y0, 0)}")' "$scale" >"$dir/crop"
  [ -f "$dir/box.png" ] && convert "$dir/box.png" -crop "$(cat "$dir/crop")" +repage \
    "$root/docs/screenshots/gnome-$name.png" && report "picture: docs/screenshots/gnome-$name.png"
  press Return '[[65293]]'
  sleep 0.5

  # (3) maximise: a double click on the title bar, the frame's maximise button where there is
  # one (Qt's own frame on Wayland), super+Up, then the window manager's own request
  local fx fy fw
  read -r fx fy fw _ <<<"$(frame)"
  clicks $((fx + fw / 2)) $((fy + 13 * scale)) 2
  sleep 1
  report "(3) after a double click on the title bar: $(windows)"
  if [ "$mode" != x11 ]; then
    clicks $((fx + fw - 40 * scale)) $((fy + 14 * scale)) 1
    sleep 1
    report "(3) after a click on the frame's maximise button: $(windows)"
    shot maximise-button
  fi
  press super+Up '[[65515,65362]]'
  sleep 1
  report "(3) after super+Up: $(windows)"
  shell_eval "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() == $pid).forEach(w => w.maximize(imports.gi.Meta.MaximizeFlags.BOTH)); 'ok'" >/dev/null
  sleep 1
  report "(3) after maximize(): $(windows)"

  # (1) a save that waits 10 s in pkexec, and a close request (Alt+F4) 1 s into it
  read -r fx fy fw _ <<<"$(frame)"
  clicks $((fx + 240 * scale)) $((fy + 103 * scale)) 1  # into the edit box
  press ctrl+a '[[65507,97]]'
  typein "127.0.0.1 trial-$name.example"
  press Tab '[[65289]]'
  t0=$(now)
  press space '[[32]]'
  sleep 1
  press alt+F4 '[[65513,65473]]'
  local offered=no closed=
  for _ in $(seq 150); do
    if [ "$offered" = no ] && [ "$(shell_eval "$js_not_responding")" = true ]; then
      offered="yes, at $(since "$t0") s"
      shot not-responding
    fi
    if ! kill -0 "$pid" 2>/dev/null; then closed=$(since "$t0"); break; fi
    sleep 0.1
  done
  [ -d "/proc/$pid" ] && shot during-save
  report "(1) save with a 10 s pkexec, Alt+F4 at 1 s: 'not responding' offered: $offered; program ended after ${closed:-not within 15} s; /etc/hosts has the entry: $(grep -c "trial-$name" /etc/hosts); pkexec runs: $(grep -c . "$work/log/pkexec.log" 2>/dev/null || echo 0)"
  : >"$work/log/pkexec.log"
  kill "$pid" 2>/dev/null || true
  kill "$shell_pid" 2>/dev/null || true
  wait "$shell_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; }
  kill "$bus_pid" 2>/dev/null || true
}

for name in "${sessions[@]}"; do try_session "$name"; done
cat "$out"/*/report.txt
